// FileChange: one planned change to a client file or a user variable.
//
// Planning builds the list with the exact bytes that are there now (Before)
// and the exact bytes that applying will write (After); the list is shown to
// the user and later handed unchanged to Apply. A change also says how its new
// content came about (its Mode) and carries notes for the user.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"

namespace apply {

/// What a change touches. Its text form is "" for a file and "env" for a
/// persistent user environment variable.
enum class ChangeKind { File, Env };

/// How a change's new content came about.
enum class Mode {
  Create,     ///< "create": nothing exists yet; After is complete new content
  Merge,      ///< "merge": the generated settings were merged into the present file
  Replace,    ///< "replace": the present file or variable is replaced whole
  Rewrite,    ///< "rewrite": the present file could not be decoded or merged; replaced whole
  Skip,       ///< "skip": the present file cannot be read safely and is left alone
  Unchanged,  ///< "unchanged": what would be written equals the present bytes
};

/// "" or "env".
std::string_view ChangeKindName(ChangeKind kind);
/// "env" gives Env; any other text (the empty one included) gives File.
ChangeKind ParseChangeKind(std::string_view text);

/// The identifier: "create", "merge", "replace", "rewrite", "skip", "unchanged".
std::string_view ModeName(Mode mode);
/// The words the wizard shows: "新建", "合并修改", "替换", "原文件损坏，整份重写",
/// "跳过", "已是最新，不改动".
std::string_view ModeWords(Mode mode);
/// The mode of an identifier; nothing for an unknown text.
std::optional<Mode> ParseMode(std::string_view text);

/// The display path of a variable change: "用户环境变量\NAME".
std::string EnvDisplayPath(std::string_view name);

struct FileChange {
  ChangeKind Kind = ChangeKind::File;
  /// The variable's name for an Env change; empty for files.
  std::string EnvName;
  /// The file's full path, or EnvDisplayPath(EnvName) for a variable.
  std::string Path;
  /// What this file is, in the user's language.
  std::string Label;
  /// The client identifier ("codex", "claude", "desktop", "gemini", "antigravity", "pi").
  std::string Client;
  apply::Mode Mode = apply::Mode::Create;
  /// The file existed (or the variable had a value) when planned.
  bool Existed = false;
  /// An Env change whose present value is an expandable string (%NAME%
  /// references), which a restore must put back as one. Never serialised.
  bool EnvExpandable = false;
  std::vector<std::string> Notes;
  /// The bytes as read at planning time (a variable's value as UTF-8); empty
  /// when nothing existed. Never serialised.
  core::Bytes Before;
  /// The bytes applying writes (a variable's new value as UTF-8). Empty for a
  /// skipped file. Never serialised. A large file changed in one place holds
  /// the unchanged parts as pieces of Before.
  core::Bytes After;

  /// True unless the mode is Unchanged or Skip.
  bool Writes() const { return Mode != apply::Mode::Unchanged && Mode != apply::Mode::Skip; }

  bool operator==(const FileChange&) const = default;
};

/// The JSON form: "kind" and "env_name" (left out when empty), "path",
/// "label", "client", "mode", "existed", "notes" (left out when empty).
/// Before and After are never written. The ordered form keeps the keys in
/// that order; the plain form holds the same members.
void to_json(nlohmann::ordered_json& j, const FileChange& change);
void to_json(nlohmann::json& j, const FileChange& change);

}  // namespace apply
