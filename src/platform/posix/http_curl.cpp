// The HTTP transport on POSIX systems: libcurl.
//
// Proxies come from the usual environment variables (http_proxy, https_proxy,
// no_proxy: curl's own default), certificates from the system's store. Each
// request gets its own easy handle driven by a multi handle, so that the
// caller's context is checked every few milliseconds while connecting and
// reading, and a cancellation stops the transfer at once. Redirects are not
// followed: the key is never sent anywhere but to the URL asked for.
// libcurl itself is loaded with the first request (curl_library.hpp).
#include <algorithm>
#include <memory>
#include <optional>

#include "core/text.hpp"
#include "platform/http.hpp"
#include "platform/posix/curl_library.hpp"

namespace platform {

namespace {

using Clock = core::Context::Clock;
using std::chrono::milliseconds;

// How often a waiting transfer looks at the caller's context.
constexpr milliseconds kPollInterval{20};

struct Transfer {
  const CurlLibrary* curl = nullptr;
  CURL* easy = nullptr;
  std::string body;
  std::size_t maxBody = 0;
  bool truncated = false;
  bool reserved = false;
};

size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * count;
  if (!t->reserved) {
    // Room for the announced length (at most the bound) at once, instead of
    // doubling up to it.
    t->reserved = true;
    curl_off_t announced = -1;
    if (t->curl->easyGetinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0) {
      t->body.reserve(std::min<std::size_t>(static_cast<std::size_t>(announced), t->maxBody));
    }
  }
  size_t room = t->maxBody - t->body.size();
  if (len > room) {
    // Keep what fits and end the transfer: the rest is never read.
    t->body.append(data, room);
    t->truncated = true;
    return 0;
  }
  t->body.append(data, len);
  return len;
}

struct EasyDeleter {
  const CurlLibrary* curl;
  void operator()(CURL* h) const { curl->easyCleanup(h); }
};
struct MultiDeleter {
  const CurlLibrary* curl;
  void operator()(CURLM* m) const { curl->multiCleanup(m); }
};
struct SlistDeleter {
  const CurlLibrary* curl;
  void operator()(curl_slist* l) const { curl->slistFreeAll(l); }
};

class CurlTransport final : public HttpTransport {
 public:
  explicit CurlTransport(milliseconds timeout) : timeout_(timeout) {}

  core::Result<HttpResponse> Do(const core::Context& ctx, const HttpRequest& req) override;

 private:
  milliseconds timeout_;
};

core::Error failure(const HttpRequest& req, const std::string& detail,
                    core::ErrorKind kind = core::ErrorKind::None) {
  return core::Error(core::Sprintf("%s %s: %s", req.method.c_str(), req.url.c_str(), detail.c_str()), kind);
}

// OpenSSL's verify results (X509_V_ERR_*) that tell why a certificate was
// refused; curl reports a name that does not match with a verify result of 0.
HttpFailure::Certificate certificateProblem(long verifyResult) {
  using Certificate = HttpFailure::Certificate;
  switch (verifyResult) {
    case 0:  // X509_V_OK: the chain was fine, curl's own name check failed
      return Certificate::WrongName;
    case 9:   // X509_V_ERR_CERT_NOT_YET_VALID
    case 10:  // X509_V_ERR_CERT_HAS_EXPIRED
      return Certificate::OutOfDate;
    case 2:   // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT
    case 18:  // X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT
    case 19:  // X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN
    case 20:  // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY
    case 21:  // X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE
      return Certificate::UntrustedIssuer;
    case 23:  // X509_V_ERR_CERT_REVOKED
      return Certificate::Revoked;
    case 62:  // X509_V_ERR_HOSTNAME_MISMATCH
      return Certificate::WrongName;
    default:
      return Certificate::Unknown;
  }
}

core::Error contextFailure(const HttpRequest& req, const core::Error& cause) {
  return core::Error::Wrap(core::Sprintf("%s %s: ", req.method.c_str(), req.url.c_str()), cause);
}

using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// The request's headers as curl's list of lines; a header with an empty
// value goes as "Name;", curl's way to send it empty.
core::Result<HeaderList> headerList(const CurlLibrary& curl, const HttpRequest& req) {
  HeaderList headers(nullptr, SlistDeleter{&curl});
  for (const HttpHeader& h : req.headers) {
    std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    curl_slist* next = curl.slistAppend(headers.get(), line.c_str());
    if (next == nullptr) return core::Fail(failure(req, "out of memory"));
    (void)headers.release();
    headers.reset(next);
  }
  return headers;
}

// The time a transfer may take: the tighter of the transport's own bound
// (0: none) and the caller's deadline. Which one it was decides how a
// time-out is reported.
struct TransferBound {
  milliseconds limit{0};
  bool deadlineBinds = false;
};

TransferBound transferBound(milliseconds own, const core::Context& ctx) {
  TransferBound bound{own, false};
  if (auto left = ctx.Remaining()) {
    auto leftMs = std::chrono::ceil<milliseconds>(*left);
    if (bound.limit.count() == 0 || leftMs < bound.limit) {
      bound.limit = std::max(leftMs, milliseconds(1));
      bound.deadlineBinds = true;
    }
  }
  return bound;
}

// Sets everything curl needs for one request on its easy handle: no
// redirects, HTTP and HTTPS only, the body into `t`, the error text into
// `errbuf`.
void setOptions(const CurlLibrary& curl, CURL* h, const HttpRequest& req, curl_slist* headers, Transfer& t,
                char* errbuf, milliseconds limit) {
  curl.easySetopt(h, CURLOPT_URL, req.url.c_str());
  curl.easySetopt(h, CURLOPT_CUSTOMREQUEST, req.method == "GET" ? nullptr : req.method.c_str());
  curl.easySetopt(h, CURLOPT_HTTPHEADER, headers);
  curl.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
  curl.easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easySetopt(h, CURLOPT_WRITEFUNCTION, onWrite);
  curl.easySetopt(h, CURLOPT_WRITEDATA, &t);
  curl.easySetopt(h, CURLOPT_ERRORBUFFER, errbuf);
  if (limit.count() > 0) curl.easySetopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
}

// Drives the transfer of `h` through `multi` until it ends, looking at the
// caller's context between waits. Gives curl's result for the transfer; an
// error when the multi handle fails or the context stops the transfer.
core::Result<CURLcode> perform(const CurlLibrary& curl, CURLM* multi, CURL* h, const core::Context& ctx,
                               const HttpRequest& req) {
  curl.multiAddHandle(multi, h);
  std::optional<core::Error> stopped;
  int running = 1;
  while (true) {
    CURLMcode mc = curl.multiPerform(multi, &running);
    if (mc != CURLM_OK) {
      curl.multiRemoveHandle(multi, h);
      return core::Fail(failure(req, curl.multiStrerror(mc)));
    }
    if (running == 0) break;
    if (auto err = ctx.Err()) {
      stopped = err;
      break;
    }
    milliseconds wait = kPollInterval;
    if (auto left = ctx.Remaining()) wait = std::min(wait, std::chrono::ceil<milliseconds>(*left));
    curl.multiPoll(multi, nullptr, 0, static_cast<int>(std::max(wait, milliseconds(1)).count()), nullptr);
  }

  CURLcode rc = CURLE_OK;
  int pending = 0;
  while (CURLMsg* msg = curl.multiInfoRead(multi, &pending)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) rc = msg->data.result;
  }
  curl.multiRemoveHandle(multi, h);
  if (stopped) return core::Fail(contextFailure(req, *stopped));
  return rc;
}

