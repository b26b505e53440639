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
// what it was asked for.
struct FakeFile {
  std::string bytes;
  int failAtCall = -1;
  int calls = 0;
  std::size_t largestAsk = 0;
  std::size_t pos = 0;

  ReadFullFn reader() {
    return [this](char* buf, std::size_t n, std::size_t& got) {
      largestAsk = std::max(largestAsk, n);
      if (calls++ == failAtCall) return false;
      got = std::min(n, bytes.size() - pos);
      std::memcpy(buf, bytes.data() + pos, got);
      pos += got;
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
      {"same", "abc", 3, {"a", "bc"}, -1, true, 3},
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
