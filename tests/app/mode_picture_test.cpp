#include "app/mode_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <cstdlib>

#include "resolutions/mode_texts.h"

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

}  // namespace
}  // namespace crispen::app
