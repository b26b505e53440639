/*
 * Pins down the behaviour of the JSON tree from reading through editing to writing. Most cases
 * parse a literal text, perhaps change the tree, and compare the rendered text or the error
 * message byte for byte, so a change in layout, escaping or wording shows up here. The rest check
 * the accessors, the indent detection and the string helpers directly. Trees point into the parsed
 * text, so the tests keep that text alive while they use the tree.
 */
#include "merge/json_tree.hpp"

#include <gtest/gtest.h>

#include <string>

#include "merge/json_render.hpp"
#include "merge/json_string.hpp"

namespace merge {
namespace {

// parse, then render with a two-space unit; "ERR: <message>" on failure.
std::string roundTrip(std::string_view text) {
  auto doc = parseJSON(text);
  // Failures become ordinary strings, so a comparison that fails shows the parser's message.
  if (!doc) return "ERR: " + doc.error().Message();
  return render(doc->root, "  ");
}

TEST(JsonTree, KeepsLiteralsAndMemberOrderAndLaysOutOneItemPerLine) {
  // The numbers are chosen to change if they ever passed through a floating-point type: 1.50 would
  // lose its zero, -0 its sign or form, and the 23-digit integer its last digits.
  EXPECT_EQ(
      roundTrip(R"({"z":1.50,"a":[1e3,-0,2E+3,12345678901234567890123],"m":{},"e":[],"t":true,"n":null})"),
      "{\n"
      "  \"z\": 1.50,\n"
      "  \"a\": [\n"
      "    1e3,\n"
      "    -0,\n"
      "    2E+3,\n"
      "    12345678901234567890123\n"
      "  ],\n"
      "  \"m\": {},\n"
      "  \"e\": [],\n"
      "  \"t\": true,\n"
      "  \"n\": null\n"
      "}\n");
  EXPECT_EQ(roundTrip(R"({"a":[1,{}]})"), "{\n  \"a\": [\n    1,\n    {}\n  ]\n}\n");
  // A top level need not be an object, and the white space around it is replaced by the one final
  // line feed.
  EXPECT_EQ(roundTrip(" \"top\" \n\n"), "\"top\"\n");
  EXPECT_EQ(roundTrip("[]"), "[]\n");
}

TEST(JsonTree, StringValuesKeepTheirLiteralAndNamesTakeTheWritersForm) {
  // Every literal below reads as the same text however it is escaped, so
  // a value keeps its bytes; a lone surrogate half (JavaScript writes a cut
  // emoji so) has no other form at all.
  const char* kept[] = {
      R"("caf\u00e9")",     R"("a\/b")",         R"("<&>")",         R"("q\"b\\s")",
      R"("\u001F\u0001")",  R"("\u000a")",       "\"\xE2\x80\xA8\"", R"("\ud83d\ude00")",
      R"("deploy \ud83d")", R"("\ude00\ud83d")", "\"中文\"",
  };
  for (const char* in : kept) EXPECT_EQ(roundTrip(in), std::string(in) + "\n") << in;
  // Invalid UTF-8 cannot be written back as it stands.
  EXPECT_EQ(roundTrip("\"a\xFF"
                      "b\""),
            "\"a\xEF\xBF\xBD"
            "b\"\n");

