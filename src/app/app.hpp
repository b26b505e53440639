// App: the object the wizard page talks to.
//
// It holds the state of one pass through the wizard (the key, what
// identification learned, detected clients, the prepared plan, the last
// write and a log of steps for the diagnostics report) and answers each
// operation with a flat view record (views.hpp). Operations never fail
// towards the page: failures are views with ok false and the error text,
// except CopyText and CopyDiagnostics, whose error is the page's rejection.
//
// Threads: the host runs each call on a thread of its own. Identify,
// RunningApps, Prepare, Apply, Restore and Diagnostics (so CopyDiagnostics)
// hold the lock for their whole run, network, process listing and file
// writing included; a new Identify first cancels the network work of a
// running Identify or Prepare (an abandoned page's), so it does not wait for
// its download. DetectClients detects without the lock and takes it only
// to read the platform and to store its list. Init, ReadClipboardKey,
// OpenURL, CopyText and HasBackup take no lock: they read only what NewApp
// set. See capabilities.hpp for building one for real.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "app/capabilities.hpp"
#include "app/views.hpp"
#include "apply/apply.hpp"
#include "apply/env.hpp"
#include "core/context.hpp"
#include "core/error.hpp"
#include "detect/client_info.hpp"
#include "detect/codex_version.hpp"
#include "detect/env.hpp"
#include "detect/env_conflicts.hpp"
#include "diag/step.hpp"
#include "setup/identify.hpp"
#include "setup/lines.hpp"
#include "setup/prepare.hpp"

namespace app {

class App {
 public:
  /// Use NewApp.
  explicit App(Capabilities caps);

  /// Stores the host's context, the parent of every service call.
  void startup(core::Context ctx);

  InitInfo Init();
  /// A key found on the clipboard (normalised), or empty.
  std::string ReadClipboardKey();
  /// Opens http:// and https:// URLs (case-sensitive) in the browser; ignores anything else.
  void OpenURL(const std::string& url);
  /// Fails with "复制失败：" and the host's reason.
  core::Status CopyText(const std::string& text);

  IdentifyView Identify(const std::string& key);
  /// [codex, claude, desktop], and for a gemini key also gemini, antigravity and pi.
  std::vector<detect::ClientInfo> DetectClients();
  /// The display names of running desktop applications that would block
  /// writing the prepared plan.
  std::vector<std::string> RunningApps();

  PrepareView Prepare(const std::vector<std::string>& clients, const std::string& line,
                      const std::string& model);
  ApplyView Apply();
  bool HasBackup();
  RestoreView Restore();
  /// What the prepared change at `index` (plan order) will write.
  ChangeDiffView ChangeDiff(int index);
  /// Puts "NAME=value" of the prepared variable at `index` on the clipboard,
  /// the value in full: a variable this computer cannot store, for the user
  /// to set by hand. Fails with "复制失败：" and the reason.
  core::Status CopyChangeValue(int index);

  /// The diagnostics report, the key masked.
  std::string Diagnostics();
  /// Diagnostics() onto the clipboard; fails with "复制失败：" and the reason.
  core::Status CopyDiagnostics();

  /// The step log since the last Identify (a copy).
  std::vector<diag::Step> Steps();

 private:
  core::Context context();
  detect::Env detectEnv() const;
  void step(diag::Step s);
  std::vector<std::string> runningApps(const std::vector<std::string>& paths);
  std::vector<std::string> preparedPaths() const;
  LineView lineView(const setup::LineOption& o) const;
  // Identify's steps: a new pass forgets the last one; the probes and the
  // identification, each logged; the view of what was learned and its steps.
  void beginPass(const std::string& key);
  std::optional<setup::Identity> identifyKey(const std::string& key, IdentifyView& view);
  void fillIdentityView(const setup::Identity& id, const std::string& key, IdentifyView& view) const;
  void identitySteps(const setup::Identity& id);
  // Prepare's steps, each filling its part of the view: why nothing can be
  // prepared (empty when it can); taking the picked line, which starts a new
  // plan; the plan itself; the model step; the reminders and their steps;
  // the changes. takeLine and preparePlan return false after a failure they
  // logged and put in the view.
  std::string prepareBlocker() const;
  bool takeLine(const std::string& line, PrepareView& view);
  bool preparePlan(const std::vector<std::string>& clients, const std::string& model, PrepareView& view);
  void modelStep(PrepareView& view);
  void prepareReminders(PrepareView& view);
  void envConflictSteps(PrepareView& view, const std::vector<std::string>& checked);
  void codexVersionSteps(PrepareView& view);
  void changeViews(PrepareView& view) const;
  // The context of the network work of the Identify or Prepare that holds
  // the lock. A new Identify begins a new pass (the page was reloaded, or
  // went on without the answer): it cancels that work instead of waiting.
  core::Context beginNetworkWork();
  void endNetworkWork();
  void cancelNetworkWork();
  // Forgets the prepared plan and the last write: files were put back, so
  // the plan no longer describes them.
  void endPlan();

  Capabilities caps_;

  // Set by startup; its own small lock because the host may hand it over
  // while the first calls already run.
  std::mutex ctxMu_;
  core::Context ctx_ = core::Context::Background();
  // Guards running_ only: a new Identify reaches it without the main lock.
  std::mutex runningMu_;
  std::optional<core::Context> running_;

  apply::Env env_;
  std::optional<core::Error> envErr_;
  api::Client client_;

  // mu_ guards every member below.
  std::mutex mu_;
  std::string key_;
  std::optional<setup::Identity> identity_;
  std::optional<setup::LineOption> line_;
  std::vector<detect::ClientInfo> clients_;
  std::optional<setup::Prepared> prepared_;
  std::vector<detect::EnvConflict> conflicts_;
  detect::CodexVersionCheckResult codexVerCheck_;
  std::optional<apply::Result> result_;
  // The prepared plan has been written; writing it again would find its own
  // files "changed after planning".
  bool planWritten_ = false;
  std::vector<diag::Step> steps_;
};

/// Builds the App: takes the environment record (its error becomes the home
/// error) and makes the service client with the program's User-Agent.
std::shared_ptr<App> NewApp(Capabilities caps);

}  // namespace app
