// The wizard's window host.
//
// The host serves the embedded page on a loopback bridge that only the page
// it opened can use, binds one object to it as a table of operations, and
// shows the page in a browser window in app mode. It returns when the page
// has been gone for a few seconds (window closed, browser ended), after
// cancelling the context it handed to the bound object.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "core/context.hpp"
#include "core/error.hpp"

namespace host {

/// One bound operation: takes the JSON array of the call's arguments and
/// answers a JSON value, or an error whose message is the text the page's
/// promise rejects with. Operations run on threads of the host's pool, several
/// at once; each must guard its own shared state.
using Operation = std::function<core::Result<nlohmann::json>(const nlohmann::json& args)>;

/// The bound object: its operations by name. The page calls each one as
/// `await app.<Name>(arg, ...)`.
using Operations = std::map<std::string, Operation>;

/// The program's texts for the situations where the window cannot be shown.
/// The host shows missingTitle, downloadPrompt and installFailed (no browser
/// that can show the page); the others are kept for hosts that need them.
struct Texts {
  std::string runtimeInstall = "需要 Microsoft WebView2 运行库。点「确定」下载安装。";
  std::string runtimeUpdate = "需要更新 Microsoft WebView2 运行库。点「确定」下载安装。";
  std::string missingTitle = "缺少运行组件";
  std::string runtimeNotInstalled = "没有安装 Microsoft WebView2 运行库";
  std::string errorTitle = "错误";
  std::string installFailed = "运行库安装失败，请重试。";
  std::string downloadPrompt =
      "本程序需要 Microsoft Edge 浏览器来显示配置向导（Windows 10/11 一般自带）。"
      "点「确定」打开微软官方下载页，安装后重新打开本程序。";
  std::string pressOkToInstall = "点「确定」安装。";
  std::string askAdministrator = "本程序需要 Microsoft WebView2 运行库，请联系电脑管理员安装。";
  std::string fixedRuntimeInvalid = "WebView2 运行库路径无效。";
  std::string processCrashed = "界面组件崩溃了，请重新打开本程序。";
};

/// What the program asks of its window. The window is a browser in app
/// mode, which honours only its first size (`--window-size`): it takes its
/// title from the page's <title> and its background from the page's style,
/// and has no switch for a minimum size or for a light frame whatever the
/// system theme, so those settings are not held here.
struct Settings {
  int width = 900;
  int height = 680;
  /// The browser's user-data folder (the browser creates it); empty: the
  /// browser's own default.
  std::string userDataDir;
  /// The owner-only folder that holds the launch file while the page opens
  /// (launch_file.hpp); empty: a new folder in the system's temporary folder.
  std::string launchDir;
  Texts texts;
  /// Called once with the context the host cancels when the page is gone,
  /// before the page can make its first call.
  std::function<void(core::Context)> onStartup;
};

/// Serves the embedded page with `operations` bound and opens the window, as
/// the environment variable QUELTO_SETUP_BROWSER allows: unset or empty, an
/// app-mode browser (else the system's default browser); "none", the page's
/// URL printed alone on one line of standard output; any other value, that
/// program started with the launch file's address as its one argument. A
/// started browser gets the owner-only launch file that sends it on to the
/// page, never the page's address with its token, which any local user could
/// read on its command line. Returns once the page has been gone for 5 s or
/// `parent` is cancelled (a started browser is then ended too). Fails with
/// the text to show after "Error: " when the bridge cannot start, no window
/// can be opened (after telling the user which browser to install), a window
/// that was opened has not loaded the page within a minute, or no one opened
/// the printed address within 30 minutes.
core::Status Run(const Settings& settings, Operations operations,
                 core::Context parent = core::Context::Background());

}  // namespace host
