#include "app/mode_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "resolutions/mode_texts.h"
#include "texts/say.h"

namespace crispen::app {

namespace {

namespace r = crispen::resolutions;

constexpr int kMargin = 6;
constexpr int kLabelPadding = 3;
// The legend's sample of a box's outline, and the gaps around the legend.
constexpr double kSampleWidth = 14;
constexpr double kSampleGap = 4;
constexpr double kLegendGap = 10;
// More outlines than this are not told apart in a picture this size.
constexpr std::size_t kMostRectangles = 48;
const QColor kNativeFill(0xE4, 0xEA, 0xF2);
const QColor kNativeBorder(0x5A, 0x63, 0x70);
const QColor kModeColor(0x1F, 0x6F, 0xD6);
const QColor kWarnedColor(0xD9, 0x48, 0x0F);
const QColor kInUseColor(0x1F, 0x9D, 0x3A);
// The chip's limit is a fact about the Mac, not a fault: drawn in the
// native outline's grey, not in a warning colour.
const QColor kLimitColor(0x5A, 0x63, 0x70);

// The picture is an image to assistive technology, not a client area: the
// default interface of a plain widget would report Client and users would
// look for controls inside it. QLabel would give Graphic only while it holds
// a pixmap, and would bring text and pixmap semantics this drawing has no
// use for, so the role comes from a factory instead.
QAccessibleInterface* accessibleModePicture(const QString&, QObject* object) {
  auto* picture = qobject_cast<ModePicture*>(object);
  if (picture == nullptr) return nullptr;
  return new QAccessibleWidget(picture, QAccessible::Graphic);
}

void installAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(accessibleModePicture);
    return true;
  }();
  (void)installed;
}

std::string shownName(const std::string& name) {
  return name.empty() ? std::string(say(r::kUnnamedDisplay)) : name;
}

std::string moreText(std::size_t count) {
  return say(kPictureMore, {{"count", std::to_string(count)}});
}

