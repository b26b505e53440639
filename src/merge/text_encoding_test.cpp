#include "merge/text_encoding.hpp"

#include <gtest/gtest.h>

#include <string>

namespace merge {
namespace {

using namespace std::string_literals;

// UTF-16 bytes of an ASCII text in the given order.
std::string utf16(std::string_view ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) {
    // The high byte of an ASCII character is zero, so `a` becomes 00 61 in big-endian order and 61
    // 00 in little-endian.
    if (bigEndian) out.push_back('\0');
    out.push_back(c);
    if (!bigEndian) out.push_back('\0');
  }
  return out;
}

TEST(Decode, TakesEachEncodingToUTF8WithLineFeeds) {
  struct Case {
    const char* name;
    // Inputs with zero bytes use the `s` suffix, since a plain literal would end at its first NUL.
    // In the pair case, units D83D and DE00 join into U+1F600, which is F0 9F 98 80 in UTF-8.
    std::string bytes;
    std::string text;
    bool crlf;
    bool bom;
  } cases[] = {
      {"empty", "", "", false, false},
      {"plain UTF-8", "{\"a\": \"中\"}\n", "{\"a\": \"中\"}\n", false, false},
      {"UTF-8 mark", "\xEF\xBB\xBF{}\n", "{}\n", false, true},
      {"UTF-16 LE with CRLF", "\xFF\xFE"s + utf16("a\r\nb\r\n", false), "a\nb\n", true, true},
      {"UTF-16 BE", "\xFE\xFF"s + utf16("x=1\n", true), "x=1\n", false, true},
      {"UTF-16 odd last byte", "\xFF\xFE"s + utf16("ok", false) + "\x41", "ok", false, true},
      {"UTF-16 pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", false, true},
      {"UTF-16 lone high", "\xFF\xFE\x3D\xD8\x41\x00"s,
       "\xEF\xBF\xBD"
       "A",
       false, true},
      {"UTF-16 lone low", "\xFE\xFF\xDE\x00"s, "\xEF\xBF\xBD", false, true},
      {"half CRLF counts", "a\r\nb\r\nc\nd\n", "a\nb\nc\nd\n", true, false},
      {"less than half", "a\r\nb\nc\n", "a\nb\nc\n", false, false},
      {"lone CR stays", "a\rb\n", "a\rb\n", false, false},
      {"CR without LF only", "a\rb\r", "a\rb\r", false, false},
  };
  for (const Case& c : cases) {
    DecodedText d = Decode(c.bytes);
    EXPECT_FALSE(d.error) << c.name;
    EXPECT_EQ(d.text, c.text) << c.name;
    EXPECT_EQ(d.usesCRLF, c.crlf) << c.name;
    EXPECT_EQ(d.hadBOM, c.bom) << c.name;
  }
}

TEST(Decode, InvalidUTF8IsTheSharedErrorAndStillReportsTheMark) {
  struct Case {
    std::string bytes;
    bool bom;
  } cases[] = {
      {"\xEF\xBB", false},                        // two bytes of a mark are not a mark
      {"caf\xE9\r\n", false},                     // Latin-1
      {"\xEF\xBB\xBF\xC3(", true},                // a mark, then invalid UTF-8
      {std::string("K\0=\0v\0\n\0", 8), false},   // UTF-16 LE without a mark
      {std::string("\0K\0=\0v\0\n", 8), false},   // UTF-16 BE without a mark
      {std::string("\xFF\xFEK\0\0\0", 6), true},  // UTF-16 holding U+0000
  };
  for (const Case& c : cases) {
    DecodedText d = Decode(c.bytes);
    ASSERT_TRUE(d.error);
    EXPECT_TRUE(d.error->Is(ErrNotUTF8()));
    EXPECT_EQ(d.error->Message(), "文件不是 UTF-8 编码");
    EXPECT_EQ(d.text, "");
    EXPECT_FALSE(d.usesCRLF);
    EXPECT_EQ(d.hadBOM, c.bom);
  }
}

TEST(Encode, WritesUTF8WithTheFilesLineEnds) {
  EXPECT_EQ(Encode("a\nb\n", true), "a\r\nb\r\n");
  EXPECT_EQ(Encode("a\r\nb\n", true), "a\r\nb\r\n");  // no doubled CR
  EXPECT_EQ(Encode("a\r\nb\n", false), "a\nb\n");
  // A carriage return without a line feed is ordinary content and gets nothing added.
  EXPECT_EQ(Encode("a\rb\n", true), "a\rb\r\n");
  EXPECT_EQ(Encode("", true), "");
}

TEST(Encode, RoundTripsWhatDecodeGives) {
  for (std::string bytes :
       {"\xEF\xBB\xBFk=1\r\nj=2\r\n"s, "x\ny\r\n"s, "a\rb\r\nc\r\n"s, "\xFF\xFE"s + utf16("p\r\nq", false)}) {
    DecodedText d = Decode(bytes);
    ASSERT_FALSE(d.error);
    std::string again = Encode(d.text, d.usesCRLF);
    DecodedText d2 = Decode(again);
    // Text and style are compared, not bytes, because a round trip may change the bytes. In
    // "x\ny\r\n" one of two feeds is paired, which is enough for CRLF; Encode then pairs both, and
    // the second decode reports the same style.
    EXPECT_EQ(d2.text, d.text);
    EXPECT_EQ(d2.usesCRLF, d.usesCRLF);
    EXPECT_FALSE(d2.hadBOM);
  }
  // A mostly-CRLF file is written back with CRLF throughout.
  DecodedText d = Decode("a\r\nb\r\nc\nd\n");
  EXPECT_EQ(Encode(d.text, d.usesCRLF), "a\r\nb\r\nc\r\nd\r\n");
  // A mostly-LF file loses its one CRLF.
  d = Decode("a\r\nb\nc\n");
  EXPECT_EQ(Encode(d.text, d.usesCRLF), "a\nb\nc\n");
}

TEST(EnsureTrailingNewline, AddsOneOnlyWhereMissing) {
  EXPECT_EQ(EnsureTrailingNewline(""), "");
  EXPECT_EQ(EnsureTrailingNewline("a"), "a\n");
  EXPECT_EQ(EnsureTrailingNewline("a\n"), "a\n");
  // A final carriage return does not count as a line end, so a line feed is still added, which
  // here happens to complete a CRLF pair.
  EXPECT_EQ(EnsureTrailingNewline("a\r"), "a\r\n");
}

}  // namespace
}  // namespace merge
