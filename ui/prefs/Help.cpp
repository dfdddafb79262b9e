#include "ui/prefs/Help.h"

#include "ui/chrome/Locks.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

namespace zol {

namespace {
// Paragraphs are joined by two line ends; the program's own line end is LF.
QString paragraphs(std::initializer_list<const char*> parts) {
  QStringList list;
  for (const char* p : parts) list << QString::fromUtf8(p);
  return list.join(QStringLiteral("\n\n"));
}
}  // namespace

QString Help::concurrentTitle() { return QStringLiteral("Maximum Concurrent Downloads"); }

QString Help::concurrentBody() {
  return paragraphs({"Controls how many files can be downloaded at once.  In automatic mode, the next file in queue "
                     "will not start if the currently downloading file already uses all available bandwidth. If "
                     "Tarnquill determines that the currently downloading file does not utilize all available "
                     "bandwidth (with or without acceleration) it will automatically start the next download in "
                     "queue.",
                     "In manual mode, Tarnquill will always download the entered amount of files simultaneously, "
                     "bandwidth notwithstanding."});
}

QString Help::retrievalTitle() { return QStringLiteral("Automatic Retrieval"); }

QString Help::retrievalBody() {
  return paragraphs({"Will automatically retrieve data for a given URL.",
                     "Once a URL is entered, Auto-retrieval will fetch the website's favicon, page title, "
                     "description, keywords and more. Auto-retrieval can also get the server's IP address, server "
                     "identification, WHOIS and other information.",
                     "Zol Tarnquill's Auto-retrieval feature has been designed to be able to process large amounts "
                     "of bookmarks very quickly."});
}

// A floating window: it stays above the program's other windows while the program is the
// active one.
Help::Help()
    : SingleWindow(nullptr, Qt::Tool | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowStaysOnTopHint) {
  setObjectName("Help");
  setWindowTitle(QStringLiteral("\u00A0\u00A0\u00A0"));
  setAccessibleName("Help");
  setAttribute(Qt::WA_TranslucentBackground);
  setMinimumSize(300, 300);
  setMaximumSize(1000, 1000);
  resize(300, 300);

  WindowBuilder build(this, QSize(300, 300));
  Row small;
  small.kind = "BevelButton";
  small.size = 9;
  small.bold = true;
  small.align = Qt::AlignHCenter;
  Row back = small;
  back.name = "BevelButton2";
  back.place = QRect(20, 10, 20, 16);
  back.text = "<";
  back.accessible = "Previous";
  Row forward = small;
  forward.name = "BevelButton3";
  forward.place = QRect(39, 10, 20, 16);
  forward.text = ">";
  forward.accessible = "Next";
  build.add({
      back,
      forward,
      {.name = "StaticText2", .kind = "StaticText", .place = QRect(19, 30, 249, 20), .size = 0, .bold = true},
      {.name = "StaticText1", .kind = "StaticText", .place = QRect(20, 51, 260, 210),
       .locks = LockLeft | LockTop | LockRight | LockBottom, .multiline = true},
      {.name = "BevelButton1", .kind = "BevelButton", .place = QRect(120, 262, 60, 22),
       .locks = LockLeft | LockRight | LockBottom, .text = "Dismiss"},
  });
  BevelButton1 = build.control<QPushButton>("BevelButton1");
  BevelButton2 = build.control<QPushButton>("BevelButton2");
  BevelButton3 = build.control<QPushButton>("BevelButton3");
  StaticText1 = build.control<QLabel>("StaticText1");
  StaticText2 = build.control<QLabel>("StaticText2");
  // The buttons take the keyboard, Tab and Space, as every control a click works does.
  for (QPushButton* b : {BevelButton1, BevelButton2, BevelButton3}) {
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    connect(b, &QPushButton::pressed, this, [this] { update(); });
  }
  connect(BevelButton1, &QPushButton::clicked, this, &QWidget::hide);
  connect(BevelButton2, &QPushButton::clicked, this, [this] { update(); });
  connect(BevelButton3, &QPushButton::clicked, this, [this] { update(); });

  // The File menu's Close, answered here: it hides the balloon and goes no further.
  auto* close = new QAction(QStringLiteral("Close"), this);
  close->setObjectName("FileClose");
  close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  close->setShortcutContext(Qt::WindowShortcut);
  connect(close, &QAction::triggered, this, &QWidget::hide);
  addAction(close);
  // Escape dismisses it too, so that the keyboard alone can close what it opened.
  auto* dismiss = new QAction(QStringLiteral("Dismiss"), this);
  dismiss->setShortcut(QKeySequence(Qt::Key_Escape));
  dismiss->setShortcutContext(Qt::WindowShortcut);
  connect(dismiss, &QAction::triggered, this, &QWidget::hide);
  addAction(dismiss);

  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (auto* window = windowHandle()) window->setFlag(Qt::WindowStaysOnTopHint, state == Qt::ApplicationActive);
  });
}

void Help::Explain(const QString& title, const QString& text) {
  Help& help = get();
  help.StaticText2->setText(title);
  help.StaticText1->setText(text);
  // The main window owns the balloon for the window system, which keeps it above that window;
  // its keys stay its own.
  help.winId();
  if (Main::exists()) help.windowHandle()->setTransientParent(Main::get().window()->windowHandle());
  help.show();
  help.raise();
  // In front with the keyboard, so that its keys and buttons answer at once.
  help.activateWindow();
}

void Help::paintEvent(QPaintEvent*) {
  // One plain rectangle of #ECD9F2 at 235/255 over the whole window; the controls draw over it.
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), QColor(236, 217, 242, 235));
}

void Help::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWindow::mousePressEvent(e);
  grab_ = e->position().toPoint();
  dragging_ = true;
  e->accept();
}

void Help::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return QWindow::mouseMoveEvent(e);
  // The point grabbed stays under the pointer: the window moves by how far the pointer is from
  // it, whatever the frame around the content.
  move(pos() + (e->globalPosition().toPoint() - mapToGlobal(grab_)));
  e->accept();
}

void Help::mouseReleaseEvent(QMouseEvent* e) {
  dragging_ = false;
  e->accept();
}

// A close that the window system still delivers only hides the balloon, as Dismiss does: it
// keeps its texts, place and size for the run.
void Help::closeEvent(QCloseEvent* e) {
  if (!e->spontaneous()) return QWindow::closeEvent(e);
  e->ignore();
  hide();
}

void Help::moveEvent(QMoveEvent* e) {
  QWindow::moveEvent(e);
  update();
}

}  // namespace zol
