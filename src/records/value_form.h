#pragma once

#include <vector>

#include "platform/json.h"
#include "records/records.h"

namespace hv {

// The value form of each record: a JSON object with every field, whose keys
// come out in byte order; a non-finite number becomes null.
json::Value bailleur_to_value(const Bailleur& b);
json::Value bien_to_value(const Bien& b);
json::Value locataire_to_value(const Locataire& l);
json::Value paiement_to_value(const Paiement& p);
json::Value charge_to_value(const Charge& c);
json::Value chat_turn_to_value(const ChatTurn& t);

// The lists, as JSON arrays of the objects above in list order.
json::Value biens_to_value(const std::vector<Bien>& v);
json::Value locataires_to_value(const std::vector<Locataire>& v);
json::Value paiements_to_value(const std::vector<Paiement>& v);
json::Value charges_to_value(const std::vector<Charge>& v);
json::Value chat_turns_to_value(const std::vector<ChatTurn>& v);

}  // namespace hv
