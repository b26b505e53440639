// The page's files, compiled into the program from frontend/dist by the
// build (cmake/embed_files.cmake).
#pragma once

#include <span>
#include <string_view>

namespace host {

struct PageFile {
  std::string_view path;  ///< relative to frontend/dist, with "/" ("assets/app.js")
  std::string_view data;
};

/// Every file under frontend/dist, sorted by path.
std::span<const PageFile> EmbeddedPage();

}  // namespace host
