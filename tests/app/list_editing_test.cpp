// The add and remove actions on the real window, offscreen, with recorded
// alerts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "resolutions/expected_rendering.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

const std::string kTitle = "错误提示";
const std::string kOk = "好的";
const std::string kIncomplete = "请输入完整的分辨率";
const std::string kWrong = "输入了错误的分辨率\n 请检查后重试";
const std::string kNotListedLine = "不存在列表内\n";

using Strings = std::vector<std::string>;

class ListEditing : public ::testing::Test {
 protected:
  enum class Action { add, remove };

  // Types W and H, runs the action and returns what it wrote to stdout.
  std::string run(Action action, const std::string& w, const std::string& hgt) {
    h.setText("xx", w);
    h.setText("yy", hgt);
    h.diagnostics.str("");
    if (action == Action::add) {
      h.controller.addResolving();
    } else {
      h.controller.delBtnAct();
    }
    return h.diagnostics.str();
  }
  std::string add(const std::string& w, const std::string& hgt) { return run(Action::add, w, hgt); }
  std::string remove(const std::string& w, const std::string& hgt) {
    return run(Action::remove, w, hgt);
  }

  void addAll(const Strings& sizes) {
    for (const auto& r : sizes) {
      const auto x = r.find('x');
      add(r.substr(0, x), r.substr(x + 1));
    }
    ASSERT_EQ(h.state.scernList, sizes);
    ASSERT_TRUE(h.alerts.alerts.empty());
  }

  bool logReadOnly() { return h.find<QPlainTextEdit>("osInfo")->isReadOnly(); }
  bool stepsPictureShown() { return !h.find<QLabel>("backgroupImg")->pixmap().isNull(); }

  Harness h;
};

TEST_F(ListEditing, AddAppendsClearsTheFieldsAndDrawsTheList) {
  ASSERT_FALSE(logReadOnly());
  ASSERT_TRUE(stepsPictureShown());

  EXPECT_EQ(add("1920", "1080"), "");

  EXPECT_EQ(h.state.scernList, Strings{"1920x1080"});
  EXPECT_EQ(h.text("xx"), "");
  EXPECT_EQ(h.text("yy"), "");
  EXPECT_EQ(h.text("osInfo"), expectedRendering({"1920x1080"}));  // the layout's text is gone
  EXPECT_TRUE(logReadOnly());
  EXPECT_FALSE(stepsPictureShown());
  EXPECT_EQ(h.imageOf("backgroupImg"), "");
  EXPECT_TRUE(h.alerts.alerts.empty());
}

TEST_F(ListEditing, RenderingReplacesAnEarlierActivityLog) {
  addAll({"1920x1080"});
  h.setText("osInfo", "开启HiDPI\n正在写入文件……\n" + std::string(500, '#') + "\n");

  add("2560", "1440");

  EXPECT_EQ(h.text("osInfo"), expectedRendering({"1920x1080", "2560x1440"}));
}

TEST_F(ListEditing, DuplicateIsRefusedWithTheResolutionInTheAlert) {
  addAll({"1920x1080"});
  const std::string log = h.text("osInfo");

  EXPECT_EQ(add("1920", "1080"), "");

  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.alerts.alerts[0], (Alert{kTitle, " 1920x1080 已存在", kOk}));
  EXPECT_EQ(h.state.scernList, Strings{"1920x1080"});
  EXPECT_EQ(h.text("xx"), "1920");
  EXPECT_EQ(h.text("yy"), "1080");
  EXPECT_EQ(h.text("osInfo"), log);
}

// Refusals that both actions share: nothing changes, the typed texts stay.
TEST_F(ListEditing, RefusedInputLeavesEverythingAsItWas) {
  struct Case {
    std::string w, hgt, message;
  };
  const std::vector<Case> cases = {
      {"", "", kIncomplete},
      {"", "1080", kIncomplete},
      {"", "abc", kIncomplete},  // emptiness is tested before digits
      {"abc", "", kIncomplete},
      {"1920", "", kIncomplete},
      {" 1920", "1080", kWrong},
      {"1920", "1080p", kWrong},
      {"1920x1080", "1080", kWrong},
      {"-1", "1080", kWrong},
      {"1920", "\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x98\xEF\xBC\x90", kWrong},  // fullwidth
      {"1920", " ", kWrong},
  };
  addAll({"1920x1080"});
  for (Action action : {Action::add, Action::remove}) {
    for (const auto& c : cases) {
      SCOPED_TRACE((action == Action::add ? "add " : "remove ") + c.w + "|" + c.hgt);
      const std::string log = h.text("osInfo");
      h.alerts.alerts.clear();

      EXPECT_EQ(run(action, c.w, c.hgt), "");

      ASSERT_EQ(h.alerts.alerts.size(), 1u);
      EXPECT_EQ(h.alerts.alerts[0], (Alert{kTitle, c.message, kOk}));
      EXPECT_EQ(h.state.scernList, Strings{"1920x1080"});
      EXPECT_EQ(h.text("xx"), c.w);
      EXPECT_EQ(h.text("yy"), c.hgt);
      EXPECT_EQ(h.text("osInfo"), log);
    }
  }
}

