// Replacing and deleting files that a second process holds open without
// delete sharing: the operations wait for it within a few seconds, and give
// up with the system's reason when it holds on longer.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/win32/wide.hpp"
#include "testsupport/temp_dir.hpp"
#include "testsupport/win32/held_file.hpp"
#include "testsupport/win32/wine.hpp"

namespace platform {
namespace {

struct HeldCase {
  const char* name;
  unsigned holdMs;
  bool passes;
};

class HeldFiles : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldFiles, ReplaceWaitsForTheHolderOrGivesUp) {
  const HeldCase& c = GetParam();
  testsupport::TempDir dir;
  dir.Write("settings.json", "old");
  dir.Write(".settings.json.tmp", "new");
  const std::string target = JoinPath({dir.Str(), "settings.json"});
  testsupport::HeldFile held(target, c.holdMs);
  ASSERT_TRUE(held.Held());
  const ULONGLONG start = GetTickCount64();
  auto replaced = RenameReplace(JoinPath({dir.Str(), ".settings.json.tmp"}), target);
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_EQ(replaced.has_value(), c.passes) << (replaced ? "" : replaced.error().Message());
  EXPECT_EQ(dir.Read("settings.json"), c.passes ? "new" : "old");
  // Given up only after a few seconds of waiting.
  if (!c.passes) {
    EXPECT_GE(took, 3000u);
    EXPECT_NE(replaced.error().Message().find("rename " + target), std::string::npos);
  }
}

TEST_P(HeldFiles, DeleteWaitsForTheHolderOrGivesUp) {
  const HeldCase& c = GetParam();
  testsupport::TempDir dir;
  dir.Write("auth.json", "{}");
  const std::string target = JoinPath({dir.Str(), "auth.json"});
  testsupport::HeldFile held(target, c.holdMs);
  ASSERT_TRUE(held.Held());
  auto removed = RemoveFile(target);
  EXPECT_EQ(removed.has_value(), c.passes) << (removed ? "" : removed.error().Message());
  EXPECT_EQ(dir.Exists("auth.json"), !c.passes);
}

INSTANTIATE_TEST_SUITE_P(Windows, HeldFiles,
                         ::testing::Values(HeldCase{"ForPartOfTheWait", 800, true},
                                           HeldCase{"ForAllOfIt", 20000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Most readers share delete: the replace then goes through at once, and
// the reader keeps the old file.
// Wine 8 refuses any rename onto an open file, so only Windows shows this.
TEST(HeldFilesShared, ReplaceGoesPastAReaderThatSharesDelete) {
  if (testsupport::UnderWine()) GTEST_SKIP() << "Wine renames onto no open file";
  testsupport::TempDir dir;
  dir.Write("settings.json", "old");
  dir.Write(".settings.json.tmp", "new");
  const std::string target = JoinPath({dir.Str(), "settings.json"});
  HANDLE reader = CreateFileW(platform::win32::WidePath(target).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const ULONGLONG start = GetTickCount64();
  auto replaced = RenameReplace(JoinPath({dir.Str(), ".settings.json.tmp"}), target);
  const ULONGLONG took = GetTickCount64() - start;
  CloseHandle(reader);
  ASSERT_TRUE(replaced.has_value()) << replaced.error().Message();
  EXPECT_EQ(dir.Read("settings.json"), "new");
  EXPECT_LT(took, 3000u);
}

}  // namespace
}  // namespace platform
