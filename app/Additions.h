#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

namespace zol::Additions {

// The plain alert: a beep, then the value as text in a modal box with one OK button.
// Carriage returns start new lines.
void Alert(const QVariant& value);

// Colours the main window and the tab control share.
extern const QColor White;
extern const QColor Black;

// Deletes a folder and everything in it, last item first, yielding after each item inside a
// fiber (on the main stack it runs to its end); what cannot be deleted stays. Only the support
// folder or a folder inside it is ever deleted: any other folder is left alone.
void DeleteFolder(const QString& folder);

// A byte count as a short text: "1023", "1K", "1.5M", "1.50G", "1.00T".
QString Enformat(quint64 bytes);
// The byte count a short text stands for: the number at its start times the unit of its
// last character (k, m, g, t in either case). The number is kept in single precision.
quint64 Deformat(const QString& text);
// The decimal number a text begins with (blanks, a sign, digits, one "."); 0 when it begins
// with none.
double Val(const QString& text);

// Pictures carry their mask as transparency: the mask is a grey picture, black where the
// picture is opaque, white where it is transparent.

// A PNG from the resources' "Images" folder, read at every call; a missing or unreadable
// file gives the question-mark placeholder.
QImage DrawPNG(const QString& name);
// The same for any PNG file.
QImage OpenPNG(const QString& file);
// Writes a picture with its mask as a PNG file; false when it cannot be written.
bool SavePNG(const QImage& picture, const QString& file);
// The 16 by 16 question-mark placeholder, made anew at every call.
QImage Question();
// The placeholder under the name the start-up code knows it by.
QImage Placeholder();

// The mask of a picture: a grey picture of its size.
QImage Mask(const QImage& picture);
// The picture with mask drawn into its mask at 0,0; where mask does not reach, the picture
// keeps its own.
QImage WithMask(const QImage& picture, const QImage& mask);

// A square picture itself; otherwise the left half of the strip as the picture and its right
// half as the mask.
QImage DrawMe(const QImage& strip);
// A new picture whose visible pixels are mixed with tint at percent strength; same mask.
QImage Overlay(const QImage& picture, const QColor& tint, int percent);
// The grey with red, green and blue all level.
QColor Gray(int level);

}  // namespace zol::Additions
