// What the window says after the restart, over real files in a scratch
// folder: the file where the system reads it against the install record and
// its kept copy, and the mode system_profiler reported.
#include "override/install_status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "override/privileged_sources.h"
#include "override/sha256.h"
#include "override/status_texts.h"
#include "support/core_support.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
namespace texts = override::status_texts;
using displays::ModesResult;
using override::FileState;

constexpr std::uint32_t kVendor = 0x1e6d;
constexpr std::uint32_t kProduct = 0x5b9a;
const std::string kFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    " <key>DisplayProductName</key>\n <string>LG HDR 4K</string>\n</dict>\n</plist>\n";
const std::string kOtherFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict/>\n</plist>\n";
const std::string kDamagedFile = kFile.substr(0, kFile.size() / 2);

displays::CurrentMode mode(std::uint32_t backingWidth, std::uint32_t looksWidth) {
  displays::CurrentMode m;
  m.name = "LG HDR 4K";
  m.vendorId = kVendor;
  m.productId = kProduct;
  m.backing = {backingWidth, backingWidth * 9 / 16};
  m.looksLike = {looksWidth, looksWidth * 9 / 16};
  return m;
}

struct Mac {
  ScratchFolder scratch;
  exec::PosixDisk disk;
  override::BackupStore store{disk, scratch.path() + "/Backups"};
  override::InstallPlan plan;
  Mac() {
    plan = override::planFor("15.1", true);
    for (std::string* f : {&plan.overridesFolder}) *f = scratch.path() + *f;
    for (std::string& f : plan.consultedFolders) f = scratch.path() + f;
  }
  std::string libraryFile() const {
    return override::installedFilePath(plan.overridesFolder, kVendor, kProduct);
  }
  std::string systemFile() const {
    return override::installedFilePath(plan.consultedFolders.back(), kVendor, kProduct);
  }
  void put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, bytes);
  }
  // Records an install of `bytes` at `path`, with its copy kept as the
  // engine keeps it; returns the record.
  override::InstallRecord record(const std::string& path, const std::string& bytes) {
    override::InstallRecord r;
    r.when = "2024-03-07T09:05:02";
    r.vendorId = kVendor;
    r.productId = kProduct;
    r.displayName = "LG HDR 4K";
    r.installedPath = path;
    r.installedSha256 = override::sha256Hex(bytes);
    const override::StoredCopy kept = store.keepInstalled("DisplayProductID-5b9a", bytes, "run");
    EXPECT_TRUE(kept.path) << kept.error;
    r.installedCopy = kept.path;
    EXPECT_EQ(store.append(r), 0);
    return r;
  }
  void installed(const std::string& onDisk) {
    record(libraryFile(), kFile);
    put(libraryFile(), onDisk);
  }
};

struct Case {
  const char* what;
  std::function<void(Mac&)> setUp;
  ModesResult modes;
  std::optional<displays::CurrentMode> current;
  FileState state;
  bool reinstall;
  std::string line;
};

const std::string kNotInUse = std::string(texts::kNotInUseHead) + texts::kWhereSettings;

