#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zol::Box {

// The shelf table: one shelf per URL taken up for retrieval or download since the program
// started, as parallel arrays indexed by shelf number. Shelves are never reused. What an item
// is across these arrays and the items' bookkeeping: app/Items.h.
extern QStringList URL;
extern QStringList Handle;
extern QStringList Category;
extern QStringList Status;
extern std::vector<int> Therow;
extern QStringList Title;
extern QStringList Metatitle;
extern QStringList Description;
extern QStringList Keywords;
extern QStringList Charset;
extern QStringList Server;
extern QStringList Powered;
extern QStringList IP;
extern QStringList Domain;
extern QStringList Favicon;
extern QStringList Hostname;
extern QStringList Filename;
extern std::vector<bool> CustomIcon;
extern std::vector<bool> Deleted;
extern std::vector<bool> Boostnot;

// The highest shelf in use; the first shelf of the newest batch; the highest admitted shelf.
extern int Count;
extern int Start;
extern int Done;

// Every array sized to upper bound n (new elements empty), keeping what they hold.
void Resize(int n);
// Empty table and counters at -1, as at start-up.
void Reset();

}  // namespace zol::Box
