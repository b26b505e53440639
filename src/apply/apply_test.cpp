/*
 * Runs Apply and applyWith against a temporary home and a recording variable store, then compares
 * disk, store, manifest and error text with what the plan should leave. Tests build FileChange
 * values through file() and var(), which also seed the old content, so a change made to a target
 * afterwards stands for a client acting behind the plan. Apply serves where real conditions are
 * enough; applyWith takes ApplySteps whose write, stage or digest is replaced, to fail or
 * interfere at a chosen moment. The backup is checked through the run's folder, its numbered
 * copies and manifest.json.
 */
#include "apply/apply.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apply/apply_fakes_test.hpp"
#include "apply/backup.hpp"
#include "apply/restore.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono;

// The quarter second tells two precisions apart: the manifest has to give kNow back whole, while a
// folder name stops at seconds. In UTC this is 2025-03-01 06:05:09.250; expected folder names go
// through ToLocalTime, so they follow the machine's time zone.
const core::TimePoint kNow = core::TimePoint(seconds(1740809109)) + milliseconds(250);

// A throwaway home with a recording store, and helpers to describe a plan.
class ApplyTest : public ::testing::Test {
 public:
  // Variables live in the store, not in the temporary home, so they are removed by name. The
  // result is dropped because a name may not be set any more, as after a run that was undone.
  void TearDown() override {
    for (const std::string& name : vars_) (void)store->Delete(name);
  }

  // Without the store, UserEnv keeps its default, and Apply reports the missing channel when a
  // variable's turn comes.
  Env env(bool withStore = true) const {
    Env e;
    e.Home = home().Str();
    if (withStore) e.UserEnv = store;
    return e;
  }
  std::string path(const std::string& rel) const { return platform::JoinPath({home().Str(), rel}); }

  // A file change; `before` is seeded on disk when given.
  FileChange file(const std::string& rel, Mode mode, const std::optional<std::string>& before,
                  const std::string& after) {
    FileChange c;
    c.Path = path(rel);
    c.Label = "标签 " + rel;
    c.Client = "codex";
    c.Mode = mode;
    // Existed tells an empty file (before is "") from a missing one (nullopt); Before alone is
    // empty in both cases.
    c.Existed = before.has_value();
    if (before) {
      home().Write(rel, *before);
      c.Before = *before;
    }
    c.After = after;
    return c;
  }

  // A variable change on a fresh name; `before` is seeded in the store when given.
  FileChange var(const std::string& stem, Mode mode, const std::optional<std::string>& before,
                 const std::string& after) {
    FileChange c;
    c.Kind = ChangeKind::Env;
    c.EnvName = testing::UniqueVarName(stem);
    // Recorded before anything is stored, so TearDown finds the name even if the seeding below or
    // the test itself fails.
    vars_.push_back(c.EnvName);
    c.Path = EnvDisplayPath(c.EnvName);
    c.Label = "Antigravity 环境变量 " + c.EnvName;
    c.Client = "antigravity";
    c.Mode = mode;
    c.Existed = before.has_value();
    if (before) {
      // ASSERT_TRUE would not compile here, since it returns without a value; EXPECT_TRUE records
      // the failure and goes on.
      EXPECT_TRUE(store->Set(c.EnvName, *before).has_value());
      c.Before = *before;
    }
    c.After = after;
    return c;
  }

  // Gives nullopt for a variable that is not set. A read error gives nullopt too, but has failed
  // the test by then.
  std::optional<std::string> varValue(const std::string& name) {
    auto got = store->Get(name);
    EXPECT_TRUE(got.has_value());
    if (!got || !got->present) return std::nullopt;
    return got->value;
  }

  // A manifest that cannot be read or parsed fails the test and yields an empty Manifest, so
  // callers can compare fields without a check of their own.
  Manifest manifestOf(const std::string& dir) {
    auto text = platform::ReadFile(platform::JoinPath({dir, "manifest.json"}));
    EXPECT_TRUE(text.has_value()) << dir;
    auto m = ParseManifest(text ? *text : "");
    EXPECT_TRUE(m.has_value());
    return m ? *m : Manifest{};
  }

  // The one backup folder below the backup root, or "".
  std::string onlyBackupDir() {
    // A failed listing or a second folder also gives "", so a run that leaves an extra folder
    // shows up in the tests that use this.
    auto names = platform::ListFolders(env().BackupRoot());
    if (!names || names->size() != 1) return "";
    return platform::JoinPath({env().BackupRoot(), names->front()});
  }

  // Cases of a table each start from an empty home of their own.
  void freshHome() { home_ = std::make_unique<testsupport::TempDir>(); }
  testsupport::TempDir& home() const { return *home_; }

