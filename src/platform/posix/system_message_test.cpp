#include "platform/posix/system_message.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform::posix {
namespace {

TEST(SystemMessage, GivesTheKindCallersTestAndTheSystemText) {
  struct Case {
    int err;
    core::ErrorKind kind;
  } cases[] = {
      {ENOENT, core::ErrorKind::NotFound},
      {EEXIST, core::ErrorKind::AlreadyExists},
      {EACCES, core::ErrorKind::PermissionDenied},
      {EPERM, core::ErrorKind::PermissionDenied},
      {EIO, core::ErrorKind::None},
      {0, core::ErrorKind::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    core::Error e = SystemError("open /x: ", c.err);
    EXPECT_EQ(e.Kind(), c.kind);
    EXPECT_EQ(e.Message(), "open /x: " + SystemMessage(c.err));
  }
  EXPECT_EQ(SystemMessage(ENOENT), "No such file or directory");
  EXPECT_FALSE(SystemMessage(-12345).empty()) << "an unknown number still reads as something";
}

}  // namespace
}  // namespace platform::posix
