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

TEST(MaskKey, ShowsOnlyWholeCharacters) {
  struct Case {
    std::string key, want;
  };
  const Case cases[] = {
      {"sk-é密0123456789é키", "sk-é******키"},     // 密 spans bytes 5-7, é of the tail bytes 17-18
      {"sk-密钥0123456789-键", "sk-密******-键"},  // both cuts fall on boundaries
      {"🔑🔑🔑🔑", "🔑******🔑"},                  // 16 bytes, four-byte characters
      {"密钥密钥", "************"},                // 12 bytes: short, one star per byte
  };
  for (const Case& c : cases) EXPECT_EQ(MaskKey(c.key), c.want) << c.key;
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

// The key as the generated files write it: each escaped form is masked in
// that same form, so the printed file keeps its syntax.
TEST(Scrub, MasksTheEscapedFormsOfTheFiles) {
  struct Case {
    const char* what;
    std::string key, text, want;
  };
  const Case cases[] = {
      {"JSON quote and backslash", R"(sk-"q"\b\0123456)", R"({"k": "sk-\"q\"\\b\\0123456"})",
       R"({"k": "sk-\"q\"******3456"})"},
      {"JSON HTML-safe", "sk-<a>&b0123456", R"({"k":"sk-\u003ca\u003e\u0026b0123456"})",
       R"({"k":"sk-\u003ca\u003e******3456"})"},
      {"JSON plain", "sk-<a>&b0123456", R"({"k":"sk-<a>&b0123456"})", R"({"k":"sk-<a>******3456"})"},
      {"JSON tab and line separator", "sk-a\tb\u2028c0123456", R"("sk-a\tb\u2028c0123456")",
       R"("sk-a\tb******3456")"},
      {"JSON control", "sk-a\001b0123456", R"("sk-a\u0001b0123456")", R"("sk-a\u0001b******3456")"},
      {"TOML tab kept, control upper-case", "sk-\tx\x01y0123456", "k = \"Bearer sk-\tx\\u0001y0123456\"",
       "k = \"Bearer sk-\tx\\u0001******3456\""},
      {"TOML backslash", R"(sk-\\x0123456)", R"(k = "sk-\\\\x0123456")", R"(k = "sk-\\\\x******3456")"},
      {"dotenv with every quote kind", "sk-\"'`x0123456", "K=\"sk-''`x0123456\"", "K=\"sk-''`******3456\""},
      {"raw non-ASCII", "sk-密钥ключ0123456", "key sk-密钥ключ0123456.", "key sk-密******3456."},
  };
  for (const Case& c : cases) {
    std::string got = Scrub(c.text, c.key);
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(Scrub, MasksSeveralFormsInOneTextAndNeverAMaskAgain) {
  const std::string key = R"(sk-\x0123456789)";
  EXPECT_EQ(Scrub(R"("sk-\\x0123456789" and sk-\x0123456789)", key),
            R"("sk-\\x0******6789" and sk-\x0******6789)");
  // A key that its own mask contains.
  const std::string stars = "**********";
  EXPECT_EQ(Scrub(stars + " " + stars, stars), stars + " " + stars);
}

}  // namespace
}  // namespace api
