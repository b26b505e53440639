#include "platform/files.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "core/utf.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

std::wstring wide(const std::string& s) {
  std::u16string w = core::Utf8ToUtf16(s);
  return std::wstring(w.begin(), w.end());
}

TEST(FilesWin32Test, ReplaceWaitsForAReaderThatHoldsTheTargetOpen) {
  testsupport::TempDir dir;
  const std::string target = JoinPath({dir.Str(), "settings.json"});
  const std::string tmp = JoinPath({dir.Str(), ".settings.json.tmp"});
  dir.Write("settings.json", "old");
  dir.Write(".settings.json.tmp", "new");
  // Opened the way most programs read a file: sharing read and write, not delete.
  HANDLE reader = CreateFileW(wide(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread closer([reader] {
    Sleep(100);
    CloseHandle(reader);
  });
  auto replaced = RenameReplace(tmp, target);
  closer.join();
  ASSERT_TRUE(replaced.has_value()) << replaced.error().Message();
  EXPECT_EQ(dir.Read("settings.json"), "new");
}

}  // namespace
}  // namespace platform
