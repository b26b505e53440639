// What the fuzz targets share: the input as text, and the check that ends
// the run at once when a property fails (libFuzzer then keeps the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline std::string_view inputText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace fuzz
