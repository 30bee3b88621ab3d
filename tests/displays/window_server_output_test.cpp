// The reader of the window-server tool's answers: `windowserver list` of
// every shipped host (macsim's own tool code makes it, with a HiDPI mode
// added where the display draws one), malformed listings, and the lines of
// `windowserver watch`.
#include "displays/window_server_output.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host.h"
#include "window_server.h"

namespace crispen::displays {
namespace {

namespace fs = std::filesystem;

TEST(WindowServerList, EveryShippedHostsListingReadsAsItsDisplaysAndModes) {
  int hosts = 0;
  for (const auto& e : fs::directory_iterator(MACSIM_HOSTS)) {
    if (e.path().extension() != ".host") continue;
    SCOPED_TRACE(e.path().filename().string());
    std::string error;
    const auto host = macsim::loadHost(e.path().string(), &error);
    ASSERT_TRUE(host) << error;
    ++hosts;
    auto boot = macsim::bootWindowServer(*host, macsim::diskReader("/nonexistent"));
    // A HiDPI mode half the native size, as an override would add it, in
    // use on the first display.
    for (std::size_t i = 0; i < boot.size(); ++i) {
      const macsim::PixelSize n = boot[i].offered.front().backing;
      boot[i].offered.push_back({{n.width / 2, n.height / 2}, n});
      if (i == 0) boot[i].current = boot[i].offered.back();
    }
    const std::vector<macsim::LiveDisplay> live = macsim::liveDisplays(*host, boot, "/nonexistent");
    const WindowServer::Listing read = parseWindowServerList(macsim::listJson(live));
    ASSERT_FALSE(read.error) << read.error->message;
    ASSERT_EQ(read.displays.size(), host->displays.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
      const OnlineDisplay& d = read.displays[i];
      EXPECT_EQ(d.id, live[i].id);
      EXPECT_GT(d.id, 0xffffu) << "IDs are opaque, not small";
      EXPECT_EQ(d.vendor, macsim::overrideVendor(host->displays[i]));
      EXPECT_EQ(d.product, macsim::overrideProduct(host->displays[i]));
      EXPECT_EQ(d.serial, live[i].serial);
      EXPECT_EQ(d.builtIn, host->displays[i].builtin);
      ASSERT_EQ(d.modes.size(), boot[i].offered.size());
      ASSERT_NE(d.current(), nullptr);
      EXPECT_EQ(d.current()->hidpi(), i == 0);
      EXPECT_TRUE(d.modes.front().native);
      EXPECT_FALSE(d.modes.back().native);
      EXPECT_TRUE(d.modes.back().hidpi());
      EXPECT_EQ(d.modes.back().width * 2, d.modes.back().pixelWidth);
      EXPECT_EQ(d.modes.front().refreshHz, static_cast<double>(host->displays[i].refresh));
    }
  }
  EXPECT_GE(hosts, 10);
}

TEST(WindowServerList, ReadsEveryFieldIgnoresOtherKeysAndTakesLargeIds) {
  const WindowServer::Listing read = parseWindowServerList(
      R"({"displays":[{"id":18446744073709551615,"vendor":7789,"product":23312,"serial":4294967295,
        "builtin":true,"current":5,"name":"LG","modes":[
        {"id":5,"width":1920,"height":1080,"pixelWidth":3840,"pixelHeight":2160,"refresh":59.94,
         "native":false,"depth":8},
        {"id":6,"width":3840,"height":2160,"pixelWidth":3840,"pixelHeight":2160,"refresh":0,
         "native":true}]}],"version":2})");
  ASSERT_FALSE(read.error) << read.error->message;
  ASSERT_EQ(read.displays.size(), 1u);
  const OnlineDisplay& d = read.displays[0];
  EXPECT_EQ(d.id, 18446744073709551615ull);
  EXPECT_EQ(d.vendor, 7789u);
  EXPECT_EQ(d.product, 23312u);
  EXPECT_EQ(d.serial, 4294967295u);
  EXPECT_TRUE(d.builtIn);
  ASSERT_EQ(d.modes.size(), 2u);
  EXPECT_EQ(d.modes[0], (DisplayMode{5, 1920, 1080, 3840, 2160, 59.94, false}));
  EXPECT_EQ(d.modes[1], (DisplayMode{6, 3840, 2160, 3840, 2160, 0, true}));
  EXPECT_EQ(d.current(), &d.modes[0]);
  EXPECT_FALSE(parseWindowServerList(R"({"displays":[]})").error);
}