  std::unique_ptr<testsupport::TempDir> home_ = std::make_unique<testsupport::TempDir>();
  std::shared_ptr<testing::RecordingStore> store = testing::NewTestStore();

 private:
  std::vector<std::string> vars_;
};

TEST_F(ApplyTest, NothingToWriteCreatesNoBackup) {
  // Both files are on disk, so the empty result comes from their modes and not from missing
  // targets.
  std::vector<FileChange> plan = {file(".codex/config.toml", Mode::Unchanged, "same", "same"),
                                  file(".gemini/settings.json", Mode::Skip, "{//", "")};
  auto result = Apply(env(), plan, "0.1.7", kNow);
  ASSERT_TRUE(result.has_value()) << result.error().Message();
  EXPECT_EQ(result->BackupDir, "");
  EXPECT_TRUE(result->Written.empty());
  EXPECT_FALSE(home().Exists(".quelto-setup"));
}

TEST_F(ApplyTest, BacksUpWhatItReplacesThenWritesEveryChange) {
  // Four of these five changes write. The Unchanged one takes no number, so plan[3] is written
  // third and plan[4] fourth: the variable is Written[3] and its copy starts with "04-".
  std::vector<FileChange> plan = {
      file(".codex/config.toml", Mode::Create, std::nullopt, "model = \"gpt\"\n"),
      file(".claude/settings.json", Mode::Merge, "{\"a\":1}\n", "{\"a\":1,\"b\":2}\n"),
      file(".gemini/settings.json", Mode::Unchanged, "{}", "{}"),
      file(".pi/agent/models.json", Mode::Rewrite, "garbage", "{}\n"),
      var("AGY_LLM_GATEWAY_API_KEY", Mode::Replace, "sk-old", "sk-new"),
  };
  auto result = Apply(env(), plan, "0.1.7", kNow);
  ASSERT_TRUE(result.has_value()) << result.error().Message();

  const std::string dir = result->BackupDir;
  EXPECT_EQ(dir, platform::JoinPath({env().BackupRoot(), backupDirName(core::ToLocalTime(kNow))}));
  ASSERT_EQ(result->Written.size(), 4u);
  EXPECT_EQ(result->Written[3].EnvName, plan[4].EnvName);

  // Clients now hold the new bytes; a missing client folder was created.
  EXPECT_EQ(home().Read(".codex/config.toml"), "model = \"gpt\"\n");
  EXPECT_EQ(home().Read(".claude/settings.json"), "{\"a\":1,\"b\":2}\n");
  EXPECT_EQ(home().Read(".pi/agent/models.json"), "{}\n");
  EXPECT_EQ(varValue(plan[4].EnvName), "sk-new");
  // The variable in the plan causes this one announcement; the next test holds the counterpart, a
  // run of files alone.
  EXPECT_EQ(store->Broadcasts(), 1);

  // Copies are numbered by writing position; the created file has none.
  const std::string envCopy = "04-" + plan[4].EnvName + ".env";
  EXPECT_FALSE(platform::ReadFile(platform::JoinPath({dir, "01-config.toml"})).has_value());
  EXPECT_EQ(platform::ReadFile(platform::JoinPath({dir, "02-settings.json"})).value_or(""), "{\"a\":1}\n");
  EXPECT_EQ(platform::ReadFile(platform::JoinPath({dir, "03-models.json"})).value_or(""), "garbage");
  EXPECT_EQ(platform::ReadFile(platform::JoinPath({dir, envCopy})).value_or(""), "sk-old");

  Manifest m = manifestOf(dir);
  EXPECT_EQ(m.CreatedAt, kNow);
  EXPECT_EQ(m.AppVersion, "0.1.7");
  EXPECT_FALSE(m.Restored);
  // Each entry carries the SHA-256 of the bytes written (sha256sum of After).
  const std::vector<ManifestEntry> want = {
      {ChangeKind::File, "", plan[0].Path, plan[0].Label, false, "",
       "149f9d5c22890e23d2d8ed900480cc6d4e0d44e0ed1b8a83abec71a73eaede1d", ""},
      {ChangeKind::File, "", plan[1].Path, plan[1].Label, true, "02-settings.json",
       "e8d38819d39f705646bfb643368eca78f7db476c16471dbc33b941b27326410d", ""},
      {ChangeKind::File, "", plan[3].Path, plan[3].Label, true, "03-models.json",
       "ca3d163bab055381827226140568f3bef7eaac187cebd76878e0b63e9e442356", ""},
      {ChangeKind::Env, plan[4].EnvName, plan[4].Path, plan[4].Label, true, envCopy,
       "8da9a7efee51ce8615fe40f891bb33ed0da172afab224ae4c3f434dedbdfcfe3", ""},
  };
  // Entries follow the writing order and leave out plan[2]. The created file is marked as not
  // having existed and names no copy, so undoing it means removing it.
  EXPECT_EQ(m.Entries, want);
}

