/*
 * Builds the program's keyed messages as rows grouped by entry point, and finds and formats one of
 * them. Lookup has Table build the rows of one entry point, scans them for the key and settles for
 * the last row when none matches, so each group must end with its fallback. ShownText then turns
 * the chosen message into display text. The one piece of changing state is the dropped folder's
 * name, held by the run, which must be set before the "No Folder" message is looked up.
 */
#include "app/MessageTable.h"

#include "app/EngineRun.h"

namespace zol::Messenger {

const char* const kError = "An Error Occured.";

namespace {

const char* const kUnknown = "An unknown error occured, check your data and settings.";

// The empty key marks the row as the fallback; destroys is left out and so stays false.
Message fallback() { return {{}, Parent::Main, kError, kUnknown, false, "OK", 0}; }

}  // namespace

// Asking exists() first keeps a mere read from making a run, which matters because
// Table(EntryPoint::Ask) reads the name on every call, whichever key is wanted.
const QString Foldername() { return EngineRun::exists() ? EngineRun::get().DroppedFolder : QString(); }

void SetFoldername(const QString& quotedName) { EngineRun::get().DroppedFolder = quotedName; }

// Rows are filled by position in the order of Message's fields, so a field inserted mid-struct
// would shift the values after it.
std::vector<Message> Table(EntryPoint entry) {
  switch (entry) {
    case EntryPoint::Ask:
      return {
          {"Reset", Parent::Settings, "Are You Sure?",
           QString("Resseting Zol Tarnquill, will destroy all information entered, ") +
               "and reset all your preferences.",
           true, "I'm Sure", 0, true},
          {"Defaults", Parent::Settings, "Are You Sure?", "Do you really want to restore all preferences?", true,
           "I'm Sure", 0, true},
          {"Overwrite", Parent::Main, "File Exists",
           QString("The file you're downloading already exists. ") + "Do you want to overwrite or cancel?", true,
           "Overwrite", 0, true},
          {"No Folder", Parent::Main, "Oops, There's a Problem.",
           Foldername() + " is a folder. " + "Dropping folders is not supported in this version. " + "\r" +
               Foldername() + " will be skipped.",
           false, "Hmmm...", 1},
          fallback(),
      };
    case EntryPoint::Display:
      return {
          {"Dropped Nil", Parent::Main, "Oops, There's a Problem.", "The data you entered could not be processed.",
           false, "Hmmm...", 1},
          {"No Clipboard", Parent::Main, "Oops, There's a Problem.",
           "The clipboard could not be read: nothing was pasted.", false, "Hmmm...", 1},
          {"Choose City", Parent::Settings, "Please Choose Closest City.",
           QString("In order to figure out your speed, ") +
               "Tarnquill needs to connect to a server close to your geographical location.",
           false, "Alright", 0},
          {"Choose Speed", Parent::Settings, "Please Choose Nearest Speed.",
           "Tarnquill needs an approximate speed in order to choose the right speed test for you.", false, "Okay", 0},
          {"Select Cookie", Parent::Details, "Please Select a Cookie to Copy.", "", false, "No Problem", 1},
          fallback(),
      };
    case EntryPoint::Affirm:
      return {
          {"Wrong Speed", Parent::Settings, "Speed Could Not Be Determined.",
           QString("We tried to connect but returned speed was Zero. ") +
               "Check your internet connection or choose another city.",
           false, "Yeah Well", 0},
          {"Only Safari", Parent::Settings, "Only Safari is Supported now.",
           "To enter bookmarks from other browsers, you can try to drag the URL's into Zol Tarnquill.", false,
           "Damn those betas", 1},
          fallback(),
      };
  }
  // Reached only by a value outside the enumerators; the result is still never empty, which
  // Lookup's back() needs.
  return {fallback()};
}

Message Lookup(EntryPoint entry, const QString& key) {
  const std::vector<Message> rows = Table(entry);
  for (const Message& m : rows) {
    // An empty key matches no row here and ends at the fallback. The row is returned as a copy,
    // since rows dies with the call.
    if (!m.key.isEmpty() && m.key == key) return m;
  }
  return rows.back();
}

QString ShownText(const Message& m) {
  QString text = m.text;
  text.replace('\r', '\n');
  // "Select Cookie" has no text, so its heading comes back without a trailing line break.
  return text.isEmpty() ? m.heading : m.heading + "\n" + text;
}

}  // namespace zol::Messenger
