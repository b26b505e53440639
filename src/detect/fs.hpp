// The small file-system reads of detection, through the Env's file system.
// None of them fails: an unreadable place, or an Env without a file system,
// reads as missing or empty. Paths are joined with platform::JoinPath.
#pragma once

#include <string>
#include <vector>

#include "detect/env.hpp"
#include "platform/file_system.hpp"

namespace detect {

using DirEntry = platform::DirEntry;

/// The path exists and is not a folder.
bool isFile(const Env& e, const std::string& path);
/// The path exists, as a file or a folder.
bool pathExists(const Env& e, const std::string& path);

/// The entries of a folder sorted by name (byte order); empty when it cannot be listed.
std::vector<DirEntry> listDir(const Env& e, const std::string& dir);

/// The whole file; false when it cannot be read. Small settings files only:
/// anything above 1 MiB, and a pipe or a device in its place, is passed over.
bool readFile(const Env& e, const std::string& path, std::string& out);

}  // namespace detect
