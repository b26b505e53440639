// Where each client can be downloaded: the install links and the sites named
// in the install tips. Settings of the program, kept as constants.
#pragma once

namespace detect {

/// The Microsoft Store page of the ChatGPT app, which carries the Codex
/// desktop app; also the store link of the Codex version advice.
inline constexpr const char* kCodexStoreURL = "https://apps.microsoft.com/detail/9PLM9XGG6VKS";
inline constexpr const char* kClaudeCodeURL = "https://code.claude.com/docs/en/overview";
inline constexpr const char* kClaudeDesktopURL = "https://claude.ai/download";
inline constexpr const char* kGeminiCLIURL = "https://github.com/google-gemini/gemini-cli";
inline constexpr const char* kPiURL = "https://www.npmjs.com/package/@earendil-works/pi-coding-agent";
inline constexpr const char* kAntigravityURL = "https://antigravity.google";
inline constexpr const char* kNodeJSURL = "https://nodejs.org";
inline constexpr const char* kGitForWindowsURL = "https://git-scm.com/download/win";

}  // namespace detect
