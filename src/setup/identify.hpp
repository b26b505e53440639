// Identifying a key: from one pasted key, everything the later steps need.
//
// Identify probes both access lines, reads the key's usage answer on the first
// working line, selects a line, takes that line's model list, settles the
// group's platform (stated by the service, else inferred from the models) and
// decides which clients may be configured, and if none, why not. The result
// is a plain value kept by the window and the command line.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/client.hpp"
#include "api/probe.hpp"
#include "api/records.hpp"
#include "core/context.hpp"
#include "core/error.hpp"
#include "gen/platform.hpp"
#include "setup/clients.hpp"
#include "setup/lines.hpp"

namespace setup {

/// What identification learned. The line options and the selected line come
/// from LineSet, which also answers LineChoice, LineNote and PickLine.
struct Identity : LineSet {
  std::optional<api::Usage> Usage;
  std::vector<api::LineProbe> Probes;  ///< default line first
  std::vector<std::string> Models;     ///< seen on the selected line
  gen::Platform Platform;              ///< empty when unknown
  bool Confident = false;
  bool PlatformFromServer = false;
  std::map<gen::Platform, int> Counts;
  std::vector<gen::Client> Clients;
  std::string UnsupportedReason;
  std::vector<std::string> Warnings;
  std::vector<std::string> GeminiModels;
  std::string GeminiDefault;

  /// One line: what the platform decision rests on.
  std::string InferenceBasis() const;
  /// The Gemini CLI model decision; empty unless the platform is "gemini".
  std::string GeminiBasis() const;
};

/// Identification failed because no line worked; the probes are kept so the
/// caller can still show both lines' outcomes. Carried as the detail of the
/// returned core::Error, whose message is Message.
struct IdentifyError {
  std::string Message;
  std::vector<api::LineProbe> Probes;
};

/// The outcome of Identify: an identity (possibly holding only the probes)
/// and, when identification failed, the error.
struct IdentifyOutcome {
  std::optional<Identity> identity;
  std::optional<core::Error> error;
};

/// Identifies a normalised key on `lines` (normally DefaultLines()). When both
/// lines fail the outcome holds an identity with only the probes together
/// with an error carrying an IdentifyError. An empty key fails at once with
/// "请先粘贴 Key" and no identity.
IdentifyOutcome Identify(const core::Context& ctx, const api::Client& client, std::string_view key,
                         const Lines& lines);

/// The sentence given when a Gemini group has no model Gemini CLI can chat with.
inline constexpr std::string_view kNoGeminiChatModel =
    "这个 Key 所在的分组没有可用于对话的模型，不能配置 Gemini CLI";

/// JSON form: "usage", "counts", "platform_from_server", "unsupported_reason",
/// "warnings", "gemini_models" and "gemini_default" are left out when empty.
void to_json(nlohmann::json& j, const Identity& id);
/// The usage answer as the service spells it, absent members left out.
void usageJSON(nlohmann::json& j, const api::Usage& usage);

}  // namespace setup
