#include "host/launch_file.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(FileURL, EncodesWhatAUrlCannotHold) {
  struct Case {
    std::string path;
    bool windows;
    std::string url;
  };
  const Case cases[] = {
      {"/home/u/.quelto-setup/launch-ab.html", false, "file:///home/u/.quelto-setup/launch-ab.html"},
      {"/home/张 三/#x%?.html", false, "file:///home/%E5%BC%A0%20%E4%B8%89/%23x%25%3F.html"},
      {R"(C:\Users\张三\.quelto-setup\launch-ab.html)", true,
       "file:///C:/Users/%E5%BC%A0%E4%B8%89/.quelto-setup/launch-ab.html"},
      {R"(D:\a b\x:y.html)", true, "file:///D:/a%20b/x%3Ay.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileURL(c.path, c.windows), c.url) << c.path;
}

TEST(LaunchPage, SendsTheBrowserOnToThePageAlone) {
  const std::string url = "http://127.0.0.1:43210/#0123abcd";
  const std::string page = LaunchPage(url);
  EXPECT_NE(page.find("content=\"0;url=" + url + "\""), std::string::npos) << page;
  EXPECT_NE(page.find("location.replace(\"" + url + "\")"), std::string::npos) << page;
  // Nothing but the address's own characters can reach the page's markup.
  const std::string odd = LaunchPage("http://127.0.0.1:1/#a\"><script>x</script>");
  EXPECT_EQ(odd.find("<script>x"), std::string::npos) << odd;
  EXPECT_NE(odd.find("url=http://127.0.0.1:1/#ascriptx/script\""), std::string::npos) << odd;
}

}  // namespace
}  // namespace host
