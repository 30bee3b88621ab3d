// Test helpers that need only the core: doubles of the process seams, the
// fixtures (real EDIDs and registry listings), scratch folders, the 16-byte
// scale-resolution record and a property-list reader for written files.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "exec/clock.h"
#include "exec/disk.h"
#include "exec/script_runner.h"
#include "exec/shell.h"

namespace crispen::exec {
// How GoogleTest shows a result that differs: status, spawn error, output.
void PrintTo(const ShellResult& result, std::ostream* os);
}  // namespace crispen::exec

namespace crispen::testkit {

using exec::ShellResult;

// Answers command lines from a table (keyed by the command text, without the
// LANG export that syncShell(command) puts in front) and programs run
// directly (keyed by path and arguments joined by spaces). Anything else
// goes to `fallback` when set, or gives (127, "").
class FakeShell : public exec::Shell {
 public:
  using exec::Shell::syncShell;

  std::map<std::string, ShellResult> commands;
  std::map<std::string, ShellResult> programs;
  exec::Shell* fallback = nullptr;

  // Every call, as its command text or as "path arg1 arg2 ...". A refresh
  // runs its commands at the same time: the order of the calls is the order
  // they reached the double in.
  std::vector<std::string> calls;
  // How many calls named exactly `call`.
  std::size_t count(const std::string& call) const;

  ShellResult syncShell(const std::string& shellPath,
                        const std::optional<std::vector<std::string>>& arguments) override;

  // Answers the start-up probe's commands: the registry from an `ioreg -l`
  // listing (its IODisplay objects become the structured listing the probe
  // reads; an empty listing leaves the structured answers as they are), the
  // host name, the version and build, `csrutil status` and the
  // DisplayResolutionEnabled reading.
  void answerProbe(const std::string& ioregListing, const std::string& hostName,
                   const std::string& version, const std::string& build, const std::string& csrutil,
                   const std::string& defaultsOutput);

 private:
  mutable std::mutex mutex_;
};

// The real disk, counting what is asked of it by path.
class CountingDisk : public exec::Disk {
 public:
  std::size_t readsOf(const std::string& path) const;
  std::size_t looksAt(const std::string& path) const;

  exec::EntryKind kindOf(const std::string& path) override;
  exec::ReadResult readFile(const std::string& path) override;
  int writeFile(const std::string& path, std::string_view bytes, unsigned mode) override {
    return real_.writeFile(path, bytes, mode);
  }
  int makeFolders(const std::string& path, unsigned mode) override {
    return real_.makeFolders(path, mode);
  }
  std::optional<std::string> makePrivateFolder(const std::string& pattern) override {
    return real_.makePrivateFolder(pattern);
  }
  int removeAll(const std::string& path) override { return real_.removeAll(path); }
  std::optional<std::string> resolved(const std::string& path) override {
    return real_.resolved(path);
  }

 private:
  exec::PosixDisk real_;
  mutable std::mutex mutex_;
  std::map<std::string, std::size_t> reads_, looks_;
};

// The time, fixed: 2024-03-07 09:05:02 in UTC+8 unless a test moves it.
class FixedClock : public exec::Clock {
 public:
  std::time_t at = 1709773502;
  std::time_t now() override { return at; }
};

// Answers every source with `answer`, or with `handler` when set; records
// the sources. A source that does not run fails with status 1 and
// `refusalErrors` on standard error (by default a script error; the
// cancelled prompt's message when a test sets kCancelledErrors).
inline constexpr const char* kCancelledErrors = "execution error: User canceled. (-128)\n";
class FakeScripts : public exec::ScriptRunner {
 public:
  bool answer = false;
  std::function<bool(const std::string&)> handler;
  std::vector<std::string> sources;
  std::string refusalErrors = "execution error: The command exited with a non-zero status. (1)\n";
  exec::ScriptResult runAppleScript(const std::string& code) override {
    sources.push_back(code);
    const bool ran = handler ? handler(code) : answer;
    if (ran) return {0, ""};
    return {1, refusalErrors};
  }
};

// A fixture file's bytes (tests/fixtures/...).
std::string fixture(const std::string& relativePath);
// A file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// The structured listing (`ioreg -a -r -d 1 -c IODisplay`) of the objects
// of an `ioreg -l` text listing that carry both display IDs, in listing
// order, with their EDID and class.
std::string structuredDisplays(const std::string& ioregListing);
// The lines of `text` that hold `needle`, each ended by a line feed (what
// grep keeps).
std::string grepped(const std::string& text, const std::string& needle);
// The override file the program must write for those IDs (decimal text),
// the EDID's wrapped base64 and the scale-resolution records (base64 of the
// 16-byte records, one per listed resolution).
std::string expectedOverride(const std::string& productId, const std::string& vendorId,
                             const std::string& edidBase64Wrapped,
                             const std::vector<std::string>& records);
// Lowercase hexadecimal of bytes.
std::string hexOf(const std::string& bytes);

// Limits the size of files this process (and its children) may write, so
// that a write fails part-way even for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  // The previous disposition, as signal() returns it (sighandler_t is
  // glibc's own name for this type; macOS calls it sig_t).
  void (*previousHandler_)(int);
};

