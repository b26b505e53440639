// Test helpers for writing and restoring: an in-memory user variable store
// that records calls and can be told to fail, a wrapper that makes chosen
// calls of a real store fail, and snapshots of a folder tree.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/file_writes.hpp"
#include "platform/user_env_store.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply::testing {

/// The file writes of this computer, for calls that take them.
inline const platform::FileWrites& SystemWrites() {
  return *platform::SystemFileWrites();
}

/// Forwards to `inner` (an in-memory map when null) and fails Set or Delete
/// for the names listed; records every call as "Set NAME", "Delete NAME",
/// "Broadcast".
class RecordingStore : public platform::UserEnvStore {
 public:
  explicit RecordingStore(std::shared_ptr<platform::UserEnvStore> inner = nullptr)
      : inner_(std::move(inner)) {}

  std::set<std::string> failSet, failDelete;
  std::vector<std::string> calls;

  core::Status Broadcast() override {
    calls.push_back("Broadcast");
    return inner_ ? inner_->Broadcast() : core::Status{};
  }
  core::Status Delete(const std::string& name) override {
    calls.push_back("Delete " + name);
    if (failDelete.count(name)) return core::Fail("拒绝删除 " + name);
    if (inner_) return inner_->Delete(name);
    values_.erase(name);
    expandable_.erase(name);
    return {};
  }
  core::Result<Value> Get(const std::string& name) override {
    if (inner_) return inner_->Get(name);
    auto it = values_.find(name);
    if (it == values_.end()) return Value{};
    return Value{it->second, true, expandable_.count(name) > 0};
  }
  core::Status Set(const std::string& name, const std::string& value) override {
    calls.push_back("Set " + name);
    if (failSet.count(name)) return core::Fail("拒绝写入 " + name);
    if (inner_) return inner_->Set(name, value);
    values_[name] = value;
    expandable_.erase(name);
    return {};
  }
  core::Status SetExpandable(const std::string& name, const std::string& value) override {
    calls.push_back("SetExpandable " + name);
    if (failSet.count(name)) return core::Fail("拒绝写入 " + name);
    if (inner_) return inner_->SetExpandable(name, value);
    values_[name] = value;
    expandable_.insert(name);
    return {};
  }

  int Broadcasts() const {
    int n = 0;
    for (const auto& c : calls) n += c == "Broadcast";
    return n;
  }

 private:
  std::shared_ptr<platform::UserEnvStore> inner_;
  std::map<std::string, std::string> values_;
  std::set<std::string> expandable_;
};

/// A store for tests: the system's own store where there is one (the
/// registry of the test's Wine prefix), else memory; always recording.
inline std::shared_ptr<RecordingStore> NewTestStore() {
  return std::make_shared<RecordingStore>(platform::NewSystemUserEnvStore());
}

/// A variable name that no other test run uses.
inline std::string UniqueVarName(const std::string& stem) {
  static const unsigned run = std::random_device{}();
  static int counter = 0;
  return "QUELTO_TEST_" + std::to_string(run) + "_" + std::to_string(counter++) + "_" + stem;
}

/// Every regular file below `root` (relative path -> bytes), leaving out the
/// folder `skip` (relative) if given.
inline std::map<std::string, std::string> SnapshotFiles(const std::filesystem::path& root,
                                                        const std::string& skip = "") {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = testsupport::PathString(std::filesystem::relative(it->path(), root));
    if (!skip.empty() && rel.rfind(skip, 0) == 0) continue;
    if (!it->is_regular_file()) continue;
    files[rel] = "";
  }
  for (auto& [rel, bytes] : files) {
    std::ifstream in(root / testsupport::U8Path(rel), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

}  // namespace apply::testing
