#include "app/Writeback.h"

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/PictureBytes.h"
#include "app/RowStore.h"
#include "formats/ico/IconSet.h"
#include "platform/Fiber.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <optional>

namespace zol::Manager {

namespace {

constexpr int kMaxFaviconSide = 1024;

// The picture from favicon bytes of one of the four known kinds, sniffed from the bytes.
QImage loadKnownPicture(const QByteArray& bytes) {
  const QByteArray head = bytes.left(10);
  const bool bmp = head.startsWith("BM");
  const bool gif = head.contains("GIF89") || head.contains("GIF87");
  const QByteArray app = head.mid(6, 4);
  const bool jpeg = app == "JFIF" || app == "Exif";
  const bool png = head.mid(1, 3) == "PNG";
  if (!bmp && !gif && !jpeg && !png) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  // A favicon is shown at 16 pixels; a picture larger than 1024 on a side is not worth the time
  // its decoding takes, and one that claims a huge size is never decoded.
  if (size.isValid() && (size.width() > kMaxFaviconSide || size.height() > kMaxFaviconSide)) return {};
  return reader.read();
}

constexpr qsizetype kRowPictures = 64;
constexpr qsizetype kDecoded = 64;
// Larger answers are decoded each time rather than kept as keys.
constexpr qsizetype kDecodedKeyBytes = 32 * 1024;
// Those waiting go together, so that the list is repainted once for them, but for a few
// milliseconds at most before the loop gets its turn again.
constexpr int kIdleSliceMs = 3;

// What a favicon answer decoded to.
struct Decoded {
  bool custom = false;
  QImage picture, mask;
  QByteArray favicon, favimask;  // the stored forms, when custom
};

// A write-back that waits for the event loop to have nothing more urgent to do.
struct Waiting {
  int shelf;
  QByteArray favicon;
};

void writeWaiting(bool bounded);
}  // namespace

// What the write-back keeps for one run.
struct WritebackRun {
  explicit WritebackRun(EngineRun& run);

  // The favicon decoded last, picture and mask.
  QImage FaviPicture;
  QImage FaviMask;
  // Row pictures of the favicons written back lately, by their stored bytes: the rows of one
  // site share one picture instead of holding a copy each.
  QHash<QByteArray, QImage> RowPictures;
  // What favicon answers decoded to lately, by the answer's bytes: the pages of one site bring
  // the same favicon, which is decoded and encoded once instead of once a page.
  QHash<QByteArray, Decoded> DecodedAnswers;
  // How many favicon answers were decoded.
  int Decodings = 0;
  // The write-backs waiting, in the order they came, and the timer of no time that writes them
  // once the events already waiting have been handled.
  std::deque<Waiting> WaitingEntries;
  QTimer* Idle = nullptr;
};

WritebackRun::WritebackRun(EngineRun& run) : Idle(new QTimer(&run)) {
  Idle->setSingleShot(true);
  Idle->setInterval(0);
  QObject::connect(Idle, &QTimer::timeout, [] { writeWaiting(true); });
  // Quitting leaves none unwritten.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, Idle, [] { writeWaiting(false); });
}

void EndWritebackRun::operator()(WritebackRun* writeback) const { delete writeback; }

namespace {

// This run's part, made on first use.
WritebackRun& writeback() {
  EngineRun& run = EngineRun::get();
  if (!run.Writeback) run.Writeback.reset(new WritebackRun(run));
  return *run.Writeback;
}

QImage rowPicture(const QByteArray& favicon, const QByteArray& favimask) {
  WritebackRun& w = writeback();
  const QByteArray key = favicon + favimask;
  const auto it = w.RowPictures.constFind(key);
  if (it != w.RowPictures.constEnd()) return *it;
  if (w.RowPictures.size() >= kRowPictures) w.RowPictures.clear();
  const QImage picture = Additions::WithMask(w.FaviPicture, w.FaviMask);
  w.RowPictures.insert(key, picture);
  return picture;
}

void scaleInto(QImage& target, const QImage& source) {
  QPainter p(&target);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, 16, 16), source, source.rect());
}

}  // namespace

