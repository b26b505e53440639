/*
 * Works on paths as text, by POSIX or Windows rules; only CurrentDir and TempFolder ask the
 * system. volumeLength splits off the drive or share first, and CleanPath then brings the rest to
 * one spelling. JoinPath and MakeAbsolute build on it, while RelativePath cleans both inputs
 * before comparing them, and IsWithin only reads RelativePath's answer. Links are not resolved, so
 * ".." takes out the name before it whatever that name is on disk. The overloads without a style
 * take it from NativePathRules().
 */
#include "platform/paths.hpp"

#include <vector>

#include "core/text.hpp"

namespace platform {

namespace {

bool sameBytes(std::string_view a, std::string_view b) {
  return a == b;
}

bool isSlash(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of the leading volume name: "C:", "\\host\share", "\\?\C:" on
// Windows; always 0 on POSIX.
size_t volumeLength(std::string_view p, PathStyle style) {
  if (style != PathStyle::Windows) return 0;
  if (p.size() >= 2 && p[1] == ':' && isLetter(p[0])) return 2;
  if (p.size() < 3 || !isSlash(p[0], style) || !isSlash(p[1], style) || isSlash(p[2], style)) return 0;
  // \\?\X and \\.\X (device paths): the volume is the prefix and one element.
  size_t elements = (p[2] == '?' || p[2] == '.') && p.size() > 3 && isSlash(p[3], style) ? 1 : 2;
  // Skips the prefix before counting elements. "\\srv\share\x" starts at 2, passes the host at 5
  // and stops at 11, before the last separator; "\\?\C:\x" starts at 4 and gives 6.
  size_t i = (elements == 1) ? 4 : 2;
  for (size_t n = 0; n < elements; ++n) {
    while (i < p.size() && !isSlash(p[i], style)) ++i;
    if (n + 1 < elements) {
      // "\\srv" with no share after it is a volume in full.
      if (i >= p.size()) return i;
      ++i;
    }
  }
  return i;
}

std::string fromSlash(std::string_view p, PathStyle style) {
  std::string out(p);
  if (style == PathStyle::Windows) {
    for (char& c : out) {
      if (c == '/') c = '\\';
    }
  }
  return out;
}

}  // namespace

PathRules PosixPathRules() {
  return {PathStyle::Posix, sameBytes};
}
PathRules WindowsPathRules() {
  return {PathStyle::Windows, core::EqualFoldASCII};
}

char PathSeparator(PathStyle style) {
  return style == PathStyle::Windows ? '\\' : '/';
}

std::string CleanPath(std::string_view path, PathStyle style) {
  const char sep = PathSeparator(style);
  size_t volLen = volumeLength(path, style);
  std::string volume = fromSlash(path.substr(0, volLen), style);
  std::string_view rest = path.substr(volLen);
  if (rest.empty()) {
    // A UNC volume stands alone; a bare drive means its current folder.
    if (volLen > 2) return volume;
    return volume + ".";
  }
  // Whatever follows a share or device volume begins with a slash, so only a drive or an empty
  // volume can leave this false.
  bool rooted = isSlash(rest[0], style);
  std::vector<std::string_view> elems;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && isSlash(rest[i], style)) ++i;
    size_t start = i;
    while (i < rest.size() && !isSlash(rest[i], style)) ++i;
    std::string_view e = rest.substr(start, i - start);
    if (e.empty() || e == ".") continue;
    if (e == "..") {
      // "a/../../b" drops a, then keeps the second ".." and gives "../b". At a root there is
      // nothing above, so "/../a" gives "/a".
      if (!elems.empty() && elems.back() != "..") {
        elems.pop_back();
      } else if (!rooted) {
        elems.push_back(e);
      }
      continue;
    }
    elems.push_back(e);
  }
  std::string out = volume;
  if (rooted) out += sep;
  // A first element like "c:" would read as a drive: keep it a relative name.
  if (style == PathStyle::Windows && volLen == 0 && !rooted && !elems.empty() && elems[0].size() >= 2 &&
      elems[0][1] == ':' && isLetter(elems[0][0])) {
    // "a\..\c:" has no volume yet ends up with the single element "c:"; without the prefix a
    // second cleaning would see a drive.
    out += ".\\";
  }
  for (size_t n = 0; n < elems.size(); ++n) {
    if (n > 0) out += sep;
    out += elems[n];
  }
  if (elems.empty() && !rooted) out += '.';
  return out;
}

// Elements are glued with a separator and doubled ones are left to CleanPath, so on POSIX a later
// absolute element does not start afresh: "/srv" and "/x" give "/srv/x". With nothing to join the
// result is "", not ".".
std::string JoinPath(std::initializer_list<std::string_view> elems, PathStyle style) {
  std::string joined;
  for (std::string_view e : elems) {
    if (e.empty()) continue;
    if (!joined.empty()) joined += PathSeparator(style);
    joined += e;
  }
  if (joined.empty()) return "";
  return CleanPath(joined, style);
}

bool IsAbsolutePath(std::string_view path, PathStyle style) {
  if (style != PathStyle::Windows) return !path.empty() && path[0] == '/';
  const size_t vol = volumeLength(path, style);
  if (vol > 2) return true;  // a UNC share or a device path
  // "C:x" and "\x" both depend on something current, the drive's folder or the drive, so neither
  // counts.
  return vol == 2 && path.size() > 2 && isSlash(path[2], style);
}

