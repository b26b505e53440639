// Program search over PATH with the Windows rules: each PATH folder in order,
// and in each the name as given (when it already ends in one of the PATHEXT
// extensions) and then the name followed by each extension.
#include "platform/program_search.hpp"

#include <windows.h>

#include <filesystem>

#include "core/text.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

namespace {

std::string getenvUtf8(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring buf(n, L'\0');
  n = GetEnvironmentVariableW(name, buf.data(), n);
  buf.resize(n);
  return win32::Narrow(buf);
}

std::vector<std::string> extensions() {
  std::vector<std::string> exts;
  for (const std::string& piece : core::Split(core::ToLowerASCII(getenvUtf8(L"PATHEXT")), ";")) {
    std::string ext(core::TrimSpace(piece));
    if (ext.empty()) continue;
    if (ext.front() != '.') ext.insert(ext.begin(), '.');
    exts.push_back(ext);
  }
  if (exts.empty()) exts = {".com", ".exe", ".bat", ".cmd"};
  return exts;
}

bool isFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(win32::Widen(path));
  return std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec);
}

bool endsWithFold(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         core::EqualFoldASCII(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

// The first existing file among `base` and `base` + each extension.
std::string withExtensions(const std::string& base, const std::vector<std::string>& exts) {
  for (const std::string& ext : exts) {
    if (endsWithFold(base, ext) && isFile(base)) return base;
  }
  for (const std::string& ext : exts) {
    if (isFile(base + ext)) return base + ext;
  }
  return {};
}

bool isAbsolute(const std::string& dir) {
  return (dir.size() >= 3 && dir[1] == ':' && (dir[2] == '\\' || dir[2] == '/')) ||
         (dir.size() >= 2 && (dir[0] == '\\' || dir[0] == '/') && (dir[1] == '\\' || dir[1] == '/'));
}

}  // namespace

core::Result<std::string> LookPath(const std::string& name) {
  core::Error notFound(core::Sprintf("在 PATH 中找不到 %s", name.c_str()), core::ErrorKind::NotFound);
  if (name.empty()) return core::Fail(notFound);
  std::vector<std::string> exts = extensions();
  if (name.find_first_of("\\/:") != std::string::npos) {
    std::string found = withExtensions(name, exts);
    if (found.empty()) return core::Fail(notFound);
    return found;
  }
  for (std::string dir : core::Split(getenvUtf8(L"PATH"), ";")) {
    // PATH entries may be quoted to hold a ';'-free path with blanks.
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
    if (!isAbsolute(dir)) continue;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    std::string found = withExtensions(dir + name, exts);
    if (!found.empty()) return found;
  }
  return core::Fail(notFound);
}

}  // namespace platform
