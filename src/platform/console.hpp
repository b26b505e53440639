// Where the command line's output goes.
//
// A program built for the window subsystem has no console of its own: on
// Windows it borrows the console of the shell that started it; on POSIX it
// writes to standard output. Without either, the output lands in
// cli-output.txt in the program's folder under the real home folder,
// replacing the previous run's file; failing that, it is discarded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// A sink of UTF-8 text and the action that ends it. Writes after close, and
/// a second close, do nothing.
struct TextOutput {
  std::function<void(std::string_view)> write;
  std::function<void()> close;
};

/// The command line's output, as described above.
TextOutput OpenCliOutput();

/// cli-output.txt in `appDir`, creating the folder and its missing parents
/// owner-only and the file owner-only (an existing file is truncated).
/// nullopt when the folder or the file cannot be created.
std::optional<TextOutput> OpenCliOutputFile(const std::string& appDir);

/// An output that discards everything.
TextOutput DiscardOutput();

}  // namespace platform
