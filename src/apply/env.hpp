// Env: where every client keeps its files.
//
// A plain value: the user's home folder, an optional lookup of the process
// environment and an optional store of persistent user variables. Every path
// is computed afresh on each call, following each client's own override
// variables and folder names, so the program writes exactly where each client
// reads. Paths are UTF-8 text joined with the platform's separator.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "platform/file_writes.hpp"
#include "platform/user_env_store.hpp"

namespace apply {

struct Env {
  std::string Home;
  /// Reads one process environment variable; empty when unset. May be empty (absent).
  std::function<std::string(const std::string&)> Getenv;
  /// The persistent user variables; may be null (absent).
  std::shared_ptr<platform::UserEnvStore> UserEnv;
  /// Every change applying and restoring make to the file system goes
  /// through this; null means this computer's (tests wrap it).
  std::shared_ptr<const platform::FileWrites> Writes;

  /// Writes, or the system's when it is null.
  const platform::FileWrites& FileWrites() const;

  std::string LocalAppData() const;
  /// The configuration folder of client `id` (clients::kCodex, ...), as its
  /// table row and the variable that moves it say; Claude Desktop's main
  /// folder (DesktopDir()) for clients::kDesktop; empty for an unknown
  /// identifier.
  std::string ClientDir(std::string_view id) const;
  std::string CodexConfigPath() const;
  std::string CodexAuthPath() const;
  std::string CodexCatalogPath() const;
  std::string ClaudeSettingsPath() const;
  std::string ClaudeStatePath() const;
  std::string GeminiEnvPath() const;
  std::string GeminiSettingsPath() const;
  std::string PiModelsPath() const;
  std::string PiSettingsPath() const;
  std::string DesktopDir() const;
  std::string Desktop3pDir() const;
  std::string DesktopConfigPath() const;
  std::string Desktop3pConfigPath() const;
  std::string DesktopProfilePath() const;
  std::string DesktopMetaPath() const;
  std::string AppDir() const;
  std::string BackupRoot() const;

  /// True when `path` is Codex's folder or lies inside it.
  bool IsCodexPath(const std::string& path) const;
  /// True when `path` is inside DesktopDir() or Desktop3pDir() (or is one of them).
  bool IsDesktopPath(const std::string& path) const;

  /// The folders the program writes in: the home folder and each client
  /// folder, as the override variables say now. Every client file path
  /// above lies inside one of them.
  std::vector<std::string> WritableRoots() const;

  /// The value of process variable `name` with surrounding white space
  /// removed; empty when Getenv is absent or the variable is unset.
  std::string env(const std::string& name) const;
};

/// The process variables that name client folders.
const std::vector<std::string>& FolderVariables();

/// `env` with its home folder and the values of FolderVariables() made
/// absolute against the absolute folder `cwd`, so that every path is the same
/// whatever the current folder is later (a restore run elsewhere must find
/// the same files). Other variables read as before; a later change of a
/// folder variable still takes effect, read against the same `cwd`.
Env AbsoluteEnv(Env env, const std::string& cwd);

/// The identifier of the program's gateway profile in Claude Desktop's
/// configuration library (the profile file name without ".json").
inline constexpr const char* kDesktopProfileID = "7c1e6a52-5b0d-4f3e-9a41-8d2f1c3b6e90";

/// The sentence for a home folder that cannot be told, with its cause;
/// `gap` goes between the colon and the cause (the command line puts a blank
/// there, as in all its error lines).
std::string NoHomeMessage(const core::Error& cause, std::string_view gap = {});

/// The Env of the real system: the platform's home folder, the process
/// environment and the system's user variable store (Windows only), made
/// absolute against the current folder (AbsoluteEnv). Fails with the
/// platform's error when the home folder cannot be told.
core::Result<Env> SystemEnv();

}  // namespace apply
