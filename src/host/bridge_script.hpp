// The script the page loads first (/bridge.js): it defines window.app with
// one asynchronous function per bound operation, takes the token from the
// URL fragment (and out of the address bar at once), sends it with every
// call, and keeps the connection by which the host knows the page is there.
#pragma once

#include <string>
#include <vector>

namespace host {

/// The script for operations `names`. The token survives a reload in the
/// tab's session storage, which only this origin's scripts can read.
std::string BridgeScript(const std::vector<std::string>& names);

}  // namespace host
