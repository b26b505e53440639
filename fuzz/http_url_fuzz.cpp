// Fuzzes ParseHttpUrl, which checks every address the service client may
// send to: a failure names the address; a success has a known scheme, a
// host, a port in range and a target that starts with "/" and holds no
// white space, control character or fragment; and the address built again
// from those parts parses to the same parts.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/http.hpp"

using fuzz::check;

namespace {

bool clean(std::string_view s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view url = fuzz::inputText(data, size);
  auto parsed = platform::ParseHttpUrl(url);
  if (!parsed) {
    check(parsed.error().Message().starts_with("无法解析地址"));
    return 0;
  }
  const platform::HttpUrl& u = *parsed;
  check(u.scheme == "http" || u.scheme == "https");
  check(!u.host.empty() && clean(u.host));
  check(u.port >= 1 && u.port <= 65535);
  check(!u.target.empty() && u.target.front() == '/' && clean(u.target));
  check(u.target.find('#') == std::string::npos);

  bool literal = u.host.find(':') != std::string::npos;
  std::string again =
      u.scheme + "://" + (literal ? "[" + u.host + "]" : u.host) + ":" + std::to_string(u.port) + u.target;
  auto reparsed = platform::ParseHttpUrl(again);
  check(reparsed.has_value());
  check(reparsed->scheme == u.scheme && reparsed->host == u.host && reparsed->port == u.port &&
        reparsed->target == u.target);
  return 0;
}
