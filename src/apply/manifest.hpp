// The manifest of a backup folder: what one apply run changed, in the order
// it wrote, and whether the run has been put back since.
//
// Stored as "manifest.json" in the run's backup folder: two-space indentation,
// keys in a fixed order, <, > and & escaped as \u003c, \u003e and \u0026,
// other text as plain UTF-8, followed by one line feed. Restoring reads it
// back with an ordinary JSON parser that ignores unknown keys.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "apply/file_change.hpp"
#include "core/error.hpp"

namespace apply {

using TimePoint = std::chrono::system_clock::time_point;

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

  bool operator==(const ManifestEntry&) const = default;
};

struct Manifest {
  /// The moment of the run; the zero time point when the stored text has no
  /// readable time.
  TimePoint CreatedAt{};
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
core::Status writeManifest(const std::string& dir, const Manifest& manifest);

/// The JSON form inside other records (for example the restored backup), with
/// the same keys and order as the stored file.
void to_json(nlohmann::ordered_json& j, const Manifest& manifest);
void to_json(nlohmann::ordered_json& j, const ManifestEntry& entry);

/// A moment in RFC 3339 form with the given zone offset (seconds east of UTC)
/// and up to nine fraction digits, trailing zeros dropped, for example
/// 2025-03-01T14:05:09.1234567+08:00; a zero offset is written "Z".
std::string FormatRFC3339(TimePoint t, int offsetSeconds);
/// The same in the local time zone of this computer.
std::string FormatRFC3339Local(TimePoint t);
/// Reads the RFC 3339 form back (either offset form, any number of fraction digits).
core::Result<TimePoint> ParseRFC3339(std::string_view text);

/// Local calendar time of a moment.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  /// Seconds east of UTC in force at that moment.
  int offsetSeconds = 0;
};
LocalTime ToLocalTime(TimePoint t);
/// The moment a local calendar time stands for (offsetSeconds is not used;
/// in a repeated hour the C library picks one of the two). Nothing when the
/// C library cannot convert it.
std::optional<TimePoint> FromLocalTime(const LocalTime& t);

/// "2025-03-01 14:05:09": the moment in local time, as messages show times.
std::string FormatLocalDateTime(TimePoint t);

}  // namespace apply
