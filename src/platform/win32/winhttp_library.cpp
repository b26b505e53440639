/*
 * Fills one table of WinHTTP function pointers at run time and shares it across the process.
 * load() opens the DLL and looks up each slot by its exported name; LoadWinHttp() runs it once and
 * hands out a pointer into the stored result. A table with a gap is not returned: the caller gets
 * an error instead.
 */
#include "platform/win32/winhttp_library.hpp"

#include <optional>

#include "platform/win32/system_library.hpp"

namespace platform::win32 {

namespace {

core::Result<WinHttpLibrary> load() {
  auto module = SystemLibrary(L"winhttp.dll");
  if (!module) return core::Fail(module.error());
  WinHttpLibrary lib{};
  lib.module = *module;
  std::optional<core::Error> missing;
  // The slot's own type becomes the type of the looked-up function, so the compiler cannot notice
  // a name paired with the wrong slot. Only the first failure is kept.
  auto take = [&](auto& slot, const char* name) {
    auto f = SystemFunction<std::remove_reference_t<decltype(slot)>>(*module, name);
    if (f) {
      slot = *f;
    } else if (!missing) {
      missing = f.error();
    }
  };
  take(lib.AddRequestHeaders, "WinHttpAddRequestHeaders");
  take(lib.CloseHandle, "WinHttpCloseHandle");
  take(lib.Connect, "WinHttpConnect");
  take(lib.GetIEProxyConfigForCurrentUser, "WinHttpGetIEProxyConfigForCurrentUser");
  take(lib.GetProxyForUrl, "WinHttpGetProxyForUrl");
  take(lib.Open, "WinHttpOpen");
  take(lib.OpenRequest, "WinHttpOpenRequest");
  take(lib.QueryHeaders, "WinHttpQueryHeaders");
  take(lib.ReadData, "WinHttpReadData");
  take(lib.ReceiveResponse, "WinHttpReceiveResponse");
  take(lib.SendRequest, "WinHttpSendRequest");
  take(lib.SetOption, "WinHttpSetOption");
  take(lib.SetStatusCallback, "WinHttpSetStatusCallback");
  take(lib.SetTimeouts, "WinHttpSetTimeouts");
  if (missing) return core::Fail(*missing);
  return lib;
}

}  // namespace

core::Result<const WinHttpLibrary*> LoadWinHttp() {
  // A failure is stored too: later calls return the same error without trying again.
  static const core::Result<WinHttpLibrary> lib = load();
  if (!lib) return core::Fail(lib.error());
  return &*lib;
}

}  // namespace platform::win32
