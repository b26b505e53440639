/*
 * Decides which clients to offer in two steps: the client table gives the group's list, then
 * isClientSupported strikes out those the key's restrictions refuse. The survivors keep the
 * table's order, and a list that ends up empty carries the reason to show.
 */
#include "setup/clients.hpp"

#include "clients/table.hpp"
#include "core/text.hpp"

namespace setup {

ClientList ClientsFor(std::string_view platform, bool confident) {
  if (!confident) return {{}, std::string(kUnsupportedGroup)};
  std::vector<std::string> offered = clients::ForGroup(platform);
  if (offered.empty()) return {{}, std::string(kUnsupportedGroup)};
  return {std::move(offered), ""};
}

ClientList ClientsForSupport(std::string_view platform, bool confident,
                             const std::optional<api::ClientSupport>& support) {
  ClientList all = ClientsFor(platform, confident);
  if (all.clients.empty() || !support) return all;
  ClientList kept;
  for (const auto& c : all.clients) {
    if (isClientSupported(c, support)) kept.clients.push_back(c);
  }
  if (kept.clients.empty()) kept.reason = std::string(kUnsupportedGroup);
  return kept;
}

std::optional<std::string> clientPresetKey(std::string_view client) {
  const clients::Client* row = clients::Find(client);
  if (!row || row->PresetKey.empty()) return std::nullopt;
  return std::string(row->PresetKey);
}

std::vector<std::string> clientBlockSignatures(std::string_view client) {
  const clients::Client* row = clients::Find(client);
  if (!row) return {};
  return {row->BlockSignatures.begin(), row->BlockSignatures.end()};
}

bool isClientSupported(std::string_view client, const std::optional<api::ClientSupport>& support) {
  // The tests run in a fixed order: the Claude Code restriction, then the allow-list, then the
  // block-list. With no restrictions at all, each client passes.
  if (!support) return true;
  bool claudeFamily = client == clients::kClaude || client == clients::kDesktop;
  if (support->ClaudeCodeOnly && !claudeFamily) return false;
  // An allow-list decides alone, and the block-list is not read after it. A custom list without
  // entries still counts as one and refuses every client.
  if (!support->AllowedClients.empty() || support->HasCustomAllowedClients) {
    auto preset = clientPresetKey(client);
    if (!preset) return false;
    for (const auto& entry : support->AllowedClients) {
      if (core::EqualFoldASCII(core::TrimSpace(entry), *preset)) return true;
    }
    return false;
  }
  if (support->BlockedClients.empty()) return true;
  auto signatures = clientBlockSignatures(client);
  for (const auto& raw : support->BlockedClients) {
    std::string entry = core::ToLowerASCII(core::TrimSpace(raw));
    // An empty text is found inside any string, so a blank entry would block each client that has
    // a signature.
    if (entry.empty()) continue;
    for (const auto& sig : signatures) {
      // Either text may contain the other: the entry "my-codex-fork" is longer than the signature
      // it hits. Only the entry is lower-cased here, so signatures are compared as the table
      // spells them.
      if (sig.find(entry) != std::string::npos || entry.find(sig) != std::string::npos) return false;
    }
  }
  return true;
}

}  // namespace setup
