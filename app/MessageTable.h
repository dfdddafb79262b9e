#pragma once

#include <QString>

#include <vector>

// The program's keyed messages as data: what each says and where it shows. The windows show
// them; tests without windows read what would have been shown.
namespace zol::Messenger {

// The name of a dropped folder, in double quotes, for the "No Folder" message: kept for the run,
// empty while there is none. Setting it makes a run when there is none.
const QString Foldername();
void SetFoldername(const QString& quotedName);

// The windows a message is shown on.
enum class Parent { Main, Settings, Details };

// One keyed message. The key is empty in an entry point's fallback row.
struct Message {
  QString key;
  Parent parent = Parent::Main;
  QString heading;
  QString text;  // a carriage return starts a new line
  bool cancel = false;
  QString ok;
  int icon = 0;
  bool destroys = false;  // OK destroys the user's data: the keyboard starts on Cancel
};

enum class EntryPoint { Ask, Display, Affirm };

// An entry point's messages in the order it tests their keys, its fallback last.
std::vector<Message> Table(EntryPoint entry);
// The message an entry point shows for a key.
Message Lookup(EntryPoint entry, const QString& key);

// The heading and text of a message, as its sheet shows them: one line apart, carriage
// returns made new lines; the heading alone when there is no text.
QString ShownText(const Message& m);

// The heading of the fallback message, whose sheet has a Cancel button too.
extern const char* const kError;

}  // namespace zol::Messenger
