/*
 * Checks the system's view of the file system against a real temporary folder: what kind of thing
 * a path names, what a listing holds and in which order, how a read is bounded, and when two paths
 * are the same file. One test builds a small tree and the later checks share it, so an entry added
 * to its top level must also go into the expected listing.
 */
#include "platform/file_system.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

TEST(SystemFileSystem, KindsListingAndReads) {
  testsupport::TempDir dir;
  dir.Write("b.txt", "bee");
  dir.Write("a/inside.txt", "x");
  dir.Write("新 folder/x", "x");
  const auto files = SystemFileSystem();
  const std::string d = dir.Str();

  EXPECT_EQ(files->Kind(JoinPath({d, "b.txt"})), PathKind::File);
  EXPECT_EQ(files->Kind(JoinPath({d, "新 folder"})), PathKind::Folder);
  EXPECT_EQ(files->Kind(JoinPath({d, "missing"})), PathKind::Missing);
  // A path that runs through a file is plainly missing, not a failure of its own kind.
  EXPECT_EQ(files->Kind(JoinPath({d, "b.txt", "under a file"})), PathKind::Missing);
  EXPECT_EQ(files->Kind(""), PathKind::Missing);

  // A link to a folder counts as a folder where the system lets us make one;
  // a link to a file is no file of its own.
  std::error_code ec;
  std::filesystem::create_directory_symlink(dir.Path() / "a", dir.Path() / "c", ec);
  const bool links = !ec;
  if (links) std::filesystem::create_symlink(dir.Path() / "b.txt", dir.Path() / "d.txt", ec);
  std::vector<DirEntry> got = files->List(d);
  struct Want {
    std::string name;
    bool isDir, isFile;
  };
  std::vector<Want> want = {{"a", true, false}, {"b.txt", false, true}};
  // The rows stand in the order the listing must give: the links sort after b.txt and before the
  // last name, whose first UTF-8 byte is above the ASCII range.
  if (links) want.insert(want.end(), {{"c", true, false}, {"d.txt", false, false}});
  want.push_back({"新 folder", true, false});
  // A difference in length stops the test here, because the loop indexes both lists by one
  // counter.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].isDir, want[i].isDir) << got[i].name;
    EXPECT_EQ(got[i].isFile, want[i].isFile) << got[i].name;
  }
  EXPECT_TRUE(files->List(JoinPath({d, "missing"})).empty());
  EXPECT_TRUE(files->List(JoinPath({d, "b.txt"})).empty());

  EXPECT_EQ(files->Read(JoinPath({d, "b.txt"}), 3).value_or(""), "bee");
  // The file holds three bytes, so a bound of 3 reads it whole and a bound of 2 fails instead of
  // returning a cut text.
  EXPECT_FALSE(files->Read(JoinPath({d, "b.txt"}), 2).has_value()) << "the bound holds";
  auto missing = files->Read(JoinPath({d, "missing"}), 10);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().Kind(), core::ErrorKind::NotFound);

  const auto at = [&](std::string_view rel) { return JoinPath({d, rel}); };
  EXPECT_TRUE(files->IsSameFile(at("b.txt"), at("a/../b.txt")));
  EXPECT_TRUE(files->IsSameFile(at("a"), at("a")));
  EXPECT_FALSE(files->IsSameFile(at("b.txt"), at("a/inside.txt")));
  // Equal path text is not enough: with nothing on the disk there is no file to be the same.
  EXPECT_FALSE(files->IsSameFile(at("missing"), at("missing")));
  if (links) {
    EXPECT_TRUE(files->IsSameFile(at("c/inside.txt"), at("a/inside.txt")));
    EXPECT_TRUE(files->IsSameFile(at("d.txt"), at("b.txt")));
  }
}

}  // namespace
}  // namespace platform
