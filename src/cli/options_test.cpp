/*
 * Pins down how ParseOptions turns an argument list into a ParseResult. One table holds accepted
 * spellings and compares selected fields, another holds help and error cases and compares status
 * and message, and two further tests cover the mapping of options to fields and the record of
 * whether a key was given. Each row is parsed on its own, so rows share no state and their order
 * does not matter.
 */
#include "cli/options.hpp"

#include <gtest/gtest.h>

namespace cli {
namespace {

using Status = ParseResult::Status;

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  // Checked fields of the parsed options.
  bool apply;
  std::string key;
  std::string home;
  // True in the rows that leave the option out, because it defaults to on, while apply defaults to
  // off.
  bool onboarding;
};

TEST(ParseOptions, AcceptedForms) {
  // Parsing ends at the first non-option, so in {"--apply", "false", "--key", "k"} the word
  // "false" stops it and the key stays empty. Only the first "=" splits an argument:
  // "--key=sk-a=b" gives the value "sk-a=b".
  const ParseCase cases[] = {
      {"nothing", {}, false, "", "", true},
      {"two hyphens", {"--apply"}, true, "", "", true},
      {"one hyphen", {"-apply", "-key", "k"}, true, "k", "", true},
      {"bool value after =", {"--apply=true", "--onboarding=false"}, true, "", "", false},
      {"bool value other spellings", {"--apply=1", "-onboarding=F"}, true, "", "", false},
      {"bool takes no next argument", {"--apply", "false", "--key", "k"}, true, "", "", true},
      {"text after =", {"--key=sk-a=b"}, false, "sk-a=b", "", true},
      {"text as next argument", {"--home", "/tmp/h", "--key", "k"}, false, "k", "/tmp/h", true},
      {"next argument taken even if it looks like an option",
       {"--key", "--apply"},
       false,
       "--apply",
       "",
       true},
      {"stops at the first non-option", {"--key", "k", "extra", "--apply"}, false, "k", "", true},
      {"stops after --", {"--key", "k", "--", "--apply"}, false, "k", "", true},
      {"a lone hyphen is not an option", {"-", "--apply"}, false, "", "", true},
      {"last one wins", {"--key", "a", "--key=b", "--apply", "--apply=false"}, false, "b", "", true},
  };
  for (const auto& c : cases) {
    ParseResult r = ParseOptions(c.args);
    // A failed parse ends the whole test here, so later rows are not reached.
    ASSERT_EQ(r.status, Status::Ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.options.apply, c.apply) << c.name;
    EXPECT_EQ(r.options.key, c.key) << c.name;
    EXPECT_EQ(r.options.home, c.home) << c.name;
    EXPECT_EQ(r.options.onboarding, c.onboarding) << c.name;
  }
}

TEST(ParseOptions, EveryOptionReachesItsField) {
  ParseResult r = ParseOptions({"--dry-run", "--apply", "--restore", "--home=h", "--key=k", "--platform=p",
                                "--model=m", "--base=b", "--line=l", "--catalog=c", "--offline",
                                "--clients=x,y", "--onboarding=false", "--show-key"});
  ASSERT_EQ(r.status, Status::Ok) << r.error;
  const Options& o = r.options;
  EXPECT_TRUE(o.apply && o.restore && o.offline && o.showKey);
  EXPECT_FALSE(o.onboarding);
  // Every text option was given a different value, so two swapped fields would change the order of
  // the joined letters.
  EXPECT_EQ(o.home + o.key + o.platform + o.model + o.base + o.line + o.catalog + o.clients, "hkpmblcx,y");
}

// An empty key and an absent one look the same in the key field; Run falls back to the
// environment's key only when keyGiven is false.
TEST(ParseOptions, RecordsWhetherTheKeyWasGiven) {
  EXPECT_FALSE(ParseOptions({"--apply"}).options.keyGiven);
  ParseResult empty = ParseOptions({"--key="});
  EXPECT_TRUE(empty.options.keyGiven);
  EXPECT_EQ(empty.options.key, "");
}

TEST(ParseOptions, HelpAndErrors) {
  struct Case {
    std::vector<std::string> args;
    Status status;
    std::string error;
  };
  // Arguments are read left to right and the first help or error decides: "-h" before "--nope"
  // gives help, the reverse an error.
  const Case cases[] = {
      {{"-h"}, Status::Help, ""},
      {{"-help"}, Status::Help, ""},
      {{"--help"}, Status::Help, ""},
      {{"--apply", "-h", "--nope"}, Status::Help, ""},
      {{"--nope"}, Status::Error, "未知选项 --nope"},
      {{"-Apply=1"}, Status::Error, "未知选项 -Apply"},
      {{"--nope", "-h"}, Status::Error, "未知选项 --nope"},
      {{"--key"}, Status::Error, "选项 --key 缺少值"},
      {{"--apply", "-home"}, Status::Error, "选项 -home 缺少值"},
      {{"--apply=yes"}, Status::Error, "选项 --apply 的值只能是 true 或 false，收到 \"yes\""},
      {{"---apply"}, Status::Error, "选项格式错误 ---apply"},
      {{"-=x"}, Status::Error, "选项格式错误 -=x"},
  };
  for (const auto& c : cases) {
    ParseResult r = ParseOptions(c.args);
    // The first argument serves as the label, so no row may have an empty list.
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.error, c.error) << c.args[0];
  }
}

}  // namespace
}  // namespace cli
