#pragma once

#include <QByteArray>

namespace zol::art {

// The switch's click: a short, soft swish of filtered noise, as a complete 16-bit PCM WAV file.
QByteArray buildSwishWav();

}  // namespace zol::art
