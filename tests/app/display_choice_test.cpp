// The display picker, the presets, the hints under the size fields and the
// mode picture, with the real window and registry listings as `ioreg -a`
// prints them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "app/mode_picture.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

constexpr const char* kIntelRead = "ioreg -a -r -d 1 -c IODisplay";
constexpr const char* kAppleSiliconRead = "ioreg -a -r -d 1 -c IOMobileFramebuffer";

std::vector<std::string> itemsOf(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return items;
}

// A probe answered from the depth-8 listing of DEL-4073 and the structured
// listings given.
void answer(Harness& h, const std::string& intelXml, const std::string& appleSiliconXml) {
  h.shell.answerProbe(fixture("ioreg/depth8-DEL-4048-128.txt"), "mini\n", "14.6.1\n", "23G93\n",
                      kSipEnabled, "");
  h.shell.commands[kIntelRead] = {0, intelXml};
  h.shell.commands[kAppleSiliconRead] = {0, appleSiliconXml};
}

TEST(DisplayPicker, OneIntelDisplayIsShownDisabledWithTheCutValues) {
  Harness cut;
  cut.shell.answerProbe(fixture("ioreg/depth8-DEL-4048-128.txt"), "mini\n", "10.14.6\n", "18G103\n",
                        kSipDisabled, "1\n");
  cut.controller.viewDidLoad();

  // The same display as the structured listing names it.
  Harness h;
  h.shell.answerProbe(fixture("ioreg/depth8-DEL-4048-128.txt"), "mini\n", "10.14.6\n", "18G103\n",
                      kSipDisabled, "1\n");
  h.shell.commands[kIntelRead] = {
      0,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n<dict>\n"
      "<key>DisplayProductID</key><integer>16456</integer>\n"
      "<key>DisplayVendorID</key><integer>4268</integer>\n"
      "<key>IODisplayEDID</key><data>" +
          edidSample("DEL-4048-128.bin").base64Wrapped +
          "</data>\n<key>IOObjectClass</key><string>AppleDisplay</string>\n"
          "</dict>\n</array>\n</plist>\n"};
  h.controller.viewDidLoad();

  const auto* picker = h.find<QComboBox>("displayPicker");
  ASSERT_EQ(picker->count(), 1);
  EXPECT_EQ(picker->itemText(0).toStdString(), "DEL 1908FPBLK — 10ac:4048 — 1280×1024");
  EXPECT_FALSE(picker->isEnabled());
  EXPECT_EQ(h.state.DisplayVendorID, cut.state.DisplayVendorID);
  EXPECT_EQ(h.state.DisplayProductID, cut.state.DisplayProductID);
  EXPECT_EQ(h.state.IODisplayEDID, cut.state.IODisplayEDID);
  EXPECT_TRUE(h.find<QLabel>("displayNote")->isHidden());
  // One registry read, which finds the display: the Apple Silicon one is
  // not asked.
  EXPECT_EQ(h.shell.calls.size(), 8u);
  EXPECT_EQ(h.shell.count(kIntelRead), 1u);
  EXPECT_EQ(h.shell.count(kAppleSiliconRead), 0u);
}

TEST(DisplayPicker, AppleSiliconListsExternalsFirstAndTheChoiceFillsTheState) {
  Harness h;
  answer(h, "", fixture("ioreg-a/apple-silicon-laptop.xml"));
  h.controller.viewDidLoad();

  auto* picker = h.find<QComboBox>("displayPicker");
  const std::vector<std::string> items = itemsOf(picker);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "M28U — 1c54:2800 — 3840×2160");
  EXPECT_EQ(items[2], "Color LCD — 610:a10b — 3024×1964（内建）");
  EXPECT_TRUE(picker->isEnabled());
  EXPECT_EQ(picker->currentIndex(), 0);
  EXPECT_EQ(h.state.DisplayVendorID, "7252");
  EXPECT_EQ(h.state.DisplayProductID, "10240");
  EXPECT_EQ(h.state.IODisplayEDID, "");

  picker->setCurrentIndex(1);
  emit picker->activated(1);
  ASSERT_NE(h.controller.chosenDisplay(), nullptr);
  EXPECT_EQ(h.controller.chosenDisplay()->name, "DELL U2723QE");
  EXPECT_EQ(h.state.DisplayProductID, "16881");

  // Probing again (after the DisplayResolution switch) keeps the choice.
  h.controller.checkOSinfo();
  EXPECT_EQ(picker->currentIndex(), 1);
  EXPECT_EQ(h.state.DisplayProductID, "16881");
}

TEST(DisplayPicker, NoDisplayLeavesTheCutValuesAndAnEmptyPicker) {
  for (const char* xml : {"", "<plist><array>", "not xml at all"}) {
    Harness h;
    answer(h, xml, xml);
    h.controller.viewDidLoad();
    SCOPED_TRACE(xml);
    EXPECT_EQ(h.find<QComboBox>("displayPicker")->count(), 0);
    EXPECT_EQ(h.controller.chosenDisplay(), nullptr);
    // The IDs come from the same one read of the registry: nothing.
    EXPECT_EQ(h.state.DisplayVendorID, "");
    EXPECT_TRUE(h.find<QLabel>("modeHint")->isHidden());
  }
}

