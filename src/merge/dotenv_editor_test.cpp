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

TEST(DotenvScan, QuotedValuesEndWhereAReaderEndsThem) {
  struct Entry {
    int start, end;
    std::string key;
    bool operator==(const Entry&) const = default;
  };
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::vector<Entry> want;
  } cases[] = {
      {"a value over three lines", {"A=\"one", "  two", "three\"", "C=1"}, {{0, 2, "A"}, {3, 3, "C"}}},
      {"an assignment is never part of a value",
       {"A=\"one", "B=inside", "two\"", "C=1"},
       {{0, 0, "A"}, {1, 1, "B"}, {3, 3, "C"}}},
      {"closed on its line, an escaped quote inside", {"C='x\\'y'", "D=2"}, {{0, 0, "C"}, {1, 1, "D"}}},
      {"never closed: only its line", {"D=`open", "E=1"}, {{0, 0, "D"}, {1, 1, "E"}}},
      {"an escaped quote ending the line ends the value",
       {"F=\"esc\\\"", "\"", "G=\"\\\" # c", "H=1"},
       {{0, 0, "F"}, {2, 2, "G"}, {3, 3, "H"}}},
      {"a later close after an escaped quote", {"F=\"a\\\"b", "c\"", "H=1"}, {{0, 1, "F"}, {2, 2, "H"}}},
      {"a value ending in a backslash keeps to its line",
       {"GEMINI_MODEL=\"a b\\\"", "OTHER=1", "NAME=\"x\"", "LAST=\"y\""},
       {{0, 0, "GEMINI_MODEL"}, {1, 1, "OTHER"}, {2, 2, "NAME"}, {3, 3, "LAST"}}},
      {"an unterminated quote takes no later line",
       {"GEMINI_MODEL=\"gemini", "OTHER=1", "NAME=x\"", "TAIL='t'"},
       {{0, 0, "GEMINI_MODEL"}, {1, 1, "OTHER"}, {2, 2, "NAME"}, {3, 3, "TAIL"}}},
      {"nor a comment line",
       {"GEMINI_MODEL='gemini", "# it's", "x'", "TAIL=1"},
       {{0, 0, "GEMINI_MODEL"}, {3, 3, "TAIL"}}},
      {"a close followed by a comment", {"M=\"a", "b\"  # note", "N=1"}, {{0, 1, "M"}, {2, 2, "N"}}},
      {"text after the first quote: unterminated", {"M='a", "b'c", "N='n'"}, {{0, 0, "M"}, {2, 2, "N"}}},
  };
  for (const auto& c : cases) {
    std::vector<Entry> got;
    for (const auto& e : scanDotenv(c.lines)) got.push_back({e.start, e.end, e.key});
    EXPECT_EQ(got, c.want) << c.name;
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
      {"x\\", "x\\"},
      {"a b\\", "a b\\"},  // bare: in quotes the backslash would escape the closing one
      {"say \"hi\" \\", "say \"hi\" \\"},
      {" lead\\", "\" lead\\\""},  // a bare form would lose the blank
  };
  for (const auto& c : cases) EXPECT_EQ(DotenvValue(c.in), c.want) << c.in;
  EXPECT_EQ(dotenvLine(true, "K", "a b"), "export K=\"a b\"");
  EXPECT_EQ(dotenvLine(false, "K", ""), "K=");
}

TEST(MergeDotenv, EmptyFileGetsThePairsInOrder) {
  auto got = MergeDotenv("", kGemini);
  EXPECT_EQ(
      got.text,
      "GOOGLE_GEMINI_BASE_URL=https://relay.example\nGEMINI_API_KEY=sk-new\nGEMINI_MODEL=gemini-3-pro\n");
  EXPECT_TRUE(got.notes.empty());
}

TEST(MergeDotenv, ReplacesInPlaceAndKeepsEverythingElse) {
  const std::string present =
      "# Gemini CLI\n"
      "export GEMINI_API_KEY=\"sk-old\"  # old key\n"
      "\n"
      "  OTHER = 'keep me' # mine\n"
      "GEMINI_MODEL: gemini-2.5-pro\n"
      "MULTI=\"line one\n"
      "GEMINI_MODEL mentioned inside\n"
      "line three\"\n"
      "export PATH_EXTRA=/opt/bin\n"
      "KEY:value\n"
      "GOOGLE_GEMINI_BASE_URL=\"https://old\n"
      "  .example\n"
      "\"\n"
      "tail without newline";
  auto got = MergeDotenv(present, kGemini);
  EXPECT_EQ(got.text,
            "# Gemini CLI\n"
            "export GEMINI_API_KEY=sk-new\n"
            "\n"
            "  OTHER = 'keep me' # mine\n"
            "GEMINI_MODEL=gemini-3-pro\n"
            "MULTI=\"line one\n"
            "GEMINI_MODEL mentioned inside\n"
            "line three\"\n"
            "export PATH_EXTRA=/opt/bin\n"
            "KEY:value\n"
            "GOOGLE_GEMINI_BASE_URL=https://relay.example\n"
            "tail without newline\n");
  EXPECT_TRUE(got.notes.empty());
  EXPECT_EQ(MergeDotenv(got.text, kGemini).text, got.text);
}

TEST(MergeDotenv, KeepsOnlyTheFirstOfRepeatedVariables) {
  auto got = MergeDotenv(
      "GEMINI_MODEL=a\nX=1\nGEMINI_API_KEY=k1\ngemini_model=lower\nGEMINI_MODEL=b\nGEMINI_API_KEY=k2\n"
      "GEMINI_MODEL=c\n",
      kGemini);
  EXPECT_EQ(got.text,
            "GEMINI_MODEL=gemini-3-pro\nX=1\nGEMINI_API_KEY=sk-new\ngemini_model=lower\n"
            "GOOGLE_GEMINI_BASE_URL=https://relay.example\n");
  ASSERT_EQ(got.notes.size(), 1u);
  EXPECT_EQ(got.notes[0],
            "删除了重复出现的 GEMINI_MODEL、GEMINI_API_KEY（只保留第一处，否则后面的旧值会顶掉新值）");
  auto again = MergeDotenv(got.text, kGemini);
  EXPECT_EQ(again.text, got.text);
  EXPECT_TRUE(again.notes.empty());
}

TEST(MergeDotenv, AValueEndingInABackslashReadsBackOnTheNextRun) {
  const gen::KVList model = {{"GEMINI_MODEL", "my model\\"}};
  const std::string rest = "OTHER=1\nNAME=\"x\"\nMULTI=\"\nline\n\"\n";
  auto first = MergeDotenv("GEMINI_MODEL=old\n" + rest, model);
  EXPECT_EQ(first.text, "GEMINI_MODEL=my model\\\n" + rest);
  EXPECT_EQ(MergeDotenv(first.text, model).text, first.text);
  // A file written quoted by an earlier version keeps its other lines.
  auto old = MergeDotenv("GEMINI_MODEL=\"my model\\\"\n" + rest, model);
  EXPECT_EQ(old.text, first.text);
  EXPECT_TRUE(old.notes.empty());
}

TEST(MergeDotenv, LineFeedOnlyTextsKeepTheirBlankLine) {
  EXPECT_EQ(MergeDotenv("\n", {{"K", "v"}}).text, "\nK=v\n");
  EXPECT_EQ(MergeDotenv("A=1", {{"K", "a b"}}).text, "A=1\nK=\"a b\"\n");
  EXPECT_EQ(MergeDotenv("K=old\n\n", {{"K", ""}}).text, "K=\n\n");
}

}  // namespace
}  // namespace merge
