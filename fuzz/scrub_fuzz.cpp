// Fuzzes Scrub, whose key finder reads HTML references, percent-encoding
// and backslash escapes in any text: it must neither crash nor take long on
// text built to make its search branch, and a text that is the key alone
// becomes the mask. The first byte gives the key's length, the key follows,
// the rest is the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "api/key_text.hpp"
#include "core/text.hpp"
#include "fuzz_check.hpp"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::inputText(data, size);
  if (input.empty()) return 0;
  const size_t keyLength = std::min<size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
  const std::string_view key = input.substr(1, keyLength);
  const std::string_view text = input.substr(1 + keyLength);

  (void)api::Scrub(text, key);
  if (key.size() >= 8 && core::TrimSpace(key) == key && key.find('*') == std::string_view::npos) {
    check(api::Scrub(key, key) == api::MaskKey(key));
  }
  return 0;
}
