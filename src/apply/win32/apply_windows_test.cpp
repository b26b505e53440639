// What a run keeps of the files Windows holds: their access lists and
// attributes, files another process holds open, and client folders nested
// deeper than the 260 characters of a plain Win32 path.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apply/apply.hpp"
#include "apply/restore.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/win32/wide.hpp"
#include "testsupport/temp_dir.hpp"
#include "testsupport/win32/held_file.hpp"
#include "testsupport/win32/wine.hpp"

namespace apply {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using namespace std::chrono;

const core::TimePoint kNow = core::TimePoint(seconds(1740809109));

FileChange fileChange(const std::string& path, const std::optional<std::string>& before,
                      const std::string& after) {
  FileChange c;
  c.Path = path;
  c.Label = "标签 " + platform::BaseName(path);
  c.Client = "codex";
  c.Mode = before ? Mode::Merge : Mode::Create;
  c.Existed = before.has_value();
  if (before) {
    EXPECT_TRUE(platform::WriteNewFile(path, *before, 0666));
    c.Before = *before;
  }
  c.After = after;
  return c;
}

// The access list of `path` in SDDL, with whether it is protected.
std::string sddlOf(const std::string& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoW(platform::win32::WidePath(path).c_str(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &sd) != ERROR_SUCCESS) {
    return "?";
  }
  LPWSTR text = nullptr;
  std::string out = "?";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr)) {
    out = platform::win32::Narrow(text);
    LocalFree(text);
  }
  LocalFree(sd);
  return out;
}

bool setSddl(const std::string& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
    return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
  const DWORD code = SetNamedSecurityInfoW(platform::win32::WidePath(path).data(), SE_FILE_OBJECT,
                                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                           nullptr, nullptr, dacl, nullptr);
  LocalFree(sd);
  return code == ERROR_SUCCESS;
}

// Whether the list of `path` lets everyone (WD) in. Wine keeps access lists
// as POSIX mode bits, so this much of a list is what it can show.
bool everyoneMayRead(const std::string& path) {
  return sddlOf(path).find(";;;WD)") != std::string::npos;
}

// A list the user gave a file: protected, full access for the user and, when
// `everyone`, reading for everyone.
std::wstring userList(bool everyone) {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  char buf[256];
  DWORD size = sizeof buf;
  GetTokenInformation(token, TokenUser, buf, size, &size);
  CloseHandle(token);
  LPWSTR sid = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf)->User.Sid, &sid);
  std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")" + (everyone ? L"(A;;FR;;;WD)" : L"");
  LocalFree(sid);
  return sddl;
}

// Wine keeps access lists as POSIX mode bits and reads them back as such,
// so only Windows shows this.
TEST(ApplyWindows, AReplacedFileKeepsItsListAndANewOneIsOwnerOnly) {
  if (testsupport::UnderWine()) GTEST_SKIP() << "Wine keeps no access lists";
  for (bool everyone : {false, true}) {
    SCOPED_TRACE(everyone ? "a list that lets everyone read" : "an owner-only list");
    testsupport::TempDir home;
    Env env;
    env.Home = home.Str();
    const std::string settings = platform::JoinPath({home.Str(), ".claude", "settings.json"});
    const std::string auth = platform::JoinPath({home.Str(), ".codex", "auth.json"});
    ASSERT_TRUE(platform::MakeDirs(platform::ParentPath(settings), 0755));
    std::vector<FileChange> plan = {fileChange(settings, "{}", "{\"a\":1}"),
                                    fileChange(auth, std::nullopt, "{\"key\":1}")};
    ASSERT_TRUE(setSddl(settings, userList(everyone).c_str()));
    ASSERT_EQ(everyoneMayRead(settings), everyone);

    auto result = Apply(env, plan, "0.1.7", kNow);
    ASSERT_TRUE(result.has_value()) << result.error().Message();
    EXPECT_EQ(everyoneMayRead(settings), everyone) << sddlOf(settings);
    EXPECT_FALSE(everyoneMayRead(auth)) << sddlOf(auth);
    EXPECT_FALSE(everyoneMayRead(result->BackupDir)) << sddlOf(result->BackupDir);
    EXPECT_FALSE(everyoneMayRead(platform::JoinPath({result->BackupDir, "01-settings.json"})));
  }
}

