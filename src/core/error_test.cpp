/*
 * Pins down the error chain: wrapping joins messages yet keeps the cause's identity, kind and
 * detail reachable, and a Result holds either a value or an Error.
 */
#include "core/error.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

struct ServiceDetail {
  int status;
};

// Has to return the same object on each call; a fresh Error would have its own node and fail Is().
const Error& sentinel() {
  static const Error e("JSON 顶层不是对象");
  return e;
}

TEST(Error, WrapEmbedsCauseAfterPrefixAndKeepsItReachable) {
  Error cause("权限不够");
  Error wrapped = Error::Wrap("读取 a.json 失败：", cause);
  EXPECT_EQ(wrapped.Message(), "读取 a.json 失败：权限不够");
  ASSERT_NE(wrapped.Cause(), nullptr);
  EXPECT_EQ(wrapped.Cause()->Message(), "权限不够");
  EXPECT_TRUE(wrapped.Is(cause));
  // The chain runs from outer to inner only, so a cause knows nothing of its wrapper.
  EXPECT_FALSE(cause.Is(wrapped));
}

TEST(Error, SentinelKeepsIdentityThroughCopiesAndWrapping) {
  Error copy = sentinel();
  Error twice = Error::Wrap("外层：", Error::Wrap("内层：", copy));
  EXPECT_TRUE(twice.Is(sentinel()));
  // Same text is not the same error.
  EXPECT_FALSE(Error("JSON 顶层不是对象").Is(sentinel()));
}

TEST(Error, KindsAndDetailAreFoundAlongTheChain) {
  Error inner = Error::WithDetail("服务器返回 401", ServiceDetail{401}, ErrorKind::Timeout);
  Error outer = Error::Wrap("识别失败：", inner);
  EXPECT_TRUE(outer.HasKind(ErrorKind::Timeout));
  EXPECT_FALSE(outer.HasKind(ErrorKind::NotFound));
  ASSERT_NE(outer.As<ServiceDetail>(), nullptr);
  EXPECT_EQ(outer.As<ServiceDetail>()->status, 401);
  // The lookup needs the exact stored type, so the int inside ServiceDetail is not found as an
  // int.
  EXPECT_EQ(outer.As<int>(), nullptr);
}

TEST(Error, ResultCarriesValueOrError) {
  auto ok = []() -> Result<int> { return 7; }();
  auto bad = []() -> Result<int> { return Fail("坏了"); }();
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, 7);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "坏了");
}

}  // namespace
}  // namespace core
