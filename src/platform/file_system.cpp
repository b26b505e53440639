#include "platform/file_system.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

class SystemFiles final : public FileSystem {
 public:
  PathKind Kind(const std::string& path) const override {
    if (path.empty()) return PathKind::Missing;
    std::error_code ec;
    fs::file_status st = fs::status(PathFromUtf8(path), ec);
    // status follows links, so a link whose target is gone also ends up as Missing.
    if (ec || !fs::exists(st)) return PathKind::Missing;
    return fs::is_directory(st) ? PathKind::Folder : PathKind::File;
  }

  std::vector<DirEntry> List(const std::string& dir) const override {
    std::vector<DirEntry> out;
    if (dir.empty()) return out;
    std::error_code ec;
    // Listing reaches the system's own calls, which take the long-path form;
    // status and equivalent go through the C runtime's stat, which refuses
    // it (a long path works there only where Windows allows long paths).
    fs::directory_iterator it(SystemPath(dir), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      // The entry's own type, which the listing usually knows already; only
      // a link needs a look at what it leads to.
      std::error_code typeEc;
      const fs::file_status own = it->symlink_status(typeEc);
      const bool isDir = fs::is_symlink(own) ? it->is_directory(typeEc) : fs::is_directory(own);
      out.push_back({PathToUtf8(it->path().filename()), isDir, fs::is_regular_file(own)});
    }
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
  }

  core::Result<std::string> Read(const std::string& path, std::size_t maxBytes) const override {
    return ReadFile(path, maxBytes);
  }

  bool IsSameFile(const std::string& a, const std::string& b) const override {
    std::error_code ec;
    return fs::equivalent(PathFromUtf8(a), PathFromUtf8(b), ec);
  }
};

}  // namespace

std::shared_ptr<const FileSystem> SystemFileSystem() {
  static const auto files = std::make_shared<const SystemFiles>();
  return files;
}

}  // namespace platform
