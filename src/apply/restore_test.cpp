#include "apply/restore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apply/apply.hpp"
#include "apply/apply_test_fakes.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono;

const TimePoint kNow = TimePoint(seconds(1740809109));

class RestoreTest : public ::testing::Test {
 public:
  void TearDown() override {
    for (const std::string& name : vars_) (void)store->Delete(name);
  }

  Env env(bool withStore = true) const {
    Env e;
    e.Home = home.Str();
    if (withStore) e.UserEnv = store;
    return e;
  }
  std::string path(const std::string& rel) const { return platform::JoinPath({home.Str(), rel}); }
  std::string var(const std::string& stem) {
    vars_.push_back(testing::UniqueVarName(stem));
    return vars_.back();
  }

  // Writes a backup folder by hand: `name` under the backup root with the
  // given manifest text (none when empty).
  void backupFolder(const std::string& name, const std::string& manifest) {
    const std::string rel = ".quelto-setup/backups/" + name;
    ASSERT_TRUE(platform::MakeDirs(path(rel), 0700));
    if (!manifest.empty()) home.Write(rel + "/manifest.json", manifest);
  }

  FileChange fileChange(const std::string& rel, const std::string& after) {
    FileChange c;
    c.Path = path(rel);
    c.Label = rel;
    auto now = platform::ReadFile(c.Path);
    c.Existed = now.has_value();
    c.Before = now.value_or("");
    c.Mode = c.Existed ? Mode::Replace : Mode::Create;
    c.After = after;
    return c;
  }
  FileChange varChange(const std::string& name, const std::string& after) {
    FileChange c;
    c.Kind = ChangeKind::Env;
    c.EnvName = name;
    c.Path = EnvDisplayPath(name);
    auto now = store->Get(name);
    c.Existed = now && now->present;
    c.Before = now ? now->value : "";
    c.Mode = c.Existed ? Mode::Replace : Mode::Create;
    c.After = after;
    return c;
  }
  std::optional<std::string> varValue(const std::string& name) {
    auto got = store->Get(name);
    if (!got || !got->present) return std::nullopt;
    return got->value;
  }

  testsupport::TempDir home;
  std::shared_ptr<testing::RecordingStore> store = testing::NewTestStore();

 private:
  std::vector<std::string> vars_;
};

std::string manifestText(bool restored, const std::string& version = "0.1.7") {
  Manifest m;
  m.CreatedAt = kNow;
  m.AppVersion = version;
  m.Restored = restored;
  return ManifestJSON(m);
}

