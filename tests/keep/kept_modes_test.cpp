// keep.json: its text both ways, what it reads as when missing, damaged or
// unreadable, keeping a mode beside the other displays' (gone ones too),
// a damaged file set aside byte for byte, and matching an entry to an
// online display and its offered modes.
#include "keep/kept_modes.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include "support/core_support.h"

namespace crispen::keep {
namespace {

using displays::DisplayMode;
using displays::OnlineDisplay;
using testkit::readFile;
using testkit::ScratchFolder;
using testkit::writeFile;

const KeptMode kDell{0x10ac, 0x4048, 808464432, 1920, 1080, 3840, 2160, 60};
const KeptMode kLg{0x1e6d, 0x5b10, 0, 2560, 1440, 5120, 2880, 59.94};

TEST(KeptModesText, IsTheFileAsWrittenAndReadsBackAsItself) {
  const std::string text = keptModesText({kDell, kLg});
  EXPECT_EQ(text,
            "{\n"
            "  \"displays\": [\n"
            "    {\n"
            "      \"mode\": {\n"
            "        \"height\": 1080,\n"
            "        \"pixelHeight\": 2160,\n"
            "        \"pixelWidth\": 3840,\n"
            "        \"refresh\": 60.0,\n"
            "        \"width\": 1920\n"
            "      },\n"
            "      \"product\": 16456,\n"
            "      \"serial\": 808464432,\n"
            "      \"vendor\": 4268\n"
            "    },\n"
            "    {\n"
            "      \"mode\": {\n"
            "        \"height\": 1440,\n"
            "        \"pixelHeight\": 2880,\n"
            "        \"pixelWidth\": 5120,\n"
            "        \"refresh\": 59.94,\n"
            "        \"width\": 2560\n"
            "      },\n"
            "      \"product\": 23312,\n"
            "      \"serial\": 0,\n"
            "      \"vendor\": 7789\n"
            "    }\n"
            "  ],\n"
            "  \"version\": 1\n"
            "}\n");
  EXPECT_EQ(parseKeptModes(text), (std::vector<KeptMode>{kDell, kLg}));
  EXPECT_EQ(parseKeptModes(keptModesText({})), std::vector<KeptMode>{});
}

TEST(KeptModesText, AnythingWeNeverWriteSpoilsTheWholeFile) {
  const std::string good =
      R"("vendor":4268,"product":16456,"serial":1,"mode":{"width":1920,"height":1080,)"
      R"("pixelWidth":3840,"pixelHeight":2160,"refresh":60})";
  const auto file = [](const std::string& entries) {
    return R"({"version":1,"displays":[)" + entries + "]}";
  };
  // Readable: integers for the refresh, keys we do not know.
  EXPECT_TRUE(parseKeptModes(file("{" + good + "}")));
  EXPECT_TRUE(
      parseKeptModes(R"({"version":1,"displays":[{)" + good + R"(,"name":"DELL"}],"x":1})"));
  const std::string spoilt[] = {
      "",
      "not json",
      "[]",
      R"({"displays":[]})",
      R"({"version":2,"displays":[]})",
      R"({"version":"1","displays":[]})",
      R"({"version":1,"displays":{}})",
      file("{" + good + "},7"),
      file(R"({"vendor":4268,"product":16456,"serial":1})"),
      file(R"({"vendor":-1,"product":16456,"serial":1,"mode":{"width":1920,"height":1080,)"
           R"("pixelWidth":3840,"pixelHeight":2160,"refresh":60}})"),
      file(R"({"vendor":4294967296,"product":16456,"serial":1,"mode":{"width":1920,)"
           R"("height":1080,"pixelWidth":3840,"pixelHeight":2160,"refresh":60}})"),
      file(R"({"vendor":4268,"product":16456,"serial":1,"mode":{"width":0,"height":1080,)"
           R"("pixelWidth":3840,"pixelHeight":2160,"refresh":60}})"),
      file(R"({"vendor":4268,"product":16456,"serial":1,"mode":{"width":1920,"height":1080,)"
           R"("pixelWidth":3840,"pixelHeight":2160,"refresh":"60"}})"),
      file(R"({"vendor":4268,"product":16456,"serial":1,"mode":{"width":1920.5,"height":1080,)"
           R"("pixelWidth":3840,"pixelHeight":2160,"refresh":60}})"),
      file(R"({"vendor":4268,"product":16456,"serial":1,"mode":{"width":1920,"height":1080,)"
           R"("pixelWidth":3840,"pixelHeight":2160,"refresh":-1}})"),
  };
  for (const std::string& text : spoilt) {
    EXPECT_FALSE(parseKeptModes(text)) << text;
  }
}

class KeptModesStoreTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  exec::PosixDisk disk;
  std::string folder() const { return scratch.path() + "/Crispen"; }
  std::string path() const { return folder() + "/keep.json"; }
  KeptModesStore store() { return KeptModesStore(disk, path()); }
};

TEST_F(KeptModesStoreTest, MissingIsNothingKeptAndEachDisplayKeepsItsOwnEntry) {
  KeptModes loaded = store().load();
  EXPECT_EQ(loaded.state, KeptModes::State::missing);
  EXPECT_TRUE(loaded.entries.empty());

  // The first keep makes the folder; the file is the user's alone.
  KeepWrite w = store().keep(kDell);
  EXPECT_EQ(w.error, 0);
  EXPECT_FALSE(w.setAside);
  EXPECT_EQ(testkit::modeOf(folder()), 0700);
  EXPECT_EQ(testkit::modeOf(path()), 0600);
  EXPECT_EQ(readFile(path()), keptModesText({kDell}));

  // Another display is added; keeping again for the first replaces its mode
  // and leaves the other, whether or not it is connected now.
  ASSERT_EQ(store().keep(kLg).error, 0);
  KeptMode other = kDell;
  other.width = 2560;
  other.height = 1440;
  other.pixelWidth = 5120;
  other.pixelHeight = 2880;
  ASSERT_EQ(store().keep(other).error, 0);
  loaded = store().load();
  EXPECT_EQ(loaded.state, KeptModes::State::read);
  EXPECT_EQ(loaded.entries, (std::vector<KeptMode>{other, kLg}));
  // The same model with another serial is another display.
  KeptMode twin = kDell;
  twin.serial = 1;
  ASSERT_EQ(store().keep(twin).error, 0);
  EXPECT_EQ(store().load().entries, (std::vector<KeptMode>{other, kLg, twin}));
}

TEST_F(KeptModesStoreTest, ADamagedFileKeepsNothingAndIsSetAsideByteForByte) {
  ASSERT_EQ(disk.makeFolders(folder(), 0700), 0);
  // Half a file, a NUL and bytes that are no UTF-8.
  const std::string damaged = std::string("{\"version\":1,\"displays\":[{\"vend\0\xff\xfe", 33);
  writeFile(path(), damaged);
  const KeptModes loaded = store().load();
  EXPECT_EQ(loaded.state, KeptModes::State::damaged);
  EXPECT_TRUE(loaded.entries.empty());
  EXPECT_EQ(readFile(path()), damaged);  // reading changes nothing

  const KeepWrite w = store().keep(kDell);
  EXPECT_EQ(w.error, 0);
  ASSERT_TRUE(w.setAside);
  EXPECT_EQ(*w.setAside, path() + ".damaged");
  EXPECT_EQ(readFile(*w.setAside), damaged);
  EXPECT_EQ(store().load().entries, std::vector<KeptMode>{kDell});

  // Damaged again: the first copy stays, the second gets a name of its own.
  writeFile(path(), "garbage");
  const KeepWrite again = store().keep(kLg);
  ASSERT_TRUE(again.setAside);
  EXPECT_EQ(*again.setAside, path() + ".damaged-2");
  EXPECT_EQ(readFile(path() + ".damaged"), damaged);
  EXPECT_EQ(readFile(path() + ".damaged-2"), "garbage");
  EXPECT_EQ(store().load().entries, std::vector<KeptMode>{kLg});

  // What the front ends say.
  writeFile(path(), "garbage");
  EXPECT_EQ(keptModesProblem(store().load(), path()),
            "保留的显示模式记录已损坏，没有可恢复的模式：" + path());
  EXPECT_EQ(keepWriteText(store().keep(kLg)), "损坏的记录已原样另存为 " + path() + ".damaged-3");
  EXPECT_EQ(keptModesProblem(store().load(), path()), "");
  EXPECT_EQ(keepWriteText(store().keep(kLg)), "");
}

// Fails the writes of paths that end in `failing`.
class FullDisk : public exec::PosixDisk {
 public:
  std::string failing;
  int writeFile(const std::string& path, std::string_view bytes, unsigned mode) override {
    if (path.size() >= failing.size() &&
        path.compare(path.size() - failing.size(), failing.size(), failing) == 0) {
      return ENOSPC;
    }
    return exec::PosixDisk::writeFile(path, bytes, mode);
  }
};

TEST_F(KeptModesStoreTest, WhatCannotBeReadOrWrittenIsLeftAsItWas) {
  // Something that is no file: unreadable, never written over.
  ASSERT_EQ(disk.makeFolders(path(), 0700), 0);
  KeptModes loaded = store().load();
  EXPECT_EQ(loaded.state, KeptModes::State::unreadable);
  EXPECT_EQ(loaded.error, EISDIR);
  EXPECT_EQ(keptModesProblem(loaded, path()),
            "无法读取保留的显示模式记录：" + path() + "：" + ::strerror(EISDIR));
  EXPECT_EQ(store().keep(kDell).error, EISDIR);
  EXPECT_EQ(disk.kindOf(path()), exec::EntryKind::folder);
  ASSERT_EQ(disk.removeAll(path()), 0);

  // A full disk: the old file stays whole.
  ASSERT_EQ(store().keep(kDell).error, 0);
  FullDisk full;
  full.failing = "keep.json";
  const KeepWrite failed = KeptModesStore(full, path()).keep(kLg);
  EXPECT_EQ(failed.error, ENOSPC);
  EXPECT_EQ(keepWriteText(failed), std::string("未能记下保留的显示模式：") + ::strerror(ENOSPC));
  EXPECT_EQ(readFile(path()), keptModesText({kDell}));

  // A damaged file whose copy cannot be made is not replaced.
  writeFile(path(), "garbage");
  full.failing = "keep.json.damaged";
  const KeepWrite w = KeptModesStore(full, path()).keep(kLg);
  EXPECT_EQ(w.error, ENOSPC);
  EXPECT_FALSE(w.setAside);
  EXPECT_EQ(readFile(path()), "garbage");
  EXPECT_EQ(disk.kindOf(path() + ".damaged"), exec::EntryKind::none);
}

OnlineDisplay dellWith(std::uint32_t serial, std::vector<DisplayMode> modes) {
  OnlineDisplay d;
  d.id = 69733382;
  d.vendor = 0x10ac;
  d.product = 0x4048;
  d.serial = serial;
  d.modes = std::move(modes);
  d.currentModeId = d.modes.empty() ? 0 : d.modes.front().id;
  return d;
}

TEST(KeptModeMatching, TheDisplayByItsNumbersTheModeBySizePixelsAndRefresh) {
  const DisplayMode native{9001, 3840, 2160, 3840, 2160, 60, true};
  const DisplayMode flat{9002, 1920, 1080, 1920, 1080, 60, false};  // same size, no HiDPI
  const DisplayMode slow{9003, 1920, 1080, 3840, 2160, 30, false};
  const DisplayMode hidpi{9004, 1920, 1080, 3840, 2160, 60, false};
  const OnlineDisplay dell = dellWith(kDell.serial, {native, flat, slow, hidpi});

  EXPECT_TRUE(isFor(kDell, dell));
  EXPECT_FALSE(isFor(kDell, dellWith(kDell.serial + 1, {})));
  EXPECT_FALSE(isFor(kLg, dell));
  const std::vector<KeptMode> kept{kLg, kDell};
  EXPECT_EQ(keptFor(kept, dell), &kept[1]);
  EXPECT_EQ(keptFor({kLg}, dell), nullptr);

  // The kept mode is the HiDPI one at 60 Hz: not its normal twin, not the
  // same pixels at another refresh rate, whatever their IDs.
  EXPECT_EQ(offered(kDell, dell), &dell.modes[3]);
  EXPECT_EQ(keptModeOf(dell, hidpi), kDell);
  EXPECT_EQ(offered(kDell, dellWith(kDell.serial, {native, flat, slow})), nullptr);
  KeptMode at30 = kDell;
  at30.refreshHz = 30;
  EXPECT_EQ(offered(at30, dell), &dell.modes[2]);
}

}  // namespace
}  // namespace crispen::keep
