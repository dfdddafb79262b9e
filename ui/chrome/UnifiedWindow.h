#pragma once

#include <QImage>
#include <QMainWindow>

#include <vector>

namespace zol {

// The base of the main window. It paints the window's top band, 78 pixels high, behind the
// menu bar and the toolbar, from "Windowframe.tif" of the resources' "Images" folder: the
// picture is taken at 24 by 78 and read as three columns of 8 pixels, the left cap, the tile
// repeated along the band and the right cap.
class UnifiedWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kBandHeight = 78;

  explicit UnifiedWindow(QWidget* parent = nullptr);

  // One 8-pixel piece of the band: the columns clipX to clipX + 7 of the window show the
  // picture drawn with its left edge at drawX; a cleared piece is wiped first.
  struct Slice {
    int clipX;
    int drawX;
    bool clear;
    bool operator==(const Slice&) const = default;
  };
  // The pieces of a band of that width, in drawing order: the left cap, one tile for every
  // multiple of 8 up to the width, then the right cap over the last 8 columns.
  static std::vector<Slice> SlicePlan(int width);

  // The answer to the window system's question for a region of the window: handled (0),
  // with nothing in it, for the opaque region (35); not handled (-9874) for every other.
  static int RegionAnswer(int regionCode);

  // The frame picture at 24 by 78; null when the file is missing or no picture.
  const QImage& unifiedImage() const { return unifiedImage_; }
  QString Imagefile;

 protected:
  void LoadUnifiedImage();
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void fitBand();

  QImage unifiedImage_;
};

}  // namespace zol
