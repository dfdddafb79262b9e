#pragma once

#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/MainView.h"
#include "app/RowStore.h"
#include "platform/NetworkStatus.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Spin.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace zol::test {

// Starts the program (with windows or without) with the "Bookmarks" view shown, the network
// up and a new category "Links" selected, where a batch of bookmarks goes.
template <class StartUp>
void startWithLinks(StartUp& program) {
  ASSERT_TRUE(program.start());
  showView(program, "Bookmarks");
  platform::setNetworkAvailableForTesting(true);
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
}

// The program started in a fresh home, with a category to take the batches. StartUp is the
// start-up (with windows or without), Answerer what answers the messages; the view is switched
// as that start-up switches it (showView).
template <class StartUp, class Answerer>
class IntakeIn : public ::testing::Test {
 protected:
  void SetUp() override { startWithLinks(program); }

  // Runs a batch to its end.
  static void run(Processor* p) {
    QPointer<Processor> watch(p);
    p->Run();
    ASSERT_TRUE(spinUntil([&] { return watch.isNull(); })) << "the batch did not end";
  }
  static Processor* paste(const QString& text, const QString& title = QString()) {
    auto* p = new Processor(test::pages());
    p->Nondrop = text;
    p->EnteredTitle = title;
    p->Category = MainView::get().selectedTable();
    return p;
  }
  // Nothing is admitted: the admission timer's passes do not run.
  static void holdAdmission() { test::engineTimer("Submitter")->blockSignals(true); }
  // The rows the main list shows: first cell|second cell.
  static QStringList rows() {
    QStringList out;
    const RowStore* list = MainView::get().Bookmarks;
    for (int r = 0; r < list->rowCount(); ++r) out << list->cell(r, 0) + "|" + list->cell(r, 1);
    return out;
  }

  Answerer answers;
  StartUp program;
};

}  // namespace zol::test
