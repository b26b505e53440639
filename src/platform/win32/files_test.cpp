/*
 * Checks the file operations against real handles, links, attributes and pipes, with files laid
 * out in a temporary folder that each test makes for itself. State is set up through direct Win32
 * calls or the two link helpers, then read back through the platform functions, so the two views
 * of the disk are compared. The link tests need their link first and skip when the system cannot
 * make it. Where a result is compared through value_or, the fallback differs from the expected
 * value, so an error fails the check too.
 */
#include "platform/files.hpp"

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/utf.hpp"
#include "platform/paths.hpp"
#include "platform/win32/wide.hpp"
#include "testsupport/temp_dir.hpp"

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
  HANDLE reader = CreateFileW(Widen(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The handle stays open for about 100 ms while the main thread is already renaming, so the first
  // attempt is likely to meet a sharing conflict. Only this thread closes it.
  std::thread closer([reader] {
    Sleep(100);
    CloseHandle(reader);
  });
  auto replaced = RenameReplace(tmp, target);
  // Join before the assertion: a failed ASSERT returns from the test, and destroying a thread that
  // is still joinable ends the whole process.
  closer.join();
  ASSERT_TRUE(replaced.has_value()) << replaced.error().Message();
  EXPECT_EQ(dir.Read("settings.json"), "new");
}

// Makes `at` a junction to the folder `target` (an absolute path), the way
// mklink /J does: a mount-point reparse point on an empty folder.
bool makeJunction(const std::string& at, const std::string& target) {
  if (!CreateDirectoryW(Widen(at).c_str(), nullptr)) return false;
  // Backup semantics are what let CreateFileW open a folder at all. The reparse flag opens the
  // folder itself and does not follow a link.
  HANDLE h = CreateFileW(Widen(at).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::wstring sub = L"\\??\\" + Widen(target);
  std::wstring print = Widen(target);
  const USHORT subBytes = static_cast<USHORT>(sub.size() * sizeof(wchar_t));
  const USHORT printBytes = static_cast<USHORT>(print.size() * sizeof(wchar_t));
  // Layout: 8 bytes of header, four 16-bit offsets and lengths, then both names, each with a
  // two-byte terminator. For the target C:\t the names take 16 and 8 bytes, so the buffer is 8 + 8
  // + 16 + 2 + 8 + 2 = 44 bytes.
  std::vector<unsigned char> buf(8 + 8 + subBytes + 2 + printBytes + 2, 0);
  auto put16 = [&](size_t at16, USHORT v) { std::memcpy(buf.data() + at16, &v, 2); };
  ULONG tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buf.data(), &tag, 4);
  // The data length leaves out the 8 header bytes: 36 in the example of 44.
  put16(4, static_cast<USHORT>(buf.size() - 8));
  put16(8, 0);
  put16(10, subBytes);
  // Name offsets count from byte 16, where the names begin, and the lengths leave out the
  // terminators. With a 16-byte first name the second has offset 18, which is byte 34 of the
  // buffer.
  put16(12, static_cast<USHORT>(subBytes + 2));
  put16(14, printBytes);
  std::memcpy(buf.data() + 16, sub.data(), subBytes);
  std::memcpy(buf.data() + 16 + subBytes + 2, print.data(), printBytes);
  DWORD got = 0;
  BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr,
                            0, &got, nullptr);
  CloseHandle(h);
  return ok != FALSE;
}