TEST(DisplayPicker, WithoutADisplayTheHidpiButtonIsOffAndTheNoteSaysWhy) {
  Harness h;
  answer(h, "", "");
  h.controller.viewDidLoad();
  EXPECT_FALSE(h.enabled("openHidpiBtn"));
  EXPECT_FALSE(h.hidden("displayNote"));
  EXPECT_EQ(h.text("displayNote"), "未能读取显示器信息，请检查显示器连接后重试");
  // A display found at the next read turns it on again.
  h.showDisplays(intelDisplayXml(1552, 49414, ""));
  EXPECT_TRUE(h.enabled("openHidpiBtn"));
  EXPECT_TRUE(h.hidden("displayNote"));
}

TEST(DisplayPicker, TwoOfTheSameModelAreToldTheyShareOneOverride) {
  const std::string one = fixture("ioreg-a/intel-one.xml");
  // The fixture's one dict, twice.
  const std::size_t from = one.find("<dict>");
  const std::size_t to = one.rfind("</dict>") + 7;
  std::string two = one;
  two.insert(to, "\n" + one.substr(from, to - from));
  Harness h;
  answer(h, two, "");
  h.controller.viewDidLoad();
  EXPECT_EQ(h.find<QComboBox>("displayPicker")->count(), 2);
  const auto* note = h.find<QLabel>("displayNote");
  EXPECT_FALSE(note->isHidden());
  EXPECT_NE(note->text().toStdString().find("10ac:4073"), std::string::npos);
  EXPECT_NE(note->text().toStdString().find("✌️"), std::string::npos);
}

TEST(Presets, ChoosingOneFillsTheFieldsAndAddsNothing) {
  Harness h;
  answer(h, "", fixture("ioreg-a/apple-silicon-laptop.xml"));
  h.controller.viewDidLoad();
  auto* presets = h.find<QComboBox>("presetPicker");
  const std::vector<std::string> items = itemsOf(presets);
  ASSERT_GT(items.size(), 2u);
  EXPECT_EQ(items[0], "选择常用分辨率…");
  int at = -1;
  for (int i = 0; i < presets->count(); ++i) {
    if (items[static_cast<std::size_t>(i)] == "看起来像 1920×1080（3840×2160）") at = i;
  }
  ASSERT_GT(at, 0);
  presets->setCurrentIndex(at);
  emit presets->activated(at);
  EXPECT_EQ(h.text("xx"), "3840");
  EXPECT_EQ(h.text("yy"), "2160");
  EXPECT_TRUE(h.state.scernList.empty());
  EXPECT_EQ(presets->currentIndex(), 0);
}

TEST(ModeHints, FollowTheListTheTypedFieldsAndTheChosenDisplay) {
  Harness h;
  answer(h, "", fixture("ioreg-a/apple-silicon-laptop.xml"));
  h.controller.viewDidLoad();
  const auto* hint = h.find<QLabel>("modeHint");
  EXPECT_TRUE(hint->isHidden());

  // 16:10 on a 16:9 display: the hint names the display and the numbers.
  h.setText("xx", "2880");
  h.setText("yy", "1800");
  EXPECT_FALSE(hint->isHidden());
  const std::string typed = hint->text().toStdString();
  EXPECT_NE(typed.find("M28U"), std::string::npos) << typed;
  EXPECT_NE(typed.find("2880×1800"), std::string::npos) << typed;

  h.find<QAbstractButton>("addScernBtn")->click();
  EXPECT_EQ(h.state.scernList, std::vector<std::string>{"2880x1800"});
  EXPECT_FALSE(hint->isHidden());  // listed now, still warned about

  // The built-in panel is 3024x1964: a different ratio again, still a hint;
  // a display of the same ratio would clear it.
  h.setText("xx", "2880");
  h.setText("yy", "1800");
  h.find<QAbstractButton>("delScernBtn")->click();
  EXPECT_TRUE(h.state.scernList.empty());
  EXPECT_TRUE(hint->isHidden());
  EXPECT_TRUE(h.alerts.alerts.empty());
}

// A long list of modes warned about keeps the hint to a few lines, so that
// the window does not grow past the screen.
TEST(ModeHints, ALongListIsCutShortWithACount) {
  Harness h;
  answer(h, "", fixture("ioreg-a/apple-silicon-laptop.xml"));
  h.controller.viewDidLoad();
  for (int w = 2000; w < 2100; ++w) h.state.scernList.push_back(std::to_string(w) + "x1800");
  h.controller.showModes();
  const std::string hint = h.find<QLabel>("modeHint")->text().toStdString();
  EXPECT_EQ(std::count(hint.begin(), hint.end(), '\n'), 3) << hint;
  EXPECT_NE(hint.find("另有 147 条提示未显示"), std::string::npos) << hint;
  // The picture still shows every one of them.
  EXPECT_EQ(h.find<app::ModePicture>("modePicture")->model().modes.size(), 100u);
}

