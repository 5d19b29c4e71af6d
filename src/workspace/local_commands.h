#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"
#include "platform/result.h"
#include "records/records.h"
#include "workspace/command_context.h"

namespace hv {

// The bodies of the local commands. Each runs with the state's lock held by
// the dispatcher, at the moment of its call; the ones that change data save
// the whole state and answer the new workspace, or the save's failure text
// (the change then stays in memory and the next successful save writes it).

// The workspace of the current state; changes and saves nothing.
Result<json::Value> load_workspace(AppState& state, const CommandContext& call);

// Replaces the landlord whole, every field as received.
Result<json::Value> save_bailleur(AppState& state, const CommandContext& call, Bailleur payload);

// Stores a property: a blank id gets a new UUID; the first property with the
// same id is replaced in place, else it is appended. Fails with "Nom du bien
// requis" for a blank name.
Result<json::Value> save_bien(AppState& state, const CommandContext& call, Bien payload);

// Removes the properties with that id and every tenant, payment and charge
// whose own bien_id is that id.
Result<json::Value> delete_bien(AppState& state, const CommandContext& call, const std::string& id);

// Stores a tenant, always active: a blank id gets a new UUID; the first tenant
// with the same id is replaced in place, else appended. Fails with "Bien et
// nom locataire requis" for a blank name or property id.
Result<json::Value> save_locataire(AppState& state, const CommandContext& call, Locataire payload);

// Ends a tenancy: inactive, and dated with the call's UTC day unless a date is
// there. Fails with "Locataire introuvable".
Result<json::Value> end_locataire(AppState& state, const CommandContext& call,
                                  const std::string& id);

// Inserts or updates a payment (see upsert_paiement).
Result<json::Value> save_paiement(AppState& state, const CommandContext& call, Paiement payload);

// Records a tenant's rent of one month as received ("paye", the call's time,
// loyer plus charges). Fails with "Locataire introuvable", or when the amount
// would not be a finite number.
Result<json::Value> mark_paid(AppState& state, const CommandContext& call,
                              const std::string& locataire_id, std::uint32_t mois,
                              std::int32_t annee);

// Removes every payment with that id.
Result<json::Value> delete_paiement(AppState& state, const CommandContext& call,
                                    const std::string& id);

// Appends a charge (never replaces one); a blank id gets a new UUID. Fails
// with "Montant de charge requis" when the amount is not above 0.
Result<json::Value> save_charge(AppState& state, const CommandContext& call, Charge payload);

// Removes every charge with that id.
Result<json::Value> delete_charge(AppState& state, const CommandContext& call,
                                  const std::string& id);

// Puts a payment in the state: a blank statut becomes "paye", a blank date
// the time now; the first payment of the same tenant, month and year is updated
// (keeping its id), else the payment is appended with a new id if it has none.
void upsert_paiement(AppState& state, Paiement payment, const UtcTime& now);

// The common end of a body that changed data: save, then the workspace.
Result<json::Value> save_and_answer(const AppState& state, const CommandContext& call);

}  // namespace hv
