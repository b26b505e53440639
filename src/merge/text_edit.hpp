// A new text described as edits of a present one: the stretches that change
// and what takes their place. A merge that touches one member of a large
// file hands back a few edits instead of a copy of the whole file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace merge {

/// The bytes [from, to) of the present text give way to `insert`.
struct TextEdit {
  size_t from = 0;
  size_t to = 0;
  std::string insert;

  bool operator==(const TextEdit&) const = default;
};

/// Edits in text order, none overlapping another.
using TextEdits = std::vector<TextEdit>;

/// A merge's new text as edits of the present one, and whether it changes
/// anything (no edits when it does not).
struct EditedText {
  TextEdits edits;
  bool changed = false;

  bool operator==(const EditedText&) const = default;
};

/// The text that `edits` make of `text`.
std::string applyEdits(std::string_view text, const TextEdits& edits);

}  // namespace merge
