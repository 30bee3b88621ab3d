// The description of a simulated Mac: what the stand-in tools report and what
// the launcher puts into its private root. One small text file per host, of
// `key = value` lines with `#` comments (see macsim/hosts/default.host).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace macsim {

// Where the launcher puts the resolved description inside the private root,
// and where the stand-ins read it.
inline constexpr const char* kHostConfPath = "/etc/macsim/host.conf";
// Where the launcher shows the build output (read-only) in the private root.
// Not at its real path: a build under /tmp would land inside the simulated
// /tmp, and the mount point with it in the state directory.
inline constexpr const char* kBuildMountPoint = "/opt/macsim/build";
// Every privileged step (osascript's decision, each sudo) is appended here,
// so that one can see what ran as administrator and in which order.
inline constexpr const char* kAdminLogPath = "/var/log/macsim.log";

enum class Sip { enabled, disabled, custom };
enum class Preference { absent, on, off };
// How one administrator prompt is answered: `ask` shows it (or uses the
// prompt answer where no display can), `hang` never answers.
enum class Policy { allow, deny, ask, hang };
// What an `ask` prompt answers when no display can show it.
enum class Answer { none, allow, deny };
enum class Architecture { intel, appleSilicon };
// An overrides folder at start: a folder, absent (with its missing
// parents), a plain file in its place, or a symbolic link to a folder.
enum class FolderState { folder, missing, file, symlink };
// The simulated /tmp: the state directory's own, full (writes fail with "No
// space left on device") or read-only.
enum class TmpState { normal, full, readOnly };

// A width and height in pixels (or, for a looks-like size, in points).
struct PixelSize {
  unsigned width = 0;
  unsigned height = 0;
  friend bool operator==(const PixelSize& a, const PixelSize& b) {
    return a.width == b.width && a.height == b.height;
  }
};

// The largest backing width of a HiDPI mode the chip draws (Apple Silicon),
// as the framebuffers' IOMFBMaxSrcPixels state it: one flat width on M1 to
// M3 (MaxSrcRectWidth), one per display pipe on M4 and later
// (MaxSrcRectWidthForPipe), whose first applies to an ordinary external
// display.
struct ChipLimit {
  bool perPipe = false;
  std::vector<unsigned> widths;  // one when flat, never empty
  unsigned externalWidth() const { return widths.front(); }
};

struct Display {
  // Intel: the EDID the registry reports (absolute). Apple Silicon: the EDID
  // the attributes were taken from, or empty when they were given.
  std::string edidPath;
  // Depth of the display object in the I/O registry tree, the root's being
  // 0: 8 behind an Intel integrated GPU, 11 behind a discrete AMD GPU.
  int depth = 8;
  bool appleSilicon = false;
  bool builtin = false;
  // Replaces the serial number the registry reports (two units of one model
  // differ there); the EDID's bytes stay the file's.
  std::optional<std::uint32_t> serial;
  // Apple Silicon attributes; with an EDID, taken from it unless given.
  std::string manufacturer;  // three capital letters
  unsigned product = 0;
  unsigned legacyId = 0;
  std::string name;
  unsigned nativeWidth = 0;
  unsigned nativeHeight = 0;
  unsigned refresh = 60;  // maximum refresh rate, Hz
  // The mode the simulated user chose in System Settings: the HiDPI mode
  // that looks like this size, or none for the native mode.
  std::optional<PixelSize> chosenLooksLike;
  // The mode the display comes back in after a wake or a reconnect
  // (`windowserver simulate`): the native one, the one it ran (`same`), or
  // the HiDPI mode that looks like `afterWakeLooksLike` where it is offered.
  bool afterWakeSame = false;
  std::optional<PixelSize> afterWakeLooksLike;
};

// A file present at start. Its content is a file's (absolute path) or text.
struct StartFile {
  std::string path;  // absolute, on the simulated Mac
  std::string contentPath;
  std::string text;
  unsigned mode = 0644;
};

