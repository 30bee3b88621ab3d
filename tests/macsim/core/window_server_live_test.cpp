// macsim's window server while the Mac runs, on a disk of the test's own:
// the IDs it hands out, `set`, a trial and its lock, the permanent mode
// through a restart, `simulate` with each after-wake mode, what
// system_profiler reports, and the host's after-wake key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "macsim_test_util.h"
#include "support/core_support.h"
#include "system_profiler.h"
#include "window_server.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
using macsim::LiveDisplay;
using macsim::LiveMode;
using macsim::PixelSize;

// An LG 4K with an override offering 1920x1080 and 2560x1440 HiDPI, and an
// ultrawide without one, on 15.1: HiDPI modes there run at 60 Hz.
const std::string kHost =
    "product-version = 15.1\narchitecture = apple-silicon\n"
    "display = apple-silicon manufacturer=GSM product=0x5b10 name=\"LG 4K\" native=3840x2160 "
    "refresh=120 serial=7\n"
    "display = apple-silicon manufacturer=GSM product=0x7750 name=\"LG HDR WQHD\" "
    "native=3440x1440 refresh=100 serial=20221101\n";

const char* kOverride =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>DisplayPixelDimensions</key>\n\t<data>AAAPAAAACHA=</data>\n"
    "\t<key>scale-resolutions</key>\n\t<array>\n"
    "\t\t<data>AAAPAAAACHAAAAABACAAAA==</data>\n\t\t<data>AAAUAAAAC0AAAAABACAAAA==</data>\n"
    "\t</array>\n</dict>\n</plist>\n";

class LiveWindowServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto h = macsim::parseHost(kHost, ".", &error);
    ASSERT_TRUE(h) << error;
    host_ = *h;
    root_ = folder_.path();
    fs::create_directories(root_ + macsim::kLiveDir);
    const fs::path override = root_ + std::string(macsim::kLibraryOverrides) +
                              "/DisplayVendorID-1e6d/DisplayProductID-5b10";
    fs::create_directories(override.parent_path());
    std::ofstream(override) << kOverride;
    boot();
  }
  // A start: the window server boots from the disk.
  void boot() {
    fs::create_directories(root_ + "/etc/macsim");
    std::ofstream(root_ + macsim::kModesPath)
        << macsim::formatModes(host_, macsim::bootWindowServer(host_, macsim::diskReader(root_)));
  }
  std::vector<LiveDisplay> live() const {
    return macsim::liveDisplays(host_, macsim::bootWindowServer(host_, macsim::diskReader(root_)),
                                root_);
  }
  // The ID of the first display's mode that looks like w x h, HiDPI or not.
  std::string modeOf(unsigned w, unsigned h, bool hidpi) const {
    const std::vector<LiveDisplay> now = live();
    for (const LiveMode& m : now[0].modes) {
      if (m.mode.looksLike == PixelSize{w, h} && m.mode.hidpi() == hidpi) {
        return std::to_string(m.id);
      }
    }
    ADD_FAILURE() << "no mode " << w << "x" << h;
    return "0";
  }
  std::string first() const { return std::to_string(live()[0].id); }
  std::string events() const { return readFile(root_ + macsim::kLiveEventsPath); }
  PixelSize currentLooks(std::size_t i = 0) const { return live()[i].current.mode.looksLike; }

  ScratchFolder folder_;
  std::string root_;
  macsim::Host host_;
};

TEST_F(LiveWindowServer, IdsAreOpaqueStableAndTellTwinsApart) {
  const std::vector<LiveDisplay> a = live();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NE(a[0].id, a[1].id);
  EXPECT_EQ(macsim::displayIds(host_), macsim::displayIds(host_));
  for (const LiveDisplay& d : a) {
    EXPECT_GE(d.id, 0x40000000u);
    for (std::size_t i = 0; i < d.modes.size(); ++i) {
      EXPECT_GE(d.modes[i].id, 0x40000000u);
      for (std::size_t k = 0; k < i; ++k) EXPECT_NE(d.modes[i].id, d.modes[k].id);
    }
  }
  // The refresh rate is part of the mode: HiDPI at 60 Hz, native at 120.
  EXPECT_EQ(a[0].modes.front().refresh, 120u);
  EXPECT_EQ(a[0].modes.back().refresh, 60u);
  // Two units of one model with one serial.
  macsim::Host twins = host_;
  twins.displays[1] = twins.displays[0];
  const auto ids = macsim::displayIds(twins);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(ids[0], a[0].id);
}

