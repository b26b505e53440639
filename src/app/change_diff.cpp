// ChangeDiff: what one prepared change will write, as the wizard shows it
// under "查看改动". The key is masked as in the printed plan (and whatever
// else looks like a secret, MaskSecrets), and texts are cut at the same
// lengths. CopyChangeValue: a variable's whole setting for
// the clipboard.
#include <algorithm>

#include "api/key_text.hpp"
#include "app/app.hpp"
#include "app/line_diff.hpp"
#include "app/mask_secrets.hpp"
#include "core/text.hpp"
#include "gen/antigravity.hpp"

namespace app {

namespace {

constexpr size_t kCatalogShown = 600;
constexpr size_t kTextShown = 64 * 1024;
// One diff line is cut at this length (a file may be one long line).
constexpr size_t kLineShown = 2000;

// `text` without a character cut in two at `cut`.
std::string cutAt(std::string text, size_t cut) {
  if (text.size() <= cut) return text;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

// The first `shown` bytes of `bytes` with the key masked. Masking comes
// first, on a head long enough to hold every form of a key that begins
// before the cut, so no part of a key shows in clear.
std::string maskedText(const core::Bytes& bytes, std::string_view key, size_t shown, bool& cut) {
  if (bytes.size() <= shown) return MaskSecretLines(api::Scrub(bytes.str(), key));
  cut = true;
  std::string head = cutAt(MaskSecretLines(api::Scrub(bytes.prefix(shown + 6 * key.size() + 8), key)), shown);
  return head + "\n…（共 " + std::to_string(bytes.size()) + " 字节，省略）\n";
}

std::vector<DiffLineView> diffLines(const std::string& before, const std::string& after, std::string_view key,
                                    bool& cut) {
  std::vector<DiffLineView> out;
  size_t total = 0;
  for (const DiffLine& l : LineDiff(before, after)) {
    if (total > kTextShown) {
      cut = true;
      out.push_back({"~", "…（后面的改动太长，省略）"});
      break;
    }
    if (l.op == '~') {
      out.push_back({"~", core::Sprintf("…（%d 行没有改动）", static_cast<int>(l.count))});
      continue;
    }
    std::string text = MaskSecrets(api::Scrub(l.text, key));
    if (text.size() > kLineShown) {
      cut = true;
      text = cutAt(std::move(text), kLineShown) + "…";
    }
    total += text.size();
    out.push_back({std::string(1, l.op), std::move(text)});
  }
  return out;
}

}  // namespace

ChangeDiffView App::ChangeDiff(int index) {
  std::lock_guard lock(mu_);
  ChangeDiffView view;
  if (!prepared_) {
    view.error = "请先生成配置";
    return view;
  }
  if (index < 0 || static_cast<size_t>(index) >= prepared_->Changes.size()) {
    view.error = "没有这一项改动";
    return view;
  }
  const apply::FileChange& c = prepared_->Changes[static_cast<size_t>(index)];
  view.ok = true;
  view.path = api::Scrub(c.Path, key_);
  view.label = c.Label;
  view.mode = std::string(apply::ModeName(c.Mode));
  if (!c.Writes()) return view;
  const size_t shown = c.Label == "Codex 模型目录" ? kCatalogShown : kTextShown;
  if (c.Kind == apply::ChangeKind::Env) {
    if (c.Existed) view.before = MaskSecrets(api::Scrub(c.EnvName + "=" + c.Before.str(), key_));
    view.after = MaskSecrets(api::Scrub(c.EnvName + "=" + c.After.str(), key_));
    return view;
  }
  switch (c.Mode) {
    case apply::Mode::Merge:
      view.lines = diffLines(c.Before.str(), c.After.str(), key_, view.cut);
      break;
    case apply::Mode::Replace:
    case apply::Mode::Rewrite:
      view.before = maskedText(c.Before, key_, shown, view.cut);
      view.after = maskedText(c.After, key_, shown, view.cut);
      break;
    default:
      view.after = maskedText(c.After, key_, shown, view.cut);
      break;
  }
  return view;
}

core::Status App::CopyChangeValue(int index) {
  std::string assignment;
  {
    std::lock_guard lock(mu_);
    if (!prepared_ || index < 0 || static_cast<size_t>(index) >= prepared_->Changes.size()) {
      return core::Fail("复制失败：没有这一项设置");
    }
    const apply::FileChange& c = prepared_->Changes[static_cast<size_t>(index)];
    const auto* antigravity = prepared_->Output<gen::AntigravityOutput>();
    if (c.Kind != apply::ChangeKind::Env || !antigravity) return core::Fail("复制失败：这一项不是环境变量");
    for (const auto& kv : antigravity->Env) {
      if (kv.Key == c.EnvName) assignment = kv.Key + "=" + kv.Value;
    }
    if (assignment.empty()) return core::Fail("复制失败：没有这一项设置");
  }
  return CopyText(assignment);
}

}  // namespace app
