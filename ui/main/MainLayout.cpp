// The main window's controls, made from its layout table in the table's order, and the
// window's own members that have no place on screen.
#include "ui/main/Main.h"

#include "platform/Fiber.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ChromeKinds.h"
#include "ui/chrome/Locks.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/chrome/MainTB.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/PacedText.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/ProgressWheel.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/main/Subcatblob.h"

#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

namespace zol {

namespace {

constexpr unsigned L = LockLeft, T = LockTop, R = LockRight, B = LockBottom;

// The nine site labels of the favourites bar; each with ".com" is its site's domain.
const char* const kSites[9] = {"Google", "Yahoo", "Amazon", "eBay", "Apple", "YouTube", "Flickr", "Digg", "CNN"};

// A pair of the favourites bar: the shadow (even member) and the face lying over it.
void addFavourite(WindowBuilder& build, int pair) {
  const int shadow = 2 * pair - 2;
  static const int lefts[10] = {15, 62, 119, 185, 238, 293, 360, 423, 485, 4};
  const int left = lefts[pair - 1];
  const bool heart = pair == 10;
  const QString label = heart ? QString::fromUtf8("\u2764") : QString::fromLatin1(kSites[pair - 1]);
  const int width = heart ? 20 : 59;
  const int drop = heart ? 1 : 0;
  // The heart is named by what it holds; the site labels by their text.
  const QString spoken = heart ? QStringLiteral("Favourites") : QString();
  build.add(Row{.name = "Favorite", .index = shadow, .kind = "StaticText", .parent = "RoundBKG",
             .place = {left, 21 + drop, width, 20}, .text = label, .size = heart ? 12 : 11, .bold = heart,
             .align = Qt::AlignHCenter, .color = QColor(0x262626), .accessible = spoken});
  build.add(Row{.name = "Favorite", .index = shadow + 1, .kind = "StaticText", .parent = "RoundBKG",
             .place = {left, 24 + drop, width, 16}, .text = label, .size = heart ? 12 : 11, .bold = heart,
             .align = Qt::AlignHCenter, .color = QColor(0xD8D8D8), .accessible = spoken});
}

}  // namespace

void Main::CreateControls() {
  setMenuBar(&MUBookmark::get());
  auto* content = new QWidget(this);
  content->setObjectName("MainContent");
  content->setAutoFillBackground(false);
  setCentralWidget(content);
  // The designed limits are those of the content, below the menu bar and the toolbar.
  content->setMinimumSize(465, 238);
  content->setMaximumSize(1200, 800);

  WindowBuilder build(content, {494, 359}, chromeKinds());
  // 1 to 4
  Gear = static_cast<NewMenu*>(build.add(Row{.name = "Gear", .kind = "NewMenu", .accessible = "Category menu"}));
  Subcontext = static_cast<NewMenu*>(build.add(Row{.name = "Subcontext", .kind = "NewMenu"}));
  Context = static_cast<NewMenu*>(build.add(Row{.name = "Context", .kind = "NewMenu"}));
  // 5 to 8: the strip under the tabs gets its colour before its fill, so the fill stands.
  RoundBKG = static_cast<Undertab*>(build.add(Row{.name = "RoundBKG", .kind = "Undertab", .place = {0, 21, 1200, 22},
                                               .locks = L, .setup = [](QWidget* w) {
                                                 auto* strip = static_cast<Undertab*>(w);
                                                 strip->setKolor(QColor(0, 0, 0));
                                                 strip->setFillColor(QColor(0x5D5D5D));
                                                 strip->setBorderWidth(0);
                                               }}));
  BookmarkList = static_cast<ListBox*>(build.add(Row{.name = "Bookmarks", .kind = "Listbox",
                                                     .place = {123, 65, 372, 248}, .locks = L | T | R, .count = 2,
                                                     .accessible = "Bookmarks"}));
  CategoryList = static_cast<ListBox*>(build.add(Row{.name = "Categories", .kind = "Listbox",
                                                     .place = {-1, 42, 125, 271}, .locks = L | T, .count = 2,
                                                     .accessible = "Categories"}));
  // A category's row is told by its name; the first column holds only its folder picture.
  CategoryList->store().setNameColumn(1);
  MainView::Bookmarks = &BookmarkList->store();
  MainView::Categories = &CategoryList->store();
  Rectangle3 = static_cast<Rectangle*>(build.add(Row{.name = "Rectangle3", .kind = "Rectangle", .parent = "Bookmarks",
                                                  .place = {123, 65, 372, 1}, .locks = L | R, .fill = QColor(0x7E7E7E),
                                                  .setup = [](QWidget* w) { static_cast<Rectangle*>(w)->setBorderWidth(0); }}));
  // 9 and 10
  Loader = new Fiber([this] { Loader_Run(); }, this);
  Loader->setObjectName("Loader");
  BevelButton1 = static_cast<QPushButton*>(build.add(Row{.name = "BevelButton1", .kind = "BevelButton",
                                                      .place = {112, 378, 101, 22}, .visible = false,
                                                      .text = "Use small icons"}));
  BevelButton1->setFocusPolicy(Qt::NoFocus);
  // 11 to 20, the nine favicon look-ups and their queue's timer, belong to the engines' run.
  // 21: the toolbar lies in the window's toolbar area, above the content (22, the speed timer, is the run's).
  MainTB1 = new MainTB(this);
  MainTB1->setObjectName("MainTB1");
  addToolBar(Qt::TopToolBarArea, MainTB1);
  // 23 to 27
  TabLink = static_cast<PrefsLink*>(build.add(Row{.name = "TabLink", .kind = "PrefsLink", .place = {10, 2, 78, 13},
                                               .enabled = false, .text = QString::fromUtf8("Tab options\u2026"),
                                               .underline = true, .color = QColor(0x0000FF)}));
  Tabbed0 = static_cast<Tablet*>(build.add(Row{.name = "Tabbed", .index = 0, .kind = "Tablet",
                                            .place = {-112, 3, 100, 18}, .visible = false,
                                            .setup = [](QWidget* w) { static_cast<Tablet*>(w)->Text = "UNTITLED"; }}));
  Interbar = static_cast<Canvas*>(build.add(Row{.name = "Interbar", .kind = "Canvas", .place = {124, 43, 370, 22},
                                             .locks = L | R, .backdrop = "sub_category_bar"}));
  StaticText11 = static_cast<QLabel*>(build.add(Row{.name = "StaticText11", .kind = "StaticText", .parent = "Interbar",
                                                 .place = {165, 46, 287, 16}, .locks = L | T | R,
                                                 .text = "Sub-categories not implemented in this version",
                                                 .color = QColor(0x7F7F7F)}));
  Subcatblob2 = build.add(Row{.name = "Subcatblob2", .parent = "Interbar", .place = {128, 45, 34, 19},
                              .make = make<Subcatblob>()});
  // 28 to 38: the bottom bands, the line between the lists, the status bar and the action bar.
  const auto flat = [](QWidget* w) { static_cast<Rectangle*>(w)->setBorderWidth(0); };
  Rectangle4 = static_cast<Rectangle*>(build.add(Row{.name = "Rectangle4", .kind = "Rectangle",
                                                  .place = {0, 323, 1200, 12}, .locks = L | R | B,
                                                  .fill = QColor(0xEAEAEA), .setup = flat}));
  Rectangle5 = static_cast<Rectangle*>(build.add(Row{.name = "Rectangle5", .kind = "Rectangle",
                                                  .place = {0, 313, 1200, 10}, .locks = L | R | B,
                                                  .fill = QColor(0xF8F8F8), .setup = flat}));
  Rectangle1 = static_cast<Rectangle*>(build.add(Row{.name = "Rectangle1", .kind = "Rectangle", .place = {123, 43, 1, 292},
                                                  .fill = QColor(0x7D7D7D), .setup = flat}));
  Canvas20 = static_cast<Canvas*>(build.add(Row{.name = "Canvas20", .kind = "Canvas", .place = {0, 335, 1200, 24},
                                             .locks = B, .backdrop = "window_statbar"}));
  Canvas13 = static_cast<Canvas*>(build.add(Row{.name = "Canvas13", .kind = "Canvas", .place = {112, 319, 8, 11},
                                             .locks = B, .backdrop = "mail_like_grab",
                                             .accessible = "Resize the category list"}));
  Speedplay = static_cast<QLabel*>(build.add(Row{.name = "Speedplay", .kind = "StaticText", .parent = "Canvas20",
                                              .place = {6, 339, 170, 16}, .locks = B, .visible = false, .text = "Test",
                                              .color = QColor(0x3F3F3F)}));
  Statusbkg = build.add(Row{.name = "Statusbkg", .kind = "Canvas", .place = {276, 338, 213, 22}, .locks = R | B});
  StatusTXT = static_cast<QLabel*>(build.add(Row{.name = "StatusTXT", .kind = "StaticText", .parent = "Statusbkg",
                                              .place = {276, 339, 186, 16}, .text = "Loading",
                                              .align = Qt::AlignRight, .color = QColor(0x3F3F3F)}));
  ProgressWheel1 = static_cast<ProgressWheel*>(build.add(Row{.name = "ProgressWheel1", .kind = "ProgressWheel",
                                                          .parent = "Statusbkg", .place = {467, 339, 16, 16},
                                                          .accessible = "Working"}));
  // The count and the wheel beside it change in one paint of the line.
  PacedText::paceWith(StatusTXT, ProgressWheel1);
  Canvas19 = static_cast<Canvas*>(build.add(Row{.name = "Canvas19", .kind = "Canvas", .place = {125, 314, 437, 20},
                                             .locks = B, .accessible = "Actions"}));
  Abaritem0 = static_cast<Canvas*>(build.add(Row{.name = "Abaritem", .index = 0, .kind = "Canvas", .parent = "Canvas19",
                                              .place = {127, 316, 19, 16}, .visible = false}));
  // 39 to 42: the top strip's right end.
  Dryswitch = static_cast<Switchex*>(build.add(Row{.name = "Dryswitch", .kind = "Switchex", .place = {406, 0, 45, 19},
                                                .locks = R, .value = false, .accessible = "Auto retrieval"}));
  StaticText12 = static_cast<QLabel*>(build.add(Row{.name = "StaticText12", .kind = "StaticText", .place = {329, 2, 76, 16},
                                                 .locks = R, .text = "Auto retrieval", .multiline = true,
                                                 .color = QColor(0x595959)}));
  Canvas21 = static_cast<Canvas*>(build.add(Row{.name = "Canvas21", .kind = "Canvas", .place = {450, 3, 45, 18},
                                             .locks = R}));
  Canvas7 = static_cast<Canvas*>(build.add(Row{.name = "Canvas7", .kind = "Canvas", .parent = "Canvas21",
                                            .place = {473, 5, 16, 16}, .locks = R, .tip = "Columns to show"}));
  // 43 to 62: the favourites bar, pair 9 first, then pairs 1 to 8, then the heart.
  for (int pair : {9, 1, 2, 3, 4, 5, 6, 7, 8, 10}) addFavourite(build, pair);
  for (int i = 0; i < 20; ++i) Favorite[static_cast<std::size_t>(i)] = build.control<QLabel>("Favorite", i);
  // 63 to 68
  ExtraLine = static_cast<Rectangle*>(build.add(Row{.name = "ExtraLine", .kind = "Rectangle", .parent = "Categories",
                                                 .place = {0, 42, 124, 1}, .fill = QColor(0x555F70), .setup = flat}));
  Canvas22 = static_cast<Canvas*>(build.add(Row{.name = "Canvas22", .kind = "Canvas", .place = {0, 313, 31, 22},
                                             .locks = B, .backdrop = "folder_add", .accessible = "New category"}));
  Canvas23 = static_cast<Canvas*>(build.add(Row{.name = "Canvas23", .kind = "Canvas", .place = {31, 313, 32, 22},
                                             .locks = B, .backdrop = "folder_smart", .accessible = "Category menu"}));
  // 67 and 68, the admission and re-look-up timers, are the run's too.

  // The lists as designed.
  CategoryList->setHeaderHidden(true);
  CategoryList->setDefaultRowHeight(20);
  CategoryList->setColumnWidth(0, 20);
  CategoryList->header()->setStretchLastSection(true);
  CategoryList->setSelectionMode(QAbstractItemView::SingleSelection);
  CategoryList->setRequiresSelection(true);
  CategoryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CategoryList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  BookmarkList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  BookmarkList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  BookmarkList->header()->setStretchLastSection(true);
  BookmarkList->header()->setSectionsMovable(false);
  BookmarkList->setColumnWidth(0, BookmarkList->width() / 2);
  BookmarkList->setAcceptDrops(true);
  for (ListBox* list : {CategoryList, BookmarkList}) {
    list->setFrameShape(QFrame::NoFrame);
    list->setFocusPolicy(Qt::StrongFocus);
    markFocus(list, list->viewport());
  }

  // What the controls' open handlers change once: the line between the lists stretches with
  // the height, the main list has its headings and always shows its scroll bar, and the faces
  // of the favourites bar take their lighter colour.
  setLocks(Rectangle1, L | T | B);
  BookmarkList->setHeading(0, "Title");
  BookmarkList->setHeading(1, "Hostname");
  BookmarkList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (int i = 1; i < 20; i += 2) {
    QPalette palette = Favorite[static_cast<std::size_t>(i)]->palette();
    palette.setColor(QPalette::WindowText, QColor(0xD0D0D0));
    Favorite[static_cast<std::size_t>(i)]->setPalette(palette);
  }

  // The events the window handles.
  connect(MainTB1, &MainTB::Action, this, &Main::MainTB1_Action);
  connect(RoundBKG, &Undertab::Changed, this, &Main::RoundBKG_Changed);
  connect(TabLink, &PrefsLink::Clicked, this, &Main::TabLink_Clicked);
  connect(CategoryList, &ListBox::change, this, &Main::Categories_Change);
  connect(BookmarkList, &ListBox::dropObject, this, &Main::Bookmarks_DropObject);
  CreatePainters();
  CreateInput();
  CreateBars();
}

}  // namespace zol
