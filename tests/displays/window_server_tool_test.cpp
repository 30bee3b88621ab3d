// The seam over the window-server tool, against a stand-in script that
// answers as the tool's contract says and logs what it was asked: the
// listing, a switch and its refusals, a trial kept, reverted and dropped,
// and a watch.
#include "displays/window_server_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/core_support.h"

namespace crispen::displays {
namespace {

using namespace std::chrono_literals;

constexpr const char* kListing =
    R"({"displays":[{"id":1090519041,"vendor":7789,"product":23312,"serial":0,"builtin":false,)"
    R"("current":5,"modes":[)"
    R"({"id":5,"width":3840,"height":2160,"pixelWidth":3840,"pixelHeight":2160,"refresh":60,"native":true},)"
    R"({"id":6,"width":1920,"height":1080,"pixelWidth":3840,"pixelHeight":2160,"refresh":60,"native":false}]}]})";

// Logs each call and each answer to `calls` beside it; `list` prints the
// file `listing` and exits with the status in `list-status`.
constexpr const char* kTool = R"sh(#!/bin/bash
here=$(dirname "$0")
echo "$*" >> "$here/calls"
case "$1" in
  list) cat "$here/listing"; exit "$(cat "$here/list-status" 2>/dev/null || echo 0)";;
  set) [ "$2" = 1090519041 ] && [ "$3" = 6 ] && exit 0
       echo "windowserver: cannot switch $2 to $3" >&2; exit 1;;
  try) [ "$2" = 1090519041 ] || { echo "windowserver: no display $2" >&2; exit 1; }
       echo switched
       if read -r line && [ "$line" = keep ]; then echo kept >> "$here/calls"; echo kept
       else echo reverted >> "$here/calls"; echo reverted; fi;;
  watch) echo "added 1090519041"; echo "a later tool's line"; echo "mode 1090519041 6"
         read -r line; echo "watch ended" >> "$here/calls";;
  *) exit 2;;
esac
)sh";

class ToolSeam : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = folder_.path() + "/windowserver";
    testkit::writeFile(tool_, kTool);
    ASSERT_EQ(::chmod(tool_.c_str(), 0755), 0);
    testkit::writeFile(folder_.path() + "/listing", kListing);
    server_ = toolWindowServer(tool_);
  }
  std::string calls() const { return testkit::readFile(folder_.path() + "/calls"); }

  testkit::ScratchFolder folder_;
  std::string tool_;
  std::unique_ptr<WindowServer> server_;
};

TEST_F(ToolSeam, ListsAndReportsAToolThatFailsOrAnswersNonsense) {
  WindowServer::Listing l = server_->list();
  ASSERT_FALSE(l.error) << l.error->message;
  ASSERT_EQ(l.displays.size(), 1u);
  EXPECT_EQ(l.displays[0].current()->id, 5u);

  testkit::writeFile(folder_.path() + "/listing", "{\"displays\":");
  l = server_->list();
  ASSERT_TRUE(l.error);
  EXPECT_EQ(l.error->kind, ModeError::Kind::failed);

  testkit::writeFile(folder_.path() + "/listing", kListing);
  testkit::writeFile(folder_.path() + "/list-status", "3");
  l = server_->list();
  ASSERT_TRUE(l.error);
  EXPECT_TRUE(l.displays.empty());

  const WindowServer::Listing missing = toolWindowServer(folder_.path() + "/none")->list();
  ASSERT_TRUE(missing.error);
  EXPECT_NE(missing.error->message.find("cannot run"), std::string::npos);
}

TEST_F(ToolSeam, SetSwitchesAndARefusalSaysWhichIdWasWrong) {
  EXPECT_FALSE(server_->set(1090519041, 6));
  const ModeResult badMode = server_->set(1090519041, 7);
  ASSERT_TRUE(badMode);
  EXPECT_EQ(badMode->kind, ModeError::Kind::unknownMode);
  EXPECT_NE(badMode->message.find("cannot switch 1090519041 to 7"), std::string::npos);
  const ModeResult badDisplay = server_->set(2, 6);
  ASSERT_TRUE(badDisplay);
  EXPECT_EQ(badDisplay->kind, ModeError::Kind::unknownDisplay);
  // Offered, and refused all the same.
  const ModeResult refused = server_->set(1090519041, 5);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, ModeError::Kind::failed);
}

TEST_F(ToolSeam, ATrialIsKeptRevertedOrRevertedByBeingDropped) {
  ModeError error;
  std::unique_ptr<Trial> kept = server_->tryMode(1090519041, 6, error);
  ASSERT_TRUE(kept) << error.message;
  EXPECT_FALSE(kept->keep());
  EXPECT_TRUE(kept->keep()) << "a trial ends once";
  EXPECT_TRUE(kept->revert());

  std::unique_ptr<Trial> reverted = server_->tryMode(1090519041, 6, error);
  ASSERT_TRUE(reverted);
  EXPECT_FALSE(reverted->revert());

  std::unique_ptr<Trial> dropped = server_->tryMode(1090519041, 6, error);
  ASSERT_TRUE(dropped);
  dropped.reset();
  EXPECT_EQ(calls(),
            "try 1090519041 6\nkept\ntry 1090519041 6\nreverted\n"
            "try 1090519041 6\nreverted\n");

  EXPECT_FALSE(server_->tryMode(3, 6, error));
  EXPECT_EQ(error.kind, ModeError::Kind::unknownDisplay);
  EXPECT_NE(error.message.find("no display 3"), std::string::npos);
}

TEST_F(ToolSeam, AWatchReportsTheEventsInOrderAndEndsWithItsInput) {
  ModeError error;
  std::unique_ptr<Watch> watch = server_->watch(error);
  ASSERT_TRUE(watch) << error.message;
  bool ended = true;
  EXPECT_EQ(watch->next(5s, ended), (DisplayEvent{DisplayEvent::Kind::added, 1090519041, 0}));
  EXPECT_FALSE(ended);
  EXPECT_EQ(watch->next(5s, ended), (DisplayEvent{DisplayEvent::Kind::modeChanged, 1090519041, 6}));
  EXPECT_FALSE(watch->next(50ms, ended));
  EXPECT_FALSE(ended);
  watch.reset();
  EXPECT_EQ(calls(), "watch\nwatch ended\n");

  // A watcher that dies ends the watch.
  testkit::writeFile(tool_, "#!/bin/bash\necho 'removed 9'\n");
  watch = server_->watch(error);
  ASSERT_TRUE(watch);
  EXPECT_EQ(watch->next(5s, ended), (DisplayEvent{DisplayEvent::Kind::removed, 9, 0}));
  EXPECT_FALSE(watch->next(5s, ended));
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace crispen::displays