// The error of a transfer that ended with `rc` (not CURLE_OK): a time-out
// as the deadline's or the transport's, a proxy that wants a login or a
// refused certificate with its detail, else curl's text.
core::Error transferFailure(const CurlLibrary& curl, CURL* h, const HttpRequest& req, CURLcode rc,
                            const char* errbuf, const TransferBound& bound) {
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    if (bound.deadlineBinds) return contextFailure(req, core::ErrDeadlineExceeded());
    return failure(req, core::Sprintf("timed out after %lld ms", static_cast<long long>(bound.limit.count())),
                   core::ErrorKind::Timeout);
  }
  std::string detail = curl.easyStrerror(rc);
  if (errbuf[0] != '\0') detail += core::Sprintf(" (%s)", errbuf);
  const std::string message = core::Sprintf("%s %s: %s", req.method.c_str(), req.url.c_str(), detail.c_str());
  long connectCode = 0;
  curl.easyGetinfo(h, CURLINFO_HTTP_CONNECTCODE, &connectCode);
  if (connectCode == 407) {
    return core::Error::WithDetail(message, HttpFailure{HttpFailure::Reason::ProxyLogin});
  }
  if (rc == CURLE_PEER_FAILED_VERIFICATION) {
    long verifyResult = 0;
    curl.easyGetinfo(h, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    return core::Error::WithDetail(
        message, HttpFailure{HttpFailure::Reason::Certificate, certificateProblem(verifyResult)});
  }
  return failure(req, detail);
}

core::Result<HttpResponse> CurlTransport::Do(const core::Context& ctx, const HttpRequest& req) {
  if (auto parsed = ParseHttpUrl(req.url); !parsed) return core::Fail(parsed.error());
  if (auto err = ctx.Err()) return core::Fail(contextFailure(req, *err));

  auto loaded = loadCurl();
  if (!loaded) return core::Fail(failure(req, loaded.error().Message()));
  const CurlLibrary& curl = **loaded;
  std::unique_ptr<CURL, EasyDeleter> easy(curl.easyInit(), EasyDeleter{&curl});
  std::unique_ptr<CURLM, MultiDeleter> multi(curl.multiInit(), MultiDeleter{&curl});
  if (!easy || !multi) return core::Fail(failure(req, "curl initialisation failed"));
  auto headers = headerList(curl, req);
  if (!headers) return core::Fail(headers.error());

  const TransferBound bound = transferBound(timeout_, ctx);
  Transfer t;
  t.curl = &curl;
  t.easy = easy.get();
  t.maxBody = req.maxBody;
  char errbuf[CURL_ERROR_SIZE] = {};
  setOptions(curl, easy.get(), req, headers->get(), t, errbuf, bound.limit);
  auto rc = perform(curl, multi.get(), easy.get(), ctx, req);
  if (!rc) return core::Fail(rc.error());

  // A body cut at the bound ends the transfer with a write error.
  if (*rc != CURLE_OK && !(*rc == CURLE_WRITE_ERROR && t.truncated)) {
    return core::Fail(transferFailure(curl, easy.get(), req, *rc, errbuf, bound));
  }
  long status = 0;
  curl.easyGetinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  HttpResponse resp;
  resp.status = static_cast<int>(status);
  resp.body = std::move(t.body);
  resp.truncated = t.truncated;
  return resp;
}

}  // namespace

std::shared_ptr<HttpTransport> NewSystemHttpTransport(milliseconds timeout) {
  return std::make_shared<CurlTransport>(timeout);
}

}  // namespace platform
