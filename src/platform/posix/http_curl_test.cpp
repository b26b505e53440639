// The curl transport takes its proxy from the usual environment variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "fake_relay/relay.hpp"
#include "platform/http.hpp"

namespace platform {
namespace {

// Sets or unsets one variable for the life of the object.
class ScopedEnv {
 public:
  // The old value is copied because setenv may invalidate the pointer getenv gave. The name is
  // kept as a bare pointer and must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty optional means the variable was unset, which differs from set to an empty string.
  std::optional<std::string> old_;
};

TEST(CurlTransport, UsesTheProxyOfTheEnvironment) {
  fakerelay::Relay proxy;
  ASSERT_TRUE(proxy.Start());
  proxy.Serve("http://localhost:1/v1/models", fakerelay::JSON(R"({"data":[]})"));
  std::string proxyURL = "http://127.0.0.1:" + std::to_string(proxy.Port());
  ScopedEnv http("http_proxy", proxyURL.c_str());
  ScopedEnv all("ALL_PROXY", nullptr);
  // An exclusion list naming localhost would let the request bypass the proxy.
  ScopedEnv no("no_proxy", nullptr);
  ScopedEnv noUpper("NO_PROXY", nullptr);

  HttpRequest req;
  req.url = "http://localhost:1/v1/models";
  auto resp = NewSystemHttpTransport(std::chrono::seconds(10))->Do(core::Context::Background(), req);
  ASSERT_TRUE(resp) << resp.error().Message();
  EXPECT_EQ(resp->status, 200);
  auto seen = proxy.Requests();
  ASSERT_EQ(seen.size(), 1u);
  // A proxy is sent the whole URL as target; a direct request would carry just "/v1/models". Host
  // still names the origin.
  EXPECT_EQ(seen[0].target, "http://localhost:1/v1/models");
  EXPECT_EQ(seen[0].Header("Host"), "localhost:1");
}

}  // namespace
}  // namespace platform
