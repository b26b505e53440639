// Runs against HKEY_CURRENT_USER\Environment of the test suite's own Wine
// prefix. Every test uses variable names of its own and removes them.
#include "platform/user_env_store.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/text.hpp"
#include "core/utf.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

using platform::win32::Widen;
namespace {

// A variable name unique to this process and test, removed afterwards.
class Variable {
 public:
  // The process id keeps test runs at the same time apart. Removing first clears what an aborted
  // run with the same id may have left.
  explicit Variable(const std::string& suffix)
      : name_(core::Sprintf("QUELTO_TEST_%lu_%s", GetCurrentProcessId(), suffix.c_str())) {
    remove();
  }
  ~Variable() { remove(); }
  const std::string& name() const { return name_; }

  // Writes past the store, so tests can plant what Set does not produce, such as a REG_DWORD or a
  // string without terminator. A failed ASSERT_EQ here ends only this method, not the calling
  // test.
  void writeRaw(DWORD type, const void* data, DWORD bytes) const {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, Widen(name_).c_str(), 0, type, static_cast<const BYTE*>(data), bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Asks the registry itself for the type, independently of the store's Get, to confirm what Set
  // and SetExpandable wrote. RRF_NOEXPAND asks for the value as it is stored.
  DWORD rawType() const {
    DWORD type = REG_NONE;
    RegGetValueW(HKEY_CURRENT_USER, L"Environment", Widen(name_).c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                 nullptr, nullptr);
    return type;
  }

 private:
  // The result is ignored because a missing variable is normal here: the constructor calls this
  // before anything is written, and a test may already have deleted the variable.
  void remove() const { RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", Widen(name_).c_str()); }
  std::string name_;
};

TEST(WindowsUserEnvStore, SetGetDeleteRoundTrip) {
  auto store = NewSystemUserEnvStore();
  ASSERT_NE(store, nullptr);
  struct Case {
    const char* suffix;
    std::string value;
  };
  // EMPTY must come back as present, which tells it from a missing variable. The third row takes
  // both name and value through UTF-16 and back, with an emoji that needs a surrogate pair. LONG
  // takes 5001 * 2 = 10002 bytes in the registry.
  const Case cases[] = {
      {"PLAIN", "https://api.quelto.com/v1"},
      {"EMPTY", ""},
      {"用户变量", "值：中文 ä 😀"},
      {"LONG", std::string(5000, 'k')},
  };
  for (const auto& c : cases) {
    Variable v(c.suffix);
    auto before = store->Get(v.name());
    ASSERT_TRUE(before.has_value()) << before.error().Message();
    EXPECT_FALSE(before->present) << c.suffix;
    EXPECT_EQ(before->value, "");

    ASSERT_TRUE(store->Set(v.name(), c.value).has_value()) << c.suffix;
    auto got = store->Get(v.name());
    ASSERT_TRUE(got.has_value()) << got.error().Message();
    EXPECT_TRUE(got->present) << c.suffix;
    EXPECT_EQ(got->value, c.value) << c.suffix;
    EXPECT_EQ(v.rawType(), static_cast<DWORD>(REG_SZ)) << c.suffix;

    // Setting again replaces the value; after LONG, nothing of the longer text may remain.
    ASSERT_TRUE(store->Set(v.name(), "second").has_value());
    EXPECT_EQ(store->Get(v.name())->value, "second");

    ASSERT_TRUE(store->Delete(v.name()).has_value()) << c.suffix;
    EXPECT_FALSE(store->Get(v.name())->present) << c.suffix;
    // Deleting again, now that it is missing, is still success.
    EXPECT_TRUE(store->Delete(v.name()).has_value()) << c.suffix;
  }
}

TEST(WindowsUserEnvStore, ExpandableValuesReadAsStoredAndAreRewrittenPlain) {
  auto store = NewSystemUserEnvStore();
  Variable v("EXPAND");
  const std::wstring raw = L"%USERPROFILE%\\.quelto";
  v.writeRaw(REG_EXPAND_SZ, raw.c_str(), static_cast<DWORD>((raw.size() + 1) * sizeof(wchar_t)));
  auto got = store->Get(v.name());
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_TRUE(got->present);
  EXPECT_TRUE(got->expandable);
  EXPECT_EQ(got->value, "%USERPROFILE%\\.quelto");

  // Set stores REG_SZ even over an expandable value. The text keeps its %USERPROFILE%, but the
  // value no longer counts as expandable.
  ASSERT_TRUE(store->Set(v.name(), "%USERPROFILE%\\other").has_value());
  EXPECT_EQ(v.rawType(), static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(store->Get(v.name())->value, "%USERPROFILE%\\other");
  EXPECT_FALSE(store->Get(v.name())->expandable);

  // Put back as it was: expandable again, the references still unexpanded.
  ASSERT_TRUE(store->SetExpandable(v.name(), "%USERPROFILE%\\.quelto").has_value());
  EXPECT_EQ(v.rawType(), static_cast<DWORD>(REG_EXPAND_SZ));
  got = store->Get(v.name());
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_TRUE(got->expandable);
  EXPECT_EQ(got->value, "%USERPROFILE%\\.quelto");
}

TEST(WindowsUserEnvStore, NonStringValueIsAnErrorNotAbsent) {
  auto store = NewSystemUserEnvStore();
  Variable v("DWORD");
  DWORD number = 42;
  v.writeRaw(REG_DWORD, &number, sizeof(number));
  auto got = store->Get(v.name());
  ASSERT_FALSE(got.has_value());
  // The message has to name the variable, so that a reader can tell which one has the wrong type.
  EXPECT_NE(got.error().Message().find(v.name()), std::string::npos) << got.error().Message();
}

TEST(WindowsUserEnvStore, StringWithoutTerminatorReadsWhole) {
  auto store = NewSystemUserEnvStore();
  Variable v("NOTERM");
  const std::wstring raw = L"abc";
  // Stores 3 * 2 = 6 bytes, with no terminator. Get may strip only zeros from the end; cutting the
  // last character unconditionally would give "ab".
  v.writeRaw(REG_SZ, raw.c_str(), static_cast<DWORD>(raw.size() * sizeof(wchar_t)));
  auto got = store->Get(v.name());
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_EQ(got->value, "abc");
}

// HKEY_CURRENT_USER is pointed at an empty key of its own for this process,
// so the user has no "Environment" key at all (TEMP is in the real one).
TEST(WindowsUserEnvStore, WithoutAnEnvironmentKey) {
  const std::wstring scratch = Widen(core::Sprintf("Software\\QueltoTest_%lu_NoEnv", GetCurrentProcessId()));
  HKEY root = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, scratch.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root,
                            nullptr),
            ERROR_SUCCESS);
  // From here on this process's HKEY_CURRENT_USER is the scratch key. The store's results are only
  // collected until the override is undone, because a failing ASSERT returns at once and would
  // leave it in force for later tests.
  ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, root), ERROR_SUCCESS);
  auto store = NewSystemUserEnvStore();
  auto got = store->Get("TEMP");
  auto deleted = store->Delete("TEMP");
  auto set = store->Set("QUELTO_TEST_NEW", "v");
  auto after = store->Get("QUELTO_TEST_NEW");
  // Null restores the normal key. This must come before RegDeleteTreeW, whose path starts at the
  // real HKEY_CURRENT_USER and would otherwise be looked up inside the scratch key.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(root);
  // The whole tree has to go, since Set has created an Environment key below the scratch key.
  RegDeleteTreeW(HKEY_CURRENT_USER, scratch.c_str());

  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_FALSE(got->present);
  EXPECT_TRUE(deleted.has_value());
  // Setting creates the missing key.
  EXPECT_TRUE(set.has_value());
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->value, "v");
}

TEST(WindowsUserEnvStore, BroadcastReportsSuccess) {
  auto store = NewSystemUserEnvStore();
  // Broadcast returns success whatever the windows answer, so this shows only that the call comes
  // back.
  EXPECT_TRUE(store->Broadcast().has_value());
}

}  // namespace
}  // namespace platform
