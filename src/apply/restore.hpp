// Restoring: putting the configuration back as it was before the newest run
// that was not restored yet. Files the run replaced get their old bytes back,
// files it created are deleted, user variables are set back or removed; the
// backup is then marked, so the next restore goes one run further back.
#pragma once

#include <string>
#include <vector>

#include "apply/backup.hpp"
#include "apply/env.hpp"
#include "apply/manifest.hpp"
#include "core/error.hpp"

namespace apply {

/// Restores the newest unrestored backup and gives it with Restored set.
/// Errors: "没有可以恢复的备份"; "恢复失败：<problems>（备份在 DIR）" (the
/// backup stays unrestored and is offered again); "文件已恢复，但更新备份清单
/// 失败：..." when only marking it failed.
core::Result<Backup> Restore(const Env& env);

/// Undoes `entries` of the backup folder `dir`, last entry first, going on
/// after a problem. Broadcasts once when a variable was set or deleted. The
/// error lists every problem, joined with "；", in the order met.
core::Status restoreEntries(const Env& env, const std::string& dir,
                            const std::vector<ManifestEntry>& entries);

/// Sets Restored and rewrites the folder's "manifest.json".
core::Status markRestored(const std::string& dir, Manifest& manifest);

}  // namespace apply
