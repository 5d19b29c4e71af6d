#include "records/state_text_reader.h"

#include "records/record_fields.h"
#include "records/state_text_forms.h"

namespace hv {

Result<AppState> parse_app_state(std::string_view text) {
  state_text::TextReader r(text);
  AppState state;
  // Every record, list and field below is read by the field tables, the
  // state's own first; the token is kept as stored, for the loader to unprotect.
  if (!state_text::read_record(r, state)) return fail(r.lex.take_error());
  if (r.lex.peek() != json::kEnd) {
    r.lex.fail(json::ErrorCode::trailing_characters);
    return fail(r.lex.take_error());
  }
  return state;
}

}  // namespace hv