TEST_F(ApplyTest, RunWithoutVariablesDoesNotBroadcast) {
  auto result = Apply(env(), {file("a/b/c.json", Mode::Create, std::nullopt, "x")}, "0.1.7", kNow);
  ASSERT_TRUE(result.has_value()) << result.error().Message();
  EXPECT_EQ(home().Read("a/b/c.json"), "x");
  EXPECT_EQ(store->Broadcasts(), 0);
}

TEST_F(ApplyTest, RunsInOneSecondGetNumberedFoldersUpToNinetyNine) {
  const std::string root = env().BackupRoot();
  const std::string base = backupDirName(core::ToLocalTime(kNow));
  auto first = Apply(env(), {file("one", Mode::Create, std::nullopt, "1")}, "0.1.7", kNow);
  // Ten milliseconds later is still the same second (250 becomes 260 ms), so both runs ask for the
  // same folder name and the second gets "-1".
  auto second =
      Apply(env(), {file("two", Mode::Create, std::nullopt, "2")}, "0.1.7", kNow + milliseconds(10));
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(first->BackupDir, platform::JoinPath({root, base}));
  EXPECT_EQ(second->BackupDir, platform::JoinPath({root, base + "-1"}));

  // The names run from base through base-99, 100 in all. The two runs hold the first two and this
  // loop takes the other 98. Empty folders are enough, since a name is claimed by making the
  // folder and not by what is in it.
  for (int i = 2; i <= 99; ++i)
    ASSERT_TRUE(platform::MakeDir(platform::JoinPath({root, base + "-" + std::to_string(i)}), 0700));
  auto full = Apply(env(), {file("three", Mode::Create, std::nullopt, "3")}, "0.1.7", kNow);
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().Message(), "创建备份目录失败：备份目录重名过多");
  EXPECT_FALSE(home().Exists("three"));
}

TEST_F(ApplyTest, ARelativeTargetIsRefusedBeforeAnythingIsCreated) {
  FileChange c = file(".codex/config.toml", Mode::Create, std::nullopt, "x");
  // Set by hand because path() puts the home in front. A relative path would depend on the working
  // directory of the process, so the same plan could land in different places.
  c.Path = "rel/.codex/config.toml";
  auto run = Apply(env(), {c}, "0.1.7", kNow);
  ASSERT_FALSE(run.has_value());
  EXPECT_EQ(run.error().Message(), "rel/.codex/config.toml 不是绝对路径，没有写入任何文件");
  EXPECT_FALSE(home().Exists(".quelto-setup"));
}

// The clean-up goes by folder and form of name, not by target: the leftover of auth.json goes
// although the plan has no such file, because config.toml is written in the same folder. A name
// that continues after ".tmp" stays, and so does a leftover in .claude, where this plan writes
// nothing.
TEST_F(ApplyTest, LeftoversOfAKilledRunBesideTheTargetsAreRemoved) {
  home().Write(".codex/.config.toml.quelto-12345.tmp", "sk-key from a killed run");
  home().Write(".codex/.auth.json.quelto-7.tmp", "sk-key from a killed run");
  home().Write(".codex/.config.toml.quelto-1.tmp.keep", "not ours");
  home().Write(".claude/.settings.json.quelto-3.tmp", "a folder this run does not write");
  auto run = Apply(env(), {file(".codex/config.toml", Mode::Create, std::nullopt, "x")}, "0.1.7", kNow);
  ASSERT_TRUE(run.has_value()) << run.error().Message();
  EXPECT_FALSE(home().Exists(".codex/.config.toml.quelto-12345.tmp"));
  EXPECT_FALSE(home().Exists(".codex/.auth.json.quelto-7.tmp"));
  EXPECT_TRUE(home().Exists(".codex/.config.toml.quelto-1.tmp.keep"));
  EXPECT_TRUE(home().Exists(".claude/.settings.json.quelto-3.tmp"));
  EXPECT_EQ(home().Read(".codex/config.toml"), "x");
}

