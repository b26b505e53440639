#include "cli/run.hpp"

#include <algorithm>
#include <array>

#include "api/key_check.hpp"
#include "api/key_text.hpp"
#include "apply/env.hpp"
#include "cli/options.hpp"
#include "cli/stages.hpp"
#include "cli/usage.hpp"
#include "platform/paths.hpp"
#include "platform/process_env.hpp"

namespace cli {

System RealSystem() {
  return System{apply::SystemEnv, platform::Getenv, setup::DefaultLines, platform::CurrentDir,
                SystemDetection()};
}

bool IsCLI(const std::vector<std::string>& args) {
  static constexpr std::array<std::string_view, 5> kSwitches = {"h", "help", "apply", "dry-run", "restore"};
  for (const std::string& arg : args) {
    std::string_view name = arg;
    name.remove_prefix(std::min(name.find_first_not_of('-'), name.size()));
    name = name.substr(0, name.find('='));
    for (std::string_view s : kSwitches) {
      if (name == s) return arg.starts_with('-');
    }
  }
  return false;
}

int Run(const std::vector<std::string>& args, const Writer& out) {
  return Run(args, out, RealSystem());
}

int Run(const std::vector<std::string>& args, const Writer& out, const System& sys) {
  // The key's default is the environment's value when the run starts.
  const std::string envKey = sys.getenv ? sys.getenv("QUELTO_KEY") : std::string();

  ParseResult parsed = ParseOptions(args);
  if (parsed.status == ParseResult::Status::Help) {
    out(HelpText());
    return 0;
  }
  if (parsed.status == ParseResult::Status::Error) {
    // The line may echo an argument, and that argument may be the key.
    std::string line = api::Scrub(parsed.error, envKey);
    for (const std::string& k : KeyTexts(args)) line = api::Scrub(line, k);
    out(line + "\n");
    out(HelpText());
    return 2;
  }
  Options& o = parsed.options;

  if (!o.line.empty() && o.line != "default" && o.line != "cn") {
    out("--line 只能是 default 或 cn\n");
    return 2;
  }

  // An empty --home (say from an unset shell variable) must not quietly
  // mean the real home folder.
  if (o.homeGiven && o.home.empty()) {
    out("--home 不能为空\n");
    return 2;
  }

  core::Result<apply::Env> env = sys.systemEnv ? sys.systemEnv() : core::Fail("没有可用的系统环境");
  if (!env && o.home.empty()) {
    out(apply::NoHomeMessage(env.error(), " ") + "\n");
    return 1;
  }
  if (!o.home.empty()) {
    // Another home folder: nothing of the real environment may leak into
    // its paths, and no user variable may be read or written. A relative one
    // is read against the current folder once, here, so that the manifest
    // names the same files wherever a later restore runs.
    apply::Env only;
    only.Home = o.home;
    if (!platform::IsAbsolutePath(o.home)) {
      auto cwd = sys.currentDir ? sys.currentDir() : platform::CurrentDir();
      if (!cwd) {
        out(apply::NoHomeMessage(cwd.error(), " ") + "\n");
        return 1;
      }
      only = apply::AbsoluteEnv(std::move(only), *cwd);
    }
    env = only;
  }

  if (o.restore) return RunRestore(*env, out);

  const std::string key = api::NormalizeKey(o.keyGiven ? o.key : envKey);
  if (key.empty()) {
    out("缺少 --key\n");
    return 2;
  }
  // Checked before any request, and before an offline run writes it.
  if (auto checked = api::CheckKey(key); !checked) {
    out(checked.error().Message() + "\n");
    return 2;
  }
  return RunSetup(o, key, *env, sys.lines ? sys.lines() : setup::DefaultLines(), sys.detection, out);
}

}  // namespace cli
