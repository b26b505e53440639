// Normalisation of the service's base URL, shared by every generator.
#pragma once

#include <string>
#include <string_view>

namespace gen {

/// The base URL without surrounding white space, without one final "/v1" or
/// "/v1/", and without trailing slashes.
std::string GatewayRootURL(std::string_view url);

/// GatewayRootURL followed by "/v1" (unless the root already ends in "/v1").
std::string GatewayAPIBaseURL(std::string_view url);

}  // namespace gen
