/*
 * Checks that a conflict belonging to Codex is noted on that client's auth.json and on no other
 * change.
 */
#include "cli/reminders.hpp"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(NoteEnvConflicts, NamesCodexVariablesOnAuthJsonOnly) {
  std::vector<apply::FileChange> changes(3);
  changes[0].Client = "codex";
  changes[0].Path = "/h/.codex/config.toml";
  changes[1].Client = "codex";
  changes[1].Path = "/h/.codex/auth.json";
  changes[2].Client = "gemini";
  changes[2].Path = "/h/.gemini/.env";
  // Carries no client name, unlike the next one, and must leave every change without a note.
  detect::EnvConflict gemini{"GEMINI_API_KEY", {"用户环境变量"}, "sk-g"};
  detect::EnvConflict codex{"CODEX_API_KEY", {"当前程序的环境变量"}, "sk-secret", "codex"};
  NoteEnvConflicts(changes, {gemini, codex});
  EXPECT_TRUE(changes[0].Notes.empty());
  ASSERT_EQ(changes[1].Notes.size(), 1u);
  // Exact equality also keeps the variable's value out of the note.
  EXPECT_EQ(
      changes[1].Notes[0],
      "环境变量里设置了 CODEX_API_KEY，codex exec 会用它代替这里的 Key；请删除这个环境变量后重新打开终端");
  EXPECT_TRUE(changes[2].Notes.empty());
}

}  // namespace
}  // namespace cli
