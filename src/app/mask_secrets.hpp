// Masks what looks like a secret in one line of a client's file before the
// wizard shows it under "查看改动": the value of a JSON member, or of a
// NAME=value line (dotenv, TOML), whose name speaks of a key, token, secret
// or password. The user's own tokens (a replaced ChatGPT login, an MCP
// server's token) are then no clearer on screen than our key. Pure.
#pragma once

#include <string>
#include <string_view>

namespace app {

/// `line` with each such value replaced by its mask (api::MaskKey); a value
/// whose closing quote is missing (a cut line) is masked to the end.
std::string MaskSecrets(std::string_view line);

/// MaskSecrets over every line of `text`.
std::string MaskSecretLines(std::string_view text);

}  // namespace app
