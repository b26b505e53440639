#include "apply/plan_guards.hpp"

#include "apply/same_file.hpp"
#include "clients/table.hpp"
#include "core/text.hpp"
#include "platform/file_system.hpp"
#include "platform/files.hpp"

namespace apply {

namespace {

// The variables that move a client's folder, for the user to check.
std::string folderVariables() {
  const std::vector<std::string_view> variables = clients::FolderVariables();
  return core::Join(std::vector<std::string>(variables.begin(), variables.end()), "、");
}

}  // namespace

std::string noteReadOnly() {
  return "文件是只读的，没有改动（去掉只读属性后重新运行）";
}

void keepReadOnly(FileChange& change) {
  if (change.Kind != ChangeKind::File || !change.Existed || !change.Writes()) return;
  // Without the owner's write bit the file is read-only (on Windows: the
  // read-only attribute), asked of the file a link leads to, which is the
  // one the write would replace. A file whose bits cannot be read is left to
  // the write, which reports its own error.
  auto readOnly = platform::IsReadOnly(change.Path);
  if (!readOnly || !*readOnly) return;
  change.Mode = Mode::Skip;
  change.Notes = {noteReadOnly()};
  change.After.clear();
}

core::Status refuseSharedFiles(const std::vector<FileChange>& changes) {
  const auto files = platform::SystemFileSystem();
  for (size_t i = 0; i < changes.size(); ++i) {
    const FileChange& a = changes[i];
    if (a.Kind != ChangeKind::File || !a.Writes()) continue;
    for (size_t j = i + 1; j < changes.size(); ++j) {
      const FileChange& b = changes[j];
      if (b.Kind != ChangeKind::File || !b.Writes() || !SameFile(*files, a.Path, b.Path)) continue;
      std::string where = a.Path == b.Path ? a.Path : a.Path + " 和 " + b.Path;
      return core::Fail(
          "「" + a.Label + "」和「" + b.Label + "」是同一个文件 " + where +
          "，同时写入会丢掉其中一份设置，所以什么都没有写；请让两个客户端各用自己的目录（检查 " +
          folderVariables() + " 或文件链接），或者一次只配置其中一个");
    }
  }
  return {};
}

}  // namespace apply
