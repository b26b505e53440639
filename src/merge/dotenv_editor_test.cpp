#include "merge/dotenv_editor.hpp"

#include <gtest/gtest.h>

namespace merge {
namespace {

const gen::KVList kGemini = {
    {"GOOGLE_GEMINI_BASE_URL", "https://relay.example"},
    {"GEMINI_API_KEY", "sk-new"},
    {"GEMINI_MODEL", "gemini-3-pro"},
};

TEST(DotenvAssign, RecognisesAssignmentForms) {
  struct Case {
    std::string line;
    bool ok;
    std::string key;
    bool exported;
    std::string value;  // the line from the value position on
  } cases[] = {
      {"KEY=v", true, "KEY", false, "v"},
      {"  KEY =  v # c", true, "KEY", false, "  v # c"},
      {"export KEY=v", true, "KEY", true, "v"},
      {"\texport\t\tKEY = 'v'", true, "KEY", true, " 'v'"},
      {"export=1", true, "export", false, "1"},
      {"export =1", true, "export", false, "1"},
      {"exportKEY=1", true, "exportKEY", false, "1"},
      {"KEY: value", true, "KEY", false, " value"},
      {"a.b-c_1=", true, "a.b-c_1", false, ""},
      {"KEY:value", false, "", false, ""},
      {"KEY:", false, "", false, ""},
      {"# KEY=v", false, "", false, ""},
      {"", false, "", false, ""},
      {"KEY", false, "", false, ""},
      {"export KEY", false, "", false, ""},
      {"=v", false, "", false, ""},
  };
  for (const auto& c : cases) {
    auto got = parseDotenvAssign(c.line);
    ASSERT_EQ(got.has_value(), c.ok) << c.line;
    if (!got) continue;
    EXPECT_EQ(got->key, c.key) << c.line;
    EXPECT_EQ(got->exported, c.exported) << c.line;
    EXPECT_EQ(c.line.substr(got->valuePos), c.value) << c.line;
  }
}

TEST(DotenvScan, QuotedValuesMaySpanLines) {
  std::vector<std::string> lines = {
      "A=\"one",      // 0: runs to line 2
      "B=inside",     // 1
      "two\"",        // 2
      "C='x\\'y'",    // 3: closed on its line
      "D=`open",      // 4: never closed: only its line
      "E=1",          // 5
      "F=\"esc\\\"",  // 6: the escaped quote does not close...
      "G=\"",         // 7: ...this line's quote does
  };
  auto got = scanDotenv(lines);
  ASSERT_EQ(got.size(), 5u);
  struct Want {
    int start, end;
    std::string key;
  } want[] = {{0, 2, "A"}, {3, 3, "C"}, {4, 4, "D"}, {5, 5, "E"}, {6, 7, "F"}};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].start, want[i].start) << i;
    EXPECT_EQ(got[i].end, want[i].end) << i;
    EXPECT_EQ(got[i].key, want[i].key) << i;
  }
}

TEST(DotenvValue, QuotesOnlyWhenNeeded) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"https://relay.example/v1", "https://relay.example/v1"},
      {"", ""},
      {"a b", "\"a b\""},
      {"x#y", "\"x#y\""},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"a\\nb c", "'a\\nb c'"},
      {"line\nbreak", "'line\nbreak'"},
      {"'\"", "`'\"`"},
      {"'\"`\n\r", "\"''`\\n\\r\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DotenvValue(c.in), c.want) << c.in;
  EXPECT_EQ(dotenvLine(true, "K", "a b"), "export K=\"a b\"");
  EXPECT_EQ(dotenvLine(false, "K", ""), "K=");
}

TEST(MergeDotenv, EmptyFileGetsThePairsInOrder) {
  auto got = MergeDotenv("", kGemini);
  EXPECT_EQ(
      got.Text,
      "GOOGLE_GEMINI_BASE_URL=https://relay.example\nGEMINI_API_KEY=sk-new\nGEMINI_MODEL=gemini-3-pro\n");
  EXPECT_TRUE(got.Notes.empty());
}

TEST(MergeDotenv, ReplacesInPlaceAndKeepsEverythingElse) {
  const std::string present =
      "# Gemini CLI\n"
      "export GEMINI_API_KEY=\"sk-old\"  # old key\n"
      "\n"
      "  OTHER = 'keep me' # mine\n"
      "GEMINI_MODEL: gemini-2.5-pro\n"
      "MULTI=\"line one\n"
      "GEMINI_MODEL=not an entry\n"
      "line three\"\n"
      "export PATH_EXTRA=/opt/bin\n"
      "KEY:value\n"
      "GOOGLE_GEMINI_BASE_URL=\"https://old\n"
      "  .example\n"
      "\"\n"
      "tail without newline";
  auto got = MergeDotenv(present, kGemini);
  EXPECT_EQ(got.Text,
            "# Gemini CLI\n"
            "export GEMINI_API_KEY=sk-new\n"
            "\n"
            "  OTHER = 'keep me' # mine\n"
            "GEMINI_MODEL=gemini-3-pro\n"
            "MULTI=\"line one\n"
            "GEMINI_MODEL=not an entry\n"
            "line three\"\n"
            "export PATH_EXTRA=/opt/bin\n"
            "KEY:value\n"
            "GOOGLE_GEMINI_BASE_URL=https://relay.example\n"
            "tail without newline\n");
  EXPECT_TRUE(got.Notes.empty());
  EXPECT_EQ(MergeDotenv(got.Text, kGemini).Text, got.Text);
}

TEST(MergeDotenv, KeepsOnlyTheFirstOfRepeatedVariables) {
  auto got = MergeDotenv(
      "GEMINI_MODEL=a\nX=1\nGEMINI_API_KEY=k1\ngemini_model=lower\nGEMINI_MODEL=b\nGEMINI_API_KEY=k2\n"
      "GEMINI_MODEL=c\n",
      kGemini);
  EXPECT_EQ(got.Text,
            "GEMINI_MODEL=gemini-3-pro\nX=1\nGEMINI_API_KEY=sk-new\ngemini_model=lower\n"
            "GOOGLE_GEMINI_BASE_URL=https://relay.example\n");
  ASSERT_EQ(got.Notes.size(), 1u);
  EXPECT_EQ(got.Notes[0],
            "删除了重复出现的 GEMINI_MODEL、GEMINI_API_KEY（只保留第一处，否则后面的旧值会顶掉新值）");
  auto again = MergeDotenv(got.Text, kGemini);
  EXPECT_EQ(again.Text, got.Text);
  EXPECT_TRUE(again.Notes.empty());
}

TEST(MergeDotenv, LineFeedOnlyTextsKeepTheirBlankLine) {
  EXPECT_EQ(MergeDotenv("\n", {{"K", "v"}}).Text, "\nK=v\n");
  EXPECT_EQ(MergeDotenv("A=1", {{"K", "a b"}}).Text, "A=1\nK=\"a b\"\n");
  EXPECT_EQ(MergeDotenv("K=old\n\n", {{"K", ""}}).Text, "K=\n\n");
}

}  // namespace
}  // namespace merge
