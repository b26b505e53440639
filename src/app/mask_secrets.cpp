/*
 * Masks values by the name they are stored under, not by how the value itself looks.
 * MaskSecretLines cuts a text at its newlines and gives each line to MaskSecrets, which runs a
 * pass for JSON members and then one for assignments. Both passes ask secretName about the name
 * and use quotedEnd to find where a quoted value stops. Nothing is carried from one line to the
 * next, so a name and its value must share a line to be matched.
 */
#include "app/mask_secrets.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "api/key_text.hpp"

namespace app {

namespace {

// Ignores case, and matches the words anywhere in the name.
bool secretName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 5> kWords = {"token", "secret", "password", "passwd",
                                                             "apikey"};
  for (std::string_view w : kWords) {
    if (lower.find(w) != std::string::npos) return true;
  }
  lower.erase(std::remove_if(lower.begin(), lower.end(), [](char c) { return c == '_' || c == '-'; }),
              lower.end());
  // With the separators gone, "OPENAI_API_KEY" becomes "openaiapikey" and matches. A bare "key"
  // counts only at the end of the name.
  return lower.find("apikey") != std::string::npos || lower.ends_with("key");
}

size_t skipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// The end of a quoted value starting after its opening quote at `i`: the
// closing quote, or the end of the line.
size_t quotedEnd(std::string_view s, size_t i, char quote) {
  while (i < s.size() && s[i] != quote) i += (s[i] == '\\' && quote == '"') ? 2 : 1;
  // An escape advances by two, so a backslash as the last character would step past the end.
  return std::min(i, s.size());
}

// Masks the value of every "name": "value" member with a secret name.
std::string maskJsonMembers(std::string_view line) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    size_t open = line.find('"', i);
    if (open == std::string_view::npos) break;
    size_t close = quotedEnd(line, open + 1, '"');
    // An unclosed string cannot be a member name. The rest of the line is copied unchanged after
    // the loop.
    if (close >= line.size()) break;
    std::string_view name = line.substr(open + 1, close - open - 1);
    size_t colon = skipBlanks(line, close + 1);
    // Without a colon the string is not a name. The line's size then makes the test below fail.
    size_t value = colon < line.size() && line[colon] == ':' ? skipBlanks(line, colon + 1) : line.size();
    if (value < line.size() && line[value] == '"' && secretName(name)) {
      size_t end = quotedEnd(line, value + 1, '"');
      out.append(line.substr(i, value + 1 - i));
      out += api::MaskKey(line.substr(value + 1, end - value - 1));
      i = end;
      continue;
    }
    out.append(line.substr(i, close + 1 - i));
    i = close + 1;
  }
  out.append(line.substr(std::min(i, line.size())));
  return out;
}

// Masks the value of a NAME=value line (dotenv, TOML) with a secret name.
std::string maskAssignment(std::string_view line) {
  size_t i = skipBlanks(line, 0);
  // Skips the seven characters of "export " and any further blanks, so the name starts at the
  // variable itself.
  if (line.substr(i).starts_with("export ")) i = skipBlanks(line, i + 7);
  size_t nameEnd = i;
  while (nameEnd < line.size() && (std::isalnum(static_cast<unsigned char>(line[nameEnd])) ||
                                   line[nameEnd] == '_' || line[nameEnd] == '-' || line[nameEnd] == '.')) {
    ++nameEnd;
  }
  size_t eq = skipBlanks(line, nameEnd);
  // Without a bare name, an equals sign or a secret name, the line is returned as it came.
  if (nameEnd == i || eq >= line.size() || line[eq] != '=' || !secretName(line.substr(i, nameEnd - i))) {
    return std::string(line);
  }
  size_t value = skipBlanks(line, eq + 1);
  size_t end = line.size();
  if (value < line.size() && (line[value] == '"' || line[value] == '\'')) {
    // The mask covers only what is between the quotes, so a comment after the closing quote
    // survives. An unquoted value runs to the end of the line.
    end = quotedEnd(line, value + 1, line[value]);
    ++value;
  }
  // An empty value has nothing to mask.
  if (value >= end) return std::string(line);
  return std::string(line.substr(0, value)) + api::MaskKey(line.substr(value, end - value)) +
         std::string(line.substr(end));
}

}  // namespace

std::string MaskSecrets(std::string_view line) {
  // A JSON line that starts with a quote or a brace has no bare name, so the second pass leaves it
  // as the first one made it.
  return maskAssignment(maskJsonMembers(line));
}

std::string MaskSecretLines(std::string_view text) {
  std::string out;
  size_t start = 0;
  // Includes the position just after a final newline, where an empty last piece ends the loop. The
  // output therefore has the same newlines as the input.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      out += MaskSecrets(text.substr(start));
      break;
    }
    out += MaskSecrets(text.substr(start, end - start));
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace app
