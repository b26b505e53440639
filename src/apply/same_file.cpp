/*
 * Compares two cleaned paths by text, then by what exists on disk, and for two missing paths
 * climbs both parents together until a level decides.
 */
#include "apply/same_file.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

bool samePlace(const platform::FileSystem& files, const std::string& a, const std::string& b,
               const platform::PathRules& rules) {
  if (rules.sameName(a, b)) return true;
  const bool hasA = files.Kind(a) != platform::PathKind::Missing;
  const bool hasB = files.Kind(b) != platform::PathKind::Missing;
  if (hasA && hasB) return files.IsSameFile(a, b);
  if (hasA || hasB) return false;
  // Neither is there yet: the same name in the same folder.
  if (!rules.sameName(platform::BaseName(a), platform::BaseName(b))) return false;
  const std::string pa = platform::ParentPath(a), pb = platform::ParentPath(b);
  // The top of a path has no parent or is its own; stopping here keeps the recursion from running
  // for ever.
  if (pa == a || pb == b || pa.empty() || pb.empty()) return false;
  return samePlace(files, pa, pb, rules);
}

}  // namespace

bool SameFile(const platform::FileSystem& files, const std::string& a, const std::string& b) {
  return samePlace(files, platform::CleanPath(a), platform::CleanPath(b), platform::NativePathRules());
}

}  // namespace apply