// One entry of tests/fixtures/edid/manifest.json.
struct EdidSample {
  std::string file;
  int size = 0;
  std::uint32_t vendorId = 0;
  std::uint32_t productId = 0;
  std::string vendorHex, productHex, hex, base64Wrapped;
  // The bytes in base64 on one line and a line feed: what a Mac's base64
  // prints (GNU's wraps at 76 columns: base64Wrapped).
  std::string base64Line;
  std::string bytes;  // the .bin file
};
const std::vector<EdidSample>& edidSamples();
const EdidSample& edidSample(const std::string& file);

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Removes the private folder (the parent of `mkDirPath`) a run made.
void removeRunFolder(const std::string& mkDirPath);

void writeFile(const std::string& path, const std::string& content);
// Permission bits of a path, or -1 when it does not exist.
int modeOf(const std::string& path);
// Names in a folder, sorted.
std::vector<std::string> entriesOf(const std::string& folder);

// Strict base64 decoding; none when the text is not valid base64.
std::optional<std::string> fromBase64(const std::string& text);
// The record a resolution must decode to.
std::string record(std::uint32_t width, std::uint32_t height);

// What a property-list parser makes of an override file.
struct ParsedOverride {
  std::vector<std::string> keys;  // in file order
  std::optional<std::uint64_t> productId, vendorId;
  std::optional<std::string> edid;
  std::optional<std::vector<std::string>> scaleResolutions;  // data items
  bool allDataItems = true;
};
std::optional<ParsedOverride> parseOverride(const std::string& xml);

// What `csrutil status` prints for each SIP state.
inline constexpr const char* kSipEnabled = "System Integrity Protection status: enabled.\n";
inline constexpr const char* kSipDisabled = "System Integrity Protection status: disabled.\n";
inline constexpr const char* kSipCustom =
    "System Integrity Protection status: unknown (Custom Configuration).\n\nConfiguration:\n"
    "\tApple Internal: disabled\n\tKext Signing: disabled\n\tFilesystem Protections: disabled\n"
    "\tDebugging Restrictions: disabled\n\tDTrace Restrictions: disabled\n"
    "\tNVRAM Protections: disabled\n\tBaseSystem Verification: enabled\n\n"
    "This is an unsupported configuration, likely to break in the future and leave your machine "
    "in an unknown state.\n";

// Listings of the I/O registry as `ioreg -l` prints them, with the display
// at a given depth of the tree, built from real EDIDs.
struct Listing {
  const char* file;
  const char* edidFile;
  const char* vendor;
  const char* product;
};
inline constexpr Listing kListings[] = {
    {"ioreg/depth8-DEL-4048-128.txt", "edid/DEL-4048-128.bin", "4268", "16456"},
    {"ioreg/depth8-APP-c106-128.txt", "edid/APP-c106-128.bin", "1552", "49414"},
    {"ioreg/depth11-PHL-8c3-256.txt", "edid/PHL-8c3-256.bin", "16652", "2243"},
    {"ioreg/depth11-DEL-40b6-384.txt", "edid/DEL-40b6-384.bin", "4268", "16566"},
};

// True when `text` (UTF-8) holds a Chinese, Japanese or Korean character:
// an ideograph, CJK punctuation ("，" "。" "、") or a fullwidth form ("："
// "（"). Curly quotes, "—" and "×" are not.
bool containsCjk(std::string_view text);

}  // namespace crispen::testkit
