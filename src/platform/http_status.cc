/*
 * Maps an HTTP status code to its standard reason phrase through a constant table searched by
 * binary search. The phrase comes from the code alone, not from the status line the server sent,
 * and a code missing from the table gives kUnknownReasonPhrase. The table must stay in ascending
 * code order, because lower_bound relies on it: an entry out of order can make a listed code look
 * unknown.
 */
#include "platform/http_status.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace hv {
namespace {

// One table row: a status code and its phrase, which views a string literal that lives as long as
// the program.
struct StatusName {
  long code;
  std::string_view phrase;
};

// Sorted by code for the binary search below.
constexpr std::array kStatusNames = {
    StatusName{100, "Continue"},
    StatusName{101, "Switching Protocols"},
    StatusName{102, "Processing"},
    StatusName{103, "Early Hints"},
    StatusName{200, "OK"},
    StatusName{201, "Created"},
    StatusName{202, "Accepted"},
    StatusName{203, "Non-Authoritative Information"},
    StatusName{204, "No Content"},
    StatusName{205, "Reset Content"},
    StatusName{206, "Partial Content"},
    StatusName{207, "Multi-Status"},
    StatusName{208, "Already Reported"},
    StatusName{226, "IM Used"},
    StatusName{300, "Multiple Choices"},
    StatusName{301, "Moved Permanently"},
    StatusName{302, "Found"},
    StatusName{303, "See Other"},
    StatusName{304, "Not Modified"},
    StatusName{305, "Use Proxy"},
    StatusName{307, "Temporary Redirect"},
    StatusName{308, "Permanent Redirect"},
    StatusName{400, "Bad Request"},
    StatusName{401, "Unauthorized"},
    StatusName{402, "Payment Required"},
    StatusName{403, "Forbidden"},
    StatusName{404, "Not Found"},
    StatusName{405, "Method Not Allowed"},
    StatusName{406, "Not Acceptable"},
    StatusName{407, "Proxy Authentication Required"},
    StatusName{408, "Request Timeout"},
    StatusName{409, "Conflict"},
    StatusName{410, "Gone"},
    StatusName{411, "Length Required"},
    StatusName{412, "Precondition Failed"},
    StatusName{413, "Payload Too Large"},
    StatusName{414, "URI Too Long"},
    StatusName{415, "Unsupported Media Type"},
    StatusName{416, "Range Not Satisfiable"},
    StatusName{417, "Expectation Failed"},
    StatusName{418, "I'm a teapot"},
    StatusName{421, "Misdirected Request"},
    StatusName{422, "Unprocessable Entity"},
    StatusName{423, "Locked"},
    StatusName{424, "Failed Dependency"},
    StatusName{425, "Too Early"},
    StatusName{426, "Upgrade Required"},
    StatusName{428, "Precondition Required"},
    StatusName{429, "Too Many Requests"},
    StatusName{431, "Request Header Fields Too Large"},
    StatusName{451, "Unavailable For Legal Reasons"},
    StatusName{500, "Internal Server Error"},
    StatusName{501, "Not Implemented"},
    StatusName{502, "Bad Gateway"},
    StatusName{503, "Service Unavailable"},
    StatusName{504, "Gateway Timeout"},
    StatusName{505, "HTTP Version Not Supported"},
    StatusName{506, "Variant Also Negotiates"},
    StatusName{507, "Insufficient Storage"},
    StatusName{508, "Loop Detected"},
    StatusName{510, "Not Extended"},
    StatusName{511, "Network Authentication Required"},
};

}  // namespace

std::string_view http_reason_phrase(long status) {
  // lower_bound returns the first row whose code is not below status; for 419 that is the 421
  // "Misdirected Request" row.
  auto it = std::lower_bound(kStatusNames.begin(), kStatusNames.end(), status,
                             [](const StatusName& s, long code) { return s.code < code; });
  // The equality test rejects such a near match, so 419 gives kUnknownReasonPhrase. Codes above
  // 511 reach end(), and zero or negative codes land on the 100 row and fail the same test.
  if (it == kStatusNames.end() || it->code != status) return kUnknownReasonPhrase;
  return it->phrase;
}

}  // namespace hv
