// The running operating system's kernel version, for the diagnostics report.
#pragma once

#include <string>

namespace platform {

struct KernelVersion {
  /// "Windows" on Windows; the kernel's name elsewhere (for example "Linux").
  std::string System;
  int Major = 0;
  int Minor = 0;
  int Build = 0;
  /// The processor architecture: "amd64", "arm64", or the system's own word.
  std::string Arch;
};

/// The true version: on Windows the kernel's own answer (RtlGetVersion, which
/// compatibility shims do not change); elsewhere uname's release numbers.
/// Numbers the system does not give stay 0.
KernelVersion GetKernelVersion();

}  // namespace platform
