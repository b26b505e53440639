// Entry point on Windows: a GUI-subsystem program with a Unicode entry point.
// The command line is split by the system and converted to UTF-8 here, once.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/utf.hpp"
#include "program/mode_switch.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // DLLs loaded from here on by name come from the system folder only, not
  // from the folder the program was downloaded into; the ones it needs that
  // are not known DLLs are never imported (src/platform/win32/system_library.hpp).
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 1; argv != nullptr && i < argc; ++i) {
    args.push_back(core::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  }
  if (argv != nullptr) LocalFree(argv);
  return quelto::Main(args);
}
