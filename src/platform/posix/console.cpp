/*
 * Finds a place for the program's text: standard output if it can be written, else a file under
 * the home folder, else nowhere. OpenCliOutput makes that choice, and both real outputs go through
 * fdOutput. A failed write is dropped without a report.
 */
#include "platform/console.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/home.hpp"
#include "platform/paths.hpp"

namespace platform {

namespace {

void writeAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report it
    }
    s.remove_prefix(static_cast<size_t>(n));
  }
}

bool writable(int fd) {
  // F_GETFL fails on a closed descriptor, so this catches a missing output as well as a read-only
  // one.
  int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

// Output into `fd`; `owned` descriptors are closed by the closing action.
TextOutput fdOutput(int fd, bool owned) {
  // Shared by both actions and their copies: closing sets it to -1, so later writes are dropped
  // and a second close cannot hit a descriptor number the system has since reused.
  auto state = std::make_shared<int>(fd);
  return TextOutput{[state](std::string_view s) {
                      if (*state >= 0) writeAll(*state, s);
                    },
                    [state, owned] {
                      if (owned && *state >= 0) ::close(*state);
                      *state = -1;
                    }};
}

// mkdir -p with owner-only permissions for every folder it creates.
bool makeDirs(const std::filesystem::path& dir) {
  std::filesystem::path prefix;
  for (const auto& part : dir) {
    prefix /= part;
    // EEXIST may also stand for a plain file, which the stat below refuses.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<TextOutput> OpenCliOutputFile(const std::string& appDir) {
  std::filesystem::path dir = PathFromUtf8(appDir);
  if (!makeDirs(dir)) return std::nullopt;
  int fd = ::open((dir / "cli-output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  return fdOutput(fd, true);
}

TextOutput OpenCliOutput() {
  if (writable(STDOUT_FILENO)) return fdOutput(STDOUT_FILENO, false);
  auto home = HomeDir();
  if (!home) return DiscardOutput();
  auto file = OpenCliOutputFile(JoinPath({*home, ".quelto-setup"}));
  return file ? *file : DiscardOutput();
}

}  // namespace platform