// The backing size as the picture writes it: with "×" when it is a size,
// as typed otherwise.
std::string backingLabel(const std::string& backingText) {
  const auto backing = r::parseMode(backingText);
  return backing ? r::sizeText(*backing) : backingText;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ModePictureModel pictureModelFor(const std::vector<std::string>& list,
                                 const resolutions::ModeDisplay& display) {
  ModePictureModel model{display.name, display.native, {}, std::nullopt, false};
  if (display.appleSilicon && display.limit.maxBackingWidth) {
    model.limitLooksLikeWidth = *display.limit.maxBackingWidth / 2;
  }
  model.modes.reserve(list.size());
  for (const auto& entry : list) {
    const auto backing = r::parseMode(entry);
    if (!backing) continue;
    model.modes.push_back({r::looksLikeOf(*backing), entry, r::isWarned(entry, display)});
  }
  return model;
}

std::string pictureDescription(const ModePictureModel& model) {
  const std::string name = shownName(model.displayName);
  std::vector<std::string> sentences;
  sentences.push_back(model.native ? say(r::kPictureNative,
                                         {{"name", name}, {"native", r::sizeText(*model.native)}})
                                   : say(r::kPictureUnknownNative, {{"name", name}}));
  if (model.limitLooksLikeWidth) {
    sentences.push_back(
        say(r::kPictureLimit, {{"width", std::to_string(*model.limitLooksLikeWidth)}}));
  }
  if (model.modes.empty()) {
    sentences.push_back(say(r::kPictureNoModes));
  } else {
    std::string modes;
    for (std::size_t i = 0; i < model.modes.size(); ++i) {
      const PictureMode& mode = model.modes[i];
      if (i > 0) modes += say(r::kPictureSeparator);
      modes += say(
          mode.warned ? r::kPictureWarnedMode : r::kPictureMode,
          {{"looks", r::sizeText(mode.looksLike)}, {"backing", backingLabel(mode.backingText)}});
    }
    sentences.push_back(
        say(model.installed ? r::kPictureInstalled : r::kPictureModes, {{"modes", modes}}));
  }
  if (model.inUseLooksLike) {
    sentences.push_back(say(kPictureInUse, {{"looks", r::sizeText(*model.inUseLooksLike)}}));
  }
  std::string text;
  for (const std::string& sentence : sentences) {
    if (!text.empty()) text += say(r::kPictureSentenceGap);
    text += sentence;
  }
  return text;
}

ModePicture::ModePicture(QWidget* parent) : QWidget(parent) {
  installAccessibleFactory();
  setAccessibleName(QString::fromUtf8(kModePictureAccessibleName.zh()));
  setAccessibleDescription(qs(pictureDescription(model_)));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ModePicture::setModel(const ModePictureModel& model) {
  model_ = model;
  setAccessibleDescription(qs(pictureDescription(model_)));
  update();
}

namespace {

struct Shown {
  resolutions::Size looksLike;
  bool warned = false;
  bool inUse = false;
};

// The boxes to draw: larger first, so that smaller ones stay visible on
// top, the warned ones (dashed, so what lies under them shows through)
// after them and the one in use last. The mode in use, when the list has
// no mode of that size, is a box of its own.
std::vector<Shown> shownModes(const ModePictureModel& model) {
  std::vector<Shown> shown;
  bool inUseListed = false;
  for (const auto& mode : model.modes) {
    if (mode.looksLike.width == 0 || mode.looksLike.height == 0) continue;
    const bool inUse = model.inUseLooksLike && *model.inUseLooksLike == mode.looksLike;
    inUseListed = inUseListed || inUse;
    shown.push_back({mode.looksLike, mode.warned, inUse});
  }
  if (model.inUseLooksLike && !inUseListed && model.inUseLooksLike->width > 0 &&
      model.inUseLooksLike->height > 0) {
    shown.push_back({*model.inUseLooksLike, false, true});
  }
  const auto areaOf = [](const Shown& m) { return double(m.looksLike.width) * m.looksLike.height; };
  std::stable_sort(shown.begin(), shown.end(), [&](const Shown& a, const Shown& b) {
    if (a.inUse != b.inUse) return b.inUse;
    if (a.warned != b.warned) return b.warned;
    return areaOf(a) > areaOf(b);
  });
  return shown;
}

QString boxText(const Shown& m) {
  QString text = qs(r::sizeText(m.looksLike));
  if (m.inUse) text += qs(say(kPictureInUseMark));
  return text;
}

// An outline crosses a text when it runs through the text's rectangle:
// the two meet and the text is not wholly inside the outline.
bool crosses(const QRectF& outline, const QRectF& text) {
  return outline.intersects(text) && !outline.contains(text);
}

// One pass of the layout at a given width for the drawing.
PictureLayout layOutAt(const ModePictureModel& model, const std::vector<Shown>& all,
                       const QRectF& area, double drawingWidthLimit, double legendWidth,
                       const QFontMetricsF& metrics) {
  PictureLayout layout;
  layout.nativeKnown = true;
  const double lineHeight = metrics.height();
  const r::Size native = *model.native;

  double maxWidth = native.width;
  double maxHeight = native.height;
  for (const Shown& m : all) {
    maxWidth = std::max(maxWidth, double(m.looksLike.width));
    maxHeight = std::max(maxHeight, double(m.looksLike.height));
  }
  const double drawingTop = area.top() + lineHeight + kLabelPadding;
  const double drawingHeight = std::max(1.0, area.bottom() - drawingTop);
  const double scale = std::min(drawingWidthLimit / maxWidth, drawingHeight / maxHeight);
  const double drawnWidth = maxWidth * scale;
  // The drawing and the legend side by side, centred together.
  const double block = drawnWidth + (legendWidth > 0 ? kLegendGap + legendWidth : 0);
  const QPointF origin(area.left() + std::max(0.0, (area.width() - block) / 2), drawingTop);
  const auto scaled = [&](resolutions::Size size) {
    // Half a pixel in, so that one-pixel lines fall on whole pixels.
    return QRectF(origin.x() + 0.5, origin.y() + 0.5, std::max(1.0, size.width * scale - 1),
                  std::max(1.0, size.height * scale - 1));
  };
  layout.nativeRect = scaled(native);
  const double drawingBottom = origin.y() + maxHeight * scale;

  // The chip's limit: nothing right of the line can be drawn as HiDPI. Past
  // everything shown it would only shrink the picture, so it is left to the
  // description then. Its label stands in the caption's row, beside the
  // line's top.
  double captionRight = area.right();
  if (model.limitLooksLikeWidth && *model.limitLooksLikeWidth <= maxWidth) {
    const double x = std::round(origin.x() + *model.limitLooksLikeWidth * scale) - 0.5;
    layout.limitX = x;
    layout.limitLine = QRectF(x - 1, origin.y(), 2, drawingBottom - origin.y());
    layout.limitText =
        qs(say(r::kPictureLimitLabel, {{"width", std::to_string(*model.limitLooksLikeWidth)}}));
    const double width = metrics.horizontalAdvance(layout.limitText);
    double left = x + kLabelPadding;
    if (left + width > area.right()) left = std::max(area.left(), x - kLabelPadding - width);
    layout.limitLabel = QRectF(left, area.top(), width, lineHeight);
    captionRight = left - 2 * kLabelPadding;
  }
  const QString name = qs(model.displayName.empty() ? say(r::kUnnamedDisplay) : model.displayName);
  const QString size = QStringLiteral("  ") + qs(r::sizeText(native));
  const double captionLeft = origin.x();
  const double captionWidth = std::max(0.0, captionRight - captionLeft);
  const double nameWidth = std::max(0.0, captionWidth - metrics.horizontalAdvance(size));
  layout.captionText = metrics.elidedText(name, Qt::ElideRight, nameWidth) + size;
  layout.caption =
      QRectF(captionLeft, area.top(),
             std::min(captionWidth, metrics.horizontalAdvance(layout.captionText)), lineHeight);

  // A long list maps many modes onto the same few pixels. Each rectangle is
  // drawn once, and when there are more than the picture can tell apart,
  // sizes closer than a growing step are drawn as one: past that count the
  // drawing looks the same, and each dashed outline costs its length.
  std::vector<const Shown*> distinct;
  for (int step = 1;; step *= 2) {
    std::set<std::tuple<int, int, bool, bool>> seen;
    distinct.clear();
    for (const Shown& m : all) {
      const QRectF rect = scaled(m.looksLike);
      const auto key = std::make_tuple(qRound(rect.width() / step), qRound(rect.height() / step),
                                       m.warned, m.inUse);
      if (seen.insert(key).second) distinct.push_back(&m);
    }
    if (distinct.size() <= kMostRectangles || step > int(area.width())) break;
  }
  for (const Shown* m : distinct) {
    PictureLayout::Box box;
    box.looksLike = m->looksLike;
    box.rect = scaled(m->looksLike);
    box.warned = m->warned;
    box.inUse = m->inUse;
    box.labelText = boxText(*m);
    layout.boxes.push_back(box);
  }

  // Labels sit in each box's bottom-right corner where no other outline,
  // label or the limit line runs through them; the one in use is placed
  // first, then the warned ones, then from the smallest up, whose corners
  // are the most crowded.
  std::vector<std::size_t> order(layout.boxes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto areaOf = [&](std::size_t i) {
    return double(layout.boxes[i].looksLike.width) * layout.boxes[i].looksLike.height;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto& x = layout.boxes[a];
    const auto& y = layout.boxes[b];
    if (x.inUse != y.inUse) return x.inUse;
    if (x.warned != y.warned) return x.warned;
    return areaOf(a) < areaOf(b);
  });
  std::vector<QRectF> taken{layout.caption};
  if (layout.limitX) taken.push_back(layout.limitLabel);
  for (std::size_t i : order) {
    PictureLayout::Box& box = layout.boxes[i];
    const QSizeF labelSize(metrics.horizontalAdvance(box.labelText), lineHeight);
    const QRectF label(box.rect.right() - kLabelPadding - labelSize.width(),
                       box.rect.bottom() - kLabelPadding / 2.0 - labelSize.height(),
                       labelSize.width(), labelSize.height());
    bool fits = box.rect.adjusted(1, 1, -1, -1).contains(label);
    fits = fits && !crosses(layout.nativeRect, label);
    for (std::size_t j = 0; fits && j < layout.boxes.size(); ++j) {
      if (j != i && crosses(layout.boxes[j].rect, label)) fits = false;
    }
    if (fits && layout.limitX) fits = !layout.limitLine.intersects(label);
    for (std::size_t j = 0; fits && j < taken.size(); ++j) fits = !taken[j].intersects(label);
    if (!fits) continue;
    box.label = label;
    taken.push_back(label);
  }

  // The legend: one line per box without a label, largest first, as many
  // as fit; then how many more there are.
  std::vector<std::size_t> unlabelled;
  for (std::size_t i = 0; i < layout.boxes.size(); ++i) {
    if (!layout.boxes[i].label) unlabelled.push_back(i);
  }
  std::stable_sort(unlabelled.begin(), unlabelled.end(),
                   [&](std::size_t a, std::size_t b) { return areaOf(a) > areaOf(b); });
  if (!unlabelled.empty() && legendWidth > 0) {
    const double left = origin.x() + drawnWidth + kLegendGap;
    const auto fitting = std::size_t(std::max(1.0, std::floor(drawingHeight / lineHeight)));
    const std::size_t listed = unlabelled.size() <= fitting ? unlabelled.size() : fitting - 1;
    double top = drawingTop;
    for (std::size_t k = 0; k < listed; ++k) {
      const PictureLayout::Box& box = layout.boxes[unlabelled[k]];
      layout.legend.push_back({QRectF(left, top, legendWidth, lineHeight), box.labelText,
                               box.warned, box.inUse, unlabelled[k]});
      top += lineHeight;
    }
    if (listed < unlabelled.size()) {
      const QString more = qs(moreText(unlabelled.size() - listed));
      layout.legend.push_back(
          {QRectF(left, top, legendWidth, lineHeight), more, false, false, std::nullopt});
    }
  }
  return layout;
}

}  // namespace

std::vector<QRectF> PictureLayout::texts() const {
  std::vector<QRectF> all;
  if (!captionText.isEmpty()) all.push_back(caption);
  if (limitX) all.push_back(limitLabel);
  for (const Box& box : boxes) {
    if (box.label) all.push_back(*box.label);
  }
  for (const LegendLine& line : legend) all.push_back(line.rect);
  return all;
}

PictureLayout layOutPicture(const ModePictureModel& model, const QRectF& area,
                            const QFontMetricsF& metrics) {
  if (!model.native || model.native->width == 0 || model.native->height == 0 || area.width() <= 0 ||
      area.height() <= 0) {
    return PictureLayout{};
  }
  const std::vector<Shown> all = shownModes(model);
  // First without a legend; when some box is left without a label, room is
  // made for the legend beside the drawing (as wide as its widest possible
  // line) and the boxes are placed again at the smaller scale.
  PictureLayout layout = layOutAt(model, all, area, area.width(), 0, metrics);
  const bool needsLegend = std::any_of(layout.boxes.begin(), layout.boxes.end(),
                                       [](const PictureLayout::Box& b) { return !b.label; });
  if (!needsLegend) return layout;
  double widest = metrics.horizontalAdvance(qs(moreText(all.size())));
  // The legend's lines name boxes, never more than the drawing has (a long
  // list is drawn as a few dozen boxes): measuring every mode of a list of
  // thousands would cost more than drawing it.
  for (const PictureLayout::Box& b : layout.boxes) {
    widest = std::max(widest, metrics.horizontalAdvance(b.labelText));
  }
  const double legendWidth = std::min(area.width() / 2, kSampleWidth + kSampleGap + widest + 1);
  const double drawingWidth = std::max(1.0, area.width() - legendWidth - kLegendGap);
  return layOutAt(model, all, area, drawingWidth, legendWidth, metrics);
}

QSize ModePicture::sizeHint() const { return QSize(220, 140); }

QSize ModePicture::minimumSizeHint() const { return QSize(110, 70); }

namespace {

QFont labelFontOf(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
  return font;
}

QPen outlinePen(bool warned, bool inUse) {
  if (inUse) return QPen(kInUseColor, 2.5);
  QPen pen(warned ? kWarnedColor : kModeColor, warned ? 2.0 : 1.5);
  if (warned) pen.setStyle(Qt::DashLine);
  return pen;
}

QColor textColor(bool warned, bool inUse) {
  return inUse ? kInUseColor : warned ? kWarnedColor : kModeColor;
}

}  // namespace

PictureLayout ModePicture::currentLayout() const {
  const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  return layOutPicture(model_, area, QFontMetricsF(labelFontOf(font())));
}

void ModePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  if (area.width() <= 0 || area.height() <= 0) return;

  if (!model_.native || model_.native->width == 0 || model_.native->height == 0) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromUtf8(say(r::kUnknownNative)));
    return;
  }

  const QFont labelFont = labelFontOf(font());
  painter.setFont(labelFont);
  const PictureLayout layout = layOutPicture(model_, area, QFontMetricsF(labelFont));

  painter.setPen(QPen(kNativeBorder, 1));
  painter.setBrush(kNativeFill);
  painter.drawRect(layout.nativeRect);
  painter.drawText(layout.caption, Qt::AlignLeft | Qt::AlignVCenter, layout.captionText);

  painter.setBrush(Qt::NoBrush);
  for (const PictureLayout::Box& box : layout.boxes) {
    painter.setPen(outlinePen(box.warned, box.inUse));
    painter.drawRect(box.rect);
  }

  if (layout.limitX) {
    QPen pen(kLimitColor, 1.5);
    pen.setStyle(Qt::DashDotLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(*layout.limitX, layout.limitLine.top()),
                     QPointF(*layout.limitX, layout.limitLine.bottom()));
    painter.drawText(layout.limitLabel, Qt::AlignLeft | Qt::AlignVCenter, layout.limitText);
  }

  for (const PictureLayout::Box& box : layout.boxes) {
    if (!box.label) continue;
    painter.setPen(textColor(box.warned, box.inUse));
    painter.drawText(*box.label, Qt::AlignRight | Qt::AlignVCenter, box.labelText);
  }

  for (const PictureLayout::LegendLine& line : layout.legend) {
    const double y = line.rect.center().y();
    if (line.box) {
      painter.setPen(outlinePen(line.warned, line.inUse));
      painter.drawLine(QPointF(line.rect.left(), y), QPointF(line.rect.left() + kSampleWidth, y));
    }
    painter.setPen(line.box ? textColor(line.warned, line.inUse)
                            : palette().color(QPalette::PlaceholderText));
    painter.drawText(line.rect.adjusted(kSampleWidth + kSampleGap, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, line.text);
  }
}

}  // namespace crispen::app
