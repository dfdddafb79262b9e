/*
 * Runs a sheet on which the user picks an icon from the collection held by App. Populate draws the
 * original icon, lets Memorize read the icon folder when the collection is empty, then either has
 * Boxify lay out one cell per icon or starts a timer that slides in an offer to install icons.
 * Mouse presses, drags and screen reader presses all end in Choose, which keeps Focused, LastIcon
 * and the preview in step. "Select" copies the pick into Cache and runs PassedThread. The slide
 * and the installation run in fibers, so the event loop keeps turning between their steps.
 */
#include "ui/details/Showcase.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Dataflow.h"
#include "platform/Fiber.h"
#include "platform/Paths.h"
#include "prefs/Cache.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/Locks.h"
#include "ui/chrome/Parking.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/prefs/CacheBinding.h"

#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace zol {

namespace {

constexpr int kWidth = 400;
// The panel's height is also the distance the window grows and shrinks: nine steps of 10 in
// Extender and ten steps of 9 in InstallNow both make 90. Change all of them together, or the
// panel stops partway.
constexpr int kPanel = 90;
// The window x positions, both included, at which Choose accepts a pick. They lie just inside the
// edge strips, which cover 0 to 22 and start again at 377, so a cell scrolled beneath a strip
// cannot be picked.
constexpr int kLeastX = 24;
constexpr int kMostX = 374;

// A new QImage holds undefined pixels, so the fill is what makes it empty, and the format supplies
// the alpha channel that transparency needs.
QImage blank(int w, int h) {
  QImage picture(w, h, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  return picture;
}

// A picture white all over; as a mask, white is transparent, so the border around a drawn
// icon stays clear.
QImage white(int w, int h) {
  QImage picture(w, h, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  return picture;
}

}  // namespace

// --- The cell --------------------------------------------------------------------------------

Squarel::Squarel(Showcase* sheet, int index, QWidget* parent) : Canvas(parent), sheet_(sheet), index_(index) {
  setObjectName("Squarel");
  setProperty("controlIndex", index);
  setFocusPolicy(Qt::NoFocus);
  resize(22, 22);
  // A cell starts hidden and is shown by Boxify once it has its icon and its place. Cell 0, the
  // template, is not laid out there.
  hide();
}

// The chosen look is not stored in the cell. It follows from comparing the cell's number with the
// sheet's Focused, and the icon comes from LastIcon, so Choose must update both before a cell
// repaints. Focused 0 means no pick, and the test for 1 or more keeps the template from matching
// it.
void Squarel::paintEvent(QPaintEvent* e) {
  if (index_ >= 1 && index_ == sheet_->Focused) {
    // The chosen cell: its icon on a dark grey rounded square.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 80, 80));
    p.drawRoundedRect(QRectF(0, 0, width(), height()), 3, 3);
    p.drawImage(0, 0, sheet_->LastIcon);
    return;
  }
  Canvas::paintEvent(e);
}

// --- The sheet -------------------------------------------------------------------------------

Showcase::Showcase() : SingleWindow(nullptr, Qt::Dialog) {
  setObjectName("Showcase");
  setAccessibleName("Choose an icon");
  setAutoFillBackground(true);
  QPalette back = palette();
  back.setColor(QPalette::Window, QColor(0xE4E4E4));
  setPalette(back);

  const QColor ink(0x3F3F3F);
  const QColor blue(0x0000FF);
  auto frame = [](QWidget* w) {
    auto* r = static_cast<Rectangle*>(w);
    r->setBorderWidth(1);
    r->setBorderColor(QColor(0xBFBFBF));
  };
  auto borderless = [](QWidget* w) { static_cast<Rectangle*>(w)->setBorderWidth(0); };
  WindowBuilder build(this, {kWidth, kHeight}, chromeKinds());
  build.add({
      {.name = "Rectangle4", .kind = "Rectangle", .place = {270, 21, 20, 20}, .locks = LockBottom,
       .fill = QColor(0xFFFFFF), .setup = frame},
      {.name = "PushButton1", .kind = "PushButton", .place = {312, 194, 65, 20}, .locks = LockBottom,
       .enabled = false, .text = "Select",
       .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setDefault(true); }},
      {.name = "StaticText1", .kind = "StaticText", .place = {20, 24, 99, 17}, .locks = LockBottom,
       .text = "Select a new icon:", .color = ink},
      {.name = "Canvas1", .kind = "Canvas", .parent = "Rectangle4", .place = {272, 23, 16, 16},
       .accessible = "Original icon"},
      {.name = "PushButton2", .kind = "PushButton", .place = {237, 194, 67, 20}, .locks = LockBottom,
       .text = "Cancel", .setup = [](QWidget* w) { static_cast<QPushButton*>(w)->setAutoDefault(false); }},
      {.name = "ScrollBar1", .kind = "Slider", .place = {21, 159, 356, 16}, .locks = LockBottom,
       .accessible = "Scroll icons", .make = [](QWidget* parent) -> QWidget* {
         auto* bar = new QScrollBar(Qt::Horizontal, parent);
         bar->setRange(0, 0);
         bar->setSingleStep(1);
         // With Tray at its built place, 16 columns of 22 pixels fit between the edge strips, from
         // x 25 to 377. A page of 15 therefore keeps one column of the former view in sight.
         bar->setPageStep(15);
         bar->setTracking(true);
         return bar;
       }},
      {.name = "Tray", .kind = "Rectangle", .place = {21, 46, 1000, 113}, .locks = LockBottom,
       .fill = QColor(0xFFFFFF), .accessible = "Icons", .setup = borderless},
  });
  Tray = build.control<Rectangle>("Tray");
  // The template takes slot 0, so that a cell's number is also its position in cells_. Cell and
  // Choose depend on that match.
  cells_.push_back(new Squarel(this, 0, Tray));
  build.add({.name = "Squarel", .index = 0, .parent = "Tray", .place = {33, 133, 22, 22}, .visible = false},
            cells_.front());
  build.add({
      {.name = "Rectangle1", .kind = "Rectangle", .parent = "Tray", .place = {70, 57, 259, 56},
       .fill = QColor(0xFFFFFF), .setup = borderless},
      {.name = "StaticText4", .kind = "StaticText", .parent = "Rectangle1", .place = {144, 61, 118, 20},
       .text = "Loading icons...", .align = Qt::AlignHCenter, .color = ink},
      {.name = "ProgressBar1", .kind = "ProgressBar", .parent = "Rectangle1", .place = {80, 86, 241, 18},
       .accessible = "Loading icons",
       .setup = [](QWidget* w) { static_cast<QProgressBar*>(w)->setRange(0, 0); }},
      {.name = "PrefsLink1", .kind = "PrefsLink", .place = {19, 185, 132, 20}, .locks = LockBottom,
       .enabled = false, .text = QString::fromUtf8("Add your own icon\u2026"), .underline = true, .color = blue},
      {.name = "PrefsLink2", .kind = "PrefsLink", .place = {19, 202, 132, 20}, .locks = LockBottom,
       .text = "Reload icons", .underline = true, .color = blue},
      {.name = "Rectangle5", .kind = "Rectangle", .place = {358, 21, 20, 20}, .locks = LockBottom,
       .fill = QColor(0xFFFFFF), .setup = frame},
      {.name = "Canvas2", .kind = "Canvas", .parent = "Rectangle5", .place = {360, 23, 16, 16},
       .accessible = "New icon"},
      {.name = "StaticText5", .kind = "StaticText", .parent = "Tray", .place = {33, 113, 332, 34},
       .visible = false, .text = "Untitled", .multiline = true, .size = 10, .color = ink},
      {.name = "Rectangle6", .kind = "Rectangle", .place = {0, -kPanel, kWidth, kPanel}, .locks = LockBottom,
       .fill = QColor(0xFFAE2D), .setup = borderless},
      {.name = "StaticText6", .kind = "StaticText", .parent = "Rectangle6", .place = {27, -75, 350, 18},
       .text = "There are no icons installed.", .size = 14, .bold = true, .color = QColor(0, 0, 0)},
      {.name = "StaticText7", .kind = "StaticText", .parent = "Rectangle6", .place = {27, -54, 350, 34},
       .text = "Without icons you will not be able to choose custom icons.\nWould you like to install them now?",
       .multiline = true, .color = QColor(0, 0, 0)},
      {.name = "PrefsLink3", .kind = "PrefsLink", .parent = "Rectangle6", .place = {312, -26, 63, 20},
       .text = "Install now", .underline = true, .color = blue},
      {.name = "PrefsLink4", .kind = "PrefsLink", .parent = "Rectangle6", .place = {253, -26, 38, 20},
       .text = "Cancel", .underline = true, .color = blue},
      {.name = "Rectangle7", .kind = "Rectangle", .place = {0, 45, 22, 129}, .locks = LockBottom,
       .fill = QColor(0xE6E6E6), .setup = borderless},
      {.name = "StaticText8", .kind = "StaticText", .place = {187, 24, 78, 17}, .locks = LockBottom,
       .text = "Original icon:", .align = Qt::AlignRight, .color = ink},
      {.name = "StaticText9", .kind = "StaticText", .place = {297, 24, 57, 17}, .locks = LockBottom,
       .text = "New icon:", .align = Qt::AlignRight, .color = ink},
      {.name = "Rectangle3", .kind = "Rectangle", .place = {377, 45, 23, 129}, .locks = LockBottom,
       .fill = QColor(0xE4E4E4), .setup = borderless},
  });
  setFixedWidth(kWidth);
  setMinimumHeight(kHeight);
  resize(kWidth, kHeight);

  PushButton1 = build.control<QPushButton>("PushButton1");
  PushButton2 = build.control<QPushButton>("PushButton2");
  Canvas1 = build.control<Canvas>("Canvas1");
  Canvas2 = build.control<Canvas>("Canvas2");
  ScrollBar1 = build.control<QScrollBar>("ScrollBar1");
  Rectangle1 = build.control<Rectangle>("Rectangle1");
  StaticText4 = build.control<QLabel>("StaticText4");
  ProgressBar1 = build.control<QProgressBar>("ProgressBar1");
  StaticText5 = build.control<QLabel>("StaticText5");
  Rectangle6 = build.control<Rectangle>("Rectangle6");
  // The no-icons panel waits above the sheet's top until the sheet grows it into view.
  parkWhileOutside(Rectangle6);
  Wait = new QTimer(this);
  Wait->setObjectName("Wait");
  // One shot, 300 milliseconds after Populate finds no icons; Wait_Action then opens the panel.
  Wait->setInterval(300);
  Wait->setSingleShot(true);

  Canvas1->setBackdrop(blank(16, 16));
  Canvas2_Open();

  connect(PushButton1, &QPushButton::clicked, this, &Showcase::PushButton1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &Showcase::PushButton2_Action);
  connect(ScrollBar1, &QScrollBar::valueChanged, this, &Showcase::ScrollBar1_ValueChanged);
  connect(build.control<PrefsLink>("PrefsLink2"), &PrefsLink::Clicked, this, &Showcase::PrefsLink2_Clicked);
  connect(build.control<PrefsLink>("PrefsLink3"), &PrefsLink::Clicked, this, &Showcase::PrefsLink3_Clicked);
  connect(build.control<PrefsLink>("PrefsLink4"), &PrefsLink::Clicked, this, &Showcase::PrefsLink4_Clicked);
  connect(Wait, &QTimer::timeout, this, &Showcase::Wait_Action);
  // Escape takes the same path as the "Cancel" button, so it also sets stopped_ and halts a
  // running installation.
  connect(this, &QWindow::KeyDown, this, [this](const QString& key) {
    if (key == QLatin1String("\x1b")) PushButton2_Action();
  });
  // Boxify puts the same filter on each numbered cell; here it goes on Tray, so that a drag begun
  // between the cells is followed too.
  Tray->installEventFilter(this);
}

Showcase::~Showcase() {
  // The fibers' bodies use the sheet: they end while it is still whole.
  if (install_) install_->killNow();
  if (slide_) slide_->killNow();
}

// Gives null for a number outside the present set, so a caller may pass a Focused that no longer
// has a cell.
Squarel* Showcase::Cell(int index) const {
  return index >= 0 && index < static_cast<int>(cells_.size()) ? cells_[static_cast<std::size_t>(index)] : nullptr;
}

void Showcase::Canvas2_Open() { Canvas2->setBackdrop(blank(16, 16)); }

// --- Loading and laying out ------------------------------------------------------------------

void Showcase::Populate() {
  QImage original = blank(16, 16);
  if (!Original.isNull()) {
    QPainter p(&original);
    // Drawn unscaled from the top left corner, so whatever of a larger picture lies beyond 16 by
    // 16 is cut off.
    p.drawImage(0, 0, Original);
  }
  Canvas1->setBackdrop(original);
  Canvas1->repaint();
  if (App::get().Icons.empty()) Memorize();
  if (App::get().Icons.empty()) {
    Wait->start();
  } else {
    Boxify();
  }
}

// Appends an icon and mask pair to the shared collection for each readable picture in the folder.
// The loop does not return to the event loop, so the loading box and its bar are drawn by direct
// repaint calls. With no folder or an empty one it adds nothing, and Populate goes on to offer the
// installation.
void Showcase::Memorize() {
  Rectangle1->show();
  Rectangle1->repaint();
  App& app = App::get();
  const QString folder = app.MMSupportFolder.isEmpty()
                             ? QString()
                             : platform::childIgnoringCase(app.MMSupportFolder, "icons");
  // Sorted by name, so that the collection keeps its order from one run to the next.
  const QFileInfoList items = folder.isEmpty() ? QFileInfoList()
                                               : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                                QDir::Hidden | QDir::System,
                                                                            QDir::Name | QDir::IgnoreCase);
  ProgressBar1->setRange(0, static_cast<int>(items.size()));
  if (items.isEmpty()) return;
  for (int i = 1; i <= items.size(); ++i) {
    const QFileInfo& item = items.at(i - 1);
    if (!item.isFile()) continue;
    // Only what reads as a picture counts; anything else is passed over.
    QImageReader reader(item.absoluteFilePath());
    // The format is judged by the file's content, so a missing or wrong extension does not keep a
    // picture out.
    reader.setDecideFormatFromContent(true);
    const QImage file = reader.read();
    if (file.isNull()) continue;
    QImage icon = white(20, 20);
    QImage mask = white(20, 20);
    {
      QPainter p(&icon);
      // A file holds two 16 by 16 pictures side by side: the icon from x 0 and its mask from x 16.
      // Each lands at 3, 3 on its own 20 by 20 white square, an offset that Choose and
      // PushButton1_Action both undo.
      p.drawImage(QPoint(3, 3), file, QRect(0, 0, 16, 16));
      QPainter m(&mask);
      m.drawImage(QPoint(3, 3), file, QRect(16, 0, 16, 16));
    }
    app.Icons.push_back({icon, mask});
    ProgressBar1->setValue(i);
    ProgressBar1->repaint();
  }
  // An equal minimum and maximum turn the bar back into a busy indicator without a count.
  ProgressBar1->setRange(0, 0);
  ProgressBar1->repaint();
}

