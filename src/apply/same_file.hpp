// Whether two paths name one file: the same text after cleaning (letter case
// ignored where the file system ignores it), the same existing file reached
// through links, or a file not there yet in folders that are one.
#pragma once

#include <string>

#include "platform/file_system.hpp"

namespace apply {

bool SameFile(const platform::FileSystem& files, const std::string& a, const std::string& b);

}  // namespace apply
