/*
 * Checks that a string made of several pieces behaves like one text and that copies and slices
 * share the original buffer.
 */
#include "core/bytes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

// "hello, big world" as three pieces of two buffers.
Bytes splitHello() {
  // `base` is gone when the function returns; the slices keep its buffer alive.
  Bytes base(std::string("hello, small world"));
  Bytes out = base.slice(0, 7);
  out.append(Bytes("big"));
  out.append(base.slice(12, 18));
  return out;
}

TEST(Bytes, PiecesReadAsOneTextInEveryForm) {
  const std::string want = "hello, big world";
  Bytes b = splitHello();
  EXPECT_EQ(b.size(), want.size());
  EXPECT_EQ(b.str(), want);
  EXPECT_EQ(b, want);
  EXPECT_EQ(b, Bytes(want));
  EXPECT_NE(b, "hello, big worlD");
  EXPECT_NE(b, "hello, big worl");
  EXPECT_EQ(b.pieces().size(), 3u);
  std::string scratch;
  EXPECT_EQ(b.view(scratch), want);
  // Slices and prefixes that cross the pieces' borders.
  struct Case {
    // Includes an empty range, one running past the end and one starting beyond it.
    size_t from, to;
  } cases[] = {{0, 16}, {5, 9}, {7, 10}, {8, 14}, {0, 0}, {15, 40}, {20, 30}};
  for (const Case& c : cases) {
    // substr throws when the start lies beyond the end, where slice returns nothing.
    std::string part = c.from < want.size() ? want.substr(c.from, c.to - c.from) : "";
    EXPECT_EQ(b.slice(c.from, c.to), part) << c.from << ".." << c.to;
    EXPECT_EQ(b.prefix(c.to), want.substr(0, c.to)) << c.to;
  }
}

TEST(Bytes, SharesItsBufferInsteadOfCopyingIt) {
  // Large enough to live on the heap, so moving the string keeps its address and comparing
  // pointers can prove that nothing was copied.
  std::string big(1 << 20, 'x');
  const char* data = big.data();
  Bytes b(std::move(big));
  Bytes copy = b;
  std::string scratch;
  EXPECT_EQ(copy.view(scratch).data(), data);
  EXPECT_EQ(copy.slice(10, 20).pieces().at(0).data(), data + 10);
  EXPECT_TRUE(scratch.empty());
  copy.clear();
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(b.size(), size_t{1} << 20);
  EXPECT_TRUE(Bytes("").pieces().empty());
}

}  // namespace
}  // namespace core
