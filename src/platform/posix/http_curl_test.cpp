// The curl transport takes its proxy from the usual environment variables.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "fake_relay/relay.hpp"
#include "platform/http.hpp"
#include "platform/posix/spawn.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

// Sets or unsets one variable for the life of the object.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old text is copied into old_ first, because the pointer
  // from getenv leads into the environment that setenv is about to change.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty old_ means that the variable did not exist, which differs from one set to an empty
    // text, so it is removed again.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests here pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CurlTransport, UsesTheProxyOfTheEnvironment) {
  fakerelay::Relay proxy;
  ASSERT_TRUE(proxy.Start());
  // A client names the whole URL in a plain request to a proxy, so the relay's answer is filed
  // under the absolute URL and not under /v1/models.
  proxy.Serve("http://localhost:1/v1/models", fakerelay::JSON(R"({"data":[]})"));
  std::string proxyURL = "http://127.0.0.1:" + std::to_string(proxy.Port());
  // curl reads this variable in lower case only.
  ScopedEnv http("http_proxy", proxyURL.c_str());
  ScopedEnv all("ALL_PROXY", nullptr);
  // An entry for localhost in either spelling would make curl go around the proxy.
  ScopedEnv no("no_proxy", nullptr);
  ScopedEnv noUpper("NO_PROXY", nullptr);

  HttpRequest req;
  req.url = "http://localhost:1/v1/models";
  auto resp = NewSystemHttpTransport(std::chrono::seconds(10))->Do(core::Context::Background(), req);
  ASSERT_TRUE(resp) << resp.error().Message();
  EXPECT_EQ(resp->status, 200);
  auto seen = proxy.Requests();
  ASSERT_EQ(seen.size(), 1u);
  // The absolute target shows that the request came in proxy form, while Host still names the
  // server asked for and not the proxy.
  EXPECT_EQ(seen[0].target, "http://localhost:1/v1/models");
  EXPECT_EQ(seen[0].Header("Host"), "localhost:1");
}

// A free loopback port (a moment ago).
int freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // addr has port 0 here, which lets the kernel pick a free one; getsockname then writes the pick
  // back into addr.
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  return ntohs(addr.sin_port);
}

// A server with a certificate that signed itself, as an HTTPS-scanning
// antivirus or a company proxy shows one that the system does not trust.
TEST(CurlTransport, ACertificateFromAnUntrustedIssuerIsSaidSo) {
  testsupport::TempDir dir;
  const std::string key = dir.Str() + "/key.pem", cert = dir.Str() + "/cert.pem";
  // -nodes leaves the key without a passphrase, so that s_server starts without asking for one.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 2 -keyout '" +
                           key + "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
  const int port = freePort();
  auto server = posix::Spawn("/usr/bin/openssl",
                             {"s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + std::to_string(port),
                              "-cert", cert, "-key", key},
                             {});
  ASSERT_TRUE(server.has_value());
  HttpRequest req;
  req.url = "https://localhost:" + std::to_string(port) + "/v1/models";
  ScopedEnv https("https_proxy", nullptr);
  ScopedEnv all("ALL_PROXY", nullptr);
  auto transport = NewSystemHttpTransport(std::chrono::seconds(10));
  core::Result<HttpResponse> resp = core::Fail("not tried");
  // The server needs a moment before it listens.
  for (int i = 0; i < 100; ++i) {
    resp = transport->Do(core::Context::Background(), req);
    // An HttpFailure is a verdict on the connection and ends the loop; an error without one is
    // taken as a server not listening yet and tried again, with up to 100 pauses of 50 ms, 5 s in
    // all.
    if (resp || resp.error().As<HttpFailure>() != nullptr) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The server is ended before the assertions, since a failed ASSERT leaves the test at once and
  // would leave it running.
  kill(*server, SIGTERM);
  posix::Reap(*server);
  ASSERT_FALSE(resp) << resp->status;
  const HttpFailure* why = resp.error().As<HttpFailure>();
  ASSERT_NE(why, nullptr) << resp.error().Message();
  EXPECT_EQ(why->reason, HttpFailure::Reason::Certificate);
  EXPECT_EQ(why->certificate, HttpFailure::Certificate::UntrustedIssuer) << resp.error().Message();
}

// A proxy that wants a login: an HTTPS request, tunnelled with CONNECT,
// fails with the reason attached; a plain one gets the proxy's 407 answer.
TEST(CurlTransport, AProxyThatWantsALoginIsToldApartFromAnUnreachableServer) {
  fakerelay::Relay proxy;
  ASSERT_TRUE(proxy.Start());
  // CONNECT names only host and port, so the tunnelled request looks up localhost:1, while the
  // plain one below looks up its whole URL.
  proxy.Serve("localhost:1", fakerelay::Text("login first", 407));
  proxy.Serve("http://localhost:1/v1/models", fakerelay::Text("login first", 407));
  std::string proxyURL = "http://127.0.0.1:" + std::to_string(proxy.Port());
  ScopedEnv http("http_proxy", proxyURL.c_str());
  ScopedEnv https("https_proxy", proxyURL.c_str());
  ScopedEnv all("ALL_PROXY", nullptr);
  ScopedEnv no("no_proxy", nullptr);
  ScopedEnv noUpper("NO_PROXY", nullptr);
  auto transport = NewSystemHttpTransport(std::chrono::seconds(10));

  HttpRequest tunnelled;
  tunnelled.url = "https://localhost:1/v1/models";
  auto failed = transport->Do(core::Context::Background(), tunnelled);
  ASSERT_FALSE(failed);
  const HttpFailure* why = failed.error().As<HttpFailure>();
  ASSERT_NE(why, nullptr) << failed.error().Message();
  EXPECT_EQ(why->reason, HttpFailure::Reason::ProxyLogin);

  HttpRequest plain;
  plain.url = "http://localhost:1/v1/models";
  auto answered = transport->Do(core::Context::Background(), plain);
  ASSERT_TRUE(answered) << answered.error().Message();
  EXPECT_EQ(answered->status, 407);
}

}  // namespace
}  // namespace platform