  struct Case {
    const char* in;
    const char* out;
  } names[] = {
      {R"({"caf\u00e9":1})", "{\n  \"café\": 1\n}\n"},
      {R"({"a\/b":1})", "{\n  \"a/b\": 1\n}\n"},
      {R"({"\u000a":1})", "{\n  \"\\n\": 1\n}\n"},
      {R"({"\ud83d":1})", "{\n  \"\\ud83d\": 1\n}\n"},  // only its literal holds it
  };
  for (const Case& c : names) EXPECT_EQ(roundTrip(c.in), c.out) << c.in;
}

TEST(JsonTree, NameThatOccursTwiceKeepsFirstPlaceAndLastValue) {
  EXPECT_EQ(roundTrip(R"({"a":1,"b":2,"a":3})"), "{\n  \"a\": 3,\n  \"b\": 2\n}\n");
  // The same name spelled with an escape is the same name.
  EXPECT_EQ(roundTrip(R"({"a":1,"\u0061":2})"), "{\n  \"a\": 2\n}\n");
  // Objects large enough to be indexed behave the same.
  std::string big = "{";
  // Each round leaves a trailing comma, which the repeated members appended afterwards rely on.
  for (int i = 0; i < 100; ++i) big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  big += "\"k7\":\"last\",\"k99\":0}";
  auto doc = parseJSON(big);
  ASSERT_TRUE(doc) << doc.error().Message();
  JsonObject* o = doc->root.obj();
  // The text holds 102 members, but k7 and k99 are repeats, so 100 remain and k7 is still at index
  // 7.
  ASSERT_EQ(o->size(), 100u);
  EXPECT_EQ(o->keys()[7], "k7");
  EXPECT_EQ(o->get("k7")->raw(), "\"last\"");
  EXPECT_EQ(o->get("k99")->raw(), "0");
}

TEST(JsonTree, RefusesWhatIsNotOneStandardJSONValue) {
  // Columns count characters from 1, not bytes: in the `é` case the comma is the tenth character
  // of its line but the eleventh byte. For a trailing comma the position is that of the comma, not
  // of the bracket after it.
  struct Case {
    const char* in;
    const char* message;  // exact message, or a prefix ending in "…"
  } cases[] = {
      {"{} {}", "JSON 末尾有多余内容"},
      {"1 x", "JSON 末尾有多余内容"},
      {"{1:2}", "JSON 键不是字符串"},
      {"{\"a\":1,}", "JSON 语法错误：第 1 行第 7 列有多余的逗号"},
      {"[1,]", "JSON 语法错误：第 1 行第 3 列有多余的逗号"},
      {"{\n  \"é\": [2,\n  ]\n}", "JSON 语法错误：第 2 行第 10 列有多余的逗号"},
      {"[1,,2]", "JSON 结构异常：,"},
      {"]", "JSON 结构异常：]"},
      {",", "JSON 结构异常：,"},
      {"{\"a\" 1}", "JSON 语法错误：第 1 行第 6 列应为 “:”"},
      {"[1 2]", "JSON 语法错误：第 1 行第 4 列应为 “,” 或 “]”"},
      {"{\n  // note\n}", "JSON 语法错误：第 2 行第 3 列出现意外的字符 '/'"},
      {"\xEF\xBB\xBF{}", "JSON 语法错误：第 1 行第 1 列出现意外的字节 0xEF"},
      {"", "JSON 语法错误：内容不完整，在结尾处意外结束"},
      {"{\"a\":", "JSON 语法错误：内容不完整，在结尾处意外结束"},
      {"[\"abc", "JSON 语法错误：内容不完整，在结尾处意外结束"},
      {"tru", "JSON 语法错误：内容不完整，在结尾处意外结束"},
      {"nul1", "JSON 语法错误：第 1 行第 1 列出现无法识别的值"},
      {"[01]", "JSON 语法错误：第 1 行第 3 列应为 “,” 或 “]”"},
      {"[1.]", "JSON 语法错误：第 1 行第 4 列的数字格式不对"},
      {"-", "JSON 语法错误：内容不完整，在结尾处意外结束"},
      {"\"a\tb\"", "JSON 语法错误：第 1 行第 3 列的字符串里有未转义的控制字符"},
      {"\"\\x\"", "JSON 语法错误：第 1 行第 2 列的字符串里有无效的转义"},
      {"\"\\u12g4\"", "JSON 语法错误：第 1 行第 2 列的字符串里有无效的 \\u 转义"},
  };
  for (const Case& c : cases) {
    auto doc = parseJSON(c.in);
    ASSERT_FALSE(doc) << c.in;
    // The whole message is compared, position included.
    EXPECT_EQ(doc.error().Message(), c.message) << c.in;
  }
}

TEST(JsonTree, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // Exactly at the limit, which must still be accepted: 1000 opening brackets and as many closing
  // ones.
  std::string ok(kMaxJSONDepth, '[');
  ok += std::string(kMaxJSONDepth, ']');
  auto doc = parseJSON(ok);
  ASSERT_TRUE(doc) << doc.error().Message();
  std::string want;
  // The innermost array is empty and written as `[]` at depth 999, so only depths 0 to 998 get an
  // opening and a closing line of their own.
  for (size_t d = 0; d + 1 < kMaxJSONDepth; ++d) want += std::string(d, ' ') + "[\n";
  want += std::string(kMaxJSONDepth - 1, ' ') + "[]\n";
  // The test runs before the decrement, so the body sees 998 down to 0 and the unsigned counter
  // ends the loop without another pass.
  for (size_t d = kMaxJSONDepth - 1; d-- > 0;) want += std::string(d, ' ') + "]\n";
  EXPECT_EQ(render(doc->root, " "), want);

  // A million levels would overflow the stack of a reader that recursed without a limit; the depth
  // check has to stop it early.
  std::string hostile = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  auto bad = parseJSON(hostile);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "JSON 嵌套超过 1000 层");
  // Only the refusal is checked here, not its message, because a second `{` where a name belongs
  // is an error of its own.
  EXPECT_FALSE(parseJSON(std::string(5000, '{')));
}

