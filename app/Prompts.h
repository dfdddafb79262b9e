#pragma once

#include <QString>

namespace zol::Prompts {

// The answers to the question asked when a batch starts with no network.
enum class NetworkAnswer { Abort, Retry, Ignore };

// What the engines ask of the user and show him: the keyed messages, the alert, the question
// about the network, the log-in, category and processing sheets. Only texts and answers pass;
// the windows that show them register themselves here at start-up, as the main window
// registers its view. With none registered (no window to answer) each gives the answer that
// lets the work go on without the user: a question is declined, the network is ignored. Once a
// quit is asked (the run's QuitState) each answers as it does with no window: the network is
// ignored too, since no page is fetched any more and the batch's addresses are still stored.
class Window {
 public:
  virtual ~Window() = default;
  // A keyed message of the message module, waiting for its answer: true for OK.
  virtual bool Ask(const QString& key) = 0;
  virtual void Display(const QString& key) = 0;
  // The "No Folder" message about a dropped folder, its name given in double quotes.
  virtual void NoFolder(const QString& quotedName) = 0;
  // The plain alert: a beep, then one text, LF between its lines, and OK.
  virtual void Alert(const QString& text) = 0;
  virtual NetworkAnswer NoNetwork(const QString& text) = 0;
  // The log-in sheet for an address whose download was refused, on the main window.
  virtual void LogIn(const QString& address) = 0;
  // The category sheet on the main window, as it is, after a duplicate category name.
  virtual void CategorySheet() = 0;
  // The processing sheet of the batch being taken in: shown without waiting, its line of
  // text, closed.
  virtual void ShowProcessing() = 0;
  virtual bool ProcessingShown() = 0;
  virtual void WriteProcessing(const QString& text) = 0;
  virtual void CloseProcessing() = 0;
  // At the end of the run: records that still cannot be written, for want of room (why empty)
  // or for the reason given; true when the user has made room, or mended the cause, and wants
  // them tried again, false to end without them.
  virtual bool NotSaved(int records, const QString& why) = 0;
};

// The windows that answer; nullptr takes them away.
void Register(Window* window);

// From the quit on, nothing more of the run is told or asked, so that no message holds the
// program's end: each prompt gives at once the answer it gives with no window to answer it. Only
// the close routine's own questions are shown, those it asks on its own way, not those of work
// that runs while one of them waits.
//
// A mark held while the close routine runs, on the main stack outside any event loop of its own:
// what is asked right there is shown.
class ClosingAsks {
 public:
  ClosingAsks();
  ~ClosingAsks();
  ClosingAsks(const ClosingAsks&) = delete;
  ClosingAsks& operator=(const ClosingAsks&) = delete;
};
// Whether a message or question is shown now: no quit has been asked, or the close routine
// asks it itself. Windows that wait for an answer ask it before they wait.
bool MayShow();

bool Ask(const QString& key);
void Display(const QString& key);
void NoFolder(const QString& quotedName);
void Alert(const QString& text);
NetworkAnswer NoNetwork(const QString& text);
void LogIn(const QString& address);
void CategorySheet();
// False when there is no window to show the sheet: nothing is to be waited for.
bool ShowProcessing();
bool ProcessingShown();
void WriteProcessing(const QString& text);
void CloseProcessing();
// With no window to ask, the program ends without them, and says so to whoever runs it.
bool NotSaved(int records, const QString& why = {});
// The text of that message: want of room when why is empty, else that reason.
QString NotSavedText(int records, const QString& why = {});
// What was not done, or how many records are not saved, because the bookmark data cannot be
// written, with the reason the database gave.
QString NotWritableText(const QString& what, const QString& why);
QString NotStoredText(int records, const QString& why);
// What a start says of bookmark data that can be read but not written, with the reason.
QString ReadOnlyText(const QString& why);
// What a start says before it ends when the bookmark data cannot be made, since the folder that
// would hold it cannot be written, with why.
QString UnwritableFolderText(const QString& folder, const QString& why);

}  // namespace zol::Prompts
