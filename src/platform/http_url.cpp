// The URL check shared by both transports: what the service client may send.
#include <charconv>

#include "core/text.hpp"
#include "platform/http.hpp"

namespace platform {

namespace {

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The view need not end in a null byte, so its length is passed along through %.*s.
core::Error bad(std::string_view url, const char* why) {
  return core::Error(
      core::Sprintf("无法解析地址 \"%.*s\"：%s", static_cast<int>(url.size()), url.data(), why));
}

}  // namespace

// Checks the characters of the whole text first, then cuts it into scheme, authority and target
// using views into `url`. The parts are copied into `out`, so the result does not depend on the
// caller's buffer.
core::Result<HttpUrl> ParseHttpUrl(std::string_view url) {
  for (char c : url) {
    // As a signed char, a UTF-8 byte of 0x80 or above would be negative and fall under the 0x20
    // test; unsigned, it passes.
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return core::Fail(bad(url, "含有空白或控制字符"));
  }
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] != '%') continue;
    // Both digits must lie inside the text: for a URL ending in "%4", i + 2 equals the size and it
    // is refused. Escapes are only checked, never decoded, so "/a%20b" stays as written.
    if (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])) {
      return core::Fail(bad(url, "百分号转义无效"));
    }
  }
  size_t sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0)
    return core::Fail(bad(url, "缺少协议（http:// 或 https://）"));
  HttpUrl out;
  out.scheme = core::ToLowerASCII(url.substr(0, sep));
  if (out.scheme != "http" && out.scheme != "https") return core::Fail(bad(url, "只支持 http 和 https"));
  std::string_view rest = url.substr(sep + 3);
  // The fragment goes before the authority is cut out, so a '/', '?' or '@' inside it cannot
  // affect the split.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  size_t end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // Only the authority is searched, so an '@' in the path or query is accepted.
  if (authority.find('@') != std::string_view::npos) return core::Fail(bad(url, "不支持地址中的用户信息"));

  std::string_view host = authority;
  std::string_view port;
  // Brackets are handled first because an IPv6 literal contains colons itself: "[::1]:8443" gives
  // host "::1" and port "8443".
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return core::Fail(bad(url, "IPv6 地址缺少 ]"));
    host = authority.substr(1, close - 1);
    if (host.find('[') != std::string_view::npos) return core::Fail(bad(url, "主机名无效"));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return core::Fail(bad(url, "主机名无效"));
      port = after.substr(1);
    }
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    // The split is at the last colon, so "a:b:c" leaves the host "a:b", which the stray-colon
    // check below refuses.
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return core::Fail(bad(url, "缺少主机名"));
  // Colons are allowed only in a host that came from brackets. Reading front() is valid here,
  // since a host that is not empty implies an authority that is not empty.
  if (host.find_first_of("[]:") != std::string_view::npos && authority.front() != '[') {
    return core::Fail(bad(url, "主机名无效"));
  }
  out.host = std::string(host);
  out.port = out.scheme == "https" ? 443 : 80;
  if (!port.empty()) {
    int p = 0;
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    // from_chars stops at the first character that is no digit, so "8a" is caught by the pointer
    // comparison; a number too large for int sets ec.
    if (ec != std::errc() || ptr != port.data() + port.size() || p < 1 || p > 65535) {
      return core::Fail(bad(url, "端口无效"));
    }
    out.port = p;
  }
  if (target.empty()) {
    out.target = "/";
  } else if (target.front() == '?') {
    // The request line needs a path, so a bare "?x=1" becomes "/?x=1".
    out.target = "/" + std::string(target);
  } else {
    out.target = std::string(target);
  }
  return out;
}

}  // namespace platform
