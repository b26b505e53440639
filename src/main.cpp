#include "main.hpp"

#include <cstdio>

#include "core/settings.hpp"

namespace quelto {

int Main(const std::vector<std::string>& args) {
  (void)args;
  std::printf("quelto-setup %s\n", core::GetSettings().version.c_str());
  return 0;
}

}  // namespace quelto
