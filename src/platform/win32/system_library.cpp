/*
 * Loads system DLLs on demand and keeps their handles in a map guarded by a mutex, so threads
 * asking for one name share a single load. A failed load is not stored: the next call tries again.
 */
#include "platform/win32/system_library.hpp"

#include <map>
#include <mutex>
#include <string>

#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform::win32 {

core::Result<HMODULE> SystemLibrary(const wchar_t* name) {
  static std::mutex mu;
  static std::map<std::wstring, HMODULE> loaded;
  std::lock_guard lock(mu);
  auto it = loaded.find(name);
  if (it != loaded.end()) return it->second;
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr)
    return core::Fail(SystemError("无法加载系统库 " + Narrow(name) + "：", GetLastError()));
  loaded.emplace(name, module);
  return module;
}

}  // namespace platform::win32
