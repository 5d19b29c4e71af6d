/*
 * Tests the custom scheme that serves the embedded page. is_page_uri tells the embedded origin
 * from lookalike addresses, page_asset_for_uri maps an address to one embedded file and its MIME
 * type, and fetch in the live view shows that only those files load.
 */
#include "shell/page_scheme.h"

#include <gtest/gtest.h>

#include "window/window_driver.h"

namespace hv {
namespace {

// Ours means our scheme, exactly the host "app" and a path that starts with a slash. A missing
// slash, a host that merely starts with "app", user info before the host, or a port all fail.
TEST(page_scheme_test, tells_our_page_from_any_other_address) {
  struct Case {
    const char* name;
    const char* uri;
    bool ours;
  };
  const Case cases[] = {
      {"the page", "halvemont://app/index.html", true},
      {"with a fragment", "halvemont://app/index.html#bien", true},
      {"another file of ours", "halvemont://app/main.js", true},
      {"the bare origin", "halvemont://app/", true},
      {"origin without its slash", "halvemont://app", false},
      {"another host", "halvemont://apps/index.html", false},
      {"user info before another host", "halvemont://app@evil/index.html", false},
      {"a port", "halvemont://app:80/index.html", false},
      {"web page", "https://app/index.html", false},
      {"file", "file:///work/main/page/index.html", false},
      {"blank", "about:blank", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_page_uri(c.uri), c.ours);
  }
}

// Lookup is by exact file name directly under the root: a query is ignored, while sub-folders,
// parent steps, another case or the bare origin find nothing. Each found file's MIME type names
// the UTF-8 charset.
TEST(page_scheme_test, finds_only_the_embedded_files) {
  struct Case {
    const char* name;
    const char* uri;
    const char* file;  // null: not found
    const char* mime_type;
  };
  const Case cases[] = {
      {"page", "halvemont://app/index.html", "index.html", "text/html; charset=utf-8"},
      {"script with a query", "halvemont://app/main.js?v=2", "main.js",
       "text/javascript; charset=utf-8"},
      {"style sheet", "halvemont://app/styles.css", "styles.css", "text/css; charset=utf-8"},
      {"unknown file", "halvemont://app/state.json", nullptr, nullptr},
      {"parent step", "halvemont://app/../index.html", nullptr, nullptr},
      {"sub-folder", "halvemont://app/x/index.html", nullptr, nullptr},
      {"name in another case", "halvemont://app/INDEX.html", nullptr, nullptr},
      {"bare origin", "halvemont://app/", nullptr, nullptr},
      {"another host", "halvemont://other/index.html", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageAsset* asset = page_asset_for_uri(c.uri);
    // A null expected file means that the lookup must fail.
    if (c.file == nullptr) {
      EXPECT_EQ(asset, nullptr);
      continue;
    }
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name, c.file);
    EXPECT_EQ(asset->mime_type, c.mime_type);
  }
}

// Relative paths resolve against the page's own address. An unknown file makes fetch reject
// outright instead of giving an error status.
TEST(page_scheme_test, view_loads_our_files_and_nothing_else) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  struct Case {
    const char* name;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"page", "./index.html", R"({"status":200,"type":"text/html; charset=utf-8"})"},
      {"script", "./main.js", R"({"status":200,"type":"text/javascript; charset=utf-8"})"},
      {"style sheet", "./styles.css", R"({"status":200,"type":"text/css; charset=utf-8"})"},
      {"unknown file", "./state.json", R"({"failed":true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A resolved fetch reports its status and content type; a rejected one reports only failed.
    std::string body = std::string("try { const r = await fetch('") + c.path + "');\n" +
                       "return { status: r.status, type: r.headers.get('content-type') }; }\n" +
                       "catch (e) { return { failed: true }; }";
    Result<std::string> seen = test::call_js(open->view(), body);
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_EQ(*seen, c.expected);
  }
}

}  // namespace
}  // namespace hv
