#include "app/Prompts.h"

#include "app/EngineRun.h"
#include "app/MessageTable.h"
#include "platform/Fiber.h"

#include <QThread>
#include <QtGlobal>

namespace zol::Prompts {

namespace {
Window*& registered() {
  static Window* window = nullptr;
  return window;
}

// The windows that answer now: none once a quit is asked, but for the close routine's own.
Window* answering() { return MayShow() ? registered() : nullptr; }

// Read with no run, nothing has been asked.
const QuitState* quit() { return EngineRun::exists() ? &EngineRun::get().Quit : nullptr; }

int loopLevel() { return QThread::currentThread()->loopLevel(); }
}  // namespace

void Register(Window* window) { registered() = window; }

ClosingAsks::ClosingAsks() {
  QuitState& now = EngineRun::get().Quit;
  now.closeLoop = loopLevel();
}

ClosingAsks::~ClosingAsks() {
  if (!EngineRun::exists()) return;
  QuitState& now = EngineRun::get().Quit;
  now.closeLoop = -1;
}

bool MayShow() {
  const QuitState* now = quit();
  if (!now || !now->asked) return true;
  // Code run by an event inside the close routine (a timer, a fiber resumed, while a question of
  // its own waits) runs in an event loop above it: the main stack runs none under its caller.
  // A fiber the close routine ends unwinds on its own stack, at the close routine's level.
  return now->closeLoop >= 0 && now->closeLoop == loopLevel() && !Fiber::current();
}

bool Ask(const QString& key) {
  Window* window = answering();
  return window && window->Ask(key);
}

void Display(const QString& key) {
  if (Window* window = answering()) window->Display(key);
}

void NoFolder(const QString& quotedName) {
  // With no window to show it the text still reaches whoever runs the program, as the sheet
  // words it.
  if (Window* window = answering()) {
    window->NoFolder(quotedName);
  } else {
    Messenger::SetFoldername(quotedName);
    qWarning("%s", qUtf8Printable(Messenger::ShownText(Messenger::Lookup(Messenger::EntryPoint::Ask, "No Folder"))));
  }
}

void Alert(const QString& text) {
  // With no window to show it the text still reaches whoever runs the program.
  if (Window* window = answering()) {
    window->Alert(text);
  } else {
    qWarning("%s", qUtf8Printable(text));
  }
}

NetworkAnswer NoNetwork(const QString& text) {
  // On the way out no page is fetched any more: a batch is taken in all the same, so that no
  // file handed in before the quit is lost.
  if (!MayShow()) return NetworkAnswer::Ignore;
  const NetworkAnswer answer = registered() ? registered()->NoNetwork(text) : NetworkAnswer::Ignore;
  // A question that the quit dismissed was not answered Abort: the batch is taken in the same way.
  return MayShow() ? answer : NetworkAnswer::Ignore;
}

void LogIn(const QString& address) {
  if (Window* window = answering()) window->LogIn(address);
}

void CategorySheet() {
  if (Window* window = answering()) window->CategorySheet();
}

bool ShowProcessing() {
  Window* window = answering();
  if (!window) return false;
  window->ShowProcessing();
  return true;
}

// Whether it is up, whatever is asked: a reading, not a message.
bool ProcessingShown() { return registered() && registered()->ProcessingShown(); }

void WriteProcessing(const QString& text) {
  if (Window* window = answering()) window->WriteProcessing(text);
}

void CloseProcessing() {
  // A sheet shown before the quit still goes.
  if (registered()) registered()->CloseProcessing();
}

QString NotSavedText(int records, const QString& why) {
  const QString what = records == 1 ? QStringLiteral("1 record is") : QStringLiteral("%1 records are").arg(records);
  if (!why.isEmpty()) {
    return what + " not saved: the bookmark data could not be written (" + why + ")." + "\n\n" +
           "Once it can be written, choose Try Again, or choose Quit to end without them.";
  }
  return what + " not saved: there is no room for them on the disk." + "\n\n" +
         "Free some space and choose Try Again, or choose Quit to end without them.";
}

QString NotWritableText(const QString& what, const QString& why) {
  return what + ": the bookmark data cannot be written (" + why + ").";
}

QString ReadOnlyText(const QString& why) {
  return "The bookmark data can be read but not written (" + why + "). What it holds is listed; new addresses " +
         "and categories are refused until it can be written and the program is started again.";
}

QString UnwritableFolderText(const QString& folder, const QString& why) {
  return "The bookmark data cannot be made: the folder \"" + folder + "\" cannot be written (" + why +
         ").\nThis program will now quit.";
}

QString NotStoredText(int records, const QString& why) {
  const QString what = records == 1 ? QStringLiteral("1 record is") : QStringLiteral("%1 records are").arg(records);
  return what + " not saved: the bookmark data could not be written (" + why + ").";
}

bool NotSaved(int records, const QString& why) {
  if (Window* window = answering()) return window->NotSaved(records, why);
  qWarning("%s", qUtf8Printable(NotSavedText(records, why)));
  return false;
}

}  // namespace zol::Prompts
