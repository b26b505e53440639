// The HTTP transport on Windows: WinHTTP (in progress).
#include "platform/http.hpp"

namespace platform {

namespace {

class WinHttpTransport final : public HttpTransport {
 public:
  core::Result<HttpResponse> Do(const core::Context&, const HttpRequest& req) override {
    if (auto parsed = ParseHttpUrl(req.url); !parsed) return core::Fail(parsed.error());
    return core::Fail("WinHTTP transport not available yet");
  }
};

}  // namespace

std::shared_ptr<HttpTransport> NewSystemHttpTransport(std::chrono::milliseconds) {
  return std::make_shared<WinHttpTransport>();
}

}  // namespace platform
