#include "cli/detection.hpp"

#include "clients/table.hpp"
#include "detect/detect.hpp"
#include "platform/registry.hpp"

namespace cli {

Detection SystemDetection() {
  Detection d;
  d.conflicts = [](const apply::Env& env) {
    detect::Env e;
    e.Home = env.Home;
    e.Getenv = env.Getenv;
    e.Registry = platform::NewSystemRegistry();
    return e;
  };
  d.clients = [](const apply::Env& env) {
    return detect::Detect(detect::SystemEnv(env.Home, env.Getenv), env.ClientDir(clients::kCodex),
                          env.ClientDir(clients::kClaude), {env.DesktopDir(), env.Desktop3pDir()});
  };
  return d;
}

}  // namespace cli
