#include "override/privileged_sources.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "override/sha256.h"
#include "support/core_support.h"

namespace crispen::override {
namespace {

namespace fs = std::filesystem;
using testkit::entriesOf;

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

const std::string kDigest = std::string(64, 'a');

// Every system gets the same checked steps; 10.15 remounts first, in the
// same privileged run, and what is printed is what runs.
TEST(InstallSource, EverySystemStagesChecksAndThenMovesIntoPlace) {
  struct Case {
    const char* name;
    InstallPlan plan;
    const char* overrides;
    bool remounts;
  };
  const Case cases[] = {
      {"10.13 and 10.14", planOf(InstallSource::sudoCopy, false), kOverrides, false},
      {"10.15", planOf(InstallSource::sudoCopy, true), kOverrides, true},
      {"11 and later", planOf(InstallSource::ownedCopy, false),
       "/Library/Displays/Contents/Resources/Overrides", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InstallScript s = installScript(c.plan, kVendorFolder, c.overrides, 0xa0, true, kDigest);
    EXPECT_EQ(s.diagnostic, s.source);
    const std::optional<std::string> text = shellTextOf(s.source);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rfind(c.remounts ? "sudo mount -uw / ; umask 022 ; " : "umask 022 ; ", 0), 0u);
    // Root's own folder, the copy without links, the digest, the move.
    const std::size_t stage = text->find("mktemp -d '/tmp/crispen-root.XXXXXX'");
    const std::size_t copy = text->find(
        "cp -RP '/tmp/crispen-Ab12Cd/DisplayVendorID-610/DisplayProductID-a0' "
        "\"$crispen_stage/file\"");
    const std::size_t check = text->find("shasum -a 256 < \"$crispen_stage/file\"");
    const std::size_t digest = text->find("!= '" + kDigest + "' ]");
    const std::size_t firstWrite =
        text->find("mkdir -p '" + std::string(c.overrides) + "/DisplayVendorID-610'");
    const std::size_t move = text->find("mv -f '" + std::string(c.overrides) +
                                        "/DisplayVendorID-610/.crispen-new-DisplayProductID-a0' '" +
                                        c.overrides + "/DisplayVendorID-610/DisplayProductID-a0'");
    for (const std::size_t at : {stage, copy, check, digest, firstWrite, move}) {
      ASSERT_NE(at, std::string::npos) << *text;
    }
    EXPECT_LT(stage, copy);
    EXPECT_LT(copy, check);
    EXPECT_LT(digest, firstWrite);
    EXPECT_LT(firstWrite, move);
    EXPECT_EQ(text->find("cp -rf"), std::string::npos);
  }
}

TEST(InstallSource, TheHistoricSourcesKeepTheirShape) {
  EXPECT_EQ(copySource(kVendorFolder, kOverrides),
            "do shell script \"sudo cp -rf /tmp/crispen-Ab12Cd/DisplayVendorID-610 "
            "/System/Library/Displays/Contents/Resources/Overrides\" with administrator "
            "privileges");
  EXPECT_EQ(std::string(kCopyPrefix).size(), 29u);
  EXPECT_EQ(std::string(kSuffix).size(), 31u);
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

// Runs the sources' shell text for real in a private tree, under bash and
// the real file tools. `chown`, `sudo` and `mount` are stand-ins that record
// their arguments (the test is neither root nor sure of a wheel group),
// `shasum` prints as a Mac's does, and `mktemp` makes root's folder in the
// tree instead of the machine's /tmp. The base folder's name is hostile on
// purpose: quotes of both kinds, a backslash, command substitution and a
// separator.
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
    fs::create_directories(top_ / "roots");
    const std::string log = (top_ / "calls").string();
    stub("chown", "echo \"chown $*\" >> '" + log + "'\n");
    stub("mount", "echo \"mount $*\" >> '" + log + "'\n");
    stub("sudo", "echo \"sudo $1\" >> '" + log + "'\nexec \"$@\"\n");
    stub("shasum", "[ \"$1 $2\" = '-a 256' ] || exit 1\nshift 2\nexec sha256sum \"$@\"\n");
    stub("mktemp", "case \"$2\" in /tmp/*) exec /usr/bin/mktemp -d '" + (top_ / "roots").string() +
                       "/root.XXXXXX' ;; *) exec /usr/bin/mktemp \"$@\" ;; esac\n");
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
  static std::string sha256Of(const std::string& bytes);

  // The exit status of the privileged source's shell text, run under a
  // restrictive umask so that the command's own umask shows; what it said
  // on standard error goes to errors().
  int run(const std::string& shellText) {
    const std::optional<std::string> text = shellTextOf(privilegedSource(shellText));
    EXPECT_EQ(text, shellText);
    const fs::path script = top_ / "script";
    write(script, "export PATH='" + bin_.string() + "':\"$PATH\"\numask 077\ncd '" + top_.string() +
                      "'\n" + text.value_or("false") + "\n");
    const int status = std::system(
        ("bash '" + script.string() + "' 2>'" + (top_ / "errors").string() + "' </dev/null")
            .c_str());
    EXPECT_FALSE(fs::exists(top_ / "PWNED"));
    EXPECT_FALSE(fs::exists(base_ / "PWNED"));
    // Root's folder never outlives the script.
    EXPECT_TRUE(fs::is_empty(top_ / "roots"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string errors() { return read(top_ / "errors"); }
  std::string calls() { return read(top_ / "calls"); }
  std::string install(const std::string& digest) {
    return shellTextOf(installScript(planOf(InstallSource::ownedCopy, false), vendor_.string(),
                                     overrides_.string(), 0xf00d, true, digest)
                           .source)
        .value_or("false");
  }
  std::string installOurs() { return install(sha256Of("new override")); }

  fs::path top_, base_, bin_, overrides_, vendor_;
};

std::string CommandsOnDisk::sha256Of(const std::string& bytes) { return sha256Hex(bytes); }

TEST_F(CommandsOnDisk, InstallCreatesTheChainAndLeavesSystemModes) {
  ASSERT_EQ(run(installOurs()), 0) << errors();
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

TEST_F(CommandsOnDisk, InstallMergesIntoAnExistingVendorFolderAndTightensIt) {
  const fs::path installed = overrides_ / "DisplayVendorID-10ac";
  fs::create_directories(installed);
  fs::permissions(installed, fs::perms::all);  // 0777, as some tools leave it
  write(installed / "DisplayProductID-beef", "other product");
  write(installed / "DisplayProductID-f00d", "old override");
  fs::permissions(installed / "DisplayProductID-f00d", fs::perms::owner_read);

  ASSERT_EQ(run(installOurs()), 0) << errors();
  EXPECT_EQ(read(installed / "DisplayProductID-beef"), "other product");
  EXPECT_EQ(read(installed / "DisplayProductID-f00d"), "new override");
  EXPECT_EQ(mode(installed / "DisplayProductID-f00d"), fs::perms(0644));
  EXPECT_EQ(mode(installed), fs::perms(0755));
  EXPECT_FALSE(fs::exists(installed / "DisplayVendorID-10ac"));
}

// What another process of the user may have put in the private folder by
// the time root copies from it: each is refused with its own message
// before anything is written, and nothing it points at is read into place.
TEST_F(CommandsOnDisk, InstallRefusesWhatIsNotTheFileItNamesBeforeChangingAnything) {
  const fs::path privateFile = vendor_ / "DisplayProductID-f00d";
  const fs::path secret = base_ / "root-only";
  const fs::path installed = overrides_ / "DisplayVendorID-10ac/DisplayProductID-f00d";
  struct Case {
    const char* name;
    std::function<void()> swap;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a link to another file",
       [&] {
         fs::remove(privateFile);
         fs::create_symlink(secret, privateFile);
       },
       kNotRegularRefused},
      {"a link to the file's own bytes elsewhere",
       [&] {
         write(base_ / "copy", "new override");
         fs::remove(privateFile);
         fs::create_symlink(base_ / "copy", privateFile);
       },
       kNotRegularRefused},
      {"other bytes", [&] { write(privateFile, "someone else's override"); }, kDigestRefused},
      {"a FIFO",
       [&] {
         fs::remove(privateFile);
         ASSERT_EQ(::mkfifo(privateFile.c_str(), 0600), 0);
       },
       kNotRegularRefused},
      {"a folder",
       [&] {
         fs::remove(privateFile);
         fs::create_directories(privateFile / "inside");
       },
       kNotRegularRefused},
      {"nothing", [&] { fs::remove(privateFile); }, kNotRegularRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(overrides_);
    fs::create_directories(installed.parent_path());
    write(installed, "old override");
    fs::remove_all(privateFile);
    write(privateFile, "new override");
    write(secret, "root's secret");
    fs::remove(top_ / "calls");
    c.swap();
    EXPECT_NE(run(installOurs()), 0);
    EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
    EXPECT_EQ(read(installed), "old override");
    EXPECT_EQ(entriesOf(installed.parent_path()),
              std::vector<std::string>{"DisplayProductID-f00d"});
    EXPECT_EQ(calls(), "");  // nothing given to root, nothing remounted
  }
}

TEST_F(CommandsOnDisk, TenFifteenRemountsFirstInTheSameRun) {
  const fs::path sys = base_ / "System/Library/Displays/Contents/Resources/Overrides";
  const std::string text =
      shellTextOf(installScript(planOf(InstallSource::sudoCopy, true), vendor_.string(),
                                sys.string(), 0xf00d, false, sha256Of("new override"))
                      .source)
          .value_or("false");
  ASSERT_EQ(run(text), 0) << errors();
  EXPECT_EQ(read(sys / "DisplayVendorID-10ac/DisplayProductID-f00d"), "new override");
  EXPECT_EQ(calls().rfind("sudo mount\nmount -uw /\nchown root:wheel ", 0), 0u) << calls();
}

TEST_F(CommandsOnDisk, RestorePutsTheBackupBackAndRemakesAMissingVendorFolder) {
  const fs::path backup = base_ / "backups/DisplayProductID-f00d";
  fs::create_directories(backup.parent_path());
  write(backup, "earlier file");
  const std::string digest = sha256Of("earlier file");
  const fs::path installed = overrides_ / "DisplayVendorID-10ac/DisplayProductID-f00d";
  fs::create_directories(overrides_);

  ASSERT_EQ(run(restoreBackupCommand(backup.string(), installed.string(), true, digest)), 0)
      << errors();
  EXPECT_EQ(read(installed), "earlier file");
  EXPECT_EQ(mode(installed), fs::perms(0644));
  EXPECT_EQ(mode(installed.parent_path()), fs::perms(0755));
  EXPECT_EQ(calls(), "mount -uw /\nchown root:wheel " + installed.parent_path().string() +
                         "\nchown root:wheel " + installed.parent_path().string() +
                         "/.crispen-new-DisplayProductID-f00d\n");
  // Staged beside the overrides, never in /tmp, and gone afterwards.
  EXPECT_EQ(restoreBackupCommand(
                "/Users/a/Library/Application Support/Crispen/Backups/x/f",
                std::string(kOverrides) + "/DisplayVendorID-610/DisplayProductID-a0", true, digest)
                .find("/tmp"),
            std::string::npos);
  EXPECT_EQ(entriesOf(overrides_.string()), std::vector<std::string>{"DisplayVendorID-10ac"});

  // The copy over an existing file.
  write(installed, "ours");
  ASSERT_EQ(run(restoreBackupCommand(backup.string(), installed.string(), false, digest)), 0);
  EXPECT_EQ(read(installed), "earlier file");
}

// Between the offer and root's copy the backup may have been swapped: the
// installed file stays and the script says why.
TEST_F(CommandsOnDisk, RestoreRefusesABackupThatIsNoLongerTheRecordedFile) {
  const fs::path backup = base_ / "backups/DisplayProductID-f00d";
  const fs::path secret = base_ / "root-only";
  const fs::path installed = overrides_ / "DisplayVendorID-10ac/DisplayProductID-f00d";
  const std::string digest = sha256Of("earlier file");
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a link", [&] { fs::create_symlink(secret, backup); }},
      {"a link to the same bytes",
       [&] {
         write(base_ / "copy", "earlier file");
         fs::create_symlink(base_ / "copy", backup);
       }},
      {"other bytes", [&] { write(backup, "a file of the user's"); }},
      {"nothing", [] {}},
  };
  for (const auto& [name, swap] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(backup.parent_path());
    fs::create_directories(backup.parent_path());
    fs::create_directories(installed.parent_path());
    write(installed, "ours");
    write(secret, "root's secret");
    fs::remove(top_ / "calls");
    swap();
    EXPECT_NE(run(restoreBackupCommand(backup.string(), installed.string(), false, digest)), 0);
    EXPECT_NE(errors().find(kBackupChangedRefused), std::string::npos) << errors();
    EXPECT_EQ(read(installed), "ours");
    EXPECT_EQ(entriesOf(installed.parent_path()),
              std::vector<std::string>{"DisplayProductID-f00d"});
    EXPECT_EQ(calls(), "");
  }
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
// is replaced by the file, and a linked folder on the way stops the script.
TEST_F(CommandsOnDisk, NoSourceWritesThroughALink) {
  const fs::path outside = base_ / "windowserver.plist";
  write(outside, "preferences");
  const fs::path installed = overrides_ / "DisplayVendorID-10ac";
  fs::create_directories(installed);
  fs::create_symlink(outside, installed / "DisplayProductID-f00d");
  ASSERT_EQ(run(installOurs()), 0) << errors();
  EXPECT_EQ(read(outside), "preferences");
  EXPECT_FALSE(fs::is_symlink(installed / "DisplayProductID-f00d"));
  EXPECT_EQ(read(installed / "DisplayProductID-f00d"), "new override");

  const fs::path backup = base_ / "backups/DisplayProductID-f00d";
  fs::create_directories(backup.parent_path());
  write(backup, "earlier file");
  const std::string digest = sha256Of("earlier file");
  fs::remove(installed / "DisplayProductID-f00d");
  fs::create_symlink(outside, installed / "DisplayProductID-f00d");
  ASSERT_EQ(run(restoreBackupCommand(
                backup.string(), (installed / "DisplayProductID-f00d").string(), false, digest)),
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
  EXPECT_NE(run(installOurs()), 0);
  EXPECT_NE(errors().find(kLinkedFolderRefused), std::string::npos) << errors();
  EXPECT_NE(run(restoreBackupCommand(
                backup.string(), (installed / "DisplayProductID-f00d").string(), false, digest)),
            0);
  EXPECT_NE(run(removeInstalledCommand((installed / "DisplayProductID-f00d").string(), false)), 0);
  EXPECT_EQ(read(elsewhere / "DisplayProductID-f00d"), "someone else's");
  EXPECT_EQ(entriesOf(elsewhere.string()), std::vector<std::string>{"DisplayProductID-f00d"});
}

}  // namespace
}  // namespace crispen::override
