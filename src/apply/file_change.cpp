#include "apply/file_change.hpp"

#include <nlohmann/json.hpp>

namespace apply {

namespace {

struct ModeInfo {
  Mode mode;
  std::string_view name;
  std::string_view words;
};

constexpr ModeInfo kModes[] = {
    {Mode::Create, "create", "新建"},   {Mode::Merge, "merge", "合并修改"},
    {Mode::Replace, "replace", "替换"}, {Mode::Rewrite, "rewrite", "原文件损坏，整份重写"},
    {Mode::Skip, "skip", "跳过"},       {Mode::Unchanged, "unchanged", "已是最新，不改动"},
};

// The table has a row for every Mode, so the fallback serves only values outside the enum; a new
// mode without a row would be reported as "create".
const ModeInfo& infoOf(Mode mode) {
  for (const ModeInfo& info : kModes) {
    if (info.mode == mode) return info;
  }
  return kModes[0];
}

// Both JSON forms are built member by member: turning one into the other
// through its text would throw on invalid UTF-8 in a path, label or note.
template <class Json>
void toJson(Json& j, const FileChange& change) {
  j = Json::object();
  if (change.Kind != ChangeKind::File) j["kind"] = ChangeKindName(change.Kind);
  if (!change.EnvName.empty()) j["env_name"] = change.EnvName;
  j["path"] = change.Path;
  j["label"] = change.Label;
  j["client"] = change.Client;
  j["mode"] = ModeName(change.Mode);
  j["existed"] = change.Existed;
  if (!change.Notes.empty()) j["notes"] = change.Notes;
}

}  // namespace

std::string_view ChangeKindName(ChangeKind kind) {
  return kind == ChangeKind::Env ? "env" : "";
}

ChangeKind ParseChangeKind(std::string_view text) {
  return text == "env" ? ChangeKind::Env : ChangeKind::File;
}

std::string_view ModeName(Mode mode) {
  return infoOf(mode).name;
}

std::string_view ModeWords(Mode mode) {
  return infoOf(mode).words;
}

std::optional<Mode> ParseMode(std::string_view text) {
  for (const ModeInfo& info : kModes) {
    if (info.name == text) return info.mode;
  }
  return std::nullopt;
}

std::string EnvDisplayPath(std::string_view name) {
  std::string path = "用户环境变量\\";
  path.append(name);
  return path;
}

void to_json(nlohmann::ordered_json& j, const FileChange& change) {
  toJson(j, change);
}

void to_json(nlohmann::json& j, const FileChange& change) {
  toJson(j, change);
}

}  // namespace apply
