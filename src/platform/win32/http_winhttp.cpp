// The HTTP transport on Windows: WinHTTP with the user's proxy settings.
//
// Each request runs its blocking WinHTTP calls on a worker thread of its own.
// The caller waits for the worker, its context and the transport's bound,
// whichever comes first; when it stops waiting it leaves the worker behind
// (never joins it) and tells it to stop between calls. A blocked call is not
// interrupted (closing a handle from another thread does not do that
// everywhere), so every WinHTTP time-out is set to the request's bound, and
// that bound is what limits a worker's life. The state the two share is held
// by shared_ptr.
//
// Proxies: the current user's Internet settings (a PAC address or automatic
// detection first, then the named proxy with its bypass list), read for each
// request; the machine-wide WinHTTP proxy and the variables of a Unix host
// (under Wine) are not used. Redirects are not followed, so the
// key goes only to the URL asked for.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cwchar>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "core/text.hpp"
#include "core/utf.hpp"
#include "platform/http.hpp"
#include "platform/win32/secure_failure.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"
#include "platform/win32/winhttp_library.hpp"

namespace platform {

using platform::win32::Widen;

namespace {

using Clock = core::Context::Clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollInterval{20};
constexpr DWORD kReadChunk = 64 * 1024;
// The system folder's WinHTTP; Do() has loaded it before anything below runs.
const win32::WinHttpLibrary& api() {
  return **win32::LoadWinHttp();
}

// WSAETIMEDOUT as WinHTTP sometimes passes it through.
constexpr DWORD kSocketTimeout = 10060;

// The text of a WinHTTP or system error code.
std::string errorText(DWORD code) {
  HMODULE winhttp = GetModuleHandleW(L"winhttp.dll");
  bool own = code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST && winhttp != nullptr;
  HMODULE table = own ? winhttp : nullptr;
  // WinHTTP's texts are vague on their own: the code goes with them.
  if (platform::win32::SystemMessage(code, table).empty()) return platform::win32::ErrorText(code, table);
  return core::Sprintf("%s (%lu)", platform::win32::ErrorText(code, table).c_str(),
                       static_cast<unsigned long>(code));
}

bool isTimeoutCode(DWORD code) {
  return code == ERROR_WINHTTP_TIMEOUT || code == kSocketTimeout;
}

// The secure-failure notifications of one request: WinHTTP reports why it
// refused a certificate only through its status callback, which runs on the
// calling thread during the blocking call.
struct SecureFailureSeen {
  DWORD flags = 0;
};

void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  if (status != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE || context == 0 || info == nullptr ||
      length < sizeof(DWORD))
    return;
  reinterpret_cast<SecureFailureSeen*>(context)->flags |= *static_cast<const DWORD*>(info);
}

struct HandleCloser {
  void operator()(HINTERNET h) const { api().CloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// What the caller and the worker share.
struct Exchange {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  bool abandoned = false;
  std::optional<core::Result<HttpResponse>> result;

  bool isAbandoned() {
    std::lock_guard lock(mu);
    return abandoned;
  }
  void finish(core::Result<HttpResponse> r) {
    {
      std::lock_guard lock(mu);
      result = std::move(r);
      done = true;
    }
    cv.notify_all();
  }
};

// Everything one request needs, copied so the worker owns it.
struct Job {
  HttpRequest req;
  HttpUrl url;
  milliseconds bound{0};  // 0: WinHTTP's own defaults
  bool deadlineBinds = false;
};

class WinHttpTransport final : public HttpTransport, public std::enable_shared_from_this<WinHttpTransport> {
 public:
  explicit WinHttpTransport(milliseconds timeout) : timeout_(timeout) {}

  core::Result<HttpResponse> Do(const core::Context& ctx, const HttpRequest& req) override;

 private:
  // Run on the worker.
  core::Result<HttpResponse> run(const Job& job, Exchange& ex);
  core::Result<Handle> openRequest(const Job& job, HINTERNET connection) const;
  core::Result<DWORD> sendRequest(const Job& job, Exchange& ex, HINTERNET request) const;
  core::Status readBody(const Job& job, Exchange& ex, HINTERNET request, Clock::time_point start,
                        HttpResponse& resp) const;
  HINTERNET sessionFor(const Job& job);
  HINTERNET session(const std::wstring& proxy, const std::wstring& bypass);

  core::Error failure(const Job& job, const std::string& detail,
                      core::ErrorKind kind = core::ErrorKind::None) const {
    return core::Error(
        core::Sprintf("%s %s: %s", job.req.method.c_str(), job.req.url.c_str(), detail.c_str()), kind);
  }
  core::Error callFailure(const Job& job, const char* call, DWORD code, DWORD secureFlags = 0) const {
    if (isTimeoutCode(code)) return timeoutFailure(job);
    std::string detail = core::Sprintf("%s: %s", call, errorText(code).c_str());
    if (auto problem = platform::win32::CertificateProblem(code, secureFlags)) {
      return core::Error::WithDetail(
          core::Sprintf("%s %s: %s", job.req.method.c_str(), job.req.url.c_str(), detail.c_str()),
          HttpFailure{HttpFailure::Reason::Certificate, *problem});
    }
    return failure(job, detail);
  }
  core::Error timeoutFailure(const Job& job) const {
    if (job.deadlineBinds) return contextFailure(job.req, core::ErrDeadlineExceeded());
    return failure(job, core::Sprintf("timed out after %lld ms", static_cast<long long>(job.bound.count())),
                   core::ErrorKind::Timeout);
  }
  static core::Error contextFailure(const HttpRequest& req, const core::Error& cause) {
    return core::Error::Wrap(core::Sprintf("%s %s: ", req.method.c_str(), req.url.c_str()), cause);
  }

  milliseconds timeout_;
  std::mutex mu_;
  // One session per proxy ("" for none): a proxy given to a single request is
  // not honoured everywhere, one given when the session opens is.
  std::map<std::wstring, Handle> sessions_;
  std::atomic<bool> autoDetectFailed_{false};
};

HINTERNET WinHttpTransport::session(const std::wstring& proxy, const std::wstring& bypass) {
  std::wstring id = proxy.empty() ? L"" : proxy + L"\n" + bypass;
  std::lock_guard lock(mu_);
  Handle& h = sessions_[id];
  if (!h) {
    // No agent: the caller's User-Agent header is the only one.
    if (proxy.empty()) {
      h.reset(api().Open(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                         WINHTTP_NO_PROXY_BYPASS, 0));
    } else {
      h.reset(api().Open(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                         bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), 0));
    }
  }
  return h.get();
}

// The session for the user's proxy settings: the PAC address or automatic
// detection first, then the named proxy with its bypass list, else none.
HINTERNET WinHttpTransport::sessionFor(const Job& job) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie{};
  if (!api().GetIEProxyConfigForCurrentUser(&ie)) return session(L"", L"");
  auto take = [](LPWSTR& p) {
    std::wstring out = p != nullptr ? std::wstring(p) : std::wstring();
    if (p != nullptr) GlobalFree(p);
    p = nullptr;
    return out;
  };
  std::wstring pac = take(ie.lpszAutoConfigUrl);
  std::wstring proxy = take(ie.lpszProxy);
  std::wstring bypass = take(ie.lpszProxyBypass);
  // Automatic detection that found nothing is not tried again: it can take
  // seconds, and the network rarely gains a proxy while the program runs.
  bool autoDetect = ie.fAutoDetect && !autoDetectFailed_;
  if (autoDetect || !pac.empty()) {
    WINHTTP_AUTOPROXY_OPTIONS opts{};
    if (!pac.empty()) {
      opts.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
      opts.lpszAutoConfigUrl = pac.c_str();
    }
    if (autoDetect) {
      opts.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
      opts.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    opts.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    std::wstring url = Widen(job.req.url);
    if (api().GetProxyForUrl(session(L"", L""), url.c_str(), &opts, &info)) {
      bool named = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY;
      std::wstring found = take(info.lpszProxy);
      std::wstring foundBypass = take(info.lpszProxyBypass);
      return named && !found.empty() ? session(found, foundBypass) : session(L"", L"");
    }
    if (pac.empty() && GetLastError() == ERROR_WINHTTP_AUTODETECTION_FAILED) autoDetectFailed_ = true;
  }
  return session(proxy, bypass);
}

// Sets what every request gets: no redirects, no cookies, and each of
// WinHTTP's time-outs at the request's bound.
void setRequestOptions(HINTERNET request, milliseconds bound) {
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  api().SetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  DWORD noCookies = WINHTTP_DISABLE_COOKIES;
  api().SetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies);
  if (bound.count() > 0) {
    int ms = static_cast<int>(std::min<long long>(bound.count(), 0x7fffffff));
    api().SetTimeouts(request, ms, ms, ms, ms);
    // The receive time-out alone does not bound the wait for the headers.
    DWORD rms = static_cast<DWORD>(ms);
    api().SetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &rms, sizeof rms);
  }
}

