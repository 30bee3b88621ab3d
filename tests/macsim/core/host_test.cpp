// Host descriptions: the shipped ones and mistakes in them.
#include "host.h"

#include <gtest/gtest.h>

#include <fstream>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

using macsim::Host;

TEST(HostDescription, ParsesShippedHostsAndReportsMistakesByLine) {
  for (const char* name :
       {"default", "catalina", "sip-enabled", "two-displays", "no-display", "bigsur-intel",
        "mojave-two", "sonoma", "sequoia", "tahoe", "sequoia-m1"}) {
    std::string error;
    const auto h = macsim::loadHost(std::string(MACSIM_HOSTS) + "/" + name + ".host", &error);
    ASSERT_TRUE(h) << error;
    for (const auto& d : h->displays) {
      if (!d.appleSilicon || !d.edidPath.empty()) {
        EXPECT_TRUE(fs::is_regular_file(d.edidPath)) << d.edidPath;
      }
    }
    // What the launcher hands to the tools reads back the same.
    const auto again = macsim::parseHost(macsim::formatHost(*h), "/", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(macsim::formatHost(*again), macsim::formatHost(*h));
  }
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"sip = off\n", "line 1: sip"},
      {"# c\n\nhostname = a b\n", "line 3: hostname"},
      {"display = x.bin\n", "line 1: display"},
      {"display = x.bin deep\n", "line 1: display"},
      {"display = x.bin 99\n", "line 1: display"},
      {"colour = red\n", "line 1: unknown key"},
      {"authorization\n", "line 1: expected"},
      {"architecture = arm\n", "line 1: architecture"},
      {"authorization = allow,maybe\n", "line 1: authorization"},
      {"authorization = allow,\n", "line 1: authorization"},
      {"registry-size = 3G\n", "line 1: registry-size"},
      {"registry-size = 65M\n", "line 1: registry-size"},
      {"tmp = tiny\n", "line 1: tmp"},
      {"system-volume = glued\n", "line 1: system-volume"},
      {"library-overrides-folder = gone\n", "line 1: library-overrides-folder"},
      {"file = /etc/passwd text=x\n", "line 1: file"},
      {"file = /Library/x mode=9 text=x\n", "line 1: file"},
      {"file = /Library/x\n", "line 1: file"},
      {"file = /Library/x content=no-such-file\n", "line 1: file"},
      {"display = x.bin 8 colour=red\n", "line 1: display"},
      {"display = x.bin 8 serial=-1\n", "line 1: display"},
      // An Apple Silicon display on an Intel Mac, and the other way round,
      // reported at the display's line wherever the architecture is said.
      {"\ndisplay = apple-silicon manufacturer=APP product=1 native=10x10\n", "line 2: display"},
      {"display = x.bin 8\narchitecture = apple-silicon\n", "line 1: display"},
      {"architecture = apple-silicon\ndisplay = apple-silicon product=1 native=10x10\n",
       "line 2: display"},
      {"architecture = apple-silicon\ndisplay = apple-silicon manufacturer=apple "
       "product=1 native=10x10\n",
       "line 2: display: manufacturer"},
      {"architecture = apple-silicon\ndisplay = apple-silicon manufacturer=APP "
       "product=0x10000 native=10x10\n",
       "line 2: display: product"},
      {"architecture = apple-silicon\ndisplay = apple-silicon manufacturer=APP "
       "product=1 native=10\n",
       "line 2: display: native"},
      {"architecture = apple-silicon\ndisplay = apple-silicon edid=none.bin\n", "line 2: display"},
      {"architecture = apple-silicon\ndisplay = apple-silicon name=\"open\n", "line 2: display"},
      {"architecture = apple-silicon\ndisplay = apple-silicon size=1\n",
       "line 2: display: unknown attribute"},
      {"chip-limit = 6144\n", "line 1: chip-limit: only an Apple Silicon"},
      {"architecture = apple-silicon\nchip-limit = wide\n", "line 2: chip-limit"},
      {"architecture = apple-silicon\nchip-limit = 6720,\n", "line 2: chip-limit"},
      {"architecture = apple-silicon\nchip-limit = 0\n", "line 2: chip-limit"},
      {"mode = native\n", "line 1: mode: belongs after"},
      {"display = x.bin 8\nmode = looks-like 1920\n", "line 2: mode: native or"},
      {"display = x.bin 8\nmode = 1920x1080\n", "line 2: mode: native or"},
      {"display = x.bin 8\nmode = native\nmode = native\n", "line 3: mode: given twice"}};
  for (const auto& b : bad) {
    std::string error;
    EXPECT_FALSE(macsim::parseHost(b.text, "/", &error)) << b.text;
    EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
  }
}

