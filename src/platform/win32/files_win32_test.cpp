/*
 * Checks that replacing a file outlasts a short conflict: a second thread closes the blocking
 * handle about 100 ms after the start, while RenameReplace is retrying on the main thread.
 */
#include "platform/files.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "core/utf.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

using platform::win32::Widen;
namespace {

TEST(FilesWin32Test, ReplaceWaitsForAReaderThatHoldsTheTargetOpen) {
  testsupport::TempDir dir;
  const std::string target = JoinPath({dir.Str(), "settings.json"});
  const std::string tmp = JoinPath({dir.Str(), ".settings.json.tmp"});
  dir.Write("settings.json", "old");
  dir.Write(".settings.json.tmp", "new");
  // Opened the way most programs read a file: sharing read and write, not delete.
  HANDLE reader = CreateFileW(Widen(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread closer([reader] {
    Sleep(100);
    CloseHandle(reader);
  });
  auto replaced = RenameReplace(tmp, target);
  // Waits for the thread before anything can return from the test, since a joinable thread must
  // not be destroyed. The handle is then closed as well, before the file is read back.
  closer.join();
  ASSERT_TRUE(replaced.has_value()) << replaced.error().Message();
  EXPECT_EQ(dir.Read("settings.json"), "new");
}

}  // namespace
}  // namespace platform
