/*
 * Checks ParseHttpUrl from two sides with tables of URLs: those it must split into scheme, host,
 * port and target, and those it must refuse. No connection is made. A new rule of the parser needs
 * a row in one of the tables.
 */
#include <gtest/gtest.h>

#include "platform/http.hpp"

namespace platform {
namespace {

TEST(ParseHttpUrl, SplitsWhatTheTransportsNeed) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;
    int port;
    const char* target;
  };
  // The rows fix these rules: the scheme is lower-cased, a bare colon means the default port, a
  // query without a path gets a slash in front ("?x=1" becomes "/?x=1"), a fragment is dropped,
  // and percent escapes stay as written.
  const Case cases[] = {
      {"https://api.example.com/v1/models", "https", "api.example.com", 443, "/v1/models"},
      {"HTTP://127.0.0.1:8080/cn/v1/models?client_version=0.169.1", "http", "127.0.0.1", 8080,
       "/cn/v1/models?client_version=0.169.1"},
      {"http://example.com", "http", "example.com", 80, "/"},
      {"http://example.com?x=1", "http", "example.com", 80, "/?x=1"},
      {"http://example.com:/a", "http", "example.com", 80, "/a"},
      {"https://[::1]:8443/v1#frag", "https", "::1", 8443, "/v1"},
      {"http://example.com/a%20b", "http", "example.com", 80, "/a%20b"},
  };
  for (const Case& c : cases) {
    auto u = ParseHttpUrl(c.url);
    ASSERT_TRUE(u) << c.url << ": " << u.error().Message();
    EXPECT_EQ(u->scheme, c.scheme) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->target, c.target) << c.url;
  }
}

TEST(ParseHttpUrl, RejectsWhatCannotBeSent) {
  // The bad ports lie just outside the range on both sides, 0 and 65536.
  for (const char* url : {"", "/v1", "example.com/v1", "ftp://example.com/v1", "http://", "http:///v1",
                          "http://exa mple.com/v1", "http://example.com/v1\n", "http://example.com:0/",
                          "http://example.com:65536/", "http://example.com:8a/",
                          "http://user:pw@example.com/", "http://example.com/%zz", "http://example.com/%4",
                          "http://[::1/v1", "http://a:b:c/v1", "http://[a[0]/"}) {
    auto u = ParseHttpUrl(url);
    EXPECT_FALSE(u) << url;
    if (!u) {
      // The message must hold the URL unchanged, even the trailing newline of one row.
      EXPECT_NE(u.error().Message().find(url), std::string::npos) << u.error().Message();
    }
  }
}

}  // namespace
}  // namespace platform
