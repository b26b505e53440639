/*
 * Checks restoring from end to end: a test applies changes to a temporary home folder and a
 * recording variable store, may edit the outcome, then restores and compares files, variables,
 * messages and the backup folder. fileChange() and varChange() read the present state when they
 * are called, so they must run once that state is set up and before Apply() changes it. Apply()
 * leaves a backup folder with a manifest, which LatestBackup(), Restore() and restoreEntries()
 * then work from. Some tests write or alter the manifest by hand instead, to reach states that a
 * plain run and restore do not pass through.
 */
#include "apply/restore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apply/apply.hpp"
#include "apply/apply_fakes_test.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono;

// 2025-03-01 06:05:09 UTC, which is 14:05:09 at UTC+8, the local time in the folder name
// 20250301-140509 used below. A fixed instant keeps the order of runs independent of the clock.
const core::TimePoint kNow = core::TimePoint(seconds(1740809109));

// GoogleTest makes a new object for each test, so the home folder, and with it the backups under
// it, is not shared between tests.
class RestoreTest : public ::testing::Test {
 public:
  // Runs also after a failed ASSERT, so variables do not outlive a test that stopped half way. The
  // result is dropped because a restore may already have deleted the variable.
  void TearDown() override {
    for (const std::string& name : vars_) (void)store->Delete(name);
  }

  // Without the store UserEnv stays unset, which is how a test gets an environment where variables
  // cannot be restored. With it, the calls of Apply() and Restore() land in the one list
  // store->calls.
  Env env(bool withStore = true) const {
    Env e;
    e.Home = home.Str();
    if (withStore) e.UserEnv = store;
    return e;
  }
  std::string path(const std::string& rel) const { return platform::JoinPath({home.Str(), rel}); }
  // Notes the name for TearDown() before the test can set the variable. Two calls with one stem
  // are meant to give two names, so a test keeps the result instead of calling again.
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

  // Describes writing `after` to a file in home, with the old state taken from disk at this
  // moment. A file that cannot be read counts as not there: Existed is false, Before is empty and
  // the mode is Create, so restoring will delete it. For a second run, call this only after the
  // first Apply() has returned, or Before holds the wrong bytes.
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
  // The same for a variable, with the old state taken from the store. A failed Get() counts as
  // absent, and Existed is worked out first because `now` may only be dereferenced for the
  // expandable flag when Get() succeeded.
  FileChange varChange(const std::string& name, const std::string& after) {
    FileChange c;
    c.Kind = ChangeKind::Env;
    c.EnvName = name;
    c.Path = EnvDisplayPath(name);
    auto now = store->Get(name);
    c.Existed = now && now->present;
    c.Before = now ? now->value : "";
    c.EnvExpandable = c.Existed && now->expandable;
    c.Mode = c.Existed ? Mode::Replace : Mode::Create;
    c.After = after;
    return c;
  }
  // Gives nullopt for an absent variable and for a failed read alike; a variable that is present
  // but empty gives an empty string.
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

// Every manifest made here carries the same instant, kNow, so between two such folders only the
// names can decide which is newer. There are no entries, as choosing a backup does not need them.
std::string manifestText(bool restored, const std::string& version = "0.1.7") {
  Manifest m;
  m.CreatedAt = kNow;
  m.AppVersion = version;
  m.Restored = restored;
  return ManifestJSON(m);
}

// An unrestored manifest with this "created_at" text (none when empty).
std::string manifestAt(const std::string& createdAt) {
  // The object is left open here so that created_at can be appended as its last member; the
  // closing brace comes with the return. The text goes in unescaped, which lets a case pass
  // something that is no time, such as "soon".
  std::string text = R"({"app_version":"0.1.7","restored":false,"entries":[])";
  if (!createdAt.empty()) text += R"(,"created_at":")" + createdAt + "\"";
  return text + "}";
}

