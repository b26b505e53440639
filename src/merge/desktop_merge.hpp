// Merges into Claude Desktop's files: the deployment mode of
// claude_desktop_config.json, the program's gateway profile in the
// configuration library, and the library's _meta.json that lists the
// profiles and names the applied one. Each keeps every member it does not
// own and the file's indentation unit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "merge/json_tree.hpp"

namespace merge {

/// Sets "deploymentMode" to "3p".
core::Result<std::string> MergeDeploymentMode(std::string_view text);

struct SeedMember {
  std::string name;
  JsonNode value;
};

/// The profile's default members, in order: coworkEgressAllowedHosts = ["*"]
/// and disableDeploymentModeChooser = true.
std::vector<SeedMember> desktopProfileSeed(JsonArena& arena);

/// Writes the four gateway members (key, "bearer", base URL, "gateway") and
/// drops the model list members. A new profile (no members yet) is seeded and
/// sorted by name; an existing one only gains the seed members it lacks.
core::Result<std::string> MergeDesktopProfile(std::string_view text, std::string_view baseURL,
                                              std::string_view apiKey);

/// Registers the profile `id` named `name` in "entries" (renaming an existing
/// entry in place, else appending one) and sets "appliedId" to `id`. An
/// "entries" that is not an array fails with "_meta.json 的 entries 不是数组".
core::Result<std::string> MergeDesktopMeta(std::string_view text, std::string_view id, std::string_view name);

}  // namespace merge
