// Speed of writing the whole state-file text, which every save does, beside
// RapidJSON's pretty writer on the same records as a yardstick.
#include <benchmark/benchmark.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <string>

#include "records/file_form.h"
#include "support/portfolio_generator.h"

namespace {

void BM_app_state_to_file_text(benchmark::State& state) {
  const hv::AppState portfolio = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  // Kept from the last pass; every pass writes the same text, so any pass gives the same size.
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = hv::app_state_to_file_text(portfolio);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

// Also at 4x: the yardstick of the workspace benchmark at each of its sizes.
BENCHMARK(BM_app_state_to_file_text)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

using Yardstick = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Writes a key and a string value, handing RapidJSON the length so it need not scan for a
// terminator; the size is narrowed to RapidJSON's SizeType.
void text(Yardstick& w, const char* key, const std::string& s) {
  w.Key(key);
  w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
}

// Each number field is written through Double, so RapidJSON's own formatting of doubles is what
// gets timed.
void number(Yardstick& w, const char* key, double d) {
  w.Key(key);
  w.Double(d);
}

// The same members as the state file for the three big lists; RapidJSON's
// number and layout rules differ slightly, so only the speed compares.
void write_yardstick(Yardstick& w, const hv::AppState& s) {
  // Only biens, locataires and paiements are written; the state's other members, such as charges,
  // are left out of the yardstick.
  w.StartObject();
  w.Key("biens");
  w.StartArray();
  for (const hv::Bien& b : s.biens) {
    w.StartObject();
    text(w, "id", b.id);
    text(w, "nom", b.nom);
    text(w, "type_bien", b.type_bien);
    text(w, "adresse", b.adresse);
    text(w, "ville", b.ville);
    text(w, "code_postal", b.code_postal);
    number(w, "surface", b.surface);
    number(w, "prix_achat", b.prix_achat);
    number(w, "credit_mensualite", b.credit_mensualite);
    text(w, "notes", b.notes);
    w.EndObject();
  }
  w.EndArray();
  w.Key("locataires");
  w.StartArray();
  for (const hv::Locataire& l : s.locataires) {
    w.StartObject();
    text(w, "id", l.id);
    text(w, "bien_id", l.bien_id);
    text(w, "nom", l.nom);
    text(w, "email", l.email);
    text(w, "telephone", l.telephone);
    number(w, "loyer", l.loyer);
    number(w, "charges", l.charges);
    number(w, "depot_garantie", l.depot_garantie);
    text(w, "date_entree", l.date_entree);
    text(w, "date_sortie", l.date_sortie);
    // actif is the one boolean member here and goes through Bool rather than the text or number
    // helpers.
    w.Key("actif");
    w.Bool(l.actif);
    w.EndObject();
  }
  w.EndArray();
  w.Key("paiements");
  w.StartArray();
  for (const hv::Paiement& p : s.paiements) {
    w.StartObject();
    text(w, "id", p.id);
    text(w, "bien_id", p.bien_id);
    text(w, "locataire_id", p.locataire_id);
    // mois and annee go through Uint and Int rather than number, so they are written as integers
    // and not as doubles.
    w.Key("mois");
    w.Uint(p.mois);
    w.Key("annee");
    w.Int(p.annee);
    number(w, "montant", p.montant);
    text(w, "statut", p.statut);
    text(w, "date_paiement", p.date_paiement);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

void BM_rapidjson_pretty_writer_yardstick(benchmark::State& state) {
  const hv::AppState portfolio = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    // A new buffer and writer per pass, so the buffer's growth is timed, as the building of a
    // fresh text is for app_state_to_file_text.
    rapidjson::StringBuffer buffer;
    Yardstick w(buffer);
    // Two-space indentation; PrettyWriter's default is four spaces.
    w.SetIndent(' ', 2);
    write_yardstick(w, portfolio);
    // GetSize counts the written bytes without the terminator that GetString adds.
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Scales 1 and 16 only, beside the same two sizes of BM_app_state_to_file_text.
BENCHMARK(BM_rapidjson_pretty_writer_yardstick)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
