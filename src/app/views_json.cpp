/*
 * Converts the view records into the JSON objects the page reads. The library finds these
 * overloads by argument-dependent lookup, so they must stay in the records' own namespace; a list
 * of records is converted element by element through the matching overload. Keys are spelled out
 * by hand, so a field added to a record reaches the page only once it is listed here too. Each
 * overload replaces whatever `j` held.
 */
#include <nlohmann/json.hpp>

#include "app/views.hpp"

namespace app {

// The library reads a braced list as an object when each element is a pair starting with a string;
// otherwise it would become an array.
void to_json(nlohmann::json& j, const ClientGroupView& v) {
  j = {{"group", v.group}, {"note", v.note}, {"finishNote", v.finishNote}};
}

// The golden file test compares this output as text, so a changed key needs that file rewritten.
// The order of the keys here does not matter, because nlohmann::json sorts them.
void to_json(nlohmann::json& j, const ClientView& v) {
  j = {{"id", v.id},
       {"name", v.name},
       {"finishName", v.finishName},
       {"takesGeminiModel", v.takesGeminiModel},
       {"trayApp", v.trayApp},
       {"userEnv", v.userEnv},
       {"upgradeHint", v.upgradeHint},
       {"note", v.note},
       {"noUserEnvNote", v.noUserEnvNote},
       {"modelHint", v.modelHint},
       {"usageName", v.usageName},
       {"usage", v.usage},
       {"helpLabel", v.helpLabel},
       {"helpURL", v.helpURL},
       {"groups", v.groups}};
}

// `update` is a type of the version namespace, so its conversion is looked up there and not among
// these overloads.
void to_json(nlohmann::json& j, const InitInfo& v) {
  j = {{"version", v.version},     {"keysPageURL", v.keysPageURL}, {"clipboardKey", v.clipboardKey},
       {"hasBackup", v.hasBackup}, {"homeError", v.homeError},     {"update", v.update},
       {"userEnv", v.userEnv},     {"clients", v.clients}};
}

void to_json(nlohmann::json& j, const LineView& v) {
  j = {{"key", v.key},        {"name", v.name},       {"url", v.url},   {"available", v.available},
       {"denied", v.denied},  {"pricing", v.pricing}, {"plus", v.plus}, {"tip", v.tip},
       {"latency", v.latency}};
}

void to_json(nlohmann::json& j, const ProbeView& v) {
  j = {{"name", v.name}, {"ok", v.ok}, {"summary", v.summary}, {"error", v.error}};
}

// A record with id "codex" and name "Codex" becomes {"id": "codex", "name": "Codex"}.
void to_json(nlohmann::json& j, const ClientOption& v) {
  j = {{"id", v.id}, {"name", v.name}};
}

// The clients here are ClientOption records with just id and name; the full ClientView records
// travel in InitInfo.
void to_json(nlohmann::json& j, const IdentifyView& v) {
  j = {{"ok", v.ok},
       {"error", v.error},
       {"lines", v.lines},
       {"selectedLine", v.selectedLine},
       {"lineChoice", v.lineChoice},
       {"lineNote", v.lineNote},
       {"platform", v.platform},
       {"modelCount", v.modelCount},
       {"balance", v.balance},
       {"clients", v.clients},
       {"group", v.group},
       {"groupText", v.groupText},
       {"unsupportedReason", v.unsupportedReason},
       {"warnings", v.warnings},
       {"probes", v.probes},
       {"geminiModels", v.geminiModels},
       {"geminiDefault", v.geminiDefault}};
}

// App::changeViews derives mode and modeText from the same plan mode: the first is the identifier,
// the second its wording.
void to_json(nlohmann::json& j, const ChangeView& v) {
  j = {{"path", v.path}, {"label", v.label},       {"client", v.client},
       {"mode", v.mode}, {"modeText", v.modeText}, {"notes", v.notes}};
}

// A preparation stopped early is sent with every key too: ok is false, error is filled, and
// changes is [] when no plan was made.
void to_json(nlohmann::json& j, const PrepareView& v) {
  j = {{"ok", v.ok},
       {"error", v.error},
       {"changes", v.changes},
       {"backupRoot", v.backupRoot},
       {"model", v.model},
       {"envConflicts", v.envConflicts},
       {"envWarning", v.envWarning},
       {"codexVersionWarning", v.codexVersionWarning},
       {"codexUpgradeCommand", v.codexUpgradeCommand},
       {"codexDesktopUpgradeHint", v.codexDesktopUpgradeHint},
       {"codexStoreURL", v.codexStoreURL}};
}

void to_json(nlohmann::json& j, const ApplyView& v) {
  j = {{"ok", v.ok},
       {"error", v.error},
       {"backupDir", v.backupDir},
       {"written", v.written},
       {"runningApps", v.runningApps}};
}

void to_json(nlohmann::json& j, const RestoreView& v) {
  j = {{"ok", v.ok},
       {"error", v.error},
       {"when", v.when},
       {"restored", v.restored},
       {"removed", v.removed},
       {"more", v.more},
       {"runningApps", v.runningApps},
       {"keptEdits", v.keptEdits},
       {"notRestored", v.notRestored}};
}

// The op is sent untouched, so an unchanged line carries a single space and must not be trimmed.
void to_json(nlohmann::json& j, const DiffLineView& v) {
  j = {{"op", v.op}, {"text", v.text}};
}

// lines, before and after are all sent whatever the mode; those left unfilled go out as [] or "".
void to_json(nlohmann::json& j, const ChangeDiffView& v) {
  j = {{"ok", v.ok},       {"error", v.error},   {"path", v.path},   {"label", v.label}, {"mode", v.mode},
       {"lines", v.lines}, {"before", v.before}, {"after", v.after}, {"cut", v.cut}};
}

}  // namespace app
