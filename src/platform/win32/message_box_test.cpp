// The message box is answered by a thread that finds it by its title and
// presses a button, as the user would.
#include "platform/message_box.hpp"

#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32/wide.hpp"

namespace platform {
namespace {

std::thread pressWhenShown(const std::wstring& title, int button, std::atomic<bool>& pressed) {
  return std::thread([title, button, &pressed] {
    for (int i = 0; i < 200 && !pressed; ++i) {
      HWND box = FindWindowW(L"#32770", title.c_str());
      if (box != nullptr) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        pressed = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  });
}

TEST(Win32ConfirmMessage, ReportsWhichButtonWasPressed) {
  struct Case {
    int button;
    bool want;
  };
  for (const Case c : {Case{IDOK, true}, Case{IDCANCEL, false}}) {
    const std::string title = "缺少运行组件 " + std::to_string(c.button);
    std::atomic<bool> pressed{false};
    std::thread presser = pressWhenShown(win32::Widen(title), c.button, pressed);
    bool answer = ConfirmMessage(title, "本程序需要 Microsoft Edge 浏览器");
    presser.join();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(answer, c.want);
  }
}

}  // namespace
}  // namespace platform
