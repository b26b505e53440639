/*
 * Checks the mapping from codes to kinds and texts, for codes Windows knows and for one it does
 * not.
 */
#include "platform/win32/system_message.hpp"

#include <gtest/gtest.h>

namespace platform::win32 {
namespace {

TEST(SystemMessage, GivesTheKindCallersTestAndTextThatAlwaysSaysSomething) {
  // ERROR_SHARING_VIOLATION stands for the default branch: it has a text but no kind of its own.
  struct Case {
    DWORD code;
    core::ErrorKind kind;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, core::ErrorKind::NotFound},
      {ERROR_PATH_NOT_FOUND, core::ErrorKind::NotFound},
      {ERROR_FILE_EXISTS, core::ErrorKind::AlreadyExists},
      {ERROR_ALREADY_EXISTS, core::ErrorKind::AlreadyExists},
      {ERROR_ACCESS_DENIED, core::ErrorKind::PermissionDenied},
      {ERROR_SHARING_VIOLATION, core::ErrorKind::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    core::Error e = SystemError("open C:\\x: ", c.code);
    EXPECT_EQ(e.Kind(), c.kind);
    std::string text = ErrorText(c.code);
    EXPECT_EQ(e.Message(), "open C:\\x: " + text);
    ASSERT_FALSE(text.empty());
    // Windows ends its messages with a line break, which SystemMessage trims.
    EXPECT_NE(text.back(), '\n');
  }
  // A code with no text in the system's table is still named by its number.
  EXPECT_EQ(SystemMessage(0x2badf00d), "");
  // The number is in decimal: 0x2badf00d is 732819469.
  EXPECT_EQ(ErrorText(0x2badf00d), "错误 732819469");
}

}  // namespace
}  // namespace platform::win32
