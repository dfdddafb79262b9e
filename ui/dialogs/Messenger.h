#pragma once

#include <QString>

namespace zol::Messenger {

// The name of a dropped folder, in double quotes, for the "No Folder" message.
extern QString Foldername;

// Shows the message of a key; Ask returns the answer (true for OK).
void Display(const QString& key);
bool Ask(const QString& key);

}  // namespace zol::Messenger
