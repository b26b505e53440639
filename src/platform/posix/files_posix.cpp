// File operations on POSIX systems, straight over the system calls so that
// exclusive creation and permission bits are exactly as asked.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace platform {

namespace {

core::Error sysError(const char* op, const std::string& path, int err) {
  // Any other errno leaves the kind at None; the text still carries strerror's wording, so the
  // cause isn't lost.
  core::ErrorKind kind = core::ErrorKind::None;
  if (err == ENOENT) kind = core::ErrorKind::NotFound;
  if (err == EEXIST) kind = core::ErrorKind::AlreadyExists;
  if (err == EACCES || err == EPERM) kind = core::ErrorKind::PermissionDenied;
  return core::Error(std::string(op) + " " + path + ": " + std::strerror(err), kind);
}

// Writes everything, resuming after short writes and interruptions.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is left untouched here because WriteNewFile reads it right after to build its error.
      return false;
    }
    // After a short write only the unwritten tail remains: 10 bytes with 4 accepted leaves 6 for
    // the next round.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

core::Result<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return core::Fail(sysError("open", path, errno));
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may overwrite errno.
      int err = errno;
      ::close(fd);
      return core::Fail(sysError("read", path, err));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// O_EXCL makes an existing path fail with AlreadyExists before anything is written, so the unlinks
// further down are reached only after this call has created the file itself.
core::Status WriteNewFile(const std::string& path, std::string_view bytes, unsigned perms) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(perms));
  if (fd < 0) return core::Fail(sysError("open", path, errno));
  if (!writeAll(fd, bytes)) {
    int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return core::Fail(sysError("write", path, err));
  }
  // Some file systems report a failed write only at close, so an error here counts as a failed
  // write and the file is removed.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(path.c_str());
    return core::Fail(sysError("close", path, err));
  }
  return {};
}

// Replaces an existing target in one step, so readers see the old file or the new one. Both paths
// must lie on the same file system, or rename fails.
core::Status RenameReplace(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return core::Fail(sysError("rename", to, errno));
  return {};
}

core::Status RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return core::Fail(sysError("remove", path, errno));
  return {};
}

core::Status MakeDir(const std::string& path, unsigned perms) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(perms)) != 0)
    return core::Fail(sysError("mkdir", path, errno));
  return {};
}

// Works upwards by recursion until a folder exists, then creates downwards. With only "a" present,
// "a/b/c" makes "a/b" and then "a/b/c", both with perms; "a" keeps its own bits.
core::Status MakeDirs(const std::string& path, unsigned perms) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return core::Fail(sysError("mkdir", path, ENOTDIR));
  }
  std::string parent = ParentPath(path);
  if (!parent.empty() && parent != path) {
    if (auto made = MakeDirs(parent, perms); !made) return made;
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(perms)) != 0) {
    int err = errno;
    // Another process may have made it in the meantime.
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return core::Fail(sysError("mkdir", path, err));
  }
  return {};
}

core::Result<unsigned> FilePerms(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return core::Fail(sysError("stat", path, errno));
  // Masks off the file type and keeps the setuid, setgid and sticky bits: 0100644 becomes 0644.
  return static_cast<unsigned>(st.st_mode & 07777);
}

core::Status SetFilePerms(const std::string& path, unsigned perms) {
  if (::chmod(path.c_str(), static_cast<mode_t>(perms)) != 0)
    return core::Fail(sysError("chmod", path, errno));
  return {};
}

core::Result<std::vector<std::string>> ListFolders(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return core::Fail(sysError("open", dir, errno));
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure; only errno tells them apart, so it must
  // be zero before each call.
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat doesn't follow links, so a symbolic link to a folder is left out, as is an entry that
    // vanished since it was read.
    if (::lstat(JoinPath({dir, name}).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
    // A failed lstat would otherwise leave its errno behind and make a normal end look like a
    // readdir error.
    errno = 0;
  }
  int err = errno;
  ::closedir(d);
  if (err != 0) return core::Fail(sysError("readdir", dir, err));
  return names;
}

}  // namespace platform
