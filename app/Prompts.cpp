#include "app/Prompts.h"

#include <QtGlobal>

namespace zol::Prompts {

namespace {
Window*& registered() {
  static Window* window = nullptr;
  return window;
}
}  // namespace

void Register(Window* window) { registered() = window; }

bool Ask(const QString& key) { return registered() && registered()->Ask(key); }

void Display(const QString& key) {
  if (registered()) registered()->Display(key);
}

void NoFolder(const QString& quotedName) {
  if (registered()) registered()->NoFolder(quotedName);
}

void Alert(const QString& text) {
  // With no window to show it the text still reaches whoever runs the program.
  if (registered()) {
    registered()->Alert(text);
  } else {
    qWarning("%s", qUtf8Printable(text));
  }
}

NetworkAnswer NoNetwork(const QString& text) {
  return registered() ? registered()->NoNetwork(text) : NetworkAnswer::Ignore;
}

void LogIn(const QString& address) {
  if (registered()) registered()->LogIn(address);
}

void CategorySheet() {
  if (registered()) registered()->CategorySheet();
}

bool ShowProcessing() {
  if (!registered()) return false;
  registered()->ShowProcessing();
  return true;
}

bool ProcessingShown() { return registered() && registered()->ProcessingShown(); }

void WriteProcessing(const QString& text) {
  if (registered()) registered()->WriteProcessing(text);
}

void CloseProcessing() {
  if (registered()) registered()->CloseProcessing();
}

QString NotSavedText(int records) {
  const QString what = records == 1 ? QStringLiteral("1 record is") : QStringLiteral("%1 records are").arg(records);
  return what + " not saved: there is no room for them on the disk." + "\n\n" +
         "Free some space and choose Try Again, or choose Quit to end without them.";
}

bool NotSaved(int records) {
  if (registered()) return registered()->NotSaved(records);
  qWarning("%s", qUtf8Printable(NotSavedText(records)));
  return false;
}

}  // namespace zol::Prompts
