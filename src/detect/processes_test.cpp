/*
 * Checks the path rule, the name filter, the text for one process and the fallback to an empty
 * list. Hand-built Process values and a replaced Env callback stand in for the system's real
 * process list.
 */
#include "detect/processes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace detect {
namespace {

using ::testing::ElementsAre;

TEST(IsClaudeCodePath, TellsClaudeCodeFromClaudeDesktop) {
  struct Case {
    const char* path;
    bool code;
  } cases[] = {
      {"C:\\Users\\u\\.local\\bin\\claude.exe", true},
      {"C:/Users/u/AppData/Roaming/npm/node_modules/x/claude.exe", true},
      {"C:\\Users\\u\\AppData\\Roaming\\NPM\\claude.exe", true},
      {"C:\\Users\\u\\.claude\\local\\claude.exe", true},
      {"C:\\Users\\u\\AppData\\Local\\Programs\\Claude\\claude.exe", true},
      {"C:\\Users\\u\\AppData\\Local\\AnthropicClaude\\app-0.10.14\\claude.exe", false},
      {"C:\\Program Files\\WindowsApps\\Claude_1.0.0.0_x64__abc\\app\\claude.exe", false},
      // Fragments count only as whole folder names.
      {"C:\\npmtools\\claude.exe", false},
      {"C:\\Users\\u\\AppData\\Local\\Programs\\ClaudeDesktop\\claude.exe", false},
      {"", false},
  };
  for (const Case& tc : cases) EXPECT_EQ(IsClaudeCodePath(tc.path), tc.code) << tc.path;
}

// The paths a to e serve as labels, so the result shows both which entries stay and that their
// order is kept.
TEST(FilterClaude, KeepsClaudeNamesInAnyCase) {
  std::vector<Process> list = {{"claude.exe", "a"},
                               {"CLAUDE.EXE", "b"},
                               {"claude", "c"},
                               {"claude-helper.exe", "d"},
                               {"node.exe", "e"}};
  std::vector<std::string> paths;
  for (const Process& p : filterClaude(list)) paths.push_back(p.Path);
  EXPECT_THAT(paths, ElementsAre("a", "b", "c"));
}

TEST(DescribeProcess, PathOrNameWithNote) {
  EXPECT_EQ(describeProcess({"claude.exe", "C:\\x\\claude.exe"}), "C:\\x\\claude.exe");
  EXPECT_EQ(describeProcess({"claude.exe", ""}), "claude.exe（拿不到路径）");
}

// One Env goes through three states: no callback, a failing one, and one that returns two
// processes.
TEST(AllProcesses, AbsentOrFailingListIsEmpty) {
  Env e;
  EXPECT_TRUE(allProcesses(e).empty());
  e.Processes = [] { return core::Result<std::vector<Process>>(core::Fail("no snapshot")); };
  EXPECT_TRUE(allProcesses(e).empty());
  e.Processes = [] {
    return core::Result<std::vector<Process>>(std::vector<Process>{{"claude", "/x"}, {"sh", "/bin/sh"}});
  };
  EXPECT_EQ(allProcesses(e).size(), 2u);
  EXPECT_EQ(claudeProcesses(e).size(), 1u);
}

}  // namespace
}  // namespace detect
