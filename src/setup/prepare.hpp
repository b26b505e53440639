// Preparation: the user's choice becomes everything that will be written.
//
// Prepare checks the choice against the group's clients and the Gemini model
// rules, downloads the Codex model catalog when Codex is picked (unless one is
// given), runs the generators in a fixed order and hands their outputs to the
// planner. Nothing is written here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "apply/env.hpp"
#include "apply/file_change.hpp"
#include "apply/plan.hpp"
#include "core/context.hpp"
#include "core/error.hpp"
#include "gen/antigravity.hpp"
#include "gen/catalog.hpp"
#include "gen/claude.hpp"
#include "gen/codex.hpp"
#include "gen/gemini.hpp"
#include "gen/pi.hpp"
#include "gen/platform.hpp"

namespace setup {

struct Choice {
  std::string Key;  ///< normalised
  gen::Platform Platform;
  std::string BaseURL;
  std::vector<gen::Client> Clients;  ///< in the user's order
  bool Onboarding = false;
  /// A catalog at hand (read from a file offline); absent: download it.
  std::optional<gen::Catalog> Catalog;
  std::string GeminiModel;
  /// The key's chat-capable Gemini models; absent (not merely empty) when unknown.
  std::optional<std::vector<std::string>> GeminiModels;

  bool Has(std::string_view client) const;
  /// A Gemini group with a client picked that takes the default model
  /// (Gemini CLI, Codex, pi): the choice needs GeminiModel.
  bool NeedsGeminiModel() const;
};

struct Prepared {
  setup::Choice Choice;
  /// One output per picked client, in the order they were generated.
  std::vector<apply::Output> Outputs;
  std::optional<gen::Catalog> CodexCatalog;
  std::vector<apply::FileChange> Changes;

  /// The output of kind T (gen::CodexOutput, ...), or nullptr when its
  /// client was not picked.
  template <class T>
  const T* Output() const {
    return apply::FindOutput<T>(Outputs);
  }
};

/// Prepares a plan. `client` is used only to download the catalog and may be
/// null when the choice carries one (or Codex is not picked). Every failure is
/// one error with a sentence for the user and no partial result.
core::Result<Prepared> Prepare(const core::Context& ctx, const api::Client* client, const apply::Env& env,
                               const Choice& choice);

/// The Gemini model checks; nullopt when the choice passes.
std::optional<core::Error> checkGeminiChoice(const Choice& choice);

}  // namespace setup
