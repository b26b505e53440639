// The line-based editor of Gemini CLI's .env file.
//
// MergeDotenv sets a few variables in a dotenv text and leaves every other
// line as it was. Assignments are split where Gemini CLI's loader splits them
// (dotenv_reader.hpp): a quoted value runs to its closing quote on whatever
// line that is, and the lines inside it are never edited. The lines of a
// variable being set are replaced whole, in place, keeping its `export`
// prefix; missing variables are appended; a variable that occurs more than
// once keeps only its first place. The result is read back as the loader
// reads it before it is returned. Pure functions on text; MergeDotenv never
// fails.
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

/// Recognises a line that a person reads as an assignment, `[export ]NAME=value`
/// or `NAME: value`; nullopt for anything else.
std::optional<DotenvAssign> parseDotenvAssign(std::string_view line);

/// The value as written in the file: bare when it needs no quotes, else in
/// the first quote kind that can hold it.
std::string DotenvValue(std::string_view value);

/// "export " (when exported), key, "=" and DotenvValue(value).
std::string dotenvLine(bool exported, std::string_view key, std::string_view value);

/// Sets every pair in `present` (case-sensitive names); the text ends with a
/// line feed. Notes: assignments of ours that were repeated and removed;
/// quoted values that take in lines looking like assignments, where ours are
/// involved; the names that do not read back as meant, if any.
NotedText MergeDotenv(std::string_view present, const gen::KVList& pairs);

}  // namespace merge
