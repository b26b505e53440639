// Entry point on POSIX systems: arguments are already UTF-8.
#include <string>
#include <vector>

#include "program/mode_switch.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return quelto::Main(args);
}
