/*
 * Gives a test its own folder under the system's temporary folder and deletes the tree at the end.
 * The constructor settles path_, and the file helpers resolve their UTF-8 relative paths against
 * it. Filesystem calls here take an error_code, so their failures do not throw.
 */
#include "testsupport/temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

fs::path U8Path(std::string_view utf8) {
  // The char8_t type makes the path constructor read UTF-8 whatever the system's narrow encoding
  // is.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathString(const fs::path& p) {
  auto u8 = p.u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "quelto-test-" << rd() << "-" << counter++;
    fs::path p = base / name.str();
    // create_directory returns false for a folder that already exists, so a taken name leads to
    // another attempt instead of sharing.
    if (fs::create_directory(p, ec) && !ec) {
      path_ = p;
      return;
    }
  }
  path_ = base / "quelto-test-fallback";
  fs::create_directories(path_, ec);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Undo read-only bits that tests set, so the tree can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Runs before increment, which is what opens a subfolder, so a locked folder is unlocked
    // before the walk enters it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::Str() const {
  return PathString(path_);
}

void TempDir::Write(std::string_view rel, std::string_view bytes) const {
  fs::path p = path_ / U8Path(rel);
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(std::string_view rel) const {
  std::ifstream in(path_ / U8Path(rel), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(std::string_view rel) const {
  std::error_code ec;
  return fs::exists(path_ / U8Path(rel), ec);
}

}  // namespace testsupport
