/*
 * Checks the dotenv editor from its parts up: line recognition and value quoting alone, then whole
 * merges compared byte for byte with the expected text. Texts where a quote or a line break could
 * shift a neighbouring assignment are also read back through ReadDotenv, so that editing and
 * reading are held to the same splitting. Several merges run again on their own output, which must
 * come back unchanged.
 */
#include "merge/dotenv_editor.hpp"

#include <gtest/gtest.h>

#include "merge/dotenv_reader.hpp"

namespace merge {
namespace {

// The order counts: names missing from a text are appended in it. All three values can stand bare.
const gen::KVList kGemini = {
    {"GOOGLE_GEMINI_BASE_URL", "https://relay.example"},
    {"GEMINI_API_KEY", "sk-new"},
    {"GEMINI_MODEL", "gemini-3-pro"},
};

// The value position lies just after the separator, blanks included: 7 for `  KEY =  v # c`. A
// colon separates only with a blank after it, so `KEY:value` is refused. `export` is a prefix only
// when a blank and then a name follow; in `export =1` it is the name itself.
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
    // A wrong verdict ends the test here, so an empty result past this point is one the case
    // expects.
    ASSERT_EQ(got.has_value(), c.ok) << c.line;
    if (!got) continue;
    EXPECT_EQ(got->key, c.key) << c.line;
    EXPECT_EQ(got->exported, c.exported) << c.line;
    EXPECT_EQ(c.line.substr(got->valuePos), c.value) << c.line;
  }
}

// Double quotes are tried first, then single quotes, then backticks. A value holding a backslash
// and an n skips double quotes, in which the loader would turn the two into a line break. With all
// three quote kinds present none fits: the expected form is double quoted, with the inner double
// quote turned into a single one and the line breaks written as \n and \r.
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
  // Alone, an empty value is just `K=`; a merge writes `K=""` when a quoted line follows.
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
  // Each line of ours has another old form: exported with a comment, with a colon, and quoted over
  // three lines that shrink to one. The comment after the old key goes with its line, while the
  // unterminated last line gains a line feed.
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

// The loader lets the last assignment win, so a leftover `GEMINI_MODEL=c` would undo the new
// value. `gemini_model` is another variable, as names are case-sensitive.
TEST(MergeDotenv, KeepsOnlyTheFirstOfRepeatedVariables) {
  auto got = MergeDotenv(
      "GEMINI_MODEL=a\nX=1\nGEMINI_API_KEY=k1\ngemini_model=lower\nGEMINI_MODEL=b\nGEMINI_API_KEY=k2\n"
      "GEMINI_MODEL=c\n",
      kGemini);
  EXPECT_EQ(got.text,
            "GEMINI_MODEL=gemini-3-pro\nX=1\nGEMINI_API_KEY=sk-new\ngemini_model=lower\n"
            "GOOGLE_GEMINI_BASE_URL=https://relay.example\n");
  ASSERT_EQ(got.notes.size(), 1u);
  // One note covers both names, each given once although GEMINI_MODEL lost two lines, in the order
  // of the text and not of kGemini.
  EXPECT_EQ(got.notes[0],
            "删除了重复出现的 GEMINI_MODEL、GEMINI_API_KEY（只保留第一处，否则后面的旧值会顶掉新值）");
  auto again = MergeDotenv(got.text, kGemini);
  EXPECT_EQ(again.text, got.text);
  EXPECT_TRUE(again.notes.empty());
}

TEST(MergeDotenv, AValueEndingInABackslashReadsBackOnTheNextRun) {
  const gen::KVList model = {{"GEMINI_MODEL", "my model\\"}};
  // These lines hold double quotes on purpose: a quoted value whose closing quote is escaped by
  // its last backslash would look for its end among them.
  const std::string rest = "OTHER=1\nNAME=\"x\"\nMULTI=\"\nline\n\"\n";
  auto first = MergeDotenv("GEMINI_MODEL=old\n" + rest, model);
  EXPECT_EQ(first.text, "GEMINI_MODEL=my model\\\n" + rest);
  EXPECT_EQ(MergeDotenv(first.text, model).text, first.text);
  // A file written quoted by an earlier version keeps its other lines.
  auto old = MergeDotenv("GEMINI_MODEL=\"my model\\\"\n" + rest, model);
  // The reader first tries the quote opening NAME's value as the end of the old one, but `x`
  // follows it. It then falls back to the escaped quote, which ends its line, so only the first
  // line is replaced.
  EXPECT_EQ(old.text, first.text);
  EXPECT_TRUE(old.notes.empty());
}

