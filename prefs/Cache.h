#pragma once

#include <QString>
#include <QVariant>

namespace zol::Cache {

// True when the preferences file was made in this run.
extern bool Newbie;

// The current value of a preference key.
QVariant Getprefs(const QString& key);
// Reads the preferences file and applies every value to its live target.
void Prefsread(bool reload);
// Applies a stored frame ("left top width height") to the main window, or with "None"
// records the current one; returns the frame text.
QString Mainposition(const QString& frame);
// Records the live window state and writes the preferences file.
void Save();

}  // namespace zol::Cache
