#include "apply/plan.hpp"

#include "apply/plan_files.hpp"
#include "apply/plan_guards.hpp"

namespace apply {

namespace {

// The planner of each kind of output.
core::Status planOne(const Env& env, const gen::CodexOutput& o, bool /*onboarding*/, Changes& out) {
  return planCodex(env, o, out);
}
core::Status planOne(const Env& env, const gen::ClaudeOutput& o, bool onboarding, Changes& out) {
  return planClaude(env, o, onboarding, out);
}
core::Status planOne(const Env& env, const gen::DesktopOutput& o, bool /*onboarding*/, Changes& out) {
  return planDesktop(env, o, out);
}
core::Status planOne(const Env& env, const gen::GeminiOutput& o, bool /*onboarding*/, Changes& out) {
  return planGemini(env, o, out);
}
core::Status planOne(const Env& env, const gen::AntigravityOutput& o, bool /*onboarding*/, Changes& out) {
  return planAntigravity(env, o, out);
}
core::Status planOne(const Env& env, const gen::PiOutput& o, bool /*onboarding*/, Changes& out) {
  return planPi(env, o, out);
}

}  // namespace

core::Result<std::vector<FileChange>> Plan(const Env& env, const std::vector<Output>& outputs,
                                           bool onboarding) {
  Changes out;
  core::Status ok;
  for (std::size_t kind = 0; ok && kind < std::variant_size_v<Output>; ++kind) {
    for (const Output& o : outputs) {
      if (!ok) break;
      if (o.index() != kind) continue;
      ok = std::visit([&](const auto& output) { return planOne(env, output, onboarding, out); }, o);
    }
  }
  if (!ok) return core::Fail(ok.error());
  for (FileChange& c : out) keepReadOnly(c);
  if (auto shared = refuseSharedFiles(out); !shared) return core::Fail(shared.error());
  return out;
}

}  // namespace apply
