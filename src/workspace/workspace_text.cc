/*
 * Writes the workspace straight into one string as compact JSON, the same bytes
 * json::write_compact would give for build_workspace's tree. Scalar put overloads each write one
 * value. ObjectText wraps a member list in braces and places the commas. The templated puts walk a
 * tabled record's fields in key order. workspace_text writes the members in the same ascending key
 * order as build_workspace, because any difference in order or number format would break that byte
 * equality. workspace_answer chooses between this text and the tree according to the call.
 */
#include "workspace/workspace_text.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/json_writer.h"
#include "platform/unicode.h"
#include "records/record_fields.h"
#include "records/state_file.h"
#include "records/text_size.h"
#include "workspace/figure_index.h"
#include "workspace/figures.h"
#include "workspace/workspace.h"

namespace hv {

namespace {

// The scalars as the value form has them: a non-finite number is null, which
// append_double already writes.
void put(std::string& out, const std::string& text) { json::append_string(out, text); }
void put(std::string& out, std::string_view text) { json::append_string(out, text); }
void put(std::string& out, double d) { json::append_double(out, d); }
void put(std::string& out, std::uint32_t u) { json::append_uinteger(out, u); }
void put(std::string& out, std::int32_t i) { json::append_integer(out, i); }
void put(std::string& out, bool b) { out.append(b ? "true" : "false"); }
// An absent optional writes null, matching the null that build_workspace sets for a missing yield.
void put(std::string& out, const std::optional<double>& d) {
  if (d) {
    put(out, *d);
  } else {
    out.append("null");
  }
}
void put(std::string& out, const json::Value& v) { json::append_compact(out, v); }
// Declared ahead of ObjectText because member() calls put unqualified inside a template, and these
// overloads in the unnamed namespace are found only if they are declared before that point.
template <TabledRecord R>
void put(std::string& out, const R& record);
template <TabledRecord R>
void put(std::string& out, const std::vector<R>& list);

// An object being written: members must come in ascending byte order of the
// key, as the value form gives them.
class ObjectText {
 public:
  // The opening brace is written on construction and the closing one by the destructor, so an
  // object closes when its scope ends; nested objects open their own ObjectText in a narrower
  // scope.
  explicit ObjectText(std::string& out) : out_(out) { out_.push_back('{'); }
  ~ObjectText() { out_.push_back('}'); }
  ObjectText(const ObjectText&) = delete;
  ObjectText& operator=(const ObjectText&) = delete;

  // The key and its colon; the caller writes the value.
  std::string& key(std::string_view name) {
    // Only the first member goes without a leading comma.
    if (!first_) out_.push_back(',');
    first_ = false;
    json::append_string(out_, name);
    out_.push_back(':');
    // Returns the output buffer so the caller writes the value right after the colon; exactly one
    // value must follow before the next key or the end of the scope.
    return out_;
  }
  template <typename T>
  void member(std::string_view name, const T& value) {
    put(key(name), value);
  }

