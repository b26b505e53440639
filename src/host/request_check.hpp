// Who may use the bridge: only the page this run opened.
//
// The page got a random token in its URL fragment and sends it back in a
// header; a request must also name the bridge itself as its Host (which
// defeats DNS rebinding) and, when it carries an Origin, come from the
// bridge's own origin (which defeats cross-site requests from other pages).
// A browser's Sec-Fetch-Site that names another site (another port on this
// computer is only the same site) is refused too, so no foreign page can even
// load the bridge's files to learn that it runs. Preflight requests are never
// answered, so no other origin can be granted anything. Pure functions over
// the request's facts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

/// The header that carries the token.
inline constexpr const char* kTokenHeader = "X-Quelto-Token";
/// The header in which a loaded page names itself (see page_presence.hpp).
inline constexpr const char* kPageHeader = "X-Quelto-Page";

/// The request's parts the checks look at; absent headers are nullopt.
struct RequestFacts {
  std::string method;
  std::optional<std::string> host;
  std::optional<std::string> origin;
  std::optional<std::string> token;
  /// Sec-Fetch-Site, Sec-Fetch-Mode and Sec-Fetch-Dest, sent by browsers.
  std::optional<std::string> fetchSite;
  std::optional<std::string> fetchMode;
  std::optional<std::string> fetchDest;
};

/// "127.0.0.1:PORT", the only Host the bridge answers.
std::string BridgeHost(int port);
/// "http://127.0.0.1:PORT", the bridge's origin.
std::string BridgeOrigin(int port);

/// Compares two secrets in time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b);

/// True for a request for a page file: GET or HEAD, the bridge's Host, no
/// foreign Origin, and sent from the bridge's own page, or by no page at all,
/// or as the opening of a window (the launch file sends the browser on to the
/// page that way). The files hold nothing secret; the check keeps other sites
/// from reading them, or learning that the bridge runs, all the same.
bool MayReadFile(const RequestFacts& r, int port);

/// True for a call of the bound object: POST, the bridge's Host, no foreign
/// Origin, not sent from another site, and the token.
bool MayCall(const RequestFacts& r, int port, std::string_view token);

}  // namespace host
