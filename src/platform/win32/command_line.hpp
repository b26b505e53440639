// Building a command line that CommandLineToArgvW (and the C runtime) splits
// back into exactly the given arguments.
#pragma once

#include <string>
#include <vector>

namespace platform::win32 {

/// One argument, quoted when it holds blanks or quotes or is empty:
/// backslashes are doubled only where they precede a quote.
inline std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

inline std::wstring JoinCommandLine(const std::vector<std::wstring>& args) {
  std::wstring out;
  for (const auto& a : args) {
    if (!out.empty()) out.push_back(L' ');
    out += QuoteArgument(a);
  }
  return out;
}

}  // namespace platform::win32
