/*
 * Fills an Env with the real platform's capabilities, each a thin forwarding lambda or a shared
 * object, and reads variables through it with surrounding white space trimmed.
 */
#include "detect/env.hpp"

#include "core/text.hpp"
#include "platform/os.hpp"
#include "platform/program_search.hpp"
#include "platform/version_runner.hpp"

namespace detect {

std::string Env::env(const std::string& name) const {
  // Calling an empty std::function throws std::bad_function_call, so an absent Getenv has to be
  // caught here.
  if (!Getenv) return {};
  return std::string(core::TrimSpace(Getenv(name)));
}

Env SystemEnv(std::string home, std::function<std::string(const std::string&)> getenv) {
  Env e;
  e.Home = std::move(home);
  e.Getenv = std::move(getenv);
  e.Windows = platform::IsWindows();
  e.LookPath = [](const std::string& name) { return platform::LookPath(name); };
  e.RunVersion = [](const std::string& path) { return platform::RunVersionWithTimeout(path); };
  e.Registry = platform::NewSystemRegistry();
  e.Processes = [] { return platform::ListProcesses(); };
  e.Files = platform::SystemFileSystem();
  return e;
}

}  // namespace detect
