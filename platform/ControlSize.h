#pragma once

class QWidget;

namespace zol::platform {

// The small control size that a layout asks for. Qt has no size variants here, so the
// nearest setting is a smaller font; controls without text look the same.
void setSmallControlSize(QWidget* control);

}  // namespace zol::platform
