#include "platform/kernel_version.hpp"

#include <windows.h>

namespace platform {

KernelVersion GetKernelVersion() {
  KernelVersion v;
  v.System = "Windows";
  // The program is built for 64-bit x86 only.
  v.Arch = "amd64";
  // GetVersionExW answers what the application manifest lets it; ntdll's
  // RtlGetVersion answers what the kernel is.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return v;
  auto fn =
      reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (fn == nullptr) return v;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (fn(&info) != 0) return v;
  v.Major = static_cast<int>(info.dwMajorVersion);
  v.Minor = static_cast<int>(info.dwMinorVersion);
  v.Build = static_cast<int>(info.dwBuildNumber);
  return v;
}

}  // namespace platform
