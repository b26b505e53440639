/*
 * Runs FindAppBrowser against made-up systems: a map stands for the registry, a set for the
 * installed files or programs, and lambdas for the environment and PATH. Each table row gives what
 * is installed and the path expected, with an empty string for no browser. The rows mostly offer
 * two candidates, so they check the order of the search and not just its success.
 */
#include "host/browser_search.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace host {
namespace {

class FakeRegistry : public platform::Registry {
 public:
  std::map<std::string, std::string> values;  // "HIVE\key" -> default value
  std::string StringValue(const std::string& hive, const std::string& key,
                          const std::string& name) const override {
    // The map holds default values, which have the empty name; a named value reads as absent.
    if (!name.empty()) return {};
    auto it = values.find(hive + "\\" + key);
    return it == values.end() ? "" : it->second;
  }
  std::vector<std::string> SubKeys(const std::string&, const std::string&) const override { return {}; }
};

const std::string kEdgeKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
const std::string kChromeKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\chrome.exe";

// Rows with two candidates fix the precedence between hives, folders and browsers, while the
// others check quotes, a stale registration and the fallback to Chrome.
TEST(FindAppBrowser, WindowsPrefersEdgeThroughAppPathsThenInstallFolders) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> registry;
    std::set<std::string> files;
    std::string want;  // empty: none
  };
  const std::string x86 = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
  const std::string pf = "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe";
  const std::string local = "C:\\Users\\u\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe";
  const std::string chrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
  const Case cases[] = {
      {"HKCU App Paths first",
       {{"HKCU\\" + kEdgeKey, "D:\\edge\\msedge.exe"}, {"HKLM\\" + kEdgeKey, x86}},
       {"D:\\edge\\msedge.exe", x86},
       "D:\\edge\\msedge.exe"},
      {"quoted HKLM value", {{"HKLM\\" + kEdgeKey, "\"" + pf + "\""}}, {pf}, pf},
      {"registered file missing: folders", {{"HKCU\\" + kEdgeKey, "D:\\gone\\msedge.exe"}}, {local}, local},
      {"Program Files (x86) before Program Files", {}, {x86, pf}, x86},
      {"Edge in any folder before Chrome's registration",
       {{"HKCU\\" + kChromeKey, chrome}},
       {chrome, local},
       local},
      {"Chrome when there is no Edge", {{"HKLM\\" + kChromeKey, chrome}}, {chrome}, chrome},
      {"nothing", {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto registry = std::make_shared<FakeRegistry>();
    registry->values = c.registry;
    BrowserSearchEnv env;
    env.windows = true;
    env.getenv = [](const std::string& n) -> std::string {
      if (n == "ProgramFiles(x86)") return "C:\\Program Files (x86)";
      if (n == "ProgramFiles") return "C:\\Program Files";
      // Ends in a backslash, unlike the two above, so both ways of joining a folder are covered.
      if (n == "LOCALAPPDATA") return "C:\\Users\\u\\AppData\\Local\\";
      return "";
    };
    // On Windows PATH must not be consulted: if it were, this path would turn up in the result and
    // fail the row.
    env.lookPath = [](const std::string&) -> core::Result<std::string> {
      return "C:\\wrong\\from\\path.exe";
    };
    env.registry = registry;
    // A registered path counts when it is in the row's file set, which is how the "registered file
    // missing" row reaches the folders.
    env.isFile = [&](const std::string& p) { return c.files.contains(p); };
    auto found = FindAppBrowser(env);
    EXPECT_EQ(found.value_or(""), c.want);
  }
}

TEST(FindAppBrowser, ElsewhereSearchesPathInOrder) {
  struct Case {
    std::set<std::string> installed;
    std::string want;
  };
  // The sets list names in an order of their own; the expected path follows the order of the
  // search. Firefox is not a candidate, so it yields nothing.
  const Case cases[] = {
      {{"microsoft-edge", "google-chrome", "chromium"}, "/usr/bin/chromium"},
      {{"google-chrome-stable", "chromium-browser"}, "/usr/bin/chromium-browser"},
      {{"microsoft-edge", "google-chrome-stable"}, "/usr/bin/google-chrome-stable"},
      {{"microsoft-edge"}, "/usr/bin/microsoft-edge"},
      {{"firefox"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // `windows` stays false and the registry null, which selects the PATH search.
    BrowserSearchEnv env;
    env.getenv = [](const std::string&) { return std::string(); };
    env.lookPath = [&](const std::string& n) -> core::Result<std::string> {
      if (c.installed.contains(n)) return "/usr/bin/" + n;
      return core::Fail("not found");
    };
    // Accepts any path, so the outcome rests on lookPath.
    env.isFile = [](const std::string&) { return true; };
    EXPECT_EQ(FindAppBrowser(env).value_or(""), c.want);
  }
}

}  // namespace
}  // namespace host
