// Content types of the page's files, by file name extension.
#pragma once

#include <string>
#include <string_view>

namespace host {

/// The Content-Type for `path` ("application/octet-stream" for unknown
/// extensions); text types name UTF-8.
std::string ContentTypeFor(std::string_view path);

}  // namespace host
