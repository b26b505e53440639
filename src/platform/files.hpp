// The few file-system operations that writing and restoring need, with the
// behaviour they must have on every system: exclusive creation, a rename
// that replaces an existing target in one step, folders with owner-only
// permission. Paths are UTF-8 text.
//
// Failures are core::Error values whose message reads "<operation> <path>:
// <reason>"; a missing file or folder has ErrorKind::NotFound and a name
// that is taken has ErrorKind::AlreadyExists.
//
// When the program runs as root (the sudo case on Linux), every file and
// folder these operations create gets the owner and group of the folder it
// is created in, so a user's home never fills with root's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace platform {

/// The bound of ReadFile when the caller names none: 1 GiB.
inline constexpr std::size_t kMaxReadBytes = std::size_t{1} << 30;
/// How much of a file FileHolds reads at a time.
inline constexpr std::size_t kCompareBlock = std::size_t{1} << 20;

/// The whole content of a regular file (links followed). NotFound when the
/// file does not exist. Anything else in its place (a folder, a pipe, a
/// device) is refused without reading or waiting, and so is a file of more
/// than `maxBytes` bytes: nothing read can hang or grow without bound.
core::Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes = kMaxReadBytes);

/// Whether the regular file at `path` holds exactly `pieces`, one after the
/// other: read in small blocks, so that a large file is never held in
/// memory twice, and stopped at the first difference. NotFound when the file
/// does not exist; refused as ReadFile refuses.
core::Result<bool> FileHolds(const std::string& path, std::span<const std::string_view> pieces,
                             std::size_t maxBytes = kMaxReadBytes);

/// Which file is at a path and when it was last written: a file replaced by
/// a rename has another `id`, one written in place another `modified` or
/// `size`. Attributes, links and the change time are left out, so that
/// making a hard link of the file changes nothing here.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t id = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  ///< in the system's own units
  bool operator==(const FileStamp&) const = default;
};

/// The stamp of the file at `path` (links followed). NotFound when nothing
/// is there.
core::Result<FileStamp> StampOf(const std::string& path);

/// Creates `path`, which must not exist yet (AlreadyExists otherwise), writes
/// all of `pieces` one after the other, flushes them to the disk and closes
/// it. `perms` are the POSIX permission bits of the new file; on Windows a
/// missing owner-write bit makes it read-only, and owner-only bits (no group
/// or other bits) give it a protected access list of the user, SYSTEM and
/// the Administrators. `like`, when not empty, names the file the new one is
/// to replace: on Windows the new file takes its access list and its hidden,
/// system, archive, not-indexed, compressed and encrypted state from its
/// creation on (elsewhere CopyOwner does what is needed). A file created but
/// not completely written is deleted again.
core::Status WriteNewFile(const std::string& path, std::span<const std::string_view> pieces, unsigned perms,
                          const std::string& like = {});
inline core::Status WriteNewFile(const std::string& path, std::string_view bytes, unsigned perms) {
  return WriteNewFile(path, std::span<const std::string_view>(&bytes, 1), perms);
}

/// Renames `from` onto `to`, replacing an existing file at `to` in one step:
/// a reader of `to` sees the old or the new file, never a mixture. The new
/// name is flushed to the disk (the folder on POSIX) before it returns. On
/// Windows a target that another program holds open is replaced at once when
/// it was opened with delete sharing, else tried again for a few seconds.
core::Status RenameReplace(const std::string& from, const std::string& to);

/// Deletes a file. NotFound when it does not exist. On Windows a file that
/// another program holds open is tried again for a few seconds.
core::Status RemoveFile(const std::string& path);

/// Deletes a folder that is empty; a folder with anything in it stays and
/// gives an error.
core::Status RemoveEmptyFolder(const std::string& path);

/// Makes `to`, which must not exist yet, hold the bytes of the regular file
/// `from` (no link is followed) without copying them, where the system can:
/// a copy-on-write clone (btrfs, XFS; owner-only permissions, owned as
/// WriteNewFile's files are), else a hard link, which keeps the bytes for
/// as long as `from` is only ever replaced by a rename, never written in
/// place. A hard link is made only when `from` has no other name (no other
/// name could then change the shared bytes) and, run as root, belongs to
/// the owner and group a new file in the folder of `to` would get.
/// True when `to` was made; false, with nothing left at `to`, when the file
/// system, the file or the system (Windows) does not allow either: the
/// caller then copies.
bool CloneOrLinkFile(const std::string& from, const std::string& to);

/// Creates one folder (not its parents) with `perms` (on Windows owner-only
/// bits give it a protected list of the user, SYSTEM and the Administrators
/// that its contents inherit; other bits mean the inherited list). On POSIX
/// the new name is synced to the disk. AlreadyExists when the name is taken.
core::Status MakeDir(const std::string& path, unsigned perms);

/// Creates a folder and any missing parents, each new one as MakeDir makes
/// it. An existing folder is success.
core::Status MakeDirs(const std::string& path, unsigned perms);

/// The permission bits of an existing file (on Windows 0444 for a read-only
/// file, else 0666).
core::Result<unsigned> FilePerms(const std::string& path);

/// Sets the permission bits of a file (on Windows only the read-only attribute).
core::Status SetFilePerms(const std::string& path, unsigned perms);

/// True when the user made the file read-only: no owner-write bit on POSIX
/// (whoever runs the program, root included), the read-only attribute on
/// Windows. Links are followed. NotFound when there is no file.
core::Result<bool> IsReadOnly(const std::string& path);

/// The file that writing `path` really changes: symbolic links (on Windows
/// also junctions) in its final element followed to the end, a relative
/// link read against the link's own folder. `path` itself when it is no
/// link. The result may not exist yet (a dangling link).
core::Result<std::string> FinalTarget(const std::string& path);

/// Gives `to` the owner and group of `from` when the program runs as root
/// (POSIX); nothing to do otherwise and on Windows.
core::Status CopyOwner(const std::string& from, const std::string& to);

/// The names of the entries of `dir` that are folders, in no particular
/// order. NotFound when `dir` does not exist.
core::Result<std::vector<std::string>> ListFolders(const std::string& dir);

/// The folder part of a path ("" when there is none).
std::string ParentPath(const std::string& path);
/// The final element of a path.
std::string BaseName(const std::string& path);

/// A byte count for messages: "1 GiB", "32 MiB", else "N 字节".
std::string SizeText(std::size_t bytes);

}  // namespace platform
