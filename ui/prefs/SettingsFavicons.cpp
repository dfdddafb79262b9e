// The Appearance section's Favicons page: favicons shown or not, from the site or the
// generic link icon, and the choice of that link icon, which acts at once and is written to
// the support folder at the next save of the preferences.

#include "app/Additions.h"
#include "app/Dataflow.h"
#include "app/Objects.h"
#include "platform/Fiber.h"
#include "prefs/Cache.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/WindowFront.h"
#include "ui/details/Showcase.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/CacheBinding.h"
#include "ui/prefs/SettingsPanes.h"

#include <QCheckBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace zol {


void Settings::attachFavicons() {
  connect(CheckBox30, &QCheckBox::toggled, this, &Settings::CheckBox30_Action);
  connect(FaviDownload, &QRadioButton::toggled, this, [this](bool on) {
    if (on) FaviDownload_Action();
  });
  connect(FaviGeneric, &QRadioButton::toggled, this, [this](bool on) {
    if (on) {
      FaviGeneric_Action();
    } else if (!FaviDownload->isChecked()) {
      // The store switches "Use Generic" off on its own; its partner is then the one chosen.
      FaviDownload->setChecked(true);
    }
  });
  connect(BevelButton4, &QPushButton::clicked, this, &Settings::BevelButton4_Action);
  connect(Revertlet1, &Revertlet::Clicked, this, &Settings::Revertlet1_Clicked);

  Finisher = new Fiber(
      [this] {
        QPointer<Settings> self = this;
        for (;;) {
          reinstall_ = false;
          const std::array<QImage, 2> installed = Cache::ChosenIcon();
          Finisher_Run();
          if (!self) return;
          // A choice made here while the lists were rebuilt found the thread still running.
          const bool chosenAgain =
              Cache::ChosenIcon() != installed && Showcase::exists() && Showcase::get().PassedThread == Finisher;
          if (!reinstall_ && !chosenAgain) return;
        }
      },
      this);

  Iconbox1_Open();
  Iconbox2_Open();
  ListBox2_Open();
}

void Settings::CheckBox30_Action() { Cache::Prefsupdate(CheckBox30); }

void Settings::FaviDownload_Action() {
  if (Manager::WindowFront != "Settings") return;
  if (Cache::Usegen()) Cache::Usegen()->Value = false;
  if (Main::exists()) Main::get().DebriefList();
}

void Settings::FaviGeneric_Action() {
  if (Manager::WindowFront != "Settings") return;
  if (Cache::Usegen()) Cache::Usegen()->Value = true;
  if (Main::exists()) Main::get().DebriefList();
}

void Settings::Iconbox1_Open() { Iconbox1->Icon()->setBackdrop(Additions::DrawMe(Objects::Icon4Links())); }

void Settings::Iconbox2_Open() {
  Iconbox2->Icon()->setBackdrop(Additions::DrawMe(Pictures::TinyAlert()));
}

void Settings::BevelButton4_Action() {
  Showcase& chooser = Showcase::get();
  chooser.PassedThread = Finisher;
  chooser.Original = Iconbox1->Icon()->Backdrop();
  chooser.ShowWithin(this);
  chooser.Populate();
}

void Settings::Finisher_Run() {
  if (Cache::ChosenIcon()[0].isNull()) return;
  // The preview and the shared link icon are one picture: the chosen icon with its mask.
  const QImage chosen = Additions::WithMask(Cache::ChosenIcon()[0], Cache::ChosenIcon()[1]);
  Iconbox1->Icon()->setBackdrop(chosen);
  Iconbox1->Icon()->update();
  Objects::SetIcon4Links(chosen);
  // The chooser's choice is the link icon here, never the favicon of the bookmark that the
  // details window saves next.
  Dataflow::SetModifyflag(false);
  Tabs::Swap("Bookmarks");
}

void Settings::Revertlet1_Clicked() {
  // The shipped icon: its colours on a new 16 by 16 picture, and its mask beside it.
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  QImage mask(16, 16, QImage::Format_ARGB32);
  mask.fill(Qt::white);
  const QImage shipped = Objects::Default().convertToFormat(QImage::Format_ARGB32);
  const QImage shippedMask = Additions::Mask(shipped).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < qMin(16, shipped.height()); ++y) {
    for (int x = 0; x < qMin(16, shipped.width()); ++x) {
      const QRgb p = shipped.pixel(x, y);
      picture.setPixel(x, y, qRgb(qRed(p), qGreen(p), qBlue(p)));
      mask.setPixel(x, y, shippedMask.pixel(x, y));
    }
  }
  Cache::ChosenIcon() = {picture, mask};
  if (Finisher->isRunning()) {
    reinstall_ = true;
  } else {
    Finisher->run();
  }
}

void Settings::ListBox2_Open() {
  auto* list = ListBox2;
  list->setHeading(0, "Icon");
  list->setHeading(1, "Protocol");
  list->setHeading(2, "Description");
  static const char* const kRows[][2] = {
      {"http", "Hypertext"},      {"rtsp", "Streaming Media"},         {"ftp", "File Transfer"}, {"feed", "RSS Feeds"},
      {"mms", "Multimedia Services"}, {"mailto", "Email Link"}, {"itpc", "iTunes Link"},
  };
  const QImage icon = Additions::DrawMe(Objects::Icon4Links());
  for (const auto& row : kRows) {
    list->addRow(QString());
    const int last = list->lastIndex();
    list->setRowPicture(last, icon);
    list->setCell(last, 1, QString::fromLatin1(row[0]));
    list->setCell(last, 2, QString::fromLatin1(row[1]));
  }
  // Even rows shaded, unless selected.
  list->CellBackgroundPaint = [list](QPainter& g, QSize cell, int row, int) {
    const bool selected = list->isRowSelected(row);
    if (row % 2 == 0 && !selected) g.fillRect(QRect(QPoint(), cell), Cache::OddColor);
    return false;
  };
}

}  // namespace zol
