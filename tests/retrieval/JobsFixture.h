#pragma once

#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/MainView.h"
#include "app/PictureBytes.h"
#include "retrieval/General.h"
#include "retrieval/PageEngine.h"
#include "tests/support/EngineProgram.h"

#include <QImage>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace zol::test {

// A started program whose details window's cookie pane is a list of the counts it was given.
// StartUp is the start-up (with windows or without), Answerer what answers the messages;
// started() runs once the program is up.
template <class StartUp, class Answerer>
class JobsIn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    watchPane();
    started();
  }
  // The pane is the run's, as the details window sets it for each run.
  void watchPane() {
    test::pages().SetCookiePane([this](int count) { pane << count; });
  }
  void TearDown() override {
    if (EngineRun::exists()) test::pages().SetCookiePane(nullptr);
  }
  virtual void started() {}

  QString home() { return program.home().path(); }

  Answerer answers;
  StartUp program;
  QList<int> pane;  // the counts the details window's cookie pane was given
};

// The jobs' program with a new category in the Bookmarks view selected, and records of its own.
// The view is switched as the start-up's windows (or their absence) switch it: showView().
template <class StartUp, class Answerer>
class RepairIn : public JobsIn<StartUp, Answerer> {
 protected:
  void SetUp() override {
    JobsIn<StartUp, Answerer>::SetUp();
    if (this->HasFatalFailure()) return;
    showView(this->program, "Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
    table = MainView::get().selectedTable();
  }
  void record(const QString& handle, bool customIcon, const QByteArray& favicon) {
    ASSERT_TRUE(Dataflow::MaxDB()->execute(
        "INSERT INTO " + table + " (fHandle, fTitle, fProcessed, fCustomIcon, fFavicon) VALUES (?, ?, 1, ?, ?)",
        {handle, "Title " + handle, customIcon ? 1 : 0, favicon}));
  }
  int customIcon(const QString& handle) {
    auto rs = Dataflow::MaxDB()->select("SELECT fCustomIcon FROM " + table + " WHERE fHandle = ?", {handle});
    return rs && !rs->eof() ? rs->idxField(0).toInt() : -1;
  }
  static QByteArray png() {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return PictureBytes::ToBytes(picture);
  }
  QString table;
};

}  // namespace zol::test
