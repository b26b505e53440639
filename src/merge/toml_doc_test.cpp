#include "merge/toml_doc.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace merge {
namespace {

TomlDoc mustParse(std::string_view text) {
  auto doc = parseTomlDoc(text);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().Message());
  return doc ? *doc : TomlDoc{};
}

// The rest begins at the first non-blank after the last part: " a . b ]" gives a, b and "]". A dot
// inside quotes belongs to its part, so 'x.y' is one part. In a literal part a backslash is an
// ordinary character.
TEST(TomlKeyPath, ReadsQuotedBareAndDottedParts) {
  struct Case {
    std::string in;
    std::vector<std::string> parts;
    std::string rest;
  } cases[] = {
      {"a.b = 1", {"a", "b"}, "= 1"},         {"\"a\".b=1", {"a", "b"}, "=1"},
      {" a . b ]", {"a", "b"}, "]"},          {"'x.y'.\"z w\" = 2", {"x.y", "z w"}, "= 2"},
      {R"("q\"t\\" = 3)", {"q\"t\\"}, "= 3"}, {R"("\u0041" = 1)", {"u0041"}, "= 1"},
      {"'C:\\dir' = 1", {"C:\\dir"}, "= 1"},  {"model-2_x=", {"model-2_x"}, "="},
  };
  for (const auto& c : cases) {
    // rest is a view into the text passed in, so that text has to outlive got; a temporary string
    // here would leave it dangling.
    auto got = parseKeyPath(c.in);
    ASSERT_TRUE(got.has_value()) << c.in;
    EXPECT_EQ(got->parts, c.parts) << c.in;
    EXPECT_EQ(got->rest, c.rest) << c.in;
  }
}

// A part counts as empty when its first byte is no bare key character, as with é. In the "esc\"
// case the backslash takes the second quote into the string, so no closing quote is left.
TEST(TomlKeyPath, RejectsEmptyPartsAndOpenQuotes) {
  for (std::string in :
       {"", "  ", "= 1", "a. = 1", "a.", "\"open = 1", "'open = 1", "\"esc\\\" = 1", "é = 1"}) {
    auto got = parseKeyPath(in);
    ASSERT_FALSE(got.has_value()) << in;
    EXPECT_TRUE(got.error().Is(ErrTomlStructure())) << in;
  }
}

TEST(TomlScanValueEnd, FindsTheLastLineOfAValue) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    int want;
  } cases[] = {
      {"single line", {"a = 1", "b = 2"}, 1},
      {"array over lines", {"a = [", "  1, # ] not closing", "  2,", "]", "b = 1"}, 4},
      {"inline table with nesting", {"a = { x = [1,", "2], y = { z = 1 } }", "b = 1"}, 2},
      {"brackets in strings", {"a = \"[{\"", "b = 1"}, 1},
      {"bracket in literal", {"a = ['[', \"]\",", "']']", "c = 1"}, 2},
      {"comment bracket", {"a = 1 # [", "b = 2"}, 1},
      {"basic multi-line", {"a = \"\"\"", "[table]", "x = \"", "\"\"\"", "b = 1"}, 4},
      {"escaped quotes in multi-line", {"a = \"\"\"x\\\"\"\"", "still in \"\"\"", "b = 1"}, 2},
      {"closing quotes plus two", {"a = \"\"\"x", "y\"\"\"\"\"", "b = 1"}, 2},
      {"literal multi-line with quotes", {"a = '''", "it's \"\"\" [", "'''", "b = 1"}, 3},
      {"literal keeps backslash", {"a = '''x\\''' ", "b = 1"}, 1},
      {"empty basic string", {"a = \"\"", "b = 1"}, 1},
      {"string holding a hash", {"a = \"#[\"", "b = 1"}, 1},
  };
  for (const auto& c : cases) {
    std::string_view first = c.lines[0];
    auto got = scanValueEnd(c.lines, 0, first.substr(first.find('=') + 1));
    ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().Message();
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

// An unclosed single-line string is reported at the line holding it, even inside an array that
// began earlier. A value that runs out of lines, including an open multi-line string, is reported
// where it began. start counts from 0 and the message from 1.
TEST(TomlScanValueEnd, ReportsOpenStringsAndEndlessValues) {
  struct Case {
    std::vector<std::string> lines;
    int start;
    std::string message;
  } cases[] = {
      {{"x = 1", "a = \"open", "b = 1"}, 1, "config.toml 结构无法识别: 第 2 行字符串没有闭合"},
      {{"a = [", "'open", "]"}, 0, "config.toml 结构无法识别: 第 2 行字符串没有闭合"},
      {{"a = \"ends with escape\\\""}, 0, "config.toml 结构无法识别: 第 1 行字符串没有闭合"},
      {{"x = 1", "a = [", "1,"}, 1, "config.toml 结构无法识别: 第 2 行开始的值没有结束"},
      {{"a = \"\"\"", "never closed"}, 0, "config.toml 结构无法识别: 第 1 行开始的值没有结束"},
  };
  for (const auto& c : cases) {
    std::string_view first = c.lines[c.start];
    auto got = scanValueEnd(c.lines, c.start, first.substr(first.find('=') + 1));
    ASSERT_FALSE(got.has_value()) << c.message;
    EXPECT_EQ(got.error().Message(), c.message);
    EXPECT_TRUE(got.error().Is(ErrTomlStructure()));
  }
}

TEST(TomlDocParse, GroupsLinesIntoStatements) {
  auto doc = mustParse(
      "# top\n"
      "model = \"a\"\n"
      "\n"
      "[ model_providers . \"OpenAI\" ] # note\n"
      "  base_url = 'x'\n"
      "list = [\n"
      "  1,\n"
      "]\n"
      "[[profiles.list]]\n"
      "name = 1\n");
  const auto& s = doc.stmts();
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0].kind, StmtBlank);
  EXPECT_EQ(s[1].kind, StmtKV);
  EXPECT_EQ(s[1].key, "model");
  EXPECT_EQ(s[1].owner, "");
  EXPECT_EQ(s[3].kind, StmtHeader);
  EXPECT_EQ(s[3].table, "model_providers.OpenAI");
  EXPECT_EQ(s[4].owner, "model_providers.OpenAI");
  EXPECT_EQ(s[5].key, "list");
  EXPECT_EQ(s[5].start, 5);
  EXPECT_EQ(s[5].end, 8);
  EXPECT_TRUE(s[6].isArray);
  EXPECT_EQ(s[6].table, "profiles.list");
  EXPECT_EQ(s[7].owner, "[[profiles.list]]");
}

