#include "ui/main/Main.h"

namespace zol {

// The download launcher; the download engine fills it in.
void Main::Download(const QString&, int) {}

}  // namespace zol
