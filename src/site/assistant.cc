/*
 * Answers the landlord's chat question. ask_lorvisse trims the question and records it in
 * state.chat. It then either builds an answer locally or, when a sync token is set, posts the
 * question to the site and reads its "response" text. The local answer is picked by keyword topic
 * from the month's figures. The answer is recorded, the state is saved, and the answer comes back
 * with the workspace. A site failure is stored in state.sync.last_error and the local answer is
 * used instead.
 */
#include "site/assistant.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/unicode.h"
#include "records/state_file.h"
#include "site/site_client.h"
#include "workspace/figure_index.h"
#include "workspace/workspace.h"
#include "workspace/workspace_text.h"

namespace hv {
namespace {

constexpr std::string_view kChatPath = "/api/desktop/zelvo/lorvisse/chat";
constexpr std::string_view kEmptyMessage = "Message vide";
constexpr std::string_view kNothingReturned = "Lorvisse n'a rien renvoyé.";

constexpr std::string_view kIdentityAnswer =
    "Non. Lorvisse n'a pas de carte T Hoguet. Elle est l'agente IA immobilière de Halvemont : "
    "estimation, lecture de dossier locatif, quittances pédagogiques. Le courtage crédit, c'est "
    "Naelis Vennic — VENNIC COURTAGE, SIREN 587302214, ORIAS 40417733 (MIOBSP + MIA).";

// reading has no keyword group; it is the topic when no group matches.
enum class Topic { identity, vacancy, unpaid, portfolio, reading };

struct KeywordGroup {
  Topic topic;
  // The array has a fixed size, so a group with three keywords pads with "", which topic_of skips.
  std::array<std::string_view, 4> keywords;  // empty entries are unused
};

// Tried in this order; the first group with a keyword in the question wins.
constexpr std::array kKeywordGroups = {
    KeywordGroup{Topic::identity, {"hoguet", "carte t", "carte professionnelle", ""}},
    KeywordGroup{Topic::vacancy, {"vacant", "vide", "inoccup", ""}},
    KeywordGroup{Topic::unpaid, {"loyer", "impay", "encaisse", "quittance"}},
    KeywordGroup{Topic::portfolio, {"rendement", "cash", "portefeuille", "brief"}},
};

// The lowered text is searched for each keyword as a substring, group by group, so order decides
// ties. "rendement du bien vacant" gives vacancy, because the vacancy group comes before
// portfolio.
Topic topic_of(std::string_view trimmed_message) {
  std::string lowered = to_lower(trimmed_message);
  for (const KeywordGroup& group : kKeywordGroups) {
    for (std::string_view keyword : group.keywords) {
      if (!keyword.empty() && lowered.find(keyword) != std::string::npos) return group.topic;
    }
  }
  return Topic::reading;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

std::string vacancy_answer(const AppState& state) {
  std::vector<std::string> names = vacant_bien_names(state);
  if (names.empty()) return "Aucun vacant sur ce poste.";
  return "Vacants : " + join(names, ", ") +
         ". Prochaine action : relancer ou mettre le bien en location. Je ne signe pas de "
         "mandat Hoguet.";
}

std::string unpaid_answer(const AppState& state, FigureMonth at) {
  std::vector<UnpaidRent> rents = unpaid_this_month(state, at);
  if (rents.empty()) return all_rents_entered_answer();
  return "Loyers non saisis ce mois : " + join(unpaid_answer_items(rents), " · ") +
         ". Un clic « Encaisser » sur le portefeuille les marque payés, puis quittance HTML "
         "dans exports/.";
}

// The reading, then one line per property from the same figures: one pass
// over the lists, however many properties there are.
std::string portfolio_answer(const AppState& state, FigureMonth at) {
  const FiguresAt computed = figures_at(state, at);
  std::string out = portfolio_reading_from(state, computed.figures);
  // cashflows is read by the same index i as state.biens, so it relies on figures_at giving one
  // entry per bien in list order. The gross yield is added only when indexed_rendement finds one.
  for (size_t i = 0; i < state.biens.size(); ++i) {
    const Bien& bien = state.biens[i];
    out += "\n- " + bien.nom + " : " + format_amount(computed.figures.cashflows[i], 0) + " €/mois";
    if (std::optional<double> yield = indexed_rendement(computed.index, bien.id)) {
      out += " · brut " + format_amount(*yield, 1) + " %";
    }
  }
  return out;
}

// The answer of the site's reply: its "response" text, whatever it holds.
std::string site_answer(const json::Value& reply) {
  // A missing or non-string "response" gives the fixed "nothing returned" text; an empty string is
  // returned as it is.
  const json::Value* response = reply.find("response");
  if (response != nullptr && response->is_string()) return response->as_string();
  return std::string(kNothingReturned);
}

void append_turn(AppState& state, std::string role, std::string text) {
  state.chat.push_back(ChatTurn{std::move(role), std::move(text)});
}

// Keeps only the newest kChatHistoryCap turns: with 81 turns, the oldest one is erased. It runs
// before the answer is appended, so the chat can hold kChatHistoryCap + 1 turns afterwards.
void cap_history(std::vector<ChatTurn>& chat) {
  if (chat.size() > kChatHistoryCap) {
    chat.erase(chat.begin(), chat.end() - static_cast<std::ptrdiff_t>(kChatHistoryCap));
  }
}

}  // namespace

Result<json::Value> ask_lorvisse(AppState& state, const CommandContext& call,
                                 const std::string& message) {
  std::string question(trim_white_space(message));
  // A blank question fails before state.chat or anything else is touched.
  if (question.empty()) return fail(std::string(kEmptyMessage));
  append_turn(state, "user", question);
  cap_history(state.chat);

  std::string answer;
  std::optional<CommandContext> replied;  // set once the site has been asked
  if (is_blank(state.sync.token)) {
    answer = local_answer(state, figure_month(call.now), question);
  } else {
    json::Value body = chat_request_value(state, figure_month(call.now), question);
    Result<json::Value> reply = site_request("POST", state.sync, kChatPath, &body);
    // The context is refreshed after the request returns, so the fallback answer's month, the save
    // and the workspace use the time after the wait.
    replied.emplace(after_waiting(call));
    if (reply) {
      answer = site_answer(*reply);
    } else {
      // The site's failure does not fail the call: it is kept in last_error and a local answer is
      // used.
      state.sync.last_error = reply.error();
      answer = local_answer(state, figure_month(replied->now), question);
    }
  }
  const CommandContext& at_end = replied ? *replied : call;
  append_turn(state, "lorvisse", answer);
  // When the save fails, both new turns stay in state.chat in memory, but the call returns the
  // save's error.
  if (Status saved = save_state(state, at_end.file, at_end.now); !saved) return fail(saved.error());
  json::Object result;
  result.set("response", std::move(answer));
  result.set("workspace", workspace_answer(state, at_end));
  return json::Value(std::move(result));
}

std::string local_answer(const AppState& state, FigureMonth at, std::string_view trimmed_message) {
  switch (topic_of(trimmed_message)) {
    case Topic::identity:
      return std::string(kIdentityAnswer);
    case Topic::vacancy:
      return vacancy_answer(state);
    case Topic::unpaid:
      return unpaid_answer(state, at);
    case Topic::portfolio:
      return portfolio_answer(state, at);
    case Topic::reading:
      break;
  }
  // Topic::reading breaks out of the switch to this general portfolio reading.
  return portfolio_reading(state, at);
}

std::string all_rents_entered_answer() {
  return "Tous les locataires actifs ont un loyer saisi pour ce mois. Vous pouvez éditer une "
         "quittance depuis Loyers.";
}

std::vector<std::string> unpaid_answer_items(const std::vector<UnpaidRent>& rents) {
  std::vector<std::string> items;
  items.reserve(rents.size());
  for (const UnpaidRent& rent : rents) {
    items.push_back(rent.nom + " / " + rent.bien_nom + " (" + format_amount(rent.montant, 0) +
                    " €)");
  }
  return items;
}

// Each request carries the same fixed context title, url and session id; only the message and the
// portfolio of the month at vary.
json::Value chat_request_value(const AppState& state, FigureMonth at,
                               std::string_view trimmed_message) {
  json::Object context;
  context.set("title", "Halvemont Desktop");
  context.set("url", "/desktop");
  json::Object request;
  request.set("context", std::move(context));
  request.set("message", std::string(trimmed_message));
  request.set("portfolio", local_portfolio(state, at));
  request.set("session_id", "desktop-zelvo");
  return request;
}

}  // namespace hv
