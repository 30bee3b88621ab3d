#include "app/mode_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "resolutions/mode_texts.h"
#include "texts/language.h"

namespace crispen::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace r = crispen::resolutions;

std::string description(const ModePicture& picture) {
  return picture.accessibleDescription().toStdString();
}

QImage rendered(const ModePictureModel& model) {
  ModePicture picture;
  picture.resize(picture.sizeHint());
  picture.setModel(model);
  QImage image(picture.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  picture.render(&image);
  return image;
}

TEST(ModePicture, IsAnImageWithItsOwnNameAndSize) {
  ModePicture picture;
  EXPECT_EQ(picture.accessibleName().toStdString(), kModePictureAccessibleName);
  EXPECT_EQ(picture.sizeHint(), QSize(220, 140));
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&picture);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Graphic);
  EXPECT_EQ(iface->text(QAccessible::Name), picture.accessibleName());
  EXPECT_EQ(iface->text(QAccessible::Description), picture.accessibleDescription());
}

TEST(ModePicture, DescriptionFollowsTheModel) {
  ModePicture picture;
  const r::ModeDisplay display{"M27Q", r::Size{1920, 1080}, true};
  picture.setModel(pictureModelFor({"2560x1440", "3840x2160", "wide", "3840x2158"}, display));
  EXPECT_EQ(description(picture),
            "“M27Q”，原生分辨率 1920×1080。列表中的模式：看起来像 1280×720（2560×1440）；"
            "看起来像 1920×1080（3840×2160）（有提示）；看起来像 1920×1079（3840×2158）。");
  // The same sentences in English, each whole, with the mode in use.
  ModePictureModel inUse = pictureModelFor({"3840x2160"}, display);
  inUse.limitLooksLikeWidth = 3072;
  inUse.inUseLooksLike = r::Size{1920, 1080};
  texts::setLanguage(texts::Language::en);
  picture.setModel(inUse);
  EXPECT_EQ(description(picture),
            "“M27Q”, native resolution 1920×1080. This Mac's chip draws HiDPI up to a looks-like "
            "width of 3072 pixels. Modes in the list: Looks like 1920×1080 (3840×2160) (see hint). "
            "The mode in use looks like 1920×1080.");
  texts::setLanguage(texts::Language::zh);

  picture.setModel(pictureModelFor({"5120x2880"}, r::ModeDisplay{"", std::nullopt, false}));
  EXPECT_THAT(description(picture), HasSubstr(r::kUnknownNative));
  EXPECT_THAT(description(picture), HasSubstr(r::kUnnamedDisplay));
  EXPECT_THAT(description(picture), HasSubstr("看起来像 2560×1440（5120×2880）"));
  EXPECT_THAT(description(picture), Not(HasSubstr("1920")));

  picture.setModel(ModePictureModel{"M27Q", r::Size{2560, 1440}, {}});
  EXPECT_THAT(description(picture), HasSubstr(r::kPictureNoModes));
}

TEST(ModePicture, PaintsEveryKindOfModel) {
  const ModePictureModel models[] = {
      {"M27Q", std::nullopt, {{{1920, 1080}, "3840x2160", false}}},
      {"", r::Size{1920, 1080}, {}},
      // Modes far larger than native, one of them absurdly so.
      {"M27Q",
       r::Size{1920, 1080},
       {{{3840, 2160}, "7680x4320", true}, {{2147483647u, 1}, "4294967295x2", true}}},
      {"M27Q", r::Size{1, 1}, {{{0, 0}, "1x1", true}}},
  };
  for (const auto& model : models) {
    const QImage image = rendered(model);
    EXPECT_FALSE(image.isNull());
  }
  // With a mode twice native in each direction the native rectangle shrinks
  // to the top-left quarter, so the far corner is no longer native fill.
  const QImage alone = rendered({"M27Q", r::Size{1920, 1080}, {}});
  const QImage withLarger =
      rendered({"M27Q", r::Size{1920, 1080}, {{{3840, 2160}, "7680x4320", true}}});
  const QPoint farCorner(alone.width() - 20, alone.height() - 20);
  EXPECT_NE(alone.pixel(farCorner), withLarger.pixel(farCorner));

  // Without a native size only the short text is drawn.
  const QImage unknown = rendered({"M27Q", std::nullopt, {}});
  bool inked = false;
  for (int x = 0; x < unknown.width() && !inked; ++x)
    inked = unknown.pixel(x, unknown.height() / 2) != QColor(Qt::white).rgb();
  EXPECT_TRUE(inked);
}