void Showcase::RemoveCells() {
  // Laid out again, the cells replace the ones before: never a second set over the first.
  while (cells_.size() > 1) {
    delete cells_.back();
    cells_.pop_back();
  }
}

// Needs a collection that is not empty, which Populate checks. The columns are chosen so that the
// icons fill at most five rows. With 100 icons, n is 99, cols is 20 + 1 = 21 and the last icon
// falls in row 4; scrollMax_ is 19.8 - 14, cut to 5, which brings the last of the 21 columns into
// the 16 that show.
void Showcase::Boxify() {
  RemoveCells();
  Rectangle1->hide();
  const auto& icons = App::get().Icons;
  const int n = static_cast<int>(icons.size()) - 1;
  scrollMax_ = static_cast<int>(n / 5.0 - 14);
  // With few icons scrollMax_ is zero or negative, and the bar then gets an empty range.
  ScrollBar1->setRange(0, qMax(0, scrollMax_));
  const int cols = static_cast<int>(std::ceil(n / 5.0)) + 1;
  for (int i = 0; i <= n; ++i) {
    // Cell i + 1 shows icon i, because number 0 belongs to the template; PushButton1_Action
    // subtracts the 1 again.
    auto* cell = new Squarel(this, i + 1, Tray);
    cells_.push_back(cell);
    const auto& row = icons[static_cast<std::size_t>(i)];
    cell->setBackdrop(Additions::WithMask(row[0], row[1]));
    cell->move(4 + 22 * (i % cols), 2 + 22 * (i / cols));
    cell->installEventFilter(this);
    // The middle of the cell is passed as a window position, so a screen reader press meets the
    // same edge test as a mouse press.
    handleScreenReaderPress(cell, [this, cell] { Choose(cell, cell->mapTo(this, cell->rect().center()).x(), true); });
    cell->show();
  }
  // The edge strips lie over the cells.
  for (const char* edge : {"Rectangle7", "Rectangle3"}) {
    if (QWidget* strip = findChild<QWidget*>(edge)) strip->raise();
  }
}

