// Fuzzes ParseManifest, which reads the manifest.json of a backup folder
// (a file anyone could have edited): any text either fails or gives a
// manifest whose stored form reads back as the same manifest, and is
// stored the same way again.
#include <cstdint>
#include <string>
#include <string_view>

#include "apply/manifest.hpp"
#include "fuzz_check.hpp"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::inputText(data, size);
  auto m = apply::ParseManifest(text);
  if (!m) return 0;
  std::string stored = apply::ManifestJSON(*m);
  check(!stored.empty() && stored.back() == '\n');
  auto back = apply::ParseManifest(stored);
  check(back.has_value() && *back == *m);
  check(apply::ManifestJSON(*back) == stored);
  return 0;
}
