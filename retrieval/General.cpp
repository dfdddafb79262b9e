#include "retrieval/General.h"

#include "app/App.h"
#include "app/Errors.h"
#include "app/Records.h"
#include "formats/cookie/CookieFile.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "retrieval/PageEngine.h"

#include <QBuffer>
#include <QFile>

namespace zol {

namespace {

// The cookie file is read in pieces, with a yield after each.
constexpr qint64 kPiece = 1024000;

bool is(const QString& job, const char* name) { return job.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

}  // namespace

General::General(PageEngine& pages, const QString& job) : pages_(pages), job_(job) {
  pages_.AddJob(this);
  setBody([this] { Event_Run(); });
  connect(this, &Fiber::finished, this, &QObject::deleteLater);
}

General::~General() { killNow(); }

QString General::CookieFilePath() { return platform::homeFolder() + "/Library/Cookies/Cookies.plist"; }

void General::Event_Run() {
  if (is(job_, "Cookies")) {
    Cookies();
  } else if (is(job_, "Repairmarks")) {
    Repairmarks();
  } else if (is(job_, "Binary")) {
    CreateFile();
  } else if (is(job_, "Merge")) {
    Mergefile();
  } else {
    Manager::MaxError(1142, false);
  }
}

void General::Repairmarks() {
  // Rows added while the repair runs are repaired by it too: the size is read before each row.
  Records& records = pages_.Data();
  for (std::size_t i = 0; i < records.BrokenHandle().size(); ++i) {
    const std::array<QString, 3> row = records.BrokenHandle()[i];
    if (row[2] == QLatin1String("fCustomIcon")) records.ClearCustomIcon(row[1], row[0]);
    Fiber::yield();
  }
  records.ClearBrokenHandles();
}

void General::Cookies() {
  // One load a run: a second one would add every cookie to its domain once more.
  if (pages_.CookieLoadMarked() || App::get().AllCookieCount != 0) return;
  pages_.MarkCookiesLoading(true);
  struct Done {
    PageEngine& pages;
    ~Done() { pages.MarkCookiesLoading(false); }
  } done{pages_};

  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  const QString path = CookieFilePath();
  QFile file;
  // A missing file ends the load at once; only a plain file is read, since a pipe or a device
  // could keep it waiting for ever, and no more of it than a cookie file can sensibly hold.
  if (platform::openRegularFile(file, path)) {
    qint64 total = 0;
    while (!file.atEnd() && total < platform::kMaxBrowserFile) {
      const QByteArray piece = file.read(qMin<qint64>(kPiece, platform::kMaxBrowserFile - total));
      total += piece.size();
      if (piece.isEmpty()) break;
      buffer.write(piece);
      Fiber::yield();
    }
  }
  buffer.seek(0);
  Transfer(buffer);
  if (pages_.CookiePane()) pages_.CookiePane()(App::get().AllCookieCount);
}

void General::Transfer(QIODevice& stream) {
  // A buffer's bytes are taken as they are: reading 50 MB out of it again would hold the window.
  auto* buffer = qobject_cast<QBuffer*>(&stream);
  const QByteArray bytes = buffer ? buffer->data().mid(stream.pos()) : stream.readAll();
  stream.close();
  App& app = App::get();
  const int n = CookieFile::Read(bytes, app.CookieJar, app.Diction, [] { Fiber::pause(); });
  // Set only now that the jar is whole: readers go by the count alone.
  app.AllCookieCount = qMax(n, 1);
}

}  // namespace zol