TEST(TomlDocParse, NamesTheLineItCannotClassify) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"a = 1\nwhat is this\n", "config.toml 结构无法识别: 第 2 行"},
      {"a = 1\n\n[table\n", "config.toml 结构无法识别: 第 3 行"},
      {"[[array]\n", "config.toml 结构无法识别: 第 1 行"},
      {"[]\n", "config.toml 结构无法识别: 第 1 行"},
      {"key 1\n", "config.toml 结构无法识别: 第 1 行"},
      {"a = 1\nb = \"x\n", "config.toml 结构无法识别: 第 2 行字符串没有闭合"},
      {"a = 1\nb = [\n1,\n", "config.toml 结构无法识别: 第 2 行开始的值没有结束"},
  };
  for (const auto& c : cases) {
    auto got = parseTomlDoc(c.text);
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_EQ(got.error().Message(), c.message);
    EXPECT_TRUE(got.error().Is(ErrTomlStructure()));
  }
}

TEST(TomlDocParse, StringRoundTripsLines) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"a = 1", "a = 1\n"},
      {"a = 1\n", "a = 1\n"},
      {"a = 1\n\n\n", "a = 1\n\n\n"},
      {"  # indented\n\tb = 2 # c\n", "  # indented\n\tb = 2 # c\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(mustParse(c.in).String(), c.out) << c.in;
}

using edit = std::function<core::Status(TomlDoc&)>;

