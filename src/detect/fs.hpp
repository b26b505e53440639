// The small file-system reads of detection, on UTF-8 path text. None of them
// fails: an unreadable place reads as missing or empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace detect {

/// `base` and `parts` joined with the platform's separator (none is added
/// after a separator that is already there; an empty base gives the parts).
std::string joinPath(std::string_view base, std::initializer_list<std::string_view> parts);

/// The path exists and is not a folder.
bool isFile(const std::string& path);
/// The path exists, as a file or a folder.
bool pathExists(const std::string& path);

struct DirEntry {
  std::string name;
  bool isDir = false;
};
/// The entries of a folder sorted by name (byte order); empty when it cannot be listed.
std::vector<DirEntry> listDir(const std::string& dir);

/// The whole file; false when it cannot be read.
bool readFile(const std::string& path, std::string& out);

}  // namespace detect
