// Pages retrieved as the main window shows them: the processing sheet of a drop goes with its
// batch, and the status line ends on the final count with none of the window's timers left
// running.
#include "app/Items.h"
#include "prefs/Cache.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/retrieval/RetrievalFixture.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/chrome/WindowFront.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

using Retrieval = test::RetrievalIn<test::Program, test::ModalAnswerer>;

TEST_F(Retrieval, AMultiItemDropEndsWithItsSheetClosedWhateverIsInFront) {
  server.setHandler(numberedPage);
  // The sheet's activation may come late under a window manager: here it never comes before
  // the batch ends, the main window stays the front window throughout.
  QTimer front;
  QObject::connect(&front, &QTimer::timeout, [] { Manager::WindowFront = "Main"; });
  front.start(0);
  std::vector<DropItem> items;
  for (const QString& url : numberedUrls(3)) items.push_back({url, QString()});
  QPointer<Processor> batch = new Processor(test::pages());
  batch->Dropped = items;
  batch->Category = Main::get().selectedTable();
  batch->Run();
  ASSERT_TRUE(spinUntil([&] { return batch.isNull(); }));
  // The sheet went with its batch.
  EXPECT_FALSE(Processing::exists() && Processing::get().isVisible());
  ASSERT_TRUE(spinUntil(runEnded));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(record(items[i].text)["fTitle"], QString("Page %1").arg(i));
  EXPECT_EQ(Main::get().StatusTXT->text(), "Retrieved 3 of 3");
}

// Items that end many times a frame are painted on the status line once a frame; whatever
// waited for its paint, the line ends on the batch's final count. Once the run has ended, nothing of the
// program keeps a timer firing: the wheel, the status line and the admission timer rest.
TEST_F(Retrieval, TheStatusLineEndsOnTheFinalCountAndNoTimerFiresAfterTheRun) {
  Cache::Maxbookmarks()->Value = 8;
  server.setHandler(numberedPage);
  paste(numberedUrls(40));
  ASSERT_TRUE(spinUntil(runEnded));
  EXPECT_EQ(Main::get().StatusTXT->text(), "Retrieved 40 of 40");
  // Timer events by receiver, counted over the next turns of the event loop. The test's own
  // answerer polls on a timer of no parent; the program's timers all have one.
  struct Counter : QObject {
    QMap<QString, int> fired;
    bool eventFilter(QObject* receiver, QEvent* e) override {
      if (e->type() == QEvent::Timer && receiver->parent()) {
        const QObject* owner = receiver->parent();
        fired[QString("%1 %2 of %3 %4")
                  .arg(receiver->metaObject()->className(), receiver->objectName(), owner->metaObject()->className(),
                       owner->objectName())] += 1;
      }
      return false;
    }
  } counter;
  // Write-backs and closing sockets may still be finishing: they end within a settle.
  QTest::qWait(300);
  qApp->installEventFilter(&counter);
  QTest::qWait(500);
  qApp->removeEventFilter(&counter);
  for (auto it = counter.fired.cbegin(); it != counter.fired.cend(); ++it) {
    EXPECT_LE(it.value(), 1) << it.key().toStdString() << " fired " << it.value() << " times while nothing changed";
  }
}