void ExtractIcon(int shelf, const QByteArray& bytes) {
  Item* item = Manager::item(shelf);
  bool unused = false;
  bool& custom = item ? item->CustomIcon : unused;
  WritebackRun& w = writeback();
  ++w.Decodings;
  IconSet set(bytes);
  QImage pic = set.Favicon();
  custom = false;
  QImage& picture = w.FaviPicture;
  QImage& mask = w.FaviMask;
  picture = QImage(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  mask = QImage(16, 16, QImage::Format_ARGB32);
  mask.fill(Qt::white);
  if (set.Count() > 0) {
    custom = true;
  } else {
    pic = loadKnownPicture(bytes);
    if (pic.isNull()) return;
    // The top-left 16 by 16 pixels are made opaque, as the mask of a freshly loaded picture.
    // What was transparent there shows the white a new picture starts with, not the colour
    // the file happens to keep under its transparent pixels.
    pic = pic.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < qMin(16, pic.height()); ++y) {
      auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
      for (int x = 0; x < qMin(16, pic.width()); ++x) {
        const int a = qAlpha(line[x]);
        const auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
        line[x] = qRgb(over(qRed(line[x])), over(qGreen(line[x])), over(qBlue(line[x])));
      }
    }
    custom = true;
  }
  QImage colour = pic.convertToFormat(QImage::Format_RGB32);
  scaleInto(picture, colour);
  scaleInto(mask, Additions::Mask(pic));
}

namespace {
// ExtractIcon's outcome for the answer, from the kept ones or decoded now; an answer too large
// to keep as a key is decoded each time.
Decoded decodedFavicon(Item& item, int shelf, const QByteArray& bytes) {
  WritebackRun& w = writeback();
  const bool keep = bytes.size() <= kDecodedKeyBytes;
  const auto it = keep ? w.DecodedAnswers.constFind(bytes) : w.DecodedAnswers.constEnd();
  Decoded d;
  if (it != w.DecodedAnswers.constEnd()) {
    d = *it;
  } else {
    ExtractIcon(shelf, bytes);
    d.custom = item.CustomIcon;
    d.picture = w.FaviPicture;
    d.mask = w.FaviMask;
    if (d.custom) {
      d.favicon = PictureBytes::ToBytes(w.FaviPicture);
      d.favimask = PictureBytes::ToBytes(w.FaviMask);
    }
    if (keep) {
      if (w.DecodedAnswers.size() >= kDecoded) w.DecodedAnswers.clear();
      w.DecodedAnswers.insert(bytes, d);
    }
  }
  item.CustomIcon = d.custom;
  w.FaviPicture = d.picture;
  w.FaviMask = d.mask;
  return d;
}
}  // namespace

void UpdateEntry(int shelf, const QByteArray& favicon) {
  Item* item = Manager::item(shelf);
  if (!item) return;
  std::optional<Decoded> known;
  if (!favicon.isEmpty()) known = decodedFavicon(*item, shelf, favicon);
  Dataflow::Retrieved found;
  found.server = item->Server;
  found.powered = item->Powered;
  found.customIcon = item->CustomIcon;
  found.title = item->Title;
  found.hostname = item->Hostname;
  found.keywords = item->Keywords;
  found.description = item->Description;
  found.ip = item->IP;
  found.domain = item->Domain;
  if (found.customIcon) {
    const WritebackRun& w = writeback();
    found.favicon = known ? known->favicon : PictureBytes::ToBytes(w.FaviPicture);
    found.favimask = known ? known->favimask : PictureBytes::ToBytes(w.FaviMask);
  }
  QString kept;
  const bool written = Dataflow::WriteRetrieved(item->Category, item->Handle, found, &kept);
  // The item has come to its end: what its sockets hold goes now, not with the run; the item
  // itself goes once it has ended.
  if (engines().release) engines().release(shelf);
  WrittenBack(shelf);
  if (!written) return;

  const int row = Getrow(shelf);
  // A title the user saved while the page was fetched stays, in the record and in the list.
  if (!kept.isEmpty()) {
    item->Title = kept;
    if (row != -1) MainView::get().Bookmarks->setCell(row, 0, kept);
  }
  if (!item->CustomIcon || row == -1) return;
  RowStore* list = MainView::get().Bookmarks;
  list->setRowPicture(row, rowPicture(found.favicon, found.favimask));
  if (list->cell(row, 0) != item->Title) list->setCell(row, 0, item->Title);
}

namespace {
void writeWaiting(bool bounded) {
  WritebackRun& w = writeback();
  QElapsedTimer slice;
  slice.start();
  while (!w.WaitingEntries.empty()) {
    if (bounded && slice.elapsed() >= kIdleSliceMs) {
      w.Idle->start();
      return;
    }
    const Waiting next = std::move(w.WaitingEntries.front());
    w.WaitingEntries.pop_front();
    UpdateEntry(next.shelf, next.favicon);
  }
}
}  // namespace

void UpdateEntryWhenIdle(int shelf, const QByteArray& favicon) {
  WritebackRun& w = writeback();
  w.WaitingEntries.push_back({shelf, favicon});
  if (!w.Idle->isActive()) w.Idle->start();
}

void WriteWaitingEntries() {
  if (EngineRun::exists() && EngineRun::get().Writeback) writeWaiting(false);
}

int FaviconDecodings() { return writeback().Decodings; }

}  // namespace zol::Manager
