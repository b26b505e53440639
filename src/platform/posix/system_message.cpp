#include "platform/posix/system_message.hpp"

#include <cerrno>
#include <system_error>

namespace platform::posix {

std::string SystemMessage(int err) {
  return std::generic_category().message(err);
}

core::ErrorKind ErrorKindOf(int err) {
  switch (err) {
    case ENOENT:
      return core::ErrorKind::NotFound;
    case EEXIST:
      return core::ErrorKind::AlreadyExists;
    case EACCES:
    case EPERM:
      return core::ErrorKind::PermissionDenied;
    // Other numbers, 0 included, still have a text but no kind.
    default:
      return core::ErrorKind::None;
  }
}

// Nothing is put between the two parts, so `before` brings its own separator.
core::Error SystemError(std::string_view before, int err) {
  return core::Error(std::string(before) + SystemMessage(err), ErrorKindOf(err));
}

}  // namespace platform::posix
