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

namespace {

std::string narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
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
  for (int i = 1; argv != nullptr && i < argc; ++i) args.push_back(narrow(argv[i]));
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
    std::ifstream in(std::filesystem::path(widen(filePath(open))), std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string record = "{\"args\":[";
  for (size_t i = 0; i < args.size(); ++i) record += (i ? "," : "") + jsonString(args[i]);
  record += "],\"open\":" + jsonString(open) + ",\"file\":" + (isURL || open.empty() ? "false" : "true") +
            ",\"content\":" + jsonString(content) + "}\n";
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
