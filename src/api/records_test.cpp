/*
 * Feeds literal JSON bodies to the decoders and compares the resulting records: presence of
 * optional members, a full answer, wrong shapes, and the filtering of model ids. A last test takes
 * a Line to JSON and back. The decoders work on text alone, so neither a fixture nor a service is
 * needed.
 */
#include "api/records.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace api {
namespace {

TEST(DecodeUsage, OptionalMembersRememberPresence) {
  // The unknown member holds a nested object and an array, to show that it is skipped whatever its
  // content.
  auto absent = DecodeUsage(R"({"planName":"标准","unknown":{"x":[1]}})");
  ASSERT_TRUE(absent) << absent.error().Message();
  EXPECT_EQ(absent->PlanName, "标准");
  EXPECT_FALSE(absent->Remaining.has_value());
  EXPECT_FALSE(absent->IsValid.has_value());
  EXPECT_FALSE(absent->ClientSupport.has_value());
  EXPECT_FALSE(absent->Quota.has_value());

  // The counterpart with members present: 0 and false must survive as values, and an empty
  // client_support must still yield a record.
  auto zero = DecodeUsage(R"({"remaining":0,"isValid":false,"balance":null,"client_support":{}})");
  ASSERT_TRUE(zero) << zero.error().Message();
  ASSERT_TRUE(zero->Remaining.has_value());
  EXPECT_EQ(*zero->Remaining, 0);
  ASSERT_TRUE(zero->IsValid.has_value());
  EXPECT_FALSE(*zero->IsValid);
  EXPECT_FALSE(zero->Balance.has_value());  // null counts as absent
  EXPECT_TRUE(zero->ClientSupport.has_value());
}

TEST(DecodeUsage, FullAnswer) {
  // The second access line has only a key and allowed_clients contains a null, so the defaults
  // used inside arrays are checked too.
  auto u = DecodeUsage(R"({
    "mode":"key","status":"active","remaining":-1,"unit":"USD","expires_at":"2026-01-01",
    "quota":{"limit":10,"used":2.5,"remaining":7.5},"platform":"anthropic",
    "access_lines":[{"key":" cn ","name":"香港专线","base_url":"https://x/v1","token_markup":0.05,"per_request_markup":0.1},
                    {"key":"global"}],
    "client_support":{"restricted":true,"allowed_clients":["claude_code",null],"has_custom_allowed_clients":true,
                      "blocked_clients":["cursor"],"claude_code_only":true,"claude_code_fallback":true}})");
  // Fatal, because the checks below dereference the result and its optionals.
  ASSERT_TRUE(u) << u.error().Message();
  EXPECT_EQ(*u->Remaining, -1);
  EXPECT_EQ(u->Quota->Used, 2.5);
  EXPECT_EQ(u->Platform, "anthropic");
  ASSERT_EQ(u->AccessLines.size(), 2u);
  EXPECT_EQ(u->AccessLines[0].Key, " cn ");  // trimming is the caller's business
  EXPECT_EQ(u->AccessLines[0].Name, "香港专线");
  EXPECT_EQ(u->AccessLines[0].PerRequestMarkup, 0.1);
  EXPECT_EQ(u->AccessLines[1].TokenMarkup, 0);
  const ClientSupport& cs = *u->ClientSupport;
  EXPECT_TRUE(cs.Restricted);
  EXPECT_EQ(cs.AllowedClients, (std::vector<std::string>{"claude_code", ""}));
  EXPECT_TRUE(cs.HasCustomAllowedClients);
  EXPECT_EQ(cs.BlockedClients, std::vector<std::string>{"cursor"});
  EXPECT_TRUE(cs.ClaudeCodeOnly);
  EXPECT_TRUE(cs.ClaudeCodeFallback);
}

TEST(DecodeUsage, WrongShapesFail) {
  // Nothing is converted: "12" is no number and 1 is no boolean. The remaining bodies have a wrong
  // container or element, a top level that is not an object, or text that is not exactly one JSON
  // value.
  for (const char* body : {R"({"remaining":"12"})", R"({"access_lines":{}})", R"({"access_lines":[1]})",
                           R"({"client_support":{"allowed_clients":[1]}})", R"({"isValid":1})", "[]", "",
                           "<html>", R"({"a":1} trailing)"}) {
    EXPECT_FALSE(DecodeUsage(body)) << body;
  }
}

TEST(DecodeModelIDs, TrimsDropsEmptyAndKeepsOrder) {
  // The null element and the entry without an id are treated like the empty id.
  auto ids = DecodeModelIDs(R"({"data":[{"id":" a "},{"id":""},{"id":"b"},null,{"object":"model"}]})");
  ASSERT_TRUE(ids) << ids.error().Message();
  EXPECT_EQ(*ids, (std::vector<std::string>{"a", "b"}));

  auto none = DecodeModelIDs(R"({"object":"list"})");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  for (const char* body : {R"({"data":[{"id":5}]})", R"({"data":["a"]})", R"({"data":{}})", "[]", "oops"}) {
    EXPECT_FALSE(DecodeModelIDs(body)) << body;
  }
}

TEST(LineJSON, UsesSnakeCaseKeys) {
  Line line{"cn", "国内专线", "https://cn.example/v1"};
  nlohmann::json j = line;
  // nlohmann::json keeps object members sorted by key, so "base_url" comes first although to_json
  // names "key" first.
  EXPECT_EQ(j.dump(), R"({"base_url":"https://cn.example/v1","key":"cn","name":"国内专线"})");
  EXPECT_EQ(j.get<Line>().Name, "国内专线");
}

}  // namespace
}  // namespace api
