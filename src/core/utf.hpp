// UTF-8 / UTF-16 conversion in one place. Pure functions; no platform calls.
#pragma once

#include <string>
#include <string_view>

namespace core {

/// Whether `s` is well-formed UTF-8; a large text is checked in parts at the
/// same time (core/parallel.hpp).
bool ValidUtf8(std::string_view s);

/// What one pass over a text finds.
struct TextScan {
  /// ValidUtf8 of the text.
  bool valid = true;
  bool hasNul = false;
  bool hasCR = false;
};

/// ValidUtf8 of `s`, and whether it holds a NUL byte or a carriage return
/// anywhere, in one pass (in parts for a large text).
TextScan ScanText(std::string_view s);

/// Replaces every invalid UTF-8 sequence with U+FFFD (one per maximal bad prefix).
std::string ToValidUtf8(std::string_view s);

/// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);

/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);

/// Appends the UTF-8 form of code point `cp` (U+FFFD for surrogates and
/// values past U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

/// Decodes one code point at s[i]; sets `len` to the bytes used (1 for an
/// invalid byte, which yields U+FFFD).
char32_t DecodeUtf8At(std::string_view s, size_t i, size_t& len);

/// Appends the character at s[i] as it is, or U+FFFD for an invalid byte;
/// returns the bytes it took (as DecodeUtf8At).
size_t AppendValidUtf8At(std::string& out, std::string_view s, size_t i);

}  // namespace core
