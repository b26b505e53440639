/*
 * Writes a small HTML page that redirects to a given URL, and deletes it when the object goes.
 * Write draws a random name, settles the folder and creates the file, recording in ownFolder_ and
 * path_ what the destructor has to undo, even on an early return. FileURL stands apart and turns a
 * path into an address for a browser.
 */
#include "host/launch_file.hpp"

#include <memory>
#include <utility>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/random.hpp"

namespace host {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Twelve bytes give 24 hex digits, high half first: 0x3f becomes "3f". An empty result means that
// no random bytes could be had, which Write reports as an error.
std::string randomName() {
  auto bytes = platform::RandomBytes(12);
  if (!bytes) return {};
  std::string out;
  static constexpr char kLower[] = "0123456789abcdef";
  for (unsigned char c : *bytes) {
    out.push_back(kLower[c >> 4]);
    out.push_back(kLower[c & 15]);
  }
  return out;
}

bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Text that may stand inside an HTML attribute and a script's string: the
// URL holds only ASCII letters, digits and ":/#." anyway.
std::string htmlSafe(const std::string& url) {
  // Other characters are dropped, not escaped. That includes "?", "&" and "%", so a URL with a
  // query would come out changed.
  std::string out;
  for (char c : url) {
    if (unreserved(static_cast<unsigned char>(c)) || c == ':' || c == '/' || c == '#') out.push_back(c);
  }
  return out;
}

}  // namespace

std::string FileURL(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  const bool share = path.starts_with("\\\\");
  // Only in a Windows path is a backslash a separator; elsewhere it is part of a file name and
  // becomes %5C.
  const bool windows = drive || share;
  std::string out = "file:";
  size_t i = 0;
  if (drive) {
    out += "///";
    // The drive's colon is copied here because the loop below would write it as %3A.
    out += path.substr(0, 2);
    i = 2;
  } else if (share) {
    out += "//";
    i = 2;
  } else {
    out += "//";
  }
  for (; i < path.size(); ++i) {
    // Unsigned, because a UTF-8 byte above 0x7F could be negative as a char and index outside
    // kDigits.
    auto c = static_cast<unsigned char>(path[i]);
    if (c == '/' || (windows && c == '\\')) {
      out.push_back('/');
    } else if (unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
  }
  return out;
}

std::string LaunchPage(const std::string& url) {
  const std::string safe = htmlSafe(url);
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">\n"
         "<meta name=\"referrer\" content=\"no-referrer\">\n"
         "<meta http-equiv=\"refresh\" content=\"0;url=" +
         safe +
         "\">\n<title>quelto 配置助手</title></head>\n"
         "<body><script>location.replace(\"" +
         safe + "\");</script>正在打开配置向导…</body></html>\n";
}

core::Result<std::unique_ptr<LaunchFile>> LaunchFile::Write(const std::string& dir, const std::string& url) {
  const std::string name = randomName();
  if (name.empty()) return core::Fail("无法取得随机数");
  std::unique_ptr<LaunchFile> made(new LaunchFile);
  LaunchFile& file = *made;
  std::string folder = dir;
  if (folder.empty()) {
    auto temp = platform::TempFolder();
    if (!temp) return core::Fail(temp.error());
    folder = platform::JoinPath({*temp, "quelto-setup-" + name});
    if (auto made = platform::MakeDir(folder, 0700); !made) return core::Fail(made.error());
    file.ownFolder_ = folder;
  } else if (auto made = platform::MakeDirs(folder, 0700); !made) {
    return core::Fail(made.error());
  }
  file.path_ = platform::JoinPath({folder, "launch-" + name + ".html"});
  if (auto written = platform::WriteNewFile(file.path_, LaunchPage(url), 0600); !written) {
    // The destructor runs on this return; with path_ empty it leaves whatever stands at that path
    // alone, yet still removes a folder made above.
    file.path_.clear();
    return core::Fail(written.error());
  }
  return made;
}

LaunchFile::~LaunchFile() {
  Remove();
}

void LaunchFile::Remove() {
  std::lock_guard lock(mu_);
  // The file goes first, since the folder can only be removed once it is empty.
  if (!path_.empty()) (void)platform::RemoveFile(path_);
  if (!ownFolder_.empty()) (void)platform::RemoveEmptyFolder(ownFolder_);
  path_.clear();
  ownFolder_.clear();
}

}  // namespace host
