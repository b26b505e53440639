#include "apply/plan_steps.hpp"

#include "merge/text_encoding.hpp"
#include "platform/files.hpp"

namespace apply {

core::Result<Present> readExisting(const std::string& path) {
  auto bytes = platform::ReadFile(path);
  if (bytes) return Present{true, std::move(*bytes)};
  if (bytes.error().HasKind(core::ErrorKind::NotFound)) return Present{};
  return core::Fail(core::Error::Wrap("读取 " + path + " 失败：", bytes.error()));
}

void finish(std::string_view text, bool crlf, FileChange& change) {
  change.After = merge::Encode(merge::EnsureTrailingNewline(text), crlf);
  if (change.Existed && change.After == change.Before) change.Mode = Mode::Unchanged;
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

std::string noteEncoding() { return "原文件编码无法识别，已整份重写（原文件已备份）"; }
std::string noteBOM() { return "原文件带 BOM/UTF-16 编码，已转为 UTF-8 无 BOM"; }
std::string noteParse(const core::Error& err) {
  return "原文件无法解析（" + err.Message() + "），已整份重写（原文件已备份）";
}

namespace {

// Reads the change's file into Existed and Before.
core::Status readInto(FileChange& change) {
  auto present = readExisting(change.Path);
  if (!present) return core::Fail(present.error());
  change.Existed = present->exists;
  change.Before = std::move(present->bytes);
  return {};
}

}  // namespace

core::Result<FileChange> planMergeOrRewrite(FileChange change, const std::string& fresh, const NotedMergeFn& merge,
                                            const std::function<std::string(const core::Error&)>& failNote) {
  if (auto ok = readInto(change); !ok) return core::Fail(ok.error());
  if (!change.Existed) {
    change.Mode = Mode::Create;
    finish(fresh, false, change);
    return change;
  }
  auto decoded = merge::Decode(change.Before);
  if (decoded.error) {
    change.Mode = Mode::Rewrite;
    change.Notes.push_back(noteEncoding());
    finish(fresh, false, change);
    return change;
  }
  if (decoded.hadBOM) change.Notes.push_back(noteBOM());
  auto merged = merge(decoded.text);
  if (!merged) {
    change.Mode = Mode::Rewrite;
    change.Notes.push_back(failNote(merged.error()));
    finish(fresh, decoded.usesCRLF, change);
    return change;
  }
  change.Mode = Mode::Merge;
  for (auto& n : merged->notes) change.Notes.push_back(std::move(n));
  finish(merged->text, decoded.usesCRLF, change);
  return change;
}

core::Result<FileChange> planMergeOrSkip(FileChange change, const ChangedMergeFn& merge, const SkipNotes& notes) {
  if (auto ok = readInto(change); !ok) return core::Fail(ok.error());
  if (!change.Existed) {
    change.Mode = Mode::Create;
    auto fresh = merge("");
    finish(fresh ? fresh->text : std::string(), false, change);
    return change;
  }
  auto decoded = merge::Decode(change.Before);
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
  if (merged->declineNote) {
    change.Mode = Mode::Skip;
    change.Notes.push_back(*merged->declineNote);
    return change;
  }
  if (!merged->changed) {
    change.Mode = Mode::Unchanged;
    change.After = change.Before;
    return change;
  }
  change.Mode = Mode::Merge;
  if (notes.bomNote && decoded.hadBOM) change.Notes.push_back(noteBOM());
  finish(merged->text, decoded.usesCRLF, change);
  return change;
}

core::Result<FileChange> planWhole(const std::string& path, std::string_view label, std::string_view client,
                                   std::string_view content) {
  FileChange change = newChange(path, label, client);
  if (auto ok = readInto(change); !ok) return core::Fail(ok.error());
  change.Mode = change.Existed ? Mode::Replace : Mode::Create;
  finish(content, false, change);
  return change;
}

}  // namespace apply
