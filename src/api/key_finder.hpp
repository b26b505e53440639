// Finding a key in text that others wrote: a service's error page, a
// message that quotes the request. Such text may hold the key in clear, in
// HTML character references (&quot; &lt; &amp; &#60; &#x3c;), percent-encoded
// (%22, %e4%b8%ad), with JSON or TOML escapes (\" \\ \/ \u003c \U0001F600),
// each character in a form of its own, and it may hold only a piece of the
// key (a service that cut its own message). Pure code.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace api {

/// Where a key, or a piece of it, stands in a text.
struct KeyMatch {
  std::size_t begin = 0;  ///< text bytes [begin, end)
  std::size_t end = 0;
  std::size_t keyBegin = 0;  ///< key bytes [keyBegin, keyEnd) that those text bytes spell
  std::size_t keyEnd = 0;
};

class KeyFinder {
 public:
  /// Finds `key` whole, and any run of at least `minPiece` of its bytes.
  KeyFinder(std::string_view key, std::size_t minPiece);

  /// The longest match that begins at text[at], or none: the whole key, or
  /// a piece of at least minPiece bytes.
  std::optional<KeyMatch> MatchAt(std::string_view text, std::size_t at) const;

  /// False when no match can begin with the byte `c`: it is neither in the
  /// key nor the start of an escape. Lets a caller pass over most of a text.
  bool MayStartWith(char c) const { return mayStart_[static_cast<unsigned char>(c)]; }

 private:
  // The longest run of key bytes, from key[k], that the text spells from
  // text[at]; `end` gets where it ends in the text. `budget` bounds the
  // search in texts built to make it branch.
  std::size_t longest(std::string_view text, std::size_t at, std::size_t k, std::size_t& end,
                      int& budget) const;

  std::string key_;
  std::size_t minPiece_;
  std::array<std::vector<std::size_t>, 256> starts_;  // key positions of each byte value
  std::array<bool, 256> mayStart_{};
};

}  // namespace api
