/*
 * Writes text to the system clipboard and expects the same bytes back, covering non-ASCII
 * characters, a CRLF line break and the empty string.
 */
#include "platform/clipboard.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Win32Clipboard, RoundTripsUnicodeText) {
  Clipboard clip = SystemClipboard();
  for (const std::string& text : {std::string("sk-测试 key\r\n第二行"), std::string()}) {
    ASSERT_TRUE(clip.writeText(text).has_value());
    auto back = clip.readText();
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(*back, text);
  }
}

}  // namespace
}  // namespace platform
