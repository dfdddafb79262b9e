// Writes a picture of each window of the program, as it shows with a few bookmarks and
// downloads, into the folder named on the command line: one PNG per window.
//
//   window_pictures OUTPUT-FOLDER
//
// A new window is one line in kWindows: its file name and how to open it.

#include "app/Dataflow.h"
#include "platform/Fiber.h"
#include "tests/support/Program.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Legends.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Service.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace zol;

namespace {

// Shows the window, lets it lay itself out, takes its picture and puts it away again.
QImage grabbed(QWidget& window) {
  window.show();
  Fiber::waitFor([&] { return window.isVisible(); }, 2000);
  QCoreApplication::processEvents();
  const QImage picture = window.grab().toImage();
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->reject();
  } else {
    window.hide();
  }
  return picture;
}

QDialog* openModal() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && dialog->isVisible() && dialog->isModal()) return dialog;
  }
  return nullptr;
}

// Runs what opens a modal window and takes the window's picture while it waits.
QImage grabbedModal(const std::function<void()>& open) {
  QImage picture;
  int polls = 0;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QDialog* dialog = openModal();
    if (dialog) {
      poll.stop();
      picture = grabbed(*dialog);
    } else if (++polls > 1000) {
      poll.stop();  // nothing came; what opened it returns on its own or never waited
    }
  });
  poll.start();
  open();
  return picture;
}

struct Window {
  const char* file;
  std::function<QImage()> picture;
};

const Window kWindows[] = {
    {"Main-Bookmarks", [] { Tabs::Swap("Bookmarks"); return grabbed(Main::get()); }},
    {"Main-Downloads", [] { Tabs::Swap("Downloads"); return grabbed(Main::get()); }},
    {"About", [] { return grabbed(About::get()); }},
    {"Legends", [] { return grabbed(Legends::get()); }},
    {"Service", [] { return grabbed(Service::get()); }},
    {"Settings", [] { return grabbed(Settings::get()); }},
    {"Catwindow", [] { return grabbed(*Catwindow::showAsSheet(&Main::get(), Catwindow::Mode::Add, {}, "Untitled")); }},
    {"Messages", [] { return grabbedModal([] { Messenger::Display("Dropped Nil"); }); }},
};

// A few categories with bookmarks and downloads in them.
bool addFixture() {
  const auto add = [](const QString& table, const QString& title, const QString& host, const QString& address) {
    return Dataflow::MaxDB->execute("INSERT INTO " + table + " (fTitle, fHostname, fAddress, fHandle) VALUES (?, ?, ?, ?)",
                                    {title, host, address, QString::number(qHash(address))});
  };
  Tabs::Swap("Bookmarks");
  bool ok = Dataflow::AddTable("Reading", "Bookmarks") && Dataflow::AddTable("Tools", "Bookmarks");
  ok = ok && add("Table_1", "Example Domain", "example.com", "http://example.com/") &&
       add("Table_1", "Welcome to nginx!", "nginx.example.org", "http://nginx.example.org/") &&
       add("Table_1", "\u2716 Error - No DNS Records Found", "nowhere.invalid", "http://nowhere.invalid/") &&
       add("Table_1", "Data not retrieved...", "slow.example.net", "http://slow.example.net/");
  Tabs::Swap("Downloads");
  ok = ok && Dataflow::AddTable("Files", "Downloads") &&
       add("Table_3", "archive.tar.gz", "Download complete - 12.4 MB", "http://files.example.com/archive.tar.gz") &&
       add("Table_3", "notes.pdf", "Error CURL22", "http://files.example.com/notes.pdf");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }

  int failed = 0;
  {
    test::Program program(QCoreApplication::applicationDirPath() + "/Resources");
    if (!program.start() || !test::loaderDone() || !addFixture()) {
      std::fprintf(stderr, "the program did not start with its fixture\n");
      return 1;
    }
    for (const Window& window : kWindows) {
      const QString path = QDir(folder).filePath(QString::fromLatin1(window.file) + ".png");
      const QImage picture = window.picture();
      if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "no picture of %s\n", window.file);
        ++failed;
      } else {
        std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
      }
    }
  }
  return failed == 0 ? 0 : 1;
}
