/*
 * Picks a browser by trying fixed candidates in order and returning the first that the given
 * environment confirms, and builds the command line for an app window. The system is reached
 * through BrowserSearchEnv alone, so the search can run against made-up systems.
 */
#include "host/browser_search.hpp"

namespace host {

namespace {

struct WindowsBrowser {
  const char* exe;
  const char* folder;  // below an install root
};

// The order is the preference: all places are tried for one browser before the next is considered.
constexpr WindowsBrowser kWindowsBrowsers[] = {
    {"msedge.exe", "Microsoft\\Edge\\Application"},
    {"chrome.exe", "Google\\Chrome\\Application"},
};

constexpr const char* kPosixBrowsers[] = {"chromium", "chromium-browser", "google-chrome",
                                          "google-chrome-stable", "microsoft-edge"};

// App Paths values are sometimes written in quotes.
std::string unquote(std::string s) {
  // The size check keeps a lone quote, which is both first and last character, from being cut to a
  // negative length.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

std::optional<std::string> findWindows(const BrowserSearchEnv& env, const WindowsBrowser& b) {
  if (env.registry) {
    const std::string key = std::string("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + b.exe;
    for (const char* hive : {"HKCU", "HKLM"}) {
      // The empty value name asks for the key's default value.
      std::string path = unquote(env.registry->StringValue(hive, key, ""));
      // A registration can outlive its program, so the file must exist too; otherwise the search
      // goes on.
      if (!path.empty() && env.isFile(path)) return path;
    }
  }
  for (const char* root : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
    std::string dir = env.getenv(root);
    if (dir.empty()) continue;
    // Avoids a doubled backslash when the variable already ends in one.
    if (dir.back() != '\\') dir.push_back('\\');
    std::string path = dir + b.folder + "\\" + b.exe;
    if (env.isFile(path)) return path;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindAppBrowser(const BrowserSearchEnv& env) {
  if (env.windows) {
    for (const WindowsBrowser& b : kWindowsBrowsers) {
      if (auto path = findWindows(env, b)) return path;
    }
    return std::nullopt;
  }
  for (const char* name : kPosixBrowsers) {
    if (auto path = env.lookPath(name)) return *path;
  }
  return std::nullopt;
}

std::vector<std::string> AppModeArgs(const std::string& url, const std::string& userDataDir, int width,
                                     int height) {
  std::vector<std::string> args{"--app=" + url};
  if (!userDataDir.empty()) args.push_back("--user-data-dir=" + userDataDir);
  args.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
  args.push_back("--no-first-run");
  args.push_back("--no-default-browser-check");
  return args;
}

}  // namespace host
