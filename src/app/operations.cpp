/*
 * Builds the table through which the page calls App by operation name. Each entry reads its
 * arguments by position with argAt, textArg or listArg, and returns an error before App is called
 * if one has the wrong type. View results become JSON through the to_json overloads for the view
 * records, and plain statuses go through statusJSON. Every lambda holds its own copy of the shared
 * pointer.
 */
#include "app/operations.hpp"

#include "core/text.hpp"
#include "detect/client_info.hpp"

namespace app {

namespace {

using json = nlohmann::json;

// Folds three cases into nullptr: arguments that are not an array, an index past the end, and a
// JSON null. The pointer refers into `args`, so it must not outlive it.
const json* argAt(const json& args, size_t i) {
  if (!args.is_array() || i >= args.size() || args[i].is_null()) return nullptr;
  return &args[i];
}

// The index counts from 0 but the message counts from 1: a number at i = 2 is reported as "第 3
// 个参数应当是文本". Callers must test the Result before reading it, since an empty string is a valid
// answer.
core::Result<std::string> textArg(const json& args, size_t i) {
  const json* a = argAt(args, i);
  if (a == nullptr) return std::string();
  if (!a->is_string()) return core::Fail(core::Sprintf("第 %d 个参数应当是文本", static_cast<int>(i) + 1));
  return a->get<std::string>();
}

// A single element that is not text fails the whole list; nothing is dropped silently. A null in
// place of the list gives an empty list, but a null inside it, as in ["codex", null], is an error.
core::Result<std::vector<std::string>> listArg(const json& args, size_t i) {
  const json* a = argAt(args, i);
  if (a == nullptr) return std::vector<std::string>();
  auto wrong = core::Sprintf("第 %d 个参数应当是文本列表", static_cast<int>(i) + 1);
  if (!a->is_array()) return core::Fail(wrong);
  std::vector<std::string> out;
  for (const auto& e : *a) {
    if (!e.is_string()) return core::Fail(wrong);
    out.push_back(e.get<std::string>());
  }
  return out;
}

// Success carries no value, so it is answered with JSON null; a failure keeps its error unchanged.
core::Result<json> statusJSON(const core::Status& s) {
  if (!s) return core::Fail(s.error());
  return json(nullptr);
}

}  // namespace

host::Operations Operations(std::shared_ptr<App> app) {
  host::Operations t;
  t.emplace("Init", [app](const json&) -> core::Result<json> { return json(app->Init()); });
  t.emplace("ReadClipboardKey",
            [app](const json&) -> core::Result<json> { return json(app->ReadClipboardKey()); });
  // The answer is null once App::OpenURL returns; only an argument that is not text makes this
  // entry fail.
  t.emplace("OpenURL", [app](const json& args) -> core::Result<json> {
    auto url = textArg(args, 0);
    if (!url) return core::Fail(url.error());
    app->OpenURL(*url);
    return json(nullptr);
  });
  t.emplace("CopyText", [app](const json& args) -> core::Result<json> {
    auto text = textArg(args, 0);
    if (!text) return core::Fail(text.error());
    return statusJSON(app->CopyText(*text));
  });
  t.emplace("Identify", [app](const json& args) -> core::Result<json> {
    auto key = textArg(args, 0);
    if (!key) return core::Fail(key.error());
    return json(app->Identify(*key));
  });
  // Starting from json::array() matters when nothing is detected: a default json value would stay
  // null, while this answers [].
  t.emplace("DetectClients", [app](const json&) -> core::Result<json> {
    json list = json::array();
    for (const auto& c : app->DetectClients()) list.push_back(c);
    return list;
  });
  t.emplace("RunningApps", [app](const json&) -> core::Result<json> {
    json list = json::array();
    for (const auto& n : app->RunningApps()) list.push_back(n);
    return list;
  });
  // The order is clients, line, model, and the first argument of the wrong type decides the error.
  // Trouble inside App::Prepare, such as no finished identification, does not fail the call: it
  // arrives as a normal answer with ok false and the text in error.
  t.emplace("Prepare", [app](const json& args) -> core::Result<json> {
    auto clients = listArg(args, 0);
    if (!clients) return core::Fail(clients.error());
    auto line = textArg(args, 1);
    if (!line) return core::Fail(line.error());
    auto model = textArg(args, 2);
    if (!model) return core::Fail(model.error());
    return json(app->Prepare(*clients, *line, *model));
  });
  t.emplace("Apply", [app](const json&) -> core::Result<json> { return json(app->Apply()); });
  t.emplace("HasBackup", [app](const json&) -> core::Result<json> { return json(app->HasBackup()); });
  t.emplace("Restore", [app](const json&) -> core::Result<json> { return json(app->Restore()); });
  // Unlike a text, the index has no empty form, so a missing or null argument is an error here.
  // The JSON must hold an integer: 1 passes, 1.0 and "1" do not.
  t.emplace("ChangeDiff", [app](const json& args) -> core::Result<json> {
    const json* a = argAt(args, 0);
    if (a == nullptr || !a->is_number_integer()) return core::Fail("第 1 个参数应当是整数");
    return json(app->ChangeDiff(a->get<int>()));
  });
  t.emplace("CopyChangeValue", [app](const json& args) -> core::Result<json> {
    const json* a = argAt(args, 0);
    if (a == nullptr || !a->is_number_integer()) return core::Fail("第 1 个参数应当是整数");
    return statusJSON(app->CopyChangeValue(a->get<int>()));
  });
  t.emplace("Diagnostics", [app](const json&) -> core::Result<json> { return json(app->Diagnostics()); });
  t.emplace("CopyDiagnostics",
            [app](const json&) -> core::Result<json> { return statusJSON(app->CopyDiagnostics()); });
  return t;
}

}  // namespace app
