// Fuzzes ParseRFC3339, which reads the times of backup manifests: any text
// either fails or gives a moment that, written in RFC 3339 form again (in
// UTC and at a fixed offset), reads back as the same moment.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "apply/manifest.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto t = apply::ParseRFC3339(text);
  if (!t) return 0;
  for (int offset : {0, 8 * 3600, -(9 * 3600 + 30 * 60)}) {
    auto back = apply::ParseRFC3339(apply::FormatRFC3339(*t, offset));
    check(back.has_value() && *back == *t);
  }
  return 0;
}
