// The clipboard against fake xclip and wl-copy/wl-paste programs on PATH:
// each keeps the "clipboard" in a file of the test's folder and records
// its arguments.
#include "platform/clipboard.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

// Sets an environment variable for a scope and puts back the former state at its end, telling a
// variable that was empty from one that was unset. Several in one scope are undone in reverse
// order.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer getenv gave.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

// A clipboard program: with "-i" (or as wl-copy) it stores standard input,
// otherwise it prints what was stored.
void writeFakeTool(const testsupport::TempDir& dir, const std::string& name, bool copies) {
  std::string store = dir.Str() + "/store";
  // $0 in the record shows which tool ran, so a test can tell the fakes apart.
  std::string script = "#!/bin/sh\necho \"$0 $*\" >> '" + dir.Str() + "/calls'\n";
  if (copies) {
    // cat is called by its full path because the tests leave nothing but the fake folder on PATH.
    script += "/bin/cat > '" + store + "'\n";
  } else if (name == "xclip") {
    // The spaces around $* make -i match only as a whole argument, even as the first or last.
    script +=
        "case \" $* \" in *' -i '*) /bin/cat > '" + store + "' ;; *) /bin/cat '" + store + "' ;; esac\n";
  } else {
    script += "/bin/cat '" + store + "'\n";
  }
  dir.Write("bin/" + name, script);
  ::chmod((dir.Str() + "/bin/" + name).c_str(), 0755);
}

TEST(PosixClipboard, RoundTripThroughXclip) {
  testsupport::TempDir dir;
  writeFakeTool(dir, "xclip", false);
  // PATH holds only the fake folder, so a tool installed on the machine cannot be picked.
  ScopedEnv path("PATH", dir.Str() + "/bin");
  ScopedEnv wayland("WAYLAND_DISPLAY", "");
  Clipboard clip = SystemClipboard();
  const std::string text = "sk-测试 key\n第二行";
  auto written = clip.writeText(text);
  ASSERT_TRUE(written.has_value()) << written.error().Message();
  // Looking into the store checks the write by itself, before the read back.
  EXPECT_EQ(dir.Read("store"), text);
  auto back = clip.readText();
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  EXPECT_EQ(*back, text);
  EXPECT_NE(dir.Read("calls").find("-selection clipboard -i"), std::string::npos);
  EXPECT_NE(dir.Read("calls").find("-selection clipboard -o"), std::string::npos);
}

TEST(PosixClipboard, UsesWlClipboardUnderWayland) {
  testsupport::TempDir dir;
  writeFakeTool(dir, "wl-copy", true);
  writeFakeTool(dir, "wl-paste", false);
  // xclip is there too, so the last check shows that the Wayland pair is preferred, not merely the
  // sole choice.
  writeFakeTool(dir, "xclip", false);
  ScopedEnv path("PATH", dir.Str() + "/bin");
  ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
  Clipboard clip = SystemClipboard();
  ASSERT_TRUE(clip.writeText("sk-abc").has_value());
  EXPECT_EQ(*clip.readText(), "sk-abc");
  std::string calls = dir.Read("calls");
  EXPECT_NE(calls.find("/wl-paste --no-newline"), std::string::npos) << calls;
  EXPECT_NE(calls.find("/wl-copy"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("xclip"), std::string::npos) << calls;
}

TEST(PosixClipboard, FailsClearlyWithoutToolOrWhenToolFails) {
  testsupport::TempDir dir;
  // A file that is no tool, so that PATH names a folder holding none.
  dir.Write("bin/.keep", "");
  {
    ScopedEnv path("PATH", dir.Str() + "/bin");
    auto read = SystemClipboard().readText();
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().Message(),
              "读取剪贴板失败：没有找到剪贴板工具，请安装 wl-clipboard、xclip 或 xsel");
    auto write = SystemClipboard().writeText("x");
    ASSERT_FALSE(write.has_value());
    EXPECT_EQ(write.error().Message().rfind("写入剪贴板失败：", 0), 0u);
  }
  // A tool that is found but fails: its exit code has to reach the message.
  dir.Write("bin/xclip", "#!/bin/sh\necho 'Error: no display' >&2\nexit 1\n");
  ::chmod((dir.Str() + "/bin/xclip").c_str(), 0755);
  ScopedEnv path("PATH", dir.Str() + "/bin");
  auto read = SystemClipboard().readText();
  ASSERT_FALSE(read.has_value());
  EXPECT_NE(read.error().Message().find("退出码 1"), std::string::npos) << read.error().Message();
}

}  // namespace
}  // namespace platform
