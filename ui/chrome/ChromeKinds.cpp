#include "ui/chrome/ChromeKinds.h"

#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/Iconbox.h"
#include "ui/chrome/Lock.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Note.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Revertlet.h"
#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Tablet.h"
#include "ui/chrome/Undertab.h"
#include "ui/chrome/UpDownArrows.h"

namespace zol {

Kinds chromeKinds() {
  // Windows built of these controls are read through the program's own interfaces, the pop-up
  // menus among them, which are Qt's own class and call nothing when they are made.
  installAccessibleControls();
  return {
      {"Iconbox", make<Iconbox>()},
      {"Lock", make<Lock>()},
      {"NewMenu", make<NewMenu>()},
      {"Note", make<Note>()},
      {"PrefsLink", make<PrefsLink>()},
      {"Revertlet", make<Revertlet>()},
      {"Swatch", make<Swatch>()},
      {"Switchex", make<Switchex>()},
      {"Tablet", make<Tablet>()},
      {"Undertab", make<Undertab>()},
      {"UpDownArrows", make<UpDownArrows>()},
  };
}

}  // namespace zol
