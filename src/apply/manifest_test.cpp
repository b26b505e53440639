#include "apply/manifest.hpp"
#include "apply/apply_fakes_test.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "apply/restore.hpp"
#include "platform/files.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

using namespace std::chrono;

// 2025-03-01 06:05:09 UTC, that is 14:05:09 at +08:00.
core::TimePoint march1() {
  return core::TimePoint(seconds(1740809109));
}

Manifest sample() {
  Manifest m;
  m.CreatedAt = march1() + nanoseconds(123456700);
  m.AppVersion = "0.1.7";
  m.Entries.push_back({ChangeKind::File, "", "/h/.codex/config.toml", "Codex 配置", false, "", "ab01", ""});
  m.Entries.push_back(
      {ChangeKind::File, "", "/h/a&b/<x>.json", "桌面版网关配置（quelto）", true, "02-<x>.json", "", ""});
  m.Entries.push_back({ChangeKind::Env, "AGY_LLM_GATEWAY_URL", "用户环境变量\\AGY_LLM_GATEWAY_URL",
                       "Antigravity 网关地址（用户环境变量）", true, "03-AGY_LLM_GATEWAY_URL.env", "",
                       std::string(kExpandableEnvType)});
  return m;
}

TEST(ManifestJsonTest, StoredTextHasFixedOrderIndentAndHtmlSafeEscapes) {
  const std::string expected =
      "{\n"
      "  \"created_at\": \"" +
      core::FormatRFC3339Local(sample().CreatedAt) +
      "\",\n"
      "  \"app_version\": \"0.1.7\",\n"
      "  \"restored\": false,\n"
      "  \"entries\": [\n"
      "    {\n"
      "      \"path\": \"/h/.codex/config.toml\",\n"
      "      \"label\": \"Codex 配置\",\n"
      "      \"existed\": false,\n"
      "      \"sha256\": \"ab01\"\n"
      "    },\n"
      "    {\n"
      "      \"path\": \"/h/a\\u0026b/\\u003cx\\u003e.json\",\n"
      "      \"label\": \"桌面版网关配置（quelto）\",\n"
      "      \"existed\": true,\n"
      "      \"backup\": \"02-\\u003cx\\u003e.json\"\n"
      "    },\n"
      "    {\n"
      "      \"kind\": \"env\",\n"
      "      \"env_name\": \"AGY_LLM_GATEWAY_URL\",\n"
      "      \"path\": \"用户环境变量\\\\AGY_LLM_GATEWAY_URL\",\n"
      "      \"label\": \"Antigravity 网关地址（用户环境变量）\",\n"
      "      \"existed\": true,\n"
      "      \"backup\": \"03-AGY_LLM_GATEWAY_URL.env\",\n"
      "      \"env_type\": \"REG_EXPAND_SZ\"\n"
      "    }\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(ManifestJSON(sample()), expected);
}

TEST(ManifestJsonTest, JsonFormHoldsTheStoredMembersInTheirOrder) {
  Manifest restored = sample();
  restored.Restored = true;
  for (const Manifest& m : {sample(), restored, Manifest{}}) {
    EXPECT_EQ(nlohmann::ordered_json(m).dump(), nlohmann::ordered_json::parse(ManifestJSON(m)).dump());
  }
}

TEST(ManifestJsonTest, ControlCharactersQuotesAndBadUtf8AreEscapedAndReadBack) {
  Manifest m;
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and "f" is one.
  m.AppVersion =
      "a\"b\\c\nd\te\x01"
      "f\xff";
  const std::string text = ManifestJSON(m);
  EXPECT_NE(text.find(R"("app_version": "a\"b\\c\nd\te\u0001f)"
                      "\xEF\xBF\xBD\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"entries\": []"), std::string::npos);
  auto back = ParseManifest(text);
  ASSERT_TRUE(back.has_value());
  // The invalid byte does not survive the round trip: it comes back as the three UTF-8 bytes of
  // U+FFFD, while the other characters return unchanged.
  EXPECT_EQ(back->AppVersion,
            "a\"b\\c\nd\te\x01"
            "f\xEF\xBF\xBD");
}

TEST(ManifestJsonTest, ParseReadsBackWhatWasWrittenAndIgnoresUnknownKeys) {
  auto back = ParseManifest(ManifestJSON(sample()));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, sample());

  auto extra = ParseManifest(R"({"created_at":"2025-03-01T14:05:09+08:00","restored":true,"future":1,
                                 "entries":[{"path":"p","existed":false,"size":3}]})");
  ASSERT_TRUE(extra.has_value());
  EXPECT_TRUE(extra->Restored);
  EXPECT_EQ(extra->CreatedAt, march1());
  ASSERT_EQ(extra->Entries.size(), 1u);
  EXPECT_EQ(extra->Entries[0].Path, "p");
  EXPECT_EQ(extra->Entries[0].Sha256, "");  // older manifests: unknown

  // An unreadable time leaves the entries usable; the folder name orders it.
  auto undated = ParseManifest(R"({"created_at":"yesterday","entries":[{"path":"p"}]})");
  ASSERT_TRUE(undated.has_value());
  EXPECT_EQ(undated->CreatedAt, core::TimePoint{});
  EXPECT_EQ(undated->Entries.size(), 1u);

  auto typed = ParseManifest(R"({"entries":[{"kind":"env","env_name":"P","env_type":"REG_EXPAND_SZ"}]})");
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->Entries[0].EnvType, kExpandableEnvType);
  EXPECT_EQ(extra->Entries[0].EnvType, "");  // older manifests and plain values

  for (const char* bad :
       {"", "not json", "[]", R"({"restored":"yes"})", R"({"entries":{}})", R"({"entries":[{"existed":1}]})",
        R"({"entries":[{"sha256":1}]})", R"({"entries":[{"env_type":2}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseManifest(bad).has_value());
  }
}

TEST(ManifestJsonTest, MarkRestoredRewritesTheStoredFile) {
  testsupport::TempDir dir;
  Manifest m = sample();
  ASSERT_TRUE(writeManifest(testing::SystemWrites(), dir.Str(), m).has_value());
  ASSERT_TRUE(markRestored(testing::SystemWrites(), dir.Str(), m).has_value());
  EXPECT_TRUE(m.Restored);
  auto back = ParseManifest(dir.Read("manifest.json"));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->Restored);
  EXPECT_EQ(back->Entries, sample().Entries);
}

}  // namespace
}  // namespace apply
