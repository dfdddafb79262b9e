#pragma once

#include "app/Prompts.h"
#include "tests/support/Printers.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTimer;

namespace zol {
class HeadlessView;
class PageEngine;
}

namespace zol::test {

// One run of the program's start-up in this process: a fresh home folder (or the one the
// process has), a resources folder, and the end of the run, which stop() and the destructor
// make. What starts the run is the derived class's.
class StartUpHome {
 public:
  // In a fresh home folder, with a resources folder of the test's own.
  explicit StartUpHome(const ResourcesLayout& resources = {});
  // With a resources folder that exists already, in a fresh home folder or the current one.
  StartUpHome(const QString& resourcesFolder, bool freshHome);
  ~StartUpHome();
  StartUpHome(const StartUpHome&) = delete;
  StartUpHome& operator=(const StartUpHome&) = delete;

  void stop();

  TempHome& home() { return *home_; }
  QString resources() const { return resources_; }

 protected:
  // Ends a run still going, then points the program at this run's resources.
  void beginRun();

 private:
  std::optional<TempHome> home_;
  QString resources_;
  bool started_ = false;
};

// Starts the engines as the program starts them, without any window: the open handler, then
// the main view without a window (HeadlessView).
class EngineProgram : public StartUpHome {
 public:
  using StartUpHome::StartUpHome;

  // Runs the open handler and makes the main view; false when start-up ended early.
  bool start();
};

// The main view of the run, made when there is none.
HeadlessView& view();

// The page engine of the run, and one of its timers by name ("Submitter", "Resub", "Favsub"),
// which a test holds, reads or fires as the engine would.
PageEngine& pages();
QTimer* engineTimer(const char* name);

// The records of the category selected in the main view (a window or none), in stored order:
// the given columns of each, joined by '|'.
QStringList selectedRecords(const QString& columns);

// Switches the active view ("Bookmarks" or "Downloads") as the main window's tab strip does,
// without a window: the view's picture for new rows, its categories, the selected one's records.
void showView(const QString& view);
// The same, in the form the fixtures shared with the window tests call.
void showView(EngineProgram& program, const QString& name);
// Turns the "Auto retrieval" switch on or off.
void setAutoRetrieval(EngineProgram& program, bool on);
// Whether the status line ("Retrieved x of y") is shown.
bool statusShown(EngineProgram& program);

// The path of a program built beside the tests.
QString builtProgram(const QString& name);

// Ends a run as the program's tests do, with or without windows: the run's reset, the
// application's quit flag cleared, the test stand-ins put back.
void endRun();

// Answers what the engines ask and show through the Prompts seam while it lives, and keeps
// the texts as the windows would show them: a keyed message's heading and text, an alert's
// text, the question about the network. A question is answered yes, the network is ignored,
// unsaved records are given up. Of several, the newest answers; when it goes, the one before.
class PromptAnswerer : public Prompts::Window {
 public:
  PromptAnswerer();
  // Answers the question about the network with these in turn, the last one for every later
  // question.
  explicit PromptAnswerer(QList<Prompts::NetworkAnswer> network);
  // Answers the questions with these in turn, the last one for every later question.
  explicit PromptAnswerer(QList<bool> questions);
  ~PromptAnswerer() override;

  const QStringList& texts() const { return texts_; }
  int count() const { return static_cast<int>(texts_.size()); }
  // The addresses the log-in sheet was asked for.
  const QStringList& logIns() const { return logIns_; }

  bool Ask(const QString& key) override;
  void Display(const QString& key) override;
  void NoFolder(const QString& quotedName) override;
  void Alert(const QString& text) override;
  Prompts::NetworkAnswer NoNetwork(const QString& text) override;
  void LogIn(const QString& address) override;
  void CategorySheet() override {}
  void ShowProcessing() override { processing_ = true; }
  bool ProcessingShown() override { return processing_; }
  void WriteProcessing(const QString&) override {}
  void CloseProcessing() override { processing_ = false; }
  bool NotSaved(int records, const QString& why) override;

 private:
  QStringList texts_;
  QList<bool> questions_;
  QStringList logIns_;
  bool processing_ = false;
  QList<Prompts::NetworkAnswer> network_{Prompts::NetworkAnswer::Ignore};
  PromptAnswerer* before_ = nullptr;
};

}  // namespace zol::test
