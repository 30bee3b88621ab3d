// The mode picture for every display of every shipped macsim host, with the
// modes a user lists there (the presets, the walkthrough's, one far past
// native) and the mode in use after a restart: no outline, line or text
// over a text, and every box labelled or in the legend.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "app/mode_picture.h"
#include "displays/discovery.h"
#include "host.h"
#include "ioreg_listing.h"
#include "resolutions/mode_checks.h"
#include "resolutions/presets.h"

namespace crispen::app {
namespace {

namespace fs = std::filesystem;
namespace r = crispen::resolutions;

std::vector<std::string> shippedHosts() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(MACSIM_HOSTS)) {
    if (entry.path().extension() == ".host") names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The displays as the window reads them from that host's registry.
std::vector<displays::Display> displaysOf(const std::string& hostFile) {
  std::string error;
  auto host = macsim::loadHost(hostFile, &error);
  EXPECT_TRUE(host) << hostFile << ": " << error;
  if (!host) return {};
  host->registrySize = 0;
  const auto read = [&](const char* cls) {
    return macsim::runIoreg({"-a", "-r", "-d", "1", "-c", cls}, *host, 0).out;
  };
  auto found = displays::intelDisplays(read("IODisplay"));
  if (found.empty()) found = displays::appleSiliconDisplays(read("IOMobileFramebuffer"));
  return found;
}

r::ModeDisplay modeDisplayOf(const displays::Display& d) {
  r::ModeDisplay display;
  display.name = d.name;
  display.native = d.native;
  display.appleSilicon = d.kind == displays::MacKind::appleSilicon;
  display.limit = {d.maxBackingWidth, d.maxBackingPixels};
  display.maxRefreshHz = d.maxRefreshHz;
  display.systemMajor = 15;
  return display;
}

bool crosses(const QRectF& outline, const QRectF& text) {
  return outline.intersects(text) && !outline.contains(text);
}

void expectLegible(const PictureLayout& layout, const QRectF& bounds, const std::string& when) {
  const std::vector<QRectF> texts = layout.texts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(bounds.contains(texts[i])) << when << ": text " << i << " leaves the picture";
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_FALSE(texts[i].intersects(texts[j])) << when << ": texts " << j << " and " << i;
    }
    EXPECT_FALSE(crosses(layout.nativeRect, texts[i])) << when << ": native outline, text " << i;
    for (std::size_t b = 0; b < layout.boxes.size(); ++b) {
      EXPECT_FALSE(crosses(layout.boxes[b].rect, texts[i]))
          << when << ": box " << layout.boxes[b].labelText.toStdString() << " over text " << i;
    }
    if (layout.limitX) {
      EXPECT_FALSE(layout.limitLine.intersects(texts[i])) << when << ": limit over text " << i;
    }
  }
  // Every box has its label or a legend line; a "more" line counts the rest.
  std::size_t unlabelled = 0, inLegend = 0, counted = 0;
  for (const auto& box : layout.boxes) unlabelled += !box.label;
  for (const auto& line : layout.legend) {
    if (line.box) {
      ++inLegend;
      EXPECT_FALSE(layout.boxes[*line.box].label) << when;
    } else {
      counted = unlabelled - inLegend;
      EXPECT_NE(line.text.toStdString().find(std::to_string(counted)), std::string::npos)
          << when << ": " << line.text.toStdString();
    }
  }
  EXPECT_EQ(inLegend + counted, unlabelled) << when;
}

TEST(ModePictureOnShippedHosts, NoTextIsDrawnOverAndEveryBoxIsNamed) {
  const std::vector<std::string> hosts = shippedHosts();
  ASSERT_GE(hosts.size(), 10u);
  ModePicture picture;
  for (const std::string& hostFile : hosts) {
    for (const displays::Display& d : displaysOf(hostFile)) {
      const r::ModeDisplay display = modeDisplayOf(d);
      std::vector<std::string> list;
      for (const r::Preset& p : r::presetsFor(d.native, display.appleSilicon, display.limit)) {
        list.push_back(std::to_string(p.backing.width) + "x" + std::to_string(p.backing.height));
      }
      // The walkthrough's typed modes and one far past native.
      for (const char* m : {"1920x1080", "2560x1440", "3840x2160", "9000x5000"}) list.push_back(m);
      const std::vector<std::vector<std::string>> lists{{}, {"1920x1080"}, list};
      for (const auto& shown : lists) {
        ModePictureModel model = pictureModelFor(shown, display);
        for (const std::optional<r::Size> inUse :
             {std::optional<r::Size>{}, std::optional<r::Size>{r::Size{1920, 1080}}}) {
          model.inUseLooksLike = inUse;
          for (const QSize size : {QSize(520, 160), QSize(480, 140), picture.sizeHint()}) {
            picture.resize(size);
            picture.setModel(model);
            const PictureLayout layout = picture.currentLayout();
            const std::string when =
                fs::path(hostFile).stem().string() + ", " + d.name + ", " +
                std::to_string(shown.size()) + " modes" + (inUse ? ", one in use" : "") + ", " +
                std::to_string(size.width()) + "x" + std::to_string(size.height());
            ASSERT_EQ(layout.nativeKnown, d.native.has_value()) << when;
            if (!layout.nativeKnown) continue;
            expectLegible(layout, QRectF(QPointF(0, 0), QSizeF(size)), when);
            // The mode in use is drawn, and marked.
            if (inUse) {
              const auto marked =
                  std::count_if(layout.boxes.begin(), layout.boxes.end(),
                                [](const PictureLayout::Box& b) { return b.inUse; });
              EXPECT_EQ(marked, 1) << when;
            }
          }
        }
      }
    }
  }
}

TEST(ModePicture, TheModeInUseIsMarkedOnItsBoxOrDrawnAloneAndDescribed) {
  ModePicture picture;
  picture.resize(520, 160);
  ModePictureModel model{"LG 4K", r::Size{3840, 2160}, {{{2560, 1440}, "5120x2880", false}}};
  model.inUseLooksLike = r::Size{2560, 1440};
  picture.setModel(model);
  PictureLayout layout = picture.currentLayout();
  ASSERT_EQ(layout.boxes.size(), 1u);
  EXPECT_TRUE(layout.boxes[0].inUse);
  EXPECT_EQ(layout.boxes[0].labelText.toStdString(), "2560×1440（在用）");
  EXPECT_NE(picture.accessibleDescription().toStdString().find("在用的模式：看起来像 2560×1440。"),
            std::string::npos);

  // After the restart the list is empty: the mode in use is the one box.
  model.modes.clear();
  model.inUseLooksLike = r::Size{1920, 1080};
  picture.setModel(model);
  layout = picture.currentLayout();
  ASSERT_EQ(layout.boxes.size(), 1u);
  EXPECT_TRUE(layout.boxes[0].inUse);
  EXPECT_TRUE(layout.boxes[0].label);
  EXPECT_EQ(picture.accessibleDescription().toStdString(),
            "“LG 4K”，原生分辨率 3840×2160。列表中还没有分辨率。在用的模式：看起来像 1920×1080。");
}

}  // namespace
}  // namespace crispen::app
