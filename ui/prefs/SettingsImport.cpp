// The assistant's last page: the browser's bookmark collections, or the sample list, become a
// category of bookmarks handed to the URL intake.

#include "ui/prefs/Settings.h"

#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "formats/plist/plist.h"
#include "platform/Paths.h"
#include "retrieval/Processor.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/Revertlet.h"
#include "ui/dialogs/Messenger.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QComboBox>
#include <QPushButton>

namespace zol {

namespace {

const char* const kBrowsers[] = {"AOL Browser", "Butler", "Camino",  "Firefox", "iCab",        "Internet Explorer",
                                 "Lynx",        "OmniWeb", "Opera",  "Mozilla", "Netscape", "Real Player",
                                 "Safari"};

// Sixty addresses without scheme: host names, some with a path.
const char* const kSample[] = {
    "www.apple.com",
    "www.apple.com/downloads/macosx",
    "www.apple.com/support",
    "developer.apple.com",
    "www.macworld.com",
    "www.macrumors.com",
    "www.tuaw.com",
    "www.macupdate.com",
    "www.versiontracker.com/macosx",
    "www.macosxhints.com",
    "www.google.com",
    "news.google.com",
    "maps.google.com",
    "www.yahoo.com",
    "www.ask.com",
    "www.wikipedia.org",
    "en.wikipedia.org/wiki/Bookmark",
    "www.wiktionary.org",
    "www.imdb.com",
    "www.amazon.com",
    "www.ebay.com",
    "www.craigslist.org",
    "www.flickr.com",
    "www.youtube.com",
    "www.vimeo.com",
    "del.icio.us",
    "digg.com",
    "slashdot.org",
    "www.reddit.com",
    "arstechnica.com",
    "www.wired.com",
    "www.engadget.com",
    "www.gizmodo.com",
    "www.cnet.com",
    "www.zdnet.com",
    "www.bbc.co.uk/news",
    "www.cnn.com",
    "www.nytimes.com",
    "www.guardian.co.uk",
    "www.reuters.com",
    "www.economist.com",
    "www.nationalgeographic.com",
    "www.weather.com",
    "www.mozilla.org",
    "www.opera.com",
    "www.w3.org",
    "www.w3.org/TR/html401",
    "validator.w3.org",
    "www.php.net",
    "www.python.org",
    "www.perl.org",
    "www.sqlite.org",
    "curl.haxx.se",
    "sourceforge.net",
    "www.gnu.org",
    "www.debian.org",
    "www.freebsd.org",
    "www.archive.org",
    "www.gutenberg.org",
    "www.zolvane.com",
};
static_assert(std::size(kSample) == 60);

}  // namespace

void Settings::attachImportResetCookies() {
  connect(BevelButton7, &QPushButton::clicked, this, &Settings::BevelButton7_Action);
  connect(BevelButton6, &QPushButton::clicked, this, &Settings::BevelButton6_Action);
  connect(PushButton9, &QPushButton::clicked, this, &Settings::PushButton9_Action);
  connect(BevelButton17, &QPushButton::clicked, this, &Settings::BevelButton17_Action);
  connect(BevelButton19, &QPushButton::clicked, this, &Settings::BevelButton19_Action);
  connect(BevelButton24, &QPushButton::clicked, this, &Settings::BevelButton24_Action);
  connect(Revertlet6, &Revertlet::Clicked, this, &Settings::Revertlet6_Clicked);
  PopupMenu1_Open();
}

void Settings::PopupMenu1_Open() {
  for (const char* name : kBrowsers) PopupMenu1->addItem(QString::fromLatin1(name));
  PopupMenu1->setCurrentIndex(12);
}

QString Settings::BookmarksFile() { return platform::homeFolder() + "/Library/Safari/Bookmarks.plist"; }

std::vector<Settings::BrowserCollection> Settings::ReadCollections(const QString& file) {
  std::vector<BrowserCollection> found;
  // A missing file, or one that is no property list, reads as an empty document.
  plist document(file);
  if (!document.root) return found;
  const plistDict::Ref children = document.root->child("Children");
  const int n = children ? children->count() : 0;
  found.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    BrowserCollection collection;
    // An item that is no dictionary has no node: an empty row that gives nothing.
    if (const plistDict::Ref c = children->index(i)) {
      collection.Title = c->GetString("Title");
      collection.HasChildren = c->Exists("Children");
      if (collection.HasChildren) {
        const plistDict::Ref entries = c->child("Children");
        const int m = entries ? entries->count() : 0;
        for (int j = 0; j < m; ++j) {
          const plistDict::Ref entry = entries->index(j);
          collection.URLStrings << (entry ? entry->GetString("URLString") : QString());
        }
      }
    }
    found.push_back(std::move(collection));
  }
  return found;
}

void Settings::BevelButton7_Action() {
  // A bookmarks file may hold hundreds of thousands of entries, and a binary one is converted by
  // plistutil first: it is read in a fiber of the window's own, while the windows go on.
  Reentry::inFiber(this, "Import", [this] {
    if (PopupMenu1->currentText().compare("Safari", Qt::CaseInsensitive) != 0) {
      if (Messenger::Affirm("Only Safari")) return;
    }
    ListCollections(ReadCollections(BookmarksFile()));
  });
}

QString Settings::SampleList() {
  QStringList addresses;
  for (const char* address : kSample) addresses << QString::fromLatin1(address);
  return addresses.join('\r');
}

void Settings::BevelButton6_Action() {
  const Reentry once(this, "Sample bookmarks");
  if (!once) return;
  Tabs::Swap("Bookmarks");
  // The batch is made once the category is: the refusal's message waits, and nothing is held
  // across it.
  if (!Dataflow::AddTable("Sample", Tabs::Active())) return;
  auto* processor = new Processor(RunPages());
  processor->Nondrop = SampleList();
  processor->Category = Main::get().selectedTable();
  Main::TakeInBeforeQuit(processor, {QStringLiteral("the sample bookmarks")});
  processor->Run();
}

}  // namespace zol
