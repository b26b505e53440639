#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/console_output.hpp"
#include "platform/win32/wide.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform::win32 {
namespace {

// A console of the test program's own, made once: the one Wine gives a
// process started from a Unix shell has no screen buffers. The standard
// handles stay where the test runner pointed them.
bool makeOwnConsole() {
  HANDLE handles[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                      GetStdHandle(STD_ERROR_HANDLE)};
  FreeConsole();
  bool made = AllocConsole() != 0;
  SetStdHandle(STD_INPUT_HANDLE, handles[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, handles[1]);
  SetStdHandle(STD_ERROR_HANDLE, handles[2]);
  return made;
}

// A fresh screen buffer of that console, set to the code page of a Chinese
// system for the test.
class ChineseConsole {
 public:
  ChineseConsole() {
    static const bool made = makeOwnConsole();
    (void)made;
    oldCodePage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(936);
    buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    error_ = GetLastError();
  }
  ~ChineseConsole() {
    if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
    if (oldCodePage_ != 0) SetConsoleOutputCP(oldCodePage_);
  }
  HANDLE buffer() const { return buffer_; }
  DWORD error() const { return error_; }

  // The first line of the buffer, without the blanks that fill it.
  std::string FirstLine() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer_, &info);
    std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(buffer_, line.data(), static_cast<DWORD>(line.size()), COORD{0, 0}, &read);
    line.resize(read);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    return Narrow(line);
  }

 private:
  UINT oldCodePage_ = 0;
  HANDLE buffer_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
};

TEST(ConsoleTextOutput, ChineseShowsAsWrittenOnACodePage936Console) {
  ChineseConsole console;
  ASSERT_NE(console.buffer(), INVALID_HANDLE_VALUE) << "CreateConsoleScreenBuffer: " << console.error();
  TextOutput out = ConsoleTextOutput(console.buffer(), false);
  // "用" is E7 94 A8: its bytes arrive in two writes.
  const std::string text = "缺少 --key，请用 sk-";
  const size_t cut = text.find("用") + 1;
  out.write(text.substr(0, cut));
  out.write(text.substr(cut));
  out.close();
  out.write("after close");  // ignored
  EXPECT_EQ(console.FirstLine(), text);
  EXPECT_EQ(GetConsoleOutputCP(), 936u) << "the console's code page must stay as the user had it";
}

TEST(ConsoleTextOutput, AnUnfinishedCharacterAtCloseShowsAsReplacement) {
  ChineseConsole console;
  ASSERT_NE(console.buffer(), INVALID_HANDLE_VALUE) << "CreateConsoleScreenBuffer: " << console.error();
  TextOutput out = ConsoleTextOutput(console.buffer(), false);
  out.write("ok \xE7\x94");
  out.close();
  EXPECT_THAT(console.FirstLine(), testing::StartsWith("ok \xEF\xBF\xBD"));
}

// The standard handle this process was given, replaced for one test.
class ScopedStdOutput {
 public:
  explicit ScopedStdOutput(HANDLE h) : old_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, h);
  }
  ~ScopedStdOutput() { SetStdHandle(STD_OUTPUT_HANDLE, old_); }

 private:
  HANDLE old_;
};

TEST(InheritedOutput, AFileGivenAsStandardOutputGetsTheBytes) {
  testsupport::TempDir dir;
  std::wstring path = Widen(dir.Str() + "\\log.txt");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    ScopedStdOutput redirected(file);
    auto out = InheritedOutput();
    ASSERT_TRUE(out.has_value());
    out->write("已写入 3 个文件\n");
    out->close();
  }
  // Closing the output left the handle to its owner.
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "end", 3, &written, nullptr));
  CloseHandle(file);
  EXPECT_EQ(dir.Read("log.txt"), "已写入 3 个文件\nend");
}

TEST(InheritedOutput, APipeGivenAsStandardOutputGetsTheBytes) {
  HANDLE rd = nullptr, wr = nullptr;
  ASSERT_TRUE(CreatePipe(&rd, &wr, nullptr, 0));
  {
    ScopedStdOutput redirected(wr);
    auto out = InheritedOutput();
    ASSERT_TRUE(out.has_value());
    out->write("恢复完成\n");
  }
  CloseHandle(wr);
  char buf[64];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(rd, buf, sizeof buf, &got, nullptr));
  CloseHandle(rd);
  EXPECT_EQ(std::string(buf, got), "恢复完成\n");
}

}  // namespace
}  // namespace platform::win32
