// How Gemini CLI's dotenv loader reads a .env text.
//
// ReadDotenv splits a text into assignments exactly where that loader does
// and gives each one's value as the loader gives it. The loader is one
// regular expression run over the whole text: a quoted value runs across
// lines to its closing quote whatever those lines hold, the blanks around
// `=` and after `:` may be line breaks, and a quote that never closes reads
// as a bare value of its own line. The editor uses the split to replace whole
// assignments and the values to check what it wrote. Pure functions on text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace merge {

/// One assignment as the loader reads it; offsets index the text given to
/// ReadDotenv.
struct DotenvRead {
  std::string key;
  std::string value;      ///< the value the loader gives it
  bool exported = false;  ///< written with the `export` prefix
  bool quoted = false;    ///< the value is in quotes that close (and may span lines)
  size_t begin = 0;       ///< start of the line holding `export` or the name
  size_t end = 0;         ///< end of the line holding the value's last character (before its line break)
};

/// The assignments of `text`, in order; a name may occur more than once.
std::vector<DotenvRead> ReadDotenv(std::string_view text);

/// The variables the loader ends up with: the last assignment of a name wins.
std::map<std::string, std::string> DotenvVariables(const std::vector<DotenvRead>& reads);

}  // namespace merge
