// Which operating system this build runs on, for logic that follows the
// system's own rules (program names, path styles, where things live) while
// seeing it only through values.
#pragma once

namespace platform {

/// True when this build runs on Windows.
bool IsWindows();

}  // namespace platform
