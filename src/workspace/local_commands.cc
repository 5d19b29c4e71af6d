/*
 * Command bodies that change the portfolio records held in an AppState. Each checks its payload,
 * edits one list (landlord, properties, tenants, payments or charges), then ends in
 * save_and_answer, which writes the whole state to the call's file at the call's time and answers
 * the rebuilt workspace. Records are matched by exact string equality of their ids, and a blank id
 * gets a fresh UUID before the record is stored. save_paiement and mark_paid both go through
 * upsert_paiement, so a second payment for the same tenant, month and year updates the first match
 * instead of being appended.
 */
#include "workspace/local_commands.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/unicode.h"
#include "platform/uuid.h"
#include "records/state_file.h"
#include "workspace/figures.h"
#include "workspace/workspace.h"
#include "workspace/workspace_text.h"

namespace hv {

namespace {

// Removes every element whose `member` equals id, keeping the others' order.
template <typename Record>
void remove_matching(std::vector<Record>& list, std::string Record::*member,
                     const std::string& id) {
  // Every match is removed in one pass; an id that matches nothing changes nothing, and the caller
  // still saves and answers.
  std::erase_if(list, [&](const Record& r) { return r.*member == id; });
}

// Returns a pointer into the vector, to the first record with exactly that id, or nullptr. The
// pointer is only good until the list is next resized.
template <typename Record>
Record* find_by_id(std::vector<Record>& list, const std::string& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Record& r) { return r.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// Replaces the first record with the same id in place, else appends.
template <typename Record>
void replace_or_append(std::vector<Record>& list, Record record) {
  // Only the first record with that id is replaced; any later record sharing the id stays as it
  // is.
  if (Record* found = find_by_id(list, record.id)) {
    *found = std::move(record);
    return;
  }
  list.push_back(std::move(record));
}

// Any id that is_blank accepts is replaced by a new version 4 UUID; any other id is kept verbatim,
// whatever its shape.
void give_id_if_blank(std::string& id) {
  if (is_blank(id)) id = new_uuid_v4();
}

}  // namespace

// The workspace is built only after the save succeeds, so an answer always comes from the state
// that was just written.
Result<json::Value> save_and_answer(const AppState& state, const CommandContext& call) {
  if (Status saved = save_state(state, call.file, call.now); !saved) return fail(saved.error());
  return workspace_answer(state, call);
}

// Answers without saving, so the file is left untouched.
Result<json::Value> load_workspace(AppState& state, const CommandContext& call) {
  return workspace_answer(state, call);
}

// No field is checked: even a blank name replaces the landlord. apply_portfolio_parts, by
// contrast, keeps the landlord in place when the incoming name is blank.
Result<json::Value> save_bailleur(AppState& state, const CommandContext& call, Bailleur payload) {
  state.bailleur = std::move(payload);
  return save_and_answer(state, call);
}

Result<json::Value> save_bien(AppState& state, const CommandContext& call, Bien payload) {
  // The name is checked before any id is given, so a refused payload leaves the state untouched.
  if (is_blank(payload.nom)) return fail("Nom du bien requis");
  give_id_if_blank(payload.id);
  replace_or_append(state.biens, std::move(payload));
  return save_and_answer(state, call);
}

Result<json::Value> delete_bien(AppState& state, const CommandContext& call,
                                const std::string& id) {
  // Payments and charges are removed by their own bien_id, not through the removed tenants. A
  // payment whose bien_id names another property survives even when its tenant is removed.
  remove_matching(state.biens, &Bien::id, id);
  remove_matching(state.locataires, &Locataire::bien_id, id);
  remove_matching(state.paiements, &Paiement::bien_id, id);
  remove_matching(state.charges, &Charge::bien_id, id);
  return save_and_answer(state, call);
}

Result<json::Value> save_locataire(AppState& state, const CommandContext& call, Locataire payload) {
  if (is_blank(payload.nom) || is_blank(payload.bien_id)) {
    return fail("Bien et nom locataire requis");
  }
  give_id_if_blank(payload.id);
  // Forced on every save, so saving an ended tenant again makes it active again, while its
  // date_sortie stays as received.
  payload.actif = true;
  replace_or_append(state.locataires, std::move(payload));
  return save_and_answer(state, call);
}

Result<json::Value> end_locataire(AppState& state, const CommandContext& call,
                                  const std::string& id) {
  // The day is taken from the call's UTC moment, not local time, so near midnight it can differ
  // from the user's calendar day.
  std::string today = format_utc(call.now, "%Y-%m-%d");
  Locataire* tenant = find_by_id(state.locataires, id);
  if (tenant == nullptr) return fail("Locataire introuvable");
  tenant->actif = false;
  // An existing exit date is kept, so ending the same tenancy twice does not move it; actif is
  // still set to false.
  if (is_blank(tenant->date_sortie)) tenant->date_sortie = std::move(today);
  return save_and_answer(state, call);
}

Result<json::Value> save_paiement(AppState& state, const CommandContext& call, Paiement payload) {
  upsert_paiement(state, std::move(payload), call.now);
  return save_and_answer(state, call);
}

Result<json::Value> mark_paid(AppState& state, const CommandContext& call,
                              const std::string& locataire_id, std::uint32_t mois,
                              std::int32_t annee) {
  // Points into locataires; nothing below changes that list, so the pointer stays valid up to the
  // upsert.
  const Locataire* tenant = find_by_id(state.locataires, locataire_id);
  if (tenant == nullptr) return fail("Locataire introuvable");
  // The rent and charges the tenant has now, e.g. loyer 750 and charges 50 record 800.
  double montant = tenant->loyer + tenant->charges;
  // Two finite amounts can still overflow to infinity; a stored amount must
  // stay finite, so the rent is refused rather than recorded as infinite.
  if (!std::isfinite(montant)) return fail("Montant du loyer trop grand");
  Paiement payment;
  payment.bien_id = tenant->bien_id;
  payment.locataire_id = locataire_id;
  // mois and annee are stored as received, without a range check.
  payment.mois = mois;
  payment.annee = annee;
  payment.montant = montant;
  // Both are set here, so upsert_paiement's defaults for a blank statut and date never apply to
  // this payment.
  payment.statut = "paye";
  payment.date_paiement = now_utc_text(call.now);
  upsert_paiement(state, std::move(payment), call.now);
  return save_and_answer(state, call);
}

Result<json::Value> delete_paiement(AppState& state, const CommandContext& call,
                                    const std::string& id) {
  remove_matching(state.paiements, &Paiement::id, id);
  return save_and_answer(state, call);
}

Result<json::Value> save_charge(AppState& state, const CommandContext& call, Charge payload) {
  // The id is given before the amount check, so on a refusal the new id is dropped with the
  // payload.
  give_id_if_blank(payload.id);
  // Written as a negated test so that a NaN amount is refused too.
  if (!(payload.montant > 0)) return fail("Montant de charge requis");
  // Appended even when a charge with that id already exists; delete_charge then removes both.
  state.charges.push_back(std::move(payload));
  return save_and_answer(state, call);
}

Result<json::Value> delete_charge(AppState& state, const CommandContext& call,
                                  const std::string& id) {
  remove_matching(state.charges, &Charge::id, id);
  return save_and_answer(state, call);
}

void upsert_paiement(AppState& state, Paiement payment, const UtcTime& now) {
  // These defaults fill only blank values; a statut or date that was received is kept.
  if (is_blank(payment.statut)) payment.statut = "paye";
  if (is_blank(payment.date_paiement)) payment.date_paiement = now_utc_text(now);
  // Matched on tenant, month and year, never on payment id. An update keeps the existing id and
  // overwrites the amount, status, date and bien_id, e.g. marking one tenant paid twice in a month
  // leaves one payment with the later time.
  for (Paiement& existing : state.paiements) {
    if (existing.locataire_id == payment.locataire_id && existing.mois == payment.mois &&
        existing.annee == payment.annee) {
      existing.montant = payment.montant;
      existing.statut = std::move(payment.statut);
      existing.date_paiement = std::move(payment.date_paiement);
      existing.bien_id = std::move(payment.bien_id);
      return;
    }
  }
  // Only an appended payment gets an id; an update never reads payment.id.
  give_id_if_blank(payment.id);
  state.paiements.push_back(std::move(payment));
}

}  // namespace hv
