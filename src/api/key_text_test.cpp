#include "api/key_text.hpp"

#include <gtest/gtest.h>

namespace api {
namespace {

std::string keyOf(size_t len) {
  std::string k = "sk-";
  while (k.size() < len) k += static_cast<char>('a' + k.size() % 26);
  return k;
}

TEST(LooksLikeKey, LengthPrefixAndCharacters) {
  struct Case {
    std::string text;
    bool want;
  };
  const Case cases[] = {
      {keyOf(19), false},
      {keyOf(20), true},
      {keyOf(200), true},
      {keyOf(201), false},
      {"  " + keyOf(40) + "\n", true},  // surrounding blanks do not count
      {keyOf(30) + "-_AZ09", true},
      {keyOf(30) + ".x", false},
      {keyOf(15) + " " + keyOf(15), false},
      {"SK-" + keyOf(30).substr(3), false},  // prefix is case-sensitive
      {"xx-" + keyOf(30).substr(3), false},
      {keyOf(30) + "é", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeKey(c.text), c.want) << '"' << c.text << '"';
}

TEST(NormalizeKey, StripsWrappersAndOneBearer) {
  const std::string key = keyOf(32);
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"\"Bearer  " + key + "\n\"", key},
      {"'" + key + "'", key},
      {"`" + key + "`\r\n", key},
      {" \t" + key + "  ", key},
      {"bearer", "bearer"},                       // no space after it: not the prefix
      {"BEARER " + key, key},                     // any case
      {"Bearer \"" + key + "\"", "\"" + key},     // quotes are removed from the ends once, before the prefix
      {"Bearer Bearer " + key, "Bearer " + key},  // only one prefix goes
      {"\u3000" + key + "\u3000", key},           // Unicode white space at the ends
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeKey(c.in), c.want) << '"' << c.in << '"';
}

TEST(MaskKey, ShortLongAndBlank) {
  EXPECT_EQ(MaskKey("0123456789"), "**********");
  EXPECT_EQ(MaskKey("abcdefghijkl"), "************");  // 12 bytes is still short
  std::string key = keyOf(51);
  EXPECT_EQ(MaskKey(key), key.substr(0, 6) + "******" + key.substr(47));
  EXPECT_EQ(MaskKey(" \t\n"), "(未填写)");
  EXPECT_EQ(MaskKey("  " + key + " "), key.substr(0, 6) + "******" + key.substr(47));
}

TEST(Scrub, ReplacesEveryOccurrenceOfKeysOfEightBytesOrMore) {
  std::string key = keyOf(40);
  std::string masked = MaskKey(key);
  EXPECT_EQ(Scrub("a " + key + " b " + key, " " + key + "\n"), "a " + masked + " b " + masked);
  EXPECT_EQ(Scrub("x=12345678", "12345678"), "x=********");
  EXPECT_EQ(Scrub("x=1234567", "1234567"), "x=1234567");  // 7 bytes: left alone
  EXPECT_EQ(Scrub("nothing here", key), "nothing here");
  EXPECT_EQ(Scrub("text", ""), "text");
}

}  // namespace
}  // namespace api
