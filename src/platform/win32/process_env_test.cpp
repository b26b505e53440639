/*
 * Sets variables through the Windows API and reads them back with Getenv, covering non-ASCII text,
 * a long value and an unset name.
 */
#include "platform/process_env.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(ProcessGetenv, ReadsTheEnvironmentBlockAsUtf8) {
  const std::wstring longValue(3000, L'v');
  SetEnvironmentVariableW(L"QUELTO_TEST_ENV_TEXT", L"C:\\用户\\Zoë");
  SetEnvironmentVariableW(L"QUELTO_TEST_ENV_LONG", longValue.c_str());
  SetEnvironmentVariableW(L"QUELTO_TEST_ENV_UNSET", nullptr);
  EXPECT_EQ(Getenv("QUELTO_TEST_ENV_TEXT"), "C:\\用户\\Zoë");
  // 3000 characters exceed Getenv's first buffer of 256, so this takes its second pass with 3001.
  EXPECT_EQ(Getenv("QUELTO_TEST_ENV_LONG"), std::string(3000, 'v'));
  EXPECT_EQ(Getenv("QUELTO_TEST_ENV_UNSET"), "");
  SetEnvironmentVariableW(L"QUELTO_TEST_ENV_TEXT", nullptr);
  SetEnvironmentVariableW(L"QUELTO_TEST_ENV_LONG", nullptr);
}

}  // namespace
}  // namespace platform
