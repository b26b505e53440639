// The line-based editor of Gemini CLI's .env file.
//
// MergeDotenv sets a few variables in a dotenv text and leaves every other
// line as it was. Assignments are recognised per line (a quoted value may run
// over several lines); the lines of a variable being set are replaced in
// place, keeping its `export` prefix; missing variables are appended; a
// variable that occurs more than once keeps only its first occurrence.
// Pure functions on text; MergeDotenv never fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gen/kv.hpp"
#include "merge/noted_text.hpp"

namespace merge {

/// One assignment line as parseDotenvAssign reads it.
struct DotenvAssign {
  std::string key;
  bool exported = false;  ///< written as "export KEY=..."
  size_t valuePos = 0;    ///< index in the line where the value begins
};

/// Recognises `[export ]NAME=value` and `NAME: value`; nullopt for anything else.
std::optional<DotenvAssign> parseDotenvAssign(std::string_view line);

/// One recognised assignment of a file.
struct DotenvEntry {
  int start = 0;  ///< index of its first line
  int end = 0;    ///< index of its last line (past start only for a quoted value over several lines)
  std::string key;
  bool exported = false;
};

/// The assignments of the lines, in line order.
std::vector<DotenvEntry> scanDotenv(const std::vector<std::string>& lines);

/// The value as written in the file: bare when it needs no quotes, else in
/// the first quote kind that can hold it.
std::string DotenvValue(std::string_view value);

/// "export " (when exported), key, "=" and DotenvValue(value).
std::string dotenvLine(bool exported, std::string_view key, std::string_view value);

/// Sets every pair in `present` (case-sensitive names); the text ends with a
/// line feed. One note when duplicate assignments of a set variable were removed.
NotedText MergeDotenv(std::string_view present, const gen::KVList& pairs);

}  // namespace merge