inline constexpr std::size_t kDefaultRegistrySize = 3u << 20;

struct Host {
  std::string description;
  std::string hostname = "Macsim-Mac";
  std::string productVersion = "10.14.6";
  std::string productBuildVersion = "18G103";
  Architecture architecture = Architecture::intel;
  std::string model;     // hw.model; empty: one that fits the architecture
  std::string cpuBrand;  // machdep.cpu.brand_string; empty: likewise
  Sip sip = Sip::disabled;
  Preference displayResolution = Preference::absent;
  // The n-th prompt gets the n-th answer; the last one repeats.
  std::vector<Policy> authorization{Policy::ask};
  Answer promptAnswer = Answer::none;
  // A shell command that runs as the program's user while each
  // administrator prompt is up, before it is answered: what another
  // process of the user could do meanwhile. Empty: none.
  std::string duringPrompt;
  // system_profiler ignores TERM and keeps its output open, as a hung
  // tool would.
  bool profilerHangs = false;
  // The system volume is mounted read-only until `mount -uw /` (10.15).
  // Unset: read-only exactly for 10.15.x.
  std::optional<bool> systemReadOnly;
  // The system volume is sealed: nothing under /System can be written and
  // `mount -uw /` fails. Unset: sealed for 11 and later.
  std::optional<bool> sealed;
  FolderState systemOverrides = FolderState::folder;
  FolderState libraryOverrides = FolderState::missing;
  std::vector<StartFile> files;
  TmpState tmp = TmpState::normal;
  // The program runs as an ordinary user (kProgramUser) and sudo and
  // osascript's administrator privileges as root, where the launcher is
  // root; otherwise everything runs as the launcher's user.
  bool standardUser = false;
  // Bytes of the whole `ioreg -l` listing, padded with other objects.
  std::size_t registrySize = kDefaultRegistrySize;
  std::vector<Display> displays;
  // Apple Silicon only; none: the registry states no limit.
  std::optional<ChipLimit> chipLimit;
  // The user's preferred languages in System Settings, in order, as
  // language tags ("zh-Hans", "en-GB"): what `defaults read -g
  // AppleLanguages` reports. The private root's LANG stays C.UTF-8 and no
  // LANGUAGE is set: GNU's tools would print their messages in the user's
  // language, which a Mac's never do. A program reads the list as one
  // opened from the Finder does, from the system.
  std::vector<std::string> languages{"zh-Hans"};

  bool systemStartsReadOnly() const;
  bool systemSealed() const;
  // The major version: 10 for 10.x, 11 for 11.x, 26 for 26.x.
  int majorVersion() const;
  std::string modelName() const;
  std::string cpuBrandName() const;
};

// The Apple Silicon overrides folder, read on 11 and later.
inline constexpr const char* kLibraryOverrides = "/Library/Displays/Contents/Resources/Overrides";
inline constexpr const char* kSystemOverrides =
    "/System/Library/Displays/Contents/Resources/Overrides";

inline constexpr int kMinDepth = 1;
inline constexpr int kMaxDepth = 24;

// Parses a host description. Relative EDID and content paths are taken from
// `baseDir`; an Apple Silicon display's EDID is read here for the
// attributes it was not given (one without a detailed timing needs
// native=WxH). A `mode` line belongs to the display line above it. Unknown
// keys, bad values, a display that does not fit the architecture, a chip
// limit on an Intel Mac and unreadable files are refused: returns nothing
// and sets `error` to "line N: what is wrong".
std::optional<Host> parseHost(std::string_view text, const std::string& baseDir,
                              std::string* error);

// The description in the same format, every value explicit, readable back by
// parseHost.
std::string formatHost(const Host& host);

// Reads and parses the file; `error` also covers a missing file.
std::optional<Host> loadHost(const std::string& path, std::string* error);

// Whole file as bytes; nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

// Appends one line to the administrator log, ignoring failures (the log is a
// convenience, never a reason for a tool to fail).
void appendAdminLog(const std::string& line);

}  // namespace macsim
