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

// Programs on Windows paste lines that end in CRLF (Notepad shows a bare
// line feed as nothing): copied text gets them, and keeps those it has.
TEST(Win32Clipboard, CopiedLinesEndInCrlf) {
  Clipboard clip = SystemClipboard();
  ASSERT_TRUE(clip.writeText("quelto 诊断\n版本：0.1.7\r\n\n末行\n").has_value());
  auto back = clip.readText();
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  EXPECT_EQ(*back, "quelto 诊断\r\n版本：0.1.7\r\n\r\n末行\r\n");
}

}  // namespace
}  // namespace platform
