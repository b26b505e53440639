#include "platform/file_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace platform {
namespace {

// A file's bytes behind a reader that can fail at its n-th call and records
// what it was asked for (one part: the files here are small).
struct FakeFile {
  std::string bytes;
  int failAtCall = -1;
  int calls = 0;
  std::size_t largestAsk = 0;

  ReadAtFn reader() {
    return [this](char* buf, std::size_t n, std::size_t offset, std::size_t& got) {
      largestAsk = std::max(largestAsk, n);
      if (calls++ == failAtCall) return false;
      got = offset < bytes.size() ? std::min(n, bytes.size() - offset) : 0;
      std::memcpy(buf, bytes.data() + std::min(offset, bytes.size()), got);
      return true;
    };
  }
};

// The open file's real bytes may differ from the size it had when opened
// (it grew or shrank since), and a read may fail; only the bytes count.
TEST(HoldsPiecesTest, ComparesTheBytesReadNotTheSizeSaid) {
  const std::string big(kCompareBlock + 5, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t size;  // what the file's size said when it was opened
    std::vector<std::string_view> pieces;
    int failAtCall;
    std::optional<bool> want;
    int calls;  // reads it takes
  } cases[] = {
      {"same, one block for two pieces", "abc", 3, {"a", "bc"}, -1, true, 2},
      {"same over two blocks", big, big.size(), {big}, -1, true, 3},
      {"other size: nothing read", "abc", 3, {"ab"}, -1, false, 0},
      {"grew since it was opened", "abcd", 3, {"abc"}, -1, false, 2},
      {"shrank since it was opened", "ab", 3, {"abc"}, -1, false, 1},
      {"first block differs: second never read", "y" + big.substr(1), big.size(), {big}, -1, false, 1},
      {"a read fails", big, big.size(), {big}, 1, std::nullopt, 2},
      {"the read after the end fails", "abc", 3, {"abc"}, 1, false, 2},
      {"empty", "", 0, {}, -1, true, 1},
  };
  for (const Case& c : cases) {
    FakeFile file{c.bytes, c.failAtCall};
    EXPECT_EQ(HoldsPieces(c.size, c.pieces, file.reader()), c.want) << c.name;
    EXPECT_EQ(file.calls, c.calls) << c.name;
    EXPECT_LE(file.largestAsk, kCompareBlock) << c.name;
  }
}

// The size said at open is where the one big read stops; what the file
// grew by since is read after it and bounded, what it lost is not there.
TEST(ReadWholeTest, ReadsTheBytesTheFileHasWithinTheBound) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t size, maxBytes;
    int failAtCall;
    WholeRead want;
    std::string wantBytes;
  } cases[] = {
      {"as large as it said", "abc", 3, 10, -1, WholeRead::Done, "abc"},
      {"grew within the bound", "abcdef", 3, 10, -1, WholeRead::Done, "abcdef"},
      {"grew past the bound", "abcdefghijkl", 3, 10, -1, WholeRead::TooLarge, ""},
      {"shrank", "ab", 3, 10, -1, WholeRead::Done, "ab"},
      {"empty", "", 0, 10, -1, WholeRead::Done, ""},
      {"the first read fails", "abc", 3, 10, 0, WholeRead::Failed, ""},
      {"the read after it fails", "abc", 3, 10, 1, WholeRead::Failed, ""},
  };
  for (const Case& c : cases) {
    FakeFile file{c.bytes, c.failAtCall};
    std::string out;
    EXPECT_EQ(ReadWhole(c.size, c.maxBytes, file.reader(), out), c.want) << c.name;
    if (c.want == WholeRead::Done) {
      EXPECT_EQ(out, c.wantBytes) << c.name;
    }
  }
}

// A large file is read in parts at the same time; one that shrank since it
// was opened ends where the first short part ends.
TEST(ReadWholeTest, ALargeFileInPartsEndsWhereItEndsNow) {
  std::string bytes(12u << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  for (std::size_t size : {bytes.size(), std::size_t{20u << 20}}) {
    std::string out;
    WholeRead got = ReadWhole(
        size, 64u << 20,
        [&](char* buf, std::size_t n, std::size_t offset, std::size_t& read) {
          read = offset < bytes.size() ? std::min(n, bytes.size() - offset) : 0;
          std::memcpy(buf, bytes.data() + std::min(offset, bytes.size()), read);
          return true;
        },
        out);
    EXPECT_EQ(got, WholeRead::Done) << size;
    EXPECT_TRUE(out == bytes) << size << ": " << out.size() << " bytes";
  }
}

}  // namespace
}  // namespace platform
