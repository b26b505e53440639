// The manifest of a backup folder: what one apply run changed, in the order
// it wrote, and whether the run has been put back since.
//
// Stored as "manifest.json" in the run's backup folder: two-space indentation,
// keys in a fixed order, <, > and & escaped as \u003c, \u003e and \u0026,
// other text as plain UTF-8, followed by one line feed. Restoring reads it
// back with an ordinary JSON parser that ignores unknown keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "apply/file_change.hpp"
#include "core/error.hpp"
#include "core/time.hpp"
#include "platform/file_writes.hpp"

namespace apply {

/// The EnvType of a variable that was stored as an expandable string.
inline constexpr std::string_view kExpandableEnvType = "REG_EXPAND_SZ";

struct ManifestEntry {
  ChangeKind Kind = ChangeKind::File;
  /// The variable's name for an Env entry.
  std::string EnvName;
  /// The file's path, or the display path of a variable.
  std::string Path;
  std::string Label;
  /// Something existed before the run, so a backup copy was made.
  bool Existed = false;
  /// File name of the backup copy inside the folder; set exactly when Existed.
  std::string Backup;
  /// SHA-256 (hex) of the bytes the run wrote, so that a restore can tell a
  /// later edit; empty in manifests of older versions (unknown).
  std::string Sha256;
  /// For an Env entry whose previous value was an expandable string:
  /// kExpandableEnvType. Empty for a plain one, and in older manifests.
  std::string EnvType;

  bool operator==(const ManifestEntry&) const = default;
};

struct Manifest {
  /// The moment of the run; the zero time point when the stored text has no
  /// readable time.
  core::TimePoint CreatedAt{};
  std::string AppVersion;
  /// True once the run has been put back, by a restore or by the undo of a failed run.
  bool Restored = false;
  std::vector<ManifestEntry> Entries;

  bool operator==(const Manifest&) const = default;
};

/// The manifest's text exactly as stored (ending with a line feed). Invalid
/// UTF-8 in a text becomes U+FFFD.
std::string ManifestJSON(const Manifest& manifest);

/// Reads a manifest from its JSON text. Unknown keys are ignored; a text that
/// is not JSON, not an object, or holds a member of the wrong type is an error.
/// A "created_at" that is not a readable time leaves CreatedAt zero.
core::Result<Manifest> ParseManifest(std::string_view text);

/// Writes "manifest.json" into `dir` atomically.
core::Status writeManifest(const platform::FileWrites& fs, const std::string& dir, const Manifest& manifest);

/// The JSON form inside other records (for example the restored backup), with
/// the same keys and order as the stored file.
void to_json(nlohmann::ordered_json& j, const Manifest& manifest);
void to_json(nlohmann::ordered_json& j, const ManifestEntry& entry);

}  // namespace apply
