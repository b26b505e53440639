// The operation table as the page sees it: names, arguments from the JSON
// array, and the views' JSON keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "app/app_fixture_test.hpp"
#include "app/operations.hpp"

namespace app {
namespace {

using json = nlohmann::json;
using ::testing::ElementsAre;
using testing::Fixture;
using ::testing::IsEmpty;
using testing::kKey;

// Collects only the top-level names. Tests compare the whole set, so an extra key fails as surely
// as a missing one, and the order does not matter.
std::set<std::string> keysOf(const json& j) {
  std::set<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.insert(k);
  return keys;
}

// Gives each test a fresh App on the "openai" scenario and reaches it only through the operation
// table, with JSON in and JSON out. Nothing is identified yet when a test begins.
struct Operations : ::testing::Test {
  Fixture f;
  host::Operations table;

  void SetUp() override {
    f.Start("openai");
    // f.app is null until A() has built the App, so this call must come before the table is made
    // from it.
    f.A();
    // The app:: is needed: inside this struct the plain name Operations means the struct itself.
    table = app::Operations(f.app);
  }
  // An unknown name comes back as a failed Result, the same way as rejected arguments.
  core::Result<json> call(const std::string& name, json args = json::array()) {
    auto it = table.find(name);
    if (it == table.end()) return core::Fail("no operation " + name);
    return it->second(args);
  }
  // For calls expected to succeed. A failure is recorded and a null JSON returned, so the test
  // goes on. The error is read only when the check fails, since a Result with a value has none.
  json ok(const std::string& name, json args = json::array()) {
    auto r = call(name, std::move(args));
    EXPECT_TRUE(r.has_value()) << name << ": " << r.error().Message();
    return r ? *r : json();
  }
};

// These sets are compared for equality with what the view writes, so adding, renaming or dropping
// a field of a view means changing its set as well.
const std::set<std::string> kIdentifyKeys = {"ok",
                                             "error",
                                             "lines",
                                             "selectedLine",
                                             "lineChoice",
                                             "lineNote",
                                             "platform",
                                             "modelCount",
                                             "balance",
                                             "clients",
                                             "group",
                                             "groupText",
                                             "unsupportedReason",
                                             "warnings",
                                             "probes",
                                             "geminiModels",
                                             "geminiDefault"};
const std::set<std::string> kPrepareKeys = {"ok",
                                            "error",
                                            "changes",
                                            "backupRoot",
                                            "model",
                                            "envConflicts",
                                            "envWarning",
                                            "codexVersionWarning",
                                            "codexUpgradeCommand",
                                            "codexDesktopUpgradeHint",
                                            "codexStoreURL"};
const std::set<std::string> kApplyKeys = {"ok", "error", "backupDir", "written", "runningApps"};
const std::set<std::string> kRestoreKeys = {"ok",   "error",       "when",      "restored",   "removed",
                                            "more", "runningApps", "keptEdits", "notRestored"};

TEST_F(Operations, EveryOperationByItsName) {
  std::vector<std::string> names;
  for (const auto& [name, fn] : table) names.push_back(name);
  // Unordered, because the table's own order is no part of the contract, but complete: a new
  // operation fails this test until it is listed.
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("Init", "ReadClipboardKey", "OpenURL", "CopyText",
                                                     "Identify", "DetectClients", "RunningApps", "Prepare",
                                                     "Apply", "HasBackup", "Restore", "ChangeDiff",
                                                     "CopyChangeValue", "Diagnostics", "CopyDiagnostics"));
}

TEST_F(Operations, FailuresStillCarryEveryKeyAndEmptyLists) {
  // The operation itself succeeds although the key is blank. The failure is inside the view, which
  // is why ok() can be used all through this test.
  json id = ok("Identify", {"  "});
  EXPECT_EQ(keysOf(id), kIdentifyKeys);
  // Each list must be [] and not null or left out, so the receiver can loop over it without
  // checking first.
  for (const char* list : {"lines", "clients", "warnings", "probes", "geminiModels"}) {
    EXPECT_EQ(id[list], json::array()) << list;
  }
  // The blank Identify left no identity, so Prepare fails, and then Apply has no plan and Restore
  // no backup. Each call reaches its failure view without further setup.
  json prep = ok("Prepare", {{"codex"}, "default", ""});
  EXPECT_EQ(keysOf(prep), kPrepareKeys);
  EXPECT_EQ(prep["error"], "请先完成识别");
  EXPECT_EQ(prep["changes"], json::array());
  EXPECT_EQ(prep["envConflicts"], json::array());
  json applied = ok("Apply");
  EXPECT_EQ(keysOf(applied), kApplyKeys);
  EXPECT_EQ(applied["written"], json::array());
  EXPECT_EQ(applied["runningApps"], json::array());
  json restored = ok("Restore");
  EXPECT_EQ(keysOf(restored), kRestoreKeys);
  EXPECT_EQ(restored["error"], "没有可以恢复的备份");
  EXPECT_EQ(restored["restored"], json::array());
  EXPECT_EQ(ok("RunningApps"), json::array());
  EXPECT_EQ(ok("HasBackup"), false);
}

TEST_F(Operations, AWholePassInJSON) {
  // Set before Init, because Init reads the clipboard for its clipboardKey.
  f.clipboard = kKey;
  json init = ok("Init");
  EXPECT_EQ(keysOf(init), (std::set<std::string>{"version", "keysPageURL", "clipboardKey", "hasBackup",
                                                 "homeError", "update", "userEnv", "clients"}));
  // An ASSERT and not an EXPECT, since the next lines index element 0.
  ASSERT_FALSE(init["clients"].empty());
  EXPECT_EQ(keysOf(init["clients"][0]),
            (std::set<std::string>{"id", "name", "finishName", "takesGeminiModel", "trayApp", "userEnv",
                                   "upgradeHint", "note", "noUserEnvNote", "modelHint", "usageName", "usage",
                                   "helpLabel", "helpURL", "groups"}));
  EXPECT_EQ(keysOf(init["clients"][0]["groups"][0]), (std::set<std::string>{"group", "note", "finishNote"}));
  EXPECT_EQ(init["clipboardKey"], kKey);
  EXPECT_EQ(keysOf(init["update"]), (std::set<std::string>{"available", "latest", "download_url", "notes"}));
  EXPECT_EQ(ok("ReadClipboardKey"), kKey);

  json id = ok("Identify", {kKey});
  EXPECT_EQ(id["ok"], true);
  EXPECT_EQ(id["modelCount"], 2);
  ASSERT_EQ(id["lines"].size(), 2u);
  EXPECT_EQ(keysOf(id["lines"][0]), (std::set<std::string>{"key", "name", "url", "available", "denied",
                                                           "pricing", "plus", "tip", "latency"}));
  EXPECT_EQ(keysOf(id["probes"][0]), (std::set<std::string>{"name", "ok", "summary", "error"}));
  EXPECT_EQ(id["clients"], json::parse(R"([{"id":"codex","name":"Codex"}])"));

  json detected = ok("DetectClients");
  // All three clients are listed, installed or not, with codex first, although the key's group
  // offers only codex.
  ASSERT_EQ(detected.size(), 3u);
  EXPECT_EQ(detected[0]["id"], "codex");

  json prep = ok("Prepare", {{"codex"}, "default"});  // the model may be left out
  ASSERT_EQ(prep["ok"], true) << prep.dump();
  ASSERT_FALSE(prep["changes"].empty());
  EXPECT_EQ(keysOf(prep["changes"][0]),
            (std::set<std::string>{"path", "label", "client", "mode", "modeText", "notes"}));
  EXPECT_TRUE(prep["changes"][0]["notes"].is_array());

  json applied = ok("Apply");
  EXPECT_EQ(applied["ok"], true);
  // Every planned change is reported as written, so the two counts must agree.
  EXPECT_EQ(applied["written"].size(), prep["changes"].size());
  EXPECT_EQ(ok("HasBackup"), true);
  json restored = ok("Restore");
  EXPECT_EQ(restored["ok"], true);
  // The test put no files of its own into the home, so what Apply wrote was new. Undoing it means
  // removing files, and they are counted under removed and not under restored. This was the only
  // backup, hence more is false.
  EXPECT_EQ(restored["removed"].size(), prep["changes"].size());
  EXPECT_EQ(restored["more"], false);

  json text = ok("Diagnostics");
  ASSERT_TRUE(text.is_string());
  EXPECT_EQ(text.get<std::string>().find(kKey), std::string::npos);
  // Operations with nothing to return answer JSON null, which is still a success.
  EXPECT_EQ(ok("CopyDiagnostics"), nullptr);
  // rfind with position 0 can match only at the start, so this checks that the copied report
  // begins with its title line.
  EXPECT_EQ(f.clipboard.rfind("quelto 配置助手诊断信息\n", 0), 0u);
}

TEST_F(Operations, ArgumentsAndRejections) {
  // A refused address is no error for the caller: the answer is null, just as for an opened one,
  // and only Opened() shows the difference.
  EXPECT_EQ(ok("OpenURL", {"file:///etc/passwd"}), nullptr);
  // Arguments beyond those an operation takes are ignored.
  EXPECT_EQ(ok("OpenURL", {"https://quelto.com/keys", "extra"}), nullptr);
  EXPECT_THAT(f.Opened(), ElementsAre("https://quelto.com/keys"));
  EXPECT_EQ(ok("CopyText", {"abc"}), nullptr);
  EXPECT_EQ(f.clipboard, "abc");

  // The number in the message counts from 1, so the true in second place is reported as "第 2 个". A
  // bare "codex" is not taken as a list of one, and a single wrong item, as in ["codex", 1],
  // rejects the whole list.
  struct Case {
    std::string name;
    json args;
    std::string error;
  } cases[] = {
      {"Identify", {42}, "第 1 个参数应当是文本"},
      {"Prepare", {"codex", "default", ""}, "第 1 个参数应当是文本列表"},
      {"Prepare", {{"codex", 1}, "default", ""}, "第 1 个参数应当是文本列表"},
      {"Prepare", {{"codex"}, true, ""}, "第 2 个参数应当是文本"},
      {"OpenURL", {json::object()}, "第 1 个参数应当是文本"},
  };
  for (const auto& c : cases) {
    auto r = call(c.name, c.args);
    ASSERT_FALSE(r.has_value()) << c.name << " " << c.args.dump();
    EXPECT_EQ(r.error().Message(), c.error);
  }
  f.clipboardFails = true;
  // A clipboard failure comes back as a failed Result, not as a view with an error field.
  // CopyDiagnostics gets the same "x" only to share the loop.
  for (const char* name : {"CopyText", "CopyDiagnostics"}) {
    auto r = call(name, {"x"});
    ASSERT_FALSE(r.has_value()) << name;
    EXPECT_EQ(r.error().Message(), "复制失败：剪贴板被别的程序占用");
  }
}

}  // namespace
}  // namespace app
