/*
 * Runs hold_file.exe and takes the appearance of a marker file, path plus ".held", as the sign
 * that the file is held. The constructor polls for the marker and then deletes it. The destructor
 * ends the process through the handles kept in process_.
 */
#include "testsupport/win32/held_file.hpp"

#include "platform/win32/wide.hpp"

namespace testsupport {

namespace {

std::wstring besideThisProgram(const wchar_t* name) {
  std::wstring self(MAX_PATH, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  self.resize(n);
  return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

}  // namespace

HeldFile::HeldFile(const std::string& path, unsigned ms) {
  const std::wstring wpath = platform::win32::Widen(path);
  const std::wstring ready = wpath + L".held";
  std::wstring line = L"\"" + besideThisProgram(L"hold_file.exe") + L"\" \"" + wpath + L"\" " +
                      std::to_wstring(ms) + L" \"" + ready + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &start, &process_)) {
    return;
  }
  for (int i = 0; i < 1000 && !held_; ++i) {
    held_ = GetFileAttributesW(ready.c_str()) != INVALID_FILE_ATTRIBUTES;
    // The wait doubles as the 10 ms pause between polls, so 1000 rounds give about 10 seconds; a
    // holder that exits early ends the loop.
    if (!held_ && WaitForSingleObject(process_.hProcess, 10) == WAIT_OBJECT_0) break;
  }
  DeleteFileW(ready.c_str());
}

HeldFile::~HeldFile() {
  if (process_.hProcess == nullptr) return;
  TerminateProcess(process_.hProcess, 0);
  WaitForSingleObject(process_.hProcess, 5000);
  CloseHandle(process_.hProcess);
  CloseHandle(process_.hThread);
}

}  // namespace testsupport