// Wine keeps hidden, not compressed or encrypted: those two are for the
// real-Windows checklist.
TEST(ApplyWindows, AReplacedFileStaysHidden) {
  testsupport::TempDir home;
  Env env;
  env.Home = home.Str();
  const std::string settings = platform::JoinPath({home.Str(), "settings.json"});
  std::vector<FileChange> plan = {fileChange(settings, "{}", "{\"a\":1}")};
  const std::wstring wide = platform::win32::WidePath(settings);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  auto result = Apply(env, plan, "0.1.7", kNow);
  ASSERT_TRUE(result.has_value()) << result.error().Message();
  EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(platform::ReadFile(settings).value_or("?"), "{\"a\":1}");
}

TEST(ApplyWindows, ATargetHeldForTheWholeWaitFailsAndEverythingIsPutBack) {
  testsupport::TempDir home;
  Env env;
  env.Home = home.Str();
  const std::string first = platform::JoinPath({home.Str(), "a.json"});
  const std::string second = platform::JoinPath({home.Str(), "b.json"});
  std::vector<FileChange> plan = {fileChange(first, "old a", "new a"), fileChange(second, "old b", "new b")};
  testsupport::HeldFile held(second, 20000);
  ASSERT_TRUE(held.Held());

  auto result = Apply(env, plan, "0.1.7", kNow);
  ASSERT_FALSE(result.has_value());
  EXPECT_THAT(result.error().Message(), ::testing::StartsWith("写入 " + second + " 失败："));
  EXPECT_THAT(result.error().Message(), EndsWith("；已把之前改过的配置恢复原样"));
  EXPECT_EQ(platform::ReadFile(first).value_or("?"), "old a");
  EXPECT_EQ(platform::ReadFile(second).value_or("?"), "old b");
  EXPECT_THAT(platform::ListFolders(home.Str()).value_or(std::vector<std::string>{}),
              ::testing::Contains(".quelto-setup"));
}

TEST(ApplyWindows, ATargetHeldForPartOfTheWaitIsWritten) {
  testsupport::TempDir home;
  Env env;
  env.Home = home.Str();
  const std::string target = platform::JoinPath({home.Str(), "a.json"});
  std::vector<FileChange> plan = {fileChange(target, "old", "new")};
  testsupport::HeldFile held(target, 800);
  ASSERT_TRUE(held.Held());
  auto result = Apply(env, plan, "0.1.7", kNow);
  ASSERT_TRUE(result.has_value()) << result.error().Message();
  EXPECT_EQ(platform::ReadFile(target).value_or("?"), "new");
}

TEST(ApplyWindows, AClientFolderNestedPast260CharactersIsWrittenAndRestored) {
  testsupport::TempDir home;
  Env env;
  env.Home = home.Str();
  std::string dir = home.Str();
  while (dir.size() < 300) dir = platform::JoinPath({dir, "一个很深的文件夹-deeply-nested-folder"});
  ASSERT_TRUE(platform::MakeDirs(dir, 0700));
  const std::string old = platform::JoinPath({dir, "config.toml"});
  const std::string made = platform::JoinPath({dir, "auth.json"});
  env.Getenv = [&](const std::string& name) { return name == "CODEX_HOME" ? dir : std::string(); };
  std::vector<FileChange> plan = {fileChange(old, "a = 1\n", "a = 2\n"),
                                  fileChange(made, std::nullopt, "{}")};

  auto result = Apply(env, plan, "0.1.7", kNow);
  ASSERT_TRUE(result.has_value()) << result.error().Message();
  EXPECT_EQ(platform::ReadFile(old).value_or("?"), "a = 2\n");
  EXPECT_EQ(platform::ReadFile(made).value_or("?"), "{}");

  auto restored = Restore(env);
  ASSERT_TRUE(restored.has_value()) << restored.error().Message();
  EXPECT_EQ(platform::ReadFile(old).value_or("?"), "a = 1\n");
  EXPECT_FALSE(platform::ReadFile(made).has_value());
}

}  // namespace
}  // namespace apply
