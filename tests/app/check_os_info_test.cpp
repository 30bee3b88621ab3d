// The start-up status probe: its parsers on real macOS output, and the
// probe painting the real window from a Shell double.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>

#include "service/snapshot.h"
#include "status/probe.h"
#include "support/doubles.h"

namespace crispen {
namespace {

using testkit::fixture;
using testkit::Harness;
using testkit::kListings;
using testkit::kSipCustom;
using testkit::kSipDisabled;
using testkit::kSipEnabled;
using testkit::Listing;

QColor textColor(Harness& h, const char* name) {
  return h.find<QWidget>(name)->palette().color(QPalette::WindowText);
}
bool isGreen(const QColor& c) { return c.green() > 2 * c.red() && c.green() > 2 * c.blue(); }
bool isRed(const QColor& c) { return c.red() > 2 * c.green() && c.red() > 2 * c.blue(); }

struct Machine {
  const char* listing;
  const char* csrutil;
  const char* defaults;
};

void answer(Harness& h, const Machine& m) {
  h.shell.answerProbe(m.listing ? fixture(m.listing) : std::string(), "mini.local\n", "10.14.6\n",
                      "18G103\n", m.csrutil, m.defaults);
}

TEST(StatusProbe, ReadyMachinePaintsBothIndicatorsGreen) {
  Harness h;
  answer(h, {"ioreg/depth8-DEL-4048-128.txt", kSipDisabled, "1\n"});
  h.diagnostics.str("");
  h.controller.viewDidLoad();
  const std::string out = h.diagnostics.str();

  const std::string edid = testkit::hexOf(fixture("edid/DEL-4048-128.bin"));
  EXPECT_EQ(out, edid + "\n");
  EXPECT_EQ(h.state.DisplayVendorID, "4268");
  EXPECT_EQ(h.state.DisplayProductID, "16456");
  EXPECT_EQ(h.state.IODisplayEDID, edid);
  EXPECT_EQ(h.state.osVersion, "10.14.6");
  EXPECT_TRUE(h.state.sipStat);
  EXPECT_TRUE(h.state.dreOpen);
  ASSERT_TRUE(h.state.btnImg);
  EXPECT_EQ(h.state.btnImg->name(), "green");

  EXPECT_EQ(h.text("hostNameLab"), "mini.local\n");
  EXPECT_EQ(h.text("osVerLab"), "10.14.6（18G103） \n");
  EXPECT_EQ(h.text("sipStatusLab"), "已关闭");
  EXPECT_EQ(h.text("drStatusLab"), "已开启");
  EXPECT_TRUE(isGreen(textColor(h, "sipStatusLab")));
  EXPECT_TRUE(isGreen(textColor(h, "drStatusLab")));
  EXPECT_EQ(h.imageOf("sipImgBtn"), "green");
  EXPECT_EQ(h.imageOf("drImgBtn"), "green");
  EXPECT_TRUE(h.hidden("sipOpenBtn"));
  EXPECT_TRUE(h.hidden("openDrBtn"));
  EXPECT_FALSE(h.enabled("backGroundText"));
  EXPECT_EQ(h.find<QLineEdit>("xx")->placeholderText().toStdString(), "输入分辨率");
  EXPECT_EQ(h.find<QLineEdit>("yy")->placeholderText().toStdString(), "输入分辨率");
}

TEST(StatusProbe, UnreadyMachinesPaintRedAndKeepTheActionButtons) {
  const Machine machines[] = {
      {"ioreg/depth11-PHL-8c3-256.txt", kSipEnabled, "0\n"},
      {"ioreg/depth11-DEL-40b6-384.txt", kSipCustom, ""},  // preference absent
      {nullptr, "", ""},                                   // no tools at all
  };
  for (const Machine& m : machines) {
    Harness h;
    answer(h, m);
    h.controller.viewDidLoad();
    SCOPED_TRACE(m.csrutil);
    EXPECT_FALSE(h.state.sipStat);
    EXPECT_FALSE(h.state.dreOpen);
    ASSERT_TRUE(h.state.btnImg);
    EXPECT_EQ(h.state.btnImg->name(), "red");
    EXPECT_EQ(h.text("sipStatusLab"), "未关闭");
    EXPECT_EQ(h.text("drStatusLab"), "未开启");
    EXPECT_TRUE(isRed(textColor(h, "sipStatusLab")));
    EXPECT_TRUE(isRed(textColor(h, "drStatusLab")));
    EXPECT_EQ(h.imageOf("sipImgBtn"), "red");
    EXPECT_EQ(h.imageOf("drImgBtn"), "red");
    EXPECT_FALSE(h.hidden("sipOpenBtn"));
    EXPECT_FALSE(h.hidden("openDrBtn"));
    EXPECT_FALSE(h.enabled("backGroundText"));
  }
}

TEST(StatusProbe, DisplayAtDepthElevenAndLargeEdids) {
  Harness h;
  answer(h, {"ioreg/depth11-DEL-40b6-384.txt", kSipDisabled, "1\n"});
  h.controller.checkOSinfo();
  EXPECT_EQ(h.state.DisplayVendorID, "4268");
  EXPECT_EQ(h.state.DisplayProductID, "16566");
  EXPECT_EQ(h.state.IODisplayEDID, testkit::hexOf(fixture("edid/DEL-40b6-384.bin")));
  EXPECT_EQ(h.state.IODisplayEDID.size(), 768u);
}

TEST(StatusProbe, TwoDisplaysLeaveBothIdsAndTheLastEdid) {
  Harness h;
  answer(h, {"ioreg/two-displays.txt", kSipDisabled, "1\n"});
  h.diagnostics.str("");
  h.controller.checkOSinfo();
  // What the probe read of the registry, as the text listing's cut gave it;
  // the state then holds the display the picker chose.
  const service::RegistryFields& read = h.controller.snapshot().registry;
  EXPECT_EQ(read.vendorIds, "12462\n19501");
  EXPECT_EQ(read.productIds, "0\n38294");
  EXPECT_EQ(read.edidHex, testkit::hexOf(fixture("edid/SAM-9596-256.bin")));
  EXPECT_EQ(h.diagnostics.str(), read.edidHex + "\n");
  ASSERT_NE(h.controller.chosenDisplay(), nullptr);
  EXPECT_EQ(h.state.DisplayVendorID, std::to_string(h.controller.chosenDisplay()->vendorId));
}

TEST(StatusProbe, RunsEachCommandOnceAndTheRegistryOnce) {
  Harness h;
  answer(h, {"ioreg/depth8-DEL-4048-128.txt", kSipDisabled, "1\n"});
  h.controller.viewDidLoad();
  // Run at the same time, so in no fixed order.
  std::vector<std::string> calls = h.shell.calls;
  std::sort(calls.begin(), calls.end());
  std::vector<std::string> expected{
      "ioreg -a -r -d 1 -c IODisplay",
      "hostname",
      "defaults read /System/Library/CoreServices/SystemVersion.plist ProductVersion",
      "defaults read /System/Library/CoreServices/SystemVersion.plist ProductBuildVersion",
      "csrutil status",
      service::displayResolutionCommand(),
      service::kMachineCommand,
      service::kArm64Command};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(calls, expected);
}

TEST(StatusProbe, SecondRunRepaintsButNeverShowsAHiddenButtonAgain) {
  Harness h;
  answer(h, {"ioreg/depth8-DEL-4048-128.txt", kSipDisabled, "1\n"});
  h.controller.checkOSinfo();
  answer(h, {"ioreg/depth8-DEL-4048-128.txt", kSipEnabled, "0\n"});
  h.controller.checkOSinfo();
  EXPECT_FALSE(h.state.sipStat);
  EXPECT_FALSE(h.state.dreOpen);
  EXPECT_EQ(h.text("sipStatusLab"), "未关闭");
  EXPECT_EQ(h.text("drStatusLab"), "未开启");
  EXPECT_EQ(h.imageOf("drImgBtn"), "red");
  EXPECT_TRUE(h.hidden("sipOpenBtn"));
  EXPECT_TRUE(h.hidden("openDrBtn"));
}

// Host names and versions come from the host; markup in them is text, never
// formatting.
TEST(StatusProbe, HostTextsWithMarkupShowLiterally) {
  Harness h;
  h.shell.answerProbe(fixture("ioreg/depth8-DEL-4048-128.txt"), "<b>mini</b><img src=x>\n",
                      "10.14.6\n", "<i>18G103</i>\n", kSipDisabled, "1\n");
  h.controller.viewDidLoad();
  for (const char* name : {"hostNameLab", "osVerLab"}) {
    const auto* label = h.find<QLabel>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
  }
  EXPECT_EQ(h.text("hostNameLab"), "<b>mini</b><img src=x>\n");
  EXPECT_EQ(h.text("osVerLab"), "10.14.6（<i>18G103</i>） \n");
  // Rendered as plain text, the label is as wide as the characters with the
  // angle brackets; as rich text it would be the width of "mini" alone.
  const auto* host = h.find<QLabel>("hostNameLab");
  EXPECT_GT(host->sizeHint().width(),
            host->fontMetrics().horizontalAdvance(QStringLiteral("<b>mini</b>")) - 1);
}

}  // namespace
}  // namespace crispen
