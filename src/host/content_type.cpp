/*
 * Picks a Content-Type by comparing the end of the path with a fixed table, ignoring ASCII case.
 */
#include "host/content_type.hpp"

#include "core/text.hpp"

namespace host {

std::string ContentTypeFor(std::string_view path) {
  struct Type {
    std::string_view ext;
    const char* type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const Type& t : kTypes) {
    // The size test must come first: for "a.js" against ".html" the unsigned 4 - 5 would wrap, and
    // substr throws when its start lies past the end.
    if (path.size() >= t.ext.size() && core::EqualFoldASCII(path.substr(path.size() - t.ext.size()), t.ext)) {
      return t.type;
    }
  }
  return "application/octet-stream";
}

}  // namespace host