TEST(ModePicture, WarnedModesLookDifferent) {
  const PictureMode mode{{1280, 720}, "2560x1440", false};
  PictureMode warned = mode;
  warned.warned = true;
  const QImage plain = rendered({"M27Q", r::Size{1920, 1080}, {mode}});
  const QImage flagged = rendered({"M27Q", r::Size{1920, 1080}, {warned}});
  ASSERT_EQ(plain.size(), flagged.size());
  int differing = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) differing += plain.pixel(x, y) != flagged.pixel(x, y);
  EXPECT_GT(differing, 50);
}

int pixelsOf(const QImage& image, QRgb color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == color;
  return count;
}

TEST(ModePicture, TheChipLimitIsAnUprightLineWithItsLabelAndNamedInTheDescription) {
  // A fact about the Mac, drawn in the native outline's grey.
  const QRgb limitColor = qRgb(0x5A, 0x63, 0x70);
  ModePictureModel model{"LG 4K", r::Size{3840, 2160}, {{{2560, 1440}, "5120x2880", false}}};
  ModePicture picture;
  picture.resize(picture.sizeHint());
  picture.setModel(model);
  EXPECT_FALSE(picture.currentLayout().limitX);

  model.limitLooksLikeWidth = 3072;
  picture.setModel(model);
  const PictureLayout layout = picture.currentLayout();
  ASSERT_TRUE(layout.limitX);
  const QImage image = rendered(model);
  // A line the drawing's height tall, in the column 3072/3840 of the way in.
  std::vector<int> columns(image.width(), 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) columns[x] += image.pixel(x, y) == limitColor;
  const int line = int(std::max_element(columns.begin(), columns.end()) - columns.begin());
  EXPECT_GT(columns[line], image.height() / 3);
  const QRectF native = layout.nativeRect;
  EXPECT_NEAR(line, native.left() + (native.width() + 1) * 3072 / 3840, 3);
  EXPECT_NEAR(*layout.limitX, line, 1.5);
  // Its label stands above the drawing, clear of the line.
  EXPECT_LE(layout.limitLabel.bottom(), native.top());
  EXPECT_FALSE(layout.limitLabel.intersects(layout.limitLine));
  EXPECT_EQ(layout.limitText.toStdString(), "芯片上限 3072");

  EXPECT_THAT(description(picture), HasSubstr("本机芯片的HiDPI上限为看起来像 3072 像素宽。"));

  // Past everything shown: no line, the description still says it.
  model.limitLooksLikeWidth = 5000;
  picture.setModel(model);
  EXPECT_FALSE(picture.currentLayout().limitX);
  EXPECT_THAT(description(picture), HasSubstr("看起来像 5000 像素宽"));
}

TEST(ModePicture, TenThousandModesAreAllInTheModelAndPainted) {
  std::vector<std::string> list;
  for (int i = 0; i < 10000; ++i) list.push_back(std::to_string(1000 + i) + "x700");
  const r::ModeDisplay display{"D", r::Size{3840, 2160}, true};
  const ModePictureModel model = pictureModelFor(list, display);
  ASSERT_EQ(model.modes.size(), list.size());
  const QImage image = rendered(model);
  EXPECT_GT(pixelsOf(image, qRgb(0x1F, 0x6F, 0xD6)) + pixelsOf(image, qRgb(0xD9, 0x48, 0x0F)), 100);
}

}  // namespace
}  // namespace crispen::app
