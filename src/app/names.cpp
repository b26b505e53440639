/*
 * Turns client identifiers, plan modes and running application names into the text the user reads.
 * The functions keep no state: clientViews copies the client table into records that own their
 * strings, taking two addresses from the settings, while the others look up or assemble one text.
 * App's prepare step uses clientName for its log and modeText for each planned change.
 */
#include "app/names.hpp"

#include "apply/file_change.hpp"
#include "clients/table.hpp"
#include "core/text.hpp"

namespace app {

std::string clientName(std::string_view id) {
  return clients::Name(id);
}

namespace {

// The service's usage pages are settings; these are the clients whose
// usage note links to one.
std::string helpURL(std::string_view id, const core::Settings& settings) {
  if (id == clients::kGemini) return settings.geminiHelpURL;
  if (id == clients::kAntigravity) return settings.antigravityHelpURL;
  return "";
}

}  // namespace

std::vector<ClientView> clientViews(const core::Settings& settings) {
  std::vector<ClientView> out;
  for (const clients::Client& c : clients::All()) {
    const clients::PageTexts& p = c.Page;
    // Designated initializers must follow the order in which ClientView declares its fields.
    // helpURL is consulted only when the table gives a link label, so a client without one gets no
    // address either.
    ClientView v{.id = std::string(c.Id),
                 .name = std::string(c.Name),
                 .finishName = std::string(c.FinishName),
                 .takesGeminiModel = c.TakesGeminiModel,
                 .trayApp = p.TrayApp,
                 .userEnv = c.UserEnv,
                 .upgradeHint = p.DesktopUpgradeHint,
                 .note = std::string(p.CardNote),
                 .noUserEnvNote = std::string(p.NoUserEnvNote),
                 .modelHint = std::string(p.ModelHint),
                 .usageName = std::string(p.UsageName),
                 .usage = std::string(p.Usage),
                 .helpLabel = std::string(p.HelpLabel),
                 .helpURL = p.HelpLabel.empty() ? std::string() : helpURL(c.Id, settings),
                 .groups = {}};
    for (const clients::Offer& o : c.Offers) {
      v.groups.push_back({std::string(o.Group), std::string(o.CardNote), std::string(o.FinishNote)});
    }
    out.push_back(std::move(v));
  }
  return out;
}

// Text that ParseMode rejects comes back unchanged, so the caller still has something to show.
std::string modeText(std::string_view mode) {
  if (auto m = apply::ParseMode(mode)) return std::string(apply::ModeWords(*m));
  return std::string(mode);
}

// The names are joined with "、": {"A", "B"} starts the message with "请先完全退出 A、B".
std::string runningMessage(const std::vector<std::string>& names) {
  return "请先完全退出 " + core::Join(names, "、") +
         "（包括屏幕右下角托盘里的图标：右键 → 退出），再继续。应用运行时改配置，退出时可能被它自己覆盖。";
}

}  // namespace app
