#pragma once

#include "retrieval/ZolTCP.h"

namespace zol {

// The favicon socket of one shelf: hands whatever body it received to the record write-back.
class FaviconSocket : public ZolTCP {
  Q_OBJECT

 public:
  explicit FaviconSocket(PageEngine& pages, QObject* parent = nullptr) : ZolTCP(pages, parent) {}

  // The body of an answer: the bytes after its first CR LF CR LF (from the fourth byte when
  // it has none).
  static QByteArray Body(const QByteArray& source);
  // Queues the socket for a favicon look-up of its host name, which resumes it.
  void AwaitLookup();

 protected:
  void Event_GotSource(const QByteArray& source, int headEnd, int errorCode) override;
};

}  // namespace zol
