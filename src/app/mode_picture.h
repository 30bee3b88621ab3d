// A small drawing beside the resolution list: the display's native
// rectangle to scale and the looks-like rectangle of each listed mode over
// it, the modes the checks warn about drawn dashed in another colour, the
// mode in use (when known) drawn green, and the chip's limit, where known,
// as an upright line at its looks-like width. The display's name and size
// stand above the drawing; each box is labelled in its bottom-right corner
// where the label touches no other outline, label or the limit line, and
// the others are listed in a legend beside the drawing, so no text is ever
// drawn over. For a screen reader it is one image whose description says
// what it shows.
#pragma once

#include <QFontMetricsF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resolutions/mode_checks.h"
#include "resolutions/presets.h"
#include "texts/message.h"

namespace crispen::app {

// The picture's accessible name, until the window gives it another one.
inline constexpr texts::Message kModePictureAccessibleName = texts::sameInBoth("分辨率示意图");

// The picture's own words: the mark of the mode in use, the legend's last
// line when it cannot list every mode, and the description's sentence about
// the mode in use.
inline constexpr texts::Message kPictureInUseMark{"（在用）", " (in use)"};
inline constexpr texts::Message kPictureMore{"另有 {count} 个模式", "{count} more modes"};
inline constexpr texts::Message kPictureInUse{"在用的模式：看起来像 {looks}。",
                                              "The mode in use looks like {looks}."};

// One listed mode as the picture shows it.
struct PictureMode {
  resolutions::Size looksLike;
  std::string backingText;  // the list entry, as typed ("3840x2160")
  bool warned = false;
};

// Everything the picture shows, as plain values.
struct ModePictureModel {
  std::string displayName;                  // "" when not known
  std::optional<resolutions::Size> native;  // none: the picture says it does not know
  std::vector<PictureMode> modes;           // in list order
  // The widest looks-like width the chip draws (half its widest backing
  // size), when known.
  std::optional<std::uint32_t> limitLooksLikeWidth{};
  // The modes are the ones just installed (the list itself is empty), not
  // the list's.
  bool installed = false;
  // The looks-like size of the HiDPI mode the display runs now, when known
  // (after a restart): marked on the listed mode of that size, or drawn on
  // its own when the list has none.
  std::optional<resolutions::Size> inUseLooksLike{};
};

// Where everything of the picture goes, in the widget's coordinates. Every
// text has its rectangle; no outline, line or other text crosses one.
struct PictureLayout {
  struct Box {
    resolutions::Size looksLike;
    QRectF rect;
    bool warned = false;
    bool inUse = false;
    // In its bottom-right corner, when it fits there; else in the legend.
    std::optional<QRectF> label;
    QString labelText;
  };
  struct LegendLine {
    QRectF rect;  // the sample line and the text
    QString text;
    bool warned = false;
    bool inUse = false;
    // The box it stands for; none for the "more" line.
    std::optional<std::size_t> box;
  };
  bool nativeKnown = false;
  QRectF nativeRect;
  QRectF caption;  // the display's name and native size, above the drawing
  QString captionText;
  std::vector<Box> boxes;  // in drawing order
  std::optional<double> limitX;
  QRectF limitLine;  // from the drawing's top to its bottom
  QRectF limitLabel;
  QString limitText;
  std::vector<LegendLine> legend;

  // Every text's rectangle: the caption, the limit's label, the boxes'
  // labels and the legend's lines.
  std::vector<QRectF> texts() const;
};

// The layout of `model` in `area` with text measured by `metrics`.
PictureLayout layOutPicture(const ModePictureModel& model, const QRectF& area,
                            const QFontMetricsF& metrics);

// The model for `list` on `display`: each entry that parseMode() accepts,
// with its looks-like size (half the backing size, rounded down) and
// whether modeHints() warns about it; other entries are left out. The
// limit is the display's on Apple Silicon. Not installed.
ModePictureModel pictureModelFor(const std::vector<std::string>& list,
                                 const resolutions::ModeDisplay& display);

// What the accessible description reads, in Chinese: the display and its
// native size (or that it is unknown), the chip's limit where known, then
// each mode with its looks-like and backing sizes, the warned ones marked
// (introduced as just installed when they are), then the mode in use when
// it is known.
std::string pictureDescription(const ModePictureModel& model);

class ModePicture : public QWidget {
  Q_OBJECT

 public:
  explicit ModePicture(QWidget* parent = nullptr);

  // Shows `model` from the next paint on and updates the accessible
  // description to match.
  void setModel(const ModePictureModel& model);
  const ModePictureModel& model() const { return model_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The layout at the widget's present size and font.
  PictureLayout currentLayout() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ModePictureModel model_;
};

}  // namespace crispen::app
