/*
 * Writes records in their state-file form as pretty JSON. The write_field overloads pick by member
 * type: text, number and integer members go straight to the writer. A record walks its field table
 * in declared order, writing each key and then its member. A list becomes an array of records. The
 * public functions only forward to these overloads, and app_state_to_file_text assembles the whole
 * text, with the caller's link settings in place of the state's own.
 */
#include "records/file_form.h"

#include <string>
#include <type_traits>

#include "records/record_fields.h"
#include "records/text_size.h"

namespace hv {

namespace {

using json::PrettyWriter;

void write_field(PrettyWriter& w, const std::string& text) { w.string(text); }
void write_field(PrettyWriter& w, double d) { w.number(d); }
void write_field(PrettyWriter& w, std::uint32_t u) { w.uinteger(u); }
void write_field(PrettyWriter& w, std::int32_t i) { w.integer(i); }
void write_field(PrettyWriter& w, bool b) { w.boolean(b); }

// Declared ahead because the record overload reaches list members, such as AppState's vectors, and
// the list overload calls the record overload back, so each must be visible to the other.
template <TabledRecord R>
void write_field(PrettyWriter& w, const std::vector<R>& list);

// Every field, in declared order, each on its own line.
template <TabledRecord R>
void write_field(PrettyWriter& w, const R& record) {
  w.begin_object();
  for_each_field<R>([&](auto row) {
    w.key(row.key);
    // The member's type chooses the overload, so a nested record such as AppState::bailleur
    // recurses into its own table here.
    write_field(w, record.*row.member);
  });
  w.end_object();
}

template <TabledRecord R>
void write_field(PrettyWriter& w, const std::vector<R>& list) {
  w.begin_array();
  for (const R& r : list) write_field(w, r);
  w.end_array();
}

}  // namespace

void sync_state_to_file_json(PrettyWriter& w, const SyncState& s) { write_field(w, s); }
void bailleur_to_file_json(PrettyWriter& w, const Bailleur& b) { write_field(w, b); }
void bien_to_file_json(PrettyWriter& w, const Bien& b) { write_field(w, b); }
void locataire_to_file_json(PrettyWriter& w, const Locataire& l) { write_field(w, l); }
void paiement_to_file_json(PrettyWriter& w, const Paiement& p) { write_field(w, p); }
void charge_to_file_json(PrettyWriter& w, const Charge& c) { write_field(w, c); }
void chat_turn_to_file_json(PrettyWriter& w, const ChatTurn& t) { write_field(w, t); }

void biens_to_file_json(PrettyWriter& w, const std::vector<Bien>& v) { write_field(w, v); }
void locataires_to_file_json(PrettyWriter& w, const std::vector<Locataire>& v) {
  write_field(w, v);
}
void paiements_to_file_json(PrettyWriter& w, const std::vector<Paiement>& v) { write_field(w, v); }
void charges_to_file_json(PrettyWriter& w, const std::vector<Charge>& v) { write_field(w, v); }
void chat_turns_to_file_json(PrettyWriter& w, const std::vector<ChatTurn>& v) { write_field(w, v); }

std::string app_state_to_file_text(const AppState& state) {
  // Writes the token exactly as it stands in memory, so the caller must already hold the protected
  // form there.
  return app_state_to_file_text(state, state.sync);
}

std::string app_state_to_file_text(const AppState& state, const SyncState& sync) {
  std::string out;
  out.reserve(estimated_text_size(state, kPrettyTextRoom));
  PrettyWriter w(out);
  w.begin_object();
  for_each_field<AppState>([&](auto row) {
    w.key(row.key);
    // The link settings are the caller's, the rest the state's own.
    if constexpr (std::is_same_v<typename decltype(row)::member_type, SyncState>) {
      write_field(w, sync);
    } else {
      write_field(w, state.*row.member);
    }
  });
  w.end_object();
  return out;
}

}  // namespace hv
