// The platform's search for a program by name over the process PATH.
#pragma once

#include <string>

#include "core/error.hpp"

namespace platform {

/// The full path of program `name`, searched in the folders of the process
/// PATH in order. On Windows each name of the extensions in PATHEXT (".com",
/// ".exe", ".bat", ".cmd" when it is empty) is tried as well; elsewhere only
/// executable files count. A name that holds a path separator is checked as
/// it is. Empty and relative PATH entries are skipped so that a program in
/// the current folder is never picked up by accident. Fails with
/// ErrorKind::NotFound when nothing matches.
core::Result<std::string> LookPath(const std::string& name);

}  // namespace platform