// Blocks two stages in turn: making the backup folder, then copying into it. StartsWith leaves the
// system's own reason open, as its wording varies.
TEST_F(ApplyTest, FailuresBeforeWritingLeaveClientsUntouched) {
  // A file where the program's own folder should be: no backup folder can be made.
  home().Write(".quelto-setup", "not a folder");
  FileChange merge = file(".claude/settings.json", Mode::Merge, "old", "new");
  auto blocked = Apply(env(), {merge}, "0.1.7", kNow);
  ASSERT_FALSE(blocked.has_value());
  EXPECT_THAT(blocked.error().Message(), StartsWith("创建备份目录失败："));
  EXPECT_EQ(home().Read(".claude/settings.json"), "old");

  // A name so long that its numbered copy exceeds what the file system allows.
  testsupport::TempDir other;
  // A second home is needed because the first has a file at .quelto-setup and would fail at the
  // earlier stage again.
  Env e;
  e.Home = other.Str();
  // Common file systems allow 255 bytes in a name. The target's 254 fit, but the "01-" in front of
  // its copy makes 257.
  const std::string longName(254, 'n');
  other.Write(longName, "old");
  FileChange c;
  c.Path = platform::JoinPath({other.Str(), longName});
  c.Label = "长名字";
  c.Mode = Mode::Replace;
  c.Existed = true;
  c.Before = "old";
  c.After = "new";
  auto copy = Apply(e, {c}, "0.1.7", kNow);
  ASSERT_FALSE(copy.has_value());
  EXPECT_THAT(copy.error().Message(), StartsWith("备份 " + c.Path + " 失败："));
  EXPECT_EQ(other.Read(longName), "old");
  auto names = platform::ListFolders(e.BackupRoot());
  ASSERT_TRUE(names.has_value() && names->size() == 1);
  // The folder stays behind without a manifest. LatestBackup skips such a folder, so this run
  // cannot be picked for restoring.
  EXPECT_FALSE(other.Exists(".quelto-setup/backups/" + names->front() + "/manifest.json"));
}

TEST_F(ApplyTest, RefusesWhenATargetChangedAfterPlanning) {
  struct Case {
    const char* name;
    // Both functions take the fixture as ApplyTest&. A TEST_F body belongs to a derived class and
    // may not reach protected members through a reference to the base, so the fixture's helpers
    // have to be public.
    std::function<FileChange(ApplyTest&)> plan;                 // the planned change
    std::function<void(ApplyTest&, const FileChange&)> meddle;  // what happens afterwards
  };
  const Case cases[] = {
      {"file rewritten by its client",
       [](ApplyTest& t) { return t.file("f.json", Mode::Merge, "planned", "new"); },
       [](ApplyTest& t, const FileChange&) { t.home().Write("f.json", "client wrote this"); }},
      {"file created after planning",
       [](ApplyTest& t) { return t.file("f.json", Mode::Create, std::nullopt, "new"); },
       [](ApplyTest& t, const FileChange&) { t.home().Write("f.json", "client wrote this"); }},
      {"file rewritten by its client, with a second name (compared in place, not linked)",
       [](ApplyTest& t) { return t.file("f.json", Mode::Merge, "planned", "new"); },
       [](ApplyTest& t, const FileChange&) {
         t.home().Write("f.json", "client wrote this");
         // The error_code overload does not throw where hard links are not supported; the case
         // then tests the same as the first one.
         std::error_code ec;
         std::filesystem::create_hard_link(t.home().Path() / "f.json", t.home().Path() / "f.json.second", ec);
       }},
      {"file deleted after planning",
       [](ApplyTest& t) { return t.file("f.json", Mode::Replace, "planned", "new"); },
       [](ApplyTest&, const FileChange& c) { ASSERT_TRUE(platform::RemoveFile(c.Path)); }},
      {"variable changed",
       [](ApplyTest& t) { return t.var("URL", Mode::Replace, "http://planned", "http://new"); },
       [](ApplyTest& t, const FileChange& c) { ASSERT_TRUE(t.store->Set(c.EnvName, "http://user")); }},
      {"variable set after planning",
       [](ApplyTest& t) { return t.var("URL", Mode::Create, std::nullopt, "http://new"); },
       [](ApplyTest& t, const FileChange& c) { ASSERT_TRUE(t.store->Set(c.EnvName, "http://user")); }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    freshHome();
    // Stands ahead of the changed target in the plan, so a run that checked each target only just
    // before writing it would already have altered other.toml.
    FileChange untouched = file("other.toml", Mode::Merge, "other", "other new");
    FileChange changed = tc.plan(*this);
    tc.meddle(*this, changed);
    // Taken after the meddling, so an equal snapshot later means that the client's version
    // survived as well as other.toml.
    auto snapshot = testing::SnapshotFiles(home().Path());
    // Variables are not files and are missing from the snapshot, so their value is kept
    // separately.
    auto before = changed.Kind == ChangeKind::Env ? varValue(changed.EnvName) : std::nullopt;

    auto result = Apply(env(), {untouched, changed}, "0.1.7", kNow);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().Message(), changed.Path + " 在生成配置之后被改动过，请重新生成配置");
    EXPECT_EQ(testing::SnapshotFiles(home().Path()), snapshot);
    EXPECT_FALSE(home().Exists(".quelto-setup"));
    if (changed.Kind == ChangeKind::Env) {
      EXPECT_EQ(varValue(changed.EnvName), before);
    }
  }
}

