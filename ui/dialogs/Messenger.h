#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace zol {
class Messages;
}

namespace zol::Messenger {

// The name of a dropped folder, in double quotes, for the "No Folder" message.
extern QString Foldername;
// The message sheet shown last; it keeps its answer after it closed, until the next one.
extern QPointer<Messages> Win;

// Shows the message of a key; Ask returns the answer (true for OK).
void Display(const QString& key);
bool Ask(const QString& key);

// Lays out a message sheet and shows it within the parent window until it is answered.
// Icons: 0 caution, 1 stop, 2 note; 1 and 2 make Escape answer Cancel.
void ShowMessage(QWidget* parent, const QString& mainText, const QString& explanatory, bool showCancel,
                 const QString& okCaption, int icon);

}  // namespace zol::Messenger