TEST_F(RestoreTest, LatestBackupIsTheNewestUnrestoredReadableOne) {
  struct Folder {
    std::string name, manifest;
  };
  struct Case {
    const char* name;
    std::vector<Folder> folders;
    std::string want;  // folder name, or "" for none
  };
  const Case cases[] = {
      {"no backup root", {}, ""},
      {"newest already restored",
       {{"20250301-140509", manifestText(true)}, {"20250228-090000", manifestText(false)}},
       "20250228-090000"},
      {"newest without manifest",
       {{"20250301-140509", ""}, {"20250228-090000", manifestText(false)}},
       "20250228-090000"},
      {"newest not JSON",
       {{"20250301-140509", "{oops"}, {"20250228-090000", manifestText(false)}},
       "20250228-090000"},
      {"suffixes compare as text",
       {{"20250301-140509-10", manifestText(false)}, {"20250301-140509-9", manifestText(false)}},
       "20250301-140509-9"},
      {"only restored ones", {{"20250301-140509", manifestText(true)}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir fresh;
    Env e;
    e.Home = fresh.Str();
    for (const Folder& f : c.folders) {
      const std::string rel = ".quelto-setup/backups/" + f.name;
      ASSERT_TRUE(platform::MakeDirs(platform::JoinPath({fresh.Str(), rel}), 0700));
      if (!f.manifest.empty()) fresh.Write(rel + "/manifest.json", f.manifest);
    }
    // A stray file in the root is no backup.
    if (!c.folders.empty()) fresh.Write(".quelto-setup/backups/zzz", manifestText(false));
    auto latest = LatestBackup(e);
    ASSERT_TRUE(latest.has_value()) << latest.error().Message();
    if (c.want.empty()) {
      EXPECT_FALSE(latest->has_value());
      auto restored = Restore(e);
      ASSERT_FALSE(restored.has_value());
      EXPECT_EQ(restored.error().Message(), "没有可以恢复的备份");
    } else {
      ASSERT_TRUE(latest->has_value());
      EXPECT_EQ((*latest)->Dir, platform::JoinPath({e.BackupRoot(), c.want}));
      EXPECT_EQ((*latest)->Manifest.CreatedAt, kNow);
    }
  }
}

TEST_F(RestoreTest, RestoringTwiceWalksBackTwoRuns) {
  const std::string url = var("URL");
  ASSERT_TRUE(store->Set(url, "http://original"));
  home.Write(".claude/settings.json", "original settings");

  // First run: creates config.toml, replaces settings.json, replaces the variable.
  auto first = Apply(env(),
                     {fileChange(".codex/config.toml", "first config"),
                      fileChange(".claude/settings.json", "first settings"), varChange(url, "http://first")},
                     "0.1.7", kNow);
  ASSERT_TRUE(first.has_value()) << first.error().Message();
  // Second run, a second later: changes config.toml again and the variable.
  auto second =
      Apply(env(), {fileChange(".codex/config.toml", "second config"), varChange(url, "http://second")},
            "0.1.7", kNow + seconds(1));
  ASSERT_TRUE(second.has_value()) << second.error().Message();

  auto once = Restore(env());
  ASSERT_TRUE(once.has_value()) << once.error().Message();
  EXPECT_EQ(once->Dir, second->BackupDir);
  EXPECT_TRUE(once->Manifest.Restored);
  EXPECT_EQ(home.Read(".codex/config.toml"), "first config");
  EXPECT_EQ(home.Read(".claude/settings.json"), "first settings");
  EXPECT_EQ(varValue(url), "http://first");

  auto twice = Restore(env());
  ASSERT_TRUE(twice.has_value()) << twice.error().Message();
  EXPECT_EQ(twice->Dir, first->BackupDir);
  EXPECT_FALSE(home.Exists(".codex/config.toml"));
  EXPECT_TRUE(home.Exists(".codex"));  // folders the run made stay
  EXPECT_EQ(home.Read(".claude/settings.json"), "original settings");
  EXPECT_EQ(varValue(url), "http://original");

  auto none = Restore(env());
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().Message(), "没有可以恢复的备份");
  // Both folders stay on disk, marked.
  EXPECT_TRUE(
      ParseManifest(*platform::ReadFile(platform::JoinPath({first->BackupDir, "manifest.json"})))->Restored);
}

TEST_F(RestoreTest, EntriesAreUndoneLastFirstWithOneBroadcast) {
  const std::string created = var("CREATED"), replaced = var("REPLACED");
  ASSERT_TRUE(store->Set(replaced, "old"));
  auto run = Apply(env(), {varChange(created, "new"), varChange(replaced, "new")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  store->calls.clear();

  ASSERT_TRUE(Restore(env()).has_value());
  EXPECT_THAT(store->calls, ElementsAre("Set " + replaced, "Delete " + created, "Broadcast"));
  EXPECT_EQ(varValue(replaced), "old");
  EXPECT_EQ(varValue(created), std::nullopt);
}

TEST_F(RestoreTest, ACreatedFileAlreadyGoneIsNoProblem) {
  auto run = Apply(env(), {fileChange("new.json", "x")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value());
  ASSERT_TRUE(platform::RemoveFile(path("new.json")));
  auto restored = Restore(env());
  ASSERT_TRUE(restored.has_value()) << restored.error().Message();
  EXPECT_EQ(store->Broadcasts(), 0);
}

TEST_F(RestoreTest, ProblemsAreListedAndTheBackupIsOfferedAgain) {
  const std::string name = var("URL");
  home.Write("a.json", "old a");
  home.Write("b.json", "old b");
  auto run =
      Apply(env(), {fileChange("a.json", "new a"), varChange(name, "v"), fileChange("b.json", "new b")},
            "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  // The copy of b.json is gone; the store is missing.
  ASSERT_TRUE(platform::RemoveFile(platform::JoinPath({run->BackupDir, "03-b.json"})));

  auto restored = Restore(env(false));
  ASSERT_FALSE(restored.has_value());
  const std::string& msg = restored.error().Message();
  EXPECT_THAT(msg, ::testing::StartsWith("恢复失败：" + path("b.json") + "：读取备份失败 "));
  EXPECT_THAT(msg, ::testing::EndsWith("；" + EnvDisplayPath(name) +
                                       "：当前环境无法恢复用户环境变量（备份在 " + run->BackupDir + "）"));
  // Every entry was still attempted, and the backup stays unrestored.
  EXPECT_EQ(home.Read("a.json"), "old a");
  EXPECT_EQ(home.Read("b.json"), "new b");
  auto latest = LatestBackup(env());
  ASSERT_TRUE(latest.has_value() && latest->has_value());
  EXPECT_EQ((*latest)->Dir, run->BackupDir);
  EXPECT_EQ(varValue(name), "v");
}

TEST_F(RestoreTest, AnUnreadableBackupRootIsAnError) {
  home.Write(".quelto-setup/backups", "a file, not a folder");
  auto latest = LatestBackup(env());
  EXPECT_FALSE(latest.has_value());
  EXPECT_FALSE(Restore(env()).has_value());
}

}  // namespace
}  // namespace apply
