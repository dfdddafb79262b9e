#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>

class QSoundEffect;

namespace zol::Objects {

// What is loaded is kept for the run: nothing until Initialize, and nothing again once the run
// has ended.

// The switch control's click sound; null when "Swish.wav" is missing or is no sound.
QPointer<QSoundEffect>& Swish();
// The About document, "The Others/About.rtf" (not opened here).
QString& Aboutrtf();
// Row icons: bookmarks, downloads, and the one of the active view.
QImage& Icon4Links();
QImage& Icon4Files();
QImage& Icon4Now();
// The shipped default bookmark icon.
QImage& Default();

// The HTTP client's texts: the line end, the blank line, and the headers every request sends
// (empty until the first client socket of the run is made).
inline QByteArray CRLF() { return QByteArrayLiteral("\r\n"); }
inline QByteArray CRLF2() { return QByteArrayLiteral("\r\n\r\n"); }
QByteArray& BasicHeaders();

// Loads the pictures, the sound and the About document's file; once, when the main window
// opens.
void Initialize();
// Rebuilds BasicHeaders from the preferences as they stand; every HTTP
// client socket's construction calls it.
void BuildTexts();

// How long the start-up waits at most for the silent play of the click sound, for
// machines without audio.
constexpr int kSilentPlayLimitMs = 1000;
// Whether the machine has a device to play sound on; without one there is nothing to wait for.
bool CanPlaySound();

}  // namespace zol::Objects
