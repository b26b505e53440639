// Planning Claude Desktop's four files: both deployment-mode configurations,
// the gateway profile and the library's list that selects it.
#include <functional>

#include "apply/plan_files.hpp"
#include "apply/plan_steps.hpp"
#include "merge/desktop_merge.hpp"

namespace apply {

core::Status planDesktop(const Env& env, const gen::DesktopOutput& desktop, Changes& out) {
  using MergeFn = std::function<core::Result<std::string>(std::string_view)>;
  struct Entry {
    std::string path;
    const char* label;
    MergeFn merge;
  };
  MergeFn mode = [](std::string_view text) { return merge::MergeDeploymentMode(text); };
  const Entry entries[] = {
      {env.DesktopConfigPath(), "桌面版主配置（切到第三方模式）", mode},
      {env.Desktop3pConfigPath(), "桌面版第三方模式配置", mode},
      {env.DesktopProfilePath(), "桌面版网关配置（quelto）",
       [&](std::string_view text) {
         return merge::MergeDesktopProfile(text, desktop.BaseURL, desktop.APIKey);
       }},
      {env.DesktopMetaPath(), "桌面版配置列表（选中 quelto）",
       [](std::string_view text) { return merge::MergeDesktopMeta(text, kDesktopProfileID, "quelto"); }},
  };
  for (const auto& e : entries) {
    // The fresh file is the merge applied to empty text; an error there still
    // leaves its (possibly empty) text to write.
    auto fresh = e.merge("");
    auto change = planMergeOrRewrite(
        newChange(e.path, e.label, "desktop"), fresh ? *fresh : std::string(),
        [&](std::string_view text) -> core::Result<merge::NotedText> {
          auto merged = e.merge(text);
          if (!merged) return core::Fail(merged.error());
          return merge::NotedText{std::move(*merged), {}};
        },
        noteParse);
    if (auto ok = append(std::move(change), out); !ok) return ok;
  }
  return {};
}

}  // namespace apply