TEST(JsonTree, IndentUnitComesFromTheFirstDecidingLine) {
  struct Case {
    const char* text;
    const char* unit;
  } cases[] = {
      {"{\"a\":[1,2]}", "  "},                        // nothing indented
      {"{\n \"a\": {\n    \"b\": 1\n }\n}", "    "},  // one blank does not decide
      {"{\n\t\"a\": 1\n}", "\t"},
      {"{\n\t  \"a\": 1\n}", "\t"},        // a leading tab decides
      {"{\n \t\"a\": 1\n}", " \t"},        // a mixed run is kept as it is
      {"{\n          \"a\": 1\n}", "  "},  // ten blanks do not decide
      {"{\n   \n   \"a\": 1\n}", "   "},   // blank-only lines are skipped
      {"", "  "},
  };
  // The unit is compared as text, so a tab, a run of blanks and a mixed run are told apart.
  for (const Case& c : cases) EXPECT_EQ(detectIndent(c.text), c.unit) << c.text;
}

TEST(JsonTree, SetReplacesInPlaceAppendsNewAndDelKeepsOrder) {
  auto doc = parseJSON(R"({"a":1,"b":2,"c":3})");
  ASSERT_TRUE(doc);
  JsonObject* o = doc->root.obj();
  JsonArena& arena = doc->arena();
  // Covers both branches of set(): `b` exists and keeps its place, while `d` is new and goes to
  // the end. Removing `a` then leaves b, c, d.
  o->set("b", stringNode(arena, "two"));
  o->set("d", boolNode(false));
  o->del("a");
  o->del("missing");
  EXPECT_EQ(o->keys(), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(render(doc->root, "\t"), "{\n\t\"b\": \"two\",\n\t\"c\": 3,\n\t\"d\": false\n}\n");
  // Many appends grow the member list without losing earlier members.
  for (int i = 0; i < 50; ++i) o->set("n" + std::to_string(i), stringNode(arena, std::to_string(i)));
  // The 3 members left above plus 50 new ones. Names and values were built from temporary strings,
  // so this also depends on set() and stringNode() copying them into the arena.
  EXPECT_EQ(o->size(), 53u);
  EXPECT_EQ(o->get("n0")->raw(), "\"0\"");
  EXPECT_EQ(o->get("b")->raw(), "\"two\"");
}

TEST(JsonTree, NamesNeedingEscapesAreFoundAndWritten) {
  auto doc = parseJSON("{\"say \\\"hi\\\"\":1}");
  ASSERT_TRUE(doc);
  JsonObject* o = doc->root.obj();
  // get() takes the decoded name, without the backslashes that the text and the stored key carry.
  ASSERT_NE(o->get("say \"hi\""), nullptr);
  // A default node is the literal null. The tab in the name must come out as `\t` when rendered.
  o->set("tab\there", JsonNode());
  EXPECT_EQ(o->keys(), (std::vector<std::string>{"say \"hi\"", "tab\there"}));
  EXPECT_EQ(render(doc->root, "  "), "{\n  \"say \\\"hi\\\"\": 1,\n  \"tab\\there\": null\n}\n");
}

TEST(JsonTree, ParseObjectNamesTheFileAndKeepsTheSharedError) {
  auto empty = parseObject(" \n\t", "x.json");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->indent, "  ");
  // Blank text gives a usable empty object rather than an error, so it can be rendered or filled
  // at once.
  EXPECT_EQ(render(empty->doc.root, empty->indent), "{}\n");

  for (const char* top : {"[1]", "\"s\"", "3"}) {
    auto bad = parseObject(top, "_meta.json");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "原 _meta.json：JSON 顶层不是对象");
    // The file name is put in front by wrapping, and the shared error must still be recognised
    // through it.
    EXPECT_TRUE(bad.error().Is(ErrJSONTopLevelNotObject()));
  }
  // This text fails in the parser, before the top level is looked at, so it gets the other message
  // and must not match the shared error.
  auto invalid = parseObject("{,}", "_meta.json");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().Message(), "原 _meta.json 不是合法的 JSON：JSON 键不是字符串");
  EXPECT_FALSE(invalid.error().Is(ErrJSONTopLevelNotObject()));

  auto four = parseObject("{\n    \"a\": 1\n}\n", "x.json");
  ASSERT_TRUE(four);
  EXPECT_EQ(four->indent, "    ");
}

