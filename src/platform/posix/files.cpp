// File operations on POSIX systems, straight over the system calls so that
// exclusive creation and permission bits are exactly as asked.
#include <dirent.h>
#include <fcntl.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/file_reader.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/posix/system_message.hpp"

namespace platform {

namespace {

core::Error sysError(const char* op, const std::string& path, int err) {
  return posix::SystemError(std::string(op) + " " + path + ": ", err);
}

// Writes everything, resuming after short writes and interruptions.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

core::Error notRegular(const std::string& path) {
  return core::Error("read " + path + ": 不是普通文件（是文件夹、管道或设备），没有读取");
}

core::Error tooLarge(const std::string& path, std::size_t maxBytes) {
  return core::Error("read " + path + ": 文件大于 " + SizeText(maxBytes) + "，没有读取");
}

std::string folderOf(const std::string& path) {
  std::string dir = ParentPath(path);
  return dir.empty() ? "." : dir;
}

// Run as root, a new file or folder takes the owner and group of the folder
// it was created in; otherwise the system's choice stands. Gives 0 or errno.
int adoptFolderOwner(const std::string& path, int fd) {
  if (::geteuid() != 0) return 0;
  struct stat dir;
  struct stat self;
  if (::stat(folderOf(path).c_str(), &dir) != 0) return errno;
  if ((fd >= 0 ? ::fstat(fd, &self) : ::lstat(path.c_str(), &self)) != 0) return errno;
  if (self.st_uid == dir.st_uid && self.st_gid == dir.st_gid) return 0;
  int rc = fd >= 0 ? ::fchown(fd, dir.st_uid, dir.st_gid) : ::lchown(path.c_str(), dir.st_uid, dir.st_gid);
  return rc == 0 ? 0 : errno;
}

// Flushes the folder `dir` to the disk, with the names made or renamed in it.
// Gives 0 or errno; a file system that cannot sync a folder (EINVAL) counts
// as done.
int syncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err == EINVAL ? 0 : err;
}

// mkdir with the folder owner adopted and its name synced (a backup folder
// is then on disk before the files it backs up are replaced); a folder that
// cannot get either is removed.
int makeOneDir(const std::string& path, unsigned perms) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(perms)) != 0) return errno;
  if (int err = adoptFolderOwner(path, -1); err != 0) {
    ::rmdir(path.c_str());
    return err;
  }
  if (int err = syncFolder(folderOf(path)); err != 0) {
    ::rmdir(path.c_str());
    return err;
  }
  return 0;
}

}  // namespace

namespace {

// Opens a regular file for reading and gives its size; anything else in its
// place is refused, and so is a file larger than `maxBytes`.
core::Result<int> openRegular(const std::string& path, std::size_t maxBytes, std::size_t& size) {
  // Look before opening: opening a device or a pipe can wait or have effects.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return core::Fail(sysError("open", path, errno));
  if (!S_ISREG(st.st_mode)) return core::Fail(notRegular(path));
  // O_NONBLOCK: should a pipe have taken the file's place since, opening it
  // does not wait for a writer; fstat below then refuses it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return core::Fail(sysError("open", path, errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return core::Fail(notRegular(path));
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return core::Fail(tooLarge(path, maxBytes));
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

// Reads up to `n` bytes at `offset` into `buf`, resuming after short reads;
// fewer only at the end of the file. -1 with errno set on failure.
ssize_t readFullAt(int fd, char* buf, std::size_t n, std::size_t offset) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// The positional reader of an open file for file_reader.hpp; pread keeps no
// position, so the parts of a large file read at once. A failure's errno
// goes to `err`.
ReadAtFn readerOf(int fd, std::atomic<int>& err) {
  return [fd, &err](char* buf, std::size_t n, std::size_t offset, std::size_t& got) {
    ssize_t r = readFullAt(fd, buf, n, offset);
    if (r < 0) {
      err = errno;
      return false;
    }
    got = static_cast<std::size_t>(r);
    return true;
  };
}

}  // namespace

core::Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes) {
  std::size_t size = 0;
  auto opened = openRegular(path, maxBytes, size);
  if (!opened) return core::Fail(opened.error());
  const int fd = *opened;
  std::string out;
  std::atomic<int> err{0};
  WholeRead read = ReadWhole(size, maxBytes, readerOf(fd, err), out);
  ::close(fd);
  if (read == WholeRead::TooLarge) return core::Fail(tooLarge(path, maxBytes));
  if (read == WholeRead::Failed) return core::Fail(sysError("read", path, err));
  return out;
}

core::Result<bool> FileHolds(const std::string& path, std::span<const std::string_view> pieces,
                             std::size_t maxBytes) {
  std::size_t size = 0;
  auto opened = openRegular(path, maxBytes, size);
  if (!opened) return core::Fail(opened.error());
  const int fd = *opened;
  std::atomic<int> err{0};
  std::optional<bool> same = HoldsPieces(size, pieces, readerOf(fd, err));
  ::close(fd);
  if (!same) return core::Fail(sysError("read", path, err));
  return *same;
}

