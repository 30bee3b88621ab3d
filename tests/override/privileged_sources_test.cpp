#include "override/privileged_sources.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace crispen::override {
namespace {

namespace fs = std::filesystem;

const char* const kVendorFolder = "/tmp/crispen-Ab12Cd/DisplayVendorID-610";
const char* const kOverrides = "/System/Library/Displays/Contents/Resources/Overrides";

constexpr const char* kPrefix = "do shell script \"";
constexpr const char* kSuffix = "\" with administrator privileges";

// What osascript hands to the shell: the string literal between kPrefix and
// kSuffix with its escapes resolved; none when an unescaped quote ends the
// string early or the statement is not that shape.
std::optional<std::string> shellTextOf(const std::string& source) {
  const std::string prefix = kPrefix, suffix = kSuffix;
  if (source.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = prefix.size(); i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\\') {
      if (++i == source.size() || (source[i] != '\\' && source[i] != '"')) return std::nullopt;
      out += source[i];
    } else if (c == '"') {
      if (source.substr(i) != suffix) return std::nullopt;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

InstallPlan planOf(InstallSource source, bool remount) {
  InstallPlan p;
  p.source = source;
  p.remountSystemVolume = remount;
  return p;
}

// The shell text of the 11-and-later install, and of the historic copy
// into a missing folder.
std::string ownedCopy(const std::string& overrides, const std::string& vendor, std::uint32_t id) {
  return shellTextOf(
             installScript(planOf(InstallSource::ownedCopy, false), vendor, overrides, id, true)
                 .source)
      .value_or("false");
}
std::string copyCreatingFolder(const std::string& vendor, const std::string& overrides,
                               bool remount) {
  return shellTextOf(
             installScript(planOf(InstallSource::sudoCopy, remount), vendor, overrides, 0x10, false)
                 .source)
      .value_or("false");
}

TEST(InstallSource, NormalSourceCopiesTheVendorFolder) {
  const InstallScript s =
      installScript(planOf(InstallSource::sudoCopy, false), kVendorFolder, kOverrides, 0xa0, true);
  EXPECT_EQ(s.source,
            "do shell script \"sudo cp -rf /tmp/crispen-Ab12Cd/DisplayVendorID-610 "
            "/System/Library/Displays/Contents/Resources/Overrides\" with administrator "
            "privileges");
  EXPECT_EQ(s.diagnostic, s.source);
  EXPECT_EQ(s.source, copySource(kVendorFolder, kOverrides));
  EXPECT_EQ(std::string(kCopyPrefix).size(), 29u);
  EXPECT_EQ(std::string(kSuffix).size(), 31u);
}

TEST(InstallSource, TenFifteenRemountsBeforeCopyingButPrintsTheNormalSource) {
  const InstallScript s =
      installScript(planOf(InstallSource::sudoCopy, true), kVendorFolder, kOverrides, 0xa0, true);
  EXPECT_EQ(s.source,
            "do shell script \"sudo mount -uw / ; sudo cp -rf "
            "/tmp/crispen-Ab12Cd/DisplayVendorID-610 "
            "/System/Library/Displays/Contents/Resources/Overrides\" with administrator "
            "privileges");
  EXPECT_EQ(s.diagnostic, copySource(kVendorFolder, kOverrides));
}

TEST(InstallSource, InstalledPathUsesTheHexTexts) {
  EXPECT_EQ(installedFilePath(kOverrides, 1552, 160),
            "/System/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-610/"
            "DisplayProductID-a0");
}

TEST(AppleScriptQuoted, EscapesBackslashAndQuoteOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"/tmp/crispen-AbC123", "/tmp/crispen-AbC123"},
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"\\\"", "\\\\\\\""},
      {"it's $(x) `y` ; 显示器\n", "it's $(x) `y` ; 显示器\n"},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(appleScriptQuoted(text), quoted) << text;
}

TEST(PrivilegedSource, HandsTheShellTextOverUnchanged) {
  for (const std::string shell :
       {"umask 022 && mkdir -p '/Library/x'", "cp 'a\"b' 'c\\d' && echo \"\\\"\"", ""}) {
    const std::string source = privilegedSource(shell);
    EXPECT_EQ(shellTextOf(source), shell) << source;
  }
}

TEST(InstallCommands, QuoteEveryPathAndCopyBesideTheTargetEvenWithATrailingSlash) {
  const std::string o = "'/Library/Displays/Contents/Resources/Overrides";
  EXPECT_EQ(ownedCopy("/Library/Displays/Contents/Resources/Overrides/",
                      "/tmp/crispen-AbC123/DisplayVendorID-10ac/", 0xf00d),
            "umask 022"
            " && ! [ -L '/Library/Displays' ] && ! [ -L '/Library/Displays/Contents' ]"
            " && ! [ -L '/Library/Displays/Contents/Resources' ]"
            " && ! [ -L " +
                o + "' ] && ! [ -L " + o +
                "/DisplayVendorID-10ac' ]"
                " && mkdir -p " +
                o +
                "/DisplayVendorID-10ac'"
                " && chown root:wheel " +
                o +
                "/DisplayVendorID-10ac'"
                " && chmod 755 " +
                o +
                "/DisplayVendorID-10ac'"
                " && rm -f " +
                o +
                "/DisplayVendorID-10ac/.crispen-new-DisplayProductID-f00d'"
                " && cp '/tmp/crispen-AbC123/DisplayVendorID-10ac/DisplayProductID-f00d' " +
                o +
                "/DisplayVendorID-10ac/.crispen-new-DisplayProductID-f00d'"
                " && chown root:wheel " +
                o +
                "/DisplayVendorID-10ac/.crispen-new-DisplayProductID-f00d'"
                " && chmod 644 " +
                o +
                "/DisplayVendorID-10ac/.crispen-new-DisplayProductID-f00d'"
                " && mv -f " +
                o + "/DisplayVendorID-10ac/.crispen-new-DisplayProductID-f00d' " + o +
                "/DisplayVendorID-10ac/DisplayProductID-f00d'");
  const std::string sys = "/System/Library/Displays/Contents/Resources/Overrides";
  EXPECT_EQ(copyCreatingFolder("/tmp/crispen-AbC123/DisplayVendorID-10ac", sys, false),
            "sudo mkdir -p '" + sys +
                "' && sudo cp -rf '/tmp/crispen-AbC123/DisplayVendorID-10ac' '" + sys + "'");
  EXPECT_EQ(copyCreatingFolder("/tmp/crispen-AbC123/DisplayVendorID-10ac", sys, true),
            "sudo mount -uw / ; sudo mkdir -p '" + sys +
                "' && sudo cp -rf '/tmp/crispen-AbC123/DisplayVendorID-10ac' '" + sys + "'");
}

// Runs the commands for real in a private tree. `chown`, `sudo` and
// `mount` are stand-ins that record their arguments (the test is neither
// on macOS nor sure of a wheel group); everything else is the real tool.
// The base folder's name is hostile on purpose: quotes of both kinds, a
// backslash, command substitution and a separator.
class CommandsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plan-sources-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    top_ = tmpl;
    base_ = top_ / "it's a \"dir\" $(touch PWNED) `touch PWNED` \\ ; x";
    fs::create_directories(base_);
    bin_ = top_ / "bin";
    fs::create_directories(bin_);
    const std::string log = (top_ / "calls").string();
    stub("chown", "echo \"chown $*\" >> '" + log + "'\n");
    stub("mount", "echo \"mount $*\" >> '" + log + "'\n");
    stub("sudo", "echo \"sudo $1\" >> '" + log + "'\nexec \"$@\"\n");
    overrides_ = base_ / "Library/Displays/Contents/Resources/Overrides";
    vendor_ = base_ / "tmp/crispen-AbC123/DisplayVendorID-10ac";
    fs::create_directories(vendor_);
    write(vendor_ / "DisplayProductID-f00d", "new override");
  }
  void TearDown() override { fs::remove_all(top_); }

  void stub(const std::string& name, const std::string& body) {
    write(bin_ / name, "#!/bin/bash\n" + body);
    fs::permissions(bin_ / name, fs::perms::owner_all);
  }
  static void write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static fs::perms mode(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
  }

  // The exit status of the privileged source's shell text, run under a
  // restrictive umask so that the command's own umask shows.
  int run(const std::string& shellText) {
    const std::optional<std::string> text = shellTextOf(privilegedSource(shellText));
    EXPECT_EQ(text, shellText);
    const fs::path script = top_ / "script";
    write(script, "export PATH='" + bin_.string() + "':\"$PATH\"\numask 077\ncd '" + top_.string() +
                      "'\n" + text.value_or("false") + "\n");
    const int status = std::system(("bash '" + script.string() + "' 2>/dev/null").c_str());
    EXPECT_FALSE(fs::exists(top_ / "PWNED"));
    EXPECT_FALSE(fs::exists(base_ / "PWNED"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string calls() { return read(top_ / "calls"); }

  fs::path top_, base_, bin_, overrides_, vendor_;
};

TEST_F(CommandsOnDisk, OwnedCopyCreatesTheChainAndLeavesSystemModes) {
  ASSERT_EQ(run(ownedCopy(overrides_.string(), vendor_.string(), 0xf00d)), 0);
  const fs::path file = overrides_ / "DisplayVendorID-10ac/DisplayProductID-f00d";
  EXPECT_EQ(read(file), "new override");
  EXPECT_EQ(mode(file), fs::perms(0644));
  EXPECT_EQ(mode(overrides_ / "DisplayVendorID-10ac"), fs::perms(0755));
  for (fs::path p = overrides_; p != base_; p = p.parent_path()) {
    EXPECT_EQ(mode(p), fs::perms(0755)) << p;
  }
  const std::string vendorFolder = (overrides_ / "DisplayVendorID-10ac").string();
  EXPECT_EQ(calls(), "chown root:wheel " + vendorFolder + "\nchown root:wheel " + vendorFolder +
                         "/.crispen-new-DisplayProductID-f00d\n");
  EXPECT_EQ(fs::directory_iterator(vendorFolder)->path().filename(), "DisplayProductID-f00d");
}

TEST_F(CommandsOnDisk, OwnedCopyMergesIntoAnExistingVendorFolder) {
  const fs::path installed = overrides_ / "DisplayVendorID-10ac";
  fs::create_directories(installed);
  write(installed / "DisplayProductID-beef", "other product");
  write(installed / "DisplayProductID-f00d", "old override");
  fs::permissions(installed / "DisplayProductID-f00d", fs::perms::owner_read);

  ASSERT_EQ(run(ownedCopy(overrides_.string(), vendor_.string(), 0xf00d)), 0);
  EXPECT_EQ(read(installed / "DisplayProductID-beef"), "other product");
  EXPECT_EQ(read(installed / "DisplayProductID-f00d"), "new override");
  EXPECT_EQ(mode(installed / "DisplayProductID-f00d"), fs::perms(0644));
  EXPECT_FALSE(fs::exists(installed / "DisplayVendorID-10ac"));
}

TEST_F(CommandsOnDisk, OwnedCopyStopsAtTheFirstFailure) {
  fs::create_directories(overrides_.parent_path());
  write(overrides_, "a file where the folder should be");
  EXPECT_NE(run(ownedCopy(overrides_.string(), vendor_.string(), 0xf00d)), 0);
  EXPECT_EQ(calls(), "");  // nothing after the failed mkdir ran
}

TEST_F(CommandsOnDisk, SudoCopyIntoAMissingFolderKeepsTheVendorFolderLevel) {
  const fs::path sys = base_ / "System/Library/Displays/Contents/Resources/Overrides";
  ASSERT_EQ(run(copyCreatingFolder(vendor_.string(), sys.string(), true)), 0);
  EXPECT_EQ(read(sys / "DisplayVendorID-10ac/DisplayProductID-f00d"), "new override");
  EXPECT_EQ(calls(), "sudo mount\nmount -uw /\nsudo mkdir\nsudo cp\n");
}

TEST_F(CommandsOnDisk, RestorePutsTheBackupBackAndRemakesAMissingVendorFolder) {
  const fs::path backup = base_ / "backups/DisplayProductID-f00d";
  fs::create_directories(backup.parent_path());
  write(backup, "earlier file");
  const fs::path installed = overrides_ / "DisplayVendorID-10ac/DisplayProductID-f00d";
  fs::create_directories(overrides_);

  ASSERT_EQ(run(restoreBackupCommand(backup.string(), installed.string(), true)), 0);
  EXPECT_EQ(read(installed), "earlier file");
  EXPECT_EQ(mode(installed), fs::perms(0644));
  EXPECT_EQ(mode(installed.parent_path()), fs::perms(0755));
  EXPECT_EQ(calls(), "mount -uw /\nchown root:wheel " + installed.parent_path().string() +
                         "/.crispen-new-DisplayProductID-f00d\n");

  // The copy over an existing file, and a missing backup that must fail.
  write(installed, "ours");
  ASSERT_EQ(run(restoreBackupCommand(backup.string(), installed.string(), false)), 0);
  EXPECT_EQ(read(installed), "earlier file");
  fs::remove(backup);
  EXPECT_NE(run(restoreBackupCommand(backup.string(), installed.string(), false)), 0);
}

TEST_F(CommandsOnDisk, RemovalReportsWhetherTheFileIsGoneWhateverTheFolderDoes) {
  const fs::path folder = overrides_ / "DisplayVendorID-10ac";
  fs::create_directories(folder);
  write(folder / "DisplayProductID-f00d", "ours");
  write(folder / "DisplayProductID-beef", "other product");

  // Another product's file keeps the folder: rmdir fails, the status does not.
  ASSERT_EQ(run(removeInstalledCommand((folder / "DisplayProductID-f00d").string(), false)), 0);
  EXPECT_FALSE(fs::exists(folder / "DisplayProductID-f00d"));
  EXPECT_EQ(read(folder / "DisplayProductID-beef"), "other product");

  // The last file goes with its folder; removing it again is no failure.
  ASSERT_EQ(run(removeInstalledCommand((folder / "DisplayProductID-beef").string(), true)), 0);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(overrides_));
  EXPECT_EQ(run(removeInstalledCommand((folder / "DisplayProductID-beef").string(), false)), 0);
  EXPECT_EQ(calls(), "mount -uw /\n");

  // Something rm cannot remove is a failure.
  fs::create_directories(folder / "DisplayProductID-f00d/inside");
  EXPECT_NE(run(removeInstalledCommand((folder / "DisplayProductID-f00d").string(), false)), 0);
  EXPECT_TRUE(fs::exists(folder / "DisplayProductID-f00d"));
}

// As administrator nothing is written through a link: a link at the file
// is replaced by the file, a linked folder on the way stops the script, and
// a backup that is a link is not read.
TEST_F(CommandsOnDisk, NoSourceWritesThroughALink) {
  const fs::path outside = base_ / "windowserver.plist";
  write(outside, "preferences");
  const fs::path installed = overrides_ / "DisplayVendorID-10ac";
  fs::create_directories(installed);
  fs::create_symlink(outside, installed / "DisplayProductID-f00d");
  ASSERT_EQ(run(ownedCopy(overrides_.string(), vendor_.string(), 0xf00d)), 0);
  EXPECT_EQ(read(outside), "preferences");
  EXPECT_FALSE(fs::is_symlink(installed / "DisplayProductID-f00d"));
  EXPECT_EQ(read(installed / "DisplayProductID-f00d"), "new override");

  const fs::path backup = base_ / "backups/DisplayProductID-f00d";
  fs::create_directories(backup.parent_path());
  write(backup, "earlier file");
  fs::remove(installed / "DisplayProductID-f00d");
  fs::create_symlink(outside, installed / "DisplayProductID-f00d");
  ASSERT_EQ(run(restoreBackupCommand(backup.string(),
                                     (installed / "DisplayProductID-f00d").string(), false)),
            0);
  EXPECT_EQ(read(outside), "preferences");
  EXPECT_EQ(read(installed / "DisplayProductID-f00d"), "earlier file");

  // A linked vendor folder: neither the install nor the restore nor the
  // removal touches what it points at.
  const fs::path elsewhere = base_ / "elsewhere";
  fs::create_directories(elsewhere);
  write(elsewhere / "DisplayProductID-f00d", "someone else's");
  fs::remove_all(installed);
  fs::create_symlink(elsewhere, installed);
  EXPECT_NE(run(ownedCopy(overrides_.string(), vendor_.string(), 0xf00d)), 0);
  EXPECT_NE(run(restoreBackupCommand(backup.string(),
                                     (installed / "DisplayProductID-f00d").string(), false)),
            0);
  EXPECT_NE(run(removeInstalledCommand((installed / "DisplayProductID-f00d").string(), false)), 0);
  EXPECT_EQ(read(elsewhere / "DisplayProductID-f00d"), "someone else's");

  // A backup that is a link is refused.
  fs::remove(installed);
  fs::create_directories(installed);
  fs::remove(backup);
  fs::create_symlink(outside, backup);
  EXPECT_NE(run(restoreBackupCommand(backup.string(),
                                     (installed / "DisplayProductID-f00d").string(), false)),
            0);
  EXPECT_FALSE(fs::exists(installed / "DisplayProductID-f00d"));
}

}  // namespace
}  // namespace crispen::override
