#include "host/request_check.hpp"

namespace host {

std::string BridgeHost(int port) {
  return "127.0.0.1:" + std::to_string(port);
}

std::string BridgeOrigin(int port) {
  return "http://" + BridgeHost(port);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // Every byte of the longer text is looked at whatever the contents are.
  size_t n = a.size() > b.size() ? a.size() : b.size();
  // Unequal lengths count as a difference from the start, because padding with zeros would make
  // "a" equal to "a\0".
  unsigned diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

namespace {

bool ownPlace(const RequestFacts& r, int port) {
  if (!r.host || *r.host != BridgeHost(port)) return false;
  // A missing Origin passes, but a missing Host does not.
  return !r.origin || *r.origin == BridgeOrigin(port);
}

// The browser says the request came from the bridge's own page, or from no
// page (an address typed or opened by a program); requests without the
// header come from programs, which the other checks cover.
bool sentFromOwnPage(const RequestFacts& r) {
  return !r.fetchSite || *r.fetchSite == "same-origin" || *r.fetchSite == "none";
}

bool opensWindow(const RequestFacts& r) {
  return r.fetchMode == "navigate" && r.fetchDest == "document";
}

}  // namespace

bool MayReadFile(const RequestFacts& r, int port) {
  if (r.method != "GET" && r.method != "HEAD") return false;
  return ownPlace(r, port) && (sentFromOwnPage(r) || opensWindow(r));
}

bool MayCall(const RequestFacts& r, int port, std::string_view token) {
  if (r.method != "POST" || !ownPlace(r, port) || !sentFromOwnPage(r)) return false;
  if (!r.token || token.empty()) return false;
  return SameSecret(*r.token, token);
}

}  // namespace host