core::Status WriteNewFile(const std::string& path, std::span<const std::string_view> pieces, unsigned perms,
                          const std::string& /*like*/) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(perms));
  if (fd < 0) return core::Fail(sysError("open", path, errno));
  if (int err = adoptFolderOwner(path, fd); err != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return core::Fail(sysError("chown", path, err));
  }
  bool written = true;
  for (std::string_view p : pieces) written = written && writeAll(fd, p);
  if (!written) {
    int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return core::Fail(sysError("write", path, err));
  }
  // The bytes reach the disk before the file can take another's place: some
  // file systems (ext4 without auto_da_alloc, XFS, btrfs) may otherwise
  // commit the rename first, and a power cut leaves an empty file behind.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return core::Fail(sysError("fsync", path, err));
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(path.c_str());
    return core::Fail(sysError("close", path, err));
  }
  return {};
}

core::Status RenameReplace(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return core::Fail(sysError("rename", to, errno));
  // The rename lives in the folder: until the folder is on disk, a power cut
  // may bring back the old name.
  if (int err = syncFolder(folderOf(to)); err != 0) return core::Fail(sysError("fsync", folderOf(to), err));
  return {};
}

core::Status RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return core::Fail(sysError("remove", path, errno));
  return {};
}

core::Status RemoveEmptyFolder(const std::string& path) {
  if (::rmdir(path.c_str()) != 0) return core::Fail(sysError("rmdir", path, errno));
  return {};
}

namespace {

// A copy-on-write copy of the open file `src` at `to`, made the way
// WriteNewFile makes its files.
bool cloneFile(int src, const std::string& to) {
#if defined(FICLONE)
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool made = adoptFolderOwner(to, fd) == 0 && ::ioctl(fd, FICLONE, src) == 0;
  made = ::close(fd) == 0 && made;
  if (!made) ::unlink(to.c_str());
  return made;
#else
  (void)src;
  (void)to;
  return false;
#endif
}

// A second name `to` for the file `from`, which `st` describes as opened.
bool linkFile(const std::string& from, const struct stat& st, const std::string& to) {
  if (st.st_nlink != 1) return false;
  if (::geteuid() == 0) {
    struct stat dir;
    if (::stat(folderOf(to).c_str(), &dir) != 0 || dir.st_uid != st.st_uid || dir.st_gid != st.st_gid) {
      return false;
    }
  }
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  // `from` may have been replaced between opening and linking.
  struct stat made;
  if (::lstat(to.c_str(), &made) == 0 && made.st_dev == st.st_dev && made.st_ino == st.st_ino) return true;
  ::unlink(to.c_str());
  return false;
}

}  // namespace

bool CloneOrLinkFile(const std::string& from, const std::string& to) {
  int src = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (src < 0) return false;
  struct stat st;
  const bool made =
      ::fstat(src, &st) == 0 && S_ISREG(st.st_mode) && (cloneFile(src, to) || linkFile(from, st, to));
  ::close(src);
  return made;
}

core::Result<FileStamp> StampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return core::Fail(sysError("stat", path, errno));
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

core::Status MakeDir(const std::string& path, unsigned perms) {
  if (int err = makeOneDir(path, perms); err != 0) return core::Fail(sysError("mkdir", path, err));
  return {};
}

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
  if (int err = makeOneDir(path, perms); err != 0) {
    // Another process may have made it in the meantime.
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return core::Fail(sysError("mkdir", path, err));
  }
  return {};
}

core::Result<unsigned> FilePerms(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return core::Fail(sysError("stat", path, errno));
  return static_cast<unsigned>(st.st_mode & 07777);
}

core::Status SetFilePerms(const std::string& path, unsigned perms) {
  if (::chmod(path.c_str(), static_cast<mode_t>(perms)) != 0)
    return core::Fail(sysError("chmod", path, errno));
  return {};
}

core::Result<bool> IsReadOnly(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return core::Fail(sysError("stat", path, errno));
  return (st.st_mode & S_IWUSR) == 0;
}

core::Result<std::string> FinalTarget(const std::string& path) {
  std::string at = path;
  // The kernel's own limit on links followed in one lookup.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT) return at;  // nothing there yet: writing creates it
      return core::Fail(sysError("lstat", at, errno));
    }
    if (!S_ISLNK(st.st_mode)) return at;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0) return core::Fail(sysError("readlink", at, errno));
    if (static_cast<size_t>(n) >= target.size()) return core::Fail(sysError("readlink", at, ENAMETOOLONG));
    target.resize(static_cast<size_t>(n));
    // Joined as text, not cleaned: ".." must climb from where the kernel
    // stands, which a lexical clean would get wrong under a linked folder.
    std::string dir = ParentPath(at);
    at = target.starts_with('/') || dir.empty() ? target : dir + "/" + target;
  }
  return core::Fail(sysError("readlink", path, ELOOP));
}

core::Status CopyOwner(const std::string& from, const std::string& to) {
  if (::geteuid() != 0) return {};
  struct stat src;
  struct stat dst;
  if (::stat(from.c_str(), &src) != 0) return core::Fail(sysError("stat", from, errno));
  if (::stat(to.c_str(), &dst) != 0) return core::Fail(sysError("stat", to, errno));
  if (src.st_uid == dst.st_uid && src.st_gid == dst.st_gid) return {};
  if (::chown(to.c_str(), src.st_uid, src.st_gid) != 0) return core::Fail(sysError("chown", to, errno));
  return {};
}

core::Result<std::vector<std::string>> ListFolders(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return core::Fail(sysError("open", dir, errno));
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::lstat(JoinPath({dir, name}).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
    errno = 0;
  }
  int err = errno;
  ::closedir(d);
  if (err != 0) return core::Fail(sysError("readdir", dir, err));
  return names;
}

}  // namespace platform
