// The look-up of a host's cookies in the browser's cookie jar and the policy that decides where
// they may go.
#include "app/App.h"
#include "app/EngineRun.h"
#include "downloads/Cookies.h"
#include "downloads/DownloadEngine.h"
#include "formats/cookie/CookieFile.h"
#include "prefs/Cache.h"
#include "tests/retrieval/CookieFixture.h"
#include "tests/support/EngineProgram.h"

#include <gtest/gtest.h>

using namespace zol;
using namespace zol::test;

namespace {

// The program with a jar filled from a cookie file, as the cookie load leaves it.
class CookieLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    App& app = App::get();
    // The order of these entries matters, because the expected strings list a domain's cookies in
    // it. The name "a" is there twice for .example.com to show that a repeat is kept, not merged:
    // the result is a=1;b=2;a=3.
    const int n = CookieFile::Read(cookieFile({{".example.com", "a", "1"},
                                               {"www.example.com", "h", "host"},
                                               {".example.com", "b", "2"},
                                               {".example.com", "a", "3"},
                                               {".only.org", "p", "parent"},
                                               {"www.hostonly.net", "x", ""},
                                               {"example.net", "n", "1"},
                                               {"127.0.0.1", "port", "1"},
                                               {"www.amp.com", "v", "a&b"},
                                               {".megaupload.com", "user", "premium"}}),
                                   app.CookieJar, app.Diction);
    // Read returns the number of cookies, which is stored here beside the jar and Diction it was
    // given.
    app.AllCookieCount = n;
  }
  // GoogleTest builds a new fixture for each test, so the program is started and the jar read
  // again every time.
  EngineProgram program;
};

}  // namespace

TEST_F(CookieLookup, AHostFindsItsOwnAndItsParentDomainsCookies) {
  struct Case {
    const char* url;
    const char* cookies;
  } cases[] = {
      {"http://www.example.com/file.zip", "h=host;a=1;b=2;a=3"},
      {"http://WWW.Example.COM/file.zip", "h=host;a=1;b=2;a=3"},
      {"http://example.com/", "a=1;b=2;a=3"},
      {"http://www.only.org/x", "p=parent"},
      {"http://www.hostonly.net/", "x=;"},
      {"http://example.net/", ""},  // stored without the leading dot
      // A cookie belongs to its host whatever the port.
      {"http://example.com:80/", "a=1;b=2;a=3"},
      {"http://www.example.com:8080/file.zip", "h=host;a=1;b=2;a=3"},
      {"http://[::1]:8080/", ""},
      {"http://www.example.com", ""},  // no "/" after the host
      {"http://127.0.0.1:8080/x", "port=1"},
      {"http://www.amp.com/", "v=a&b;"},
      {"http://a.b.www.example.com/", ""},
      {"http://no dots here/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Manager::Kukis2Req(c.url), QString(c.cookies)) << c.url;
  // The tagged form keeps the same order, with "\r" between name and value and ";" between
  // cookies.
  EXPECT_EQ(Manager::FindCookies("http://www.example.com/"),
            "<string>h</string>\r<string>host</string>;<string>a</string>\r<string>1</string>;<string>b</string>\r"
            "<string>2</string>;<string>a</string>\r<string>3</string>");
}

// A host is listed by its whole name or as a subdomain, whatever its case or port. So
// notmegaupload.com fails, as does a listed name in the query.
TEST_F(CookieLookup, ThePolicyDecidesWhichHostsGetTheirCookies) {
  struct Case {
    const char* url;
    bool listed;
  } cases[] = {
      {"http://www.megaupload.com/files/1/a.zip", true},
      {"http://MEGAUPLOAD.com/?d=1", true},
      {"http://depositfiles.com/files/1", true},
      {"http://dl.megavideo.com/v", true},
      {"http://www.example.com/?from=megaupload.com/", false},
      {"http://notmegaupload.com/", false},
      {"http://megaupload.com.example.com/", false},
      {"http://megaupload.com:8080/", true},
      {"megaupload.com", false},
  };
  // This writes to the live preference, so a word stays in force until the next call.
  const auto policy = [](const char* word) {
    (*Cache::Masterprefs()->Find("QVSendCookiesOption"))->Value = QString(word);
  };
  const DownloadEngine& downloads = EngineRun::get().Downloads();
  for (const char* word : {"Listed Only", "Always", "All Except", "Nonsense"}) {
    policy(word);
    for (const Case& c : cases) {
      const bool always = QString(word) == "Always";
      // An unknown word such as "Nonsense" must act as "Listed Only". Under "All Except" the list
      // is inverted, so even "megaupload.com" without a scheme is allowed.
      const bool allowed = always || (QString(word) == "All Except" ? !c.listed : c.listed);
      EXPECT_EQ(Manager::CookiesAllowed(downloads, c.url), allowed) << word << " " << c.url;
    }
  }
  // The loop leaves "Nonsense" set, so the policy is named again here.
  policy("Listed Only");
  EXPECT_EQ(Manager::CookiesFor(downloads, "http://www.megaupload.com/x"), "user=premium");
  // The jar does hold cookies for this host, as the "Always" check below shows, so the empty
  // result comes from the policy.
  EXPECT_EQ(Manager::CookiesFor(downloads, "http://www.example.com/x"), "");
  policy("Always");
  EXPECT_EQ(Manager::CookiesFor(downloads, "http://www.example.com/x"), "h=host;a=1;b=2;a=3");
}
