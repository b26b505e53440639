// File operations on Windows over the wide Win32 calls, so that user folders
// with non-ASCII names work and exclusive creation is really exclusive.
#include <windows.h>

#include "core/text.hpp"
#include "core/utf.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

using platform::win32::Widen;

namespace {

// Falls back to the bare number when the system has no text for the code, so a message never ends
// at the colon.
std::string systemMessage(DWORD code) {
  std::string text = platform::win32::SystemMessage(code);
  if (text.empty()) text = core::Sprintf("Windows error %lu", static_cast<unsigned long>(code));
  return text;
}

// Callers branch on the kind, the text is for people. Codes outside these groups, such as a
// sharing violation, keep the kind None. Take `code` from GetLastError before any other call can
// change it.
core::Error sysError(const char* op, const std::string& path, DWORD code) {
  core::ErrorKind kind = core::ErrorKind::None;
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) kind = core::ErrorKind::NotFound;
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) kind = core::ErrorKind::AlreadyExists;
  if (code == ERROR_ACCESS_DENIED) kind = core::ErrorKind::PermissionDenied;
  return core::Error(std::string(op) + " " + path + ": " + systemMessage(code), kind);
}

// The invalid value has the directory bit set as well, so it must be excluded first or a missing
// path would count as a folder.
bool isFolder(const std::wstring& path) {
  DWORD attrs = GetFileAttributesW(path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

core::Result<std::string> ReadFile(const std::string& path) {
  // Sharing read, write and delete means that this read does not stop others from writing,
  // replacing or deleting the file meanwhile.
  HANDLE h =
      CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return core::Fail(sysError("open", path, GetLastError()));
  std::string out;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    // The leading :: picks the Win32 function; without it the name would find this function's own
    // overloads in the namespace.
    if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      DWORD code = GetLastError();
      CloseHandle(h);
      return core::Fail(sysError("read", path, code));
    }
    // A successful read of zero bytes is the end of the file.
    if (n == 0) break;
    out.append(buf, n);
  }
  CloseHandle(h);
  return out;
}

// CREATE_NEW makes an existing file an AlreadyExists error and leaves it untouched. After a failed
// write or close the partial file is deleted, so the name is free for another try.
core::Status WriteNewFile(const std::string& path, std::string_view bytes, unsigned perms) {
  std::wstring wpath = Widen(path);
  HANDLE h =
      CreateFileW(wpath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return core::Fail(sysError("open", path, GetLastError()));
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so larger input goes in pieces of at most 1 GiB: 2.5 GiB
    // takes writes of 1, 1 and 0.5 GiB.
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD n = 0;
    if (!WriteFile(h, bytes.data(), chunk, &n, nullptr)) {
      DWORD code = GetLastError();
      CloseHandle(h);
      DeleteFileW(wpath.c_str());
      return core::Fail(sysError("write", path, code));
    }
    // Advances by what was really written, which may be less than was asked for.
    bytes.remove_prefix(n);
  }
  if (!CloseHandle(h)) {
    DWORD code = GetLastError();
    DeleteFileW(wpath.c_str());
    return core::Fail(sysError("close", path, code));
  }
  // Only the owner's write bit matters: 0600 leaves the file writable, 0444 makes it read-only.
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
    // Only these two codes can come from a holder that soon lets go; any other failure is final.
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) break;
    // A folder in the target's place is also refused with "access denied", and waiting does not
    // change that. The last attempt leaves before a pointless sleep.
    if (isFolder(wto) || attempt == 4) break;
    // The pauses grow by 50 ms: 50, 100, 150 and 200, so 500 ms of sleep between the five
    // attempts.
    Sleep(50 * (attempt + 1));
  }
  return core::Fail(sysError("rename", to, code));
}

core::Status RemoveFile(const std::string& path) {
  if (!DeleteFileW(Widen(path).c_str())) return core::Fail(sysError("remove", path, GetLastError()));
  return {};
}

// The permissions are ignored; the new folder inherits its access rights. Unlike MakeDirs, an
// existing folder is an error here.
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
    // Recurses up to the first folder that exists, then creates downwards: for C:\a\b\c with only
    // C:\a present, b is made before c. The first failure stops the chain, and folders already
    // made stay.
    if (auto made = MakeDirs(parent, perms); !made) return made;
  }
  if (!CreateDirectoryW(wpath.c_str(), nullptr)) {
    DWORD code = GetLastError();
    // Another process may have created the folder since the check above; that counts as success,
    // but a file with that name does not.
    if (code == ERROR_ALREADY_EXISTS && isFolder(wpath)) return {};
    return core::Fail(sysError("mkdir", path, code));
  }
  return {};
}

core::Result<unsigned> FilePerms(const std::string& path) {
  DWORD attrs = GetFileAttributesW(Widen(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return core::Fail(sysError("stat", path, GetLastError()));
  // Only two values ever come back, so a file written with 0600 reads as 0666.
  return (attrs & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
}

core::Status SetFilePerms(const std::string& path, unsigned perms) {
  std::wstring wpath = Widen(path);
  DWORD attrs = GetFileAttributesW(wpath.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return core::Fail(sysError("chmod", path, GetLastError()));
  // Changes the read-only bit alone and keeps the others, such as hidden or system.
  DWORD want = (perms & 0200) ? (attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
                              : (attrs | FILE_ATTRIBUTE_READONLY);
  // Clearing the bit on a file with no other attribute leaves 0; "no attributes" has to be given
  // as FILE_ATTRIBUTE_NORMAL.
  if (want == 0) want = FILE_ATTRIBUTE_NORMAL;
  if (want != attrs && !SetFileAttributesW(wpath.c_str(), want)) {
    return core::Fail(sysError("chmod", path, GetLastError()));
  }
  return {};
}

core::Result<std::vector<std::string>> ListFolders(const std::string& dir) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(Widen(JoinPath({dir, "*"})).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // A file in the folder's place reads as "path not found"; it is there, only not a folder.
    if (code == ERROR_PATH_NOT_FOUND && GetFileAttributesW(Widen(dir).c_str()) != INVALID_FILE_ATTRIBUTES) {
      // Changing the code also changes the kind from NotFound to None, so a caller does not take
      // the path for missing.
      code = ERROR_DIRECTORY;
    }
    return core::Fail(sysError("open", dir, code));
  }
  std::vector<std::string> names;
  do {
    std::string name = core::Utf16ToUtf8(reinterpret_cast<const char16_t*>(data.cFileName));
    // In a do-while loop, continue goes to the condition, so the next entry is still fetched.
    if (name == "." || name == "..") continue;
    // Junctions and links to folders carry the directory bit too; the reparse check leaves them
    // out.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      names.push_back(name);
    }
  } while (FindNextFileW(h, &data));
  // The loop ends on both the last entry and a failure, and only this code tells them apart. It
  // must be read before FindClose can overwrite it; on failure the names gathered so far are
  // dropped.
  DWORD code = GetLastError();
  FindClose(h);
  if (code != ERROR_NO_MORE_FILES) return core::Fail(sysError("readdir", dir, code));
  return names;
}

}  // namespace platform
