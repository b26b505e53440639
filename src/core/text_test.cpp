/*
 * Checks the text helpers and the UTF conversions with table cases and round trips, mostly at the
 * edges: blanks beyond ASCII, empty pieces and malformed sequences.
 */
#include "core/text.hpp"
#include "core/utf.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(Text, TrimSpaceRemovesUnicodeBlanksOnly) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"  sk-abc \t\r\n", "sk-abc"},
      {"\u3000全角\u00a0", "全角"},
      {"\u2028x\u2029", "x"},
      {"   ", ""},
      {"a b", "a b"},
      {"\xff ", "\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpace(c.in), c.want) << c.in;
}

TEST(Text, SplitJoinAndList) {
  EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split("", ","), (std::vector<std::string>{""}));
  EXPECT_EQ(FormatList({"claude", "desktop"}), "[claude desktop]");
  EXPECT_EQ(FormatList({}), "[]");
  // 1.25 is exact in binary, so %.1f meets a true tie and rounds to the even digit, 1.2.
  EXPECT_EQ(Sprintf("%s %d %.1f", "x", 3, 1.25), "x 3 1.2");
}

TEST(Utf, RoundTripAndReplacement) {
  std::string mixed = "路径 C:\\用户\\😀";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(mixed)), mixed);
  EXPECT_EQ(Utf8ToUtf16("😀").size(), 2u);
  EXPECT_FALSE(ValidUtf8("a\xc3"));
  EXPECT_FALSE(ValidUtf8("\xed\xa0\x80"));  // encoded surrogate
  EXPECT_TRUE(ValidUtf8(mixed));
  // A cut-off sequence yields one replacement per byte, so the two bytes at the end give two.
  EXPECT_EQ(ToValidUtf8("a\xffz\xe4\xb8"), "a\uFFFDz\uFFFD\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\uFFFDx");
}

}  // namespace
}  // namespace core
