/*
 * Fills the environment that FindAppBrowser searches with the platform's real services. The file
 * check owns its file system object and accepts a path only if it is a file, so a folder does not
 * count.
 */
#include "host/browser_search.hpp"
#include "platform/file_system.hpp"
#include "platform/os.hpp"
#include "platform/process_env.hpp"
#include "platform/program_search.hpp"
#include "platform/registry.hpp"

namespace host {

BrowserSearchEnv SystemBrowserSearch() {
  return BrowserSearchEnv{platform::IsWindows(), platform::Getenv, platform::LookPath,
                          platform::NewSystemRegistry(),
                          [files = platform::SystemFileSystem()](const std::string& path) {
                            return files->Kind(path) == platform::PathKind::File;
                          }};
}

}  // namespace host