void Showcase::Wait_Action() {
  Wait->stop();
  // Nothing is loading while the sheet offers the collection: no busy bar beside that offer.
  Rectangle1->hide();
  Extender();
}

void Showcase::Extender() {
  // The panel slides in a step a turn of the event loop, in a fiber of the sheet's own.
  if (slide_) slide_->kill();
  slide_ = Fiber::spawn(this, [this] {
    for (int i = 0; i < 9; ++i) {
      resize(width(), height() + 10);
      Fiber::yield();
    }
  });
}

// --- Choosing --------------------------------------------------------------------------------

Squarel* Showcase::CellAt(const QPoint& global) const {
  QWidget* under = Tray->childAt(Tray->mapFromGlobal(global));
  auto* cell = qobject_cast<Squarel*>(under);
  return cell && cell->index() >= 1 ? cell : nullptr;
}

// While a button is held, Qt sends the moves to the widget that was pressed, so a drag has to look
// up the cell under the pointer by its global position. The events are passed on in every case.
bool Showcase::eventFilter(QObject* watched, QEvent* e) {
  const auto type = e->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
    auto* mouse = static_cast<QMouseEvent*>(e);
    const QPoint global = mouse->globalPosition().toPoint();
    const int x = mapFromGlobal(global).x();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      if (auto* cell = qobject_cast<Squarel*>(watched); cell && cell->index() >= 1) Choose(cell, x, true);
      return false;
    }
    if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
      // A drag with the button held chooses each cell it enters.
      if (Squarel* cell = CellAt(global); cell && cell->index() != Focused) Choose(cell, x, false);
      return false;
    }
  }
  return SingleWindow::eventFilter(watched, e);
}

