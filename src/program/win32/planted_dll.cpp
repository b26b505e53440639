// A stand-in for a system DLL (built as winhttp.dll and as bcrypt.dll) that
// the DLL search test leaves beside a copy of the program, as a download
// could leave one in the Downloads folder. Being loaded, it appends its own
// file name to the file named by QUELTO_PLANTED_LOG. It exports nothing.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t log[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"QUELTO_PLANTED_LOG", log, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  wchar_t name[MAX_PATH];
  DWORD len = GetModuleFileNameW(self, name, MAX_PATH);
  HANDLE h = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(h, name, len * sizeof(wchar_t), &written, nullptr);
    WriteFile(h, L"\n", sizeof(wchar_t), &written, nullptr);
    CloseHandle(h);
  }
  return TRUE;
}
