#include "formats/addresslist/AddressList.h"
#include "fuzz/FuzzTarget.h"

#include <QBuffer>

#include <cstdlib>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

// A list of addresses as anything may have written it, read in pieces of every size the first
// byte picks: the reader must not crash, and every address it gives must be one line as the
// line judge takes it, whatever the pieces.
ZOL_FUZZ_TARGET(address_list) {
  if (size == 0) return 0;
  const qint64 piece = 1 + data[0] % 7;
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const auto read = [&bytes](qint64 pieceSize) {
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    zol::AddressList::Reader reader(device);
    while (reader.ReadOn(pieceSize)) {
    }
    check(reader.Whole() && reader.TooLong() <= reader.Lines());
    return reader.Take();
  };
  const QStringList addresses = read(piece);
  check(addresses == read(64 * 1024));
  for (const QString& address : addresses) {
    check(zol::AddressList::Judge(address) == zol::AddressList::Line::Address);
    check(address == address.trimmed() && !address.contains('\r') && !address.contains('\n'));
  }
  return 0;
}
