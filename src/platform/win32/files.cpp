// File operations on Windows over the wide Win32 calls, so that user folders
// with non-ASCII names work and exclusive creation is really exclusive.
#include <windows.h>
#include <winioctl.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/text.hpp"
#include "core/utf.hpp"
#include "platform/file_reader.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

using platform::win32::Widen;

namespace {

core::Error sysError(const char* op, const std::string& path, DWORD code) {
  return platform::win32::SystemError(std::string(op) + " " + path + ": ", code);
}

bool isFolder(const std::wstring& path) {
  DWORD attrs = GetFileAttributesW(path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

core::Error notRegular(const std::string& path) {
  return core::Error("read " + path + ": 不是普通文件（是文件夹、管道或设备），没有读取");
}

core::Error tooLarge(const std::string& path, std::size_t maxBytes) {
  return core::Error("read " + path + ": 文件大于 " + SizeText(maxBytes) + "，没有读取");
}

// The reparse data of symbolic links and junctions, as FSCTL_GET_REPARSE_POINT
// gives it (the SDK declares it only in the driver kit's headers).
struct ReparseData {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
  // Symbolic links have a flags word here; junctions start their names.
};
constexpr ULONG kSymlinkRelative = 1;

// Where the symbolic link or junction at `path` points. `isLink` stays false
// for other reparse points (cloud files and the like are the file itself).
core::Status readLink(const std::string& path, bool& isLink, std::string& target, bool& relative) {
  isLink = false;
  HANDLE h =
      CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return core::Fail(sysError("open", path, GetLastError()));
  std::vector<unsigned char> buf(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  BOOL ok = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buf.data(),
                            static_cast<DWORD>(buf.size()), &got, nullptr);
  DWORD code = GetLastError();
  CloseHandle(h);
  if (!ok) {
    if (code == ERROR_NOT_A_REPARSE_POINT) return {};
    return core::Fail(sysError("readlink", path, code));
  }
  if (got < sizeof(ReparseData)) return {};
  ReparseData head;
  std::memcpy(&head, buf.data(), sizeof head);
  size_t names = sizeof head;
  if (head.tag == IO_REPARSE_TAG_SYMLINK) {
    ULONG flags = 0;
    if (got < names + sizeof flags) return {};
    std::memcpy(&flags, buf.data() + names, sizeof flags);
    names += sizeof flags;
    relative = (flags & kSymlinkRelative) != 0;
  } else if (head.tag == IO_REPARSE_TAG_MOUNT_POINT) {
    relative = false;
  } else {
    return {};
  }
  auto name = [&](USHORT offset, USHORT length) -> std::wstring {
    if (names + offset + length > got) return {};
    std::wstring w(length / sizeof(wchar_t), L'\0');
    std::memcpy(w.data(), buf.data() + names + offset, w.size() * sizeof(wchar_t));
    return w;
  };
  std::wstring w = name(head.substituteOffset, head.substituteLength);
  // "\??\C:\x" is the native form of "C:\x", "\??\UNC\srv\x" of "\\srv\x".
  if (w.starts_with(L"\\??\\UNC\\")) {
    w = L"\\\\" + w.substr(8);
  } else if (w.starts_with(L"\\??\\")) {
    w = w.substr(4);
  }
  if (w.empty()) w = name(head.printOffset, head.printLength);
  if (w.empty()) return {};
  isLink = true;
  target = platform::win32::Narrow(w);
  return {};
}

// The path the system itself reached for an existing file: links it keeps
// out of sight (Wine shows the host's symbolic links as plain files) show
// here. `path` itself when that path is only another spelling of it.
std::string resolvedByHandle(const std::string& path) {
  HANDLE h = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring buf(1024, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  if (n >= buf.size()) {
    buf.assign(n + 1, L'\0');
    n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  if (buf.starts_with(L"\\\\?\\UNC\\")) {
    buf = L"\\\\" + buf.substr(8);
  } else if (buf.starts_with(L"\\\\?\\")) {
    buf = buf.substr(4);
  }
  std::string final = platform::win32::Narrow(buf);
  if (WindowsPathRules().sameName(CleanPath(final), CleanPath(path))) return path;
  return final;
}

}  // namespace

namespace {

// Opens a file on disk for reading and gives its size; folders, pipes and
// devices are refused, and so is a file larger than `maxBytes`.
core::Result<HANDLE> openRegular(const std::string& path, std::size_t maxBytes, std::size_t& size) {
  std::wstring wpath = Widen(path);
  DWORD attrs = GetFileAttributesW(wpath.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
    return core::Fail(notRegular(path));
  HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return core::Fail(sysError("open", path, GetLastError()));
  // Pipes and devices (a named pipe, NUL, CON) are never read: they can
  // wait for ever or never end.
  LARGE_INTEGER li;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &li)) {
    CloseHandle(h);
    return core::Fail(notRegular(path));
  }
  if (static_cast<unsigned long long>(li.QuadPart) > maxBytes) {
    CloseHandle(h);
    return core::Fail(tooLarge(path, maxBytes));
  }
  size = static_cast<std::size_t>(li.QuadPart);
  return h;
}

// Reads up to `n` bytes at `offset` into `buf`, resuming after short reads
// and leaving the handle's position alone, so that the parts of a large file
// can be read from several threads at once; fewer only at the end of the
// file. False with the error code on failure.
bool readFullAt(HANDLE h, char* buf, std::size_t n, std::size_t offset, std::size_t& got, DWORD& code) {
  got = 0;
  while (got < n) {
    DWORD chunk = n - got > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n - got);
    const unsigned long long pos = offset + got;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(pos);
    at.OffsetHigh = static_cast<DWORD>(pos >> 32);
    DWORD r = 0;
    if (!::ReadFile(h, buf + got, chunk, &r, &at)) {
      // A read that names its offset reports the end of the file this way.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      code = GetLastError();
      return false;
    }
    if (r == 0) break;
    got += r;
  }
  return true;
}

// The positional reader of an open file for file_reader.hpp; a failure's
// code goes to `code`.
ReadAtFn readerOf(HANDLE h, std::atomic<DWORD>& code) {
  return [h, &code](char* buf, std::size_t n, std::size_t offset, std::size_t& got) {
    DWORD failure = 0;
    if (readFullAt(h, buf, n, offset, got, failure)) return true;
    code = failure;
    return false;
  };
}

}  // namespace

core::Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes) {
  std::size_t size = 0;
  auto opened = openRegular(path, maxBytes, size);
  if (!opened) return core::Fail(opened.error());
  HANDLE h = *opened;
  std::string out;
  std::atomic<DWORD> code{0};
  WholeRead read = ReadWhole(size, maxBytes, readerOf(h, code), out);
  CloseHandle(h);
  if (read == WholeRead::TooLarge) return core::Fail(tooLarge(path, maxBytes));
  if (read == WholeRead::Failed) return core::Fail(sysError("read", path, code));
  return out;
}

core::Result<bool> FileHolds(const std::string& path, std::span<const std::string_view> pieces,
                             std::size_t maxBytes) {
  std::size_t size = 0;
  auto opened = openRegular(path, maxBytes, size);
  if (!opened) return core::Fail(opened.error());
  HANDLE h = *opened;
  std::atomic<DWORD> code{0};
  std::optional<bool> same = HoldsPieces(size, pieces, readerOf(h, code));
  CloseHandle(h);
  if (!same) return core::Fail(sysError("read", path, code));
  return *same;
}

core::Status WriteNewFile(const std::string& path, std::span<const std::string_view> pieces, unsigned perms) {
  std::wstring wpath = Widen(path);
  HANDLE h =
      CreateFileW(wpath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return core::Fail(sysError("open", path, GetLastError()));
  for (std::string_view bytes : pieces) {
    while (!bytes.empty()) {
      DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
      DWORD n = 0;
      if (!WriteFile(h, bytes.data(), chunk, &n, nullptr)) {
        DWORD code = GetLastError();
        CloseHandle(h);
        DeleteFileW(wpath.c_str());
        return core::Fail(sysError("write", path, code));
      }
      bytes.remove_prefix(n);
    }
  }
  if (!CloseHandle(h)) {
    DWORD code = GetLastError();
    DeleteFileW(wpath.c_str());
    return core::Fail(sysError("close", path, code));
  }
  if ((perms & 0200) == 0) SetFileAttributesW(wpath.c_str(), FILE_ATTRIBUTE_READONLY);
  return {};
}

core::Status RenameReplace(const std::string& from, const std::string& to) {
  std::wstring wfrom = Widen(from);
  std::wstring wto = Widen(to);
  // A reader (a virus scanner, an editor, the client itself) that holds the
  // target open makes the replace fail with "access denied" for a moment;
  // try a few times before giving up.
  DWORD code = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (MoveFileExW(wfrom.c_str(), wto.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
    code = GetLastError();
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) break;
    if (isFolder(wto) || attempt == 4) break;
    Sleep(50 * (attempt + 1));
  }
  return core::Fail(sysError("rename", to, code));
}

core::Status RemoveFile(const std::string& path) {
  if (!DeleteFileW(Widen(path).c_str())) return core::Fail(sysError("remove", path, GetLastError()));
  return {};
}

core::Status RemoveEmptyFolder(const std::string& path) {
  if (!RemoveDirectoryW(Widen(path).c_str())) return core::Fail(sysError("rmdir", path, GetLastError()));
  return {};
}

// Always copied: what replacing a file that has a second name does there
// is not something to build a backup on.
bool CloneOrLinkFile(const std::string&, const std::string&) {
  return false;
}

core::Result<FileStamp> StampOf(const std::string& path) {
  HANDLE h = CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return core::Fail(sysError("stat", path, GetLastError()));
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  const DWORD code = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (!ok) return core::Fail(sysError("stat", path, code));
  auto wide = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  return FileStamp{info.dwVolumeSerialNumber, wide(info.nFileIndexHigh, info.nFileIndexLow),
                   wide(info.nFileSizeHigh, info.nFileSizeLow),
                   static_cast<std::int64_t>(
                       wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime))};
}

core::Status MakeDir(const std::string& path, unsigned) {
  if (!CreateDirectoryW(Widen(path).c_str(), nullptr))
    return core::Fail(sysError("mkdir", path, GetLastError()));
  return {};
}

core::Status MakeDirs(const std::string& path, unsigned perms) {
  std::wstring wpath = Widen(path);
  DWORD attrs = GetFileAttributesW(wpath.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return {};
    return core::Fail(sysError("mkdir", path, ERROR_DIRECTORY));
  }
  std::string parent = ParentPath(path);
  // A drive root ("C:\") is its own parent.
  if (!parent.empty() && parent != path) {
    if (auto made = MakeDirs(parent, perms); !made) return made;
  }
  if (!CreateDirectoryW(wpath.c_str(), nullptr)) {
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS && isFolder(wpath)) return {};
    return core::Fail(sysError("mkdir", path, code));
  }
  return {};
}

