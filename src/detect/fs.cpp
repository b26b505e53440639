#include "detect/fs.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/files.hpp"

namespace detect {

namespace fs = std::filesystem;

namespace {

fs::path u8(std::string_view s) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

std::string text(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool isSeparator(char c) {
  return c == '/' || c == static_cast<char>(fs::path::preferred_separator);
}

}  // namespace

std::string joinPath(std::string_view base, std::initializer_list<std::string_view> parts) {
  std::string out(base);
  for (std::string_view part : parts) {
    if (!out.empty() && !isSeparator(out.back())) out += static_cast<char>(fs::path::preferred_separator);
    out += part;
  }
  return out;
}

bool isFile(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::file_status st = fs::status(u8(path), ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool pathExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::exists(fs::status(u8(path), ec)) && !ec;
}

std::vector<DirEntry> listDir(const std::string& dir) {
  std::vector<DirEntry> out;
  if (dir.empty()) return out;
  std::error_code ec;
  fs::directory_iterator it(u8(dir), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeEc;
    out.push_back({text(it->path().filename()), it->is_directory(typeEc)});
  }
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

bool readFile(const std::string& path, std::string& out) {
  // Small settings files only: a pipe or a device in their place is passed
  // over instead of waited on.
  auto bytes = platform::ReadFile(path, std::size_t{1} << 20);
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

}  // namespace detect
