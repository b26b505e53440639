#include "core/utf.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/parallel.hpp"

namespace core {
namespace {

// The definition of well-formed UTF-8, one code point at a time.
bool referenceValid(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t len;
    char32_t cp = DecodeUtf8At(s, i, len);
    if (cp == 0xFFFD && len == 1) return false;
    i += len;
  }
  return true;
}

TEST(ValidUtf8, AgreesWithTheDefinitionOnEdgeSequences) {
  const char* bytes[] = {
      "a",
      "\xC2\x80",
      "\xDF\xBF",
      "\xC0\x80",
      "\xC1\xBF",
      "\xE0\xA0\x80",
      "\xE0\x9F\xBF",
      "\xED\x9F\xBF",
      "\xED\xA0\x80",
      "\xEF\xBF\xBF",
      "\xF0\x90\x80\x80",
      "\xF0\x8F\xBF\xBF",
      "\xF4\x8F\xBF\xBF",
      "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80",
      "\xFF",
      "\x80",
      "\xE2\x80",
      "\xF0\x9F\x98",
  };
  // Each sequence at every offset of a block, and cut off at the very end.
  for (const char* b : bytes) {
    for (size_t pad = 0; pad < 20; ++pad) {
      std::string s = std::string(pad, 'x') + b + std::string(20 - pad, 'y');
      EXPECT_EQ(ValidUtf8(s), referenceValid(s)) << pad << " " << s;
      std::string end = std::string(pad + 16, 'x') + b;
      EXPECT_EQ(ValidUtf8(end), referenceValid(end)) << pad << " " << end;
    }
  }
}

TEST(ValidUtf8, AgreesWithTheDefinitionOnRandomText) {
  // Bytes drawn mostly from the interesting ranges, so that valid and
  // invalid texts of every length both occur often.
  const unsigned char pool[] = {'a',  ' ',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
  const char* valid[] = {"中", "é", "😀", "\xE2\x80\xA8", "abc"};
  std::mt19937 rng(42);
  int validSeen = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    size_t len = rng() % 70;
    while (s.size() < len) {
      if (rng() % 3 == 0) {
        s += pool[rng() % sizeof(pool)];
      } else {
        s += valid[rng() % 5];
      }
    }
    bool want = referenceValid(s);
    validSeen += want;
    ASSERT_EQ(ValidUtf8(s), want) << round;
  }
  EXPECT_GT(validSeen, 500);
}

// ScanText finds what ValidUtf8 and a search for NUL and CR find, at any
// length and offset (the last bytes of a text go through a padded block),
// and in a large text wherever they lie.
TEST(ScanText, FindsWhatTheSeparateChecksFind) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::vector<Case> cases;
  for (const std::string& mark :
       {std::string(), std::string("\r"), std::string(1, '\0'), std::string("\xC3(")}) {
    for (size_t pad = 0; pad < 40; pad += 3) {
      cases.push_back({"short", std::string(pad, 'x') + mark + std::string(pad % 7, 'y')});
    }
  }
  std::string large(kPartsFrom + 5000, 'a');
  for (size_t at : {size_t{0}, large.size() / 3, large.size() / 2 + 1, large.size() - 1}) {
    for (char mark : {'\r', '\0'}) {
      std::string t = large;
      t[at] = mark;
      cases.push_back({"large", t});
    }
  }
  cases.push_back({"large, clean", large});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << c.text.size() << " bytes");
    const TextScan scan = ScanText(c.text);
    EXPECT_EQ(scan.valid, ValidUtf8(c.text));
    EXPECT_EQ(scan.hasNul, c.text.find('\0') != std::string::npos);
    EXPECT_EQ(scan.hasCR, c.text.find('\r') != std::string::npos);
  }
}

// A large text is checked in parts; a sequence cut in two by a part
// boundary, or a fault right at one, must count as in one pass.
TEST(ValidUtf8, ALargeTextCheckedInPartsAgreesAtEveryCut) {
  const std::string unit = "\xF0\x9F\x9A\x80";  // four bytes: cuts fall inside
  for (size_t pad = 0; pad < unit.size(); ++pad) {
    std::string s(pad, 'x');
    while (s.size() < kPartsFrom + 4096) s += unit;
    ASSERT_TRUE(ValidUtf8(s)) << pad;
    const size_t parts = PartsFor(s.size());
    for (size_t i = 1; i < parts; ++i) {
      const size_t cut = PartBounds(s.size(), parts, i).first;
      for (size_t at = cut - 1; at <= cut + 1; ++at) {
        for (char fault : {'\x80', '\xF0'}) {
          SCOPED_TRACE(testing::Message() << "pad " << pad << ", byte " << at << " of cut " << cut);
          const char was = s[at];
          s[at] = fault;
          // The rest is whole units: the window around the fault decides.
          const size_t from = pad + (at - pad) / 4 * 4 - 8;
          EXPECT_EQ(ValidUtf8(s), referenceValid(std::string_view(s).substr(from, 20)));
          s[at] = was;
        }
      }
    }
  }
}

}  // namespace
}  // namespace core
