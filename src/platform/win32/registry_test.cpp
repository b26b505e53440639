/*
 * Runs the system registry reader against real keys in a scratch tree of the current user. SetUp
 * clears the tree, the tests fill it through set and create, read it back through
 * NewSystemRegistry, and TearDown deletes it. The process id in the key's name keeps test programs
 * running at the same time apart.
 */
#include "platform/registry.hpp"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32/wide.hpp"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A key of its own under HKCU\Software, filled by the test and removed after it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = "Software\\QueltoSetupTest" + std::to_string(GetCurrentProcessId());
    // An earlier run with the same process id may have left the key behind; usually there is none,
    // so the result is ignored.
    RegDeleteTreeW(HKEY_CURRENT_USER, win32::Widen(key_).c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, win32::Widen(key_).c_str()); }

  void set(const std::string& sub, const std::string& name, DWORD type, const std::wstring& value) {
    HKEY k = create(sub);
    // The size is in bytes and includes the terminator: "user" takes (4 + 1) * 2 = 10.
    RegSetValueExW(k, win32::Widen(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
  // Missing parents are created as well, so "Beta\\Deeper" also makes Beta. The caller must close
  // the returned handle.
  HKEY create(const std::string& sub) {
    HKEY k = nullptr;
    std::string path = sub.empty() ? key_ : key_ + "\\" + sub;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win32::Widen(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    return k;
  }

  std::string key_;
};

TEST_F(RegistryTest, StringValuesAsStored) {
  set("", "Plain", REG_SZ, L"C:\\tools;D:\\中文");
  set("", "Expand", REG_EXPAND_SZ, L"%USERPROFILE%\\npm");
  set("", "Empty", REG_SZ, L"");
  HKEY k = create("");
  DWORD number = 7;
  RegSetValueExW(k, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  // Stored without a terminating zero.
  const wchar_t raw[] = {L'a', L'b'};
  // sizeof raw is 4 bytes, the two letters and nothing after them.
  RegSetValueExW(k, L"Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), sizeof raw);
  RegCloseKey(k);

  std::shared_ptr<const Registry> r = NewSystemRegistry();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->StringValue("HKCU", key_, "Plain"), "C:\\tools;D:\\中文");
  // The percent name must come back unexpanded.
  EXPECT_EQ(r->StringValue("HKCU", key_, "Expand"), "%USERPROFILE%\\npm");
  EXPECT_EQ(r->StringValue("HKCU", key_, "Empty"), "");
  // A number reads as empty text, just like a missing value.
  EXPECT_EQ(r->StringValue("HKCU", key_, "Number"), "");
  EXPECT_EQ(r->StringValue("HKCU", key_, "Unterminated"), "ab");
  EXPECT_EQ(r->StringValue("HKCU", key_, "Missing"), "");
  EXPECT_EQ(r->StringValue("HKCU", key_ + "\\Missing", "Plain"), "");
}

TEST_F(RegistryTest, HiveTextOnlyExactHKLMIsTheMachine) {
  set("", "Where", REG_SZ, L"user");
  std::shared_ptr<const Registry> r = NewSystemRegistry();
  EXPECT_EQ(r->StringValue("hklm", key_, "Where"), "user");
  EXPECT_EQ(r->StringValue("anything", key_, "Where"), "user");
  // The value was written under the user's hive alone, so the machine's has none.
  EXPECT_EQ(r->StringValue("HKLM", key_, "Where"), "");
}

TEST_F(RegistryTest, SubKeysAreTheDirectChildren) {
  set("Beta\\Deeper", "x", REG_SZ, L"1");
  set("Alpha", "x", REG_SZ, L"1");
  set("Claude_0.12.28.0_x64__abc", "x", REG_SZ, L"1");
  std::shared_ptr<const Registry> r = NewSystemRegistry();
  std::vector<std::string> names = r->SubKeys("HKCU", key_);
  // Sorted because the test should not depend on the order of enumeration.
  std::sort(names.begin(), names.end());
  // Beta is listed though it holds no value itself; Deeper is not, being one level further down.
  EXPECT_THAT(names, ElementsAre("Alpha", "Beta", "Claude_0.12.28.0_x64__abc"));
  EXPECT_THAT(r->SubKeys("HKCU", key_ + "\\Alpha"), IsEmpty());
  EXPECT_THAT(r->SubKeys("HKCU", key_ + "\\Missing"), IsEmpty());
}

}  // namespace
}  // namespace platform
