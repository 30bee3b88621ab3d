// A small drawing beside the resolution list: the display's native
// rectangle to scale and the looks-like rectangle of each listed mode over
// it, the modes the checks warn about drawn dashed in another colour, and
// the chip's limit, where known, as an upright line at its looks-like width.
// For a screen reader it is one image whose description says what it shows.
#pragma once

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resolutions/mode_checks.h"
#include "resolutions/presets.h"

namespace crispen::app {

// The picture's accessible name, until the window gives it another one.
inline constexpr const char* kModePictureAccessibleName = "分辨率示意图";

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
};

// The model for `list` on `display`: each entry that parseMode() accepts,
// with its looks-like size (half the backing size, rounded down) and
// whether modeHints() warns about it; other entries are left out. The
// limit is the display's on Apple Silicon. Not installed.
ModePictureModel pictureModelFor(const std::vector<std::string>& list,
                                 const resolutions::ModeDisplay& display);

// What the accessible description reads, in Chinese: the display and its
// native size (or that it is unknown), the chip's limit where known, then
// each mode with its looks-like and backing sizes, the warned ones marked
// (introduced as just installed when they are).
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ModePictureModel model_;
};

}  // namespace crispen::app
