#include "main.hpp"

#include "cli/run.hpp"
#include "platform/console.hpp"

namespace quelto {

int Main(const std::vector<std::string>& args) {
  platform::TextOutput out = platform::OpenCliOutput();
  int code = 0;
  if (cli::IsCLI(args)) {
    code = cli::Run(args, out.write);
  } else {
    // The wizard window is not part of this build yet.
    out.write("这个版本还没有内置配置向导窗口，请用命令行模式运行（quelto-setup --help 查看用法）。\n");
  }
  out.close();
  return code;
}

}  // namespace quelto
