/*
 * Runs PickClipboardTool over a table of made-up desktops, each a WAYLAND_DISPLAY value and a set
 * of installed programs, and compares the choice with the expected read path and argument lists.
 * Two lambdas stand in for the environment and the program search, so the result does not depend
 * on the computer running the test.
 */
#include "platform/clipboard_tools.hpp"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

struct Case {
  const char* name;
  const char* wayland;
  std::set<std::string> installed;
  const char* wantRead;  // "" when nothing is usable
  std::vector<std::string> wantReadArgs;
  std::vector<std::string> wantWriteArgs;
};

TEST(PickClipboardTool, PrefersWaylandThenXclipThenXsel) {
  const Case cases[] = {
      {"wayland with wl-clipboard",
       "wayland-0",
       {"wl-paste", "wl-copy", "xclip"},
       "/bin/wl-paste",
       {"--no-newline"},
       {}},
      {"wl-clipboard ignored without wayland",
       "",
       {"wl-paste", "wl-copy", "xclip"},
       "/bin/xclip",
       {"-selection", "clipboard", "-o"},
       {"-selection", "clipboard", "-i"}},
      {"half of wl-clipboard falls back",
       "wayland-0",
       {"wl-paste", "xsel"},
       "/bin/xsel",
       {"--clipboard", "--output"},
       {"--clipboard", "--input"}},
      {"xclip before xsel",
       "",
       {"xsel", "xclip"},
       "/bin/xclip",
       {"-selection", "clipboard", "-o"},
       {"-selection", "clipboard", "-i"}},
      {"nothing installed", "wayland-0", {}, "", {}, {}},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure message, since the same checks run for each row.
    SCOPED_TRACE(c.name);
    auto getenv = [&](const std::string& n) { return n == "WAYLAND_DISPLAY" ? std::string(c.wayland) : ""; };
    auto lookPath = [&](const std::string& n) -> core::Result<std::string> {
      // The path is built from the name asked for, so readPath shows which helper was chosen.
      if (c.installed.contains(n)) return "/bin/" + n;
      return core::Fail("not found");
    };
    auto tool = PickClipboardTool(getenv, lookPath);
    if (std::string(c.wantRead).empty()) {
      EXPECT_FALSE(tool.has_value());
      continue;
    }
    // Stops the test here, because the checks below dereference tool.
    ASSERT_TRUE(tool.has_value());
    EXPECT_EQ(tool->readPath, c.wantRead);
    EXPECT_EQ(tool->readArgs, c.wantReadArgs);
    EXPECT_EQ(tool->writeArgs, c.wantWriteArgs);
  }
}

}  // namespace
}  // namespace platform
