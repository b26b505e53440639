/*
 * Turns a file's present bytes and a new or merged text into a FileChange, without writing
 * anything to disk. The planners read the file into Existed and Before, choose a Mode, and pass
 * the text on to be finished into After. The Mode has to be set before that step, which may still
 * lower it to Unchanged. The two merge planners part ways on a file they cannot understand: one
 * replaces it whole, the other leaves it alone. A merge given as edits can take a shorter path in
 * which After shares Before's buffer.
 */
#include "apply/plan_steps.hpp"

#include "merge/text_encoding.hpp"
#include "platform/files.hpp"

namespace apply {

core::Result<Present> readExisting(const std::string& path) {
  auto bytes = platform::ReadFile(path);
  if (bytes) return Present{true, std::move(*bytes)};
  // Present{} says "no file" with empty bytes, which keeps a missing file apart from an empty one,
  // where exists is true.
  if (bytes.error().HasKind(core::ErrorKind::NotFound)) return Present{};
  return core::Fail(core::Error::Wrap("读取 " + path + " 失败：", bytes.error()));
}

void finish(std::string text, bool crlf, FileChange& change) {
  // EnsureTrailingNewline and Encode, without their copies when they would
  // change nothing.
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  // Encoding also runs for LF output when the text holds a CR LF, so that mixed line ends come out
  // alike.
  if (crlf || text.find("\r\n") != std::string::npos) text = merge::Encode(text, crlf);
  change.After = std::move(text);
  // Existed is tested too: an empty new file equals the empty Before of a missing one, yet it
  // still has to be created.
  if (change.Existed && change.After == change.Before) change.Mode = Mode::Unchanged;
}

void finish(std::string_view text, bool crlf, FileChange& change) {
  finish(std::string(text), crlf, change);
}

core::Status append(core::Result<FileChange> change, std::vector<FileChange>& out) {
  if (!change) return core::Fail(change.error());
  out.push_back(std::move(*change));
  return {};
}

FileChange newChange(const std::string& path, std::string_view label, std::string_view client) {
  FileChange c;
  c.Path = path;
  c.Label = std::string(label);
  c.Client = std::string(client);
  return c;
}

std::string noteEncoding() {
  return "原文件编码无法识别，已整份重写（原文件已备份）";
}
std::string noteBOM() {
  return "原文件带 BOM/UTF-16 编码，已转为 UTF-8 无 BOM";
}
std::string noteParse(const core::Error& err) {
  return "原文件无法解析（" + err.Message() + "），已整份重写（原文件已备份）";
}

namespace {

// Works for both alternatives because each has a `changed` member.
bool changed(const ChangedMerge& merged) {
  return std::visit([](const auto& result) { return result.changed; }, merged.result);
}

// The new text of a merge, made whole.
std::string mergedText(std::string_view text, ChangedMerge& merged) {
  // Edits need the very text the merge was given, or their positions would be off. The other
  // alternative is moved out, so its text is gone afterwards.
  if (const auto* edited = std::get_if<merge::EditedText>(&merged.result)) {
    return merge::applyEdits(text, edited->edits);
  }
  return std::move(std::get<merge::ChangedText>(merged.result).text);
}

// After as the present bytes with the merge's edits, sharing Before's buffer
// for every unchanged part: no copy of a large file. Only where that gives
// what finish would: a text decoded in place, LF line ends and no carriage
// return anywhere (so encoding changes nothing), a final line feed added.
bool finishInPlace(const merge::DecodedView& decoded, std::string_view before, const merge::TextEdits& edits,
                   FileChange& change) {
  // Each of these would make the decoded text differ from a plain slice of Before, or would need
  // its line ends converted. Returning here leaves `change` untouched, so the caller can go on to
  // finish.
  if (!decoded.inPlace || decoded.usesCRLF || decoded.hasCR) return false;
  for (const merge::TextEdit& e : edits) {
    if (e.insert.find('\r') != std::string::npos) return false;
  }
  // The decoded text starts after a byte-order mark, so with a three-byte UTF-8 mark the offset is
  // 3 and the slices leave the mark out.
  const size_t offset = static_cast<size_t>(decoded.text.data() - before.data());
  core::Bytes after;
  size_t pos = 0;
  for (const merge::TextEdit& e : edits) {
    // Edits must be in ascending order and not overlap. For "abcdef" with one edit from 2 to 3
    // inserting "X": slice 0 to 2, then "X", then the tail from 3, giving "abXdef".
    after.append(change.Before.slice(offset + pos, offset + e.from));
    after.append(core::Bytes(e.insert));
    pos = e.to;
  }
  after.append(change.Before.slice(offset + pos, offset + decoded.text.size()));
  // Looks at the last byte through a slice, so the pieces need not be joined.
  if (!after.empty() && after.slice(after.size() - 1, after.size()) != "\n") after.append(core::Bytes("\n"));
  change.After = std::move(after);
  if (change.After == change.Before) change.Mode = Mode::Unchanged;
  return true;
}

// Reads the change's file into Existed and Before.
core::Status readInto(FileChange& change) {
  auto present = readExisting(change.Path);
  if (!present) return core::Fail(present.error());
  change.Existed = present->exists;
  change.Before = std::move(present->bytes);
  return {};
}

}  // namespace

core::Result<FileChange> planMergeOrRewrite(FileChange change, const std::string& fresh,
                                            const NotedMergeFn& merge,
                                            const std::function<std::string(const core::Error&)>& failNote) {
  if (auto ok = readInto(change); !ok) return core::Fail(ok.error());
  if (!change.Existed) {
    change.Mode = Mode::Create;
    finish(fresh, false, change);
    return change;
  }
  // Both strings must outlive `decoded`, whose text may point into them.
  std::string flat;
  std::string scratch;
  auto decoded = merge::DecodeView(change.Before.view(flat), scratch);
  if (decoded.error) {
    change.Mode = Mode::Rewrite;
    change.Notes.push_back(noteEncoding());
    finish(fresh, false, change);
    return change;
  }
  // A marked file cannot end up unchanged, since After is written without the mark.
  if (decoded.hadBOM) change.Notes.push_back(noteBOM());
  auto merged = merge(decoded.text);
  if (!merged) {
    change.Mode = Mode::Rewrite;
    change.Notes.push_back(failNote(merged.error()));
    // The text did decode, so its line ends are known and kept; after a failed decoding above, LF
    // is used.
    finish(fresh, decoded.usesCRLF, change);
    return change;
  }
  change.Mode = Mode::Merge;
  for (auto& n : merged->notes) change.Notes.push_back(std::move(n));
  finish(std::move(merged->text), decoded.usesCRLF, change);
  return change;
}

core::Result<FileChange> planMergeOrSkip(FileChange change, const ChangedMergeFn& merge,
                                         const SkipNotes& notes) {
  if (auto ok = readInto(change); !ok) return core::Fail(ok.error());
  if (!change.Existed) {
    change.Mode = Mode::Create;
    auto fresh = merge("");
    // A merge that fails on empty text still creates the file, with empty content.
    finish(fresh ? mergedText("", *fresh) : std::string(), false, change);
    return change;
  }
  std::string flat;
  std::string scratch;
  const std::string_view before = change.Before.view(flat);
  auto decoded = merge::DecodeView(before, scratch);
  if (decoded.error) {
    change.Mode = Mode::Skip;
    change.Notes.push_back(notes.encoding);
    return change;
  }
  auto merged = merge(decoded.text);
  if (!merged) {
    change.Mode = Mode::Skip;
    change.Notes.push_back(notes.parse);
    return change;
  }
  // Comes before the test for changes, so a declined file is reported as skipped with its note
  // even if the merge had nothing to change.
  if (merged->declineNote) {
    change.Mode = Mode::Skip;
    change.Notes.push_back(*merged->declineNote);
    return change;
  }
  if (!changed(*merged)) {
    change.Mode = Mode::Unchanged;
    // Takes the merge's word instead of comparing bytes, so a file that merely lacks a final line
    // feed, or has a mark, is not rewritten for that.
    change.After = change.Before;
    return change;
  }
  change.Mode = Mode::Merge;
  if (notes.bomNote && decoded.hadBOM) change.Notes.push_back(noteBOM());
  const auto* edited = std::get_if<merge::EditedText>(&merged->result);
  if (edited && finishInPlace(decoded, before, edited->edits, change)) return change;
  finish(mergedText(decoded.text, *merged), decoded.usesCRLF, change);
  return change;
}

core::Result<FileChange> planWhole(const std::string& path, std::string_view label, std::string_view client,
                                   std::string_view content) {
  // The present text is neither decoded nor merged; its bytes serve as Before and for the
  // comparison in finish.
  FileChange change = newChange(path, label, client);
  if (auto ok = readInto(change); !ok) return core::Fail(ok.error());
  change.Mode = change.Existed ? Mode::Replace : Mode::Create;
  finish(content, false, change);
  return change;
}

}  // namespace apply
