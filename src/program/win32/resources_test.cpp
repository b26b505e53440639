// Checks the resources linked into quelto-setup.exe: the application
// manifest, the version record and the icon. Loads the program as a data
// file, so nothing of it runs. Usage: quelto_setup_resources_test <exe>
#include <windows.h>
// windows.h first: shellapi.h needs its definitions.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

int failures = 0;

// Counts a failure and returns, so one run can report several wrong resources; main turns the
// count into the exit code.
void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

// The view points into the loaded module and is not a copy, so it must not be used after
// FreeLibrary. A resource that is not found gives an empty view.
std::string_view resource(HMODULE module, LPCWSTR type, int id) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (info == nullptr) return {};
  HGLOBAL data = LoadResource(module, info);
  if (data == nullptr) return {};
  return std::string_view(static_cast<const char*>(LockResource(data)), SizeofResource(module, info));
}

void checkManifest(HMODULE module) {
  std::string_view manifest = resource(module, RT_MANIFEST, 1);
  check(!manifest.empty(), "manifest resource 1 present");
  const char* needles[] = {
      "level=\"asInvoker\"",
      ">true/pm</dpiAware>",
      ">PerMonitorV2, PerMonitor</dpiAwareness>",
      ">true</longPathAware>",
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
  };
  // A plain substring search: spacing and quotes must match the manifest exactly. The needle
  // doubles as the failure text.
  for (const char* n : needles) {
    check(manifest.find(n) != std::string_view::npos, n);
  }
}

// Reads the record by path, not through the loaded module, so it is still checked when that load
// failed.
void checkVersion(const wchar_t* exe) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(exe, &handle);
  check(size > 0, "version record present");
  if (size == 0) return;
  std::string data(size, '\0');
  if (!GetFileVersionInfoW(exe, 0, size, data.data())) {
    check(false, "version record readable");
    return;
  }
  // VerQueryValueW hands back pointers into data, so data has to outlive both fixed and text.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  check(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed != nullptr,
        "fixed file info");
  // check does not stop the function, so the pointer needs its own guard before it is read.
  if (fixed != nullptr) {
    // MAKELONG takes the low word first, while each field holds the earlier number in its high
    // word: 0.1 is MAKELONG(1, 0), or 0x00000001, and 7.0 is MAKELONG(0, 7), or 0x00070000.
    check(fixed->dwFileVersionMS == MAKELONG(1, 0) && fixed->dwFileVersionLS == MAKELONG(0, 7),
          "file version 0.1.7.0");
  }
  wchar_t* text = nullptr;
  // The path names one language and code page block; the same text stored under another block
  // fails here.
  check(VerQueryValueW(data.data(), L"\\StringFileInfo\\080404B0\\FileVersion",
                       reinterpret_cast<void**>(&text), &len) &&
            text != nullptr && std::wstring_view(text) == L"0.1.7.0",
        "FileVersion text 0.1.7.0");
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::printf("usage: quelto_setup_resources_test <quelto-setup.exe>\n");
    return 2;
  }
  HMODULE module =
      LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  check(module != nullptr, "program loads as a data file");
  if (module != nullptr) {
    checkManifest(module);
    check(FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON) != nullptr, "program icon present");
    FreeLibrary(module);
  }
  checkVersion(argv[1]);
  // argv[1] is read up to checkVersion, so the array is freed only after it.
  LocalFree(argv);
  std::printf("%s\n", failures == 0 ? "resources ok" : "resources wrong");
  return failures == 0 ? 0 : 1;
}
