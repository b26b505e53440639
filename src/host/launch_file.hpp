// The owner-only launch file that opens the page.
//
// The page's address carries the token, and any local user can read a
// process's command line, so the browser is never started on the address
// itself: it is started on a small page in an owner-only file that sends it
// on to the address. The file is removed once the page has connected (or the
// run ends), so nothing that can be traded for the token stays behind.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace host {

/// The file: URL of an absolute local path, its bytes outside the unreserved
/// ones percent-encoded (UTF-8). A Windows path, told by its drive letter or
/// its leading "\\", keeps its form: "C:\Users\..." becomes
/// "file:///C:/Users/...", "\\server\share\..." "file://server/share/...".
std::string FileURL(std::string_view path);

/// The launch page: it sends the browser on to `url` at once (a script, and a
/// refresh for a browser that runs none), and names no file of its own.
std::string LaunchPage(const std::string& url);

/// One launch file, removed when Remove is called (from any thread) or the
/// object goes.
class LaunchFile {
 public:
  /// Writes the launch page for `url` into a new file of a random name in
  /// `dir` (created owner-only when missing), readable and writable by the
  /// owner alone. With `dir` empty, a new owner-only folder of a random name
  /// in the system's temporary folder holds it, and goes with it.
  static core::Result<std::unique_ptr<LaunchFile>> Write(const std::string& dir, const std::string& url);

  LaunchFile(const LaunchFile&) = delete;
  LaunchFile& operator=(const LaunchFile&) = delete;
  ~LaunchFile();

  /// The file's path; empty once removed.
  std::string Path() const {
    std::lock_guard lock(mu_);
    return path_;
  }
  /// Deletes the file (and a folder made for it). Idempotent.
  void Remove();

 private:
  LaunchFile() = default;
  mutable std::mutex mu_;
  std::string path_;
  std::string ownFolder_;  // the folder made for it, or empty
};

}  // namespace host
