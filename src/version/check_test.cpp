#include "version/check.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include <nlohmann/json.hpp>

namespace version {
namespace {

// Answers every request with one canned result and records what was asked.
class CannedTransport : public platform::HttpTransport {
 public:
  explicit CannedTransport(core::Result<platform::HttpResponse> answer) : answer_(std::move(answer)) {}

  // The time left is measured at the moment of the call, which makes the limit that Check puts on
  // the context visible to a test.
  core::Result<platform::HttpResponse> Do(const core::Context& ctx,
                                          const platform::HttpRequest& req) override {
    std::lock_guard lock(mu_);
    requests.push_back(req);
    deadlines.push_back(ctx.Remaining());
    return answer_;
  }

  // Entries with the same index in the two vectors belong to the same call.
  std::vector<platform::HttpRequest> requests;
  std::vector<std::optional<core::Context::Clock::duration>> deadlines;

 private:
  std::mutex mu_;
  core::Result<platform::HttpResponse> answer_;
};

std::shared_ptr<CannedTransport> answering(int status, std::string body) {
  return std::make_shared<CannedTransport>(platform::HttpResponse{status, std::move(body), false});
}

// Nothing needs to listen here, as the canned transport opens no connection.
const char* kAddress = "http://127.0.0.1:9/update.json";

TEST(CheckTest, NoAddressOrNoTransportMakesNoRequest) {
  // The answer would count as newer than 0.1.7, so a request made by mistake would also show in
  // the result.
  auto http = answering(200, R"({"version":"9.9.9"})");
  // The second address is not empty but blank; Check trims it before deciding.
  for (const char* address : {"", "  \t\n"}) {
    Update u = Check(core::Context::Background(), http, address, "0.1.7");
    EXPECT_FALSE(u.Available);
    EXPECT_EQ(u.Latest, "");
  }
  EXPECT_TRUE(http->requests.empty());
  EXPECT_FALSE(Check(core::Context::Background(), nullptr, kAddress, "0.1.7").Available);
}

TEST(CheckTest, NewerDocumentIsOffered) {
  auto http =
      answering(200, R"({"version":"v0.2.0","download_url":"https://dl.test/x.exe","notes":"修复","x":1})");
  Update u = Check(core::Context::Background(), http, kAddress, "0.1.7");
  EXPECT_TRUE(u.Available);
  EXPECT_EQ(u.Latest, "v0.2.0");
  EXPECT_EQ(u.DownloadURL, "https://dl.test/x.exe");
  EXPECT_EQ(u.Notes, "修复");

  ASSERT_EQ(http->requests.size(), 1u);
  EXPECT_EQ(http->requests[0].method, "GET");
  EXPECT_EQ(http->requests[0].url, kAddress);
  EXPECT_TRUE(http->requests[0].headers.empty());
  ASSERT_TRUE(http->deadlines[0].has_value());
  // Check sets its 8 seconds just before sending, so between 7 and 8 must be left; the second of
  // slack is for slow machines.
  EXPECT_LE(*http->deadlines[0], kCheckTimeout);
  EXPECT_GT(*http->deadlines[0], kCheckTimeout - std::chrono::seconds(1));

  nlohmann::json j = u;
  EXPECT_EQ(j, (nlohmann::json{{"available", true},
                               {"latest", "v0.2.0"},
                               {"download_url", "https://dl.test/x.exe"},
                               {"notes", "修复"}}));
}

// An equal version still fills Latest; it is Available that tells whether there is something to
// offer.
TEST(CheckTest, SameVersionIsReportedButNotAvailable) {
  Update u = Check(core::Context::Background(), answering(200, R"({"version":"0.1.7"})"), kAddress, "0.1.7");
  EXPECT_FALSE(u.Available);
  EXPECT_EQ(u.Latest, "0.1.7");
}

// The first value gives 1.0, which beats 0.1.7 at the first position. Had the second document
// counted, 0.1 would have lost, and a strict parse of the whole body would have failed on the
// trailing text.
TEST(CheckTest, OnlyTheFirstJsonValueCounts) {
  Update u =
      Check(core::Context::Background(),
            answering(200, "{\"version\":\"1.0\"}\n{\"version\":\"0.1\"} trailing"), kAddress, "0.1.7");
  EXPECT_TRUE(u.Available);
  EXPECT_EQ(u.Latest, "1.0");
}

TEST(CheckTest, EveryFailureGivesTheEmptyUpdate) {
  struct Case {
    const char* name;
    std::shared_ptr<CannedTransport> http;
  };
  const Case cases[] = {
      {"send failure", std::make_shared<CannedTransport>(core::Fail("connection refused"))},
      {"204", answering(204, "")},
      {"201 with a document", answering(201, R"({"version":"9.9"})")},
      {"404", answering(404, R"({"version":"9.9"})")},
      {"empty version", answering(200, R"({"version":""})")},
      {"no version", answering(200, R"({"notes":"x"})")},
      {"version not text", answering(200, R"({"version":2})")},
      {"other member not text", answering(200, R"({"version":"9.9","notes":[1]})")},
      {"not an object", answering(200, R"(["9.9"])")},
      {"html", answering(200, "<html>9.9</html>")},
      {"empty body", answering(200, "")},
      {"null", answering(200, "null")},
  };
  for (const Case& c : cases) {
    Update u = Check(core::Context::Background(), c.http, kAddress, "0.1.7");
    EXPECT_FALSE(u.Available) << c.name;
    EXPECT_EQ(u.Latest, "") << c.name;
    EXPECT_EQ(u.DownloadURL, "") << c.name;
  }
}

}  // namespace
}  // namespace version
