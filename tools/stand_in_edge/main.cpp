// msedge.exe for the wizard's browser tests under Wine: installed where
// Microsoft Edge lives, it is found and started as Edge would be. It records
// its arguments and what it was asked to open, and hands that to the browser
// the test drives through handoff.json beside itself (written whole, by
// rename): {"args":[...],"open":"...","file":true|false,"content":"..."}.
// "open" is the --app= value or the first argument that is not an option; an
// http(s) address is handed over as it is, a file (a path or a file:// URL)
// is read at once and its content handed over, since the program may remove
// it once the page has loaded. Then it stays running, as a browser with its
// window would, until it is ended (at most two minutes).
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/json_string.hpp"
#include "platform/win32/wide.hpp"

namespace {

std::string jsonText(const std::string& s) {
  return core::JsonString(s, core::JsonEscaping::Minimal);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// file:///C:/a%20b/x.html -> C:\a b\x.html
std::string filePath(std::string target) {
  if (target.rfind("file:", 0) != 0) return target;
  target.erase(0, 5);
  while (target.rfind("/", 0) == 0) target.erase(0, 1);
  std::string path;
  for (size_t i = 0; i < target.size(); ++i) {
    int hi = 0, lo = 0;
    if (target[i] == '%' && i + 2 < target.size() && (hi = hexDigit(target[i + 1])) >= 0 &&
        (lo = hexDigit(target[i + 2])) >= 0) {
      path += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      path += target[i] == '/' ? '\\' : target[i];
    }
  }
  return path;
}

std::wstring ownFolder() {
  std::wstring exe(MAX_PATH, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  exe.resize(n);
  return exe.substr(0, exe.find_last_of(L'\\'));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 1; argv != nullptr && i < argc; ++i) args.push_back(platform::win32::Narrow(argv[i]));
  if (argv != nullptr) LocalFree(argv);

  std::string open;
  for (const std::string& a : args) {
    if (a.rfind("--app=", 0) == 0) open = a.substr(6);
  }
  for (const std::string& a : args) {
    if (open.empty() && a.rfind("--", 0) != 0) open = a;
  }
  const bool isURL = open.rfind("http://", 0) == 0 || open.rfind("https://", 0) == 0;
  std::string content;
  if (!open.empty() && !isURL) {
    std::ifstream in(std::filesystem::path(platform::win32::Widen(filePath(open))), std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string record = "{\"args\":[";
  for (size_t i = 0; i < args.size(); ++i) record += (i ? "," : "") + jsonText(args[i]);
  record += "],\"open\":" + jsonText(open) + ",\"file\":" + (isURL || open.empty() ? "false" : "true") +
            ",\"content\":" + jsonText(content) + "}\n";
  const std::wstring folder = ownFolder();
  const std::wstring tmp = folder + L"\\handoff.json.tmp", done = folder + L"\\handoff.json";
  {
    std::ofstream out(std::filesystem::path(tmp), std::ios::binary);
    out << record;
  }
  MoveFileExW(tmp.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING);
  Sleep(120000);
  return 0;
}
