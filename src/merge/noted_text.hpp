// A merged text with the notes for the user that the merge left, in the
// order they were added: what every editor and merge that may note something
// returns, and what the planner takes from them as it is.
#pragma once

#include <string>
#include <vector>

namespace merge {

struct NotedText {
  std::string text;
  std::vector<std::string> notes;
};

}  // namespace merge