TEST(MergeDotenv, LineFeedOnlyTextsKeepTheirBlankLine) {
  EXPECT_EQ(MergeDotenv("\n", {{"K", "v"}}).text, "\nK=v\n");
  EXPECT_EQ(MergeDotenv("A=1", {{"K", "a b"}}).text, "A=1\nK=\"a b\"\n");
  EXPECT_EQ(MergeDotenv("K=old\n\n", {{"K", ""}}).text, "K=\n\n");
}

// What the loader reads from the merged text: the old variables, ours set.
void expectReadsAsMeant(const std::string& present, const NotedText& got, const gen::KVList& pairs) {
  // Starting from what the loader read before, not from the lines, leaves out what was only part
  // of a value: `OTHER=x` inside the old GEMINI_API_KEY is not expected back as a variable.
  auto want = DotenvVariables(ReadDotenv(present));
  for (const auto& kv : pairs) want[kv.Key] = kv.Value;
  EXPECT_EQ(DotenvVariables(ReadDotenv(got.text)), want) << present;
}

// One of our names inside another variable's value does not count as set, so it is appended as
// well. Line numbers in the notes start at 1. `GEMINI_MODEL:` before a line break takes `OTHER=1`
// as its value, hence both lines go; after an unclosed quote OTHER stays. A replaced line keeps
// its own CR LF, while appended lines end in LF.
TEST(MergeDotenv, LinesInsideAQuotedValueAreNeverEdited) {
  struct Case {
    std::string name, present, want;
    std::vector<std::string> notes;
  } cases[] = {
      {"one of ours inside another value",
       "NOTE=\"first line\nGEMINI_API_KEY=inside-quotes\"\n",
       "NOTE=\"first line\nGEMINI_API_KEY=inside-quotes\"\n"
       "GOOGLE_GEMINI_BASE_URL=https://relay.example\nGEMINI_API_KEY=sk-new\nGEMINI_MODEL=gemini-3-pro\n",
       {"第 1–2 行在同一个引号里，Gemini CLI 会把它们读成 NOTE 的值"}},
      {"a help text naming our variable",
       "# mine\nHELP=\"To use another account, put\nGEMINI_API_KEY=your-other-key\nin this file.\"\n"
       "GEMINI_MODEL=old\n",
       "# mine\nHELP=\"To use another account, put\nGEMINI_API_KEY=your-other-key\nin this file.\"\n"
       "GEMINI_MODEL=gemini-3-pro\nGOOGLE_GEMINI_BASE_URL=https://relay.example\nGEMINI_API_KEY=sk-new\n",
       {"第 2–4 行在同一个引号里，Gemini CLI 会把它们读成 HELP 的值"}},
      {"ours takes in a line: the whole value goes",
       "GEMINI_API_KEY=\"old\nOTHER=x\"\nKEEP=1\n",
       "GEMINI_API_KEY=sk-new\nKEEP=1\nGOOGLE_GEMINI_BASE_URL=https://"
       "relay.example\nGEMINI_MODEL=gemini-3-pro\n",
       {"第 1–2 行在同一个引号里，Gemini CLI 会把它们读成 GEMINI_API_KEY 的值，这几行已一起换成新的设置"}},
      {"a comment line inside a value stays, an escaped quote before it",
       "A=\"x\\\" # c\n# comment \"\nGEMINI_MODEL='m'\n",
       "A=\"x\\\" # c\n# comment \"\nGEMINI_MODEL=gemini-3-pro\n"
       "GOOGLE_GEMINI_BASE_URL=https://relay.example\nGEMINI_API_KEY=sk-new\n",
       {}},
      {"a colon and a line break read as one value",
       "GEMINI_MODEL:\nOTHER=1\nNEXT=2\n",
       "GEMINI_MODEL=gemini-3-pro\nNEXT=2\nGOOGLE_GEMINI_BASE_URL=https://"
       "relay.example\nGEMINI_API_KEY=sk-new\n",
       {"第 1–2 行会被 Gemini CLI 一起读成 GEMINI_MODEL 的值，这几行已一起换成新的设置"}},
      {"backticks take in one of ours and then a line of ours",
       "GOOGLE_GEMINI_BASE_URL=`first\nGEMINI_API_KEY=say \"hi\"\nlast`\nOTHER=C:\\path\\\n",
       "GOOGLE_GEMINI_BASE_URL=https://"
       "relay.example\nOTHER=C:\\path\\\nGEMINI_API_KEY=sk-new\nGEMINI_MODEL=gemini-3-pro\n",
       {"第 1–3 行在同一个引号里，Gemini CLI 会把它们读成 GOOGLE_GEMINI_BASE_URL "
        "的值，这几行已一起换成新的设置"}},
      {"an unclosed quote keeps to its line",
       "GEMINI_MODEL=\"gemini\nOTHER=1\n",
       "GEMINI_MODEL=gemini-3-pro\nOTHER=1\nGOOGLE_GEMINI_BASE_URL=https://"
       "relay.example\nGEMINI_API_KEY=sk-new\n",
       {}},
      {"CR LF and lone CR lines are cut where the loader cuts them",
       "A=1\rGEMINI_MODEL=old\r\nB=2\r\n",
       "A=1\rGEMINI_MODEL=gemini-3-pro\r\nB=2\r\n"
       "GOOGLE_GEMINI_BASE_URL=https://relay.example\nGEMINI_API_KEY=sk-new\n",
       {}},
  };
  for (const auto& c : cases) {
    auto got = MergeDotenv(c.present, kGemini);
    EXPECT_EQ(got.text, c.want) << c.name;
    EXPECT_EQ(got.notes, c.notes) << c.name;
    expectReadsAsMeant(c.present, got, kGemini);
  }
}

