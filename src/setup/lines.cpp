// The two lines, their options for a key, and the line questions of the wizard.
#include "setup/lines.hpp"

#include <map>

#include <nlohmann/json.hpp>

#include "core/settings.hpp"
#include "core/text.hpp"

namespace setup {

// The time-outs and the grace period keep the defaults of the struct. The keys "cn" and "default"
// are compared literally by serverLineKey, the pricing text and Identify's selection, so they must
// change together or not at all.
Lines DefaultLines() {
  const core::Settings& s = core::GetSettings();
  Lines lines;
  lines.CN = api::Line{"cn", "国内专线", s.cnBaseURL};
  lines.Default = api::Line{"default", "默认线路", s.defaultBaseURL};
  return lines;
}

std::string serverLineKey(std::string_view lineKey) {
  return lineKey == "default" ? "global" : "cn";
}

namespace {

using LineIndex = std::map<std::string, api::AccessLine, std::less<>>;

// A null index means the usage answer gave no line list. An index without an entry for this line
// means the service listed its lines and left this one out, which counts as denied.
LineOption optionFor(const api::Line& line, const api::LineProbe& probe, const LineIndex* index) {
  LineOption o;
  o.Line = line;
  o.Probe = probe;
  const api::AccessLine* entry = nullptr;
  if (index != nullptr) {
    auto it = index->find(serverLineKey(line.Key));
    if (it != index->end()) entry = &it->second;
  }
  // A successful probe wins over the list: a line that answered is "ok" even if the service did
  // not list it.
  if (probe.OK) {
    o.State = kLineOK;
  } else if (probe.Code == "ACCESS_LINE_NOT_ALLOWED" || (index != nullptr && entry == nullptr)) {
    o.State = kLineDenied;
  } else {
    o.State = kLineDown;
  }
  if (entry != nullptr) {
    o.Markup = setup::Markup{entry->TokenMarkup, entry->PerRequestMarkup};
    std::string_view name = core::TrimSpace(entry->Name);
    // Only the domestic line takes the service's name, and a blank one keeps the built-in name.
    if (line.Key == "cn" && !name.empty()) o.Line.Name = std::string(name);
  }
  return o;
}

}  // namespace

std::vector<LineOption> buildLineOptions(const std::optional<api::Usage>& usage, const Lines& lines,
                                         const std::array<api::LineProbe, 2>& probes) {
  LineIndex index;
  // An empty list counts as no list; otherwise every line whose probe failed would be reported as
  // denied instead of down.
  bool indexed = usage && !usage->AccessLines.empty();
  if (indexed) {
    for (const api::AccessLine& entry : usage->AccessLines) {
      // Keys are trimmed before use, and when two entries share a key the later one replaces the
      // earlier.
      index.insert_or_assign(std::string(core::TrimSpace(entry.Key)), entry);
    }
  }
  const LineIndex* idx = indexed ? &index : nullptr;
  return {optionFor(lines.Default, probes[0], idx), optionFor(lines.CN, probes[1], idx)};
}

bool LineSet::LineChoice() const {
  int ok = 0;
  int down = 0;
  for (const LineOption& o : Lines) {
    if (o.State == kLineOK) ++ok;
    if (o.State == kLineDown) ++down;
  }
  // One line ok and the other denied is no choice, since the denied one cannot become usable by
  // trying again. Two lines down is none either.
  return ok == 2 || (ok == 1 && down == 1);
}

std::string LineSet::LineNote() const {
  if (LineChoice()) return "";
  // PickLine succeeds only for an "ok" line, so a failed identification, with Selected empty,
  // gives no note.
  auto picked = PickLine(Selected);
  if (picked && picked->Line.Key == "cn") return "这个 Key 所在的分组只能通过" + picked->Line.Name + "使用。";
  return "";
}

core::Result<LineOption> LineSet::PickLine(std::string_view key) const {
  if (key.empty()) return core::Fail("请选择接入线路");
  for (const LineOption& o : Lines) {
    if (o.Line.Key != key) continue;
    if (o.State == kLineOK) return o;
    if (o.State == kLineDenied) {
      return core::Fail(core::Sprintf("这个 Key 所在的分组不能用%s，请换一条线路", o.Line.Name.c_str()));
    }
    return core::Fail(core::Sprintf("这台电脑现在连不上%s，请换一条线路或重新识别", o.Line.Name.c_str()));
  }
  // The length is passed explicitly because a string_view need not end in a null character.
  return core::Fail(core::Sprintf("没有这条线路：%.*s", static_cast<int>(key.size()), key.data()));
}

void to_json(nlohmann::json& j, const Markup& m) {
  j = {{"token", m.Token}, {"per_request", m.PerRequest}};
}

void to_json(nlohmann::json& j, const LineOption& o) {
  j = nlohmann::json::object();
  j["line"] = o.Line;
  j["state"] = o.State;
  j["probe"] = o.Probe;
  if (o.Markup) j["markup"] = *o.Markup;
}

}  // namespace setup
