// The user variables in HKEY_CURRENT_USER\Environment. Every call opens and
// closes the key anew; the store itself holds nothing.
#include "platform/user_env_store.hpp"

#include <windows.h>

#include <string>

#include "core/text.hpp"
#include "core/utf.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

using platform::win32::Widen;

namespace {

// Serves both as the key's path under HKEY_CURRENT_USER and as the text sent with
// WM_SETTINGCHANGE, by which listeners know that environment variables changed.
const wchar_t kEnvironmentKey[] = L"Environment";

// One converter for every registry failure of this file.
core::Error registryError(const char* call, LSTATUS code) {
  // Registry functions return their error code instead of setting GetLastError(), so the caller
  // must pass on what the call returned.
  return platform::win32::SystemError(std::string(call) + ": ", static_cast<DWORD>(code));
}

core::Error notStringError(const std::string& name, DWORD type) {
  return core::Error(core::Sprintf("RegQueryValueEx: %s 不是字符串值（类型 %lu）", name.c_str(),
                                   static_cast<unsigned long>(type)));
}

// Closes the key on whichever path a method returns. Fill it through out() only once: a second
// open would overwrite the first handle without closing it.
class KeyHandle {
 public:
  KeyHandle() = default;
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  ~KeyHandle() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Set, SetExpandable and Delete change only the registry. Running programs are told when the
// caller uses Broadcast, so several changes can share one message.
class WindowsUserEnv final : public UserEnvStore {
 public:
  core::Status Broadcast() override {
    // Explorer and listening shells re-read the user variables on this
    // message; a hung window is abandoned after 5 s. The answer is ignored.
    DWORD_PTR result = 0;
    // The time limit applies to each window in turn, so the whole call can take longer than 5 s.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kEnvironmentKey),
                        SMTO_ABORTIFHUNG, 5000, &result);
    return {};
  }

  core::Status Delete(const std::string& name) override {
    KeyHandle key;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, kEnvironmentKey, 0, KEY_SET_VALUE, key.out());
    // Without the key there are no variables, so the wanted state is already reached.
    if (rc == ERROR_FILE_NOT_FOUND) return {};
    if (rc != ERROR_SUCCESS) return core::Fail(registryError("RegOpenKeyEx", rc));
    rc = RegDeleteValueW(key.get(), Widen(name).c_str());
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return {};
    return core::Fail(registryError("RegDeleteValue", rc));
  }

  core::Result<Value> Get(const std::string& name) override {
    KeyHandle key;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, kEnvironmentKey, 0, KEY_QUERY_VALUE, key.out());
    if (rc == ERROR_FILE_NOT_FOUND) return Value{};
    if (rc != ERROR_SUCCESS) return core::Fail(registryError("RegOpenKeyEx", rc));
    std::wstring wname = Widen(name);
    DWORD type = 0;
    DWORD bytes = 0;
    // Without a buffer this call reports only type and size. If the value is missing, the loop is
    // skipped and the checks after it answer.
    rc = RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, nullptr, &bytes);
    std::wstring data;
    // The value may grow between the size query and the read: ask again then.
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
      if (type != REG_SZ && type != REG_EXPAND_SZ) {
        return core::Fail(notStringError(name, type));
      }
      // One character more than reported, so the buffer is never empty. For "abc" with its
      // terminator, 8 bytes give 8 / 2 + 1 = 5 characters, and the read is offered 10 bytes. After
      // ERROR_MORE_DATA, bytes holds the new size for the next pass.
      data.assign(bytes / sizeof(wchar_t) + 1, L'\0');
      bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
      rc = RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                            &bytes);
      if (rc == ERROR_SUCCESS) break;
    }
    if (rc == ERROR_FILE_NOT_FOUND) return Value{};
    if (rc != ERROR_SUCCESS) return core::Fail(registryError("RegQueryValueEx", rc));
    // The value may have been replaced since the size query; the type that counts is the one that
    // came with the data.
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      return core::Fail(notStringError(name, type));
    }
    // The read has set bytes to the length really stored: 8 bytes leave 4 characters, and dropping
    // the terminator leaves 3.
    data.resize(bytes / sizeof(wchar_t));
    // Stored strings normally end in one terminator; drop it (and any padding).
    while (!data.empty() && data.back() == L'\0') data.pop_back();
    // References such as %NAME% are not expanded here. The last field tells the caller that
    // SetExpandable is needed to write the value back as it was.
    return Value{core::Utf16ToUtf8(std::u16string(data.begin(), data.end())), true, type == REG_EXPAND_SZ};
  }

  core::Status Set(const std::string& name, const std::string& value) override {
    return write(name, value, REG_SZ);
  }

  core::Status SetExpandable(const std::string& name, const std::string& value) override {
    return write(name, value, REG_EXPAND_SZ);
  }

 private:
  static core::Status write(const std::string& name, const std::string& value, DWORD type) {
    KeyHandle key;
    // Opens the key or creates it when missing, so the first variable can be stored too.
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, kEnvironmentKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_SET_VALUE, nullptr, key.out(), nullptr);
    if (rc != ERROR_SUCCESS) return core::Fail(registryError("RegCreateKeyEx", rc));
    std::wstring data = Widen(value);
    // The size is in bytes and includes the terminator: "second" takes (6 + 1) * 2 = 14. An empty
    // value still takes 2 and stays present.
    rc = RegSetValueExW(key.get(), Widen(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS) return core::Fail(registryError("RegSetValueEx", rc));
    return {};
  }
};

}  // namespace

std::shared_ptr<UserEnvStore> NewSystemUserEnvStore() {
  return std::make_shared<WindowsUserEnv>();
}

}  // namespace platform
