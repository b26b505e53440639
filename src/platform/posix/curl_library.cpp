/*
 * Loads libcurl with dlopen on first use and fills a table of function pointers from it. load
 * opens the library, resolves each function and only then runs the global initialisation; the
 * first failure is kept as text. loadCurl stores that one outcome for the whole run, a failure
 * included, so later calls give the same table or the same error without another try.
 */
#include "platform/posix/curl_library.hpp"

#include <dlfcn.h>

#include <string>

namespace platform {

namespace {

struct Loaded {
  CurlLibrary lib{};
  std::string error;
};

template <class Fn>
bool resolve(void* handle, const char* name, Fn& fn, std::string& error) {
  void* sym = ::dlsym(handle, name);
  if (sym == nullptr) {
    error = std::string("libcurl 缺少 ") + name;
    return false;
  }
  fn = reinterpret_cast<Fn>(sym);
  return true;
}

Loaded load() {
  Loaded out;
  void* h = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    // dlerror clears its message once read, so it is asked a single time.
    const char* why = ::dlerror();
    out.error = std::string("无法加载 libcurl：") + (why != nullptr ? why : "libcurl.so.4");
    return out;
  }
  CurlLibrary& l = out.lib;
  std::string& e = out.error;
  // The chain stops at the first function not found, so the error names that one.
  bool ok =
      resolve(h, "curl_global_init", l.globalInit, e) && resolve(h, "curl_easy_init", l.easyInit, e) &&
      resolve(h, "curl_easy_cleanup", l.easyCleanup, e) && resolve(h, "curl_easy_setopt", l.easySetopt, e) &&
      resolve(h, "curl_easy_getinfo", l.easyGetinfo, e) &&
      resolve(h, "curl_easy_strerror", l.easyStrerror, e) && resolve(h, "curl_multi_init", l.multiInit, e) &&
      resolve(h, "curl_multi_cleanup", l.multiCleanup, e) &&
      resolve(h, "curl_multi_add_handle", l.multiAddHandle, e) &&
      resolve(h, "curl_multi_remove_handle", l.multiRemoveHandle, e) &&
      resolve(h, "curl_multi_perform", l.multiPerform, e) && resolve(h, "curl_multi_poll", l.multiPoll, e) &&
      resolve(h, "curl_multi_info_read", l.multiInfoRead, e) &&
      resolve(h, "curl_multi_strerror", l.multiStrerror, e) &&
      resolve(h, "curl_slist_append", l.slistAppend, e) &&
      resolve(h, "curl_slist_free_all", l.slistFreeAll, e);
  // The library stays loaded for the rest of the run.
  if (ok && l.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) out.error = "libcurl 初始化失败";
  return out;
}

}  // namespace

core::Result<const CurlLibrary*> loadCurl() {
  static const Loaded once = load();  // thread-safe initialisation
  if (!once.error.empty()) return core::Fail(once.error);
  // Points into the static, so callers may keep it for the run and must not free it.
  return &once.lib;
}

}  // namespace platform
