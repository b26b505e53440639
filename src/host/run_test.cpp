/*
 * Drives RunWith through fake system capabilities and plays the page's side with FakePage, whose
 * Arrive and Leave decide when a run may end. The lambdas of FakeSystem::Make record each request
 * in the fake's fields, and the one that opens the window also hands the page's address over
 * through the url promise. run() starts the host on a second thread and returns its context and
 * that address; some tests call RunWith themselves to change the System or the Settings first.
 * Timing rests on a 400ms grace and a 1500ms limit for the first visit, both set in Make.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "host/browser_search.hpp"
#include "host/run_with.hpp"
#include "platform/os.hpp"
#include "platform/process_env.hpp"
#include "platform/process_start.hpp"
#include "testsupport/fake_page.hpp"
#include "testsupport/temp_dir.hpp"

namespace host {
namespace {

using namespace std::chrono_literals;
using testsupport::FakePage;
using testsupport::PageAddress;

// A started browser without a real process. The counter of End() calls and the windows flag are
// shared with the FakeSystem, because the host owns this object and destroys it when RunWith
// returns, while the tests read the counter afterwards.
class FakeProcess : public platform::StartedProcess {
 public:
  FakeProcess(std::shared_ptr<std::atomic<int>> ended, bool exited)
      : ended_(std::move(ended)), exited_(exited) {}
  // With `exited` set the process counts as gone from the start; otherwise it runs until the first
  // End().
  bool Running() override { return !exited_ && *ended_ == 0; }
  bool ShowsWindows() override { return *windows_; }
  // Counts instead of setting a flag, so that a test can tell one call from two.
  void End() override { ++*ended_; }
  void SetWindows(std::shared_ptr<std::atomic<bool>> w) { windows_ = std::move(w); }

 private:
  std::shared_ptr<std::atomic<int>> ended_;
  bool exited_;
  std::shared_ptr<std::atomic<bool>> windows_ = std::make_shared<std::atomic<bool>>(false);
};

// Records everything the host asked of the system; the page's URL arrives
// through `url` whichever way the window was opened.
struct FakeSystem {
  // Read by the fake getenv. A missing name gives an empty text, which openWindow treats as no
  // choice of browser.
  std::map<std::string, std::string> env;
  std::optional<std::string> browser;
  bool startFails = false;
  bool defaultFails = false;
  bool answerOk = false;
  bool exitsAtOnce = false;  // the browser handed the window to one already running

  // Held by the lambdas, which run on the host's thread. A test may read the records without it
  // once run() has returned an address: they are written before url.set_value, and reading the
  // future orders the two threads.
  std::mutex mu;
  std::vector<std::pair<std::string, std::vector<std::string>>> started;
  std::vector<std::string> openedDefault;
  std::vector<std::pair<std::string, std::string>> confirmed;
  std::string out;
  std::string launched;  // the launch file's address the browser was given
  std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> showsWindows = std::make_shared<std::atomic<bool>>(false);
  // A promise takes one value and throws on a second, so a FakeSystem serves a single run that
  // opens a single window.
  std::promise<std::string> url;

  // The lambdas capture `this`, so the fake must outlive the System, its copies and the run that
  // uses them.
  System Make(bool windows = false) {
    System s;
    s.windows = windows;
    s.grace = 400ms;
    s.firstVisit = 1500ms;
    s.heartbeat = 50ms;
    s.getenv = [this](const std::string& n) { return env.contains(n) ? env[n] : ""; };
    s.writeStdout = [this](std::string_view text) {
      std::lock_guard lock(mu);
      out += text;
      // Drops the newline that openWindow appends, leaving the bare address.
      url.set_value(std::string(text.substr(0, text.size() - 1)));
    };
    s.findBrowser = [this] { return browser; };
    s.start = [this](const std::string& path, const std::vector<std::string>& args)
        -> core::Result<std::unique_ptr<platform::StartedProcess>> {
      std::lock_guard lock(mu);
      // Recorded before the failure check, so refused starts are listed too. The url promise stays
      // unset on failure, which leaves it free for the default browser that openWindow may try
      // next.
      started.emplace_back(path, args);
      if (startFails) return core::Fail("启动 " + path + " 失败：没有这个文件");
      std::string address = args.front();
      launched = address.rfind("--app=", 0) == 0 ? address.substr(6) : address;
      // Must happen before a FakePage arrives: the host removes the launch file at the page's
      // first visit.
      url.set_value(testsupport::LaunchedPageURL(launched));
      auto p = std::make_unique<FakeProcess>(ended, exitsAtOnce);
      p->SetWindows(showsWindows);
      return std::unique_ptr<platform::StartedProcess>(std::move(p));
    };
    s.openDefault = [this](const std::string& u) -> core::Status {
      std::lock_guard lock(mu);
      // A refused opening is recorded as well, which is how the tests see that the default browser
      // was tried before the prompt.
      openedDefault.push_back(u);
      if (defaultFails) return core::Fail("打开浏览器失败");
      if (u.rfind("file://", 0) == 0) {
        launched = u;
        url.set_value(testsupport::LaunchedPageURL(u));
      }
      return {};
    };
    s.confirm = [this](const std::string& title, const std::string& text) {
      std::lock_guard lock(mu);
      confirmed.emplace_back(title, text);
      return answerOk;
    };
    return s;
  }
};

// Runs the host on a thread of its own.
struct Running {
  // Comes from std::async, so its destructor blocks until RunWith returns. The tests declare the
  // FakeSystem before it, which keeps the fake alive for as long as the host can call it.
  std::future<core::Status> done;
  // The host's own context as onStartup received it, a child of the parent given to run(); the
  // host cancels it when the run ends.
  core::Context ctx = core::Context::Background();
  // Empty when no window was opened within five seconds.
  std::string url;
};

// Returns once the host has opened its window, or after five seconds without one. It takes over
// settings.onStartup to get hold of the context, so a test that needs that hook has to call
// RunWith itself. `windows` is left false.
Running run(FakeSystem& fake, Operations ops = {}, core::Context parent = core::Context::Background(),
            Settings settings = {}) {
  auto running = std::make_shared<std::promise<core::Context>>();
  settings.onStartup = [running](core::Context ctx) { running->set_value(ctx); };
  System system = fake.Make();
  Running r;
  auto ctxFuture = running->get_future();
  r.done = std::async(std::launch::async,
                      [settings, ops, parent, system] { return RunWith(settings, ops, parent, system); });
  r.ctx = ctxFuture.get();
  auto urlFuture = fake.url.get_future();
  if (urlFuture.wait_for(5s) == std::future_status::ready) r.url = urlFuture.get();
  return r;
}

// Leaves the result in the future, so get() still works afterwards. An expected false costs the
// whole of `d`, as the wait has to run out to show that the host is still going.
bool finishesWithin(std::future<core::Status>& f, std::chrono::milliseconds d) {
  return f.wait_for(d) == std::future_status::ready;
}

// The 2000ms wait without a page is longer than the fake's firstVisit of 1500ms, so it also shows
// that a printed address is not held to the limit for started windows.
TEST(HostRun, BrowserNonePrintsTheUrlAloneAndEndsWhenThePageIsGone) {
  FakeSystem fake;
  fake.env["QUELTO_SETUP_BROWSER"] = "none";
  Running r = run(fake);
  ASSERT_FALSE(r.url.empty());
  EXPECT_EQ(fake.out, r.url + "\n");
  PageAddress address = PageAddress::Parse(r.url);
  ASSERT_GT(address.port, 0);
  ASSERT_GE(address.token.size(), 32u);
  EXPECT_TRUE(fake.started.empty());
  EXPECT_TRUE(fake.openedDefault.empty());

  // Without a page, "none" waits for one for a long time (30 minutes).
  EXPECT_FALSE(finishesWithin(r.done, 2000ms));
  FakePage page(address);
  page.Arrive();
  // Longer than the 400ms grace: a connected page holds the run open by itself.
  EXPECT_FALSE(finishesWithin(r.done, 600ms));
  EXPECT_FALSE(r.ctx.Done());
  // Taken before Leave(), so the time measured below cannot come out shorter than the grace the
  // host really waited.
  auto left = std::chrono::steady_clock::now();
  page.Leave();
  ASSERT_TRUE(finishesWithin(r.done, 3000ms));
  EXPECT_GE(std::chrono::steady_clock::now() - left, 400ms);
  EXPECT_TRUE(r.done.get().has_value());
  EXPECT_TRUE(r.ctx.Done());
}

// The second case follows noVisitLimit into its fallback: '1' is read, 's' is refused, and
// system.noVisit applies. Its 300ms are cut to 0 whole seconds, and 0 % 60 == 0 picks the wording
// in minutes, hence "0 分钟". In the first case 1 % 60 is 1, so the text speaks of seconds.
TEST(HostRun, BrowserNoneWithoutAVisitEndsAfterTheLimitAndSaysSo) {
  struct Case {
    const char* name;
    std::string seconds;
    std::string want;
  };
  const Case cases[] = {
      {"limit from the environment", "1",
       "1 秒内没有人打开配置向导的地址，本程序已退出。需要时请重新打开本程序。"},
      {"not a number: the setting", "1s",
       "0 分钟内没有人打开配置向导的地址，本程序已退出。需要时请重新打开本程序。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem fake;
    fake.env["QUELTO_SETUP_BROWSER"] = "none";
    fake.env["QUELTO_SETUP_NO_VISIT_SECONDS"] = c.seconds;
    // run() makes its System itself, so the shorter noVisit has to be set on one built here.
    System system = fake.Make();
    system.noVisit = 300ms;
    auto begin = std::chrono::steady_clock::now();
    auto status = RunWith(Settings{}, {}, core::Context::Background(), system);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().Message(), c.want);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 4s);
  }
  // The cases above replace this value, so the real limit is checked on its own.
  EXPECT_EQ(kNoVisitLimit, 30min);
}

TEST(HostRun, AReloadWithinTheGraceKeepsItRunning) {
  FakeSystem fake;
  fake.env["QUELTO_SETUP_BROWSER"] = "none";
  Running r = run(fake);
  FakePage page(PageAddress::Parse(r.url));
  page.Arrive();
  std::this_thread::sleep_for(200ms);
  // Each absence of 150ms fits in the 400ms grace, but the three add up to 450ms. The run survives
  // only if the grace starts afresh whenever the page comes back.
  for (int reload = 0; reload < 3; ++reload) {
    page.Leave();
    std::this_thread::sleep_for(150ms);
    page.Arrive();
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_FALSE(finishesWithin(r.done, 200ms));
  EXPECT_FALSE(r.ctx.Done());
  page.Leave();
  EXPECT_TRUE(finishesWithin(r.done, 3000ms));
}

// An operation that waits on the host's context must be released when the page goes. RunWith
// cancels that context once the grace is over and before it stops the bridge.
TEST(HostRun, PageGoneCancelsRunningCalls) {
  FakeSystem fake;
  fake.env["QUELTO_SETUP_BROWSER"] = "none";
  auto stored = std::make_shared<std::promise<core::Context>>();
  // Shared because the operation is stored in a copyable function and may read the value more than
  // once; a plain future can be neither copied nor read twice.
  auto storedCtx = stored->get_future().share();
  std::atomic<bool> sawCancel{false};
  Operations ops;
  ops["Wait"] = [storedCtx, &sawCancel](const nlohmann::json&) -> core::Result<nlohmann::json> {
    // Waits longer than the 4000ms the run is given below, so a run that ends in time did not get
    // there by sitting out this limit.
    sawCancel = storedCtx.get().WaitFor(10s);
    return sawCancel.load();
  };
  Settings settings;
  settings.onStartup = [stored](core::Context ctx) { stored->set_value(ctx); };
  System system = fake.Make();
  // Capturing by reference works because `done` is declared after settings, ops and system: it is
  // destroyed first, and its destructor waits for the run.
  auto done = std::async(std::launch::async,
                         [&] { return RunWith(settings, ops, core::Context::Background(), system); });
  auto urlFuture = fake.url.get_future();
  ASSERT_EQ(urlFuture.wait_for(5s), std::future_status::ready);
  FakePage page(PageAddress::Parse(urlFuture.get()));
  page.Arrive();
  // Needs a thread of its own, since the call gets no answer until the operation returns.
  auto call = std::async(std::launch::async, [&] { return page.Call("Wait", nlohmann::json::array()); });
  // Gives the call time to reach the operation before the page leaves.
  std::this_thread::sleep_for(200ms);
  page.Leave();
  ASSERT_TRUE(finishesWithin(done, 4000ms));
  EXPECT_TRUE(sawCancel);
}

TEST(HostRun, StartsAnAppModeBrowserAndEndsItWithThePage) {
  testsupport::TempDir dir;
  FakeSystem fake;
  fake.browser = "/opt/browser/chromium";
  Settings settings;
  settings.userDataDir = (dir.Path() / "webview").string();
  Running r = run(fake, {}, core::Context::Background(), settings);
  ASSERT_EQ(fake.started.size(), 1u);
  EXPECT_EQ(fake.started[0].first, "/opt/browser/chromium");
  // The whole list is compared, order included. The size is the default of Settings, and the page
  // appears only as the launch file's address.
  const std::vector<std::string> want{"--app=" + fake.launched, "--user-data-dir=" + settings.userDataDir,
                                      "--window-size=900,680", "--no-first-run",
                                      "--no-default-browser-check"};
  EXPECT_EQ(fake.started[0].second, want);
  EXPECT_NE(r.url.find("/#"), std::string::npos);
  FakePage page(PageAddress::Parse(r.url));
  page.Arrive();
  std::this_thread::sleep_for(100ms);
  page.Leave();
  ASSERT_TRUE(finishesWithin(r.done, 3000ms));
  // The fake browser is still running and shows no windows, so the host ends it, and does so once.
  EXPECT_EQ(*fake.ended, 1);
}

TEST(HostRun, ABrowserThatHandsItsWindowToAnotherDoesNotEndTheRun) {
  // A second copy of the program: its browser process passes the window to
  // the first copy's browser and exits at once. The page still comes.
  FakeSystem first, second;
  first.browser = second.browser = "/opt/browser/chromium";
  // The second copy's FakeProcess reports Running() as false from the start.
  second.exitsAtOnce = true;
  Running a = run(first);
  Running b = run(second);
  PageAddress pa = PageAddress::Parse(a.url), pb = PageAddress::Parse(b.url);
  EXPECT_NE(pa.port, pb.port);
  EXPECT_NE(pa.token, pb.token);
  FakePage pageA(pa), pageB(pb);
  pageA.Arrive();
  pageB.Arrive();
  // Twice the grace, with the browser process already gone: the run follows the page's presence
  // and not the process.
  EXPECT_FALSE(finishesWithin(b.done, 800ms));
  pageA.Leave();
  ASSERT_TRUE(finishesWithin(a.done, 3000ms));
  EXPECT_FALSE(finishesWithin(b.done, 100ms));
  pageB.Leave();
  ASSERT_TRUE(finishesWithin(b.done, 3000ms));
  EXPECT_TRUE(b.done.get().has_value());
  // RunWith asks Running() first, so a process that has already exited gets no End().
  EXPECT_EQ(*second.ended, 0);
}

TEST(HostRun, ABrowserStillShowingWindowsIsLeftRunning) {
  // The first copy's browser shows a second copy's window too: closing the
  // first copy's window must not close the second's.
  FakeSystem fake;
  fake.browser = "/opt/browser/chromium";
  *fake.showsWindows = true;
  Running r = run(fake);
  FakePage page(PageAddress::Parse(r.url));
  page.Arrive();
  page.Leave();
  ASSERT_TRUE(finishesWithin(r.done, 3000ms));
  // The process still counts as running and the run was not stopped from outside, so it is
  // ShowsWindows() alone that keeps End() from being called.
  EXPECT_EQ(*fake.ended, 0);
}

// With an empty data folder AppModeArgs leaves --user-data-dir out. launchTarget makes the
// matching choice and creates no folder.
TEST(HostRun, WithoutAHomeTheBrowserKeepsItsOwnProfile) {
  EXPECT_EQ(AppModeArgs("u", "", 900, 680),
            (std::vector<std::string>{"--app=u", "--window-size=900,680", "--no-first-run",
                                      "--no-default-browser-check"}));
}

TEST(HostRun, NamedBrowserProgramGetsTheUrlAsItsOneArgument) {
  FakeSystem fake;
  fake.env["QUELTO_SETUP_BROWSER"] = "/usr/local/bin/my-browser";
  // An installed app-mode browser is offered too, to show that the environment's choice goes
  // first.
  fake.browser = "/opt/browser/chromium";
  Running r = run(fake);
  ASSERT_EQ(fake.started.size(), 1u);
  EXPECT_EQ(fake.started[0].first, "/usr/local/bin/my-browser");
  EXPECT_EQ(fake.started[0].second, std::vector<std::string>{fake.launched});
  // rfind with position 0 looks at the very start only, so this is a prefix check.
  EXPECT_EQ(fake.launched.rfind("file:///", 0), 0u);
  FakePage page(PageAddress::Parse(r.url));
  page.Arrive();
  page.Leave();
  EXPECT_TRUE(finishesWithin(r.done, 3000ms));
}

// A browser named by the user is not replaced by another when it fails. RunWith is called directly
// because no address ever arrives, and run() would wait five seconds for one. The expected message
// is openWindow's prefix followed by the error of the start itself.
TEST(HostRun, NamedBrowserThatCannotStartFails) {
  FakeSystem fake;
  fake.env["QUELTO_SETUP_BROWSER"] = "/missing/browser";
  fake.startFails = true;
  auto status = RunWith(Settings{}, {}, core::Context::Background(), fake.Make());
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().Message(),
            "无法启动 QUELTO_SETUP_BROWSER 指定的程序：启动 /missing/browser 失败：没有这个文件");
  EXPECT_TRUE(fake.openedDefault.empty());
}

// There are two ways to the default browser: no app-mode browser is found, or one is found but
// does not start.
TEST(HostRun, FallsBackToTheDefaultBrowser) {
  for (bool browserFound : {false, true}) {
    SCOPED_TRACE(browserFound ? "browser fails to start" : "no app-mode browser");
    FakeSystem fake;
    if (browserFound) fake.browser = "/opt/browser/chromium";
    fake.startFails = browserFound;
    Running r = run(fake);
    ASSERT_EQ(fake.openedDefault.size(), 1u);
    EXPECT_EQ(fake.openedDefault[0], fake.launched);
    FakePage page(PageAddress::Parse(r.url));
    page.Arrive();
    page.Leave();
    EXPECT_TRUE(finishesWithin(r.done, 3000ms));
    // The host holds no process for the default browser, so there is nothing for it to end.
    EXPECT_EQ(*fake.ended, 0);
  }
}

// With no browser found and the default one refusing, openWindow ends in runtimeMissing. The
// prompt's answer matters on Windows only, where OK leads to a second openDefault call; the error
// returned is the same for OK and Cancel.
TEST(HostRun, NoBrowserAtAllShowsTheMissingRuntimePromptAndFails) {
  struct Case {
    const char* name;
    bool windows;
    bool ok;
    // "url" only holds the place of the launch file's address, which differs from run to run. The
    // test compares the number of entries, and the second one by value when OK was answered.
    std::vector<std::string> wantOpened;
  };
  const Texts texts;
  const Case cases[] = {
      {"windows, OK opens the download page", true, true, {"url", kBrowserDownloadURL}},
      {"windows, cancel", true, false, {"url"}},
      {"linux: which browser to install", false, false, {"url"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem fake;
    fake.defaultFails = true;
    fake.answerOk = c.ok;
    auto status = RunWith(Settings{}, {}, core::Context::Background(), fake.Make(c.windows));
    ASSERT_FALSE(status.has_value());
    ASSERT_EQ(fake.confirmed.size(), 1u);
    if (c.windows) {
      EXPECT_EQ(status.error().Message(), "运行库安装失败，请重试。");
      EXPECT_EQ(fake.confirmed[0].first, "缺少运行组件");
      EXPECT_EQ(fake.confirmed[0].second, texts.downloadPrompt);
    } else {
      // No runtime to install on Linux: the text names the browsers.
      EXPECT_EQ(status.error().Message(), kNoBrowserText);
      EXPECT_EQ(fake.confirmed[0].second, kNoBrowserText);
      EXPECT_EQ(status.error().Message().find("运行库"), std::string::npos);
      EXPECT_EQ(fake.confirmed[0].first.find("运行"), std::string::npos);
    }
    ASSERT_EQ(fake.openedDefault.size(), c.wantOpened.size());
    if (c.ok) {
      EXPECT_EQ(fake.openedDefault[1], kBrowserDownloadURL);
    }
  }
}

// The browser starts but no FakePage ever arrives, so the wait ends at firstVisit. The process is
// still running without windows and is ended, and the message is the one for a started window, not
// for a printed address.
TEST(HostRun, AWindowThatNeverLoadsThePageEndsTheRun) {
  FakeSystem fake;
  fake.browser = "/opt/browser/chromium";
  System system = fake.Make();
  system.firstVisit = 300ms;
  auto status = RunWith(Settings{}, {}, core::Context::Background(), system);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().Message(), "配置向导页面没有打开，请重新打开本程序。");
  EXPECT_EQ(*fake.ended, 1);
}

// An empty choice counts as unset, so the three rounds cover a printed address, the app-mode
// browser that was found and a program named in the environment.
TEST(HostRun, CancellingTheParentEndsTheRunAndTheBrowserItStarted) {
  // The program's stop request (Ctrl-C, a signal, the console's close)
  // cancels the parent: the browser it started goes too, window or not.
  for (const char* browser : {"none", "", "/usr/local/bin/my-browser"}) {
    SCOPED_TRACE(browser);
    FakeSystem fake;
    fake.env["QUELTO_SETUP_BROWSER"] = browser;
    fake.browser = "/opt/browser/chromium";
    *fake.showsWindows = true;
    core::Context parent = core::Context::Background().WithCancel();
    Running r = run(fake, {}, parent);
    FakePage page(PageAddress::Parse(r.url));
    page.Arrive();
    parent.Cancel();
    EXPECT_TRUE(finishesWithin(r.done, 2000ms));
    EXPECT_TRUE(r.ctx.Done());
    // showsWindows is true here, yet the browser is ended: a stop from outside overrides that
    // check. With "none" there is no process to end.
    EXPECT_EQ(*fake.ended, std::string(browser) == "none" ? 0 : 1);
  }
}

// The real process start with a fake browser program that records its
// arguments and then stays running until the host ends it.
TEST(HostRun, RealBrowserProgramReceivesTheFlagsAndIsEndedWithThePage) {
  // Declared before `done`, so the folders are still there while the host runs, even when an
  // ASSERT leaves the test early.
  testsupport::TempDir dir;
  FakeSystem fake;
  auto endedByHost = std::make_shared<std::atomic<bool>>(false);
  System system = fake.Make();
  system.start = platform::StartProcess;
  system.findBrowser = [] { return std::optional<std::string>(QUELTO_FAKE_BROWSER); };
  auto realStart = system.start;
  // Wraps the real start so that the test can see what End() did to the process.
  system.start = [realStart, endedByHost](const std::string& path, const std::vector<std::string>& args)
      -> core::Result<std::unique_ptr<platform::StartedProcess>> {
    auto p = realStart(path, args);
    if (!p) return p;
    struct Watched : platform::StartedProcess {
      std::unique_ptr<platform::StartedProcess> inner;
      // Shared with the test because the Watched object is gone once RunWith has returned.
      std::shared_ptr<std::atomic<bool>> stillRunningAtEnd;
      bool Running() override { return inner->Running(); }
      bool ShowsWindows() override { return inner->ShowsWindows(); }
      // Leaves true only if the program was running before and had stopped when the inner End()
      // returned. Had it exited by itself earlier, the first value would be false and stay so.
      void End() override {
        *stillRunningAtEnd = inner->Running();
        inner->End();
        *stillRunningAtEnd = *stillRunningAtEnd && !inner->Running();
      }
    };
    auto w = std::make_unique<Watched>();
    w->inner = std::move(*p);
    w->stillRunningAtEnd = endedByHost;
    return std::unique_ptr<platform::StartedProcess>(std::move(w));
  };
  Settings settings;
  settings.userDataDir = (dir.Path() / "webview").string();
  settings.launchDir = (dir.Path() / "launch").string();
  auto done = std::async(std::launch::async,
                         [&] { return RunWith(settings, {}, core::Context::Background(), system); });
  std::string args;
  // Polls for up to 5 seconds (200 times 25ms). The program writes the file while the test reads
  // it, and the end marker shows that the list is complete.
  for (int i = 0; i < 200 && args.find("--end--") == std::string::npos; ++i) {
    std::this_thread::sleep_for(25ms);
    args = dir.Read("webview/fake-browser-args.txt");
  }
  std::vector<std::string> lines;
  std::istringstream in(args);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Five arguments and the end marker.
  ASSERT_EQ(lines.size(), 6u) << args;
  ASSERT_EQ(lines[0].rfind("--app=file:///", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "--user-data-dir=" + settings.userDataDir);
  EXPECT_EQ(lines[2], "--window-size=900,680");
  EXPECT_EQ(lines[3], "--no-first-run");
  EXPECT_EQ(lines[4], "--no-default-browser-check");
  // The browser was given the launch file, owner-only, in the launch folder;
  // the page's address and its token appear in no argument.
  const std::string pageURL = testsupport::LaunchedPageURL(lines[0].substr(6));
  PageAddress address = PageAddress::Parse(pageURL);
  ASSERT_GE(address.token.size(), 32u) << pageURL;
  EXPECT_EQ(args.find(address.token), std::string::npos) << args;
  EXPECT_EQ(args.find("127.0.0.1"), std::string::npos) << args;
  std::vector<std::filesystem::path> launchFiles;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "launch"))
    launchFiles.push_back(e.path());
  ASSERT_EQ(launchFiles.size(), 1u);
  EXPECT_EQ(launchFiles[0].extension(), ".html");
  // The owner-only modes are checked where the file system has POSIX permission bits.
  if (!platform::IsWindows()) {
    EXPECT_EQ(std::filesystem::status(launchFiles[0]).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(settings.userDataDir).permissions(), std::filesystem::perms::owner_all);
  }
  FakePage page(address);
  page.Arrive();
  // The removal happens on the host's side of the connection and may come slightly after Arrive(),
  // so it is given up to 2 seconds.
  for (int i = 0; i < 200 && std::filesystem::exists(launchFiles[0]); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(std::filesystem::exists(launchFiles[0])) << "the launch file outlived the page's arrival";
  std::this_thread::sleep_for(100ms);
  page.Leave();
  ASSERT_TRUE(finishesWithin(done, 6000ms));
  EXPECT_TRUE(done.get().has_value());
  EXPECT_TRUE(*endedByHost);
}

}  // namespace
}  // namespace host
