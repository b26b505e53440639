// A fake system for detection tests and benchmarks: an in-memory file system
// with a home folder in it, a map of environment variables, an in-memory
// registry, a fixed process list and a version runner that answers from a
// table and records its calls. Nothing touches the disk.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "detect/env.hpp"
#include "platform/paths.hpp"
#include "testsupport/memory_file_system.hpp"

namespace detect::testing {

class FakeRegistry final : public platform::Registry {
 public:
  void Set(const std::string& hive, const std::string& key, const std::string& name,
           const std::string& value) {
    AddKey(hive, key);
    values_[{norm(hive), key, name}] = value;
  }
  void AddKey(const std::string& hive, const std::string& key) { keys_.insert({norm(hive), key}); }

  std::string StringValue(const std::string& hive, const std::string& key,
                          const std::string& name) const override {
    auto it = values_.find({norm(hive), key, name});
    return it == values_.end() ? std::string() : it->second;
  }
  std::vector<std::string> SubKeys(const std::string& hive, const std::string& key) const override {
    std::set<std::string> names;
    const std::string prefix = key + "\\";
    for (const auto& [h, k] : keys_) {
      if (h != norm(hive) || !k.starts_with(prefix)) continue;
      std::string rest = k.substr(prefix.size());
      names.insert(rest.substr(0, rest.find('\\')));
    }
    return {names.begin(), names.end()};
  }

 private:
  static std::string norm(const std::string& hive) { return hive == "HKLM" ? "HKLM" : "HKCU"; }
  std::set<std::pair<std::string, std::string>> keys_;
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
};

struct FakeSystem {
  /// The home folder: absolute in this system's path style.
  std::string Home =
      platform::NativePathRules().style == platform::PathStyle::Windows ? "C:\\Users\\ada" : "/home/ada";
  std::shared_ptr<testsupport::MemoryFileSystem> files = std::make_shared<testsupport::MemoryFileSystem>();
  std::map<std::string, std::string> vars;
  std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
  std::vector<Process> processes;
  /// Program path -> what "--version" prints; a path missing here fails to run.
  std::map<std::string, std::string> versions;
  /// Program paths whose run fails (a time-out or an error exit), even if listed in `versions`.
  std::set<std::string> failing;
  /// Program name -> what the process PATH search finds.
  std::map<std::string, std::string> onPath;
  /// Every path the version runner was asked to run, in order.
  std::shared_ptr<std::vector<std::string>> runs = std::make_shared<std::vector<std::string>>();

  /// `base` joined with `parts`, as detection joins paths.
  static std::string Join(std::string_view base, std::initializer_list<std::string_view> parts) {
    std::string out(base);
    for (std::string_view part : parts) out = platform::JoinPath({out, part});
    return out;
  }
  /// The home folder's path joined with `parts`.
  std::string At(std::initializer_list<std::string_view> parts) const { return Join(Home, parts); }
  /// Creates a file (and its folders) at `path`.
  void File(const std::string& path, std::string_view bytes = "x") const { files->AddFile(path, bytes); }
  void Dir(const std::string& path) const { files->AddDir(path); }

  /// Every capability present; `windows` selects the Windows rules.
  Env MakeEnv(bool windows = true) const {
    Env e;
    e.Home = Home;
    e.Windows = windows;
    auto vars_ = vars;
    e.Getenv = [vars_](const std::string& name) {
      auto it = vars_.find(name);
      return it == vars_.end() ? std::string() : it->second;
    };
    auto onPath_ = onPath;
    e.LookPath = [onPath_](const std::string& name) -> core::Result<std::string> {
      auto it = onPath_.find(name);
      if (it == onPath_.end()) return core::Fail(core::Error("not found", core::ErrorKind::NotFound));
      return it->second;
    };
    auto versions_ = versions;
    auto failing_ = failing;
    auto runs_ = runs;
    e.RunVersion = [versions_, failing_, runs_](const std::string& path) -> core::Result<std::string> {
      runs_->push_back(path);
      if (failing_.count(path)) return core::Fail(core::Error("exit status 1"));
      auto it = versions_.find(path);
      if (it == versions_.end()) return core::Fail(core::Error("cannot start"));
      return it->second;
    };
    e.Registry = registry;
    auto processes_ = processes;
    e.Processes = [processes_]() -> core::Result<std::vector<Process>> { return processes_; };
    e.Files = files;
    return e;
  }
};

}  // namespace detect::testing