 private:
  std::string& out_;
  bool first_ = true;
};

template <TabledRecord R>
void put(std::string& out, const R& record) {
  ObjectText o(out);
  // Each field row carries a key and a member pointer; the value goes through the put overload of
  // its type, so nested records and record lists recurse.
  for_each_field_in_key_order<R>([&](auto row) { o.member(row.key, record.*row.member); });
}

template <typename Item, typename Write>
void put_array(std::string& out, const std::vector<Item>& items, Write write) {
  // write gets the item and its index and must write exactly one value; a comma goes before every
  // item but the first, and an empty vector gives [].
  out.push_back('[');
  for (size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out.push_back(',');
    write(items[i], i);
  }
  out.push_back(']');
}

template <TabledRecord R>
void put(std::string& out, const std::vector<R>& list) {
  put_array(out, list, [&](const R& r, size_t) { put(out, r); });
}

void put_bien_entry(std::string& out, const Bien& b, double cashflow, const FigureIndex& index) {
  const Locataire* tenant = indexed_first_tenant(index, b.id);
  ObjectText o(out);
  o.member("adresse", b.adresse);
  o.member("cashflow", cashflow);
  o.member("code_postal", b.code_postal);
  o.member("credit_mensualite", b.credit_mensualite);
  o.member("id", b.id);
  // Both branches become string_view, so the tenant's name is viewed, not copied.
  o.member("locataire", tenant == nullptr ? std::string_view("Vacant") : tenant->nom);
  o.member("nom", b.nom);
  o.member("notes", b.notes);
  o.member("prix_achat", b.prix_achat);
  o.member("rendement_brut", indexed_rendement(index, b.id));
  o.member("surface", b.surface);
  o.member("type_bien", b.type_bien);
  o.member("ville", b.ville);
}

void put_calendar_row(std::string& out, const Locataire& l, const FigureIndex& index) {
  ObjectText o(out);
  o.member("bien_id", l.bien_id);
  o.member("locataire_id", l.id);
  o.member("montant", l.loyer + l.charges);
  // The months array is written by hand after the key, and each cell's ObjectText closes at the
  // end of its iteration, before the next comma.
  std::string& months = o.key("months");
  months.push_back('[');
  for (std::uint32_t m = 1; m <= 12; ++m) {
    if (m != 1) months.push_back(',');
    ObjectText cell(months);
    cell.member("mois", m);
    cell.member("paye", indexed_paid(index, l.id, m));
  }
  months.push_back(']');
  // nom comes after months to keep the keys in byte order.
  o.member("nom", l.nom);
}

void put_calendar(std::string& out, const AppState& state, const FigureIndex& index) {
  out.push_back('[');
  bool first = true;
  for (const Locataire& l : state.locataires) {
    // Inactive tenants are skipped, so commas follow a flag rather than the position that
    // put_array would use.
    if (!l.actif) continue;
    if (!first) out.push_back(',');
    first = false;
    put_calendar_row(out, l, index);
  }
  out.push_back(']');
}

// The link settings as the page sees them: the token only as a yes or no.
void put_sync_view(std::string& out, const SyncState& s) {
  ObjectText o(out);
  o.member("base_url", s.base_url);
  o.member("last_error", s.last_error);
  o.member("last_ping", s.last_ping);
  o.member("last_sync", s.last_sync);
  o.member("token_present", !trim_white_space(s.token).empty());
}

void put_unpaid_entry(std::string& out, const UnpaidRent& r) {
  ObjectText o(out);
  o.member("bien_id", r.bien_id);
  o.member("bien_nom", r.bien_nom);
  o.member("locataire_id", r.locataire_id);
  o.member("montant", r.montant);
  o.member("nom", r.nom);
}

void put_today_view(std::string& out, FigureMonth at, const PortfolioFigures& figures) {
  ObjectText o(out);
  o.member("month", at.month);
  o.member("month_name", french_month_name(at.month));
  put_array(o.key("unpaid"), figures.unpaid,
            [&](const UnpaidRent& r, size_t) { put_unpaid_entry(out, r); });
  put_array(o.key("vacants"), figures.vacant_names,
            [&](const std::string& name, size_t) { put(out, name); });
  o.member("year", at.year);
}

// Room for the records' texts, a property twice (its record and its
// entry), an active tenant in the calendar with twelve months, and the rest.
size_t estimated_size(const AppState& state) {
  // Each tenant, active or not, adds 400 bytes for a calendar row: ten tenants add 4000 to the
  // 4096 base. This only sets a reserve, and the string still grows if the text runs over it.
  const TextRoom room = kCompactTextRoom;
  return 4096 + 2 * estimated_text_size(state.biens, room) +
         estimated_text_size(state.locataires, room) + state.locataires.size() * 400 +
         estimated_text_size(state.paiements, room) + estimated_text_size(state.charges, room) +
         estimated_text_size(state.chat, room);
}

}  // namespace

// One month for the whole text, as for build_workspace.
std::string workspace_text(const AppState& state, FigureMonth at) {
  const FiguresAt computed = figures_at(state, at);
  const FigureIndex& index = computed.index;
  const PortfolioFigures& figures = computed.figures;
  std::string out;
  out.reserve(estimated_size(state));
  {
    ObjectText ws(out);
    ws.member("bailleur", state.bailleur);
    put_array(ws.key("biens"), state.biens, [&](const Bien& b, size_t i) {
      // put_array's index i picks the property's cashflow, so cashflows must follow the order of
      // state.biens.
      put_bien_entry(out, b, figures.cashflows[i], index);
    });
    ws.member("brief", portfolio_reading_from(state, figures));
    put_calendar(ws.key("calendar"), state, index);
    ws.member("charges", state.charges);
    ws.member("chat", state.chat);
    ws.member("contract", kContract);
    ws.member("data_dir", data_dir());
    ws.member("locataires", state.locataires);
    ws.member("next_action", figures.next_action);
    ws.member("paiements", state.paiements);
    ws.member("portfolio", local_portfolio_from(state, figures));
    put_sync_view(ws.key("sync"), state.sync);
    put_today_view(ws.key("today"), at, figures);
    ws.member("version", kAppVersion);
  }
  return out;
}

json::Value workspace_answer(const AppState& state, const CommandContext& call) {
  // The month comes from the call's moment, not from a clock read here, so each caller gets its
  // own month.
  const FigureMonth at = figure_month(call.now);
  // Only the compact_text form gives text; every other form gets the tree.
  if (call.workspace_form == AnswerForm::compact_text) {
    return json::Value(json::CompactText{workspace_text(state, at)});
  }
  return build_workspace(state, at);
}

}  // namespace hv
