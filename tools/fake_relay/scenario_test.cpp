/*
 * Checks ParseScenario alone, with no relay started: one test reads a document that mixes
 * overrides with defaults, the other feeds it faulty documents and looks for the faulty member in
 * the error text.
 */
#include "fake_relay/scenario.hpp"

#include <gtest/gtest.h>

namespace fakerelay {
namespace {

TEST(ParseScenario, ReadsAnswersAndKeepsDefaultsForTheRest) {
  auto s = ParseScenario(R"({
    "port": 0,
    "lines": {
      "default": {
        "required_key": "sk-demo",
        "models": {"models": ["m1", "m2"]},
        "catalog": {"status": 502, "content_type": "text/html", "body": "<html>x</html>", "delay_ms": 20}
      },
      "cn": {
        "models": {"error": {"code": "ACCESS_LINE_NOT_ALLOWED", "message": "no"}, "status": 403},
        "usage": {"json": {"remaining": 1}, "delivery": "drip", "drip_bytes": 3, "drip_interval_ms": 10}
      }
    }
  })");
  // ASSERT rather than EXPECT, since the lines below dereference `s`.
  ASSERT_TRUE(s) << s.error().Message();
  const LineScenario& d = s->lines.at("default");
  EXPECT_EQ(d.requiredKey, "sk-demo");
  // The JSON library sorts object keys, so "data" precedes "object" here.
  EXPECT_EQ(d.models.body,
            R"({"data":[{"id":"m1","object":"model"},{"id":"m2","object":"model"}],"object":"list"})");
  EXPECT_EQ(d.catalog.status, 502);
  EXPECT_EQ(d.catalog.contentType, "text/html");
  EXPECT_EQ(d.catalog.delay, std::chrono::milliseconds(20));
  EXPECT_EQ(d.usage.body, WorkingLine().usage.body);  // not named: the working answer
  const LineScenario& cn = s->lines.at("cn");
  EXPECT_EQ(cn.models.status, 403);
  // The document gives no "type", and the expected body has no such key either, not an empty one.
  EXPECT_EQ(cn.models.body, R"({"error":{"code":"ACCESS_LINE_NOT_ALLOWED","message":"no"}})");
  EXPECT_EQ(cn.usage.delivery, Delivery::Drip);
  EXPECT_EQ(cn.usage.dripBytes, 3u);
  EXPECT_EQ(cn.usage.body, R"({"remaining":1})");
}

// The cases fail at different stages: "[]" parses but is no object, "slowly" is rejected by the
// delivery lookup, and "ok" as a status throws inside parseAnswer and is converted there.
TEST(ParseScenario, NamesTheMemberAtFault) {
  struct Case {
    const char* doc;
    const char* where;
  };
  const Case cases[] = {
      {"[]", "document"},
      {R"({"port":"80"})", "port"},
      {R"({"lines":{"cn":{"models":{"delivery":"slowly"}}}})", "lines.cn.models"},
      {R"({"lines":{"default":{"usage":{"status":"ok"}}}})", "lines.default.usage"},
      {R"({"lines":{"default":{"required_key":1}}})", "lines.default.required_key"},
  };
  for (const Case& c : cases) {
    auto s = ParseScenario(c.doc);
    ASSERT_FALSE(s) << c.doc;
    // Only the member's path is looked for, so the rest of the message may change freely.
    EXPECT_NE(s.error().Message().find(c.where), std::string::npos) << s.error().Message();
  }
}

}  // namespace
}  // namespace fakerelay