TEST_F(ListEditing, AddRefusesDimensionsPast32Bits) {
  struct Case {
    std::string w, hgt;
  };
  const std::vector<Case> refused = {
      {"4294967296", "1080"},
      {"1920", "4294967296"},
      {std::string(40, '9'), "1"},
      {"000004294967296", "1"},
  };
  addAll({"1920x1080"});
  const std::string log = h.text("osInfo");
  for (const auto& c : refused) {
    SCOPED_TRACE(c.w + "|" + c.hgt);
    h.alerts.alerts.clear();
    add(c.w, c.hgt);
    ASSERT_EQ(h.alerts.alerts.size(), 1u);
    EXPECT_EQ(h.alerts.alerts[0], (Alert{kTitle, kWrong, kOk}));
    EXPECT_EQ(h.state.scernList, Strings{"1920x1080"});
    EXPECT_EQ(h.text("xx"), c.w);
    EXPECT_EQ(h.text("yy"), c.hgt);
    EXPECT_EQ(h.text("osInfo"), log);
  }
}

TEST_F(ListEditing, BoundIsOnTheValueSoLeadingZerosAndTheMaximumPass) {
  addAll({"4294967295x4294967295", "00001920x1080", std::string(40, '0') + "1x1"});
}

TEST_F(ListEditing, BoundCheckComesBeforeTheDuplicateCheck) {
  // An oversized entry cannot be listed, so the wrong-input alert is the one
  // that has to win over a duplicate here.
  h.state.scernList = {"4294967296x1"};
  add("4294967296", "1");
  ASSERT_EQ(h.alerts.alerts.size(), 1u);
  EXPECT_EQ(h.alerts.alerts[0].messageText, kWrong);
}

TEST_F(ListEditing, ASideOfZeroIsWrongInputAndLeadingZerosNameTheSameMode) {
  addAll({"01920x1080"});  // kept as typed
  const std::string log = h.text("osInfo");
  const struct {
    std::string w, hgt, message;
  } cases[] = {
      {"0", "0", kWrong},
      {"000", "1080", kWrong},
      {"1920", std::string(40, '0'), kWrong},
      {"1920", "1080", " 1920x1080 已存在"},
      {"001920", "001080", " 001920x001080 已存在"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w + "|" + c.hgt);
    h.alerts.alerts.clear();
    add(c.w, c.hgt);
    ASSERT_EQ(h.alerts.alerts.size(), 1u);
    EXPECT_EQ(h.alerts.alerts[0], (Alert{kTitle, c.message, kOk}));
    EXPECT_EQ(h.state.scernList, Strings{"01920x1080"});
    EXPECT_EQ(h.text("xx"), c.w);
    EXPECT_EQ(h.text("osInfo"), log);
  }
  h.alerts.alerts.clear();
  add("1920", "10800");
  EXPECT_TRUE(h.alerts.alerts.empty());
  EXPECT_EQ(h.text("osInfo"), expectedRendering({"01920x1080", "1920x10800"}));
}

TEST_F(ListEditing, RemovingAMiddleEntryKeepsTheOthersInOrder) {
  // Four entries, so that moving the last one into the gap would show.
  addAll({"1920x1080", "2560x1440", "3840x2160", "1280x720"});

  EXPECT_EQ(remove("2560", "1440"), "");

  EXPECT_EQ(h.state.scernList, (Strings{"1920x1080", "3840x2160", "1280x720"}));
  EXPECT_EQ(h.text("xx"), "");
  EXPECT_EQ(h.text("yy"), "");
  EXPECT_EQ(h.text("osInfo"), expectedRendering({"1920x1080", "3840x2160", "1280x720"}));
  EXPECT_TRUE(h.alerts.alerts.empty());
}

TEST_F(ListEditing, RemovingTheOnlyEntryLeavesTheEmptyFrame) {
  addAll({"1920x1080"});

  remove("1920", "1080");

  EXPECT_TRUE(h.state.scernList.empty());
  EXPECT_EQ(h.text("xx"), "");
  EXPECT_EQ(h.text("yy"), "");
  EXPECT_EQ(h.text("osInfo"), expectedRendering({}));
}

TEST_F(ListEditing, RemovingAnUnlistedResolutionOnlyClearsTheFieldsAndTellsStdout) {
  addAll({"1920x1080"});
  const std::string log = h.text("osInfo");

  for (const auto& [w, hgt] : std::vector<std::pair<std::string, std::string>>{
           {"1280", "720"}, {"01920", "1080"}, {"4294967296", "1"}}) {
    EXPECT_EQ(remove(w, hgt), kNotListedLine) << w << "x" << hgt;
    EXPECT_EQ(h.text("xx"), "");
    EXPECT_EQ(h.text("yy"), "");
  }
  EXPECT_EQ(h.state.scernList, Strings{"1920x1080"});
  EXPECT_EQ(h.text("osInfo"), log);
  EXPECT_TRUE(h.alerts.alerts.empty());
}

TEST_F(ListEditing, RemovingFromAnEmptyListDoesNotDrawTheList) {
  const std::string layoutText = h.text("osInfo");

  EXPECT_EQ(remove("1920", "1080"), kNotListedLine);

  EXPECT_EQ(h.text("osInfo"), layoutText);
  EXPECT_FALSE(logReadOnly());
  EXPECT_TRUE(stepsPictureShown());
}

TEST_F(ListEditing, TheWindowsButtonsRunTheActions) {
  h.setText("xx", "1920");
  h.setText("yy", "1080");
  h.find<QAbstractButton>("addScernBtn")->click();
  EXPECT_EQ(h.state.scernList, Strings{"1920x1080"});

  h.setText("xx", "1920");
  h.setText("yy", "1080");
  h.diagnostics.str("");
  h.find<QAbstractButton>("delScernBtn")->click();
  EXPECT_EQ(h.diagnostics.str(), "");
  EXPECT_TRUE(h.state.scernList.empty());
}

}  // namespace
}  // namespace crispen::testkit
