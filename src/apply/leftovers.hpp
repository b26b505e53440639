// Temporary files that a killed run left behind. writeFileAtomic writes the
// new bytes to ".NAME.quelto-N.tmp" beside the target before renaming it
// into place; a run killed in between leaves that file, owner-only but
// possibly holding the key. The next apply or restore that writes in the
// same folder removes such files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace apply {

/// True for "." + a name + ".quelto-" + decimal digits + ".tmp".
bool IsLeftoverTempName(std::string_view name);

/// Removes the regular files in the folders of `paths` (each folder once,
/// and for a path that is a symbolic link also the folder of its final
/// target) whose names are leftover temporary names. Failures are ignored:
/// a leftover that stays costs space, not data.
void removeLeftoverTemps(const std::vector<std::string>& paths);

}  // namespace apply
