// The JSON string literal used inside generated files.
#pragma once

#include <string>
#include <string_view>

#include "core/json_string.hpp"

namespace gen {

/// `text` as a JSON string literal, quotes included, in the HTML-safe form
/// (core/json_string.hpp): `<`, `>` and `&` escaped as well.
inline std::string jsonString(std::string_view text) {
  return core::JsonString(text, core::JsonEscaping::HtmlSafe);
}

}  // namespace gen
