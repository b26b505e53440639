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
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_strerror) multi_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

/// libcurl, loaded and initialised on the first call (thread-safe); the
/// same library after that. An error when libcurl.so.4 cannot be loaded or
/// lacks a function.
core::Result<const CurlLibrary*> loadCurl();

}  // namespace platform