TEST(ModePicture, DescriptionListsTheModesAndFollowsTheDisplay) {
  Harness h;
  answer(h, "", fixture("ioreg-a/apple-silicon-laptop.xml"));
  h.controller.viewDidLoad();
  const auto* picture = h.find<app::ModePicture>("modePicture");
  for (const auto& [w, hgt] : {std::pair{"3840", "2160"}, std::pair{"2880", "1800"}}) {
    h.setText("xx", w);
    h.setText("yy", hgt);
    h.find<QAbstractButton>("addScernBtn")->click();
  }
  const std::string description = picture->accessibleDescription().toStdString();
  EXPECT_NE(description.find("M28U"), std::string::npos) << description;
  EXPECT_NE(description.find("1920×1080"), std::string::npos) << description;
  EXPECT_NE(description.find("3840×2160"), std::string::npos) << description;
  EXPECT_NE(description.find("2880×1800"), std::string::npos) << description;
  EXPECT_EQ(picture->accessibleName().toStdString(), "分辨率示意图");

  auto* picker = h.find<QComboBox>("displayPicker");
  picker->setCurrentIndex(2);
  emit picker->activated(2);
  EXPECT_NE(picture->accessibleDescription().toStdString().find("Color LCD"), std::string::npos);
}

// A base M1 (6144 wide) with a 4K display on 15.1.
void answerM1(Harness& h) {
  h.shell.answerProbe("", "mini\n", "15.1\n", "24B83\n", kSipEnabled, "");
  h.shell.commands[kIntelRead] = {0, ""};
  h.shell.commands[kAppleSiliconRead] = {0, fixture("ioreg-a/limit-flat.xml")};
}

TEST(ChipLimit, PresetsPastItAreMarkedAndTheHintNamesIt) {
  Harness h;
  answerM1(h);
  h.controller.viewDidLoad();
  const std::vector<std::string> items = itemsOf(h.find<QComboBox>("presetPicker"));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back(), "看起来像 3840×2159（7680×4318）（超出本机芯片上限）");
  EXPECT_NE(std::find(items.begin(), items.end(), "看起来像 2560×1440（5120×2880）"), items.end());

  const auto* hint = h.find<QLabel>("modeHint");
  h.setText("xx", "5120");
  h.setText("yy", "2880");
  h.find<QAbstractButton>("addScernBtn")->click();
  EXPECT_TRUE(hint->isHidden());  // fits, and 60 Hz
  h.setText("xx", "6400");
  h.setText("yy", "3600");
  h.find<QAbstractButton>("addScernBtn")->click();
  // Listed all the same: a hint never refuses.
  EXPECT_EQ(h.state.scernList, (std::vector<std::string>{"5120x2880", "6400x3600"}));
  EXPECT_TRUE(h.alerts.alerts.empty());
  const std::string sentence =
      "6400×3600 看起来像 3200×1800：本机芯片的HiDPI上限为 6144 像素宽（看起来像 "
      "3072），此模式重启后不会出现。";
  EXPECT_FALSE(hint->isHidden());
  EXPECT_EQ(hint->text().toStdString(), sentence);
  // Found by its name, read by its description, which follows the text.
  EXPECT_EQ(hint->accessibleName().toStdString(), "提示");
  EXPECT_EQ(hint->accessibleDescription().toStdString(), sentence);
  h.setText("xx", "6400");
  h.setText("yy", "3600");
  h.find<QAbstractButton>("delScernBtn")->click();
  EXPECT_TRUE(hint->isHidden());
  EXPECT_EQ(hint->accessibleDescription().toStdString(), "");

  const auto* picture = h.find<app::ModePicture>("modePicture");
  EXPECT_EQ(picture->model().limitLooksLikeWidth, 3072u);
  EXPECT_NE(picture->accessibleDescription().toStdString().find(
                "本机芯片的HiDPI上限为看起来像 3072 像素宽。"),
            std::string::npos)
      << picture->accessibleDescription().toStdString();
}

TEST(ChipLimit, AHighRefreshDisplayOnFifteenGetsOneHintFirst) {
  Harness h;
  h.shell.answerProbe("", "mini\n", "15.1\n", "24B83\n", kSipEnabled, "");
  h.shell.commands[kIntelRead] = {0, ""};
  h.shell.commands[kAppleSiliconRead] = {0, fixture("ioreg-a/limit-per-pipe.xml")};
  h.controller.viewDidLoad();
  const auto* hint = h.find<QLabel>("modeHint");
  EXPECT_TRUE(hint->isHidden());  // nothing listed or typed yet
  for (int w = 2000; w < 2010; ++w) h.state.scernList.push_back(std::to_string(w) + "x1800");
  h.controller.showModes();
  const std::string text = hint->text().toStdString();
  EXPECT_EQ(text.rfind("“Limit Test”的最高刷新率为 144 Hz；", 0), 0u) << text;
  EXPECT_NE(text.find("另有"), std::string::npos) << text;  // cut short, the first line kept
}

}  // namespace
}  // namespace crispen::testkit
