// Path text helpers shared by both systems; the operations that touch the
// disk live in posix/files.cpp and win32/files.cpp.
#include "platform/files.hpp"

#include "core/text.hpp"
#include "platform/paths.hpp"

namespace platform {

std::string ParentPath(const std::string& path) {
  return PathToUtf8(PathFromUtf8(path).parent_path());
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kGiB = std::size_t{1} << 30;
  if (bytes >= kGiB && bytes % kGiB == 0)
    return core::Sprintf("%llu GiB", static_cast<unsigned long long>(bytes / kGiB));
  if (bytes >= kMiB && bytes % kMiB == 0)
    return core::Sprintf("%llu MiB", static_cast<unsigned long long>(bytes / kMiB));
  return core::Sprintf("%llu 字节", static_cast<unsigned long long>(bytes));
}

std::string BaseName(const std::string& path) {
  return PathToUtf8(PathFromUtf8(path).filename());
}

}  // namespace platform
