// A file held open by a second Windows process (hold_file.exe beside the
// test program) without delete sharing, as scanners and sync clients hold
// files: replacing or deleting it fails for as long as it is held.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

class HeldFile {
 public:
  /// Starts the holder on `path` (UTF-8) for `ms` milliseconds and waits
  /// until it has the file open; Held() says whether that worked.
  HeldFile(const std::string& path, unsigned ms);
  /// Ends the holder if it still runs.
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Held() const { return held_; }

 private:
  PROCESS_INFORMATION process_{};
  bool held_ = false;
};

}  // namespace testsupport
