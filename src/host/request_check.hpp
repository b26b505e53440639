// Who may use the bridge: only the page this run opened.
//
// The page got a random token in its URL fragment and sends it back in a
// header; a request must also name the bridge itself as its Host (which
// defeats DNS rebinding) and, when it carries an Origin, come from the
// bridge's own origin (which defeats cross-site requests from other pages).
// Preflight requests are never answered, so no other origin can be granted
// anything. Pure functions over the request's facts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

/// The header that carries the token.
inline constexpr const char* kTokenHeader = "X-Quelto-Token";

/// The request's parts the checks look at; absent headers are nullopt.
struct RequestFacts {
  std::string method;
  std::optional<std::string> host;
  std::optional<std::string> origin;
  std::optional<std::string> token;
};

/// "127.0.0.1:PORT", the only Host the bridge answers.
std::string BridgeHost(int port);
/// "http://127.0.0.1:PORT", the bridge's origin.
std::string BridgeOrigin(int port);

/// Compares two secrets in time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b);

/// True for a request for a page file: GET or HEAD, the bridge's Host, and
/// no foreign Origin. The files hold nothing secret; the check keeps other
/// sites from reading them through a rebound name all the same.
bool MayReadFile(const RequestFacts& r, int port);

/// True for a call of the bound object: POST, the bridge's Host, no foreign
/// Origin and the token.
bool MayCall(const RequestFacts& r, int port, std::string_view token);

}  // namespace host
