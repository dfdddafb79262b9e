#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>

class QSoundEffect;

namespace zol::Objects {

// The switch control's click sound; null when "Swish.wav" is missing or is no sound.
extern QPointer<QSoundEffect> Swish;
// The About document, "The Others/About.rtf" (not opened here).
extern QString Aboutrtf;
// Row icons: bookmarks, downloads, and the one of the active view.
extern QImage Icon4Links;
extern QImage Icon4Files;
extern QImage Icon4Now;
// The shipped default bookmark icon.
extern QImage Default;

// The HTTP client's fixed texts; empty until the first client socket is made.
extern QByteArray CRLF;
extern QByteArray CRLF2;
extern QByteArray BasicHeaders;

// Loads the pictures, the sound and the About document's file; once, when the main window
// opens.
void Initialize();
// Program start state: nothing loaded.
void Reset();
// Rebuilds CRLF, CRLF2 and BasicHeaders from the preferences as they stand; every HTTP
// client socket's construction calls it.
void BuildTexts();

// How long the start-up waits at most for the silent play of the click sound, for
// machines without audio.
constexpr int kSilentPlayLimitMs = 1000;
// Whether the machine has a device to play sound on; without one there is nothing to wait for.
bool CanPlaySound();

}  // namespace zol::Objects
