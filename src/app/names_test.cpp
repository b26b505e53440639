#include "app/names.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "clients/table.hpp"

namespace app {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The page's client records, as Init sends them. The browser suite's mock
// views read this file, so the page is tested on the program's own texts;
// QUELTO_UPDATE_GOLDEN=1 rewrites it.
TEST(ClientViews, TheJSONThePageTestsRead) {
  std::string got = nlohmann::json(clientViews(core::DefaultSettings())).dump(2) + "\n";
  const std::string golden = std::string(QUELTO_APP_TESTDATA) + "/client_views.json";
  if (const char* update = std::getenv("QUELTO_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
    std::ofstream(golden, std::ios::binary) << got;
  }
  EXPECT_EQ(got, readFile(golden));
}

// A usage note with a link label but no address would show a button that
// opens nothing; a record out of the table's order would reorder the finish
// page's reminder.
TEST(ClientViews, FollowTheTableAndLinkTheSettingsUsagePages) {
  core::Settings s = core::DefaultSettings();
  s.geminiHelpURL = "https://relay.test/gemini";
  s.antigravityHelpURL = "https://relay.test/agy";
  std::vector<ClientView> views = clientViews(s);
  ASSERT_EQ(views.size(), clients::All().size());
  for (size_t i = 0; i < views.size(); ++i) {
    const ClientView& v = views[i];
    EXPECT_EQ(v.id, clients::All()[i].Id);
    EXPECT_EQ(v.helpLabel.empty(), v.helpURL.empty()) << v.id;
    EXPECT_FALSE(v.usage.empty()) << v.id;
    EXPECT_EQ(v.groups.size(), clients::All()[i].Offers.size()) << v.id;
  }
  auto helpOf = [&](std::string_view id) {
    for (const ClientView& v : views) {
      if (v.id == id) return v.helpURL;
    }
    return std::string("(none)");
  };
  EXPECT_EQ(helpOf(clients::kGemini), "https://relay.test/gemini");
  EXPECT_EQ(helpOf(clients::kAntigravity), "https://relay.test/agy");
}

}  // namespace
}  // namespace app