core::Result<unsigned> FilePerms(const std::string& path) {
  DWORD attrs = GetFileAttributesW(Widen(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return core::Fail(sysError("stat", path, GetLastError()));
  return (attrs & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
}

core::Status SetFilePerms(const std::string& path, unsigned perms) {
  std::wstring wpath = Widen(path);
  DWORD attrs = GetFileAttributesW(wpath.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return core::Fail(sysError("chmod", path, GetLastError()));
  DWORD want = (perms & 0200) ? (attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
                              : (attrs | FILE_ATTRIBUTE_READONLY);
  if (want == 0) want = FILE_ATTRIBUTE_NORMAL;
  if (want != attrs && !SetFileAttributesW(wpath.c_str(), want)) {
    return core::Fail(sysError("chmod", path, GetLastError()));
  }
  return {};
}

core::Result<bool> IsReadOnly(const std::string& path) {
  auto target = FinalTarget(path);
  if (!target) return core::Fail(target.error());
  DWORD attrs = GetFileAttributesW(Widen(*target).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return core::Fail(sysError("stat", path, GetLastError()));
  return (attrs & FILE_ATTRIBUTE_READONLY) != 0;
}

core::Result<std::string> FinalTarget(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    DWORD attrs = GetFileAttributesW(Widen(at).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
      DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return at;
      return core::Fail(sysError("stat", at, code));
    }
    if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return resolvedByHandle(at);
    bool isLink = false;
    bool relative = false;
    std::string target;
    if (auto read = readLink(at, isLink, target, relative); !read) return core::Fail(read.error());
    if (!isLink) return at;
    // Joined as text: ".." climbs from where the system stands.
    std::string dir = ParentPath(at);
    at = relative && !dir.empty() ? dir + "\\" + target : target;
  }
  return core::Fail(sysError("readlink", path, ERROR_CANT_RESOLVE_FILENAME));
}

core::Status CopyOwner(const std::string&, const std::string&) {
  return {};
}

core::Result<std::vector<std::string>> ListFolders(const std::string& dir) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(Widen(JoinPath({dir, "*"})).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // A file in the folder's place reads as "path not found"; it is there, only not a folder.
    if (code == ERROR_PATH_NOT_FOUND && GetFileAttributesW(Widen(dir).c_str()) != INVALID_FILE_ATTRIBUTES) {
      code = ERROR_DIRECTORY;
    }
    return core::Fail(sysError("open", dir, code));
  }
  std::vector<std::string> names;
  do {
    std::string name = core::Utf16ToUtf8(reinterpret_cast<const char16_t*>(data.cFileName));
    if (name == "." || name == "..") continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      names.push_back(name);
    }
  } while (FindNextFileW(h, &data));
  DWORD code = GetLastError();
  FindClose(h);
  if (code != ERROR_NO_MORE_FILES) return core::Fail(sysError("readdir", dir, code));
  return names;
}

}  // namespace platform
