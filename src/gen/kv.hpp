// KV: one ordered name/value pair of text, the unit in which generators hand
// settings to the merges. Lists of KV keep their order; the merges write new
// entries in that order.
#pragma once

#include <string>
#include <vector>

namespace gen {

struct KV {
  std::string Key;
  std::string Value;

  bool operator==(const KV&) const = default;
};

using KVList = std::vector<KV>;

}  // namespace gen