// A changed file is found through its backup (a clone or a link of what is
// there now); the run then takes back its folder and the new backup file,
// and leaves the earlier runs' folders alone.
TEST_F(ApplyTest, AChangedFileFoundThroughItsBackupLeavesNoBackup) {
  // With an earlier run on disk the backup root exists beforehand, so taking back this run has to
  // stop at its own folder and must not remove the root.
  const std::string earlier = platform::JoinPath({env().BackupRoot(), "20250101-000000"});
  ASSERT_TRUE(platform::MakeDirs(earlier, 0700));
  home().Write(".quelto-setup/backups/20250101-000000/01-f.json", "earlier run");
  FileChange changed = file("f.json", Mode::Merge, "planned", "new");
  // Written after file() has recorded "planned", so the disk and the plan disagree before Apply
  // starts.
  home().Write("f.json", "client wrote this");
  auto result = Apply(env(), {file("other.toml", Mode::Merge, "other", "other new"), changed}, "0.1.7", kNow);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Message(), changed.Path + " 在生成配置之后被改动过，请重新生成配置");
  auto runs = platform::ListFolders(env().BackupRoot());
  ASSERT_TRUE(runs.has_value());
  EXPECT_EQ(*runs, std::vector<std::string>{"20250101-000000"});
  EXPECT_EQ(home().Read(".quelto-setup/backups/20250101-000000/01-f.json"), "earlier run");
  EXPECT_EQ(home().Read("f.json"), "client wrote this");
  EXPECT_EQ(home().Read("other.toml"), "other");
}

// A client that writes a later target after it was checked (by a rename, in
// place, or by making or removing it) keeps its write: the run stops before
// that target, puts back what it wrote so far and says which file changed.
TEST_F(ApplyTest, ATargetWrittenAfterItsCheckStopsTheRunBeforeIt) {
  enum class Client { Renames, WritesInPlace, Removes, Creates };
  struct Case {
    const char* name;
    Client client;
  } cases[] = {
      {"rewritten by a rename", Client::Renames},
      {"written in place", Client::WritesInPlace},
      {"removed", Client::Removes},
      {"made where the run creates it", Client::Creates},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHome();
    // In this case the plan expects no b.json at all, so its mere presence is the change that has
    // to be noticed.
    const bool creates = c.client == Client::Creates;
    FileChange a = file("a.json", Mode::Merge, "old a", "new a");
    FileChange b = creates ? file("b.json", Mode::Create, std::nullopt, "new b")
                           : file("b.json", Mode::Merge, "old b", "new b");
    // The three files have separate parts: a.json is written and must be undone, b.json is the one
    // interfered with, and c.json shows that the run does not go on past the failure.
    FileChange later = file("c.json", Mode::Create, std::nullopt, "new c");
    ApplySteps steps;
    steps.write = [&](const Env& e, const FileChange& change, const StagedFile* staged) {
      // The real write comes first and the client acts only once a.json is in place. That is after
      // the whole plan was checked and before the turn of b.json.
      auto written = writeChange(e, change, staged);
      if (change.Path != a.Path) return written;
      switch (c.client) {
        case Client::Renames:
          // A rename puts a different file under the name, while writing in place keeps the file
          // and changes its bytes. Both must be noticed, so neither the file's identity nor its
          // name is enough to go by.
          home().Write("b.json.client", "client b!");
          EXPECT_TRUE(platform::RenameReplace(
              platform::JoinPath({platform::ParentPath(b.Path), "b.json.client"}), b.Path));
          break;
        case Client::WritesInPlace:
        case Client::Creates:
          home().Write("b.json", "client b!");
          break;
        case Client::Removes:
          EXPECT_TRUE(platform::RemoveFile(b.Path));
          break;
      }
      return written;
    };
    auto result = applyWith(env(), {a, b, later}, "0.1.7", kNow, steps);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().Message(),
              "写入 " + b.Path + " 失败：" + b.Path +
                  " 在生成配置之后被改动过，请重新生成配置；已把之前改过的配置恢复原样");
    EXPECT_EQ(home().Read("a.json"), "old a");
    // The undo covers only what the run wrote itself. The removed b.json therefore stays away
    // instead of coming back from its backup copy.
    if (c.client == Client::Removes) {
      EXPECT_FALSE(home().Exists("b.json"));
    } else {
      EXPECT_EQ(home().Read("b.json"), "client b!");
    }
    EXPECT_FALSE(home().Exists("c.json"));
    // The files staged for b.json and c.json never took their places, so the run has to delete
    // them when it stops.
    for (const auto& [rel, bytes] : testing::SnapshotFiles(home().Path())) {
      EXPECT_FALSE(platform::BaseName(rel).ends_with(".tmp")) << "left behind: " << rel;
    }
  }
}