TEST(InstallStatus, TellsTheFileTheModeAndTheLineForEachCase) {
  const Case cases[] = {
      {"nothing installed, native", [](Mac&) {}, ModesResult::read, mode(3840, 3840),
       FileState::none, false, ""},
      {"nothing installed, no answer", [](Mac&) {}, ModesResult::unavailable, std::nullopt,
       FileState::none, false, texts::kModesUnavailable},
      {"nothing installed, a Retina panel", [](Mac&) {}, ModesResult::read, mode(3840, 1920),
       FileState::none, false, "在用 HiDPI：看起来像 1920×1080"},
      {"the recorded file, HiDPI", [](Mac& m) { m.installed(kFile); }, ModesResult::read,
       mode(3840, 1920), FileState::matches, false, "在用 HiDPI：看起来像 1920×1080"},
      {"the recorded file, native", [](Mac& m) { m.installed(kFile); }, ModesResult::read,
       mode(3840, 3840), FileState::matches, false, kNotInUse},
      {"the recorded file, the display not in the reading", [](Mac& m) { m.installed(kFile); },
       ModesResult::read, std::nullopt, FileState::matches, false,
       std::string(texts::kModeUnknownHead) + texts::kWhereSettings},
      {"the recorded file, no answer", [](Mac& m) { m.installed(kFile); }, ModesResult::unavailable,
       std::nullopt, FileState::matches, false,
       std::string(texts::kModeUnknownHead) + texts::kWhereSettings},
      {"the recorded file, a system that is not asked", [](Mac& m) { m.installed(kFile); },
       ModesResult::notAsked, std::nullopt, FileState::matches, false,
       std::string(texts::kInstalledHead) + texts::kWhereSettings},
      {"removed since", [](Mac& m) { m.record(m.libraryFile(), kFile); }, ModesResult::read,
       mode(3840, 3840), FileState::missing, true,
       std::string(texts::kMissingHead) + texts::kReinstallTail},
      {"removed, though HiDPI still runs until the next start",
       [](Mac& m) { m.record(m.libraryFile(), kFile); }, ModesResult::read, mode(3840, 1920),
       FileState::missing, true, std::string(texts::kMissingHead) + texts::kReinstallTail},
      {"another file since", [](Mac& m) { m.installed(kOtherFile); }, ModesResult::read,
       mode(3840, 3840), FileState::changed, true,
       std::string(texts::kChangedHead) + texts::kReinstallTail},
      {"damaged since", [](Mac& m) { m.installed(kDamagedFile); }, ModesResult::read,
       mode(3840, 3840), FileState::changed, true,
       std::string(texts::kDamagedHead) + texts::kReinstallTail},
      {"removed, and its copy altered",
       [](Mac& m) { writeFile(*m.record(m.libraryFile(), kFile).installedCopy, kOtherFile); },
       ModesResult::read, mode(3840, 3840), FileState::missing, false,
       std::string(texts::kMissingHead) + texts::kNoCopyTail},
      {"removed, and a record whose copy lies outside the Backups folder",
       [](Mac& m) {
         const std::string outside = m.scratch.path() + "/elsewhere";
         writeFile(outside, kFile);
         override::InstallRecord r = m.record(m.libraryFile(), kFile);
         r.installedCopy = outside;
         EXPECT_EQ(m.store.append(r), 0);
       },
       ModesResult::read, mode(3840, 3840), FileState::missing, false,
       std::string(texts::kMissingHead) + texts::kNoCopyTail},
      {"a record of a place this system does not read",
       [](Mac& m) { m.record(m.scratch.path() + "/DisplayProductID-5b9a", kFile); },
       ModesResult::read, mode(3840, 3840), FileState::none, false, ""},
      {"someone else's file in /System, read after /Library",
       [](Mac& m) { m.put(m.systemFile(), kFile); }, ModesResult::read, mode(3840, 3840),
       FileState::notRecorded, false, kNotInUse},
      {"someone else's damaged file", [](Mac& m) { m.put(m.libraryFile(), kDamagedFile); },
       ModesResult::read, mode(3840, 3840), FileState::notRecorded, false,
       std::string(texts::kDamagedHead) + texts::kNoCopyTail},
      {"a folder where the file goes", [](Mac& m) { fs::create_directories(m.libraryFile()); },
       ModesResult::read, mode(3840, 3840), FileState::unreadable, false, ""},
  };
  for (const Case& c : cases) {
    Mac m;
    c.setUp(m);
    const override::InstallStatus s =
        override::installStatus(m.plan, m.store, kVendor, kProduct, c.modes, c.current);
    EXPECT_EQ(s.state, c.state) << c.what;
    EXPECT_EQ(s.recordedFile.has_value(), c.reinstall) << c.what;
    if (s.recordedFile) {
      EXPECT_EQ(*s.recordedFile, kFile) << c.what;
    }
    const std::string line =
        c.state == FileState::unreadable ? texts::kUnreadableHead + m.libraryFile() : c.line;
    EXPECT_EQ(s.line, line) << c.what;
  }
}

TEST(InstallStatus, PointsOlderSystemsToTheOptionClickOnScaled) {
  Mac m;
  m.plan = override::planFor("12.6", true);
  m.plan.overridesFolder = m.scratch.path() + m.plan.overridesFolder;
  m.plan.consultedFolders = {m.plan.overridesFolder};
  m.installed(kFile);
  const override::InstallStatus s = override::installStatus(m.plan, m.store, kVendor, kProduct,
                                                            ModesResult::read, mode(3840, 3840));
  EXPECT_EQ(s.line, std::string(texts::kNotInUseHead) + texts::kWherePreferences);
  EXPECT_EQ(s.line,
            "配置文件已安装，但未在用 HiDPI：在“系统偏好设置”→“显示器”中按住 Option "
            "键点击“缩放”，选择 HiDPI 分辨率（刚安装的，先重启）。");
}

}  // namespace
}  // namespace crispen::testkit
