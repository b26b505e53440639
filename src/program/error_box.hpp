// Telling a user who started the program by a double-click that the window
// could not be shown: such a program has no console for its error line.
#pragma once

#include <string>

namespace quelto {

/// Shows `text` under `title` in an error message box with one OK button and
/// returns when it is closed, unless standard error goes to a pipe or a file,
/// where the error line was already written for whoever started the program.
/// Nothing on systems whose launchers show standard error.
void ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace quelto
