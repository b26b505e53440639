// libcurl, loaded when the first request is made rather than when the
// program starts: an offline run or --help then never pays for the loader
// resolving libcurl and the thirty libraries it pulls in, nor for its
// global initialisation.
#pragma once

#include <curl/curl.h>

#include "core/error.hpp"

namespace platform {

/// The libcurl functions the transport calls.
struct CurlLibrary {
  decltype(&::curl_global_init) globalInit;
  decltype(&::curl_easy_init) easyInit;
  decltype(&::curl_easy_cleanup) easyCleanup;
  decltype(&::curl_easy_setopt) easySetopt;
  decltype(&::curl_easy_getinfo) easyGetinfo;
  decltype(&::curl_easy_strerror) easyStrerror;
  decltype(&::curl_multi_init) multiInit;
  decltype(&::curl_multi_cleanup) multiCleanup;
  decltype(&::curl_multi_add_handle) multiAddHandle;
  decltype(&::curl_multi_remove_handle) multiRemoveHandle;
  decltype(&::curl_multi_perform) multiPerform;
  decltype(&::curl_multi_poll) multiPoll;
  decltype(&::curl_multi_info_read) multiInfoRead;
  decltype(&::curl_multi_strerror) multiStrerror;
  decltype(&::curl_slist_append) slistAppend;
  decltype(&::curl_slist_free_all) slistFreeAll;
};

/// libcurl, loaded and initialised on the first call (thread-safe); the
/// same library after that. An error when libcurl.so.4 cannot be loaded or
/// lacks a function.
core::Result<const CurlLibrary*> loadCurl();

}  // namespace platform
