#pragma once

#include "app/Dataflow.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "platform/NetworkStatus.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/retrieval/IntakeFixture.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/HttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace zol::test {

inline QByteArray page(int i) {
  return "<html><head><title>Page " + QByteArray::number(i) +
         "</title><meta name=\"description\" content=\"About page " + QByteArray::number(i) +
         "\"><meta name=\"keywords\" content=\"k" + QByteArray::number(i) + "\"></head><body>x</body></html>";
}

// The program started in a fresh home with automatic retrieval on and a new category of
// bookmarks selected, and a local server for its pages. StartUp is the start-up (with windows
// or without), Answerer what answers the messages; the view and the switch are set, and the
// status line read, as that start-up has them (showView, setAutoRetrieval, statusShown).
template <class StartUp, class Answerer>
class RetrievalIn : public ::testing::Test {
 protected:
  void SetUp() override {
    startWithLinks(program);
    if (HasFatalFailure()) return;
    setAutoRetrieval(program, true);
  }

  void paste(const QStringList& urls) {
    auto* p = new Processor(test::pages());
    p->Nondrop = urls.join('\r');
    p->Category = MainView::get().selectedTable();
    p->Run();
  }
  // Every item of the run has ended, the status line has closed and every record has been
  // written back (a favicon may still be fetched after its page has ended the item).
  const std::function<bool()> runEnded = [this] {
    if (Manager::items().Count() < 0 || Manager::items().Toprocess() != 0 || Manager::items().Current() != 0 ||
        Manager::items().Done() != Manager::items().Count() || statusShown(program)) {
      return false;
    }
    auto rs = Dataflow::MaxDB()->select("SELECT count(*) FROM " + MainView::get().selectedTable() +
                                        " WHERE fProcessed IS NOT 1");
    return rs && rs->idxField(0).toInt() == 0;
  };
  static QMap<QString, QString> record(const QString& url) {
    QMap<QString, QString> out;
    auto rs =
        Dataflow::MaxDB()->select("SELECT * FROM " + MainView::get().selectedTable() + " WHERE fAddress = ?", {url});
    if (!rs || rs->eof()) return out;
    for (int i = 0; i < rs->record().count(); ++i) out[rs->record().fieldName(i)] = rs->idxField(i).toString();
    return out;
  }

  // The server's answer to "/pN": page N, and no favicon.
  static HttpReply numberedPage(const HttpRequest& r) {
    if (r.target == "/favicon.ico") return HttpReply::Text(404, "none");
    return HttpReply::Text(200, page(r.target.mid(2).toInt()));
  }
  // The addresses of pages 0 to n - 1 on the server.
  QStringList numberedUrls(int n) const {
    QStringList urls;
    for (int i = 0; i < n; ++i) urls << QString::fromLatin1(server.url("/p" + QByteArray::number(i)));
    return urls;
  }

  Answerer answers;
  StartUp program;
  HttpServer server;
};

}  // namespace zol::test
