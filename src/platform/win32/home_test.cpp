#include "platform/home.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "platform/win32/wide.hpp"

namespace platform {
namespace {

// USERPROFILE set to `value` (unset when nullopt) for the life of the object.
class ScopedUserProfile {
 public:
  explicit ScopedUserProfile(const std::optional<std::wstring>& value) {
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(L"USERPROFILE", buf, 32768);
    if (n > 0 && n < 32768) old_ = std::wstring(buf, n);
    SetEnvironmentVariableW(L"USERPROFILE", value ? value->c_str() : nullptr);
  }
  ~ScopedUserProfile() { SetEnvironmentVariableW(L"USERPROFILE", old_ ? old_->c_str() : nullptr); }

 private:
  std::optional<std::wstring> old_;
};

// The clients built on Node.js read USERPROFILE before the profile folder
// Windows reports; the program must write where they read.
TEST(HomeDir, UserProfileFirstThenTheProfileFolderOfWindows) {
  std::string profileFolder;
  {
    ScopedUserProfile unset(std::nullopt);
    auto fallback = HomeDir();
    ASSERT_TRUE(fallback.has_value()) << fallback.error().Message();
    profileFolder = *fallback;
  }
  EXPECT_FALSE(profileFolder.empty());
  const std::wstring moved = L"D:\\用户 配置\\张三";
  {
    ScopedUserProfile set(moved);
    auto home = HomeDir();
    ASSERT_TRUE(home.has_value()) << home.error().Message();
    EXPECT_EQ(*home, win32::Narrow(moved));
  }
  {
    ScopedUserProfile blank(L"  ");
    EXPECT_EQ(HomeDir().value_or(""), profileFolder);
  }
}

}  // namespace
}  // namespace platform
