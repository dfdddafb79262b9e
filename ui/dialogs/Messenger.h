#pragma once

#include "app/MessageTable.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace zol {
class Messages;
}

namespace zol::Messenger {

// The message sheet shown last; it keeps its answer after it closed, until the next one.
extern QPointer<Messages> Win;

// Shows the message of a key on its window and waits for the answer. Ask returns it (true
// for OK; Escape answers as the message says), Affirm always true. A key an entry point does
// not know shows its "An Error Occured." message on the main window.
// Program start state: no sheet (the folder name goes with the run).
void Reset();

bool Ask(const QString& key);
void Display(const QString& key);
bool Affirm(const QString& key);

// Lays out a message sheet and shows it within the parent window until it is answered.
// Icons: 0 caution, 1 stop, 2 note; 1 and 2 make Escape answer Cancel.
void ShowMessage(QWidget* parent, const QString& mainText, const QString& explanatory, bool showCancel,
                 const QString& okCaption, int icon);

}  // namespace zol::Messenger
