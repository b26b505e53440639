// Telling the user something before any window exists.
#pragma once

#include <string>

namespace platform {

/// Shows `text` under `title` and asks for OK or Cancel; true for OK. On
/// Windows a message box; elsewhere the two are written to standard error as
/// "title：text" and the answer is Cancel.
bool ConfirmMessage(const std::string& title, const std::string& text);

}  // namespace platform