std::string MakeAbsolute(std::string_view path, std::string_view base, PathStyle style) {
  if (IsAbsolutePath(path, style)) return CleanPath(path, style);
  const size_t vol = volumeLength(path, style);
  const size_t baseVol = volumeLength(base, style);
  if (vol == 2) {
    // "D:x": relative to that drive's folder, which only `base` can tell.
    if (baseVol == 2 && core::EqualFoldASCII(path.substr(0, 2), base.substr(0, 2)))
      return JoinPath({base, path.substr(2)}, style);
    // "D:x" against "C:\a" becomes "D:\" and "x", joined and cleaned to "D:\x".
    return JoinPath({std::string(path.substr(0, 2)) + "\\", path.substr(2)}, style);
  }
  if (!path.empty() && isSlash(path[0], style)) {
    // "\x" on Windows: rooted on the drive (or share) of `base`.
    return CleanPath(std::string(base.substr(0, baseVol)) + std::string(path), style);
  }
  return JoinPath({base, path}, style);
}

std::optional<std::string> RelativePath(std::string_view basePath, std::string_view targetPath,
                                        const PathRules& rules) {
  const PathStyle style = rules.style;
  const char sep = PathSeparator(style);
  auto same = rules.sameName != nullptr ? rules.sameName : sameBytes;
  size_t baseVolLen = volumeLength(basePath, style);
  size_t targVolLen = volumeLength(targetPath, style);
  std::string base = CleanPath(basePath, style);
  std::string targ = CleanPath(targetPath, style);
  if (same(base, targ)) return ".";
  // The lengths were measured on the raw paths but fit the cleaned ones, since CleanPath keeps a
  // volume in front and changes only its slashes, one for one.
  std::string baseVol = base.substr(0, baseVolLen);
  std::string targVol = targ.substr(0, targVolLen);
  base.erase(0, baseVolLen);
  targ.erase(0, targVolLen);
  // A current-folder base has no elements, so the whole target is the answer: "." to "a/b" gives
  // "a/b".
  if (base == ".") {
    base.clear();
  } else if (base.empty() && baseVolLen > 2) {
    base = std::string(1, sep);  // a UNC share is rooted
  }
  bool baseRooted = !base.empty() && base[0] == sep;
  bool targRooted = !targ.empty() && targ[0] == sep;
  if (baseRooted != targRooted || !same(baseVol, targVol)) return std::nullopt;

  // Walk both paths element by element up to the first that differs.
  size_t bl = base.size(), tl = targ.size();
  size_t b0 = 0, bi = 0, t0 = 0, ti = 0;
  for (;;) {
    while (bi < bl && base[bi] != sep) ++bi;
    while (ti < tl && targ[ti] != sep) ++ti;
    if (!same(std::string_view(targ).substr(t0, ti - t0), std::string_view(base).substr(b0, bi - b0))) break;
    if (bi < bl) ++bi;
    if (ti < tl) ++ti;
    b0 = bi;
    t0 = ti;
  }
  // Leaving `base` upwards through ".." cannot be undone lexically.
  if (std::string_view(base).substr(b0, bi - b0) == "..") return std::nullopt;
  if (b0 == bl) return targ.substr(t0);
  // One ".." for the element that differs and one more for each separator after it: "a/b/c" to
  // "a/d" stops at b, gives "../.." and then "../../d".
  std::string out = "..";
  for (size_t i = b0; i < bl; ++i) {
    if (base[i] == sep) {
      out += sep;
      out += "..";
    }
  }
  if (t0 != tl) {
    out += sep;
    out += targ.substr(t0);
  }
  return out;
}

// Compares elements, not a text prefix: for "/a" the path "/ab" gives "../ab" and is outside.
// Having no relative path at all also means outside.
bool IsWithin(std::string_view dir, std::string_view path, const PathRules& rules) {
  auto rel = RelativePath(dir, path, rules);
  if (!rel) return false;
  // Outside means the first element climbs up; a name like "..x" is inside.
  std::string_view r = *rel;
  if (r == "..") return false;
  return !(r.size() > 2 && r[0] == '.' && r[1] == '.' && r[2] == PathSeparator(rules.style));
}

bool IsAbsolutePath(std::string_view path) {
  return IsAbsolutePath(path, NativePathRules().style);
}

std::string MakeAbsolute(std::string_view path, std::string_view base) {
  return MakeAbsolute(path, base, NativePathRules().style);
}

std::string CleanPath(std::string_view path) {
  return CleanPath(path, NativePathRules().style);
}

std::string JoinPath(std::initializer_list<std::string_view> elems) {
  return JoinPath(elems, NativePathRules().style);
}

bool IsWithin(std::string_view dir, std::string_view path) {
  return IsWithin(dir, path, NativePathRules());
}

core::Result<std::string> CurrentDir() {
  std::error_code ec;
  // The error_code overload reports failure through `ec` instead of throwing, so it can become a
  // Result.
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return core::Fail("无法确定当前目录：" + ec.message());
  return PathToUtf8(cwd);
}

core::Result<std::string> TempFolder() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) return core::Fail("找不到临时文件夹");
  return PathToUtf8(temp);
}

// char8_t marks the bytes as UTF-8; from plain char the library would assume its native narrow
// encoding. The size is passed along, so the view needs no terminator.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string u8 = path.u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

}  // namespace platform
