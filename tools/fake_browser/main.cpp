// A stand-in for a browser in the window host's tests: writes its arguments,
// one per line and then "--end--", to fake-browser-args.txt in the folder its
// --user-data-dir= argument names (creating it, as a browser would), then
// stays running for up to 30 seconds until it is ended.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  const std::string flag = "--user-data-dir=";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind(flag, 0) != 0) continue;
    std::filesystem::path dir = arg.substr(flag.size());
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(dir / "fake-browser-args.txt", std::ios::binary);
    for (int j = 1; j < argc; ++j) out << argv[j] << '\n';
    out << "--end--\n";
  }
  std::this_thread::sleep_for(std::chrono::seconds(30));
  return 0;
}
