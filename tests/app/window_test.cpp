// The window layout, its outlets and the controller's start-up.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "support/doubles.h"

namespace crispen::app {
namespace {

using testkit::Harness;

TEST(Window, HasEveryOutletAsTheRightKindOfControl) {
  Harness h;
  const std::map<std::string, const char*> kinds{{"tmpPath", "QLabel"},
                                                 {"backgroupImg", "QLabel"},
                                                 {"hostNameLab", "QLabel"},
                                                 {"backGroundText", "QLabel"},
                                                 {"backGroundImg", "QLabel"},
                                                 {"sipImgBtn", "QAbstractButton"},
                                                 {"drImgBtn", "QAbstractButton"},
                                                 {"sipStatusLab", "QLabel"},
                                                 {"drStatusLab", "QLabel"},
                                                 {"osVerLab", "QLabel"},
                                                 {"yy", "QLineEdit"},
                                                 {"xx", "QLineEdit"},
                                                 {"osInfo", "QPlainTextEdit"},
                                                 {"delBtn", "QAbstractButton"},
                                                 {"openDrBtn", "QAbstractButton"},
                                                 {"sipOpenBtn", "QAbstractButton"},
                                                 {"openHidpiBtn", "QAbstractButton"},
                                                 {"delScernBtn", "QAbstractButton"},
                                                 {"addScernBtn", "QAbstractButton"},
                                                 {"displayPicker", "QComboBox"},
                                                 {"displayNote", "QLabel"},
                                                 {"presetPicker", "QComboBox"},
                                                 {"modeHint", "QLabel"},
                                                 {"modePicture", "crispen::app::ModePicture"},
                                                 {"restoreBtn", "QAbstractButton"},
                                                 {"recoveryBtn", "QAbstractButton"},
                                                 {"restartNote", "QLabel"},
                                                 {"reinstallBtn", "QAbstractButton"},
                                                 {"modePicker", "QComboBox"},
                                                 {"useModeBtn", "QAbstractButton"},
                                                 {"keepModeBox", "QCheckBox"},
                                                 {"keepModeLine", "QLabel"}};
  ASSERT_EQ(ViewController::outletNames().size(), kinds.size());
  for (const std::string& name : ViewController::outletNames()) {
    QWidget* w = h.find<QWidget>(name.c_str());
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->inherits(kinds.at(name))) << name << " is a " << w->metaObject()->className();
  }
  // The controller's outlets are the window's controls.
  EXPECT_EQ(h.controller.xx.widget(), h.find<QWidget>("xx"));
  EXPECT_EQ(h.controller.addScernBtn.widget(), h.find<QWidget>("addScernBtn"));
  EXPECT_EQ(h.controller.osInfo.widget(), h.find<QWidget>("osInfo"));
}

TEST(Window, InputsAndButtonsHaveChineseAccessibleNames) {
  Harness h;
  const std::pair<const char*, const char*> names[] = {{"xx", "宽度"},
                                                       {"yy", "高度"},
                                                       {"addScernBtn", "添加分辨率"},
                                                       {"delScernBtn", "删除分辨率"},
                                                       {"openHidpiBtn", "开启HiDPI"},
                                                       {"openDrBtn", "开启DisplayResolution"},
                                                       {"sipOpenBtn", "如何关闭SIP"},
                                                       {"osInfo", "日志"},
                                                       {"displayPicker", "显示器"},
                                                       {"presetPicker", "常用分辨率"},
                                                       {"modeHint", "提示"},
                                                       {"modePicture", "分辨率示意图"},
                                                       {"restoreBtn", "恢复"},
                                                       {"recoveryBtn", "黑屏恢复方法"},
                                                       {"modePicker", "显示模式"},
                                                       {"useModeBtn", "使用此模式"},
                                                       {"keepModeBox", "保持此模式"}};
  for (const auto& [object, name] : names) {
    EXPECT_EQ(h.find<QWidget>(object)->accessibleName().toStdString(), name) << object;
  }
}

TEST(Window, StartUpSetsPlaceholdersAndProbesOnce) {
  Harness h;
  h.controller.viewDidLoad();
  EXPECT_EQ(h.find<QLineEdit>("xx")->placeholderText().toStdString(), "输入分辨率");
  EXPECT_EQ(h.find<QLineEdit>("yy")->placeholderText().toStdString(), "输入分辨率");
  // One refresh: the six system facts, the version, the structured display
  // reads (two when the first finds no display), nothing else.
  EXPECT_EQ(h.shell.calls.size(), 9u);
  EXPECT_EQ(h.shell.count("ioreg -a -r -d 1 -c IODisplay"), 1u);
  EXPECT_TRUE(h.alerts.alerts.empty());
}

TEST(Window, OutletsAreWeakReferences) {
  auto h = std::make_unique<Harness>();
  TextField field = h->controller.osInfo;
  delete h->find<QWidget>("osInfo");
  // The control is gone; the outlet goes quiet instead of touching freed memory.
  EXPECT_EQ(field.widget(), nullptr);
  field.setStringValue("ignored");
  EXPECT_EQ(field.stringValue(), "");
}

TEST(Window, LongestLogIsVisibleWithoutScrollingAtTheDefaultSize) {
  Harness h;
  h.window.show();
  std::string log =
      "很高兴使用本工具，现在为您自动开启hipdi,程序如果有错误，请与我联系，go...  "
      "✌️ "
      "\n "
      "\n"
      "操作时间：2026年12月20日 23时05分02秒\nIODisplayEDID：成功  ✌️ \n"
      "DisplayVendorID：4268  ✌️\nDisplayProductID：16456  ✌️\n"
      "分辨率:   1920x1080   2560x1440   3008x1692   3840x2160    "
      "✌️\n正在创建tmp文件.... "
      "✌️ "
      "\n"
      "正在写入配置文件... ✌️ \n准备安装配置文件到系统... ✌️ "
      "\n恭喜您，开启成功，重启计算机后生效！...";
  h.setText("osInfo", log);
  QCoreApplication::processEvents();
  auto* osInfo = h.find<QPlainTextEdit>("osInfo");
  EXPECT_EQ(osInfo->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(osInfo->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace crispen::app

namespace crispen::app {
namespace {

TEST(Window, EachButtonSendsItsAction) {
  struct Case {
    const char* button;
    const char* alertBody;  // what the action shows on a fresh, unready machine
  };
  const Case cases[] = {
      {"addScernBtn", "请输入完整的分辨率"},
      {"delScernBtn", "请输入完整的分辨率"},
      {"openHidpiBtn", "SIP未关闭，请关闭后重试"},
      {"openDrBtn", "打开 DisplayResolution 失败"},  // the script double refuses
      {"sipOpenBtn", nullptr},                       // the guidance, checked below
  };
  for (const Case& c : cases) {
    testkit::Harness h;
    h.find<QAbstractButton>(c.button)->click();
    ASSERT_EQ(h.alerts.alerts.size(), 1u) << c.button;
    if (c.alertBody) {
      EXPECT_EQ(h.alerts.alerts[0].messageText, c.alertBody) << c.button;
    } else {
      EXPECT_EQ(h.alerts.alerts[0].text, "关闭方法");
    }
  }
}

}  // namespace
}  // namespace crispen::app
