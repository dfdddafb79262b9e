// The file-host page: the viewer's link, the script's link and the links that may be downloaded.
#include "downloads/FileHostPage.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

using namespace zol;

// Checks three steps that work on text alone, with no server: finding the link in a page, deciding
// whether it may be downloaded, and naming the file it leads to. Both page readers answer with an
// empty string when they find no link, and the link check does the same for a link it refuses.
// Each test runs a table of cases and prints the case's label or link when one fails.
TEST(FileHostPage, TheViewerReadsTheFirstChildOfTheNamedElement) {
  const auto page = [](const QByteArray& body) { return "<html><head><title>t</title></head><body>" + body + "</body></html>"; };
  QByteArray deep;
  // 20000 open tags of five bytes make 100000 bytes of nesting with no closing tag. The case is
  // about the parser coming back from such depth, not about what it finds there.
  for (int i = 0; i < 20000; ++i) deep += "<div>";
  struct Case {
    const char* what;
    QByteArray html;
    // Null means that any result will do, while "" demands that no link is found.
    const char* link;
  } cases[] = {
      {"a link", page("<div id=\"download_html\"><a href=\"http://h/f.zip\">x</a></div>"), "http://h/f.zip"},
      {"the first of two", page("<p><span id=\"download_html\"><a href=\"one\">1</a></span></p><div id=\"download_html\"><a href=\"two\">2</a></div>"), "one"},
      {"no child", page("<div id=\"download_html\"></div><a href=\"x\">x</a>"), ""},
      {"text first", page("<div id=\"download_html\">\n<a href=\"x\">x</a></div>"), ""},
      {"a comment first", page("<div id=\"download_html\"><!-- x --><a href=\"x\">x</a></div>"), ""},
      {"upper-case names", "<HTML><BODY><DIV ID=\"download_html\"><A HREF=\"up\">x</A></DIV></BODY></HTML>", "up"},
      {"an id of another case", page("<div id=\"Download_HTML\"><a href=\"x\">x</a></div>"), ""},
      {"unclosed and unquoted", "<div id=download_html><a href=loose.zip>x", "loose.zip"},
      {"inside a script", page("<script>document.write('<div id=\"download_html\"><a href=\"evil\">')</script>"), ""},
      {"the attribute of another name", page("<div id=\"download_html\"><a data-href=\"x\">x</a></div>"), ""},
      {"nested without end", deep + "<div id=\"download_html\"><a href=\"deep\">x</a>", nullptr},
      {"no HTML", QByteArray("\x00\x01\x02\xff", 4), ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    const QString link = FileHostPage::ViewerLink(c.html, "download_html", "href");
    if (c.link) {
      // QString compares null and empty as equal, so a reader may return either for no link.
      EXPECT_EQ(link, QString(c.link)) << c.what;
    }
  }
}

TEST(FileHostPage, TheScriptLinkStandsBeforeItsEscapedQuote) {
  struct Case {
    const char* what;
    const char* text;
    const char* link;
  } cases[] = {
      {"escaped quote", "<script>var dwnsrc = \"<a href=\\\"http://h/get/f.bin\\\">go</a>\";</script>", "http://h/get/f.bin"},
      {"plain quote loses a character", "<script>var dwnsrc = \"http://h/f.bin\";</script>", "http://h/f.bi"},
      {"the first after dwnsrc", "<a href=\"http://h/early\">x</a><script>var dwnsrc = 'http://h/mine\\\"';</script>",
       "http://h/mine"},
      {"not past the script's end", "<script>var dwnsrc = 1;</script><a href=\"http://h/x\\\">", ""},
      {"no script end", "var dwnsrc = \"http://h/open\\\"", "http://h/open"},
      {"no http link", "<script>var dwnsrc = \"https://h/f\\\"\";</script>", ""},
      {"no quote", "<script>var dwnsrc = http://h/f</script>", ""},
      {"no dwnsrc", "<script>var src = \"http://h/f\\\"\";</script>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileHostPage::ScriptLink(c.text), QString(c.link)) << c.what;
}

TEST(FileHostPage, OnlyAWebOrFtpLinkWithAHostIsDownloaded) {
  struct Case {
    const char* link;
    // The page's address, against which a relative link is resolved; with an empty base only a
    // complete link can pass.
    const char* base;
    // The link as it will be asked for: outer blanks are trimmed and the scheme keeps its case.
    // Empty means refused, as for a blank or line break inside the link.
    const char* checked;
  } cases[] = {
      {"http://h.com/f.zip", "", "http://h.com/f.zip"},
      {"  https://h.com/f.zip \n", "", "https://h.com/f.zip"},
      {"FTP://h.com/pub/f", "", "FTP://h.com/pub/f"},
      {"/files/f.zip?k=1", "http://h.com/page?d=1", "http://h.com/files/f.zip?k=1"},
      {"f.zip", "http://h.com/dir/page", "http://h.com/dir/f.zip"},
      {"//cdn.h.com/f.zip", "https://h.com/", "https://cdn.h.com/f.zip"},
      {"/files/f.zip", "", ""},
      {"javascript:location='/f.zip'", "http://h.com/", ""},
      {"file:///etc/passwd", "http://h.com/", ""},
      {"data:text/plain,x", "http://h.com/", ""},
      {"http:///nohost", "", ""},
      {"http://h.com/my file.zip", "", ""},
      {"http://h.com/f\r\nHost: evil", "", ""},
      {"-K /etc/passwd", "", ""},
      {"", "http://h.com/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileHostPage::CheckedLink(c.link, c.base), QString(c.checked)) << c.link;
  // The last slash is sought before the query is cut, so a slash inside the query decides the
  // name: "2", not "f.zip".
  EXPECT_EQ(FileHostPage::LinkName("http://h/a/f.zip?x=1/2", true), "2");
  EXPECT_EQ(FileHostPage::LinkName("http://h/a/f.zip?x=1", true), "f.zip");
  EXPECT_EQ(FileHostPage::LinkName("http://h/a/f.zip?x=1", false), "f.zip?x=1");
  EXPECT_EQ(FileHostPage::LinkName("http://h/a/f.zip#x/y", true), "f.zip");
  // The fragment goes before the slash is sought, even when the query is kept; otherwise the name
  // here would be "z".
  EXPECT_EQ(FileHostPage::LinkName("http://h/a/f.zip?x=1#y/z", false), "f.zip?x=1");
}
