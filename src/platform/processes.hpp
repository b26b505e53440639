// The list of running processes.
#pragma once

#include <string>
#include <vector>

#include "core/error.hpp"

namespace platform {

struct Process {
  /// The program's file name as the process list reports it (for example claude.exe).
  std::string Name;
  /// The full path of the program file; empty when it cannot be read (for
  /// example for protected processes or those of other users).
  std::string Path;
};

/// Every running process in the order the system lists them. Fails only when
/// the list itself cannot be taken; a process whose details cannot be read
/// is still listed, with an empty Path.
core::Result<std::vector<Process>> ListProcesses();

}  // namespace platform
