#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "platform/result.h"
#include "records/records.h"
#include "workspace/command_context.h"
#include "workspace/figures.h"

namespace hv {

// Turns kept in the conversation before the answer is appended.
inline constexpr size_t kChatHistoryCap = 80;

// Answers the landlord's question, run with the state's lock already held:
// trims it (a blank one fails with "Message vide" and changes nothing), keeps
// it in the conversation, asks the site when a token is set (a site failure
// goes into last_error and the local answer is used), keeps the answer, saves
// and returns {"response", "workspace"}; a failed save fails with its text.
// The figures are those of the call's month.
Result<json::Value> ask_lorvisse(AppState& state, const CommandContext& call,
                                 const std::string& message);

// Answers a trimmed question from the local figures of the month at by its
// first matching keyword group (identity, vacancy, unpaid rents, portfolio),
// else with the portfolio reading; reads no history and changes nothing.
std::string local_answer(const AppState& state, FigureMonth at, std::string_view trimmed_message);

// Returns the answer given when every active tenant has this month's rent.
std::string all_rents_entered_answer();

// Returns one "nom / bien_nom (montant €)" text per unpaid rent, in order.
std::vector<std::string> unpaid_answer_items(const std::vector<UnpaidRent>& rents);

// The body sent to the site's assistant: context, message, portfolio summary
// of the month at and session id; never the token nor the history.
json::Value chat_request_value(const AppState& state, FigureMonth at,
                               std::string_view trimmed_message);

}  // namespace hv
