/*
 * Sets up the App from the host's capabilities and answers the wizard's small requests: the start
 * record, the clipboard, URLs, the backup check and the step log. A missing environment does not
 * stop construction; it is kept as envErr_ for later calls to test. The context from startup is
 * the parent of the cancellable one that beginNetworkWork stores in running_ until endNetworkWork,
 * so that another thread can cancel the work.
 */
#include "app/app.hpp"

#include "api/key_text.hpp"
#include "app/names.hpp"
#include "apply/backup.hpp"
#include "core/settings.hpp"
#include "version/check.hpp"

namespace app {

App::App(Capabilities caps) : caps_(std::move(caps)) {
  core::Result<apply::Env> env = caps_.systemEnv ? caps_.systemEnv() : core::Fail("没有可用的系统环境");
  if (env) {
    env_ = std::move(*env);
  } else {
    envErr_ = env.error();
  }
  client_.HTTP = caps_.serviceHTTP;
  client_.UserAgent = api::ProgramUserAgent(core::GetSettings().version);
}

std::shared_ptr<App> NewApp(Capabilities caps) {
  return std::make_shared<App>(std::move(caps));
}

void App::startup(core::Context ctx) {
  std::lock_guard lock(ctxMu_);
  ctx_ = std::move(ctx);
}

core::Context App::context() {
  std::lock_guard lock(ctxMu_);
  return ctx_;
}

core::Context App::beginNetworkWork() {
  // context() has released ctxMu_ before runningMu_ is taken, so the two locks are not held
  // together here.
  core::Context ctx = context().WithCancel();
  std::lock_guard lock(runningMu_);
  running_ = ctx;
  return ctx;
}

void App::endNetworkWork() {
  std::lock_guard lock(runningMu_);
  running_.reset();
}

void App::cancelNetworkWork() {
  // Leaves mu_ alone, since the work to be cancelled holds it for its whole run. With nothing
  // running this does nothing.
  std::lock_guard lock(runningMu_);
  if (running_) running_->Cancel();
}

detect::Env App::detectEnv() const {
  detect::Env e = caps_.detection;
  e.Home = env_.Home;
  e.Getenv = env_.Getenv;
  return e;
}

void App::step(diag::Step s) {
  // Takes no lock itself: the caller must already hold mu_, which is not recursive.
  steps_.push_back(std::move(s));
}

std::vector<diag::Step> App::Steps() {
  std::lock_guard lock(mu_);
  return steps_;
}

InitInfo App::Init() {
  InitInfo info;
  info.version = core::GetSettings().version;
  info.keysPageURL = core::GetSettings().keyPageURL;
  if (envErr_) info.homeError = apply::NoHomeMessage(*envErr_);
  info.clipboardKey = ReadClipboardKey();
  info.hasBackup = HasBackup();
  info.userEnv = !envErr_ && env_.UserEnv != nullptr;
  info.clients = clientViews(core::GetSettings());
  info.update = version::Check(context(), caps_.updateHTTP, caps_.updateURL, core::GetSettings().version);
  return info;
}

std::string App::ReadClipboardKey() {
  if (!caps_.clipboard.readText) return "";
  core::Result<std::string> text = caps_.clipboard.readText();
  if (!text) return "";
  std::string key = api::NormalizeKey(*text);
  return api::LooksLikeKey(key) ? key : "";
}

void App::OpenURL(const std::string& url) {
  if (!url.starts_with("https://") && !url.starts_with("http://")) return;
  // The page is told nothing either way.
  if (caps_.openURL) (void)caps_.openURL(url);
}

core::Status App::CopyText(const std::string& text) {
  core::Status written =
      caps_.clipboard.writeText ? caps_.clipboard.writeText(text) : core::Fail("没有可用的剪贴板");
  if (!written) return core::Fail(core::Error::Wrap("复制失败：", written.error()));
  return {};
}

bool App::HasBackup() {
  if (envErr_) return false;
  auto latest = apply::LatestBackup(env_);
  // A failed lookup and a lookup that found no backup both count as none.
  return latest && latest->has_value();
}

}  // namespace app
