// The process's standard output and error, written directly and unbuffered.
//
// A Windows program built for the window subsystem has these only when its
// starter handed it handles (a pipe or a file); without them, writes are
// dropped. Text is written as UTF-8 bytes.
#pragma once

#include <string_view>

namespace platform {

void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

}  // namespace platform
