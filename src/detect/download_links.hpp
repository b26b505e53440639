// The download sites the install tips of several clients name. Each
// client's own install link is in its row of the client table.
#pragma once

namespace detect {

inline constexpr const char* kNodeJSURL = "https://nodejs.org";
inline constexpr const char* kGitForWindowsURL = "https://git-scm.com/download/win";

}  // namespace detect