void Showcase::Choose(Squarel* cell, int x, bool press) {
  if (x < kLeastX || x > kMostX) return;
  // This must come before LastIcon is overwritten: until then it still holds the icon of the cell
  // that is losing the choice.
  if (Squarel* before = Cell(Focused); before && Focused >= 1) before->setBackdrop(LastIcon);
  LastIcon = cell->Backdrop();
  QImage preview = Canvas2->Backdrop().isNull() ? blank(16, 16) : Canvas2->Backdrop();
  {
    QPainter p(&preview);
    // Wipes the former preview; the part of the rectangle outside the picture is clipped. Drawing
    // at -3, -3 then pushes the white border out of view, leaving the part that "Select" hands
    // over.
    p.fillRect(QRect(0, 0, 22, 22), Qt::white);
    p.drawImage(-3, -3, LastIcon);
  }
  Canvas2->setBackdrop(preview);
  // A drag changes the pick but leaves the button as it is; only an accepted press enables it.
  if (press) PushButton1->setEnabled(true);
  Focused = cell->index();
  cell->repaint();
}

// One unit of the bar is one column of 22 pixels, so value 5 puts Tray at 19 - 110 = -91. When
// there is nothing to scroll, Tray stays where it is.
void Showcase::ScrollBar1_ValueChanged(int value) {
  if (scrollMax_ < 1) return;
  Tray->move(19 - 22 * value, Tray->y());
}

