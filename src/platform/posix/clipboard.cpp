// The clipboard through the desktop's helper programs, looked up at each
// use so that a tool installed while the program runs is found.
#include "platform/clipboard.hpp"

#include "platform/clipboard_tools.hpp"
#include "platform/posix/pipe_run.hpp"
#include "platform/process_env.hpp"
#include "platform/program_search.hpp"

namespace platform {

namespace {

constexpr std::chrono::milliseconds kToolTimeout{5000};

const char* const kNoTool = "没有找到剪贴板工具，请安装 wl-clipboard、xclip 或 xsel";

std::optional<ClipboardTool> currentTool() {
  return PickClipboardTool(Getenv, LookPath);
}

}  // namespace

// Both functions capture nothing, so the returned Clipboard depends on no other object. Each picks
// a tool, runs it and puts its own prefix before the reason when either step fails, so the message
// tells a failed read from a failed write.
Clipboard SystemClipboard() {
  return Clipboard{[]() -> core::Result<std::string> {
                     auto tool = currentTool();
                     if (!tool)
                       return core::Fail(core::Error::Wrap("读取剪贴板失败：", core::Error(kNoTool)));
                     // A read hands the helper no input; the text is returned as RunPiped gives
                     // it, with no trimming here.
                     auto text = posix::RunPiped(tool->readPath, tool->readArgs, std::nullopt, kToolTimeout);
                     if (!text) return core::Fail(core::Error::Wrap("读取剪贴板失败：", text.error()));
                     return *text;
                   },
                   [](const std::string& text) -> core::Status {
                     auto tool = currentTool();
                     if (!tool)
                       return core::Fail(core::Error::Wrap("写入剪贴板失败：", core::Error(kNoTool)));
                     // The text goes in as the helper's input, not among its arguments; whatever
                     // RunPiped returns on success is dropped.
                     auto done = posix::RunPiped(tool->writePath, tool->writeArgs, text, kToolTimeout);
                     if (!done) return core::Fail(core::Error::Wrap("写入剪贴板失败：", done.error()));
                     return {};
                   }};
}

}  // namespace platform
