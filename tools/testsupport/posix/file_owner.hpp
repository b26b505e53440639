// File owners for the tests of the run-as-root case (sudo on a user's
// home): who owns a path, and handing a path to a user that is not root.
// POSIX only: the Windows build has no posix/ folder.
#pragma once

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>

namespace testsupport {

struct FileOwner {
  uid_t uid;
  gid_t gid;
  bool operator==(const FileOwner&) const = default;
};

/// A user and group that are not root's; no account needs to have them.
inline constexpr FileOwner kSomeUser{4321, 4322};

/// True when the tests run as root, the only case in which they may hand
/// files to another owner.
bool RunningAsRoot();

/// The owner of `path` itself (a link is not followed); nullopt when it
/// cannot be examined.
std::optional<FileOwner> OwnerOf(const std::string& path);

/// Hands `path` to `owner`; false when the system refuses.
bool SetOwner(const std::string& path, FileOwner owner);

/// "uid U gid G", for test messages.
std::ostream& operator<<(std::ostream& out, const FileOwner& owner);

}  // namespace testsupport