TEST(WindowServerList, MalformedListingsAreErrorsWithNoDisplays) {
  const std::string mode =
      R"("id":5,"width":1920,"height":1080,"pixelWidth":3840,"pixelHeight":2160,"refresh":60,"native":false)";
  const auto listing = [](const std::string& display) {
    return "{\"displays\":[{" + display + "}]}";
  };
  const std::string display =
      R"("id":1,"vendor":1,"product":2,"serial":0,"builtin":false,"current":5,"modes":)";
  const std::vector<std::string> cases = {
      "",
      "not json",
      "[]",
      R"({"displays":{}})",
      R"({"shown":[]})",
      R"({"displays":[1]})",
      R"({"displays":[{"id":1}]})",
      listing(display + "[{" + mode + "}"),                               // cut short
      listing(display + "{}"),                                            // modes not an array
      listing(display + "[{" + mode + "},{" + mode + "}]"),               // one mode ID twice
      listing(display + "[{" + mode.substr(7) + "}]"),                    // a mode without its ID
      listing(display + "[{\"id\":-5" + mode.substr(6) + "}]"),           // a negative ID
      listing(display + "[{\"id\":\"5\"" + mode.substr(6) + "}]"),        // an ID in quotes
      listing(display + "[{\"id\":5.5" + mode.substr(6) + "}]"),          // not an integer
      listing(display + "[{" + mode.substr(0, mode.size() - 7) + "0}]"),  // native not a bool
      listing(std::string(R"("id":1,"vendor":4294967296,"product":2,"serial":0,)") +
              R"("builtin":false,"current":5,"modes":[])"),  // vendor past 32 bits
      listing(std::string(R"("id":1,"vendor":1,"product":2,"serial":0,"builtin":"no",)") +
              R"("current":5,"modes":[])"),
      listing(R"("id":1,"vendor":1,"product":2,"serial":0,"builtin":false,"modes":[])"),
      listing(display + R"([{"id":5,"width":0,"height":1080,"pixelWidth":3840,)" +
              R"("pixelHeight":2160,"refresh":60,"native":false}])"),
      listing(display + R"([{"id":5,"width":1920,"height":1080,"pixelWidth":3840,)" +
              R"("pixelHeight":2160,"refresh":-1,"native":false}])"),
      listing(display + R"([{"id":5,"width":1920,"height":1080,"pixelWidth":3840,)" +
              R"("pixelHeight":2160,"refresh":null,"native":false}])"),
      "{\"displays\":[{" + display + "[]},{" + display + "[]}]}",  // one display ID twice
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const WindowServer::Listing read = parseWindowServerList(text);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->kind, ModeError::Kind::failed);
    EXPECT_FALSE(read.error->message.empty());
    EXPECT_TRUE(read.displays.empty());
  }
  // The well-formed twin of those cases reads.
  EXPECT_FALSE(parseWindowServerList(listing(display + "[{" + mode + "}]")).error);
}

TEST(WindowServerEvents, WatchLinesAndWhatIsNotOne) {
  using K = DisplayEvent::Kind;
  const std::vector<std::pair<std::string, std::optional<DisplayEvent>>> cases = {
      {"added 1213786922", DisplayEvent{K::added, 1213786922, 0}},
      {"removed 7", DisplayEvent{K::removed, 7, 0}},
      {"mode 1213786922 2024210712", DisplayEvent{K::modeChanged, 1213786922, 2024210712}},
      {"mode 18446744073709551615 1", DisplayEvent{K::modeChanged, 18446744073709551615ull, 1}},
      {"mode 18446744073709551616 1", std::nullopt},  // past 64 bits
      {"mode 1", std::nullopt},
      {"added", std::nullopt},
      {"added 1 2", std::nullopt},
      {"added  1", std::nullopt},
      {"added 1 ", std::nullopt},
      {"added -1", std::nullopt},
      {"added 0x10", std::nullopt},
      {"moved 1", std::nullopt},
      {"", std::nullopt},
      {"Added 1", std::nullopt},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(parseDisplayEventLine(line), expected) << line;
  }
}

}  // namespace
}  // namespace crispen::displays
