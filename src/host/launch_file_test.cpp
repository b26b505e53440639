/*
 * Pins the exact strings that FileURL and LaunchPage build; no launch file is written here.
 */
#include "host/launch_file.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(FileURL, EncodesWhatAUrlCannotHold) {
  struct Case {
    std::string path;
    std::string url;
  };
  // The same backslash is %5C in a Unix path and a slash after a drive letter or share prefix. In
  // the "d:" case only the drive's own colon survives, while the later one becomes %3A. One
  // Chinese character gives three escapes, one for each UTF-8 byte.
  const Case cases[] = {
      {"/home/u/.quelto-setup/launch-ab.html", "file:///home/u/.quelto-setup/launch-ab.html"},
      {"/home/张 三/#x%?.html", "file:///home/%E5%BC%A0%20%E4%B8%89/%23x%25%3F.html"},
      {"/home/u/back\\slash", "file:///home/u/back%5Cslash"},
      {R"(C:\Users\张三\.quelto-setup\launch-ab.html)",
       "file:///C:/Users/%E5%BC%A0%E4%B8%89/.quelto-setup/launch-ab.html"},
      {R"(d:\a b\x:y.html)", "file:///d:/a%20b/x%3Ay.html"},
      {R"(\\server\share\u\launch.html)", "file://server/share/u/launch.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileURL(c.path), c.url) << c.path;
}

TEST(LaunchPage, SendsTheBrowserOnToThePageAlone) {
  const std::string url = "http://127.0.0.1:43210/#0123abcd";
  const std::string page = LaunchPage(url);
  EXPECT_NE(page.find("content=\"0;url=" + url + "\""), std::string::npos) << page;
  EXPECT_NE(page.find("location.replace(\"" + url + "\")"), std::string::npos) << page;
  // Nothing but the address's own characters can reach the page's markup.
  const std::string odd = LaunchPage("http://127.0.0.1:1/#a\"><script>x</script>");
  // The page has a script of its own, so the search includes the "x" that only the odd address
  // could bring.
  EXPECT_EQ(odd.find("<script>x"), std::string::npos) << odd;
  EXPECT_NE(odd.find("url=http://127.0.0.1:1/#ascriptx/script\""), std::string::npos) << odd;
}

}  // namespace
}  // namespace host
