// The registry of Windows, read in the running program's own view.
#include "platform/registry.hpp"

#include <windows.h>

#include <iterator>

#include "platform/win32/wide.hpp"

namespace platform {

namespace {

using win32::Narrow;
using win32::Widen;

// The match is exact: "hklm" or a misspelt hive reads the current user's hive.
HKEY rootKey(const std::string& hive) {
  return hive == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Holds one opened key and closes it at the end of the scope. A failed open leaves null, which
// callers test through get(); copying is barred because two destructors would close the same
// handle.
class Key {
 public:
  Key(const std::string& hive, const std::string& path, REGSAM rights) {
    if (RegOpenKeyExW(rootKey(hive), Widen(path).c_str(), 0, rights, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class SystemRegistry final : public Registry {
 public:
  std::string StringValue(const std::string& hive, const std::string& key,
                          const std::string& name) const override {
    Key k(hive, key, KEY_QUERY_VALUE);
    if (k.get() == nullptr) return {};
    std::wstring wname = Widen(name);
    // The value may grow between the size query and the read: retry a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0, bytes = 0;
      // Without a buffer the call reports just type and size; a missing value ends here as an
      // empty string.
      if (RegQueryValueExW(k.get(), wname.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return {};
      if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
      // One spare character keeps the buffer non-empty and rounds odd sizes up: 5 bytes give 5 / 2
      // + 1 = 3 characters, 6 bytes.
      std::wstring buf(bytes / sizeof(wchar_t) + 1, L'\0');
      DWORD size = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
      LONG rc = RegQueryValueExW(k.get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                                 &size);
      if (rc == ERROR_MORE_DATA) continue;
      // The type is tested again because the value may have been replaced since the size query.
      if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
      // The size is now what was read: "ab" without a zero is 4 bytes, so 2 characters.
      buf.resize(size / sizeof(wchar_t));
      // Stored strings usually end with one zero, but need not.
      size_t end = buf.find(L'\0');
      if (end != std::wstring::npos) buf.resize(end);
      return Narrow(buf);
    }
    // Still too small after four attempts reads like a missing value.
    return {};
  }

  std::vector<std::string> SubKeys(const std::string& hive, const std::string& key) const override {
    std::vector<std::string> names;
    Key k(hive, key, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    if (k.get() == nullptr) return names;
    // Key names are at most 255 characters.
    wchar_t buf[256];
    for (DWORD i = 0;; ++i) {
      // The call overwrites len with the name's length, so the full capacity must be set again
      // each round.
      DWORD len = static_cast<DWORD>(std::size(buf));
      // Running out of subkeys ends the loop; another failure also ends it and keeps the names
      // found so far.
      if (RegEnumKeyExW(k.get(), i, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.push_back(Narrow(std::wstring_view(buf, len)));
    }
    return names;
  }
};

}  // namespace

std::shared_ptr<const Registry> NewSystemRegistry() {
  return std::make_shared<SystemRegistry>();
}

}  // namespace platform
