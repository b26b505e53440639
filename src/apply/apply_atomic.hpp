// Atomic replacement of one file: the new bytes go to a fresh temporary file
// beside the target, which then takes the target's place in one rename, so a
// reader sees either the old content or the new one, never a mixture.
//
// Both operations work on what the path finally names: a symbolic link (on
// Windows also a junction), as dotfile managers make them, stays a link and
// the file it points to is changed. A file the user made read-only is never
// replaced or deleted.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "platform/file_writes.hpp"

namespace apply {

/// Writes `pieces`, one after the other, to the file `path` finally names, creating the folder of a
/// plain path and its missing parents (0700). A link whose target is missing
/// gets the target created when the target's folder exists, else an error.
/// The new file keeps the permission bits, owner and group of the present one
/// (0600 and the folder's owner when there is none). A read-only file is
/// refused. The temporary file is named "." + file name + ".quelto-" +
/// a random number + ".tmp", created exclusively beside the final target. On
/// failure the target is as it was and no temporary file is left.
/// Every change goes through `fs`.
core::Status writeFileAtomic(const platform::FileWrites& fs, const std::string& path,
                             std::span<const std::string_view> pieces);
/// The same for bytes in one piece.
inline core::Status writeFileAtomic(const platform::FileWrites& fs, const std::string& path,
                                    std::string_view bytes) {
  return writeFileAtomic(fs, path, std::span<const std::string_view>(&bytes, 1));
}

/// A write of writeFileAtomic half done: the new bytes are in `temp`, beside
/// `target` (the file `path` finally names), with its permission bits and
/// owner; the rename is still to come.
struct StagedFile {
  std::string path;
  std::string target;
  std::string temp;
};

/// The first part of writeFileAtomic, up to the rename, except that no
/// folder is made: a missing one gives NotFound. On failure nothing is
/// left.
core::Result<StagedFile> stageFile(const platform::FileWrites& fs, const std::string& path,
                                   std::span<const std::string_view> pieces);
/// The rest: the temporary file takes the target's place. On failure it is
/// removed and the target is as it was.
core::Status commitFile(const platform::FileWrites& fs, const StagedFile& staged);
/// Removes the temporary file of a staged write that is given up.
void discardFile(const platform::FileWrites& fs, const StagedFile& staged);

/// Deletes the file `path` finally names; a link itself stays. A read-only
/// file is refused. NotFound when there is nothing to delete.
core::Status removeFile(const platform::FileWrites& fs, const std::string& path);

/// The error for a file the user made read-only.
core::Error readOnlyError();

}  // namespace apply
