/*
 * Builds a small pill out of three stacked rounded shapes and two labels, and recolours its face
 * as the pointer comes and goes. The widget filters the events of the face, and the filter calls
 * the enter and exit handlers, which only swap the fill colour. The shapes and labels are children
 * of the widget, which deletes them with itself.
 */
#include "ui/main/Subcatblob.h"

#include "platform/Fonts.h"
#include "ui/chrome/Rectangle.h"

#include <QEvent>
#include <QLabel>

namespace zol {

namespace {

// QColor built from a QRgb ignores the alpha byte, so these values without one are still opaque.
constexpr QRgb kFace = 0x8C9BB4;
constexpr QRgb kFaceUnderPointer = 0x7887A0;

Rectangle* shape(QWidget* parent, const char* name, QRect place, int oval, QRgb fill) {
  auto* r = new Rectangle(parent);
  r->setObjectName(name);
  r->setGeometry(place);
  r->setBorderWidth(0);
  r->setOvalWidth(oval);
  r->setOvalHeight(oval);
  r->setFillColor(QColor(fill));
  r->setFocusPolicy(Qt::NoFocus);
  return r;
}

QLabel* label(QWidget* parent, const char* name, int top, QRgb colour) {
  auto* l = new QLabel(QStringLiteral("All"), parent);
  l->setObjectName(name);
  l->setGeometry(10, top, 20, 17);
  l->setFont(platform::font("System", 11, true));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->setWordWrap(false);
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, QColor(colour));
  l->setPalette(palette);
  // The pointer over the label is over the pill's face beneath it.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

}  // namespace

Subcatblob::Subcatblob(QWidget* parent) : QWidget(parent) {
  resize(34, 19);
  setFocusPolicy(Qt::NoFocus);
  // Made in this order, each later one over the earlier ones.
  BlobLight = shape(this, "BlobLight", {2, 4, 30, 14}, 16, 0xCFD5E0);
  // The shapes are equally tall and one pixel apart, at tops 2, 3 and 4, so one row of each rim
  // shows past the face.
  BlobDark = shape(this, "BlobDark", {2, 2, 30, 14}, 16, 0x6D7685);
  Blob = shape(this, "Blob", {2, 3, 30, 14}, 14, kFace);
  Subdir2 = label(this, "Subdir2", 2, 0x68778C);
  Subdir = label(this, "Subdir", 1, 0xFFFFFF);
  Blob->installEventFilter(this);
}

void Subcatblob::Blob_MouseEnter() { Blob->setFillColor(QColor(kFaceUnderPointer)); }

void Subcatblob::Blob_MouseExit() { Blob->setFillColor(QColor(kFace)); }

bool Subcatblob::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Blob && event->type() == QEvent::Enter) Blob_MouseEnter();
  if (watched == Blob && event->type() == QEvent::Leave) Blob_MouseExit();
  // The base filter returns false, so the face still handles its own enter and leave events.
  return QWidget::eventFilter(watched, event);
}

}  // namespace zol
