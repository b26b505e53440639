/*
 * Reduces a configured base URL to its root, then adds one "/v1" for callers that need the API
 * path.
 */
#include "gen/gateway_url.hpp"

#include "core/text.hpp"

namespace gen {

std::string GatewayRootURL(std::string_view url) {
  std::string_view s = core::TrimSpace(url);
  if (s.ends_with("/v1/")) {
    s.remove_suffix(4);
  } else if (s.ends_with("/v1")) {
    s.remove_suffix(3);
  }
  while (s.ends_with('/')) s.remove_suffix(1);
  return std::string(s);
}

std::string GatewayAPIBaseURL(std::string_view url) {
  std::string root = GatewayRootURL(url);
  if (!root.ends_with("/v1")) root += "/v1";
  return root;
}

}  // namespace gen
