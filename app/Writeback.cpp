#include "app/Writeback.h"

#include "app/Additions.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/PictureBytes.h"
#include "app/Records.h"
#include "app/RowStore.h"
#include "formats/ico/IconSet.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QTimer>

#include <optional>

namespace zol {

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

void scaleInto(QImage& target, const QImage& source) {
  QPainter p(&target);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, 16, 16), source, source.rect());
}

}  // namespace

QImage Records::rowPicture(const QByteArray& favicon, const QByteArray& favimask) {
  const QByteArray key = favicon + favimask;
  const auto it = rowPictures_.constFind(key);
  if (it != rowPictures_.constEnd()) return *it;
  if (rowPictures_.size() >= kRowPictures) rowPictures_.clear();
  const QImage picture = Additions::WithMask(faviPicture_, faviMask_);
  rowPictures_.insert(key, picture);
  return picture;
}

bool Records::decodeIcon(const QByteArray& bytes) {
  ++decodings_;
  IconSet set(bytes);
  QImage pic = set.Favicon();
  QImage& picture = faviPicture_;
  QImage& mask = faviMask_;
  picture = QImage(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  mask = QImage(16, 16, QImage::Format_ARGB32);
  mask.fill(Qt::white);
  if (set.Count() == 0) {
    pic = loadKnownPicture(bytes);
    if (pic.isNull()) return false;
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
  }
  QImage colour = pic.convertToFormat(QImage::Format_RGB32);
  scaleInto(picture, colour);
  scaleInto(mask, Additions::Mask(pic));
  return true;
}

void Records::ExtractIcon(int shelf, const QByteArray& bytes) {
  const bool custom = decodeIcon(bytes);
  // Looked up once the decoding is over: nothing holds the item across it.
  if (Item* item = items_.Find(shelf)) item->CustomIcon = custom;
}

// What decoding the answer gives, from the kept outcomes or decoded now; an answer too large
// to keep as a key is decoded each time. The favicon decoded last becomes this one.
RecordParts::Decoded Records::decodedFavicon(const QByteArray& bytes) {
  const bool keep = bytes.size() <= kDecodedKeyBytes;
  const auto it = keep ? decodedAnswers_.constFind(bytes) : decodedAnswers_.constEnd();
  RecordParts::Decoded d;
  if (it != decodedAnswers_.constEnd()) {
    d = *it;
  } else {
    d.custom = decodeIcon(bytes);
    d.picture = faviPicture_;
    d.mask = faviMask_;
    if (d.custom) {
      d.favicon = PictureBytes::ToBytes(faviPicture_);
      d.favimask = PictureBytes::ToBytes(faviMask_);
    }
    if (keep) {
      if (decodedAnswers_.size() >= kDecoded) decodedAnswers_.clear();
      decodedAnswers_.insert(bytes, d);
    }
  }
  faviPicture_ = d.picture;
  faviMask_ = d.mask;
  return d;
}

void Records::UpdateEntry(int shelf, const QByteArray& favicon) { writeInTurn({shelf, favicon}); }

void Records::WritePage(int shelf) { writeInTurn({shelf, {}, true}); }

void Records::writeInTurn(RecordParts::Waiting next) {
  // Write-backs run one after another: one asked for while another runs goes after it.
  if (writing_) {
    waitingEntries_.push_back(std::move(next));
    if (!idle_->isActive()) idle_->start();
    return;
  }
  struct Writing {
    Records& records;
    explicit Writing(Records& r) : records(r) { records.writing_ = true; }
    ~Writing() {
      records.writing_ = false;
      if (!records.waitingEntries_.empty() && !records.idle_->isActive()) records.idle_->start();
    }
  } writing(*this);
  if (next.page) writePage(next.shelf);
  else writeBack(next.shelf, next.favicon);
}

bool Records::writeFields(int shelf, Item& item, bool iconToCome, const QByteArray& favicon,
                          const QByteArray& favimask) {
  Dataflow::Retrieved found;
  found.server = item.Server;
  found.powered = item.Powered;
  found.customIcon = item.CustomIcon;
  found.iconToCome = iconToCome;
  found.title = item.Title;
  found.hostname = item.Hostname;
  found.keywords = item.Keywords;
  found.description = item.Description;
  found.ip = item.IP;
  found.domain = item.Domain;
  found.favicon = favicon;
  found.favimask = favimask;
  QString kept;
  if (!WriteRetrieved(item.Category, item.Handle, found, &kept)) return false;
  // A title the user saved while the page was fetched stays, in the record and in the list.
  if (!kept.isEmpty()) {
    item.Title = kept;
    if (const int row = items_.Getrow(shelf); row != -1) MainView::get().Bookmarks->setCell(row, 0, kept);
  }
  return true;
}

void Records::writePage(int shelf) {
  Item* item = items_.Find(shelf);
  if (!item || item->WrittenBack || item->PageWritten) return;
  item->PageWritten = writeFields(shelf, *item, true, {}, {});
}

void Records::writeBack(int shelf, const QByteArray& favicon) {
  // An item is written back once: a later report for it has nothing to add.
  const Item* before = items_.Find(shelf);
  if (!before || before->WrittenBack) return;
  std::optional<RecordParts::Decoded> known;
  if (!favicon.isEmpty()) known = decodedFavicon(favicon);
  // The item is found by its shelf after the decoding, never held across it.
  Item* item = items_.Find(shelf);
  if (!item || item->WrittenBack) return;
  if (known) item->CustomIcon = known->custom;
  QByteArray icon, mask;
  if (item->CustomIcon) {
    icon = known ? known->favicon : PictureBytes::ToBytes(faviPicture_);
    mask = known ? known->favimask : PictureBytes::ToBytes(faviMask_);
  }
  // A page written back already gets only what its favicon gave: its icon, or False.
  const bool pageWritten = item->PageWritten;
  const bool written = pageWritten ? WriteRetrievedIcon(item->Category, item->Handle, item->CustomIcon, icon, mask)
                                   : writeFields(shelf, *item, false, icon, mask);
  // The item has come to its end: what its sockets hold goes now, not with the run; the item
  // itself goes once it has ended.
  if (items_.Engines.release) items_.Engines.release(shelf);
  items_.WrittenBack(shelf);
  if (!written || !item->CustomIcon) return;

  // The row that shows the record now, also one listed again since the page came.
  const int row = items_.Getrow(shelf);
  if (row == -1) return;
  RowStore* list = MainView::get().Bookmarks;
  list->setRowPicture(row, rowPicture(icon, mask));
  if (!pageWritten && list->cell(row, 0) != item->Title) list->setCell(row, 0, item->Title);
}

void Records::writeWaiting(bool bounded) {
  // The write-back under way starts the rest once it is over.
  if (writing_) return;
  QElapsedTimer slice;
  slice.start();
  while (!waitingEntries_.empty()) {
    if (bounded && slice.elapsed() >= kIdleSliceMs) {
      idle_->start();
      return;
    }
    RecordParts::Waiting next = std::move(waitingEntries_.front());
    waitingEntries_.pop_front();
    writeInTurn(std::move(next));
  }
}

void Records::UpdateEntryWhenIdle(int shelf, const QByteArray& favicon) {
  waitingEntries_.push_back({shelf, favicon});
  if (!idle_->isActive()) idle_->start();
}

}  // namespace zol
