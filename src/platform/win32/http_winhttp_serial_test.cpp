// The WinHTTP transport follows the user's Internet settings: a named proxy
// and a PAC address. These tests write those settings, so they run only in
// the suite's own Wine prefix, never on a real Windows machine, and while no
// other test program runs: every request of every program in the prefix
// reads the same settings, so a request of another suite would go through
// this test's proxy.
#include <windows.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_relay/relay.hpp"
#include "platform/http.hpp"

namespace platform {
namespace {

const wchar_t kConnections[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
const wchar_t kValue[] = L"DefaultConnectionSettings";

bool underWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void putDword(std::vector<BYTE>& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void putText(std::vector<BYTE>& b, const std::string& s) {
  putDword(b, static_cast<DWORD>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

// The Internet settings of the current user for the life of the object, in
// the binary form the system keeps them; the old value comes back afterwards.
class ScopedProxySettings {
 public:
  ScopedProxySettings(DWORD flags, const std::string& proxy, const std::string& bypass,
                      const std::string& pac) {
    RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                    nullptr);
    DWORD size = 0;
    if (RegQueryValueExW(key_, kValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      old_.resize(size);
      RegQueryValueExW(key_, kValue, nullptr, nullptr, old_.data(), &size);
      hadOld_ = true;
    }
    std::vector<BYTE> blob;
    putDword(blob, 0x46);  // format version
    putDword(blob, 1);     // change counter
    putDword(blob, flags);
    putText(blob, proxy);
    putText(blob, bypass);
    putText(blob, pac);
    for (int i = 0; i < 8; ++i) putDword(blob, 0);
    RegSetValueExW(key_, kValue, 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
  }
  ~ScopedProxySettings() {
    if (hadOld_) {
      RegSetValueExW(key_, kValue, 0, REG_BINARY, old_.data(), static_cast<DWORD>(old_.size()));
    } else {
      RegDeleteValueW(key_, kValue);
    }
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  std::vector<BYTE> old_;
  bool hadOld_ = false;
};

constexpr DWORD kDirect = 1, kNamedProxy = 2, kPacScript = 4;

class WinHttpProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!underWine()) GTEST_SKIP() << "writes the user's Internet settings: only in the test Wine prefix";
    ASSERT_TRUE(proxy.Start());
    proxy.Serve("http://localhost:1/v1/models", fakerelay::JSON(R"({"data":[]})"));
  }

  core::Result<HttpResponse> get() {
    HttpRequest req;
    req.url = "http://localhost:1/v1/models";
    return NewSystemHttpTransport(std::chrono::seconds(10))->Do(core::Context::Background(), req);
  }

  void expectProxied() {
    auto seen = proxy.Requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().target, "http://localhost:1/v1/models");
    EXPECT_EQ(seen.back().Header("Host"), "localhost:1");
  }

  fakerelay::Relay proxy;
};

TEST_F(WinHttpProxyTest, NamedProxy) {
  ScopedProxySettings settings(kDirect | kNamedProxy, "127.0.0.1:" + std::to_string(proxy.Port()), "", "");
  auto resp = get();
  ASSERT_TRUE(resp) << resp.error().Message();
  EXPECT_EQ(resp->status, 200);
  expectProxied();
}

TEST_F(WinHttpProxyTest, PacAddress) {
  std::string hostPort = "127.0.0.1:" + std::to_string(proxy.Port());
  proxy.Serve(
      "/proxy.pac",
      fakerelay::Text("function FindProxyForURL(url, host) { return \"PROXY " + hostPort + "\"; }", 200));
  ScopedProxySettings settings(kDirect | kPacScript, "", "", "http://" + hostPort + "/proxy.pac");
  auto resp = get();
  ASSERT_TRUE(resp) << resp.error().Message();
  EXPECT_EQ(resp->status, 200);
  expectProxied();
}

// A proxy that wants a login answers a plain request with 407, which the
// service client words. (For an HTTPS request Windows reports the refused
// tunnel the same way; Wine goes on with the handshake and fails it, so that
// case is left to a real Windows machine.)
TEST_F(WinHttpProxyTest, AProxyThatWantsALoginAnswers407) {
  proxy.Serve("http://localhost:1/v1/models", fakerelay::Text("login first", 407));
  ScopedProxySettings settings(kDirect | kNamedProxy, "127.0.0.1:" + std::to_string(proxy.Port()), "", "");
  auto resp = get();
  ASSERT_TRUE(resp) << resp.error().Message();
  EXPECT_EQ(resp->status, 407);
}

}  // namespace
}  // namespace platform