TEST_F(LiveWindowServer, SetSwitchesForGoodAndRefusesWhatIsNotThere) {
  const std::string hidpi = modeOf(1920, 1080, true);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{first(), "12345"}, 1, "offers no mode 12345"},
      {{"12345", hidpi}, 1, "no display 12345"},
      {{first()}, 1, "usage"},
      {{first(), hidpi, "extra"}, 1, "usage"},
      {{"-1", hidpi}, 1, "no display -1"},
      {{std::to_string(live()[1].id), hidpi}, 1, "offers no mode"},
      {{first(), hidpi}, 0, ""},
  };
  for (const Case& c : cases) {
    const macsim::ToolRun r = macsim::windowServerSet(host_, root_, c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(currentLooks(), (PixelSize{1920, 1080}));
  EXPECT_EQ(live()[0].current.refresh, 60u);
  EXPECT_EQ(currentLooks(1), (PixelSize{3440, 1440}));
  EXPECT_EQ(events(), "mode " + first() + " " + hidpi + "\n");
  // Once more: no change, no event.
  EXPECT_EQ(macsim::windowServerSet(host_, root_, {first(), hidpi}).status, 0);
  EXPECT_EQ(events(), "mode " + first() + " " + hidpi + "\n");
}

TEST_F(LiveWindowServer, APermanentModeSurvivesARestartWhileItIsOffered) {
  ASSERT_EQ(macsim::windowServerSet(host_, root_, {first(), modeOf(2560, 1440, true)}).status, 0);
  boot();
  auto modes = macsim::parseModes(readFile(root_ + macsim::kModesPath));
  ASSERT_TRUE(modes);
  EXPECT_EQ((*modes)[0].current.looksLike, (PixelSize{2560, 1440}));
  EXPECT_EQ((*modes)[0].refresh, 60u);
  // The override gone: the mode is not offered, the display runs native.
  fs::remove_all(root_ + "/Library/Displays");
  boot();
  modes = macsim::parseModes(readFile(root_ + macsim::kModesPath));
  ASSERT_TRUE(modes);
  EXPECT_EQ((*modes)[0].current.looksLike, (PixelSize{3840, 2160}));
  EXPECT_EQ((*modes)[0].refresh, 120u);
}

TEST_F(LiveWindowServer, ATrialRunsWhileItsLockIsHeldAndEndsKeptOrReverted) {
  const std::string hidpi = modeOf(1920, 1080, true);
  const std::string native = std::to_string(live()[0].modes.front().id);
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "reverted");
    macsim::ToolRun run;
    auto trial = macsim::RunningTrial::start(host_, root_, {first(), hidpi}, run);
    ASSERT_TRUE(trial) << run.err;
    EXPECT_EQ(run.out, "switched\n");
    EXPECT_EQ(currentLooks(), (PixelSize{1920, 1080}));
    // system_profiler reports the mode in use, in both layouts.
    const auto modes =
        macsim::liveModes(host_, macsim::bootWindowServer(host_, macsim::diskReader(root_)), root_);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"SPDisplaysDataType"},
          std::vector<std::string>{"SPDisplaysDataType", "-json"}}) {
      const std::string out = macsim::runSystemProfiler(args, host_, modes).out;
      EXPECT_NE(out.find("1920 x 1080 @ 60.00Hz"), std::string::npos) << out;
      EXPECT_NE(out.find("3840 x 2160"), std::string::npos) << out;
    }
    macsim::ToolRun second;
    EXPECT_FALSE(macsim::RunningTrial::start(host_, root_, {first(), hidpi}, second));
    EXPECT_NE(second.err.find("a trial is running"), std::string::npos);
    if (keep) {
      trial->keep();
    } else {
      trial.reset();
    }
    EXPECT_EQ(currentLooks(), keep ? (PixelSize{1920, 1080}) : (PixelSize{3840, 2160}));
    EXPECT_FALSE(fs::exists(root_ + std::string(macsim::kLiveDir) + "/trial-" + first()));
  }
  EXPECT_EQ(events(), "mode " + first() + " " + hidpi + "\nmode " + first() + " " + native +
                          "\nmode " + first() + " " + hidpi + "\n");
}

