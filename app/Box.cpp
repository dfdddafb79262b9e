/*
 * Global storage for the shelf table, with a shelf's data spread over arrays that share one index.
 * Resize must cover a shelf number before the arrays other than URL are indexed with it.
 */
#include "app/Box.h"

namespace zol::Box {

QStringList URL;
QStringList Handle;
QStringList Category;
QStringList Status;
std::vector<int> Therow;
QStringList Title;
QStringList Metatitle;
QStringList Description;
QStringList Keywords;
QStringList Charset;
QStringList Server;
QStringList Powered;
QStringList IP;
QStringList Domain;
QStringList Favicon;
QStringList Hostname;
QStringList Filename;
std::vector<bool> CustomIcon;
std::vector<bool> Deleted;
std::vector<bool> Boostnot;

int Count = -1;
int Start = -1;
int Done = -1;

namespace {
void resizeText(QStringList& list, int n) {
  while (list.size() > n + 1) list.removeLast();
  while (list.size() < n + 1) list.append(QString());
}
}  // namespace

void Resize(int n) {
  // An n of -1 means no shelves; the clamp keeps a lower n from becoming a huge unsigned size in
  // the vectors.
  const int size = n + 1 < 0 ? 0 : n + 1;
  for (QStringList* list : {&Handle, &Category, &Status, &Title, &Metatitle, &Description, &Keywords, &Charset,
                            &Server, &Powered, &IP, &Domain, &Favicon, &Hostname, &Filename}) {
    resizeText(*list, n);
  }
  Therow.resize(size, 0);
  CustomIcon.resize(size, false);
  Deleted.resize(size, false);
  Boostnot.resize(size, false);
}

void Reset() {
  // Resize leaves URL alone, so it is emptied separately.
  URL.clear();
  Resize(-1);
  Count = -1;
  Start = -1;
  Done = -1;
}

}  // namespace zol::Box
