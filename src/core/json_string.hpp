// JSON string literals: the one encoder, in the two forms this program
// writes, the one decoder, and the character classes the JSON readers share.
// Pure functions.
//
// Which JSON reader serves what:
// - client files (the settings files of the tools we configure) are read and
//   rewritten by our own tree, merge/json_tree over merge/json_tokenizer,
//   which keeps numbers and most strings exactly as written;
// - our own records (the manifest, identify results, the wizard's views) go
//   through nlohmann::json;
// - gen/catalog_json serves only the catalog re-indenter: the Codex model
//   catalog, re-indented and cut into raw spans without building values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

/// Which characters an encoded string escapes beyond those JSON requires.
enum class JsonEscaping : unsigned char {
  /// `<`, `>` and `&` written as they are: the form client files are written in.
  Minimal,
  /// `<`, `>` and `&` as \u003c, \u003e and \u0026: the form of generated files.
  HtmlSafe,
};

/// Appends the body of the JSON string literal of `text`, without quotes:
/// `"` and `\` backslashed; \b \f \n \r \t for those controls, \u00xx
/// (lower-case hex) for the other characters below U+0020; U+2028 and U+2029
/// as \u2028 and \u2029; with HtmlSafe also `<`, `>`, `&` as \u00xx; each
/// invalid UTF-8 byte as U+FFFD, so the result always parses; everything
/// else, non-ASCII included, as it is.
void AppendJsonStringBody(std::string& out, std::string_view text, JsonEscaping escaping);

/// Appends the JSON string literal of `text`, quotes included.
void AppendJsonString(std::string& out, std::string_view text, JsonEscaping escaping);

/// The JSON string literal of `text`, quotes included.
std::string JsonString(std::string_view text, JsonEscaping escaping);

/// The text of a JSON string literal (quotes included): escapes resolved, a
/// surrogate pair joined into one character, a lone surrogate escape and
/// each invalid UTF-8 byte as U+FFFD. nullopt when the literal is not in
/// quotes, ends in a lone backslash or has a \u without four hex digits.
/// Other faults (raw controls, unknown escapes) are the tokenizer's to find:
/// a raw byte is copied, an unknown escape gives the escaped character.
std::optional<std::string> DecodeJsonString(std::string_view literal);

/// Whether a JSON string literal holds a \u escape of a surrogate half that
/// no escape of the other half completes; decoding turns it into U+FFFD.
bool HasLoneSurrogateEscape(std::string_view literal);

/// JSON white space: blank, tab, line feed, carriage return.
constexpr bool IsJsonSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

/// The value of a hexadecimal digit (either case), or -1.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool IsHexDigit(char c) {
  return HexDigitValue(c) >= 0;
}

}  // namespace core