void Showcase::PushButton1_Action() {
  const auto& icons = App::get().Icons;
  // The pick must still name an icon of the collection.
  if (Focused < 1 || Focused > static_cast<int>(icons.size())) return;
  const auto& row = icons[static_cast<std::size_t>(Focused - 1)];
  // The flag and both pictures are set before PassedThread runs, so that its body finds the new
  // pick if it reads them. The copies leave out the white border and do not touch the collection.
  Dataflow::SetModifyflag(true);
  Cache::ChosenIcon()[0] = row[0].copy(3, 3, 16, 16).convertToFormat(QImage::Format_ARGB32);
  Cache::ChosenIcon()[1] = row[1].copy(3, 3, 16, 16).convertToFormat(QImage::Format_ARGB32);
  if (PassedThread) PassedThread->run();
  close();
}

void Showcase::PushButton2_Action() {
  // The running installation asks for this flag through the function given to ExpandIcons, and
  // InstallNow tests it again afterwards.
  stopped_ = true;
  close();
}

// --- The links -------------------------------------------------------------------------------

void Showcase::PrefsLink2_Clicked() {
  if (slide_) slide_->kill();  // the panel goes at once, and does not slide on
  resize(width(), kHeight);
  Tray->move(21, Tray->y());
  RemoveCells();
  App::get().Icons.clear();
  // Cleared before the range is, because shrinking the range can move the bar to 0 and call
  // ScrollBar1_ValueChanged, which would then shift Tray from the place just given to it.
  scrollMax_ = 0;
  ScrollBar1->setRange(0, 0);
  Canvas2_Open();
  // The pick named a cell that is gone.
  Focused = 0;
  LastIcon = QImage();
  PushButton1->setEnabled(false);
  Populate();
}

