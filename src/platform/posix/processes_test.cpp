/*
 * Checks ListProcesses against the one process sure to be running, the test program itself, known
 * by the target of /proc/self/exe.
 */
#include "platform/processes.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace platform {
namespace {

TEST(ListProcesses, ContainsThisProgram) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  core::Result<std::vector<Process>> list = ListProcesses();
  ASSERT_TRUE(list.has_value()) << list.error().Message();
  bool found = false;
  for (const Process& p : *list) {
    if (p.Path == self) {
      found = true;
      EXPECT_EQ(p.Name, std::filesystem::path(self).filename().string());
    }
    // Holds without a readable path too: the name then comes from comm, and an entry with neither
    // is dropped.
    EXPECT_FALSE(p.Name.empty());
  }
  EXPECT_TRUE(found) << self;
}

}  // namespace
}  // namespace platform
