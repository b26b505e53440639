// Atomic replacement of one file: the new bytes go to a fresh temporary file
// beside the target, which then takes the target's place in one rename, so a
// reader sees either the old content or the new one, never a mixture.
#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace apply {

/// Writes `bytes` to `path`, creating its folder and missing parents (0700).
/// The new file keeps the permission bits of the present one (0600 when there
/// is none). The temporary file is named "." + file name + ".quelto-" +
/// a random number + ".tmp" and created exclusively. On failure the target
/// is as it was and no temporary file is left.
core::Status writeFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace apply
