#include "app/dispatcher.h"

#include <algorithm>
#include <array>
#include <exception>
#include <type_traits>
#include <utility>

#include "app/command_args.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/memory_tuning.h"
#include "records/state_file.h"
#include "records/value_reader.h"
#include "site/assistant.h"
#include "site/link_commands.h"
#include "workspace/backups.h"
#include "workspace/local_commands.h"
#include "workspace/receipts.h"

namespace hv {

namespace {

// An argument key as a template argument, so that each table row names its
// keys where it is written.
template <size_t N>
struct Key {
  char text[N];
  constexpr Key(const char (&s)[N]) { std::copy_n(s, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

using Reply = Result<json::Value>;

// A text result reaches the page as a JSON string.
Reply to_reply(Result<std::string> r) {
  if (!r) return fail(std::move(r).error());
  return json::Value(std::move(r).value());
}
Reply to_reply(Reply r) { return r; }

// Runs a body on the held state; a body that saves, reads the time or
// answers the workspace also gets the call's context.
template <auto Body, typename... Args>
Reply run_body(Held& held, AnswerForm form, Args&&... args) {
  return with_call(held, form, [&](AppState& s, const CommandContext& call) {
    if constexpr (std::is_invocable_v<decltype(Body), AppState&, const CommandContext&, Args...>) {
      return to_reply(Body(s, call, std::forward<Args>(args)...));
    } else {
      return to_reply(Body(s, std::forward<Args>(args)...));
    }
  });
}

template <auto Body>
Reply no_args(Held& held, const CommandArgs&, AnswerForm form) {
  return run_body<Body>(held, form);
}

template <Key K, auto Body>
Reply text_arg(Held& held, const CommandArgs& args, AnswerForm form) {
  auto text = args.text(K.view());
  if (!text) return fail(text.error());
  return run_body<Body>(held, form, *text);
}

template <auto Reader, auto Body>
Reply payload_arg(Held& held, const CommandArgs& args, AnswerForm form) {
  auto record = args.record("payload", Reader);
  if (!record) return fail(record.error());
  return run_body<Body>(held, form, std::move(*record));
}

Reply mark_paid_command(Held& held, const CommandArgs& args, AnswerForm form) {
  auto locataire_id = args.text("locataireId");
  if (!locataire_id) return fail(locataire_id.error());
  auto mois = args.u32("mois");
  if (!mois) return fail(mois.error());
  auto annee = args.i32("annee");
  if (!annee) return fail(annee.error());
  return with_call(held, form, [&](AppState& s, const CommandContext& call) {
    return mark_paid(s, call, *locataire_id, *mois, *annee);
  });
}

// A body that takes its text argument and then the lock itself, after checks
// of its own that must answer even while the lock is poisoned.
template <Key K, auto Body>
Reply text_arg_self_locking(Held& held, const CommandArgs& args, AnswerForm form) {
  auto text = args.text(K.view());
  if (!text) return fail(text.error());
  return to_reply(Body(held, *text, form));
}

// The backup reads the held clock itself: its name and its "exported_at" are
// two readings.
Reply export_backup_command(Held& held, const CommandArgs&, AnswerForm) {
  return with_state(held, [&](AppState& s) { return to_reply(export_backup(s, held.clock)); });
}

// A body that reads no state and takes no lock.
template <auto Body>
Reply stateless(Held&, const CommandArgs&, AnswerForm) {
  return to_reply(Body());
}

Reply save_sync_command(Held& held, const CommandArgs& args, AnswerForm form) {
  auto base_url = args.text("baseUrl");
  if (!base_url) return fail(base_url.error());
  auto token = args.text("token");
  if (!token) return fail(token.error());
  return with_call(held, form, [&](AppState& s, const CommandContext& call) {
    return save_sync(s, call, *base_url, *token);
  });
}

struct Command {
  std::string_view name;
  Reply (*run)(Held&, const CommandArgs&, AnswerForm);
};

// The commands, in the order of registration (matching ignores the order).
constexpr auto kCommands = std::to_array<Command>({
    {"load_workspace", no_args<load_workspace>},
    {"save_sync", save_sync_command},
    {"save_bailleur", payload_arg<bailleur_from_args, save_bailleur>},
    {"save_bien", payload_arg<bien_from_args, save_bien>},
    {"delete_bien", text_arg<"id", delete_bien>},
    {"save_locataire", payload_arg<locataire_from_args, save_locataire>},
    {"end_locataire", text_arg<"id", end_locataire>},
    {"save_paiement", payload_arg<paiement_from_args, save_paiement>},
    {"mark_paid", mark_paid_command},
    {"delete_paiement", text_arg<"id", delete_paiement>},
    {"save_charge", payload_arg<charge_from_args, save_charge>},
    {"delete_charge", text_arg<"id", delete_charge>},
    {"export_quittance", text_arg<"paiementId", export_quittance>},
    {"export_backup", export_backup_command},
    {"import_backup", text_arg_self_locking<"raw", import_backup>},
    {"open_data_dir", stateless<open_data_dir>},
    {"ping_site", no_args<ping_site>},
    {"push_snapshot", no_args<push_snapshot>},
    {"pull_snapshot", no_args<pull_snapshot>},
    {"ask_lorvisse", text_arg<"message", ask_lorvisse>},
    {"fetch_brief", no_args<fetch_brief>},
});

}  // namespace

std::unique_ptr<Held> start_up() {
  keep_freed_memory_for_reuse();
  auto held = std::make_unique<Held>();
  LoadedState loaded = load_state_file();
  held->state = std::move(loaded.state);
  held->file = std::move(loaded.file);
  return held;
}

std::optional<Result<json::Value>> invoke_handler(Held& held, std::string_view name,
                                                  const json::Value& args, AnswerForm form) {
  for (const Command& command : kCommands) {
    if (command.name == name) return command.run(held, CommandArgs(command.name, args), form);
  }
  return std::nullopt;
}

Result<CallMessage> read_call_message(std::string_view message_json) {
  Result<json::Value> message = json::parse(message_json);
  if (!message || !message->is_object() || message->find("cmd") == nullptr ||
      !message->find("cmd")->is_string()) {
    return fail("invalid call: expected {\"cmd\": NAME, \"args\": {...}}");
  }
  json::Object& fields = message->as_object();
  CallMessage call{std::move(fields.find("cmd")->as_string()), json::Object{}};
  if (json::Value* args = fields.find("args")) {
    if (!args->is_object()) return fail("invalid call: args must be an object");
    call.args = std::move(*args);
  }
  return call;
}

json::Value reply_envelope(Result<json::Value> answer) {
  // Set, not built from braces: an initializer list can only be copied from,
  // and the answer is often the whole workspace.
  json::Object envelope;
  if (!answer) {
    envelope.set("err", std::move(answer).error());
  } else {
    envelope.set("ok", std::move(answer).value());
  }
  return envelope;
}

std::string reply_envelope_text(Result<json::Value> answer) {
  if (!answer || !answer->is_compact_text())
    return json::write_compact(reply_envelope(std::move(answer)));
  std::string text = std::move(answer->as_compact_text().text);
  // In place: the workspace's writer reserves more than its text takes.
  text.insert(0, R"({"ok":)");
  text.push_back('}');
  return text;
}

namespace {

Result<json::Value> answer_call_in(Held& held, std::string_view name, const json::Value& args,
                                   AnswerForm form) {
  try {
    if (auto answer = invoke_handler(held, name, args, form)) return std::move(*answer);
    return fail("Command " + std::string(name) + " not found");
  } catch (const std::exception& e) {
    // The lock frame has set the failure mark; the program goes on running
    // and every later command answers the poisoned-lock text.
    return fail("Erreur interne: " + std::string(e.what()));
  } catch (...) {
    return fail("Erreur interne");
  }
}

}  // namespace

Result<json::Value> answer_call(Held& held, std::string_view name, const json::Value& args) {
  return answer_call_in(held, name, args, AnswerForm::tree);
}

Result<json::Value> answer_call_for_reply(Held& held, std::string_view name,
                                          const json::Value& args) {
  return answer_call_in(held, name, args, AnswerForm::compact_text);
}

}  // namespace hv
