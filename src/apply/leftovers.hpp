// Temporary files that a killed run left behind. writeFileAtomic writes the
// new bytes to ".NAME.quelto-N.tmp" beside the target before renaming it
// into place; a run killed in between leaves that file, owner-only but
// possibly holding the key. The next apply or restore that writes in the
// same folder removes such files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.hpp"
#include "platform/file_writes.hpp"

namespace apply {

/// True for "." + a name + ".quelto-" + decimal digits + ".tmp".
bool IsLeftoverTempName(std::string_view name);

/// The leftover temporary files in the folder `dir`: its regular files (not
/// links) with leftover temporary names, as paths.
std::vector<std::string> leftoverTempsIn(const platform::FileSystem& files, const std::string& dir);

/// Removes the regular files in the folders of `paths` (each folder once,
/// and for a path that is a symbolic link also the folder of its final
/// target) whose names are leftover temporary names. Failures are ignored:
/// a leftover that stays costs space, not data.
void removeLeftoverTemps(const platform::FileWrites& fs, const std::vector<std::string>& paths);

}  // namespace apply
