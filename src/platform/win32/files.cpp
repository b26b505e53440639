// File operations on Windows over the wide Win32 calls, so that user folders
// with non-ASCII names work and exclusive creation is really exclusive.
#include <windows.h>
#include <winioctl.h>

#include <aclapi.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/text.hpp"
#include "core/utf.hpp"
#include "platform/file_reader.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/win32/access_list.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

using platform::win32::WidePath;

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
      CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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
  HANDLE h = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
  std::wstring wpath = WidePath(path);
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

namespace {

// The attributes a replacing file keeps from the file it replaces: the
// user's hidden, system, archive and not-indexed marks and encryption.
// Read-only follows the permission bits, compression is set on the handle.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ENCRYPTED;

// How a new file is created: its attributes and access list, from the file
// it replaces when there is one, else owner-only for owner-only `perms`.
struct NewFileTraits {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  bool compressed = false;
  win32::AccessList access;
};

NewFileTraits traitsFor(const std::string& like) {
  NewFileTraits traits;
  if (like.empty()) return traits;
  const std::wstring wlike = WidePath(like);
  const DWORD attrs = GetFileAttributesW(wlike.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return traits;
  if (attrs & kKeptAttributes) traits.attributes = attrs & kKeptAttributes;
  traits.compressed = (attrs & FILE_ATTRIBUTE_COMPRESSED) != 0;
  traits.access = win32::AccessListOf(wlike);
  return traits;
}

// Writes all of `bytes`, in pieces the call can take.
bool writeAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD n = 0;
    if (!WriteFile(h, bytes.data(), chunk, &n, nullptr)) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

}  // namespace

core::Status WriteNewFile(const std::string& path, std::span<const std::string_view> pieces, unsigned perms,
                          const std::string& like) {
  const std::wstring wpath = WidePath(path);
  NewFileTraits traits = traitsFor(like);
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  win32::SecurityDescriptor ownerOnly(nullptr, &LocalFree);
  if ((perms & 077) == 0) {
    auto sd = win32::OwnerOnlySecurity(false);
    if (!sd) return core::Fail(core::Error::Wrap("open " + path + ": ", sd.error()));
    ownerOnly = std::move(*sd);
    security.lpSecurityDescriptor = ownerOnly.get();
  }
  HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, 0, &security, CREATE_NEW,
                         traits.attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return core::Fail(sysError("open", path, GetLastError()));
  auto fail = [&](const char* op, DWORD code) {
    CloseHandle(h);
    DeleteFileW(wpath.c_str());
    return core::Fail(sysError(op, path, code));
  };
  // The owner-only list is set again on the handle: Wine does not apply a
  // list given at creation (Windows does, and the second call changes
  // nothing).
  if (!traits.access.dacl && ownerOnly) traits.access = win32::AccessListIn(ownerOnly.get());
  if (auto listed = win32::SetAccessList(h, traits.access, path); !listed) {
    CloseHandle(h);
    DeleteFileW(wpath.c_str());
    return listed;
  }
  if (traits.compressed) {
    // Before the bytes are written, so that they are stored compressed; a
    // file system without compression keeps them as they are.
    USHORT format = COMPRESSION_FORMAT_DEFAULT;
    DWORD got = 0;
    DeviceIoControl(h, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &got, nullptr);
  }
  for (std::string_view bytes : pieces) {
    if (!writeAll(h, bytes)) return fail("write", GetLastError());
  }
  // The bytes reach the disk before the file can take another's place: after
  // a power cut the renamed file must not turn out empty.
  if (!FlushFileBuffers(h)) return fail("flush", GetLastError());
  if (!CloseHandle(h)) {
    DWORD code = GetLastError();
    DeleteFileW(wpath.c_str());
    return core::Fail(sysError("close", path, code));
  }
  if ((perms & 0200) == 0)
    SetFileAttributesW(wpath.c_str(), GetFileAttributesW(wpath.c_str()) | FILE_ATTRIBUTE_READONLY);
  return {};
}

namespace {

// Scanners, indexers and sync clients open files for a while; a rename or
// delete they are in the way of is tried again for up to this long, at
// growing intervals.
constexpr DWORD kHeldForMs = 4000;
constexpr DWORD kFirstWaitMs = 10;
constexpr DWORD kLongestWaitMs = 500;

// Whether a failure with `code` at `target` may pass once whoever holds the
// file lets go: not for a folder or a read-only file, which refuse for good.
bool mayPass(DWORD code, const std::wstring& target) {
  if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION) {
    return false;
  }
  const DWORD attrs = GetFileAttributesW(target.c_str());
  return attrs == INVALID_FILE_ATTRIBUTES ||
         (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

// Runs `attempt` (true on success, else the error code in `code`) until it
// succeeds, fails for a reason that waiting does not mend, or kHeldForMs
// have passed.
template <class Attempt>
bool retryWhileHeld(const std::wstring& target, DWORD& code, Attempt&& attempt) {
  const ULONGLONG start = GetTickCount64();
  for (DWORD wait = kFirstWaitMs;; wait = wait * 2 > kLongestWaitMs ? kLongestWaitMs : wait * 2) {
    if (attempt()) return true;
    if (!mayPass(code, target) || GetTickCount64() - start + wait > kHeldForMs) return false;
    Sleep(wait);
  }
}

// The rename that works while others read the target with delete sharing
// (as most programs open files): POSIX semantics unlink the old file at
// once, and it lives on for those who hold it. Older systems and file systems
// without it (FAT) refuse, and MoveFileExW follows.
// FileRenameInfoEx, which the SDK headers declare only for a newer target
// than ours (Windows 10 1607); older systems refuse the call.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

bool renameOverOpen(const std::wstring& from, const std::wstring& to, DWORD& code) {
  HANDLE h = CreateFileW(from.c_str(), DELETE | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    code = GetLastError();
    return false;
  }
  const size_t nameBytes = to.size() * sizeof(wchar_t);
  std::vector<unsigned char> buf(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, to.data(), nameBytes);
  const bool renamed =
      SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(buf.size())) != 0;
  code = renamed ? 0 : GetLastError();
  // The new name is on disk before the replace counts as done.
  if (renamed) FlushFileBuffers(h);
  CloseHandle(h);
  return renamed;
}

}  // namespace

core::Status RenameReplace(const std::string& from, const std::string& to) {
  const std::wstring wfrom = WidePath(from);
  const std::wstring wto = WidePath(to);
  DWORD code = 0;
  const bool renamed = retryWhileHeld(wto, code, [&] {
    if (renameOverOpen(wfrom, wto, code)) return true;
    // Write-through: the rename is on disk when the call returns.
    if (MoveFileExW(wfrom.c_str(), wto.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    code = GetLastError();
    return false;
  });
  if (renamed) return {};
  return core::Fail(sysError("rename", to, code));
}

core::Status RemoveFile(const std::string& path) {
  const std::wstring wpath = WidePath(path);
  DWORD code = 0;
  const bool removed = retryWhileHeld(wpath, code, [&] {
    if (DeleteFileW(wpath.c_str())) return true;
    code = GetLastError();
    return false;
  });
  if (removed) return {};
  return core::Fail(sysError("remove", path, code));
}

core::Status RemoveEmptyFolder(const std::string& path) {
  if (!RemoveDirectoryW(WidePath(path).c_str())) return core::Fail(sysError("rmdir", path, GetLastError()));
  return {};
}

// Always copied: what replacing a file that has a second name does there
// is not something to build a backup on.
bool CloneOrLinkFile(const std::string&, const std::string&) {
  return false;
}

core::Result<FileStamp> StampOf(const std::string& path) {
  HANDLE h = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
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

namespace {

// CreateDirectoryW with an owner-only list for owner-only `perms`, else the
// list the parent passes on. False with the error code in `code`.
bool createFolder(const std::wstring& wpath, unsigned perms, DWORD& code) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  win32::SecurityDescriptor ownerOnly(nullptr, &LocalFree);
  if ((perms & 077) == 0) {
    auto sd = win32::OwnerOnlySecurity(true);
    if (!sd) {
      code = ERROR_INVALID_SECURITY_DESCR;
      return false;
    }
    ownerOnly = std::move(*sd);
    security.lpSecurityDescriptor = ownerOnly.get();
  }
  if (!CreateDirectoryW(wpath.c_str(), &security)) {
    code = GetLastError();
    return false;
  }
  if (ownerOnly) {
    // Set again: Wine does not apply a list given at creation.
    const win32::AccessList list = win32::AccessListIn(ownerOnly.get());
    (void)SetNamedSecurityInfoW(const_cast<wchar_t*>(wpath.c_str()), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, list.dacl, nullptr);
  }
  return true;
}

}  // namespace

core::Status MakeDir(const std::string& path, unsigned perms) {
  DWORD code = 0;
  if (!createFolder(WidePath(path), perms, code)) return core::Fail(sysError("mkdir", path, code));
  return {};
}

core::Status MakeDirs(const std::string& path, unsigned perms) {
  std::wstring wpath = WidePath(path);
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
  if (DWORD code = 0; !createFolder(wpath, perms, code)) {
    if (code == ERROR_ALREADY_EXISTS && isFolder(wpath)) return {};
    return core::Fail(sysError("mkdir", path, code));
  }
  return {};
}

core::Result<unsigned> FilePerms(const std::string& path) {
  DWORD attrs = GetFileAttributesW(WidePath(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return core::Fail(sysError("stat", path, GetLastError()));
  return (attrs & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
}

core::Status SetFilePerms(const std::string& path, unsigned perms) {
  std::wstring wpath = WidePath(path);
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
  DWORD attrs = GetFileAttributesW(WidePath(*target).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return core::Fail(sysError("stat", path, GetLastError()));
  return (attrs & FILE_ATTRIBUTE_READONLY) != 0;
}

core::Result<std::string> FinalTarget(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    DWORD attrs = GetFileAttributesW(WidePath(at).c_str());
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
  HANDLE h = FindFirstFileW(WidePath(JoinPath({dir, "*"})).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // A file in the folder's place reads as "path not found"; it is there, only not a folder.
    if (code == ERROR_PATH_NOT_FOUND &&
        GetFileAttributesW(WidePath(dir).c_str()) != INVALID_FILE_ATTRIBUTES) {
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
