// ChangeDiff: what "查看改动" shows for each kind of change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api/key_text.hpp"
#include "app/app_fixture_test.hpp"

namespace app {
namespace {

using testing::Fixture;
using ::testing::HasSubstr;
using testing::kKey;
using ::testing::Not;

// Plan paths are full paths under the throwaway home, so a file is found by the end of its path,
// and the first match wins. A file absent from the plan gives -1, which ChangeDiff answers with an
// error, so the caller's check of ok fails.
int indexOf(const PrepareView& v, const std::string& fileName) {
  for (size_t i = 0; i < v.changes.size(); ++i) {
    if (v.changes[i].path.ends_with(fileName)) return static_cast<int>(i);
  }
  return -1;
}

// Puts each diff line on its own line behind its op mark, so one substring search covers both the
// marks and the text.
std::string joined(const ChangeDiffView& d) {
  std::string out;
  for (const auto& l : d.lines) out += l.op + l.text + "\n";
  return out;
}

TEST(AppChangeDiff, EachModeShowsWhatItWritesTheKeyMasked) {
  Fixture f;
  f.Start("openai");
  std::string mine = "# mine\nmodel = \"o3\"\n";
  // Thirty untouched lines make a run long enough to fold. "# note 10" lies well away from both
  // ends of it, so it must be missing from the diff.
  for (int i = 0; i < 30; ++i) mine += "# note " + std::to_string(i) + "\n";
  f.sys.home.Write(".codex/config.toml", mine);
  f.sys.home.Write(".codex/auth.json",
                   "{\"auth_mode\": \"chatgpt\", \"id_token\": \"eyJhbGciOi.old.login.token\"}\n");
  // Without a plan even index 0 is refused, and with a different message from the one for a bad
  // index.
  EXPECT_EQ(f.A().ChangeDiff(0).error, "请先生成配置");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  PrepareView plan = f.A().Prepare({"codex"}, "default", "");
  ASSERT_TRUE(plan.ok) << plan.error;

  // A merge: a line diff, our lines added, the user's kept, long runs folded.
  ChangeDiffView config = f.A().ChangeDiff(indexOf(plan, "config.toml"));
  ASSERT_TRUE(config.ok) << config.error;
  EXPECT_EQ(config.mode, "merge");
  const std::string diff = joined(config);
  EXPECT_THAT(diff, HasSubstr("+"));
  EXPECT_THAT(diff, HasSubstr(f.relay.BaseURL("default")));
  EXPECT_THAT(diff, HasSubstr("行没有改动）"));
  EXPECT_THAT(diff, Not(HasSubstr("# note 10"))) << "the middle of the unchanged run is folded";
  // A merge is shown through its lines, so the whole-text field stays empty.
  EXPECT_EQ(config.before, "");

  // A replace: old and new text, the key masked.
  ChangeDiffView auth = f.A().ChangeDiff(indexOf(plan, "auth.json"));
  ASSERT_TRUE(auth.ok) << auth.error;
  EXPECT_EQ(auth.mode, "replace");
  EXPECT_THAT(auth.before, HasSubstr("chatgpt"));
  EXPECT_THAT(auth.before, Not(HasSubstr("old.login"))) << "the replaced login's token is masked too";
  EXPECT_THAT(auth.after, HasSubstr(api::MaskKey(kKey)));
  EXPECT_THAT(auth.after, Not(HasSubstr(kKey)));

  // A created catalog is cut like the printed plan's.
  ChangeDiffView catalog = f.A().ChangeDiff(indexOf(plan, "codex-models.json"));
  ASSERT_TRUE(catalog.ok) << catalog.error;
  EXPECT_EQ(catalog.mode, "create");
  EXPECT_TRUE(catalog.cut);
  EXPECT_THAT(catalog.after, HasSubstr("字节，省略）"));
  // size() counts UTF-8 bytes, not characters, so the Chinese marker takes more of the 700 than it
  // seems to.
  EXPECT_LT(catalog.after.size(), 700u);

  EXPECT_EQ(f.A().ChangeDiff(-1).error, "没有这一项改动");
  // Valid indexes run from 0 to size() - 1, so -1 and size() are the nearest wrong ones on each
  // side.
  EXPECT_EQ(f.A().ChangeDiff(static_cast<int>(plan.changes.size())).error, "没有这一项改动");
}

}  // namespace
}  // namespace app
