// Fuzzes ParseManifest, which reads the manifest.json of a backup folder
// (a file anyone could have edited): any text either fails or gives a
// manifest whose stored form reads back as the same manifest, and is
// stored the same way again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apply/manifest.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto m = apply::ParseManifest(text);
  if (!m) return 0;
  std::string stored = apply::ManifestJSON(*m);
  check(!stored.empty() && stored.back() == '\n');
  auto back = apply::ParseManifest(stored);
  check(back.has_value() && *back == *m);
  check(apply::ManifestJSON(*back) == stored);
  return 0;
}
