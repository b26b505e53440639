#include "apply/file_change.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace apply {
namespace {

TEST(FileChangeTest, ModesHaveTheirIdentifierWordsAndWriteFlag) {
  struct Case {
    Mode mode;
    const char* name;
    const char* words;
    bool writes;
  };
  const Case cases[] = {
      {Mode::Create, "create", "新建", true},   {Mode::Merge, "merge", "合并修改", true},
      {Mode::Replace, "replace", "替换", true}, {Mode::Rewrite, "rewrite", "原文件损坏，整份重写", true},
      {Mode::Skip, "skip", "跳过", false},      {Mode::Unchanged, "unchanged", "已是最新，不改动", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ModeName(c.mode), c.name);
    EXPECT_EQ(ModeWords(c.mode), c.words);
    EXPECT_EQ(ParseMode(c.name), c.mode);
    FileChange change;
    change.Mode = c.mode;
    EXPECT_EQ(change.Writes(), c.writes);
  }
  EXPECT_FALSE(ParseMode("Create").has_value());
  EXPECT_FALSE(ParseMode("").has_value());
}

TEST(FileChangeTest, JsonLeavesOutEmptyMembersAndNeverTheBytes) {
  FileChange file;
  file.Path = "/h/.codex/config.toml";
  file.Label = "Codex 配置";
  file.Client = "codex";
  file.Mode = Mode::Merge;
  file.Existed = true;
  // Both byte members are filled so that writing either one would break the exact comparison
  // below.
  file.Before = "old";
  file.After = "new";
  EXPECT_EQ(nlohmann::ordered_json(file).dump(),
            R"({"path":"/h/.codex/config.toml","label":"Codex 配置","client":"codex",)"
            R"("mode":"merge","existed":true})");

  FileChange var;
  var.Kind = ChangeKind::Env;
  var.EnvName = "AGY_LLM_GATEWAY_URL";
  var.Path = EnvDisplayPath(var.EnvName);
  var.Label = "Antigravity 网关地址（用户环境变量）";
  var.Client = "antigravity";
  var.Mode = Mode::Create;
  var.Notes = {"a", "b"};
  // Kind, variable name and notes are all set here, so the optional keys appear in their fixed
  // places; the single backslash of the path is escaped in JSON.
  EXPECT_EQ(nlohmann::ordered_json(var).dump(),
            R"({"kind":"env","env_name":"AGY_LLM_GATEWAY_URL","path":"用户环境变量\\AGY_LLM_GATEWAY_URL",)"
            R"("label":"Antigravity 网关地址（用户环境变量）","client":"antigravity","mode":"create",)"
            R"("existed":false,"notes":["a","b"]})");
  // This conversion takes the plain overload, which goes through the ordered text.
  nlohmann::json plain = var;
  EXPECT_EQ(plain["env_name"], "AGY_LLM_GATEWAY_URL");
  EXPECT_FALSE(plain.contains("before"));
}

TEST(FileChangeTest, JsonOfInvalidUtf8KeepsTheBytesAndDoesNotThrow) {
  // A path from a folder name, a note quoting a damaged file: the bytes stay
  // as they are; the writer of the text (the host) replaces them.
  FileChange change;
  change.Path = "/h/\xff.json";
  change.Label = "bad \xc3";
  change.Notes = {"\xed\xa0\x80"};
  nlohmann::json plain;
  ASSERT_NO_THROW(plain = change);
  EXPECT_EQ(plain["path"], change.Path);
  EXPECT_EQ(plain["label"], change.Label);
  EXPECT_EQ(plain["notes"], nlohmann::json(change.Notes));
  EXPECT_EQ(nlohmann::json(plain["path"]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            "\"/h/\xEF\xBF\xBD.json\"");
  nlohmann::ordered_json ordered;
  ASSERT_NO_THROW(ordered = change);
  EXPECT_EQ(ordered["label"], change.Label);
}

}  // namespace
}  // namespace apply
