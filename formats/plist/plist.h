#pragma once

#include "formats/plist/plistDict.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class QTemporaryDir;

namespace zol {

// One property-list file: the lines before the top-level dict (`headers`, from index 1) and
// the tree below it (`root`). A binary file is checked, then copied as its name + " temp"
// into a private folder of the program's temporary folder (never beside the user's file) and
// the copy converted to XML by plistutil; the copy is removed by Cleanup, at the latest when
// the document goes. Failures are recorded in `error` and `errorMessage`, never thrown.
// A QObject only so that its nodes can refer to it through QPointer.
class plist : public QObject {
 public:
  // A new document: the header lines of a new file and an empty root.
  plist();
  plist(const QString& file, const QString& alternative);
  explicit plist(const QString& file);
  ~plist() override;

  std::shared_ptr<plistDict> root;
  bool error = false;
  QString errorMessage;
  QString savePath;
  QStringList headers{QString()};
  bool isBinary = false;
  QString org;
  bool debug = false;
  std::shared_ptr<plistDict> foundDict;
  QString foundKey;
  QString foundValue;
  QString foundType;
  QString lastSearch;

  // Reads file, or alternative when file does not exist.
  void Load(const QString& file, const QString& alternative);
  // Reads the property list that device holds from its current position; a binary one is
  // converted through a private temporary file. Nothing is saved back to a device.
  void Load(QIODevice& device);
  void LoadData(const QByteArray& bytes);

  // Writes the document to savePath: to a new file that replaces the old one only when the
  // whole write succeeded; for a binary source the result is converted and put in the place
  // of the source the same way. cleanUp ends with Cleanup.
  void Save(bool cleanUp);
  void Save();
  // The document as XML lines on device; false when a write failed.
  bool Write(QIODevice& device);
  void Dump();
  QString DumpText();
  void Cleanup();
  bool Find(const QString& text);
  bool FindNext(const QString& text);
  void ClearSearch(plistDict* node);
  // The walk of Find and FindNext; mode is "valueSearch" or "keySearch".
  bool ReadStructure(plistDict* node, const QString& text, const QString& mode);

 private:
  void startAfresh();
  void read(plistTextInput& stream);
  bool saveBinary();

  QString copyPath_;  // the converted copy this document made, removed by Cleanup
  std::unique_ptr<QTemporaryDir> workFolder_;  // the private folder of a binary source's copy
};

// Runs plistutil on a file: format "xml" or "bin"; true when it ended well. Bounded in time,
// in what it writes and in its memory. Under an event loop it runs in a fiber, which waits for
// plistutil while the event loop goes on; on the main stack it refuses (false). So a binary
// list is read or written in a fiber.
bool plistConvert(const QString& in, const QString& out, const QString& format);

}  // namespace zol
