// Decoding any bytes never fails other than with the shared error, always
// gives valid UTF-8, and encoding the text again reproduces a UTF-8 file
// whose line ends are all of one style byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/utf.hpp"
#include "fuzz_check.hpp"
#include "merge/text_encoding.hpp"

using fuzz::check;

namespace {

// Every line feed ends a CRLF pair, or none does.
bool uniformLineEnds(std::string_view s) {
  size_t feeds = 0, pairs = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\n') continue;
    ++feeds;
    if (i > 0 && s[i - 1] == '\r') ++pairs;
  }
  return pairs == 0 || pairs == feeds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::inputText(data, size);
  merge::DecodedText d = merge::Decode(bytes);
  if (d.error) {
    check(d.error->Is(merge::ErrNotUTF8()) && d.text.empty() && !d.usesCRLF);
    return 0;
  }
  check(core::ValidUtf8(d.text));
  check(d.text.find('\0') == std::string::npos);  // UTF-16 without a mark is refused
  const std::string encoded = merge::Encode(d.text, d.usesCRLF);
  check(core::ValidUtf8(encoded));
  // A text without a CRLF pair left in it survives a second round unchanged
  // (unless it starts with U+FEFF, which the second round reads as a mark).
  if (d.text.find("\r\n") == std::string::npos && !d.text.starts_with("\xEF\xBB\xBF")) {
    merge::DecodedText d2 = merge::Decode(encoded);
    check(!d2.error && !d2.hadBOM && d2.text == d.text && d2.usesCRLF == d.usesCRLF);
  }
  // A UTF-8 file without a mark and with one line-end style comes back as it was.
  if (!d.hadBOM && uniformLineEnds(bytes) && d.text.find("\r\n") == std::string::npos) {
    check(encoded == bytes);
  }
  check(merge::EnsureTrailingNewline(d.text).size() - d.text.size() <= 1);
  return 0;
}
