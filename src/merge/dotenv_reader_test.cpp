/*
 * Compares the reader with the loader on texts that a split by lines would get wrong. The first
 * test looks at the final variables, which covers splitting, unquoting and repeated names at once;
 * the second looks at the offsets, which must fit the text as given although the reader works on a
 * copy with its line breaks normalised.
 */
#include "merge/dotenv_reader.hpp"

#include <gtest/gtest.h>

namespace merge {
namespace {

using Vars = std::map<std::string, std::string>;

// Each expectation is what Gemini CLI's loader (npm dotenv 17) gives for the text.
TEST(ReadDotenv, ReadsWhatTheLoaderReads) {
  // In `Q="a"b"` the second quote cannot close the value because `b` follows, so the text is read
  // bare and then loses its outer pair, giving `a"b`. An escaped quote inside a value keeps its
  // backslash.
  struct Case {
    std::string name, text;
    Vars want;
  } cases[] = {
      {"a quoted value takes a line that looks like an assignment",
       "NOTE=\"first line\nGEMINI_API_KEY=inside-quotes\"\n",
       {{"NOTE", "first line\nGEMINI_API_KEY=inside-quotes"}}},
      {"and a comment line, up to its closing quote",
       "A=\"x\\\" # c\n# comment \"\nB=1\n",
       {{"A", "x\\\" # c\n# comment "}, {"B", "1"}}},
      {"a colon and a line break take the next line as the value", "KEY:\nBAR=1\n", {{"KEY", "BAR=1"}}},
      {"the name may stand on the line before its equals sign", "KEY\n=v\n", {{"KEY", "v"}}},
      {"an empty value takes a quoted next line", "E=\n\"q\"\nB=1", {{"E", "q"}, {"B", "1"}}},
      {"an empty value before an assignment stays empty", "E=\nF=\"x\"\n", {{"E", ""}, {"F", "x"}}},
      {"export, blanks and a comment", "export\tK = 'v' # c\n", {{"K", "v"}}},
      {"backticks run over lines", "M=`a\nb`\n", {{"M", "a\nb"}}},
      {"only double quotes expand \\n", "D=\"a\\nb\"\nS='a\\nb'\n", {{"D", "a\nb"}, {"S", "a\\nb"}}},
      {"an escaped quote ending the line closes the value when a later quote cannot",
       "A=\"a\\\"\nB=\"b\"\n",
       {{"A", "a\\"}, {"B", "b"}}},
      {"a quote that never closes reads as a bare value",
       "Q=\"open # c\nR=1\n",
       {{"Q", "\"open"}, {"R", "1"}}},
      {"text after the closing quote makes it bare", "Q=\"a\"b\"\n", {{"Q", "a\"b"}}},
      {"a bare value ends at #", "A=x#y\n", {{"A", "x"}}},
      {"lone CR and CR LF end lines", "A=1\rB=2\r\nC=3", {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
      {"non-ASCII blanks are trimmed", "U=\u00a0v\u00a0\n", {{"U", "v"}}},
      {"the last of a repeated name wins", "K=1\nK=2\n", {{"K", "2"}}},
      {"comments, blanks and other text are no assignments", "# K=1\n\n  \nKEY:value\nplain words\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DotenvVariables(ReadDotenv(c.text)), c.want) << c.name;
}

TEST(ReadDotenv, SpansRunFromTheNameLineToTheValueLine) {
  const std::string text = "# top\r\n  export A='one\r\ntwo'  # c\r\n# after\r\nB=2";
  auto reads = ReadDotenv(text);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_TRUE(reads[0].exported);
  EXPECT_TRUE(reads[0].quoted);
  // The span starts at byte 7, after `# top` and its CR LF, and takes in the indentation, the
  // inner CR LF and the trailing comment, but not the final line break.
  EXPECT_EQ(text.substr(reads[0].begin, reads[0].end - reads[0].begin), "  export A='one\r\ntwo'  # c");
  EXPECT_FALSE(reads[1].quoted);
  // With no line break after it, the last span ends at the size of the text.
  EXPECT_EQ(text.substr(reads[1].begin, reads[1].end - reads[1].begin), "B=2");
}

}  // namespace
}  // namespace merge
