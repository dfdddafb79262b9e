#pragma once

#include <QImage>
#include <QString>

namespace zol::Pictures {

// The pictures built into the program, each loaded on its first use and kept for the run.
// How each one is completed after loading:
//   Plain        as stored (the grey masks and shapes among them stay grey pictures)
//   Masked       its companion "<name>_m" becomes its mask
//   WhiteClear   its white pixels are transparent
//   Strip        picture and mask side by side, returned whole; Additions::DrawMe splits it
enum class Kind { Plain, Masked, WhiteClear, Strip };

// Every picture with its kind.
#define ZOL_EMBEDDED_PICTURES(X)                                                                                     \
  X(bookmark1, Plain) X(action_edit, Plain) X(action_delete, Plain) X(folder_add, Plain) X(folder_smart, Plain)     \
  X(bookmark_icon, Plain) X(depth, Plain) X(downloads_icon, Plain) X(leftedge, Plain) X(rightedge, Plain)           \
  X(spur, Plain) X(tab_gloss, Plain) X(tab_glossx2, Plain) X(bar_blue, Plain) X(bar_white, Plain)                   \
  X(clicks, Strip) X(Details_Title, Plain) X(globe, Strip) X(GoBacksmall, Plain) X(GoForwardsmall, Plain)           \
  X(List_Info, Strip) X(List_Info_hover, Strip) X(List_Launch, Strip) X(listbox_icon, Strip)                        \
  X(mail_like_grab, WhiteClear) X(paypal, Plain) X(readonly, Plain) X(Sound, Strip) X(sub_category_bar, Plain)      \
  X(tabicon, Strip) X(TinyAlert, Strip) X(window, Strip) X(setting_generalprefs, Masked)                            \
  X(setting_generalprefs_m, Plain) X(settings_advanced, Masked) X(settings_advanced_m, Plain)                       \
  X(settings_initial, Masked) X(settings_initial_m, Plain) X(settings_interface, Masked)                            \
  X(settings_interface_m, Plain) X(settings_network, Masked) X(settings_network_m, Plain) X(TB_cleanup, Masked)     \
  X(TB_cleanup_m, Plain) X(TB_pause, Masked) X(TB_pause_m, Plain) X(TB_setup, Masked) X(TB_setup_m, Plain)          \
  X(TB_sidebar, Masked) X(TB_sidebar_m, Plain) X(TB_stats2, Masked) X(TB_stats2_m, Plain) X(TBsearch, Plain)        \
  X(toolbar_about, Masked) X(toolbar_about_m, Plain) X(toolbar_sections, Masked) X(toolbar_sections_m, Plain)       \
  X(settings_bkg, Plain) X(Divider, Plain) X(wbookmarks_ledge, Plain) X(wbookmarks_redge, Plain)                    \
  X(window_statbar, Plain)

// The picture of that name (letter case ignored), loaded and completed on first use; the same
// picture at every later call. A name that is no built-in picture, or one that cannot be
// loaded, gives a null picture, and the next call tries again.
const QImage& picture(const QString& name);

// Whether the picture of that name has been loaded (tests look at the cache with it).
bool isLoaded(const QString& name);

// One accessor per picture, named as the picture: Pictures::TB_cleanup() and so on.
#define ZOL_PICTURE_ACCESSOR(name, kind) \
  inline const QImage& name() { return picture(QStringLiteral(#name)); }
ZOL_EMBEDDED_PICTURES(ZOL_PICTURE_ACCESSOR)
#undef ZOL_PICTURE_ACCESSOR

}  // namespace zol::Pictures
