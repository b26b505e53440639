/*
 * Checks the write, read, compare, stamp and folder operations on a real disk, on both systems.
 * Tests set up files with the helper folder, run one operation, then look at what is left on the
 * disk as well as at the result, since a refused operation must leave things as they were. Two
 * further tests aim at the edges where reading in blocks or in parts could go wrong. The last one
 * covers path text alone and needs no folder.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/parallel.hpp"
#include "platform/os.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

// GoogleTest builds a new fixture object for each test, so tests never see one another's files.
class FilesTest : public ::testing::Test {
 protected:
  std::string at(const std::string& rel) const { return JoinPath({dir.Str(), rel}); }
  testsupport::TempDir dir;
};

TEST_F(FilesTest, WriteNewFileNeverReusesAnExistingFile) {
  ASSERT_TRUE(WriteNewFile(at("新建.txt"), "first", 0600));
  EXPECT_EQ(ReadFile(at("新建.txt")).value_or(""), "first");
  auto again = WriteNewFile(at("新建.txt"), "second", 0600);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().Kind(), core::ErrorKind::AlreadyExists);
  EXPECT_EQ(ReadFile(at("新建.txt")).value_or(""), "first");
  // No folder to hold it: an error, nothing created.
  EXPECT_FALSE(WriteNewFile(at("missing/x"), "x", 0600).has_value());
}

TEST_F(FilesTest, RenameReplaceTakesTheTargetsPlace) {
  dir.Write("target", "old");
  dir.Write("tmp", "new");
  ASSERT_TRUE(RenameReplace(at("tmp"), at("target")));
  EXPECT_EQ(dir.Read("target"), "new");
  EXPECT_FALSE(dir.Exists("tmp"));

  // A folder in the target's place is not replaced.
  dir.Write("tmp2", "new");
  ASSERT_TRUE(MakeDir(at("folder"), 0700));
  EXPECT_FALSE(RenameReplace(at("tmp2"), at("folder")).has_value());
  // The refused rename must keep its source, or the new bytes would be lost.
  EXPECT_EQ(dir.Read("tmp2"), "new");
}

TEST_F(FilesTest, MissingThingsAreNotFound) {
  EXPECT_EQ(ReadFile(at("none")).error().Kind(), core::ErrorKind::NotFound);
  EXPECT_EQ(RemoveFile(at("none")).error().Kind(), core::ErrorKind::NotFound);
  EXPECT_EQ(ListFolders(at("none")).error().Kind(), core::ErrorKind::NotFound);
  EXPECT_FALSE(FilePerms(at("none")).has_value());
  EXPECT_EQ(StampOf(at("none")).error().Kind(), core::ErrorKind::NotFound);
}

// A stamp tells a file replaced by a rename or written in place from the
// one that was there; a second name for it (a backup's hard link) or a
// read changes nothing.
TEST_F(FilesTest, AStampChangesWithTheFileNotWithItsNames) {
  dir.Write("f", "old");
  auto first = StampOf(at("f"));
  ASSERT_TRUE(first.has_value()) << first.error().Message();
  EXPECT_EQ(first->size, 3u);
  // Windows makes no second name: its backups are copies.
  EXPECT_EQ(CloneOrLinkFile(at("f"), at("backup")), !IsWindows());
  EXPECT_EQ(ReadFile(at("f")).value_or(""), "old");
  // If the stamp cannot be read, the fallback has size 0 and cannot equal the first one, whose
  // size is 3.
  EXPECT_EQ(StampOf(at("f")).value_or(FileStamp{}), *first);

  dir.Write("new", "new");
  ASSERT_TRUE(RenameReplace(at("new"), at("f")));
  auto renamed = StampOf(at("f"));
  ASSERT_TRUE(renamed.has_value());
  // Both files existed side by side before the rename, so they cannot have had the same id.
  EXPECT_NE(renamed->id, first->id);

  // Written in place, as some editors do.
  dir.Write("f", "longer");
  auto inPlace = StampOf(at("f"));
  ASSERT_TRUE(inPlace.has_value());
  EXPECT_EQ(inPlace->id, renamed->id);
  // The size goes from 3 bytes to 6, so the stamps differ even when the clock is too coarse to
  // move the modified time.
  EXPECT_NE(*inPlace, *renamed);
}

TEST_F(FilesTest, FoldersAreMadeWithParentsAndListed) {
  ASSERT_TRUE(MakeDirs(at("a/b/用户"), 0700));
  ASSERT_TRUE(MakeDirs(at("a/b/用户"), 0700));  // already there: fine
  EXPECT_EQ(MakeDir(at("a"), 0700).error().Kind(), core::ErrorKind::AlreadyExists);
  ASSERT_TRUE(MakeDir(at("a/c"), 0700));
  dir.Write("a/file", "x");
  auto names = ListFolders(at("a"));
  ASSERT_TRUE(names.has_value());
  // ListFolders promises no order, so the names are sorted before they are compared.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"b", "c"}));

  // A file in the way of a folder.
  EXPECT_FALSE(MakeDirs(at("a/file/sub"), 0700).has_value());
  EXPECT_FALSE(MakeDirs(at("a/file"), 0700).has_value());
  auto listed = ListFolders(at("a/file"));
  ASSERT_FALSE(listed.has_value());
  // Something other than a folder is in the way, which a caller must be able to tell from nothing
  // being there.
  EXPECT_NE(listed.error().Kind(), core::ErrorKind::NotFound);
}

TEST_F(FilesTest, OnlyAnEmptyFolderIsRemoved) {
  ASSERT_TRUE(MakeDirs(at("full/empty"), 0700));
  dir.Write("full/file", "x");
  EXPECT_FALSE(RemoveEmptyFolder(at("full")).has_value());
  ASSERT_TRUE(RemoveEmptyFolder(at("full/empty")));
  EXPECT_FALSE(dir.Exists("full/empty"));
  EXPECT_EQ(dir.Read("full/file"), "x");
  EXPECT_FALSE(RemoveEmptyFolder(at("full/file")).has_value());
  EXPECT_EQ(dir.Read("full/file"), "x");
}

TEST_F(FilesTest, ReadOnlyBitSurvivesAndCanBeCleared) {
  dir.Write("f", "x");
  ASSERT_TRUE(SetFilePerms(at("f"), 0444));
  // Only the owner-write bit is tested, because Windows reports just 0444 or 0666 and would not
  // give 0644 back.
  EXPECT_EQ(FilePerms(at("f")).value_or(0) & 0200, 0u);
  ASSERT_TRUE(SetFilePerms(at("f"), 0644));
  EXPECT_NE(FilePerms(at("f")).value_or(0) & 0200, 0u);
}

// FileHolds compares a file with pieces block by block; any difference in
// content or length is found, wherever the pieces are split.
TEST_F(FilesTest, FileHoldsComparesWithPiecesBlockByBlock) {
  // One full block and 100 bytes more, with a single 'b' at offset 7 of the second block, so a
  // comparison that stopped after the first block would miss it.
  std::string big(kCompareBlock + 100, 'a');
  big[kCompareBlock + 7] = 'b';
  const std::string path = at("f");
  ASSERT_TRUE(WriteNewFile(path, big, 0600));
  const std::string_view all(big);
  struct Case {
    const char* name;
    std::vector<std::string_view> pieces;
    bool same;
  } cases[] = {
      {"one piece", {all}, true},
      {"split across a block",
       {all.substr(0, 10), all.substr(10, kCompareBlock), all.substr(kCompareBlock + 10)},
       true},
      {"one byte short", {all.substr(0, big.size() - 1)}, false},
      {"one byte more", {all, "x"}, false},
      {"differs after the first block",
       {all.substr(0, kCompareBlock + 7), "a", all.substr(kCompareBlock + 8)},
       false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    auto same = FileHolds(path, c.pieces);
    // A mismatch is a successful answer of false; an error is kept for a file that cannot be read.
    ASSERT_TRUE(same.has_value()) << c.name;
    EXPECT_EQ(*same, c.same) << c.name;
  }
  auto missing = FileHolds(at("none"), {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Kind(), core::ErrorKind::NotFound);
  // A folder is refused even when there are no pieces to compare it with.
  auto folder = FileHolds(dir.Str(), {});
  EXPECT_FALSE(folder);
}

// A file large enough to be read and compared in parts: every part is
// read into its place, and a difference in any part is found.
TEST_F(FilesTest, LargeFilesAreReadAndComparedWholeInParts) {
  std::string big(core::kPartsFrom + 3 * kCompareBlock + 5, '\0');
  // The i / 4096 term shifts the pattern by one letter every 4096 bytes. Bytes one block (1 MiB)
  // apart are 20 letters apart modulo 26, so a block read into its neighbour's place would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  const std::string path = at("big");
  ASSERT_TRUE(WriteNewFile(path, big, 0600));
  auto read = ReadFile(path);
  ASSERT_TRUE(read.has_value());
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
  EXPECT_TRUE(*read == big);

  const std::string_view all(big);
  const std::size_t parts = core::PartsFor(big.size());
  // The places to damage are the first and last byte and, around each inner cut, the byte before
  // it, the byte at it and one half a block further on.
  std::vector<std::size_t> places = {0, big.size() - 1};
  // Starts at 1 because part 0 begins at offset 0, which is already in the list.
  for (std::size_t i = 1; i < parts; ++i) {
    const std::size_t cut = core::PartBounds(big.size(), parts, i, kCompareBlock).first;
    places.insert(places.end(), {cut - 1, cut, cut + kCompareBlock / 2});
  }
  const std::vector<std::string_view> same = {all.substr(0, 3), all.substr(3, kCompareBlock),
                                              all.substr(3 + kCompareBlock)};
  EXPECT_TRUE(FileHolds(path, same).value_or(false));
  for (std::size_t at : places) {
    SCOPED_TRACE(at);
    std::string other = big;
    // The pattern holds only the letters a to z, so '#' differs wherever it is put.
    other[at] = '#';
    const std::string_view o(other);
    // The split falls right at the changed byte; for place 0 the first piece is empty.
    const std::vector<std::string_view> pieces = {o.substr(0, at), o.substr(at)};
    // The fallback is true, so an error fails the check too: the difference must be found, not
    // merely the read refused.
    EXPECT_FALSE(FileHolds(path, pieces).value_or(true));
  }
}

TEST(FilesPathTest, ParentAndBaseName) {
  const std::string p = JoinPath({"home", ".codex", "config.toml"});
  EXPECT_EQ(BaseName(p), "config.toml");
  // The expected text also comes from JoinPath, so its separator is the system's own.
  EXPECT_EQ(ParentPath(p), JoinPath({"home", ".codex"}));
  EXPECT_EQ(ParentPath("config.toml"), "");
}

}  // namespace
}  // namespace platform