// A client that changes a file after our write and before a later write
// fails: the undo sets the file back all the same, and the message says
// where the client's version was saved.
TEST_F(ApplyTest, TheUndoNamesWhereAClientsLaterEditWasSaved) {
  FileChange a = file("a.json", Mode::Merge, "old a", "new a");
  FileChange b = file("b.json", Mode::Merge, "old b", "new b");
  ApplySteps steps;
  // The return type is spelled out because writeChange and core::Fail give different types, from
  // which a lambda cannot deduce one.
  steps.write = [&](const Env& e, const FileChange& change, const StagedFile* staged) -> core::Status {
    if (change.Path == a.Path) return writeChange(e, change, staged);
    // Runs in the turn of b.json, when a.json already holds "new a". The client's bytes thus
    // differ from both the old and the written content, and the failure right after starts the
    // undo.
    home().Write("a.json", "client a!");
    return core::Fail("磁盘已满");
  };
  auto result = applyWith(env(), {a, b}, "0.1.7", kNow, steps);
  ASSERT_FALSE(result.has_value());
  // The saved edit has the same name, 01-a.json, as the backup copy of "old a". The subfolder
  // keeps them apart; in one folder the edit would replace the copy that the undo needs.
  const std::string saved = platform::JoinPath({onlyBackupDir(), kRestoredOverDir, "01-a.json"});
  EXPECT_EQ(result.error().Message(), "写入 " + b.Path + " 失败：磁盘已满；已把之前改过的配置恢复原样；" +
                                          a.Path + " 在写入后又被改动过，改动后的内容已另存为 " + saved);
  EXPECT_EQ(home().Read("a.json"), "old a");
  EXPECT_EQ(home().Read("b.json"), "old b");
  auto kept = platform::ReadFile(saved);
  ASSERT_TRUE(kept.has_value()) << kept.error().Message();
  EXPECT_EQ(*kept, "client a!");
}

// The new bytes of every file whose folder exists are written beside it
// while the backup is made; each takes its place in its turn, after the
// manifest. A file that cannot be staged is written whole in its turn.
TEST_F(ApplyTest, FilesAreStagedBeforeTheirTurnOrWrittenInIt) {
  for (bool stageFails : {false, true}) {
    SCOPED_TRACE(stageFails ? "staging fails" : "staging works");
    freshHome();
    std::vector<FileChange> plan = {file("a.json", Mode::Merge, "old a", "new a"),
                                    var("URL", Mode::Create, std::nullopt, "http://new"),
                                    file("new/b.json", Mode::Create, std::nullopt, "new b")};
    ApplySteps steps;
    // Left alone, steps.stage keeps its default, the real staging. The text of this failure turns
    // up nowhere below, because the run must succeed without staged files.
    if (stageFails)
      steps.stage = [](const Env&, const FileChange&) -> core::Result<StagedFile> {
        return core::Fail("不行");
      };
    std::vector<std::string> seen;
    steps.write = [&](const Env& e, const FileChange& c, const StagedFile* staged) {
      // Reading the manifest back at each write shows that it is on disk before the first target
      // changes. A run cut short after that point can still be undone from its folder.
      const bool manifest =
          !onlyBackupDir().empty() &&
          platform::ReadFile(platform::JoinPath({onlyBackupDir(), "manifest.json"})).has_value();
      std::string note = platform::BaseName(c.Path) + (manifest ? " after the manifest" : " too early");
      // The pointer is null for the variable and for a file that was not staged. The bytes are
      // read before writeChange, because the staged file then moves to the target and is gone from
      // this path.
      if (staged) note += ", staged: " + platform::ReadFile(staged->temp).value_or("<missing>");
      seen.push_back(note);
      return writeChange(e, c, staged);
    };
    auto result = applyWith(env(), plan, "0.1.7", kNow, steps);
    ASSERT_TRUE(result.has_value()) << result.error().Message();
    const std::string varName = platform::BaseName(plan[1].Path);
    if (stageFails) {
      EXPECT_EQ(seen, (std::vector<std::string>{"a.json after the manifest", varName + " after the manifest",
                                                "b.json after the manifest"}));
    } else {
      // A file in a folder still to be made is not staged: staging makes none.
      EXPECT_EQ(seen,
                (std::vector<std::string>{"a.json after the manifest, staged: new a",
                                          varName + " after the manifest", "b.json after the manifest"}));
    }
    EXPECT_EQ(home().Read("a.json"), "new a");
    EXPECT_EQ(home().Read("new/b.json"), "new b");
    EXPECT_EQ(varValue(plan[1].EnvName), "http://new");
    for (const auto& [rel, bytes] : testing::SnapshotFiles(home().Path())) {
      EXPECT_FALSE(platform::BaseName(rel).ends_with(".tmp")) << "left behind: " << rel;
    }
  }
}

