// The process list from /proc: one entry per numeric folder, the program path
// from its "exe" link (unreadable for other users' processes) and the name
// from that path, or from "comm" when the link cannot be read.
#include "platform/processes.hpp"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

bool isPid(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

std::string readLink(const std::string& path) {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<size_t>(n));
  return buf;
}

std::string readComm(const std::string& dir) {
  std::ifstream in(dir + "/comm");
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

core::Result<std::vector<Process>> ListProcesses() {
  std::error_code ec;
  std::filesystem::directory_iterator it("/proc", ec);
  if (ec) return core::Fail(core::Error("读取进程列表失败：" + ec.message()));
  std::vector<Process> out;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string pid = it->path().filename().string();
    if (!isPid(pid)) continue;
    std::string dir = "/proc/" + pid;
    Process p;
    p.Path = readLink(dir + "/exe");
    if (!p.Path.empty()) {
      p.Name = std::filesystem::path(p.Path).filename().string();
    } else {
      p.Name = readComm(dir);
      // A process that ended between listing and reading leaves nothing to show.
      if (p.Name.empty()) continue;
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace platform
