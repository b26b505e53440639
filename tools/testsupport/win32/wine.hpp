// Whether the tests run under Wine, for the few behaviours of Windows that
// Wine does not have (those tests then skip, and the real-Windows checklist
// carries them).
#pragma once

#include <windows.h>

namespace testsupport {

inline bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace testsupport
