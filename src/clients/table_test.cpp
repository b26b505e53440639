#include "clients/table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace clients {
namespace {

using Ids = std::vector<std::string>;

TEST(ClientTable, GroupsListTheirClientsInTheirOwnOrder) {
  struct Case {
    std::string_view group;
    Ids want;
  } cases[] = {
      {"gemini", {"gemini", "antigravity", "codex", "pi"}},
      {"openai", {"codex"}},
      {"anthropic", {"claude", "desktop"}},
      {"grok", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ForGroup(c.group), c.want) << c.group;
}

// A new row with a repeated identifier or a place taken twice (or skipped)
// in a group would silently drop or reorder a client.
TEST(ClientTable, IdentifiersAreUniqueAndEachGroupsPlacesAreDense) {
  std::set<std::string_view> ids;
  std::map<std::string_view, std::set<int>> places;
  std::map<std::string_view, int> counts;
  for (const Client& c : All()) {
    EXPECT_TRUE(ids.insert(c.Id).second) << c.Id;
    EXPECT_FALSE(c.Name.empty()) << c.Id;
    EXPECT_FALSE(c.FinishName.empty()) << c.Id;
    EXPECT_FALSE(c.Offers.empty()) << c.Id;
    EXPECT_TRUE(c.FolderVariable.empty() || !c.Folder.empty()) << c.Id;
    for (const Offer& o : c.Offers) {
      places[o.Group].insert(o.Place);
      ++counts[o.Group];
    }
  }
  for (const auto& [group, taken] : places) {
    EXPECT_EQ(static_cast<int>(taken.size()), counts[group]) << group;
    EXPECT_EQ(*taken.begin(), 0) << group;
    EXPECT_EQ(*taken.rbegin(), counts[group] - 1) << group;
  }
}

// The page shows the text between two backticks as code: one left open
// would turn the rest of the note into code.
TEST(ClientTable, PageTextsCloseEveryCodeSpan) {
  for (const Client& c : All()) {
    std::vector<std::string_view> texts = {c.Page.CardNote,  c.Page.NoUserEnvNote, c.Page.ModelHint,
                                           c.Page.UsageName, c.Page.Usage,         c.Page.HelpLabel};
    for (const Offer& o : c.Offers) {
      texts.push_back(o.CardNote);
      texts.push_back(o.FinishNote);
    }
    for (std::string_view t : texts) EXPECT_EQ(std::ranges::count(t, '`') % 2, 0) << c.Id << ": " << t;
    // The finish page's usage note opens with this name.
    EXPECT_FALSE(c.Page.UsageName.empty()) << c.Id;
  }
}

TEST(ClientTable, LookupsOfUnknownIdentifiers) {
  EXPECT_EQ(Find("cursor"), nullptr);
  EXPECT_EQ(Name("cursor"), "");
  EXPECT_FALSE(TakesGeminiModel("cursor"));
  EXPECT_EQ(Name("desktop"), "Claude 桌面版");
  for (std::string_view id : {kGemini, kCodex, kPi}) EXPECT_TRUE(TakesGeminiModel(id)) << id;
  for (std::string_view id : {kClaude, kDesktop, kAntigravity}) EXPECT_FALSE(TakesGeminiModel(id)) << id;
}

}  // namespace
}  // namespace clients