// The digests for the manifest are made on a thread of their own; one that
// fails there stops the run before any target is written.
TEST_F(ApplyTest, ADigestFailingOnItsThreadStopsTheRun) {
  std::vector<FileChange> plan = {file("a.json", Mode::Merge, "old a", "new a"),
                                  file("b.json", Mode::Create, std::nullopt, "new b")};
  ApplySteps steps;
  // An exception that leaves a thread's function ends the process, so it has to be caught there
  // and its text handed back as an error. Only b.json throws, yet a.json must stay old: all
  // digests are needed before the first write.
  steps.digest = [](const FileChange& c) -> std::string {
    if (c.Path.ends_with("b.json")) throw std::runtime_error("out of memory");
    return afterDigest(c);
  };
  auto result = applyWith(env(), plan, "0.1.7", kNow, steps);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Message(), "计算写入内容的 SHA-256 失败：out of memory");
  EXPECT_EQ(home().Read("a.json"), "old a");
  EXPECT_FALSE(home().Exists("b.json"));
  const std::string dir = onlyBackupDir();
  // The manifest lists a digest for each change, so it is not written when one is missing, and
  // LatestBackup passes over the folder.
  EXPECT_FALSE(platform::ReadFile(platform::JoinPath({dir, "manifest.json"})).has_value());
}

TEST_F(ApplyTest, ATargetThatCannotBeReadBackStopsBeforeWriting) {
  FileChange planned = file("f.json", Mode::Create, std::nullopt, "new");
  ASSERT_TRUE(platform::MakeDirs(planned.Path, 0700));  // a folder appeared in its place
  FileChange other = file("g.json", Mode::Create, std::nullopt, "new");
  // g.json stands first in the plan, so its absence afterwards shows that the later target was
  // read before anything was written.
  auto result = Apply(env(), {other, planned}, "0.1.7", kNow);
  ASSERT_FALSE(result.has_value());
  // A read error is not taken for an absent file, even though the plan is to create f.json and
  // expects nothing there.
  EXPECT_THAT(result.error().Message(), StartsWith("读取 " + planned.Path + " 失败："));
  EXPECT_FALSE(home().Exists("g.json"));
  EXPECT_FALSE(home().Exists(".quelto-setup"));
}

TEST_F(ApplyTest, VariableWithoutStoreUndoesTheEarlierFiles) {
  FileChange created = file(".codex/config.toml", Mode::Create, std::nullopt, "new");
  FileChange merged = file(".claude/settings.json", Mode::Merge, "old", "new");
  // Built by hand because var() makes up a fresh name, while the message below needs a fixed one.
  // Nothing reaches a store, so TearDown has nothing to remove.
  FileChange v;
  v.Kind = ChangeKind::Env;
  v.EnvName = "AGY_LLM_GATEWAY_URL";
  v.Path = EnvDisplayPath(v.EnvName);
  v.Mode = Mode::Create;
  v.After = "http://x";
  // The missing store shows only in the third turn, when both files are written. The undo then has
  // to do both of its jobs: remove the created file and put back the merged one.
  auto result = Apply(env(false), {created, merged, v}, "0.1.7", kNow);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Message(),
            "写入 用户环境变量\\AGY_LLM_GATEWAY_URL "
            "失败：当前环境未提供用户环境变量写入通道；已把之前改过的配置恢复原样");
  EXPECT_FALSE(home().Exists(".codex/config.toml"));
  EXPECT_EQ(home().Read(".claude/settings.json"), "old");
}

TEST_F(ApplyTest, FailedUndoNamesItsProblemsAndTheBackupFolder) {
  // Comes first so that it is written before the file fails. It did not exist before, so its undo
  // is a deletion, which is what the store refuses.
  FileChange v = var("URL", Mode::Create, std::nullopt, "http://new");
  store->failDelete.insert(v.EnvName);
  FileChange broken = file("f.json", Mode::Create, std::nullopt, "new");
  ApplySteps steps;
  steps.write = [](const Env& e, const FileChange& c, const StagedFile* staged) {
    // Wrapped in core::Status so that both returns of the lambda have the same type.
    if (c.Kind == ChangeKind::File) return core::Status(core::Fail("磁盘满了"));
    return writeChange(e, c, staged);
  };
  auto result = applyWith(env(), {v, broken}, "0.1.7", kNow, steps);
  ASSERT_FALSE(result.has_value());
  const std::string dir = onlyBackupDir();
  EXPECT_EQ(result.error().Message(), "写入 " + broken.Path + " 失败：磁盘满了；回滚也失败了：" + v.Path +
                                          "：删除失败 拒绝删除 " + v.EnvName + "（备份在 " + dir + "）");
  // The run is marked restored even though a step of its undo failed, so LatestBackup will not
  // offer it. The folder named in the message is what leads a user to the copies.
  EXPECT_TRUE(manifestOf(dir).Restored);
  EXPECT_EQ(varValue(v.EnvName), "http://new");  // what the undo could not remove stays
}

