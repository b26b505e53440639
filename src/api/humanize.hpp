// Wording of service errors for the user.
//
// Humanize turns an error met while talking to the service into one sentence
// of Simplified Chinese that says what happened and what to do. It reads the
// transport failure (NetError) and the service's error record (api::Error);
// every other error keeps its own text.
#pragma once

#include <optional>
#include <string>

#include "core/error.hpp"

namespace api {

/// The sentence for `err`; empty when there is no error.
std::string Humanize(const std::optional<core::Error>& err);
std::string Humanize(const core::Error& err);

/// "Key 无效。…（以 <key prefix> 开头）。", shared by every invalid-key case.
std::string InvalidKeyMessage();

}  // namespace api