// Wine 8 answers success and makes nothing: the link must be there after.
bool makeFileLink(const std::string& at, const std::string& target) {
  // INVALID_FILE_ATTRIBUTES has every bit set, so a missing link would pass the reparse-point test
  // alone; the last comparison rules that out.
  return CreateSymbolicLinkW(Widen(at).c_str(), Widen(target).c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != FALSE &&
         (GetFileAttributesW(Widen(at).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         GetFileAttributesW(Widen(at).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(FilesWin32Test, FinalTargetFollowsSymbolicLinks) {
  testsupport::TempDir dir;
  const std::string d = dir.Str();
  dir.Write("dotfiles\\settings.json", "{}");
  ASSERT_TRUE(MakeDir(JoinPath({d, "home"}), 0700));
  // A relative target counts from the folder that holds the link, here home, not from the working
  // directory.
  if (!makeFileLink(JoinPath({d, "home", "settings.json"}), "..\\dotfiles\\settings.json")) {
    GTEST_SKIP() << "this system makes no symbolic links here (error " << GetLastError() << ")";
  }
  ASSERT_TRUE(makeFileLink(JoinPath({d, "dangling.json"}), JoinPath({d, "gone", "x.json"})));
  // The link's folder and its relative text are joined as they stand; the ".." is expected to
  // remain in the result.
  EXPECT_EQ(FinalTarget(JoinPath({d, "home", "settings.json"})).value_or("?"),
            JoinPath({d, "home"}) + "\\..\\dotfiles\\settings.json");
  // The target need not exist: its path is still the answer, not an error.
  EXPECT_EQ(FinalTarget(JoinPath({d, "dangling.json"})).value_or("?"), JoinPath({d, "gone", "x.json"}));
  EXPECT_EQ(FinalTarget(JoinPath({d, "dotfiles", "settings.json"})).value_or("?"),
            JoinPath({d, "dotfiles", "settings.json"}));

  // The read-only attribute that counts is the target's.
  ASSERT_TRUE(SetFilePerms(JoinPath({d, "dotfiles", "settings.json"}), 0444));
  EXPECT_EQ(IsReadOnly(JoinPath({d, "home", "settings.json"})).value_or(false), true);
  ASSERT_TRUE(SetFilePerms(JoinPath({d, "dotfiles", "settings.json"}), 0666));
  EXPECT_EQ(IsReadOnly(JoinPath({d, "home", "settings.json"})).value_or(true), false);
}

TEST(FilesWin32Test, FinalTargetFollowsAJunction) {
  testsupport::TempDir dir;
  const std::string d = dir.Str();
  ASSERT_TRUE(MakeDir(JoinPath({d, "dotfiles"}), 0700));
  if (!makeJunction(JoinPath({d, ".claude"}), JoinPath({d, "dotfiles"}))) {
    GTEST_SKIP() << "this system makes no junctions here (error " << GetLastError() << ")";
  }
  EXPECT_EQ(FinalTarget(JoinPath({d, ".claude"})).value_or("?"), JoinPath({d, "dotfiles"}));
  // A file reached through the junction is written where the junction points.
  ASSERT_TRUE(WriteNewFile(JoinPath({d, ".claude", "settings.json"}), "{}", 0600));
  EXPECT_EQ(dir.Read("dotfiles\\settings.json"), "{}");
}

TEST(FilesWin32Test, ReadOnlyIsTheAttribute) {
  testsupport::TempDir dir;
  dir.Write("a.json", "x");
  const std::string a = JoinPath({dir.Str(), "a.json"});
  EXPECT_EQ(IsReadOnly(a).value_or(true), false);
  // Set through Win32 directly, so that IsReadOnly is checked against the attribute itself and not
  // against SetFilePerms.
  ASSERT_TRUE(SetFileAttributesW(Widen(a).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(IsReadOnly(a).value_or(false), true);
  EXPECT_FALSE(IsReadOnly(JoinPath({dir.Str(), "none"})).has_value());
  // DeleteFileW refuses a read-only file, so the attribute is cleared before the temporary folder
  // goes out of scope.
  SetFileAttributesW(Widen(a).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Devices and pipes are never read: they never end or wait for ever.
TEST(FilesWin32Test, ReadFileRefusesDevicesPipesAndFolders) {
  testsupport::TempDir dir;
  // The process id keeps test runs going on at the same time from colliding on one pipe name.
  const std::wstring pipeName = L"\\\\.\\pipe\\quelto-files-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                   4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::string pipe = platform::win32::Narrow(pipeName);
  for (const std::string& path : {std::string("NUL"), pipe, dir.Str()}) {
    auto read = ReadFile(path);
    ASSERT_FALSE(read.has_value()) << path;
    EXPECT_NE(read.error().Message().find("不是普通文件"), std::string::npos) << read.error().Message();
  }
  CloseHandle(server);
  dir.Write("ten", "0123456789");
  // Ten bytes against a limit of 9 is the smallest possible excess.
  EXPECT_NE(ReadFile(JoinPath({dir.Str(), "ten"}), 9).error().Message().find("文件大于 9 字节"),
            std::string::npos);
}

}  // namespace
}  // namespace platform