TEST(TomlDocEdit, ChangesOnlyTheLinesOfTheEdit) {
  struct Case {
    std::string name, in;
    edit op;
    std::string want;
  } cases[] = {
      {"replace keeps indent, drops comment", "# c\n  model = \"a\"  # mine\nx = 1\n",
       [](TomlDoc& d) { return d.setKey("", "model", "\"b\""); }, "# c\n  model = \"b\"\nx = 1\n"},
      {"replace drops the extra lines of a multi-line value", "model = [\n  \"a\",\n]\nx = 1\n",
       [](TomlDoc& d) { return d.setKey("", "model", "\"b\""); }, "model = \"b\"\nx = 1\n"},
      {"new root key before a header gets an empty line", "a = 1\n[t]\nb = 2\n",
       [](TomlDoc& d) { return d.setKey("", "model", "\"m\""); }, "a = 1\nmodel = \"m\"\n\n[t]\nb = 2\n"},
      {"new root key goes right after the last root key", "a = 1\n# about t\n\n[t]\n",
       [](TomlDoc& d) { return d.setKey("", "model", "\"m\""); }, "a = 1\nmodel = \"m\"\n# about t\n\n[t]\n"},
      {"file that starts with a header", "# only comments\n\n[t]\nb = 2\n",
       [](TomlDoc& d) { return d.setKey("", "model", "\"m\""); },
       "# only comments\n\nmodel = \"m\"\n\n[t]\nb = 2\n"},
      {"root key into an empty file", "", [](TomlDoc& d) { return d.setKey("", "a", "1"); }, "a = 1\n"},
      {"root key into a comment-only file", "# hi", [](TomlDoc& d) { return d.setKey("", "a", "1"); },
       "# hi\na = 1\n"},
      {"root edit ignores keys of tables and arrays of tables", "[t]\nmodel = 1\n[[a]]\nmodel = 2\n",
       [](TomlDoc& d) { return d.setKey("", "model", "3"); },
       "model = 3\n\n[t]\nmodel = 1\n[[a]]\nmodel = 2\n"},
      {"table key replaced in its section", "[features]\nx = 1\ngoals = false # old\n\n[other]\n",
       [](TomlDoc& d) { return d.setKey("features", "goals", "true"); },
       "[features]\nx = 1\ngoals = true\n\n[other]\n"},
      {"table key added after the section's last key", "[features]\nx = 1\n\n# next\n[other]\n",
       [](TomlDoc& d) { return d.setKey("features", "goals", "true"); },
       "[features]\nx = 1\ngoals = true\n\n# next\n[other]\n"},
      {"table key of an array of tables name appends a table", "[[features]]\ngoals = false\n",
       [](TomlDoc& d) { return d.setKey("features", "goals", "true"); },
       "[[features]]\ngoals = false\n\n[features]\ngoals = true\n"},
      {"remove a multi-line root key", "a = 1\nmodel_reasoning_effort = \"\"\"\nhigh\n\"\"\"\nb = 2\n",
       [](TomlDoc& d) { return d.removeRootKey("model_reasoning_effort"); }, "a = 1\nb = 2\n"},
      {"remove an absent key", "a = 1\n[t]\nx = 1", [](TomlDoc& d) { return d.removeRootKey("x"); },
       "a = 1\n[t]\nx = 1\n"},
      {"replace a table keeps its header and trailing lines",
       "[p.o] # mine\n# inside\nold = 1\nname = \"x\"\n\n# after\n[q]\n",
       [](TomlDoc& d) {
         return d.replaceTable("p.o", {"name = \"n\"", "k = 2"});
       },
       "[p.o] # mine\nname = \"n\"\nk = 2\n\n# after\n[q]\n"},
      {"replace an absent table appends it", "a = 1\n",
       [](TomlDoc& d) { return d.replaceTable("p.o", {"k = 2"}); }, "a = 1\n\n[p.o]\nk = 2\n"},
      {"append after a blank last line adds no second blank", "a = 1\n\n",
       [](TomlDoc& d) { return d.appendTable("t", {"k = 2"}); }, "a = 1\n\n[t]\nk = 2\n"},
      {"append to an empty document", "", [](TomlDoc& d) { return d.appendTable("t", {"k = 2"}); },
       "[t]\nk = 2\n"},
  };
  for (const auto& c : cases) {
    TomlDoc doc = mustParse(c.in);
    auto st = c.op(doc);
    ASSERT_TRUE(st.has_value()) << c.name << ": " << st.error().Message();
    EXPECT_EQ(doc.String(), c.want) << c.name;
    // Edits re-parse only what they touch; the statements must be those of a full parse.
    EXPECT_EQ(doc.stmts(), mustParse(doc.String()).stmts()) << c.name;
  }
}

TEST(TomlDocEdit, FailedReparseLeavesTheDocumentAlone) {
  const std::string text = "a = 1\n[t]\nx = [\n1]\n[u]\n";
  TomlDoc doc = mustParse(text);
  const auto before = doc.stmts();
  for (std::string value : {"\"open", "[1,"}) {
    auto st = doc.setKey("t", "b", value);
    ASSERT_FALSE(st.has_value());
    EXPECT_TRUE(st.error().Is(ErrTomlStructure()));
    EXPECT_EQ(doc.String(), text);
    EXPECT_EQ(doc.stmts(), before);
  }
}

TEST(TomlDocEdit, MultiLineValueBecomesSeveralLines) {
  TomlDoc doc = mustParse("[t]\n");
  ASSERT_TRUE(doc.setKey("", "a", "[\n  1,\n]").has_value());
  EXPECT_EQ(doc.lines().size(), 5u);
  ASSERT_TRUE(doc.setKey("", "a", "2").has_value());
  EXPECT_EQ(doc.String(), "a = 2\n\n[t]\n");
}

TEST(TomlDocLookups, RootInsertPointAndSectionEnd) {
  EXPECT_EQ(mustParse("").rootInsertPoint(), 0);
  EXPECT_EQ(mustParse("# a\n# b\n").rootInsertPoint(), 2);
  EXPECT_EQ(mustParse("# a\n[t]\n").rootInsertPoint(), 1);
  EXPECT_EQ(mustParse("a = [\n1]\n\n[t]\n").rootInsertPoint(), 2);

  TomlDoc doc = mustParse("[t]\n# c\nx = 1\ny = [\n2]\n# trailing\n\n[[t]]\nz = 1\n");
  const Stmt* header = doc.findHeader("t");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->start, 0);
  EXPECT_EQ(doc.sectionKVEnd(*header), 5);
  EXPECT_EQ(doc.findKV("t", "z"), nullptr);
  ASSERT_NE(doc.findKV("[[t]]", "z"), nullptr);
  EXPECT_EQ(mustParse("[[t]]\n").findHeader("t"), nullptr);
  TomlDoc empty = mustParse("[t]\n[u]\nk = 1\n");
  EXPECT_EQ(empty.sectionKVEnd(*empty.findHeader("t")), 1);
}

}  // namespace
}  // namespace merge
