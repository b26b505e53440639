// The write path's promise with a fault at every file-system call: each call
// of a whole apply and of a whole restore is made to fail, and in a second
// pass the process is "killed" there (that call and every later one leave
// the disk alone). Each time everything is put back or everything written,
// no temporary file is left, and the manifest tells the truth: the next run
// (a restore through the system's own writes) brings back exactly the
// files as they were before the apply, without saving anything as a later
// edit of the user's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apply/apply.hpp"
#include "apply/apply_fakes_test.hpp"
#include "apply/backup.hpp"
#include "apply/fault_writes_test.hpp"
#include "apply/leftovers.hpp"
#include "apply/restore.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

using ::testing::IsEmpty;
using Files = std::map<std::string, std::string>;

const core::TimePoint kNow = core::TimePoint(std::chrono::seconds(1740809109));

// A home with a plan that merges into two files, creates one beside them
// and one in a folder that does not exist yet.
struct Home {
  testsupport::TempDir dir;
  std::vector<FileChange> plan;

  Home() {
    add(".codex/config.toml", "model = \"a\"\n", "model = \"b\"\n");
    add(".codex/auth.json", std::nullopt, "{\"OPENAI_API_KEY\": \"sk-test\"}\n");
    add(".claude/settings.json", "{}\n", "{\"env\": {}}\n");
    add(".gemini/.env", std::nullopt, "GEMINI_API_KEY=sk-test\n");
  }

  Env env(std::shared_ptr<const platform::FileWrites> writes = nullptr) const {
    Env e;
    e.Home = dir.Str();
    e.Writes = std::move(writes);
    return e;
  }
  // The clients' files: everything but the program's own folder.
  Files clientFiles() const { return testing::SnapshotFiles(dir.Path(), ".quelto-setup"); }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const FileChange& c : plan) out.push_back(c.Path);
    return out;
  }

 private:
  void add(const std::string& rel, const std::optional<std::string>& before, const std::string& after) {
    FileChange c;
    c.Path = platform::JoinPath({dir.Str(), rel});
    c.Label = rel;
    c.Client = "codex";
    c.Mode = before ? Mode::Merge : Mode::Create;
    c.Existed = before.has_value();
    if (before) {
      dir.Write(rel, *before);
      c.Before = *before;
    }
    c.After = after;
    plan.push_back(std::move(c));
  }
};

// Temporary files anywhere below the home, the program's folder included.
std::vector<std::string> tempsIn(const Home& home) {
  std::vector<std::string> found;
  for (const auto& [rel, bytes] : testing::SnapshotFiles(home.dir.Path())) {
    if (IsLeftoverTempName(platform::BaseName(rel))) found.push_back(rel);
  }
  return found;
}

// The next run after a faulty one: it clears what a killed run left beside
// the targets (as every apply does first) and restores the newest backup.
// Afterwards the clients' files must be as before the apply.
void nextRunPutsBack(const Home& home, const Files& before) {
  removeLeftoverTemps(testing::SystemWrites(), home.targets());
  auto restored = Restore(home.env());
  if (restored) {
    EXPECT_THAT(restored->KeptEdits, IsEmpty());
  } else {
    EXPECT_EQ(restored.error().Message(), "没有可以恢复的备份");
  }
  EXPECT_EQ(home.clientFiles(), before);
  EXPECT_THAT(tempsIn(home), IsEmpty());
}

struct Fault {
  const char* name;
  bool kill;
};

class WriteFaults : public ::testing::TestWithParam<Fault> {
 protected:
  // The clients' files before and after a clean apply.
  void SetUp() override {
    Home clean;
    before_ = clean.clientFiles();
    ASSERT_TRUE(Apply(clean.env(), clean.plan, "0.1.7", kNow).has_value());
    after_ = clean.clientFiles();
  }
  Files before_, after_;
};

TEST_P(WriteFaults, AtEveryCallOfAnApply) {
  const bool kill = GetParam().kill;
  for (int n = 1;; ++n) {
    Home home;
    auto writes = std::make_shared<testing::FaultyWrites>(n, kill);
    auto result = Apply(home.env(writes), home.plan, "0.1.7", kNow);
    if (writes->Calls() < n) {
      // Past the last call: the run was not disturbed.
      ASSERT_TRUE(result.has_value()) << result.error().Message();
      EXPECT_EQ(home.clientFiles(), after_);
      EXPECT_GT(n, 10);
      break;
    }
    SCOPED_TRACE("call " + std::to_string(n) + ": " + writes->Call(n));
    if (!kill) {
      EXPECT_EQ(home.clientFiles(), result ? after_ : before_);
      EXPECT_THAT(tempsIn(home), IsEmpty());
    }
    nextRunPutsBack(home, before_);
  }
}

TEST_P(WriteFaults, AtEveryCallOfARestore) {
  const bool kill = GetParam().kill;
  for (int n = 1;; ++n) {
    Home home;
    ASSERT_TRUE(Apply(home.env(), home.plan, "0.1.7", kNow).has_value());
    auto writes = std::make_shared<testing::FaultyWrites>(n, kill);
    auto restored = Restore(home.env(writes));
    if (writes->Calls() < n) {
      ASSERT_TRUE(restored.has_value()) << restored.error().Message();
      EXPECT_EQ(home.clientFiles(), before_);
      EXPECT_GT(n, 5);
      break;
    }
    SCOPED_TRACE("call " + std::to_string(n) + ": " + writes->Call(n));
    if (!kill) {
      if (restored) {
        EXPECT_EQ(home.clientFiles(), before_);
      } else {
        // A restore that failed is offered again.
        EXPECT_TRUE(LatestBackup(home.env()).value_or(std::nullopt).has_value());
      }
      EXPECT_THAT(tempsIn(home), IsEmpty());
    }
    nextRunPutsBack(home, before_);
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystem, WriteFaults,
                         ::testing::Values(Fault{"CallFails", false}, Fault{"ProcessKilled", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apply
