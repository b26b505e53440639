// Whether a JSON text already is exactly what the writer makes of it.
//
// JSON clients that indent their files (two spaces, as most do) lay them out
// just as our writer lays out a tree: every member and element on a line of
// its own, `"name": value`, `{}` and `[]` for empty containers. When, in
// addition, every member name is in the writer's string form (string values
// are kept as written) and no object names a member twice, reading the text
// into the tree and writing it back gives the text itself. A merge that changes one member of the root can
// then splice that member into the text instead of building and writing the whole tree. writerLayout is the
// proof of that equality, in one pass.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merge {

/// One member of the root object: its name in string form and where its
/// value stands in the text.
struct LayoutMember {
  std::string_view key;
  size_t valueFrom = 0;
  size_t valueTo = 0;
};

/// The root object of a text in the writer's layout.
struct JsonLayout {
  /// The indent unit, detectIndent of the text.
  std::string unit;
  /// The root's members in text order.
  std::vector<LayoutMember> members;
  /// The text ends with the line feed that render puts after the root.
  bool finalNewline = false;
};

/// The root's layout when the top-level value is an object and
/// render(parseJSON(text), detectIndent(text)) is `text` itself (or `text`
/// and a line feed, when it lacks one at its end). Nothing for any other
/// text, valid JSON or not: the caller then takes the tree. `validUtf8`
/// says the caller has already checked the whole text is valid UTF-8 (as
/// Decode does), which is then not checked again.
std::optional<JsonLayout> writerLayout(std::string_view text, bool validUtf8 = false);

}  // namespace merge