// Every position of a plan fails in turn, by an injected failure and by a
// real one; each time the run must put everything back exactly.
TEST_F(ApplyTest, AFailedWriteAtAnyPositionPutsEverythingBack) {
  enum class Fault { Injected, Real };
  for (Fault fault : {Fault::Injected, Fault::Real}) {
    // Positions count only the changes that write, which are plan entries 1, 2, 3, 5 and 6. With
    // two kinds of fault this makes ten runs.
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE((fault == Fault::Injected ? "injected, k=" : "real, k=") + std::to_string(k));
      freshHome();

      // A real fault for a file: a name so long that its temporary twin
      // cannot exist; for a variable: a store that refuses it.
      const bool real = fault == Fault::Real;
      auto name = [&](int pos, const std::string& plain) {
        // The 245 characters and the copy with its "02-" (248) stay within 255 bytes. A temporary
        // name such as ".name.quelto-7.tmp" adds at least 14 and reaches 259, so the backup works
        // and only the write fails.
        return real && pos == k ? std::string(245, 'L') : plain;
      };
      std::vector<FileChange> plan = {
          file(".gemini/settings.json", Mode::Unchanged, "{}", "{}"),
          file(".codex/" + name(1, "config.toml"), Mode::Create, std::nullopt, "new config"),
          file(".claude/" + name(2, "settings.json"), Mode::Merge, "old settings", "merged settings"),
          var("URL", Mode::Replace, "http://old", "http://new"),
          file(".pi/agent/settings.json", Mode::Skip, "{//", ""),
          var("KEY", Mode::Create, std::nullopt, "sk-new"),
          file(".pi/agent/" + name(5, "models.json"), Mode::Replace, "old models", "new models"),
      };
      std::vector<FileChange> writing;
      for (const FileChange& c : plan) {
        if (c.Writes()) writing.push_back(c);
      }
      // Done after the plan is built: var() makes the name, and for URL it also stores the old
      // value with Set, which a refusal would block.
      if (real && writing[k - 1].Kind == ChangeKind::Env) store->failSet.insert(writing[k - 1].EnvName);

      const auto files = testing::SnapshotFiles(home().Path());
      std::map<std::string, std::optional<std::string>> vars;
      for (const FileChange& c : writing) {
        if (c.Kind == ChangeKind::Env) vars[c.EnvName] = varValue(c.EnvName);
      }

      int calls = 0;
      ApplySteps steps;
      steps.write = [&](const Env& e, const FileChange& c, const StagedFile* staged) {
        // With k = 3 two changes go through and the third fails untouched. In the real rounds the
        // counter stays at zero and the fault comes from writeChange itself.
        if (!real && ++calls == k) return core::Status(core::Fail("注入的写入失败"));
        return writeChange(e, c, staged);
      };
      auto result = applyWith(env(), plan, "0.1.7", kNow, steps);

      ASSERT_FALSE(result.has_value());
      EXPECT_THAT(result.error().Message(), StartsWith("写入 " + writing[k - 1].Path + " 失败："));
      EXPECT_THAT(result.error().Message(), EndsWith("；已把之前改过的配置恢复原样"));
      // The program's own folder is left out of the comparison, because the backup stays on disk
      // after the undo.
      EXPECT_EQ(testing::SnapshotFiles(home().Path(), ".quelto-setup"), files);
      for (const auto& [var, value] : vars) EXPECT_EQ(varValue(var), value) << var;
      const std::string dir = onlyBackupDir();
      ASSERT_NE(dir, "");
      EXPECT_TRUE(manifestOf(dir).Restored);
      // The manifest is written ahead of the first target, so it lists all five changes even when
      // the first one fails.
      EXPECT_EQ(manifestOf(dir).Entries.size(), writing.size());
      for (const auto& [rel, bytes] : testing::SnapshotFiles(home().Path())) {
        const std::string base = platform::BaseName(rel);
        EXPECT_FALSE(base.find(".quelto-") != std::string::npos && base.ends_with(".tmp"))
            << "left behind: " << rel;
      }
      auto latest = LatestBackup(env());
      // The outer result says that the search worked; the inner optional is empty because the only
      // run there is marked restored.
      ASSERT_TRUE(latest.has_value());
      EXPECT_FALSE(latest->has_value()) << "an undone run is not offered for restoring";

      // The store outlives freshHome(), so the refusal is lifted before the next round.
      store->failSet.clear();
    }
  }
}

}  // namespace
}  // namespace apply
