// Plants winhttp.dll and bcrypt.dll stand-ins beside a copy of
// quelto-setup.exe, runs it on a request to a closed loopback port, and
// checks that it ran, used the network (WinHTTP from the system folder), and
// never loaded the planted files; and that the program imports neither DLL.
// Under Wine the test runs with WINEDLLOVERRIDES=winhttp=n,b: Wine prefers
// its own builtin copy of a system DLL to one beside the program, where
// Windows takes the one beside the program first. bcrypt.dll is left to
// Wine's order: Wine's own WinHTTP loads it from a thread of its own by the
// ordinary search, which SetDefaultDllDirectories does not reach there.
// Usage: quelto_setup_dll_search_test <exe> <planted winhttp.dll> <planted bcrypt.dll>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

std::wstring tempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  std::wstring dir = std::wstring(base) + L"quelto-dll-search-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

// The planted DLLs log their file names in UTF-16.
std::string narrow(const std::string& utf16) {
  std::wstring w(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size() / sizeof(wchar_t));
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string readFile(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

// The names of the DLLs `exe` imports at load time, lower-cased.
std::vector<std::string> imports(const std::wstring& exe) {
  std::vector<std::string> names;
  HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (image == nullptr) return names;
  // The flag marks the handle's low bits; the image starts at the aligned address.
  auto* base = reinterpret_cast<const unsigned char*>(reinterpret_cast<uintptr_t>(image) & ~uintptr_t{3});
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress != 0) {
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0;
         ++d) {
      std::string name(reinterpret_cast<const char*>(base + d->Name));
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      names.push_back(name);
    }
  }
  FreeLibrary(image);
  return names;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::printf("usage: quelto_setup_dll_search_test <exe> <winhttp.dll> <bcrypt.dll>\n");
    return 2;
  }
  const std::vector<std::string> imported = imports(argv[1]);
  check(!imported.empty(), "read the import table");
  for (const std::string& name : imported) {
    check(name != "winhttp.dll", "winhttp.dll is not imported at load time");
    check(name != "bcrypt.dll", "bcrypt.dll is not imported at load time");
  }
  const std::wstring dir = tempFolder();
  const std::wstring exe = dir + L"\\quelto-setup.exe";
  check(CopyFileW(argv[1], exe.c_str(), FALSE) != 0, "copy the program");
  check(CopyFileW(argv[2], (dir + L"\\winhttp.dll").c_str(), FALSE) != 0, "plant winhttp.dll");
  check(CopyFileW(argv[3], (dir + L"\\bcrypt.dll").c_str(), FALSE) != 0, "plant bcrypt.dll");
  const std::wstring log = dir + L"\\loaded.txt";
  const std::wstring out = dir + L"\\out.txt";
  DeleteFileW(log.c_str());
  SetEnvironmentVariableW(L"QUELTO_PLANTED_LOG", log.c_str());
  // Nothing listens on port 9: the probes fail at once, after WinHTTP ran.
  SetEnvironmentVariableW(L"QUELTO_SETUP_DEFAULT_BASE_URL", L"http://127.0.0.1:9/v1");
  SetEnvironmentVariableW(L"QUELTO_SETUP_CN_BASE_URL", L"http://127.0.0.1:9/v1");
  SetEnvironmentVariableW(L"QUELTO_SETUP_UPDATE_URL", L"");

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  si.hStdError = file;
  std::wstring cmd = L"\"" + exe + L"\" --dry-run --key sk-plantedplantedplanted0123";
  PROCESS_INFORMATION pi{};
  // Started from its own folder, as a double-click in Downloads starts it.
  bool started =
      CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &si, &pi);
  check(started, "start the program");
  DWORD code = 0;
  if (started) {
    check(WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0, "the program ends");
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(file);
  const std::string printed = readFile(out);
  const std::string loaded = narrow(readFile(log));
  // Exit code 1: identification failed on both lines, as it must with no
  // service; a program that could not start would end otherwise.
  check(code == 1, "exit code 1 (identification failed)");
  check(printed.find("连不上 quelto 服务器") != std::string::npos, "the probes reached WinHTTP and failed");
  check(loaded.empty(), "no planted DLL was loaded");
  if (failures != 0)
    std::printf("exit code %lu\noutput:\n%s\nloaded:\n%s\n", code, printed.c_str(), loaded.c_str());
  DeleteFileW(log.c_str());
  DeleteFileW(out.c_str());
  DeleteFileW(exe.c_str());
  DeleteFileW((dir + L"\\winhttp.dll").c_str());
  DeleteFileW((dir + L"\\bcrypt.dll").c_str());
  RemoveDirectoryW(dir.c_str());
  return failures == 0 ? 0 : 1;
}
