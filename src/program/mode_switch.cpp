#include "program/mode_switch.hpp"

#include "cli/run.hpp"
#include "platform/console.hpp"
#include "program/window.hpp"

namespace quelto {

int Main(const std::vector<std::string>& args) {
  if (!cli::IsCLI(args)) return RunWindow();
  // Only the command line opens the console (or its output file).
  platform::TextOutput out = platform::OpenCliOutput();
  int code = cli::Run(args, out.write);
  out.close();
  return code;
}

}  // namespace quelto
