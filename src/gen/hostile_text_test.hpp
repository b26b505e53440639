// Texts that every generated form must carry through intact: quotes,
// backslashes, HTML-sensitive characters, control characters, non-ASCII
// text and Windows paths.
#pragma once

#include <string>
#include <vector>

namespace gen::testing {

inline std::vector<std::string> HostileTexts() {
  return {
      "sk-plain",
      "sk-\"quoted\"",
      "sk-back\\slash\\",
      "sk-<script>&amp;</script>",
      std::string("sk-ctl\x01\x1f\x7f", 10),
      std::string("nul\0in", 6),
      "line\nbreak\r\ttab\b\f",
      "密钥-ключ-🔑",
      "sep\u2028\u2029",
      "C:\\Users\\张三\\.codex\\codex-models.json",
      "\\\\server\\share\\\"x\"",
      "\" = 1\n[evil]\nx = \"",
      "$!x",
  };
}

}  // namespace gen::testing
