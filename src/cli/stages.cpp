#include "cli/stages.hpp"

namespace cli {

// This build does not contain the later stages yet. Say so plainly and fail,
// rather than pretend that anything was identified, planned or written.

int RunRestore(const Options&, const apply::Env&, const Writer& out) {
  out("这个版本还没有内置恢复功能，没有改动任何文件。\n");
  return 1;
}

int RunSetup(const Options&, const std::string&, const apply::Env&, const Writer& out) {
  out("这个版本还没有内置识别和写入功能，没有改动任何文件。\n");
  return 1;
}

}  // namespace cli
