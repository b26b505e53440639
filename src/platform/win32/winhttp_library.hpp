// The WinHTTP functions the transport calls, from the system folder's
// winhttp.dll (system_library.hpp says why it is not imported at load time).
#pragma once

#include <windows.h>
#include <winhttp.h>

#include "core/error.hpp"

namespace platform::win32 {

struct WinHttpLibrary {
  decltype(&::WinHttpAddRequestHeaders) AddRequestHeaders;
  decltype(&::WinHttpCloseHandle) CloseHandle;
  decltype(&::WinHttpConnect) Connect;
  decltype(&::WinHttpGetIEProxyConfigForCurrentUser) GetIEProxyConfigForCurrentUser;
  decltype(&::WinHttpGetProxyForUrl) GetProxyForUrl;
  decltype(&::WinHttpOpen) Open;
  decltype(&::WinHttpOpenRequest) OpenRequest;
  decltype(&::WinHttpQueryHeaders) QueryHeaders;
  decltype(&::WinHttpReadData) ReadData;
  decltype(&::WinHttpReceiveResponse) ReceiveResponse;
  decltype(&::WinHttpSendRequest) SendRequest;
  decltype(&::WinHttpSetOption) SetOption;
  decltype(&::WinHttpSetStatusCallback) SetStatusCallback;
  decltype(&::WinHttpSetTimeouts) SetTimeouts;
  HMODULE module;
};

/// The library, loaded on the first call (thread-safe); an error when the
/// system folder's winhttp.dll cannot be loaded or lacks a function.
core::Result<const WinHttpLibrary*> LoadWinHttp();

}  // namespace platform::win32
