// DLLs that are not among Windows' known DLLs (winhttp.dll, bcrypt.dll), loaded
// from the system folder only, when first needed. Imported at load time they
// would be searched for first beside the program, which users download into
// a folder where any other download can leave a DLL of the same name.
#pragma once

#include <windows.h>

#include "core/error.hpp"

namespace platform::win32 {

/// The system folder's `name` (for example L"winhttp.dll"), loaded once and
/// kept for the life of the process; an error naming the DLL when it cannot
/// be loaded.
core::Result<HMODULE> SystemLibrary(const wchar_t* name);

/// The function `name` of `module` as a pointer of type F; an error naming
/// the function when the DLL lacks it.
template <class F>
core::Result<F> SystemFunction(HMODULE module, const char* name) {
  FARPROC p = GetProcAddress(module, name);
  if (p == nullptr) return core::Fail(std::string("系统库缺少函数 ") + name);
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

}  // namespace platform::win32