TEST(JsonTree, ChildObjectCreatesTheChainAndNamesTheFirstNonObject) {
  auto doc = parseJSON(R"({"keep":1,"security":{"other":true}})");
  ASSERT_TRUE(doc);
  // `security` exists and is entered with its member kept; `auth` is missing and is appended after
  // it.
  auto auth = childObject(doc->root.obj(), {"security", "auth"});
  ASSERT_TRUE(auth) << auth.error().Message();
  (*auth)->set("x", JsonNode());
  EXPECT_EQ(render(doc->root, "  "),
            "{\n  \"keep\": 1,\n  \"security\": {\n    \"other\": true,\n    \"auth\": {\n      \"x\": null\n"
            "    }\n  }\n}\n");

  // The message names the path as far as the member that blocks the walk: `security` alone in the
  // first case, `security.auth` in the others. An array blocks it just as a scalar does.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"security":5})", "settings.json 里的 security 不是对象"},
      {R"({"security":{"auth":"oauth"}})", "settings.json 里的 security.auth 不是对象"},
      {R"({"security":{"auth":[]}})", "settings.json 里的 security.auth 不是对象"},
  };
  for (const Case& c : cases) {
    auto d = parseJSON(c.text);
    ASSERT_TRUE(d);
    auto r = childObject(d->root.obj(), {"security", "auth"});
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().Message(), c.message);
  }
}

TEST(JsonTree, SortByNameUsesDecodedNames) {
  auto doc = parseJSON(R"({"b":1,"\u0041":2,"a":3,"B":4})");
  ASSERT_TRUE(doc);
  doc->root.obj()->sortByName();
  EXPECT_EQ(doc->root.obj()->keys(), (std::vector<std::string>{"A", "B", "a", "b"}));
}

TEST(JsonTree, NodeWriteLaysOutAtTheGivenDepth) {
  auto doc = parseJSON(R"({"a":[1]})");
  ASSERT_TRUE(doc);
  std::string out = "x: ";
  // The opening brace follows the text already in `out` without indentation. At depth 1 with two
  // blanks, the member is indented by 4, the element by 6 and the closing brace by 2.
  doc->root.write(out, "  ", 1);
  EXPECT_EQ(out, "x: {\n    \"a\": [\n      1\n    ]\n  }");
}

TEST(JsonString, MarshalNoEscapeWritesTheStringForm) {
  // A quoted literal needs the `const char*` overload: without it the pointer would convert to
  // bool in preference to string_view, and the result would be `true`.
  EXPECT_EQ(jsonLiteral("a<b>&c"), "\"a<b>&c\"");
  // The explicit length makes these exactly three bytes. 0x7F is not a control below 0x20 and
  // stays unescaped.
  EXPECT_EQ(jsonLiteral(std::string_view("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\x7f\"");
  EXPECT_EQ(jsonLiteral("\xE2\x80\xA8\xE2\x80\xA9"), "\"\\u2028\\u2029\"");
  // 0xC3 opens a two-byte sequence that never continues, so it is replaced by U+FFFD, which is EF
  // BF BD in UTF-8.
  EXPECT_EQ(jsonLiteral("\xC3"), "\"\xEF\xBF\xBD\"");
  EXPECT_EQ(jsonLiteral(true), "true");
  EXPECT_EQ(jsonLiteral(false), "false");
  EXPECT_EQ(unquoteJSON(jsonLiteral("x\"\\\n\x02")), "x\"\\\n\x02");
}

}  // namespace
}  // namespace merge
