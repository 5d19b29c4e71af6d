#include "records/file_form.h"

#include <string>

namespace hv {

namespace {

using json::PrettyWriter;

void text_member(PrettyWriter& w, std::string_view key, const std::string& text) {
  w.key(key);
  w.string(text);
}

void number_member(PrettyWriter& w, std::string_view key, double d) {
  w.key(key);
  w.number(d);
}

template <typename R, typename WriteOne>
void list_to_file_json(PrettyWriter& w, const std::vector<R>& v, WriteOne write_one) {
  w.begin_array();
  for (const R& r : v) write_one(w, r);
  w.end_array();
}

// Room for the members' keys, quotes, indents and numbers of each record
// besides its texts; an estimate only, so that the buffer rarely grows.
constexpr size_t kBienOverhead = 300;
constexpr size_t kLocataireOverhead = 330;
constexpr size_t kPaiementOverhead = 220;
constexpr size_t kChargeOverhead = 150;
constexpr size_t kChatTurnOverhead = 60;
constexpr size_t kFixedOverhead = 600;

size_t texts_size(const Bien& b) {
  return b.id.size() + b.nom.size() + b.type_bien.size() + b.adresse.size() + b.ville.size() +
         b.code_postal.size() + b.notes.size();
}

size_t texts_size(const Locataire& l) {
  return l.id.size() + l.bien_id.size() + l.nom.size() + l.email.size() + l.telephone.size() +
         l.date_entree.size() + l.date_sortie.size();
}

size_t texts_size(const Paiement& p) {
  return p.id.size() + p.bien_id.size() + p.locataire_id.size() + p.statut.size() +
         p.date_paiement.size();
}

size_t texts_size(const Charge& c) {
  return c.id.size() + c.bien_id.size() + c.categorie.size() + c.libelle.size();
}

size_t texts_size(const ChatTurn& t) { return t.role.size() + t.text.size(); }

template <typename R>
size_t list_size(const std::vector<R>& v, size_t overhead) {
  size_t n = v.size() * overhead;
  for (const R& r : v) n += texts_size(r);
  return n;
}

// The expected size of the state-file text, from one cheap pass over the
// texts' lengths.
size_t estimated_size(const AppState& s) {
  const SyncState& y = s.sync;
  const Bailleur& b = s.bailleur;
  return kFixedOverhead + y.base_url.size() + y.token.size() + y.last_ping.size() +
         y.last_error.size() + y.last_sync.size() + b.nom.size() + b.adresse.size() +
         b.code_postal.size() + b.ville.size() + b.email.size() + b.telephone.size() +
         list_size(s.biens, kBienOverhead) + list_size(s.locataires, kLocataireOverhead) +
         list_size(s.paiements, kPaiementOverhead) + list_size(s.charges, kChargeOverhead) +
         list_size(s.chat, kChatTurnOverhead);
}

}  // namespace

void sync_state_to_file_json(PrettyWriter& w, const SyncState& s) {
  w.begin_object();
  text_member(w, "base_url", s.base_url);
  text_member(w, "token", s.token);
  text_member(w, "last_ping", s.last_ping);
  text_member(w, "last_error", s.last_error);
  text_member(w, "last_sync", s.last_sync);
  w.end_object();
}

void bailleur_to_file_json(PrettyWriter& w, const Bailleur& b) {
  w.begin_object();
  text_member(w, "nom", b.nom);
  text_member(w, "adresse", b.adresse);
  text_member(w, "code_postal", b.code_postal);
  text_member(w, "ville", b.ville);
  text_member(w, "email", b.email);
  text_member(w, "telephone", b.telephone);
  w.end_object();
}

void bien_to_file_json(PrettyWriter& w, const Bien& b) {
  w.begin_object();
  text_member(w, "id", b.id);
  text_member(w, "nom", b.nom);
  text_member(w, "type_bien", b.type_bien);
  text_member(w, "adresse", b.adresse);
  text_member(w, "ville", b.ville);
  text_member(w, "code_postal", b.code_postal);
  number_member(w, "surface", b.surface);
  number_member(w, "prix_achat", b.prix_achat);
  number_member(w, "credit_mensualite", b.credit_mensualite);
  text_member(w, "notes", b.notes);
  w.end_object();
}

void locataire_to_file_json(PrettyWriter& w, const Locataire& l) {
  w.begin_object();
  text_member(w, "id", l.id);
  text_member(w, "bien_id", l.bien_id);
  text_member(w, "nom", l.nom);
  text_member(w, "email", l.email);
  text_member(w, "telephone", l.telephone);
  number_member(w, "loyer", l.loyer);
  number_member(w, "charges", l.charges);
  number_member(w, "depot_garantie", l.depot_garantie);
  text_member(w, "date_entree", l.date_entree);
  text_member(w, "date_sortie", l.date_sortie);
  w.key("actif");
  w.boolean(l.actif);
  w.end_object();
}

void paiement_to_file_json(PrettyWriter& w, const Paiement& p) {
  w.begin_object();
  text_member(w, "id", p.id);
  text_member(w, "bien_id", p.bien_id);
  text_member(w, "locataire_id", p.locataire_id);
  w.key("mois");
  w.uinteger(p.mois);
  w.key("annee");
  w.integer(p.annee);
  number_member(w, "montant", p.montant);
  text_member(w, "statut", p.statut);
  text_member(w, "date_paiement", p.date_paiement);
  w.end_object();
}

void charge_to_file_json(PrettyWriter& w, const Charge& c) {
  w.begin_object();
  text_member(w, "id", c.id);
  text_member(w, "bien_id", c.bien_id);
  text_member(w, "categorie", c.categorie);
  text_member(w, "libelle", c.libelle);
  number_member(w, "montant", c.montant);
  w.end_object();
}

void chat_turn_to_file_json(PrettyWriter& w, const ChatTurn& t) {
  w.begin_object();
  text_member(w, "role", t.role);
  text_member(w, "text", t.text);
  w.end_object();
}

void biens_to_file_json(PrettyWriter& w, const std::vector<Bien>& v) {
  list_to_file_json(w, v, bien_to_file_json);
}

void locataires_to_file_json(PrettyWriter& w, const std::vector<Locataire>& v) {
  list_to_file_json(w, v, locataire_to_file_json);
}

void paiements_to_file_json(PrettyWriter& w, const std::vector<Paiement>& v) {
  list_to_file_json(w, v, paiement_to_file_json);
}

void charges_to_file_json(PrettyWriter& w, const std::vector<Charge>& v) {
  list_to_file_json(w, v, charge_to_file_json);
}

void chat_turns_to_file_json(PrettyWriter& w, const std::vector<ChatTurn>& v) {
  list_to_file_json(w, v, chat_turn_to_file_json);
}

std::string app_state_to_file_text(const AppState& state) {
  return app_state_to_file_text(state, state.sync);
}

std::string app_state_to_file_text(const AppState& state, const SyncState& sync) {
  std::string out;
  out.reserve(estimated_size(state));
  PrettyWriter w(out);
  w.begin_object();
  w.key("sync");
  sync_state_to_file_json(w, sync);
  w.key("bailleur");
  bailleur_to_file_json(w, state.bailleur);
  w.key("biens");
  biens_to_file_json(w, state.biens);
  w.key("locataires");
  locataires_to_file_json(w, state.locataires);
  w.key("paiements");
  paiements_to_file_json(w, state.paiements);
  w.key("charges");
  charges_to_file_json(w, state.charges);
  w.key("chat");
  chat_turns_to_file_json(w, state.chat);
  w.end_object();
  return out;
}

}  // namespace hv
