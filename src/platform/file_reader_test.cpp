#include "platform/pieces_compare.hpp"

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

}  // namespace
}  // namespace platform
