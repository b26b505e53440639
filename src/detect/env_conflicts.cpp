/*
 * Compares variables with the values the program wants, first in the process environment and then
 * in the user and system registry keys, and words the differences. ClientEnvConflicts takes its
 * names from the client's table row, runs EnvConflicts and stamps the client on each result.
 * EnvConflictMessage groups by that stamp, so it must be set before the message is built.
 */
#include "detect/env_conflicts.hpp"

#include <algorithm>

#include "clients/table.hpp"
#include "core/text.hpp"
#include "detect/cli_search.hpp"

namespace detect {

namespace {

const char* const kSystemEnvKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

}  // namespace

std::vector<EnvConflict> EnvConflicts(const Env& e, const std::vector<std::string>& names,
                                      const std::map<std::string, std::string>& wanted) {
  std::vector<EnvConflict> out;
  for (const std::string& name : names) {
    auto it = wanted.find(name);
    const std::string want = it == wanted.end() ? std::string() : it->second;
    EnvConflict c{name, {}, {}};
    auto consider = [&](const std::string& value, const char* source) {
      if (value.empty() || value == want) return;
      c.Sources.push_back(source);
      // Value stays with the first differing source: if the process holds the wanted value, HKCU
      // "a" and HKLM "b", Value is "a" and Sources has two entries.
      if (c.Sources.size() == 1) c.Value = value;
    };
    consider(e.env(name), "当前程序的环境变量");
    if (e.Registry) {
      auto stored = [&](const char* hive, const char* key) {
        // Trimming comes after expansion, so white space brought in by a referenced variable is
        // removed too.
        return std::string(core::TrimSpace(expand(e, e.Registry->StringValue(hive, key, name))));
      };
      consider(stored("HKCU", "Environment"), "用户环境变量");
      consider(stored("HKLM", kSystemEnvKey), "系统环境变量");
    }
    if (!c.Sources.empty()) out.push_back(std::move(c));
  }
  return out;
}

std::vector<EnvConflict> ClientEnvConflicts(const Env& e, std::string_view client,
                                            const std::map<std::string, std::string>& wanted) {
  std::vector<std::string> names;
  // A client without a table row leaves names empty and so yields no conflicts.
  if (const clients::Client* row = clients::Find(client)) {
    for (std::string_view name : row->EnvOverrides) names.emplace_back(name);
  }
  auto out = EnvConflicts(e, names, wanted);
  for (auto& c : out) c.Client = std::string(client);
  return out;
}

std::string EnvConflictMessage(const std::vector<EnvConflict>& conflicts) {
  // One sentence per client, in the order its first conflict comes.
  std::vector<std::pair<std::string, std::vector<std::string>>> byClient;
  for (const EnvConflict& c : conflicts) {
    auto it = std::ranges::find(byClient, c.Client, &decltype(byClient)::value_type::first);
    // Growing the vector can invalidate the old end iterator, so the one insert returns is used.
    if (it == byClient.end()) it = byClient.insert(byClient.end(), {c.Client, {}});
    it->second.push_back(c.Name);
  }
  const std::string fix = "请在“系统属性 → 环境变量”里删除后重新打开终端";
  std::vector<std::string> sentences;
  for (const auto& [client, names] : byClient) {
    const clients::Client* row = clients::Find(client);
    const std::string_view effect = row ? row->EnvOverride.Effect : std::string_view("。");
    sentences.push_back("这台电脑的环境变量里已经设置了 " + core::Join(names, "、") + std::string(effect) +
                        fix);
  }
  return core::Join(sentences, "；");
}

std::string EnvConflict::Diag() const {
  std::string line = Name + "（" + core::Join(Sources, "、") + "）";
  // The test is a substring match, so a name like MONKEY hides its value as well.
  if (core::ToLowerASCII(Name).find("key") == std::string::npos && !Value.empty()) line += " 值为 " + Value;
  return line;
}

}  // namespace detect
