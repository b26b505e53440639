// A hostile service that echoes the key in its error pages, in the forms a
// web server writes it: the key reaches neither the page's error, nor the
// diagnostics report, nor the clipboard, in clear or in part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_fixture_test.hpp"

namespace app {
namespace {

using testing::Fixture;

// Whether `text` holds, in clear, 7 bytes of `key` that its mask does not
// show.
bool showsHiddenBytes(std::string_view text, std::string_view key) {
  for (size_t i = 0; i + 7 <= key.size(); ++i) {
    if (i + 7 > 6 && i < key.size() - 4 && text.find(key.substr(i, 7)) != std::string_view::npos) return true;
  }
  return false;
}

TEST(AppMasking, AnErrorPageQuotingTheKeyNeverShowsIt) {
  const std::string hostile = "sk-q\"b\\s<a&t中文é-0123456789";
  struct Case {
    const char* what;
    std::string key;
    std::string form;  // the key as the page writes it
    fakerelay::Answer (*answer)(std::string, int);
  };
  const Case cases[] = {
      {"plain key in an HTML page", testing::kKey, testing::kKey, fakerelay::HTML},
      {"HTML entities", hostile, "sk-q&quot;b\\s&lt;a&amp;t&#20013;&#x6587;é-0123456789", fakerelay::HTML},
      {"percent-encoded", hostile, "sk-q%22b%5Cs%3Ca%26t%E4%B8%AD%E6%96%87%C3%A9-0123456789",
       fakerelay::Text},
      {"JSON escapes in a text body", hostile, R"(sk-q\"b\\s\u003ca\u0026t\u4e2d\u6587\u00e9-0123456789)",
       fakerelay::Text},
  };
  for (const Case& c : cases) {
    // The key begins anywhere from wholly before the 200-byte cut to just
    // after it.
    for (size_t at = 200 - c.form.size() - 8; at <= 208; at += 4) {
      Fixture f;
      // The page runs on past the cut, once with the key whole and once cut
      // short a few bytes in.
      const std::string page = std::string(at, 'y') + c.form + std::string(400, 'z');
      f.relay.Set("default", fakerelay::Endpoint::Models, c.answer(page, 502));
      f.relay.Set("cn", fakerelay::Endpoint::Models, c.answer(page.substr(0, at + c.form.size() - 3), 503));
      f.Start();
      IdentifyView v = f.A().Identify(c.key);
      EXPECT_FALSE(v.ok);
      ASSERT_NE(v.error, "");
      const std::string view = nlohmann::json(v).dump();
      const std::string report = f.A().Diagnostics();
      ASSERT_TRUE(f.A().CopyDiagnostics());
      for (const std::string& text : {view, report, f.clipboard}) {
        EXPECT_FALSE(showsHiddenBytes(text, c.key)) << c.what << " at " << at << ": " << text;
        EXPECT_EQ(text.find("0123456"), std::string::npos) << c.what << " at " << at << ": " << text;
      }
    }
  }
}

// A service that echoes the key in what an identification shows: the plan
// name, the line names and the Gemini model names.
TEST(AppMasking, AServiceEchoingTheKeyInItsAnswersNeverShowsIt) {
  Fixture f;
  const std::string key = testing::kKey;
  const std::vector<std::string> models = {"gemini-2.5-pro", "gemini-" + key};
  f.relay.Set("default", fakerelay::Endpoint::Models, fakerelay::Models(models));
  f.relay.Set("cn", fakerelay::Endpoint::Models, fakerelay::Models(models));
  fakerelay::UsageSpec u;
  u.remaining = 2;
  u.platform = "gemini";
  u.planName = "Pro for " + key;
  u.accessLines = {{{"global", "line " + key, 1.0, 0}, {"cn", "cn " + key, 1.2, 0}}};
  f.relay.Set("default", fakerelay::Endpoint::Usage, fakerelay::Usage(u));
  f.Start();
  IdentifyView v = f.A().Identify(key);
  ASSERT_TRUE(v.ok) << v.error;
  const std::string view = nlohmann::json(v).dump();
  EXPECT_NE(v.balance.find("Pro for"), std::string::npos) << view;
  EXPECT_FALSE(showsHiddenBytes(view, key)) << view;
  EXPECT_FALSE(showsHiddenBytes(f.A().Diagnostics(), key));
}

}  // namespace
}  // namespace app
