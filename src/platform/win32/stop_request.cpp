#include "platform/stop_request.hpp"

#include <windows.h>

#include <atomic>
#include <optional>

namespace platform {

namespace {

std::optional<core::Context> stopContext;
std::atomic<bool> requested{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (requested.exchange(true)) return FALSE;  // the second request: the default, which ends the program
  stopContext->Cancel();
  // After the console's close, log-off or shutdown the system ends the
  // program once this handler returns: give it a few seconds to end what it
  // started first (it normally exits before they are over).
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4000);
  return TRUE;
}

}  // namespace

void CancelOnStopRequest(const core::Context& ctx) {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  stopContext = ctx;
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace platform
