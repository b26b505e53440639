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
    const char* why = ::dlerror();
    out.error = std::string("无法加载 libcurl：") + (why != nullptr ? why : "libcurl.so.4");
    return out;
  }
  CurlLibrary& l = out.lib;
  std::string& e = out.error;
  bool ok = resolve(h, "curl_global_init", l.global_init, e) &&
            resolve(h, "curl_easy_init", l.easy_init, e) &&
            resolve(h, "curl_easy_cleanup", l.easy_cleanup, e) &&
            resolve(h, "curl_easy_setopt", l.easy_setopt, e) &&
            resolve(h, "curl_easy_getinfo", l.easy_getinfo, e) &&
            resolve(h, "curl_easy_strerror", l.easy_strerror, e) &&
            resolve(h, "curl_multi_init", l.multi_init, e) &&
            resolve(h, "curl_multi_cleanup", l.multi_cleanup, e) &&
            resolve(h, "curl_multi_add_handle", l.multi_add_handle, e) &&
            resolve(h, "curl_multi_remove_handle", l.multi_remove_handle, e) &&
            resolve(h, "curl_multi_perform", l.multi_perform, e) &&
            resolve(h, "curl_multi_poll", l.multi_poll, e) &&
            resolve(h, "curl_multi_info_read", l.multi_info_read, e) &&
            resolve(h, "curl_multi_strerror", l.multi_strerror, e) &&
            resolve(h, "curl_slist_append", l.slist_append, e) &&
            resolve(h, "curl_slist_free_all", l.slist_free_all, e);
  // The library stays loaded for the rest of the run.
  if (ok && l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) out.error = "libcurl 初始化失败";
  return out;
}

}  // namespace

core::Result<const CurlLibrary*> loadCurl() {
  static const Loaded once = load();  // thread-safe initialisation
  if (!once.error.empty()) return core::Fail(once.error);
  return &once.lib;
}

}  // namespace platform
