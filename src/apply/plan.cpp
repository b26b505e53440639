/*
 * Runs the client planners one after another over a single shared list, then passes the finished
 * list through two guards. The read-only guard can turn a write into a skip, and the shared-file
 * guard looks only at changes that still write, so it has to run second. Two clients naming one
 * read-only file therefore end as two skips, not as an error.
 */
#include "apply/plan.hpp"

#include "apply/plan_files.hpp"
#include "apply/plan_guards.hpp"

namespace apply {

core::Result<std::vector<FileChange>> Plan(const Env& env, const std::optional<gen::CodexOutput>& codex,
                                           const std::optional<gen::ClaudeOutput>& claude,
                                           const std::optional<gen::DesktopOutput>& desktop, bool onboarding,
                                           const std::optional<gen::GeminiOutput>& gemini,
                                           const std::optional<gen::AntigravityOutput>& antigravity,
                                           const std::optional<gen::PiOutput>& pi) {
  Changes out;
  core::Status ok;
  // Once ok holds an error the later conditions are false, so the first failure is returned and
  // the changes gathered so far are dropped.
  if (ok && codex) ok = planCodex(env, *codex, out);
  if (ok && claude) ok = planClaude(env, *claude, onboarding, out);
  if (ok && desktop) ok = planDesktop(env, *desktop, out);
  if (ok && gemini) ok = planGemini(env, *gemini, out);
  if (ok && antigravity) ok = planAntigravity(env, *antigravity, out);
  if (ok && pi) ok = planPi(env, *pi, out);
  if (!ok) return core::Fail(ok.error());
  for (FileChange& c : out) keepReadOnly(c);
  if (auto shared = refuseSharedFiles(out); !shared) return core::Fail(shared.error());
  return out;
}

}  // namespace apply