TEST_F(LiveWindowServer, ALockFileNobodyHoldsIsNoTrial) {
  // What a trial whose process was killed leaves behind.
  std::ofstream(root_ + std::string(macsim::kLiveDir) + "/trial-" + first())
      << "set " << first() << " 1920x1080 3840x2160 60\n";
  EXPECT_EQ(currentLooks(), (PixelSize{3840, 2160}));
  macsim::ToolRun run;
  auto trial = macsim::RunningTrial::start(host_, root_, {first(), modeOf(2560, 1440, true)}, run);
  ASSERT_TRUE(trial) << run.err;
  EXPECT_EQ(currentLooks(), (PixelSize{2560, 1440}));
}

TEST_F(LiveWindowServer, AWakeBringsEachDisplayBackInItsAfterWakeMode) {
  struct Case {
    const char* what;
    bool same;
    std::optional<PixelSize> looksLike;
    PixelSize expected;
  };
  const std::vector<Case> cases = {
      {"native by default", false, std::nullopt, {3840, 2160}},
      {"same", true, std::nullopt, {1920, 1080}},
      {"a HiDPI size offered", false, PixelSize{2560, 1440}, {2560, 1440}},
      {"a size not offered: native", false, PixelSize{1600, 900}, {3840, 2160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.displays[0].afterWakeSame = c.same;
    host_.displays[0].afterWakeLooksLike = c.looksLike;
    ASSERT_EQ(macsim::windowServerSet(host_, root_, {first(), modeOf(1920, 1080, true)}).status, 0);
    const std::string before = events();
    const macsim::ToolRun r = macsim::windowServerSimulate(host_, root_, {"wake"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(currentLooks(), c.expected);
    EXPECT_EQ(currentLooks(1), (PixelSize{3440, 1440}));
    std::string expected = "removed " + first() + "\nadded " + first() + "\n";
    if (!(c.expected == PixelSize{1920, 1080})) {
      expected += "mode " + first() + " " + std::to_string(live()[0].current.id) + "\n";
    }
    const std::string second = std::to_string(live()[1].id);
    expected += "removed " + second + "\nadded " + second + "\n";
    EXPECT_EQ(events().substr(before.size()), expected);
  }
  // One display, and what is refused.
  const std::string before = events();
  EXPECT_EQ(macsim::windowServerSimulate(host_, root_, {"reconnect", first()}).status, 0);
  EXPECT_EQ(events().substr(before.size()).find("removed " + std::to_string(live()[1].id)),
            std::string::npos);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {}, {"sleep"}, {"wake", "12345"}, {"wake", first(), "x"}}) {
    EXPECT_EQ(macsim::windowServerSimulate(host_, root_, bad).status, 1);
  }
}

TEST(HostAfterWake, TheKeyReadsWritesBackAndIsRefusedOutOfPlace) {
  const std::string display =
      "display = apple-silicon manufacturer=GSM product=1 native=1920x1080\n";
  struct Case {
    std::string text;
    bool same;
    std::optional<PixelSize> looksLike;
  };
  for (const Case& c : std::vector<Case>{
           {display, false, std::nullopt},
           {display + "after-wake = native\n", false, std::nullopt},
           {display + "after-wake = same\n", true, std::nullopt},
           {display + "afterWake = looks-like 960x540\n", false, PixelSize{960, 540}}}) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto h = macsim::parseHost("architecture = apple-silicon\n" + c.text, ".", &error);
    ASSERT_TRUE(h) << error;
    EXPECT_EQ(h->displays[0].afterWakeSame, c.same);
    EXPECT_EQ(h->displays[0].afterWakeLooksLike.has_value(), c.looksLike.has_value());
    const auto back = macsim::parseHost(macsim::formatHost(*h), ".", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->displays[0].afterWakeSame, c.same);
    if (c.looksLike) {
      ASSERT_TRUE(back->displays[0].afterWakeLooksLike);
      EXPECT_EQ(*back->displays[0].afterWakeLooksLike, *c.looksLike);
    }
  }
  for (const std::string& bad :
       {std::string("after-wake = native\n") + display, display + "after-wake = sideways\n",
        display + "after-wake = same\nafter-wake = native\n"}) {
    std::string error;
    EXPECT_FALSE(macsim::parseHost("architecture = apple-silicon\n" + bad, ".", &error)) << bad;
    EXPECT_NE(error.find("after-wake"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace crispen::testkit
