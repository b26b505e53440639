#include <filesystem>
#include <system_error>

#include "host/browser_search.hpp"
#include "platform/paths.hpp"
#include "platform/process_env.hpp"
#include "platform/program_search.hpp"

namespace host {

BrowserSearchEnv SystemBrowserSearch() {
  return BrowserSearchEnv{platform::IsWindows(), platform::Getenv, platform::LookPath,
                          platform::NewSystemRegistry(), [](const std::string& path) {
                            std::error_code ec;
                            return std::filesystem::is_regular_file(platform::PathFromUtf8(path), ec);
                          }};
}

}  // namespace host
