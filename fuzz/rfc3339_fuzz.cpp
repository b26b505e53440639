// Fuzzes ParseRFC3339, which reads the times of backup manifests: any text
// either fails or gives a moment that, written in RFC 3339 form again (in
// UTC and at a fixed offset), reads back as the same moment.
#include <cstdint>
#include <string_view>

#include "core/time.hpp"
#include "fuzz_check.hpp"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::inputText(data, size);
  auto t = core::ParseRFC3339(text);
  if (!t) return 0;
  for (int offset : {0, 8 * 3600, -(9 * 3600 + 30 * 60)}) {
    auto back = core::ParseRFC3339(core::FormatRFC3339(*t, offset));
    check(back.has_value() && *back == *t);
  }
  return 0;
}
