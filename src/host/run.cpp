#include <mutex>

#include "core/text.hpp"
#include "host/bridge.hpp"
#include "host/browser_search.hpp"
#include "host/launch_file.hpp"
#include "host/run_with.hpp"
#include "platform/files.hpp"
#include "platform/message_box.hpp"
#include "platform/os.hpp"
#include "platform/process_env.hpp"
#include "platform/registry.hpp"
#include "platform/std_streams.hpp"

namespace host {

namespace {

struct Window {
  std::unique_ptr<platform::StartedProcess> process;  // null when not ours to end
  std::optional<std::chrono::milliseconds> firstVisit;
  bool printedOnly = false;  // QUELTO_SETUP_BROWSER=none: the address was printed
};

// The launch file, removed as soon as the page has connected, whichever of
// the two comes first.
class LaunchSlot {
 public:
  void Hold(std::unique_ptr<LaunchFile> file) {
    std::lock_guard lock(mu_);
    if (visited_) file->Remove();
    file_ = std::move(file);
  }
  void Visited() {
    std::lock_guard lock(mu_);
    visited_ = true;
    if (file_) file_->Remove();
  }
  void Remove() {
    std::lock_guard lock(mu_);
    if (file_) file_->Remove();
  }

 private:
  std::mutex mu_;
  std::unique_ptr<LaunchFile> file_;
  bool visited_ = false;
};

// What a started browser is given instead of the page's address: the file:
// address of an owner-only launch file. The browser's own folder, where it
// keeps the page's storage (the token among it), is made owner-only too.
core::Result<std::string> launchTarget(const Settings& settings, const std::string& url, LaunchSlot& slot) {
  if (!settings.userDataDir.empty()) {
    if (auto made = platform::MakeDirs(settings.userDataDir, 0700); !made)
      return core::Fail(core::Error::Wrap("无法创建浏览器的数据文件夹：", made.error()));
    (void)platform::SetFilePerms(settings.userDataDir, 0700);
  }
  auto file = LaunchFile::Write(settings.launchDir, url);
  if (!file) return core::Fail(core::Error::Wrap("无法写入配置向导的启动文件：", file.error()));
  std::string target = FileURL((*file)->Path());
  slot.Hold(std::move(*file));
  return target;
}

// Neither an app window nor the default browser could be started. Only on
// Windows is the missing part a runtime the user installs from a download
// page; elsewhere the user is told which browser to install.
core::Error runtimeMissing(const Settings& settings, const System& system) {
  const Texts& t = settings.texts;
  if (!system.windows) {
    system.confirm("找不到浏览器", kNoBrowserText);
    return core::Error(kNoBrowserText);
  }
  if (system.confirm(t.missingTitle, t.downloadPrompt)) (void)system.openDefault(kBrowserDownloadURL);
  return core::Error(t.installFailed);
}

// The wait for the printed address's first visit: the setting, or a positive
// number of seconds from QUELTO_SETUP_NO_VISIT_SECONDS.
std::chrono::milliseconds noVisitLimit(const System& system) {
  const std::string text = system.getenv("QUELTO_SETUP_NO_VISIT_SECONDS");
  long long seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || seconds > 1000000) return system.noVisit;
    seconds = seconds * 10 + (c - '0');
  }
  if (seconds <= 0) return system.noVisit;
  return std::chrono::seconds(seconds);
}

std::string noVisitText(std::chrono::milliseconds limit) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  std::string span =
      seconds % 60 == 0 ? core::Sprintf("%lld 分钟", seconds / 60) : core::Sprintf("%lld 秒", seconds);
  return span + "内没有人打开配置向导的地址，本程序已退出。需要时请重新打开本程序。";
}

core::Result<Window> openWindow(const Settings& settings, const System& system, const std::string& url,
                                LaunchSlot& slot) {
  const std::string choice = system.getenv("QUELTO_SETUP_BROWSER");
  const std::optional<std::chrono::milliseconds> firstVisit = system.firstVisit;
  if (choice == "none") {
    system.writeStdout(url + "\n");
    return Window{nullptr, noVisitLimit(system), true};
  }
  auto launch = launchTarget(settings, url, slot);
  if (!launch) return core::Fail(launch.error());
  const std::string& target = *launch;
  if (!choice.empty()) {
    auto started = system.start(choice, {target});
    if (!started)
      return core::Fail(core::Error::Wrap("无法启动 QUELTO_SETUP_BROWSER 指定的程序：", started.error()));
    return Window{std::move(*started), firstVisit, false};
  }
  if (auto browser = system.findBrowser()) {
    auto started =
        system.start(*browser, AppModeArgs(target, settings.userDataDir, settings.width, settings.height));
    if (started) return Window{std::move(*started), firstVisit, false};
  }
  if (system.openDefault(target)) return Window{nullptr, firstVisit, false};
  return core::Fail(runtimeMissing(settings, system));
}

}  // namespace

core::Status RunWith(const Settings& settings, Operations operations, core::Context parent,
                     const System& system) {
  auto slot = std::make_shared<LaunchSlot>();
  Bridge::Options options;
  options.operations = std::move(operations);
  options.files = EmbeddedPage();
  options.heartbeat = system.heartbeat;
  options.onFirstVisit = [slot] { slot->Visited(); };
  auto bridge = Bridge::Start(std::move(options));
  if (!bridge) return core::Fail(core::Error::Wrap("无法启动配置向导的本机服务：", bridge.error()));
  core::Context ctx = parent.WithCancel();
  if (settings.onStartup) settings.onStartup(ctx);

  auto window = openWindow(settings, system, (*bridge)->URL(), *slot);
  if (!window) {
    ctx.Cancel();
    slot->Remove();
    return core::Fail(window.error());
  }
  PagePresence::End end = (*bridge)->Presence().Wait(ctx, system.grace, window->firstVisit);
  ctx.Cancel();
  // A browser still showing windows after the page is gone shows other
  // pages, among them perhaps a second copy's wizard that it took over: it
  // is left alone. One that lingers without windows is ended, and so is the
  // browser when the program is told to stop (Ctrl-C, a signal).
  if (window->process && window->process->Running() &&
      (end == PagePresence::End::Stopped || !window->process->ShowsWindows())) {
    window->process->End();
  }
  slot->Remove();
  (*bridge)->Stop();
  if (end == PagePresence::End::NeverCame) {
    if (window->printedOnly) return core::Fail(noVisitText(*window->firstVisit));
    return core::Fail("配置向导页面没有打开，请重新打开本程序。");
  }
  return {};
}

core::Status Run(const Settings& settings, Operations operations, core::Context parent) {
  // The times are not set here, so grace, firstVisit and heartbeat stay as System itself starts
  // them.
  System system;
  system.windows = platform::IsWindows();
  system.getenv = platform::Getenv;
  system.writeStdout = platform::WriteStandardOutput;
  BrowserSearchEnv search = SystemBrowserSearch();
  system.findBrowser = [search] { return FindAppBrowser(search); };
  system.start = platform::StartProcess;
  system.openDefault = platform::OpenURL;
  system.confirm = platform::ConfirmMessage;
  return RunWith(settings, std::move(operations), parent, system);
}

}  // namespace host
