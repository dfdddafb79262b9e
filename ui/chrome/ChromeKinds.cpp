#include "ui/chrome/ChromeKinds.h"

#include "ui/chrome/Swatch.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/Undertab.h"

namespace zol {

Kinds chromeKinds() {
  return {
      {"Swatch", make<Swatch>()},
      {"Switchex", make<Switchex>()},
      {"Undertab", make<Undertab>()},
  };
}

}  // namespace zol
