// Antigravity: its command-line program agy, the desktop program in one of
// its two install folders, or its uninstall entry.
#include "detect/cli_search.hpp"
#include "detect/desktop.hpp"
#include "detect/fs.hpp"
#include "platform/paths.hpp"

namespace detect {

ClientInfo DetectAntigravity(const Env& e, const std::string& configDir) {
  ClientInfo c = NewClientInfo("antigravity");
  c.ConfigDir = configDir;
  findCLI(e, c, "agy");
  if (!c.Executable.empty()) c.Version = version(e, c.Executable);

  // The desktop places hang off LOCALAPPDATA itself: no guess from Home here.
  std::string local = e.env("LOCALAPPDATA");
  if (!c.Installed && e.Windows && !local.empty()) {
    for (const std::string& program :
         {platform::JoinPath({local, "Programs", "Antigravity", "Antigravity.exe"}),
          platform::JoinPath({local, "Antigravity", "Antigravity.exe"})}) {
      c.Checked.push_back(program);
      if (pathExists(e, program)) {
        c.hit(program, "桌面端 " + program);
        break;
      }
    }
  }
  if (!c.Installed && e.Registry) {
    std::vector<std::string> names = findUninstall(*e.Registry, "antigravity");
    if (!names.empty()) c.hit("", "卸载表 " + names.front());
  }
  c.HasConfig = hasConfig(e, c.ConfigDir);
  return c;
}

}  // namespace detect
