#include "core/sha256.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

// Known digests (FIPS 180-4 examples and NIST test vectors), plus lengths
// around the 55/56/64-byte edges where the padding needs a second block.
TEST(Sha256, MatchesKnownDigests) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
       "rst"
       "nopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string("\0\xff", 2), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256Hex(c.in), c.want) << c.in.size() << " bytes";
    // The portable rounds give the same digest where the CPU's are used.
    std::string_view whole(c.in);
    EXPECT_EQ(Sha256Portable(std::span<const std::string_view>(&whole, 1)), Sha256(c.in))
        << c.in.size() << " bytes";
    // The same bytes in pieces, cut before, inside and after a block.
    for (size_t cut : {size_t{1}, size_t{55}, size_t{63}, size_t{64}, size_t{65}, size_t{130}}) {
      if (cut >= c.in.size()) continue;
      std::string_view all(c.in);
      std::string_view pieces[] = {all.substr(0, cut), "", all.substr(cut, 1), all.substr(cut + 1)};
      EXPECT_EQ(Sha256Hex(pieces), c.want) << c.in.size() << " bytes cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace core