TEST(HostDescription, AppleSiliconDisplaysFromAttributesOrFromAnEdid) {
  const std::string text =
      "architecture = apple-silicon\n"
      "display = apple-silicon builtin=yes manufacturer=APP product=0xa050 "
      "name=\"Color LCD\" native=3024x1964 refresh=120 serial=0\n"
      "display = apple-silicon manufacturer=GBT product=10240 native=3840x2160  # a comment\n"
      "display = apple-silicon edid=SAM-7256-384.bin\n"
      "display = apple-silicon edid=SAM-7256-384.bin product=0x1234 legacy-id=0x0abc "
      "name=\"Renamed \\\"G8\\\"\" native=1920x1080 serial=7\n";
  std::string error;
  const auto h = macsim::parseHost(text, std::string(CRISPEN_FIXTURES) + "/edid", &error);
  ASSERT_TRUE(h) << error;
  ASSERT_EQ(h->displays.size(), 4u);
  const auto& panel = h->displays[0];
  EXPECT_TRUE(panel.builtin);
  EXPECT_EQ(panel.manufacturer, "APP");
  EXPECT_EQ(panel.product, 0xa050u);
  EXPECT_EQ(panel.legacyId, 0x610u);  // APP's EDID number
  EXPECT_EQ(panel.name, "Color LCD");
  EXPECT_EQ(panel.nativeWidth, 3024u);
  EXPECT_EQ(panel.nativeHeight, 1964u);
  EXPECT_EQ(panel.refresh, 120u);
  const auto& gbt = h->displays[1];
  EXPECT_FALSE(gbt.builtin);
  EXPECT_EQ(gbt.legacyId, 7252u);  // 0x1c54, as the reports show it
  EXPECT_EQ(gbt.refresh, 60u);
  const auto& sam = h->displays[2];  // everything from the EDID
  EXPECT_EQ(sam.manufacturer, "SAM");
  EXPECT_EQ(sam.product, 0x7256u);
  EXPECT_EQ(sam.legacyId, 0x4c2du);
  EXPECT_EQ(sam.name, "Odyssey G8");
  EXPECT_EQ(sam.nativeWidth, 3840u);
  EXPECT_EQ(sam.nativeHeight, 2160u);
  const auto& given = h->displays[3];  // what is given wins over the EDID
  EXPECT_EQ(given.product, 0x1234u);
  EXPECT_EQ(given.legacyId, 0xabcu);
  EXPECT_EQ(given.name, "Renamed \"G8\"");
  EXPECT_EQ(given.nativeWidth, 1920u);
  EXPECT_EQ(given.serial, 7u);
  // The launcher's resolved description reads back to the same displays.
  const auto again = macsim::parseHost(macsim::formatHost(*h), "/", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(macsim::formatHost(*again), macsim::formatHost(*h));
}

TEST(HostDescription, ChipLimitsAndChosenModesPerDisplayReadBack) {
  std::string error;
  const auto h = macsim::parseHost(
      "architecture = apple-silicon\nchip-limit = 6720, 7680,7680,7680\n"
      "display = apple-silicon manufacturer=GBT product=1 native=3840x2160\n"
      "mode = looks-like 1920x1080  # chosen in System Settings\n"
      "display = apple-silicon manufacturer=GBT product=2 native=2560x1440\n"
      "display = apple-silicon manufacturer=GBT product=3 native=2560x1440\nmode = native\n",
      "/", &error);
  ASSERT_TRUE(h) << error;
  ASSERT_TRUE(h->chipLimit);
  EXPECT_TRUE(h->chipLimit->perPipe);
  EXPECT_EQ(h->chipLimit->widths, (std::vector<unsigned>{6720, 7680, 7680, 7680}));
  EXPECT_EQ(h->chipLimit->externalWidth(), 6720u);
  EXPECT_EQ(h->displays[0].chosenLooksLike, (macsim::PixelSize{1920, 1080}));
  EXPECT_FALSE(h->displays[1].chosenLooksLike);
  EXPECT_FALSE(h->displays[2].chosenLooksLike);
  const auto again = macsim::parseHost(macsim::formatHost(*h), "/", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(macsim::formatHost(*again), macsim::formatHost(*h));
  EXPECT_EQ(again->displays[0].chosenLooksLike, (macsim::PixelSize{1920, 1080}));
  const auto flat =
      macsim::parseHost("architecture = apple-silicon\nchip-limit = 6144\n", "/", &error);
  ASSERT_TRUE(flat) << error;
  EXPECT_FALSE(flat->chipLimit->perPipe);
  EXPECT_EQ(flat->chipLimit->widths, std::vector<unsigned>{6144});
}

// An Apple Silicon display whose EDID has no detailed timing: refused with
// what to give, instead of a native size of 0x0 that the resolved
// description (and every stand-in after it) would refuse.
TEST(HostDescription, AnEdidWithoutDetailedTimingNeedsTheNativeSize) {
  std::string edid = readFile(std::string(CRISPEN_FIXTURES) + "/edid/SAM-7256-384.bin");
  for (int i = 54; i < 72; ++i) edid[static_cast<std::size_t>(i)] = '\0';
  const fs::path file = freshWorkDir() / "no-timing.bin";
  std::ofstream(file, std::ios::binary) << edid;
  std::string error;
  EXPECT_FALSE(macsim::parseHost(
      "architecture = apple-silicon\ndisplay = apple-silicon edid=" + file.string() + "\n", "/",
      &error));
  EXPECT_EQ(error.rfind("line 2: display: the EDID " + file.string() +
                            " has no detailed timing; give native=WxH",
                        0),
            0u)
      << error;
  const auto h = macsim::parseHost("architecture = apple-silicon\ndisplay = apple-silicon edid=" +
                                       file.string() + " native=3840x2160\n",
                                   "/", &error);
  ASSERT_TRUE(h) << error;
  const auto again = macsim::parseHost(macsim::formatHost(*h), "/", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->displays[0].nativeWidth, 3840u);
}

TEST(HostDescription, PoliciesFilesAndSizes) {
  std::string error;
  const auto h = macsim::parseHost(
      "authorization = allow, deny ,hang\nregistry-size = 512k\ntmp = full\n"
      "library-overrides-folder = symlink\nsystem-overrides-folder = missing\n"
      "file = /Library/Displays/a/b mode=0600 text=\"one\\ntwo # not a comment\"\n"
      "file = \"/tmp/with blank\" content=DEL-4073-128.bin\n",
      std::string(CRISPEN_FIXTURES) + "/edid", &error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->authorization,
            (std::vector<macsim::Policy>{macsim::Policy::allow, macsim::Policy::deny,
                                         macsim::Policy::hang}));
  EXPECT_EQ(h->registrySize, 512u << 10);
  EXPECT_EQ(h->tmp, macsim::TmpState::full);
  EXPECT_EQ(h->libraryOverrides, macsim::FolderState::symlink);
  EXPECT_EQ(h->systemOverrides, macsim::FolderState::missing);
  ASSERT_EQ(h->files.size(), 2u);
  EXPECT_EQ(h->files[0].text, "one\ntwo # not a comment");
  EXPECT_EQ(h->files[0].mode, 0600u);
  EXPECT_EQ(h->files[1].path, "/tmp/with blank");
  EXPECT_EQ(h->files[1].mode, 0644u);
  EXPECT_EQ(h->files[1].contentPath, std::string(CRISPEN_FIXTURES) + "/edid/DEL-4073-128.bin");
  const auto again = macsim::parseHost(macsim::formatHost(*h), "/", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(macsim::formatHost(*again), macsim::formatHost(*h));
  EXPECT_EQ(Host().registrySize, 3u << 20);
}

TEST(HostDescription, TheUsersLanguagesInOrderChineseByDefault) {
  std::string error;
  EXPECT_EQ(Host().languages, std::vector<std::string>{"zh-Hans"});
  const auto h = macsim::parseHost("language = en-GB, zh-Hans\n", "/", &error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->languages, (std::vector<std::string>{"en-GB", "zh-Hans"}));
  const auto again = macsim::parseHost(macsim::formatHost(*h), "/", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->languages, h->languages);
  for (const char* bad : {"language =\n", "language = en,,zh\n", "language = \"en\"\n"}) {
    EXPECT_FALSE(macsim::parseHost(bad, "/", &error)) << bad;
    EXPECT_NE(error.find("language"), std::string::npos) << error;
  }
}

TEST(HostDescription, VersionDecidesTheSystemVolume) {
  const struct {
    const char* version;
    const char* volume;  // the system-volume key, or null
    bool readOnly, sealed;
  } cases[] = {{"10.13.6", nullptr, false, false}, {"10.14.6", nullptr, false, false},
               {"10.15.7", nullptr, true, false},  {"11.7.10", nullptr, false, true},
               {"14.5", nullptr, false, true},     {"26.0", nullptr, false, true},
               {"14.5", "writable", false, false}, {"10.14.6", "sealed", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    std::string text = std::string("product-version = ") + c.version + "\n";
    if (c.volume) text += std::string("system-volume = ") + c.volume + "\n";
    std::string error;
    const auto h = macsim::parseHost(text, "/", &error);
    ASSERT_TRUE(h) << error;
    EXPECT_EQ(h->systemStartsReadOnly(), c.readOnly);
    EXPECT_EQ(h->systemSealed(), c.sealed);
  }
}

TEST(HostDescription, TenFifteenStartsWithAReadOnlySystemVolume) {
  for (const auto& [version, readOnly] :
       std::vector<std::pair<std::string, bool>>{{"10.15", true},
                                                 {"10.15.7", true},
                                                 {"10.14.6", false},
                                                 {"10.150", false},
                                                 {"11.6", false}}) {
    Host h;
    h.productVersion = version;
    EXPECT_EQ(h.systemStartsReadOnly(), readOnly) << version;
  }
  Host h;
  h.systemReadOnly = true;
  EXPECT_TRUE(h.systemStartsReadOnly());
}

}  // namespace
}  // namespace crispen::testkit