// Each case builds its own home folder, because a backup left by one case would take part in the
// choice of the next.
TEST_F(RestoreTest, LatestBackupIsTheNewestUnrestoredReadableOne) {
  struct Folder {
    std::string name, manifest;
  };
  struct Case {
    const char* name;
    std::vector<Folder> folders;
    std::string want;  // folder name, or "" for none
  };
  // The daylight-saving case compares 05:30 UTC with 06:10 UTC and the moving case 10:00 with
  // 11:00 UTC, so the folder with the earlier name wins both times. In the suffix case the
  // instants are equal and 10 beats 9, although it comes first as text. A missing or broken
  // manifest rules a folder out, while a missing or unreadable time does not: the names then
  // decide.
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
      // Names are local time; the manifests' instants give the order.
      {"a run after a daylight-saving fall-back has the earlier name",
       {{"20261101-013000", manifestAt("2026-11-01T01:30:00-04:00")},
        {"20261101-011000", manifestAt("2026-11-01T01:10:00-05:00")}},
       "20261101-011000"},
      {"a run after moving from UTC+8 to UTC-8 has the earlier name",
       {{"20260301-180000", manifestAt("2026-03-01T18:00:00+08:00")},
        {"20260301-030000", manifestAt("2026-03-01T03:00:00-08:00")}},
       "20260301-030000"},
      {"the same instant: the later suffix, counted as a number",
       {{"20250301-140509-9", manifestText(false)}, {"20250301-140509-10", manifestText(false)}},
       "20250301-140509-10"},
      {"no readable times: the names decide",
       {{"20250301-140509", manifestAt("")}, {"20250228-090000", manifestAt("soon")}},
       "20250301-140509"},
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
    // Finding nothing is a success holding an empty optional; it is Restore() that turns this into
    // an error.
    if (c.want.empty()) {
      EXPECT_FALSE(latest->has_value());
      auto restored = Restore(e);
      ASSERT_FALSE(restored.has_value());
      EXPECT_EQ(restored.error().Message(), "没有可以恢复的备份");
    } else {
      ASSERT_TRUE(latest->has_value());
      EXPECT_EQ((*latest)->Dir, platform::JoinPath({e.BackupRoot(), c.want}));
    }
  }
}

// Two runs are stacked on the same file and variable, so each restore must give back what its own
// run found and not the very first state. The second run is dated one second later to make it the
// newer one.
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

  // Undoes the second run only: config.toml goes from "second config" to "first config".
  // settings.json keeps "first settings" because the second run had no entry for it.
  auto once = Restore(env());
  ASSERT_TRUE(once.has_value()) << once.error().Message();
  EXPECT_EQ(once->Dir, second->BackupDir);
  EXPECT_TRUE(once->Manifest.Restored);
  EXPECT_EQ(home.Read(".codex/config.toml"), "first config");
  EXPECT_EQ(home.Read(".claude/settings.json"), "first settings");
  EXPECT_EQ(varValue(url), "http://first");

  // The second backup is now marked, so the choice falls on the first one. It recorded config.toml
  // as not there before, hence the file is deleted and not rewritten.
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

