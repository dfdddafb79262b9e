#pragma once

class QWidget;

namespace zol::platform {

// The small control size of the original platform. Qt has no size variants here, so the
// nearest setting is a smaller font; controls without text look the same.
void setSmallControlSize(QWidget* control);

}  // namespace zol::platform