void Showcase::PrefsLink3_Clicked() {
  // The copy runs in a fiber of the sheet's own, not inside the click's handler: input to the
  // window waits while one of its handlers runs, and "Cancel" must reach the copy to stop it.
  // It ends with the sheet.
  if (install_ && install_->isRunning()) return;
  // A slide that is still growing the window would work against the shrinking in InstallNow.
  if (slide_) slide_->kill();
  install_ = Fiber::spawn(this, [this] { InstallNow(); });
}

// Slides the panel away, installs the icons, then loads them through Populate, which offers the
// panel again if the collection is still empty. A stop or a quitting program ends it before that
// load.
void Showcase::InstallNow() {
  for (int i = 0; i < 10; ++i) {
    // If the slide in was cut short, fewer than 90 pixels remain to be taken off; the window's
    // minimum height then holds it at kHeight for the remaining steps.
    resize(width(), height() - 9);
    Fiber::yield();
  }
  StaticText4->setText("Installing icons...");
  StaticText5->show();
  Rectangle1->show();
  App& app = App::get();
  if (app.Quitting()) return;  // the program is on its way out
  stopped_ = false;
  Cache::ExpandIcons(ProgressBar1, StaticText5, [this] { return stopped_; });
  if (stopped_ || app.Quitting()) return;
  StaticText5->hide();
  StaticText4->setText("Loading icons...");
  Populate();
}

void Showcase::PrefsLink4_Clicked() { close(); }

}  // namespace zol
