// desktop_probe.exe for the wizard's browser tests under Wine: watches the
// Wine desktop for what a user would see and what other programs are told.
//
//   desktop_probe OUTDIR
//
// - Every message box that appears is answered as a user would: its title and
//   text are appended to OUTDIR\dialogs.jsonl as {"title":...,"text":...},
//   then its button is pressed: Cancel when OUTDIR\answer.txt says "cancel",
//   else OK.
// - A top-level window receives the settings-change broadcasts; each one's
//   text ("Environment") is appended to OUTDIR\settings.txt.
// OUTDIR\ready is written once both watches run. Runs until ended.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/json_string.hpp"
#include "platform/win32/wide.hpp"

namespace {

std::string jsonText(const std::string& s) {
  return core::JsonString(s, core::JsonEscaping::Minimal);
}

std::wstring g_out;
std::set<HWND> g_answered;

void append(const wchar_t* name, const std::string& line) {
  std::ofstream out(std::filesystem::path(g_out + L"\\" + name), std::ios::binary | std::ios::app);
  out << line << '\n';
}

std::wstring windowText(HWND w) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool answerCancel() {
  std::ifstream in(std::filesystem::path(g_out + L"\\answer.txt"), std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return s.rfind("cancel", 0) == 0;
}

BOOL CALLBACK visit(HWND w, LPARAM) {
  wchar_t cls[16] = {};
  GetClassNameW(w, cls, 16);
  if (std::wstring(cls) != L"#32770" || !IsWindowVisible(w) || g_answered.count(w)) return TRUE;
  // A message box's text is the static control with the id 0xFFFF.
  HWND label = GetDlgItem(w, 0xFFFF);
  std::string record = "{\"title\":" + jsonText(platform::win32::Narrow(windowText(w))) + ",\"text\":" +
                       jsonText(label ? platform::win32::Narrow(windowText(label)) : std::string()) + "}";
  append(L"dialogs.jsonl", record);
  g_answered.insert(w);
  const int button = answerCancel() && GetDlgItem(w, IDCANCEL) ? IDCANCEL : IDOK;
  PostMessageW(w, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  return TRUE;
}

LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTINGCHANGE) {
    append(L"settings.txt",
           lp ? platform::win32::Narrow(reinterpret_cast<const wchar_t*>(lp)) : std::string());
    return 0;
  }
  if (msg == WM_TIMER) {
    EnumWindows(visit, 0);
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  g_out = argv[1];
  WNDCLASSW wc{};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QueltoDesktopProbe";
  RegisterClassW(&wc);
  // A top-level window (not message-only): broadcasts reach only those.
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"desktop probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                           nullptr, wc.hInstance, nullptr);
  if (w == nullptr) return 1;
  SetTimer(w, 1, 50, nullptr);
  append(L"ready", "ready");
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
