// Small text helpers used across modules. Locale-independent.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// printf-style formatting into a std::string (C locale: %d, %s, %.1f, ...).
std::string Sprintf(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));

/// Removes leading and trailing white space as Unicode defines it
/// (ASCII blanks, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
/// U+202F, U+205F, U+3000). Invalid UTF-8 is left alone.
std::string_view TrimSpace(std::string_view s);

/// Splits at every occurrence of `sep` (which must not be empty); always at least one piece.
std::vector<std::string> Split(std::string_view s, std::string_view sep);

std::string Join(const std::vector<std::string>& parts, std::string_view sep);

/// The "%v" form of a list: elements separated by single spaces inside brackets.
std::string FormatList(const std::vector<std::string>& parts);

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

std::string ToLowerASCII(std::string_view s);
bool EqualFoldASCII(std::string_view a, std::string_view b);
/// Case-insensitive (ASCII) substring test.
bool ContainsFoldASCII(std::string_view haystack, std::string_view needle);

}  // namespace core
