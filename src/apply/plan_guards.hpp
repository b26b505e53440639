// Checks over the planned list that no single planner can make: files the
// user made read-only, and two changes that would write one file. Internal to
// planning.
#pragma once

#include <string>
#include <vector>

#include "apply/file_change.hpp"
#include "core/error.hpp"

namespace apply {

/// The note of a file left alone because it is read-only.
std::string noteReadOnly();

/// A change that would replace a read-only file becomes "skip" with
/// noteReadOnly(): the user marked it so on purpose, and a rename over it
/// would succeed all the same.
void keepReadOnly(FileChange& change);

/// Fails when two changes that write name one file (an override variable of
/// one client pointing at another's folder, or a link): each was merged into
/// the same present text, so writing both would silently drop one.
core::Status refuseSharedFiles(const std::vector<FileChange>& changes);

}  // namespace apply
