// Build-time renderer of the program's art: turns one SVG source (or code, for the sound) into
// one file of the Resources folder or of the embedded pictures. Run once per output by the build.
//
//   zol_art_render KIND SOURCE OUTPUT WIDTHxHEIGHT [NAME=VALUE ...]
//   zol_art_render prune FOLDER LISTFILE
//
// NAME=VALUE pairs replace "%NAME%" in the SVG text, so one drawing serves several frames.

#include "Icns.h"
#include "Swish.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

[[noreturn]] void fail(const QString& message) {
  std::fprintf(stderr, "zol_art_render: %s\n", qPrintable(message));
  std::exit(1);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail("cannot read " + path);
  return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    fail("cannot write " + path);
}

void writeImage(const QString& path, const QImage& image, const char* format) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImageWriter writer(path, format);
  if (!writer.write(image)) fail("cannot write " + path + ": " + writer.errorString());
}

QSize parseSize(const QString& text) {
  const QStringList parts = text.split('x');
  bool okW = false;
  bool okH = false;
  const QSize size(parts.value(0).toInt(&okW), parts.value(1).toInt(&okH));
  if (parts.size() != 2 || !okW || !okH || size.isEmpty()) fail("bad size " + text);
  return size;
}

QImage render(const QByteArray& svg, QSize size, const QString& source) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) fail("not a valid drawing: " + source);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  painter.end();
  return image;
}

// Colour part of a picture that carries its transparency in a separate mask: every pixel
// opaque, at its own (un-premultiplied) colour; fully clear pixels become white.
QImage colourPart(const QImage& rendered) {
  const QImage straight = rendered.convertToFormat(QImage::Format_ARGB32);
  QImage out(straight.size(), QImage::Format_RGB32);
  for (int y = 0; y < straight.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < straight.width(); ++x)
      line[x] = qAlpha(in[x]) == 0 ? qRgb(255, 255, 255) : (in[x] | 0xff000000u);
  }
  return out;
}

// Mask in the program's convention: black opaque, white clear, greys between.
QImage maskPart(const QImage& rendered) {
  QImage out(rendered.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < rendered.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(rendered.constScanLine(y));
    uchar* line = out.scanLine(y);
    for (int x = 0; x < rendered.width(); ++x) line[x] = uchar(255 - qAlpha(in[x]));
  }
  return out;
}

QImage onWhite(const QImage& rendered) {
  QImage out(rendered.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, rendered);
  return out;
}

QByteArray substitute(QByteArray svg, const QStringList& settings) {
  for (const QString& setting : settings) {
    const qsizetype eq = setting.indexOf('=');
    if (eq <= 0) fail("bad setting " + setting);
    svg.replace(('%' + setting.left(eq) + '%').toUtf8(), setting.mid(eq + 1).toUtf8());
  }
  if (svg.contains("%") && QRegularExpression("%[A-Z_]+%").match(QString::fromUtf8(svg)).hasMatch())
    fail("a placeholder was left without a value");
  return svg;
}

// Removes files under folder that the list (relative paths, one a line) does not name, so a
// renamed or dropped picture never lingers in the Resources folder.
int prune(const QString& folder, const QString& listFile) {
  QSet<QString> keep;
  QTextStream in(readFile(listFile));
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty()) keep.insert(line);
  }
  const QDir root(folder);
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!keep.contains(root.relativeFilePath(path))) QFile::remove(path);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 3 && args[0] == "prune") return prune(args[1], args[2]);
  if (args.size() < 4) fail("usage: KIND SOURCE OUTPUT WIDTHxHEIGHT [NAME=VALUE ...]");

  const QString kind = args[0];
  const QString source = args[1];
  const QString output = args[2];
  const QStringList settings = args.mid(4);

  if (kind == "wav") {
    writeFile(output, zol::art::buildSwishWav());
    return 0;
  }
  if (kind == "copy") {
    writeFile(output, readFile(source));
    return 0;
  }

  const QSize size = parseSize(args[3]);
  const QByteArray svg = substitute(readFile(source), settings);

  if (kind == "png") {
    writeImage(output, render(svg, size, source), "png");
  } else if (kind == "masked") {
    writeImage(output, colourPart(render(svg, size, source)), "png");
  } else if (kind == "mask") {
    writeImage(output, maskPart(render(svg, size, source)), "png");
  } else if (kind == "strip") {
    // Picture in the left half, its mask in the right half.
    if (size.width() % 2 != 0) fail("a strip needs an even width: " + output);
    const QImage half = render(svg, QSize(size.width() / 2, size.height()), source);
    QImage strip(size, QImage::Format_RGB32);
    QPainter painter(&strip);
    painter.drawImage(0, 0, colourPart(half));
    painter.drawImage(size.width() / 2, 0, maskPart(half).convertToFormat(QImage::Format_RGB32));
    painter.end();
    writeImage(output, strip, "png");
  } else if (kind == "whitekey") {
    // Drawn on white; the program treats white as clear.
    writeImage(output, onWhite(render(svg, size, source)), "png");
  } else if (kind == "tif") {
    writeImage(output, onWhite(render(svg, size, source)), "tiff");
  } else if (kind == "icns") {
    QList<QImage> pictures;
    for (const auto& entry : zol::art::icnsEntryTypes()) {
      if (entry.size > size.width()) break;
      pictures.append(render(svg, QSize(entry.size, entry.size), source));
    }
    writeFile(output, zol::art::buildIcns(pictures));
  } else {
    fail("unknown kind " + kind);
  }
  return 0;
}
