/*
 * Checks the recognising, normalising, masking and scrubbing of key text against tables of inputs
 * and exact outputs. Keys come from keyOf, or are written out where quotes, control characters or
 * non-ASCII ones matter. For text that others wrote, spell walks a key character by character and
 * hands each one to a writer such as htmlHex or percentLower; the result is set into a sentence,
 * and Scrub must return that sentence with MaskKey's output in the key's place. LooksLikeKey takes
 * its prefix from the settings, and the cases expect that to be sk-.
 */
#include "api/key_text.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/text.hpp"
#include "core/utf.hpp"

namespace api {
namespace {

// From position 3 on, the byte at position i is the letter 'a' + i % 26, so keyOf(6) is sk-def and
// a cut at a known offset gives known letters. A length below 3 still gives the three bytes of
// sk-.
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
  // The lengths sit on both sides of the limits 20 and 200. The key with an inner blank is 31
  // bytes long and has the prefix, so only the character check can reject it.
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
  // In the first case the outer quotes and the line break go, then the 7 bytes of the prefix with
  // one blank, and the second trim takes the other blank. With Bearer before the quote, stripping
  // from the front stops at the B, so the opening quote survives while the closing one is gone.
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
  // The first key has 23 bytes. Its head cut at 6 falls inside 密 and moves back to 5; its tail cut
  // at 23 - 4 = 19 falls on the second byte of é and moves on to 20. Both parts can only shrink.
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
  // The shortest key that is scrubbed; at 12 bytes or fewer its mask is stars alone, one for each
  // of the 8.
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
  // The mask is cut from the key first and escaped afterwards: the head sk-"q" is 6 key bytes but
  // 8 in the JSON text. Two cases share the key sk-<a>&b0123456, so the text alone decides the
  // form of the mask. The control character is written \001 because an octal escape ends after
  // three digits, where \x01 would take the b after it as another hex digit.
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

// A key with the characters that escapes are made for, and non-ASCII ones.
const std::string kHostile = "sk-q\"b\\s<a&t>中文é'-0123456789";

// The key written by `one`, character by character (code point, its bytes).
std::string spell(std::string_view key, const std::function<std::string(char32_t, std::string_view)>& one) {
  std::string out;
  for (size_t i = 0; i < key.size();) {
    size_t len = 0;
    char32_t cp = core::DecodeUtf8At(key, i, len);
    out += one(cp, key.substr(i, len));
    i += len;
  }
  return out;
}

std::string htmlNamed(char32_t cp, std::string_view raw) {
  switch (cp) {
    case '"':
      return "&quot;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '\'':
      return "&#x27;";
    default:
      return std::string(raw);
  }
}
std::string htmlDecimal(char32_t cp, std::string_view) {
  return core::Sprintf("&#%u;", static_cast<unsigned>(cp));
}
std::string htmlHex(char32_t cp, std::string_view) {
  // Capital X and padding to four digits: s becomes &#X0073;, so neither the marker's case nor
  // leading zeros may matter.
  return core::Sprintf("&#X%04x;", static_cast<unsigned>(cp));
}
std::string percentUpper(char32_t, std::string_view raw) {
  std::string out;
  // One escape per byte, not per character: 中 gives %E4%B8%AD. With a signed char, a byte from
  // 0x80 up would be widened as a negative number and print more than two digits.
  for (unsigned char c : raw) out += core::Sprintf("%%%02X", c);
  return out;
}
std::string percentLower(char32_t, std::string_view raw) {
  std::string out;
  for (unsigned char c : raw) out += core::Sprintf("%%%02x", c);
  return out;
}
// JSON as an ASCII-only encoder writes it (non-ASCII as \u escapes).
std::string jsonAscii(char32_t cp, std::string_view raw) {
  if (cp == '"' || cp == '\\') return "\\" + std::string(raw);
  if (cp == '/') return "\\/";
  if (cp < 0x80) return std::string(raw);
  if (cp < 0x10000) return core::Sprintf("\\u%04x", static_cast<unsigned>(cp));
  const unsigned v = static_cast<unsigned>(cp) - 0x10000;
  return core::Sprintf("\\u%04X\\u%04X", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
}
// Every character in another form than the one before it.
std::string mixed(std::string_view key) {
  // The count lives outside the lambda so that it carries on from one character to the next.
  // kHostile starts as s, %6b, -, &#113; and then a raw quote.
  int n = 0;
  return spell(key, [&](char32_t cp, std::string_view raw) {
    switch (n++ % 5) {
      case 0:
        return htmlNamed(cp, raw);
      case 1:
        return percentLower(cp, raw);
      case 2:
        return jsonAscii(cp, raw);
      case 3:
        return htmlDecimal(cp, raw);
      default:
        return std::string(raw);
    }
  });
}

TEST(Scrub, MasksTheKeyInEveryFormOthersWriteIt) {
  const std::string plain = keyOf(40);
  // The only key here that reaches the surrogate pair of jsonAscii. The emoji fills bytes 3 to 6,
  // so the shown head shrinks to sk-.
  const std::string emoji = "sk-😀-" + keyOf(20);
  struct Form {
    const char* what;
    std::function<std::string(std::string_view)> write;
  };
  const Form forms[] = {
      {"HTML named", [](std::string_view k) { return spell(k, htmlNamed); }},
      {"HTML decimal", [](std::string_view k) { return spell(k, htmlDecimal); }},
      {"HTML hex", [](std::string_view k) { return spell(k, htmlHex); }},
      {"percent upper", [](std::string_view k) { return spell(k, percentUpper); }},
      {"percent lower", [](std::string_view k) { return spell(k, percentLower); }},
      {"JSON ASCII-only", [](std::string_view k) { return spell(k, jsonAscii); }},
      {"mixed", [](std::string_view k) { return mixed(k); }},
  };
  for (const std::string& key : {kHostile, plain, emoji}) {
    for (const Form& f : forms) {
      const std::string text = "<p>key \"" + f.write(key) + "\" refused</p>";
      EXPECT_EQ(Scrub(text, key), "<p>key \"" + MaskKey(key) + "\" refused</p>") << f.what << ": " << text;
    }
  }
}

TEST(Scrub, MasksEveryPieceOfTwelveBytesOrMore) {
  // At 40 bytes the letters of positions 3 to 13 come again at 29 to 39. That is 11 bytes, so a
  // run of 12 or more stands at one place in the key, and whether it shows head or tail is
  // settled.
  const std::string key = keyOf(40);
  const std::string head = key.substr(0, 6);
  const std::string tail = key.substr(36);
  for (size_t from = 0; from < key.size(); ++from) {
    for (size_t to = from + 1; to <= key.size(); ++to) {
      const std::string piece = key.substr(from, to - from);
      std::string want = piece;
      if (from == 0 && to == key.size()) {
        want = MaskKey(key);
      } else if (piece.size() >= 12) {
        // Bytes 0 to 12 show sk-def before the stars, 5 to 20 show stars only, and 28 to 40 show
        // klmn after them.
        want = (from == 0 ? head : "") + "******" + (to == key.size() ? tail : "");
      }
      EXPECT_EQ(Scrub("…" + piece + "…", key), "…" + want + "…") << from << ".." << to;
    }
  }
  // A piece in a form of its own, cut where a service cut its message.
  const std::string cut = spell(kHostile.substr(4), htmlNamed);
  // The piece begins at the key's fifth byte, a quote written as &quot;, so the match must start
  // at the reference. It ends the key without starting it: tail, no head.
  EXPECT_EQ(Scrub("denied: " + cut, kHostile), "denied: ******" + kHostile.substr(kHostile.size() - 4));
}

TEST(Scrub, LeavesLookAlikesAndBrokenEscapesAlone) {
  const std::string key = keyOf(30);
  // The third text is wrapped in std::string because the elements of a braced list in a range-for
  // must all have one type.
  for (const std::string& text : {
           key.substr(0, 11) + " " + key.substr(11, 11),     // two pieces shorter than 12
           "%" + key.substr(0, 5) + "%zz&#xZZ;&bogus;\\q",   // escapes that decode to nothing
           std::string("&#1114112;&#xD800;\\uD800\\u0041"),  // past U+10FFFF, lone surrogates
       }) {
    EXPECT_EQ(Scrub(text, key), text);
  }
}

TEST(Scrub, MasksSeveralFormsInOneTextAndNeverAMaskAgain) {
  const std::string key = R"(sk-\x0123456789)";
  // Each find is matched to its own form: the JSON one gets a mask with the backslash doubled, the
  // raw one a mask with a single backslash.
  EXPECT_EQ(Scrub(R"("sk-\\x0123456789" and sk-\x0123456789)", key),
            R"("sk-\\x0******6789" and sk-\x0******6789)");
  // A key that its own mask contains.
  const std::string stars = "**********";
  // Ten stars mask to ten stars, so the text comes back unchanged. Searching a replacement again
  // would find the key there every time.
  EXPECT_EQ(Scrub(stars + " " + stars, stars), stars + " " + stars);
}

}  // namespace
}  // namespace api
