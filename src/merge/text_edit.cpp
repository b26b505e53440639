/*
 * Builds the edited text in one pass, copying the stretch before each edit, then its insert; this
 * relies on ordered, disjoint edits.
 */
#include "merge/text_edit.hpp"

namespace merge {

std::string applyEdits(std::string_view text, const TextEdits& edits) {
  size_t size = text.size();
  for (const TextEdit& e : edits) size = size - (e.to - e.from) + e.insert.size();
  std::string out;
  out.reserve(size);
  size_t pos = 0;
  for (const TextEdit& e : edits) {
    out.append(text.substr(pos, e.from - pos));
    out.append(e.insert);
    pos = e.to;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace merge
