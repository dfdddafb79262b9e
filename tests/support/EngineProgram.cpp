/*
 * Carries a test through one run of the program's start-up and gives it handles on what then runs:
 * the view without a window, the page engine and the selected records. A run goes from beginRun()
 * through EngineStart::Open() to endRun(), and started_ pairs each beginRun() with one endRun()
 * from stop(). What the engines ask or show meanwhile goes to the newest PromptAnswerer, which
 * keeps the one before it and puts it back at its end.
 */
#include "tests/support/EngineProgram.h"

#include "app/ActiveView.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/MainView.h"
#include "app/MessageTable.h"
#include "app/Objects.h"
#include "app/RowView.h"
#include "platform/Paths.h"
#include "program/EngineStart.h"
#include "retrieval/PageEngine.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace zol::test {

StartUpHome::StartUpHome(const ResourcesLayout& resources) : home_(std::in_place) {
  resources_ = makeResources(home_->path() + "/bundle", resources);
}

// Without freshHome, home_ stays empty, and home(), which dereferences it, must not be called.
StartUpHome::StartUpHome(const QString& resourcesFolder, bool freshHome) : resources_(resourcesFolder) {
  if (freshHome) home_.emplace();
}

StartUpHome::~StartUpHome() { stop(); }

void StartUpHome::beginRun() {
  // Has to come before the new folder is set: endRun() sets the resources folder to an empty
  // string and would wipe it.
  stop();
  started_ = true;
  platform::setResourcesFolder(resources_);
}

void StartUpHome::stop() {
  if (!started_) return;
  // Cleared first, so that a later stop(), such as the destructor's after a test's own, does
  // nothing.
  started_ = false;
  endRun();
}

bool EngineProgram::start() {
  beginRun();
  HeadlessView::Use();
  if (!EngineStart::Open()) return false;
  HeadlessView::get();
  return true;
}

void endRun() {
  const bool quit = App::get().Quitting();
  EngineStart::ResetRun();
  // A run that quit leaves the application's quit flag set, so that every later nested event
  // loop (a menu, a dialog) would return at once; one pass of the application's loop clears it.
  if (quit) {
    // Queued before exec() so that it ends that loop on its first turn; without it exec() would
    // not return.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
  platform::setResourcesFolder(QString());
  QCoreApplication::processEvents();
}

HeadlessView& view() { return HeadlessView::get(); }

QString builtProgram(const QString& name) { return QStringLiteral(ZOL_BIN_DIR) + "/" + name; }

void showView(const QString& view) {
  Tabs::SetActive(view);
  Objects::SetIcon4Now(Tabs::isBookmarks(view) ? Objects::Icon4Links() : Objects::Icon4Files());
  MainView::get().DisplayTables(0);
  MainView::get().DebriefList();
}

void showView(EngineProgram&, const QString& name) { showView(name); }

void setAutoRetrieval(EngineProgram&, bool on) { view().Auto = on; }

bool statusShown(EngineProgram&) { return view().StatusShown; }

QStringList selectedRecords(const QString& columns) {
  QStringList out;
  auto rs = Dataflow::MaxDB()->select("SELECT " + columns + " FROM " + MainView::get().selectedTable());
  // A select that gives no result set yields an empty list, just as an empty table does.
  for (; rs && !rs->eof(); rs->moveNext()) {
    QStringList fields;
    for (int i = 0; i < rs->record().count(); ++i) fields << rs->idxField(i).toString();
    out << fields.join('|');
  }
  return out;
}

namespace {
PromptAnswerer* s_answering = nullptr;
}  // namespace

PromptAnswerer::PromptAnswerer() : before_(std::exchange(s_answering, this)) { Prompts::Register(this); }
PromptAnswerer::PromptAnswerer(QList<Prompts::NetworkAnswer> network) : PromptAnswerer() {
  // An empty list leaves the default single Ignore in place, because NoNetwork() needs at least
  // one entry for first().
  if (!network.isEmpty()) network_ = std::move(network);
}
PromptAnswerer::PromptAnswerer(QList<bool> questions) : PromptAnswerer() { questions_ = std::move(questions); }
// Answerers must go in the reverse order of their making, since each puts back the pointer it
// found.
PromptAnswerer::~PromptAnswerer() {
  s_answering = before_;
  Prompts::Register(before_);
}

bool PromptAnswerer::Ask(const QString& key) {
  texts_ << Messenger::ShownText(Messenger::Lookup(Messenger::EntryPoint::Ask, key));
  if (questions_.isEmpty()) return true;
  // With {false, true} the first question takes false off the list; true is then the last entry
  // and answers every later question.
  return questions_.size() > 1 ? questions_.takeFirst() : questions_.first();
}
void PromptAnswerer::Display(const QString& key) {
  texts_ << Messenger::ShownText(Messenger::Lookup(Messenger::EntryPoint::Display, key));
}
void PromptAnswerer::NoFolder(const QString& quotedName) {
  Messenger::SetFoldername(quotedName);
  // Goes through Ask(), so it also uses up one of several queued answers, though the answer itself
  // is dropped.
  Ask("No Folder");
}
void PromptAnswerer::Alert(const QString& text) { texts_ << text; }
Prompts::NetworkAnswer PromptAnswerer::NoNetwork(const QString& text) {
  texts_ << text;
  return network_.size() > 1 ? network_.takeFirst() : network_.first();
}
void PromptAnswerer::LogIn(const QString& address) {
  texts_ << address;
  logIns_ << address;
}
bool PromptAnswerer::NotSaved(int records, const QString& why) {
  texts_ << Prompts::NotSavedText(records, why);
  return false;
}

PageEngine& pages() { return EngineRun::get().Pages(); }

QTimer* engineTimer(const char* name) { return pages().findChild<QTimer*>(name, Qt::FindDirectChildrenOnly); }

}  // namespace zol::test