// The run records `created` as entry one and `replaced` as entry two, so undoing must touch
// `replaced` first.
TEST_F(RestoreTest, EntriesAreUndoneLastFirstWithOneBroadcast) {
  const std::string created = var("CREATED"), replaced = var("REPLACED");
  ASSERT_TRUE(store->Set(replaced, "old"));
  auto run = Apply(env(), {varChange(created, "new"), varChange(replaced, "new")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  // Drops the calls made by the setup and by Apply(), so the list compared below holds those of
  // the restore alone.
  store->calls.clear();

  ASSERT_TRUE(Restore(env()).has_value());
  EXPECT_THAT(store->calls, ElementsAre("Set " + replaced, "Delete " + created, "Broadcast"));
  EXPECT_EQ(varValue(replaced), "old");
  EXPECT_EQ(varValue(created), std::nullopt);
}

// The goal of undoing a created file is that it is absent, so finding it absent counts as done. No
// variable is involved, so no broadcast may be sent either.
TEST_F(RestoreTest, ACreatedFileAlreadyGoneIsNoProblem) {
  auto run = Apply(env(), {fileChange("new.json", "x")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value());
  ASSERT_TRUE(platform::RemoveFile(path("new.json")));
  auto restored = Restore(env());
  ASSERT_TRUE(restored.has_value()) << restored.error().Message();
  EXPECT_EQ(store->Broadcasts(), 0);
}

// Three entries, two of which must fail for different reasons, show that one problem neither stops
// the others nor lets the backup be marked as restored.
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

  // Undoing runs from entry three to entry one, so the message names b.json first and the variable
  // second. The text between the checked start and end comes from the failed read and is not
  // compared.
  auto restored = Restore(env(false));
  ASSERT_FALSE(restored.has_value());
  const std::string& msg = restored.error().Message();
  EXPECT_THAT(msg, ::testing::StartsWith("恢复失败：" + path("b.json") + "：读取备份失败 "));
  EXPECT_THAT(msg, ::testing::EndsWith("；" + EnvDisplayPath(name) +
                                       "：当前环境无法恢复用户环境变量（备份在 " + run->BackupDir + "）"));
  // Every entry was still attempted, and the backup stays unrestored.
  EXPECT_EQ(home.Read("a.json"), "old a");
  // With its copy gone there is nothing to put back, so the file must keep what the run wrote
  // instead of being emptied or deleted.
  EXPECT_EQ(home.Read("b.json"), "new b");
  auto latest = LatestBackup(env());
  ASSERT_TRUE(latest.has_value() && latest->has_value());
  EXPECT_EQ((*latest)->Dir, run->BackupDir);
  EXPECT_EQ(varValue(name), "v");
}

// The manifest of `dir` with every "sha256" member removed, as older
// versions wrote it.
void dropDigests(const std::string& dir) {
  // Reads the manifest, clears the digests and writes it back to the same folder. A failed ASSERT
  // in here leaves only this helper, not the test that called it.
  const std::string file = platform::JoinPath({dir, "manifest.json"});
  auto m = ParseManifest(*platform::ReadFile(file));
  ASSERT_TRUE(m.has_value());
  for (ManifestEntry& e : m->Entries) e.Sha256.clear();
  ASSERT_TRUE(writeManifest(testing::SystemWrites(), dir, *m));
}

// Content is saved when it cannot be shown to be the run's own output or what restoring would put
// back anyway. With a digest, "new a" is recognised and not copied, while "edited by hand" is.
// Without one, even an untouched "new a" is copied, as nothing proves where it came from; "old a"
// still needs no copy because it equals the backup.
TEST_F(RestoreTest, LaterEditsAreSavedBeforeTheyAreOverwrittenOrDeleted) {
  struct Case {
    const char* name;
    bool existed;      // a.json was there before the run
    const char* edit;  // what a.json holds at restore time; nullptr: what the run wrote
    bool oldManifest;  // the manifest has no digests
    bool wantCopy;     // the edited content is saved
  } cases[] = {
      {"replaced, then edited", true, "edited by hand", false, true},
      {"created, then edited", false, "edited by hand", false, true},
      {"replaced, untouched since", true, nullptr, false, false},
      {"created, untouched since", false, nullptr, false, false},
      {"replaced, already back to the old bytes", true, "old a", false, false},
      {"older manifest: replaced, unknown", true, nullptr, true, true},
      {"older manifest: created, unknown", false, nullptr, true, true},
      {"older manifest: already back to the old bytes", true, "old a", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir h;
    Env e;
    e.Home = h.Str();
    const std::string a = platform::JoinPath({h.Str(), "a.json"});
    if (c.existed) h.Write("a.json", "old a");
    // Filled in by hand because fileChange() works on the fixture's home, while each case here has
    // a folder of its own.
    FileChange change;
    change.Path = a;
    change.Label = "a";
    change.Existed = c.existed;
    change.Before = c.existed ? "old a" : "";
    change.Mode = c.existed ? Mode::Replace : Mode::Create;
    change.After = "new a";
    auto run = Apply(e, {change}, "0.1.7", kNow);
    ASSERT_TRUE(run.has_value()) << run.error().Message();
    if (c.oldManifest) dropDigests(run->BackupDir);
    if (c.edit) h.Write("a.json", c.edit);
    // Must be read before Restore(), which replaces or deletes the file; the saved copy is
    // compared with this.
    const std::string current = h.Read("a.json");

    auto restored = Restore(e);
    ASSERT_TRUE(restored.has_value()) << restored.error().Message();
    EXPECT_EQ(h.Exists("a.json"), c.existed);
    if (c.existed) {
      EXPECT_EQ(h.Read("a.json"), "old a");
    }
    // The copy is named after the place of the entry in the manifest, counted from one with two
    // digits, and the file's base name: entry one for a.json gives 01-a.json.
    const std::string copy = platform::JoinPath({run->BackupDir, "restored-over", "01-a.json"});
    if (!c.wantCopy) {
      EXPECT_TRUE(restored->KeptEdits.empty());
      EXPECT_FALSE(platform::ReadFile(copy).has_value());
      continue;
    }
    EXPECT_THAT(restored->KeptEdits, ElementsAre(KeptEdit{a, copy}));
    EXPECT_EQ(platform::ReadFile(copy).value_or("<missing>"), current);
    // The copy may hold keys, so only the owner may read it or enter its folder. The mode bits are
    // compared only where paths follow the POSIX style.
    if (platform::NativePathRules().style == platform::PathStyle::Posix) {
      EXPECT_EQ(platform::FilePerms(copy).value_or(0), 0600u);
      EXPECT_EQ(platform::FilePerms(platform::ParentPath(copy)).value_or(0), 0700u);
    }
  }
}

// The value goes from original to ours to theirs. Restoring brings back the original, so theirs
// would be lost unless it is saved; as a variable has no file name, the copy takes the variable's
// name with .env added.
TEST_F(RestoreTest, AnEditedVariableIsSavedToo) {
  const std::string name = var("URL");
  ASSERT_TRUE(store->Set(name, "http://original"));
  auto run = Apply(env(), {varChange(name, "http://ours")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  ASSERT_TRUE(store->Set(name, "http://theirs"));

  auto restored = Restore(env());
  ASSERT_TRUE(restored.has_value()) << restored.error().Message();
  EXPECT_EQ(varValue(name), "http://original");
  const std::string copy = platform::JoinPath({run->BackupDir, "restored-over", "01-" + name + ".env"});
  EXPECT_THAT(restored->KeptEdits, ElementsAre(KeptEdit{EnvDisplayPath(name), copy}));
  EXPECT_EQ(platform::ReadFile(copy).value_or(""), "http://theirs");
}

// A variable that held %NAME% references as an expandable string comes back
// as one, by a restore and by the undo of a failed run alike; a plain one
// stays plain.
TEST_F(RestoreTest, AVariableComesBackWithItsKindOfValue) {
  // Four passes: both kinds of value, each brought back once by Restore() and once by Apply()
  // undoing its own work after a failure.
  for (bool expandable : {true, false}) {
    for (bool undoOfAFailedRun : {false, true}) {
      SCOPED_TRACE(std::string(expandable ? "expandable" : "plain") +
                   (undoOfAFailedRun ? ", undo" : ", restore"));
      const std::string name = var("PATHLIKE");
      const std::string old = "%USERPROFILE%\\bin";
      ASSERT_TRUE(expandable ? store->SetExpandable(name, old) : store->Set(name, old));
      std::vector<FileChange> changes{varChange(name, "http://ours")};
      // The second change needs a folder named "blocker", and the next line puts a file there, so
      // Apply() fails after the variable was set and has to undo it.
      if (undoOfAFailedRun) changes.push_back(fileChange("blocker/file.json", "{}"));
      if (undoOfAFailedRun) home.Write("blocker", "a file where a folder should be");
      auto run = Apply(env(), changes, "0.1.7", kNow);
      if (undoOfAFailedRun) {
        ASSERT_FALSE(run.has_value());
      } else {
        ASSERT_TRUE(run.has_value()) << run.error().Message();
        // The kind of value is recorded only for an expandable variable; a plain one has an empty
        // EnvType. Without this record a restore could not tell which kind to write.
        EXPECT_EQ(ParseManifest(
                      platform::ReadFile(platform::JoinPath({run->BackupDir, "manifest.json"})).value_or(""))
                      ->Entries[0]
                      .EnvType,
                  expandable ? "REG_EXPAND_SZ" : "");
        auto restored = Restore(env());
        ASSERT_TRUE(restored.has_value()) << restored.error().Message();
      }
      // Comparing the value alone would not do: the same text stored as a plain string keeps the
      // same characters but its %NAME% reference is no longer expanded.
      auto back = store->Get(name);
      ASSERT_TRUE(back.has_value()) << back.error().Message();
      EXPECT_EQ(back->value, old);
      EXPECT_EQ(back->expandable, expandable);
      std::error_code ec;
      // Clears the way for the next pass. In a pass that made no blocker there is nothing to
      // remove, which this overload does not treat as an error.
      std::filesystem::remove(path("blocker"), ec);
    }
  }
}

// Calls restoreEntries() directly, since a successful Restore() marks the backup and would not
// pick it a second time.
TEST_F(RestoreTest, ARestoreRunAgainSavesEachEditOnce) {
  home.Write("a.json", "old a");
  auto run = Apply(env(), {fileChange("a.json", "new a")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  const std::string over = platform::JoinPath({run->BackupDir, "restored-over"});
  auto m = ParseManifest(*platform::ReadFile(platform::JoinPath({run->BackupDir, "manifest.json"})));
  ASSERT_TRUE(m.has_value());

  // An edit saved by a restore that was stopped before it wrote: the same
  // bytes are not saved a second time; other bytes get a name of their own.
  home.Write("a.json", "edit one");
  // The list is handed to all three calls and grows with each. The second call writes no new copy
  // but still reports where the edit is kept, so the first path appears twice.
  std::vector<KeptEdit> kept;
  ASSERT_TRUE(restoreEntries(env(), run->BackupDir, m->Entries, &kept));
  home.Write("a.json", "edit one");
  ASSERT_TRUE(restoreEntries(env(), run->BackupDir, m->Entries, &kept));
  home.Write("a.json", "edit two");
  ASSERT_TRUE(restoreEntries(env(), run->BackupDir, m->Entries, &kept));
  const std::string first = platform::JoinPath({over, "01-a.json"});
  // 01-a.json is taken by different bytes, so the second edit gets the suffix -1 and the earlier
  // copy stays as it was.
  const std::string second = platform::JoinPath({over, "01-a.json-1"});
  EXPECT_THAT(kept, ElementsAre(KeptEdit{path("a.json"), first}, KeptEdit{path("a.json"), first},
                                KeptEdit{path("a.json"), second}));
  EXPECT_EQ(platform::ReadFile(first).value_or(""), "edit one");
  EXPECT_EQ(platform::ReadFile(second).value_or(""), "edit two");
  EXPECT_EQ(home.Read("a.json"), "old a");
}

// Saving comes before writing, and a failed save leaves the place alone. Both files were edited,
// so both need a copy and both must stay as they are.
TEST_F(RestoreTest, WhatCannotBeKeptIsNotOverwritten) {
  home.Write("a.json", "old a");
  home.Write("b.json", "old b");
  auto run = Apply(env(), {fileChange("a.json", "new a"), fileChange("b.json", "new b")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  home.Write("a.json", "edited a");
  home.Write("b.json", "edited b");
  // A file where the copies would go: nothing can be saved.
  home.Write(".quelto-setup/backups/" + platform::BaseName(run->BackupDir) + "/restored-over", "blocked");

  auto restored = Restore(env());
  ASSERT_FALSE(restored.has_value());
  // b.json is the last entry and is therefore tried first, which puts it at the head of the
  // message.
  EXPECT_THAT(restored.error().Message(),
              ::testing::StartsWith("恢复失败：" + path("b.json") + "：保存改动过的内容失败 "));
  EXPECT_EQ(home.Read("a.json"), "edited a");
  EXPECT_EQ(home.Read("b.json"), "edited b");
  auto latest = LatestBackup(env());
  ASSERT_TRUE(latest.has_value() && latest->has_value());  // offered again
}

// The paths come from a manifest, which is a file that anything may have changed, so they are
// checked as a whole before the first write. One bad entry refuses the entire restore, including
// the entries that are fine.
TEST_F(RestoreTest, RefusesEntriesOutsideTheFoldersItWritesAndTouchesNothing) {
  testsupport::TempDir elsewhere;
  const std::string outside = platform::JoinPath({elsewhere.Str(), "x.json"});
  const std::string sneaky =
      platform::JoinPath({home.Str(), "..", platform::BaseName(elsewhere.Str()), "x.json"});
  struct Case {
    const char* name;
    std::string path, backup, wantInMessage;
  } cases[] = {
      {"relative path", "rel/x.json", "", "rel/x.json 不是绝对路径"},
      {"another folder", outside, "", outside + " 不在用户目录和各客户端的目录里"},
      {"climbing out with ..", sneaky, "", sneaky + " 不在用户目录和各客户端的目录里"},
      {"a backup copy outside the folder", path("a.json"), "../../../../x", "的备份文件名"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir h;
    Env e;
    e.Home = h.Str();
    elsewhere.Write("x.json", "not ours");
    h.Write("a.json", "current a");
    Manifest m;
    m.CreatedAt = kNow;
    // An acceptable entry, recorded as not there before the run. Undoing it would delete a.json,
    // so finding "current a" afterwards shows that nothing was carried out.
    m.Entries.push_back(
        {ChangeKind::File, "", platform::JoinPath({h.Str(), "a.json"}), "a", false, "", "", ""});
    m.Entries.push_back({ChangeKind::File, "", c.path, "x", !c.backup.empty(), c.backup, "", ""});
    const std::string dir = platform::JoinPath({e.BackupRoot(), "20250301-140509"});
    ASSERT_TRUE(platform::MakeDirs(dir, 0700));
    // Written directly and not by Apply(), so that the second entry can name any path or copy.
    ASSERT_TRUE(writeManifest(testing::SystemWrites(), dir, m));

    auto restored = Restore(e);
    ASSERT_FALSE(restored.has_value());
    EXPECT_THAT(restored.error().Message(), ::testing::StartsWith("拒绝恢复："));
    EXPECT_THAT(restored.error().Message(), ::testing::HasSubstr(c.wantInMessage));
    EXPECT_THAT(restored.error().Message(), ::testing::EndsWith("没有改动任何文件"));
    EXPECT_EQ(elsewhere.Read("x.json"), "not ours");
    EXPECT_EQ(h.Read("a.json"), "current a");
    // A refused backup must not be marked, or the next restore would pass over it.
    EXPECT_FALSE(ParseManifest(*platform::ReadFile(platform::JoinPath({dir, "manifest.json"})))->Restored);
  }
}

// The folder lies outside home and is accepted only because CODEX_HOME names it. Apply() and
// Restore() therefore get the same Env: with another Getenv the entry could be refused.
TEST_F(RestoreTest, EntriesInsideClientFoldersNamedByVariablesAreAccepted) {
  testsupport::TempDir codex;
  Env e = env(false);
  // Captures `codex` by reference, so the folder object has to live as long as this Env is used.
  e.Getenv = [&](const std::string& name) { return name == "CODEX_HOME" ? codex.Str() : std::string(); };
  FileChange c;
  c.Path = platform::JoinPath({codex.Str(), "config.toml"});
  c.Label = "Codex";
  c.Mode = Mode::Create;
  c.After = "x";
  auto run = Apply(e, {c}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  auto restored = Restore(e);
  ASSERT_TRUE(restored.has_value()) << restored.error().Message();
  EXPECT_FALSE(codex.Exists("config.toml"));
}

// Such leftovers can hold keys, so restoring clears them away, both next to the entries and in the
// backup folder.
TEST_F(RestoreTest, LeftoverTemporaryFilesBesideTheEntriesAreRemoved) {
  home.Write(".codex/config.toml", "old");
  auto run = Apply(env(), {fileChange(".codex/config.toml", "new")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  // What a run killed between writing and renaming leaves behind.
  home.Write(".codex/.config.toml.quelto-4711.tmp", "key inside");
  // The run had no entry for auth.json. Its leftover goes as well, because the folder of an entry
  // is searched for the name pattern and not just for the entry's own file.
  home.Write(".codex/.auth.json.quelto-1.tmp", "key inside");
  home.Write(".codex/notes.txt", "mine");
  const std::string bdir = ".quelto-setup/backups/" + platform::BaseName(run->BackupDir);
  home.Write(bdir + "/.manifest.json.quelto-99.tmp", "{");
  ASSERT_TRUE(Restore(env()).has_value());
  EXPECT_FALSE(home.Exists(".codex/.config.toml.quelto-4711.tmp"));
  EXPECT_FALSE(home.Exists(".codex/.auth.json.quelto-1.tmp"));
  EXPECT_FALSE(home.Exists(bdir + "/.manifest.json.quelto-99.tmp"));
  EXPECT_EQ(home.Read(".codex/notes.txt"), "mine");
  EXPECT_EQ(home.Read(".codex/config.toml"), "old");
}

// A backup root that is missing means there is no backup, as the first case of the table above
// shows; one that is there but cannot be listed must be reported and not taken for an empty one.
TEST_F(RestoreTest, AnUnreadableBackupRootIsAnError) {
  home.Write(".quelto-setup/backups", "a file, not a folder");
  auto latest = LatestBackup(env());
  EXPECT_FALSE(latest.has_value());
  EXPECT_FALSE(Restore(env()).has_value());
}

}  // namespace
}  // namespace apply
