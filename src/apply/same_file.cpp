#include "apply/same_file.hpp"

#include <filesystem>
#include <system_error>

#include "platform/paths.hpp"

namespace apply {

namespace fs = std::filesystem;

namespace {

bool samePlace(const fs::path& a, const fs::path& b, const platform::PathRules& rules) {
  if (rules.sameName(platform::PathToUtf8(a), platform::PathToUtf8(b))) return true;
  std::error_code ea, eb;
  bool hasA = fs::exists(a, ea), hasB = fs::exists(b, eb);
  if (hasA && hasB) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
  }
  if (hasA || hasB) return false;
  // Neither is there yet: the same name in the same folder.
  if (!rules.sameName(platform::PathToUtf8(a.filename()), platform::PathToUtf8(b.filename()))) return false;
  fs::path pa = a.parent_path(), pb = b.parent_path();
  if (pa == a || pb == b || pa.empty() || pb.empty()) return false;
  return samePlace(pa, pb, rules);
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  return samePlace(platform::PathFromUtf8(platform::CleanPath(a)),
                   platform::PathFromUtf8(platform::CleanPath(b)), platform::NativePathRules());
}

}  // namespace apply
