#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>

class QSoundEffect;

namespace zol::Objects {

// What is loaded is kept for the run: nothing until Initialize, and nothing while there is no
// run. Reading makes no run; setting a value makes one when there is none.

// The switch control's click sound; null when "Swish.wav" is missing or is no sound.
const QPointer<QSoundEffect> Swish();
// The About document, "The Others/About.rtf" (not opened here).
const QString Aboutrtf();
void SetAboutrtf(const QString& path);
// Row icons: bookmarks, downloads, and the one of the active view.
const QImage Icon4Links();
void SetIcon4Links(const QImage& icon);
const QImage Icon4Files();
const QImage Icon4Now();
void SetIcon4Now(const QImage& icon);
// The shipped default bookmark icon.
const QImage Default();
void SetDefault(const QImage& icon);

// The HTTP client's texts: the line end, the blank line, and the headers every request sends
// (empty until the first client socket of the run is made).
inline QByteArray CRLF() { return QByteArrayLiteral("\r\n"); }
inline QByteArray CRLF2() { return QByteArrayLiteral("\r\n\r\n"); }
const QByteArray BasicHeaders();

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
