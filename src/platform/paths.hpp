// Lexical path helpers: cleaning, joining and the relative-path test, for
// POSIX and Windows path rules.
//
// The rules are pure text functions, so both styles can be tested on any
// system; NativePathRules() picks the rules of the system the program runs on
// (on Windows it also compares names without regard to letter case the way
// the file system does). Paths are UTF-8 text. CurrentDir is the one helper
// here that asks the system.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace platform {

enum class PathStyle { Posix, Windows };

struct PathRules {
  PathStyle style = PathStyle::Posix;
  /// Whether two path elements (or whole cleaned paths) name the same thing.
  bool (*sameName)(std::string_view, std::string_view) = nullptr;
};

/// POSIX rules: "/" only, names compared byte for byte.
PathRules PosixPathRules();
/// Windows rules: "\" and "/", drive letters and UNC shares, names compared
/// without regard to ASCII letter case.
PathRules WindowsPathRules();
/// The rules of this system.
PathRules NativePathRules();

char PathSeparator(PathStyle style);

/// The shortest lexically equal path: repeated separators, "." and ".."
/// elements resolved ("" gives "."); on Windows "/" becomes "\".
std::string CleanPath(std::string_view path, PathStyle style);

/// Joins the non-empty elements with the separator and cleans the result.
std::string JoinPath(std::initializer_list<std::string_view> elems, PathStyle style);

/// True for a path that names the same place whatever the current folder:
/// on POSIX one that begins with "/"; on Windows a drive with its root
/// ("C:\x") or a UNC share ("\\srv\share\x").
bool IsAbsolutePath(std::string_view path, PathStyle style);

/// `path` as an absolute, cleaned path, a relative one read against the
/// absolute folder `base`. On Windows "\x" takes the drive of `base`, and
/// "D:x" on another drive than `base` is read against "D:\".
std::string MakeAbsolute(std::string_view path, std::string_view base, PathStyle style);

/// The path that leads from `base` to `target` when joined onto `base`, or
/// nullopt when there is none (one is rooted and the other not, different
/// drives, or `base` climbs out through "..").
std::optional<std::string> RelativePath(std::string_view base, std::string_view target,
                                        const PathRules& rules);

/// True when `path` is `dir` itself or lies inside it.
bool IsWithin(std::string_view dir, std::string_view path, const PathRules& rules);

/// The same with the rules of this system.
bool IsAbsolutePath(std::string_view path);
std::string MakeAbsolute(std::string_view path, std::string_view base);
std::string CleanPath(std::string_view path);
std::string JoinPath(std::initializer_list<std::string_view> elems);
bool IsWithin(std::string_view dir, std::string_view path);

/// The process's current folder, absolute; the system's reason when it cannot
/// be told (for example when it was deleted).
core::Result<std::string> CurrentDir();

/// The system's folder for temporary files ("找不到临时文件夹" when there is
/// none).
core::Result<std::string> TempFolder();

/// A filesystem path for UTF-8 text (and back), independent of the code page.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);
/// The path to hand the system for UTF-8 text: PathFromUtf8, on Windows with
/// the long-path prefix an absolute path of 248 characters and more needs.
/// Only for what reaches the system's calls directly (listing a folder): the
/// C runtime's stat, behind std::filesystem's status, refuses the prefix.
std::filesystem::path SystemPath(std::string_view utf8);

}  // namespace platform
