#include "merge/json_layout.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/parallel.hpp"

namespace merge {
namespace {

// A "projects" object one level below the root, of at least `bytes` bytes
// in the writer's layout: one member per project, each with a prompt
// history.
std::string projects(size_t bytes) {
  std::string t = "{\n";
  for (int i = 0; t.size() < bytes; ++i) {
    if (i > 0) t += ",\n";
    t += "    \"/home/dev/p" + std::to_string(i) + "\": {\n      \"history\": [\n        {\n";
    t += "          \"display\": \"fix the \\\"parser\\\" → 重构 " + std::to_string(i) + "\\n\",\n";
    t += "          \"pastedContents\": {}\n        }\n      ],\n      \"allowedTools\": [\n";
    t += "        \"Bash(npm test)\"\n      ],\n      \"lastCost\": 0.25\n    }";
  }
  return t + "\n  }";
}

// A Claude Code state file with a few settings and its projects.
std::string stateFile(size_t bytes) {
  return "{\n  \"numStartups\": 3,\n  \"projects\": " + projects(bytes) + "\n}\n";
}

std::vector<std::string> keysOf(const JsonLayout& layout) {
  std::vector<std::string> keys;
  for (const LayoutMember& m : layout.members) keys.emplace_back(m.key);
  return keys;
}

// A large text is scanned in stretches at the members of its biggest
// object: the answer must be the one pass's, wherever the fault lies and
// wherever the cuts fall.
TEST(WriterLayout, ALargeTextScannedInStretchesGivesTheOnePassAnswer) {
  const size_t size = core::kPartsFrom + 4096;
  const std::string valid = stateFile(size);
  auto layout = writerLayout(valid);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(keysOf(*layout), (std::vector<std::string>{"\"numStartups\"", "\"projects\""}));
  EXPECT_TRUE(layout->finalNewline);
  EXPECT_EQ(layout->members[1].valueTo, valid.size() - 3);

  // A change at a fraction of the text: past the middle it lies in a later
  // stretch, near the end in the last one.
  auto changed = [&](double where, const std::string& from, const std::string& to) {
    std::string t = valid;
    const size_t at = t.find(from, static_cast<size_t>(where * static_cast<double>(t.size())));
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const auto nameAt = [&](double where) {
    const size_t at =
        valid.find("\"/home/dev/p", static_cast<size_t>(where * static_cast<double>(valid.size())));
    return valid.substr(at, valid.find('"', at + 1) + 1 - at);
  };
  struct Case {
    const char* name;
    std::string text;
    bool inLayout;
  };
  const Case cases[] = {
      {"a project named as one in an earlier stretch", changed(0.99, nameAt(0.99), nameAt(0.6)), false},
      {"a project named as one before the stretches", changed(0.99, nameAt(0.99), nameAt(0.01)), false},
      {"a project named as one in the same stretch", changed(0.6, nameAt(0.6), nameAt(0.55)), false},
      {"a space before a colon past the middle", changed(0.6, "\"lastCost\": ", "\"lastCost\" : "), false},
      {"a space before a colon at the end", changed(0.99, "\"lastCost\": ", "\"lastCost\" : "), false},
      {"a raw line feed in a late string", changed(0.8, "\\n\",\n", "\n\",\n"), false},
      {"a trailing comma in the last project", changed(0.99, "0.25\n    }\n  }", "0.25,\n    }\n  }"), false},
      // "projects" ends before the cuts: they fall in the next object.
      {"a small object, then a big one",
       "{\n  \"projects\": " + projects(1000) + ",\n  \"more\": " + projects(size) + "\n}\n", true},
      {"a big object, then a small one",
       "{\n  \"projects\": " + projects(size) + ",\n  \"more\": " + projects(1000) + "\n}\n", true},
      {"a name repeated in the second object only",
       "{\n  \"projects\": " + projects(size / 2) + ",\n  \"more\": {\n    \"a\": 1,\n    \"a\": 2\n  }\n}\n",
       false},
      {"a big array of strings one level down",
       [&] {
         std::string t = "{\n  \"lines\": [\n";
         while (t.size() < size) t += "    \"some text of a line\",\n";
         return t + "    \"end\"\n  ]\n}\n";
       }(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(writerLayout(c.text).has_value(), c.inLayout);
  }
}

}  // namespace
}  // namespace merge
