// A fresh temporary folder for one test, removed with everything in it when
// the object goes away. Tests use it as a throwaway home folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  /// The folder as UTF-8 text.
  std::string Str() const;

  /// Writes `bytes` to Path()/rel (UTF-8 relative path), creating parents.
  void Write(std::string_view rel, std::string_view bytes) const;
  /// Reads Path()/rel whole; empty when missing.
  std::string Read(std::string_view rel) const;
  bool Exists(std::string_view rel) const;

 private:
  std::filesystem::path path_;
};

/// The path for UTF-8 text (std::filesystem::u8path without the deprecation).
std::filesystem::path U8Path(std::string_view utf8);
/// UTF-8 text of a path.
std::string PathString(const std::filesystem::path& p);

}  // namespace testsupport
