// Which clients a group may configure, and how the key's client restrictions
// (allow-list, block-list, Claude Code only) narrow them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "gen/platform.hpp"

namespace setup {

/// The sentence given when a group cannot be configured.
inline constexpr std::string_view kUnsupportedGroup = "这个 Key 所在的分组暂不支持一键配置，请联系客服";

/// The clients a group may configure, before the key's restrictions.
struct ClientList {
  std::vector<gen::Client> clients;
  std::string reason;  ///< why none, or empty
};

/// The clients the table of clients offers for `platform`, in the group's
/// order; none (with kUnsupportedGroup as the reason) when the platform is
/// not confident or offers none.
ClientList ClientsFor(std::string_view platform, bool confident);
/// ClientsFor narrowed by the key's client restrictions (when there are any).
ClientList ClientsForSupport(std::string_view platform, bool confident,
                             const std::optional<api::ClientSupport>& support);
bool isClientSupported(std::string_view client, const std::optional<api::ClientSupport>& support);
/// The client's name in the service's allow-list; nullopt for pi.
std::optional<std::string> clientPresetKey(std::string_view client);
/// The texts a block-list entry is matched against.
std::vector<std::string> clientBlockSignatures(std::string_view client);

}  // namespace setup