// For the second case, `GEMINI_MODEL="# m"` would offer its first quote as the end of NOTE's
// value, with `# m"` passing as a comment after it. NOTE would then read as two lines and
// GEMINI_MODEL would be lost.
TEST(MergeDotenv, AWrittenLineLeavesTheLinesAroundItAsTheyRead) {
  struct Case {
    std::string name, present;
    gen::KVList pairs;
    std::string want;
  } cases[] = {
      // Bare, the empty value would take the quoted line after it.
      {"an empty value before a quoted line", "K=old\n\"q\"\n", {{"K", ""}}, "K=\"\"\n\"q\"\n"},
      // In double quotes, the value would close the unclosed quote above it.
      {"a quote of ours after an unclosed one",
       "NOTE=\"open\nGEMINI_MODEL=x\n",
       {{"GEMINI_MODEL", "# m"}},
       "NOTE=\"open\nGEMINI_MODEL='# m'\n"},
  };
  for (const auto& c : cases) {
    auto got = MergeDotenv(c.present, c.pairs);
    EXPECT_EQ(got.text, c.want) << c.name;
    EXPECT_TRUE(got.notes.empty()) << c.name;
    expectReadsAsMeant(c.present, got, c.pairs);
  }
}

TEST(MergeDotenv, WhatCannotReadRightIsNamedAndOursStillRead) {
  // `FOO:` takes the line after it as its value once a line break follows
  // it: our lines go before it, and FOO, now empty, is named.
  const std::string present = "GEMINI_MODEL=old\nFOO:";
  auto got = MergeDotenv(present, kGemini);
  EXPECT_EQ(got.text,
            "GEMINI_MODEL=gemini-3-pro\nGOOGLE_GEMINI_BASE_URL=https://"
            "relay.example\nGEMINI_API_KEY=sk-new\nFOO:\n");
  EXPECT_EQ(got.notes, std::vector<std::string>{
                           "按 Gemini CLI 的读法检查，写入后 FOO 读出来和预期不一致，请打开文件核对"});
  // expectReadsAsMeant would fail here: `FOO:` at the very end of a text is no assignment, but
  // with a line feed after it FOO exists and is empty. Only our names are compared.
  auto read = DotenvVariables(ReadDotenv(got.text));
  for (const auto& kv : kGemini) EXPECT_EQ(read[kv.Key], kv.Value);
}

// The removed copy passes its `export` on to the first place. `K=inside` belongs to A's value, so
// it is neither a repeat nor touched.
TEST(MergeDotenv, RepeatsGoAndAnExportedCopyKeepsTheLineExported) {
  auto got = MergeDotenv("K=1\nA=\"x\nK=inside\"\nexport K=2\n", {{"K", "v"}});
  EXPECT_EQ(got.text, "export K=v\nA=\"x\nK=inside\"\n");
  EXPECT_EQ(got.notes.back(), "删除了重复出现的 K（只保留第一处，否则后面的旧值会顶掉新值）");
}

}  // namespace
}  // namespace merge
