// The few file-system operations that writing and restoring need, with the
// behaviour they must have on every system: exclusive creation, a rename
// that replaces an existing target in one step, folders with owner-only
// permission. Paths are UTF-8 text.
//
// Failures are core::Error values whose message reads "<operation> <path>:
// <reason>"; a missing file or folder has ErrorKind::NotFound and a name
// that is taken has ErrorKind::AlreadyExists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace platform {

/// The whole content of a file. NotFound when the file does not exist.
core::Result<std::string> ReadFile(const std::string& path);

/// Creates `path`, which must not exist yet (AlreadyExists otherwise), writes
/// all of `bytes` and closes it. `perms` are the POSIX permission bits of the
/// new file (on Windows only a missing owner-write bit matters: read-only).
/// A file created but not completely written is deleted again.
core::Status WriteNewFile(const std::string& path, std::string_view bytes, unsigned perms);

/// Renames `from` onto `to`, replacing an existing file at `to` in one step:
/// a reader of `to` sees the old or the new file, never a mixture.
core::Status RenameReplace(const std::string& from, const std::string& to);

/// Deletes a file. NotFound when it does not exist.
core::Status RemoveFile(const std::string& path);

/// Creates one folder (not its parents) with `perms`. AlreadyExists when the
/// name is taken.
core::Status MakeDir(const std::string& path, unsigned perms);

/// Creates a folder and any missing parents, each new one with `perms`. An
/// existing folder is success.
core::Status MakeDirs(const std::string& path, unsigned perms);

/// The permission bits of an existing file (on Windows 0444 for a read-only
/// file, else 0666).
core::Result<unsigned> FilePerms(const std::string& path);

/// Sets the permission bits of a file (on Windows only the read-only attribute).
core::Status SetFilePerms(const std::string& path, unsigned perms);

/// The names of the entries of `dir` that are folders, in no particular
/// order. NotFound when `dir` does not exist.
core::Result<std::vector<std::string>> ListFolders(const std::string& dir);

/// The folder part of a path ("" when there is none).
std::string ParentPath(const std::string& path);
/// The final element of a path.
std::string BaseName(const std::string& path);

}  // namespace platform
