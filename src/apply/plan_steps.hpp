// The building blocks every file planner shares: reading the present file,
// finishing the new text, and the three ways a file's change comes about
// (merge or rewrite, merge or skip, whole replacement). Internal to planning.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "apply/file_change.hpp"
#include "core/error.hpp"
#include "merge/json_settings.hpp"
#include "merge/noted_text.hpp"
#include "merge/text_edit.hpp"

namespace apply {

/// What a file holds now.
struct Present {
  bool exists = false;
  std::string bytes;
};

/// Reads a file whole. A missing file is not an error; any other failure is
/// "读取 <path> 失败：<reason>".
core::Result<Present> readExisting(const std::string& path);

/// Sets After from `text`: a final line feed added when missing, encoded as
/// UTF-8 without a byte-order mark, CR LF line ends when `crlf`. A file whose
/// new bytes equal the present ones becomes "unchanged". A text that needs
/// neither is moved into After as it is.
void finish(std::string text, bool crlf, FileChange& change);
void finish(std::string_view text, bool crlf, FileChange& change);

/// Appends a planned change, or passes on its error.
core::Status append(core::Result<FileChange> change, std::vector<FileChange>& out);

/// A change for `path` with its label and client, not yet planned.
FileChange newChange(const std::string& path, std::string_view label, std::string_view client);

/// A merge that may add notes.
using NotedMergeFn = std::function<core::Result<merge::NotedText>(std::string_view text)>;

/// Merge or rewrite: a missing file is created from `fresh`; a file that does
/// not decode, or whose merge fails, is rewritten whole from `fresh` with a
/// note (`failNote` of the merge error); otherwise the merged text.
core::Result<FileChange> planMergeOrRewrite(FileChange change, const std::string& fresh,
                                            const NotedMergeFn& merge,
                                            const std::function<std::string(const core::Error&)>& failNote);

/// A merge that reports whether it changed anything: its whole new text, or
/// the new text as edits of the text given to it (a large file then keeps
/// its unchanged parts where they are, in Before's buffer).
struct ChangedMerge {
  std::variant<merge::ChangedText, merge::EditedText> result;
  /// Set when the merge declines: the file belongs to someone else's setup.
  std::optional<std::string> declineNote;
};
using ChangedMergeFn = std::function<core::Result<ChangedMerge>(std::string_view text)>;

/// The notes of a merge-or-skip file.
struct SkipNotes {
  std::string encoding;
  std::string parse;
  bool bomNote = true;  ///< add the BOM note when a marked file is merged
};

/// Merge or skip: these files hold much that must not be lost, so a file that
/// does not decode or parse is left alone with a note.
core::Result<FileChange> planMergeOrSkip(FileChange change, const ChangedMergeFn& merge,
                                         const SkipNotes& notes);

/// Whole replacement with LF line ends: "create" or "replace".
core::Result<FileChange> planWhole(const std::string& path, std::string_view label, std::string_view client,
                                   std::string_view content);

/// The notes shared by several files.
std::string noteEncoding();
std::string noteBOM();
std::string noteParse(const core::Error& err);

}  // namespace apply