// The announced length, to tell a complete body from a cut connection;
// nothing when there is none or it is not a number.
std::optional<unsigned long long> announcedLength(HINTERNET request) {
  wchar_t lengthText[32] = {};
  DWORD lengthSize = sizeof lengthText;
  if (!api().QueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, lengthText,
                          &lengthSize, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  wchar_t* end = nullptr;
  unsigned long long n = wcstoull(lengthText, &end, 10);
  if (end != lengthText && *end == L'\0') return n;
  return std::nullopt;
}

// The request on `connection` with its options and the caller's headers.
core::Result<Handle> WinHttpTransport::openRequest(const Job& job, HINTERNET connection) const {
  std::wstring method = Widen(job.req.method);
  std::wstring target = Widen(job.url.target);
  DWORD flags = job.url.scheme == "https" ? WINHTTP_FLAG_SECURE : 0;
  Handle request(api().OpenRequest(connection, method.c_str(), target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!request) return core::Fail(callFailure(job, "WinHttpOpenRequest", GetLastError()));
  setRequestOptions(request.get(), job.bound);
  for (const HttpHeader& h : job.req.headers) {
    std::wstring line = Widen(h.name + ": " + h.value);
    if (!api().AddRequestHeaders(request.get(), line.c_str(), static_cast<DWORD>(line.size()),
                                 WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
      return core::Fail(callFailure(job, "WinHttpAddRequestHeaders", GetLastError()));
    }
  }
  return request;
}

// Sends the request and waits for the answer's headers; gives its status
// code. A refused certificate is reported with why, as the status callback
// saw it.
core::Result<DWORD> WinHttpTransport::sendRequest(const Job& job, Exchange& ex, HINTERNET request) const {
  SecureFailureSeen secure;
  api().SetStatusCallback(request, onStatus, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);

  if (ex.isAbandoned()) return core::Fail(failure(job, "abandoned"));
  if (!api().SendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                         reinterpret_cast<DWORD_PTR>(&secure))) {
    DWORD code = GetLastError();
    return core::Fail(callFailure(job, "WinHttpSendRequest", code, secure.flags));
  }
  if (ex.isAbandoned()) return core::Fail(failure(job, "abandoned"));
  if (!api().ReceiveResponse(request, nullptr)) {
    DWORD code = GetLastError();
    return core::Fail(callFailure(job, "WinHttpReceiveResponse", code, secure.flags));
  }
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!api().QueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return core::Fail(callFailure(job, "WinHttpQueryHeaders", GetLastError()));
  }
  return status;
}

// Reads the body into `resp` up to the request's bound on its size (the
// rest marks it truncated) and within the request's time bound counted from
// `start`. A connection closed before the announced length is an error.
core::Status WinHttpTransport::readBody(const Job& job, Exchange& ex, HINTERNET request,
                                        Clock::time_point start, HttpResponse& resp) const {
  const std::optional<unsigned long long> announced = announcedLength(request);
  if (announced)
    resp.body.reserve(static_cast<size_t>(std::min<unsigned long long>(*announced, job.req.maxBody)));
  std::string chunk;
  while (true) {
    if (ex.isAbandoned()) return core::Fail(failure(job, "abandoned"));
    // A drip of bytes never trips the per-read time-out: bound the whole body too.
    if (job.bound.count() > 0 && Clock::now() - start >= job.bound) return core::Fail(timeoutFailure(job));
    // Ask for one byte more than still fits, to learn whether the body goes on.
    size_t room = job.req.maxBody - resp.body.size();
    DWORD want = static_cast<DWORD>(std::min<size_t>(kReadChunk, room + 1 > room ? room + 1 : room));
    chunk.resize(want);
    DWORD got = 0;
    if (!api().ReadData(request, chunk.data(), want, &got)) {
      return core::Fail(callFailure(job, "WinHttpReadData", GetLastError()));
    }
    if (got == 0) {
      if (announced && resp.body.size() < *announced) {
        return core::Fail(failure(job, core::Sprintf("connection closed after %zu of %llu body bytes",
                                                     resp.body.size(), *announced)));
      }
      return {};
    }
    if (got > room) {
      resp.body.append(chunk.data(), room);
      resp.truncated = true;
      return {};
    }
    resp.body.append(chunk.data(), got);
  }
}

core::Result<HttpResponse> WinHttpTransport::run(const Job& job, Exchange& ex) {
  auto start = Clock::now();
  std::wstring host = Widen(job.url.host);
  Handle connection(
      api().Connect(sessionFor(job), host.c_str(), static_cast<INTERNET_PORT>(job.url.port), 0));
  if (!connection) return core::Fail(callFailure(job, "WinHttpConnect", GetLastError()));
  auto request = openRequest(job, connection.get());
  if (!request) return core::Fail(request.error());
  auto status = sendRequest(job, ex, request->get());
  if (!status) return core::Fail(status.error());

  HttpResponse resp;
  resp.status = static_cast<int>(*status);
  if (auto read = readBody(job, ex, request->get(), start, resp); !read) return core::Fail(read.error());
  return resp;
}

core::Result<HttpResponse> WinHttpTransport::Do(const core::Context& ctx, const HttpRequest& req) {
  auto parsed = ParseHttpUrl(req.url);
  if (!parsed) return core::Fail(parsed.error());
  if (auto lib = win32::LoadWinHttp(); !lib) {
    return core::Fail(
        core::Error::Wrap(core::Sprintf("%s %s: ", req.method.c_str(), req.url.c_str()), lib.error()));
  }
  if (auto err = ctx.Err()) return core::Fail(contextFailure(req, *err));

  Job job;
  job.req = req;
  job.url = std::move(*parsed);
  job.bound = timeout_;
  if (auto left = ctx.Remaining()) {
    auto leftMs = std::chrono::ceil<milliseconds>(*left);
    if (job.bound.count() == 0 || leftMs < job.bound) {
      job.bound = std::max(leftMs, milliseconds(1));
      job.deadlineBinds = true;
    }
  }
  auto start = Clock::now();

  auto ex = std::make_shared<Exchange>();
  auto self = shared_from_this();
  try {
    std::thread([self, ex, job] { ex->finish(self->run(job, *ex)); }).detach();
  } catch (const std::system_error& e) {
    return core::Fail(failure(job, core::Sprintf("cannot start a worker: %s", e.what())));
  }

  std::unique_lock lock(ex->mu);
  while (true) {
    if (ex->cv.wait_for(lock, kPollInterval, [&] { return ex->done; })) return std::move(*ex->result);
    std::optional<core::Error> stop = ctx.Err();
    if (!stop && !job.deadlineBinds && job.bound.count() > 0 && Clock::now() - start >= job.bound) {
      stop = timeoutFailure(job);
    } else if (stop) {
      stop = contextFailure(req, *stop);
    }
    if (stop) {
      ex->abandoned = true;
      return core::Fail(*stop);
    }
  }
}

}  // namespace

std::shared_ptr<HttpTransport> NewSystemHttpTransport(milliseconds timeout) {
  return std::make_shared<WinHttpTransport>(timeout);
}

}  // namespace platform
