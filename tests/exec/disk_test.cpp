#include "exec/disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "support/core_support.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
using exec::EntryKind;
using exec::PosixDisk;

TEST(DiskWrite, ReplacesTheTargetAndLeavesNothingElse) {
  ScratchFolder dir;
  PosixDisk disk;
  const std::string target = dir.path() + "/DisplayProductID-a0";
  ASSERT_EQ(disk.writeFile(target, "first", 0644), 0);
  ASSERT_EQ(disk.writeFile(target, "second ✌️", 0644), 0);
  EXPECT_EQ(readFile(target), "second ✌️");
  EXPECT_EQ(modeOf(target), 0644);
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"DisplayProductID-a0"});
}

TEST(DiskWrite, AFullDiskFailsWithoutTouchingTheTarget) {
  ScratchFolder dir;
  PosixDisk disk;
  EXPECT_EQ(disk.writeFile(dir.path() + "/missing/file", "x", 0644), ENOENT);
  const std::string target = dir.path() + "/file";
  writeFile(target, "old");
  {
    FileSizeLimit limit(16);
    EXPECT_NE(disk.writeFile(target, std::string(4096, 'x'), 0644), 0);
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"file"});
}

TEST(DiskRead, ReadsRegularFilesOnlyAndNeverThroughALink) {
  ScratchFolder dir;
  PosixDisk disk;
  writeFile(dir.path() + "/f", "content");
  fs::create_symlink(dir.path() + "/f", dir.path() + "/link");
  EXPECT_EQ(disk.readFile(dir.path() + "/f").bytes, "content");
  EXPECT_EQ(disk.readFile(dir.path() + "/link").error, ELOOP);
  EXPECT_EQ(disk.readFile(dir.path() + "/missing").error, ENOENT);
  EXPECT_EQ(disk.readFile(dir.path()).error, EISDIR);
  EXPECT_EQ(disk.kindOf(dir.path() + "/link"), EntryKind::link);
  EXPECT_EQ(disk.kindOf(dir.path() + "/f"), EntryKind::file);
  EXPECT_EQ(disk.kindOf(dir.path()), EntryKind::folder);
  EXPECT_EQ(disk.kindOf(dir.path() + "/missing"), EntryKind::none);
}

TEST(DiskFolders, PrivateFolderIsFreshAndOwnerOnly) {
  PosixDisk disk;
  const auto a = disk.makePrivateFolder("/tmp/crispen-XXXXXX");
  const auto b = disk.makePrivateFolder("/tmp/crispen-XXXXXX");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  for (const auto& p : {*a, *b}) {
    EXPECT_TRUE(std::regex_match(p, std::regex("/tmp/crispen-[A-Za-z0-9]{6}"))) << p;
    EXPECT_EQ(modeOf(p), 0700);
    EXPECT_TRUE(entriesOf(p).empty());
    EXPECT_EQ(disk.removeAll(p), 0);
    EXPECT_FALSE(fs::exists(p));
  }
}

TEST(DiskFolders, MadeWithTheirModeWhateverTheUmaskAndNeverThroughAFile) {
  ScratchFolder dir;
  PosixDisk disk;
  const mode_t old = ::umask(077);
  const int made = disk.makeFolders(dir.path() + "/a/DisplayVendorID-610", 0755);
  const int again = disk.makeFolders(dir.path() + "/a/DisplayVendorID-610", 0755);
  ::umask(old);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(modeOf(dir.path() + "/a"), 0755);
  EXPECT_EQ(modeOf(dir.path() + "/a/DisplayVendorID-610"), 0755);
  writeFile(dir.path() + "/file", "x");
  EXPECT_EQ(disk.makeFolders(dir.path() + "/file/sub", 0755), ENOTDIR);
  fs::create_symlink(dir.path() + "/a", dir.path() + "/link");
  EXPECT_EQ(disk.makeFolders(dir.path() + "/link", 0755), ENOTDIR);
}

TEST(DiskRemove, RemovesLinksNotWhatTheyPointAt) {
  ScratchFolder dir;
  PosixDisk disk;
  writeFile(dir.path() + "/keep", "kept");
  fs::create_directories(dir.path() + "/tree/sub");
  writeFile(dir.path() + "/tree/sub/f", "x");
  fs::create_symlink(dir.path() + "/keep", dir.path() + "/tree/link");
  fs::create_directory_symlink(dir.path(), dir.path() + "/tree/up");
  EXPECT_EQ(disk.removeAll(dir.path() + "/tree"), 0);
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"keep"});
  EXPECT_EQ(disk.removeAll(dir.path() + "/tree"), 0);
  EXPECT_EQ(disk.resolved(dir.path() + "/./keep"), fs::canonical(dir.path() + "/keep").string());
  EXPECT_EQ(disk.resolved(dir.path() + "/missing"), std::nullopt);
}

// A lock that cannot be taken is said, never taken for granted.
TEST(FileLock, ALinkOrAFolderAtTheLockIsNoLock) {
  ScratchFolder dir;
  writeFile(dir.path() + "/target", "x");
  fs::create_symlink(dir.path() + "/target", dir.path() + "/link");
  const exec::FileLock throughLink(dir.path() + "/link", false);
  EXPECT_FALSE(throughLink.held());
  EXPECT_EQ(throughLink.error(), ELOOP);
  fs::create_directories(dir.path() + "/folder");
  EXPECT_FALSE(exec::FileLock(dir.path() + "/folder", false).held());
  const exec::FileLock plain(dir.path() + "/lock", std::chrono::milliseconds(10), [] {});
  EXPECT_TRUE(plain.held());
  EXPECT_EQ(readFile(dir.path() + "/target"), "x");
}

TEST(DiskListing, NamesOwnershipAndMovesWithoutFollowingLinks) {
  ScratchFolder dir;
  PosixDisk disk;
  fs::create_directories(dir.path() + "/a");
  writeFile(dir.path() + "/a/f", "x");
  fs::create_symlink(dir.path() + "/a", dir.path() + "/l");
  EXPECT_EQ(disk.namesIn(dir.path() + "/a"), std::vector<std::string>{"f"});
  EXPECT_EQ(disk.namesIn(dir.path() + "/l"), std::nullopt);
  EXPECT_TRUE(disk.ownedByMe(dir.path() + "/a"));
  EXPECT_EQ(disk.moveEntry(dir.path() + "/l", dir.path() + "/m"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() + "/m"));
  EXPECT_EQ(readFile(dir.path() + "/a/f"), "x");
}

}  // namespace
}  // namespace crispen::testkit
