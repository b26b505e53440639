/*
 * Checks the encoder, decoder, surrogate scan and character classes against tables of literals,
 * printing the failing input. The encode table serves two tests: one pins the exact output of both
 * forms, the other feeds that output back through DecodeJsonString and nlohmann::json, so that an
 * independent parser confirms the result.
 */
#include "core/json_string.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/utf.hpp"

namespace core {
namespace {

// `in` is a std::string so that a row can hold a NUL byte, given with an explicit length.
struct EncodeCase {
  std::string in, htmlSafe, minimal;
};

// The two forms differ only in `<`, `>` and `&`.
const EncodeCase kEncodeCases[] = {
    {"", R"("")", R"("")"},
    {"a\"b\\c", R"("a\"b\\c")", R"("a\"b\\c")"},
    {"\b\f\n\r\t", R"("\b\f\n\r\t")", R"("\b\f\n\r\t")"},
    {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")", R"("\u0000\u0001\u001f")"},
    {"<a href='x'>&</a>", R"("\u003ca href='x'\u003e\u0026\u003c/a\u003e")", R"("<a href='x'>&</a>")"},
    {"\u2028\u2029", R"("\u2028\u2029")", R"("\u2028\u2029")"},
    {"\u202a\u2027", "\"\u202a\u2027\"", "\"\u202a\u2027\""},
    {"\x7f/é中😀", "\"\x7f/é中😀\"", "\"\x7f/é中😀\""},
    {"bad\xff\xc3", "\"bad\uFFFD\uFFFD\"", "\"bad\uFFFD\uFFFD\""},
    // A cut-off sequence gives one U+FFFD per byte; a real U+FFFD is kept.
    {"\xE2\x80|\uFFFD", "\"\uFFFD\uFFFD|\uFFFD\"", "\"\uFFFD\uFFFD|\uFFFD\""},
    {"\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\"", "\"\uFFFD\uFFFD\uFFFD\""},
};

TEST(JsonString, EncodesBothForms) {
  for (const auto& c : kEncodeCases) {
    EXPECT_EQ(JsonString(c.in, JsonEscaping::HtmlSafe), c.htmlSafe) << c.in;
    EXPECT_EQ(JsonString(c.in, JsonEscaping::Minimal), c.minimal) << c.in;
  }
}

TEST(JsonString, EncodedTextDecodesToItsValidForm) {
  for (const auto& c : kEncodeCases) {
    for (JsonEscaping escaping : {JsonEscaping::HtmlSafe, JsonEscaping::Minimal}) {
      const std::string lit = JsonString(c.in, escaping);
      // Invalid input cannot come back unchanged, so the expected text is its repaired form:
      // "bad\xff\xc3" returns as "bad" and two U+FFFD.
      EXPECT_EQ(DecodeJsonString(lit), ToValidUtf8(c.in)) << lit;
      EXPECT_EQ(nlohmann::json::parse(lit).get<std::string>(), ToValidUtf8(c.in)) << lit;
    }
  }
}

TEST(JsonString, DecodesEscapesAndSurrogates) {
  struct Case {
    std::string literal;
    // nullopt means the literal is rejected, which differs from the empty text that `""` decodes
    // to.
    std::optional<std::string> want;
  } cases[] = {
      {R"("")", ""},
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u0000\u00e9\u4E2D")", std::string("\0é中", 6)},
      {R"("\ud83d\ude00")", "😀"},
      {R"("\uD83D\uDE00!")", "😀!"},
      // Lone surrogates, high or low, become U+FFFD; a pair only joins in order.
      {R"("\ud83d")", "\uFFFD"},
      {R"("\ude00\ud83d")", "\uFFFD\uFFFD"},
      {R"("\ude00\ude00")", "\uFFFD\uFFFD"},
      {R"("\ud83dx")", "\uFFFDx"},
      {R"("\ud83d\u0041")", "\uFFFDA"},
      {R"("\ud83d\ud83d\ude00")", "\uFFFD😀"},
      {R"("\ud83d\n")", "\uFFFD\n"},
      {"\"中😀\"", "中😀"},
      {"\"bad\xff\xc3\"", "bad\uFFFD\uFFFD"},
      {"\"raw\tcontrol\"", "raw\tcontrol"},
      {R"("\x")", "x"},
      // Not a literal, or an escape that cannot be read.
      {"", std::nullopt},
      {"\"", std::nullopt},
      {"abc", std::nullopt},
      {"\"abc", std::nullopt},
      {"abc\"", std::nullopt},
      {R"("\")", std::nullopt},
      {R"("a\\\")", std::nullopt},
      {R"("\u12")", std::nullopt},
      {R"("\u12g4")", std::nullopt},
      {R"("\ud83d\u12")", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeJsonString(c.literal), c.want) << c.literal;
}

TEST(JsonString, FindsSurrogateHalvesThatNoOtherHalfCompletes) {
  struct Case {
    const char* literal;
    // True also when both halves are present but out of order or separated by another escape;
    // false when an escaped backslash merely precedes `ud83d`.
    bool lone;
  } cases[] = {
      {R"("deploy \ud83d")", true},    {R"("\ude00 x")", true},     {R"("\ud83d\ud83d\ude00")", true},
      {R"("\ud83d\n\ude00")", true},   {R"("\ude00\ud83d")", true}, {R"("\ud83d\ude00")", false},
      {R"("\uD83D\uDE00 ok")", false}, {R"("\\ud83d")", false},     {R"("caf\u00e9 \ufffd")", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasLoneSurrogateEscape(c.literal), c.lone) << c.literal;
}

TEST(JsonString, CharacterClassesFollowTheGrammar) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  for (int b = 0; b < 256; ++b) {
    // Covers every byte value; where char is signed, those from 128 up become negative and test
    // the lower ends of the ranges.
    const char c = static_cast<char>(b);
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    // Folding to lower case lets one table serve both cases: `F` becomes `f`, found at 15. The
    // view excludes the terminating NUL, so byte 0 is not found and expects -1.
    const size_t at = kHexDigits.find(lower);
    const int want = at == std::string_view::npos ? -1 : static_cast<int>(at);
    EXPECT_EQ(HexDigitValue(c), want) << b;
    EXPECT_EQ(IsHexDigit(c), want >= 0) << b;
    EXPECT_EQ(IsJsonSpace(c), c == ' ' || c == '\t' || c == '\n' || c == '\r') << b;
  }
}

}  // namespace
}  // namespace core
