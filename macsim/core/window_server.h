// macsim's window server: what the simulated Mac's WindowServer makes of the
// display overrides at boot. For each display it reads the override file the
// host's macOS would read and lists the modes the system offers; the mode
// the simulated user chose (the host's `mode`) runs when it is offered,
// else the native one. The launcher runs it at each start and keeps the
// result in the state (kModesPath); `system_profiler` and `macsim
// --list-modes` report that result, so that an override installed during a
// run shows only after the next start, as on a Mac.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "tool_run.h"

namespace macsim {

// Where the launcher keeps the window server's result in the private root.
inline constexpr const char* kModesPath = "/etc/macsim/modes";

struct OfferedMode {
  PixelSize looksLike;  // points
  PixelSize backing;    // pixels drawn: twice the points for a HiDPI mode
  bool hidpi() const {
    return backing.width == 2 * looksLike.width && backing.height == 2 * looksLike.height;
  }
  friend bool operator==(const OfferedMode& a, const OfferedMode& b) {
    return a.looksLike == b.looksLike && a.backing == b.backing;
  }
};

// What the window server made of a display's override file.
enum class OverrideUse {
  none,        // no file where this system reads
  used,        // its HiDPI records were offered, as far as the display draws them
  damaged,     // not a property list holding a dictionary: nothing extra
  ineffective  // read but of no effect here (Apple Silicon: before 12.4, outside
               // /Library or without DisplayPixelDimensions)
};

struct DisplayModes {
  std::string overrideFile;  // the path on the Mac, empty when none
  OverrideUse use = OverrideUse::none;
  std::vector<OfferedMode> offered;  // the native mode first
  OfferedMode current;
  unsigned refresh = 60;  // Hz, of the current mode
};

// Reads a file of the simulated Mac by its path there; none when it is not
// a readable regular file (links followed).
using MacFileReader = std::function<std::optional<std::string>(const std::string& macPath)>;

// The reader of a simulated disk whose root folder is `root` (the state
// directory, or "" inside the private root).
MacFileReader diskReader(const std::string& root);

// The window server's result of the last start, from kModesPath; where
// there is none that reads (a tool started by hand), booted afresh from
// the private root's files.
std::vector<DisplayModes> lastBootModes(const Host& host);

// The modes of each of `host`'s displays, in the host's order, booting from
// the files `read` gives:
// - folders: /System/Library/Displays/Contents/Resources/Overrides on 10.x;
//   /Library/Displays/... then that /System folder on 11 and later; the
//   first folder holding DisplayVendorID-<hex>/DisplayProductID-<hex> (IDs
//   in lowercase hex: Intel the EDID's, Apple Silicon the legacy
//   manufacturer ID and product ID) is the one read;
// - offered: the native mode, the usual lower modes of its exact aspect
//   ratio (normal, not HiDPI), then one HiDPI mode per scale-resolutions
//   record marked HiDPI (16 bytes: width, height, 00000001 00200000) that
//   the display draws, in the file's order, duplicates once. Intel draws a
//   backing size up to 8192 pixels wide; Apple Silicon needs 12.4 or later,
//   the file in /Library and DisplayPixelDimensions (8 bytes of data), and
//   draws a mode whose looks-like size is nowhere larger than the native
//   size and is not the native size itself, no wider in backing pixels than
//   the chip's limit when the host states one;
// - current: the chosen looks-like size's HiDPI mode when offered, else the
//   native mode; a HiDPI mode on 15 and later runs at 60 Hz where the
//   display can do 120 Hz and more.
std::vector<DisplayModes> bootWindowServer(const Host& host, const MacFileReader& read);

// The result as kept at kModesPath: comment lines, then per display a line
// "display N NAME", "override PATH used|damaged|ineffective" where a file
// was found, one "offered LxH BxH [HiDPI]" per mode and "current LxH BxH
// [HiDPI] RHz" (looks-like size, then backing pixels). What `macsim
// --list-modes` prints.
std::string formatModes(const Host& host, const std::vector<DisplayModes>& modes);

// Reads that text back: one entry per display line, in order. None when a
// line does not read or a display has no current mode.
std::optional<std::vector<DisplayModes>> parseModes(const std::string& text);

// ---- The window server while the Mac runs: `windowserver` ----
//
// What the tool changes lives in a folder of the simulated disk that every
// program may write (kLiveDir): the permanent modes chosen (set, a kept
// trial, a wake that lost the mode), one lock file per running trial, held
// locked by the `try` process for as long as the trial lasts (so a trial
// whose process is gone, SIGKILL included, is over by itself), and an
// append-only file of events that watchers follow. The mode a display runs
// is its running trial's, else its permanent mode while offered, else the
// boot's.

// Where the tool is in the private root (the program knows it as
// kWindowServerTool).
inline constexpr const char* kWindowServerToolPath = "/usr/libexec/macsim/windowserver";
inline constexpr const char* kLiveDir = "/var/db/macsim";
inline constexpr const char* kLiveModesPath = "/var/db/macsim/windowserver-modes";
inline constexpr const char* kLiveEventsPath = "/var/db/macsim/windowserver-events";

// One mode as the tool lists it: the offered mode, its refresh rate and
// its opaque ID (from the mode itself, so the same mode has the same ID
// across calls and restarts).
struct LiveMode {
  OfferedMode mode;
  unsigned refresh = 60;
  bool native = false;
  std::uint64_t id = 0;
};

struct LiveDisplay {
  std::uint64_t id = 0;  // from vendor, product and serial (see displayIds)
  unsigned vendor = 0;
  unsigned product = 0;
  std::uint32_t serial = 0;
  bool builtin = false;
  std::string name;
  std::vector<LiveMode> modes;  // the offered ones, the native first
  LiveMode current;             // may be none of `modes` (a boot mode no longer offered)
};

// The IDs of the host's displays, in its order: opaque numbers derived
// from vendor, product and serial (not small, not indexes), two units that
// share all three told apart by their order.
std::vector<std::uint64_t> displayIds(const Host& host);

// The refresh rate of `mode` on display `d`: the display's, but a HiDPI
// mode on 15 and later runs at 60 Hz where the display can do 120 Hz and more.
unsigned modeRefresh(const Host& host, const Display& d, const OfferedMode& mode);
std::uint64_t modeId(const OfferedMode& mode, unsigned refresh);

// A permanent choice as kLiveModesPath keeps it, by the display's ID.
struct ChosenMode {
  std::uint64_t display = 0;
  OfferedMode mode;
  unsigned refresh = 60;
};
// Lines "set DISPLAY LxH BxH REFRESH"; lines that do not read are passed over.
std::vector<ChosenMode> parseChosenModes(const std::string& text);
std::string formatChosenModes(const std::vector<ChosenMode>& chosen);

// The displays as the window server runs them now, on the disk whose root
// is `root` ("" inside the private root): the boot's modes with the
// permanent choices and running trials applied.
std::vector<LiveDisplay> liveDisplays(const Host& host, const std::vector<DisplayModes>& boot,
                                      const std::string& root);

// `modes` with the mode each display runs now (see liveDisplays): what
// system_profiler reports.
std::vector<DisplayModes> liveModes(const Host& host, const std::vector<DisplayModes>& boot,
                                    const std::string& root);

// The JSON of `windowserver list`.
std::string listJson(const std::vector<LiveDisplay>& displays);

// The result of the last start with the choices made since (liveModes on
// the private root).
std::vector<DisplayModes> currentModes(const Host& host);

// The tool's commands that answer at once, on the disk at `root`:
// `list`; `set DISPLAY MODE` (status 1 and a message for an unknown display
// or mode); `simulate wake|reconnect [DISPLAY]`: each display named (all
// without one) goes and comes back in its after-wake mode, which becomes
// its permanent one, and watchers see "removed D", "added D" and, when the
// mode it runs changed, "mode D M".
ToolRun windowServerList(const Host& host, const std::string& root);
ToolRun windowServerSet(const Host& host, const std::string& root,
                        const std::vector<std::string>& args);
ToolRun windowServerSimulate(const Host& host, const std::string& root,
                             const std::vector<std::string>& args);

// A running trial of `try DISPLAY MODE`: the display runs the mode while
// this object lives (the lock file kLiveDir/trial-DISPLAY stays locked), and
// goes back to its permanent mode when it ends without keep().
class RunningTrial {
 public:
  // Switches; none with `run` holding the refusal (status 1, a message)
  // for an unknown display or mode or a trial already running on it.
  static std::unique_ptr<RunningTrial> start(const Host& host, const std::string& root,
                                             const std::vector<std::string>& args, ToolRun& run);
  // Ends it: the mode becomes permanent.
  void keep();
  // Ends it: back to the permanent mode (also what destruction does).
  void revert();
  ~RunningTrial();
  RunningTrial(const RunningTrial&) = delete;
  RunningTrial& operator=(const RunningTrial&) = delete;

 private:
  RunningTrial() = default;
  void end(bool keep);
  Host host_;
  std::string root_;
  std::uint64_t display_ = 0;
  LiveMode mode_;
  std::string lockPath_;
  int lockFd_ = -1;
};

// `watch`: copies every event line appended from now on to `outFd` until
// `inFd` reads end of file (or fails) or `outFd` cannot be written.
int watchEvents(const std::string& root, int inFd, int outFd);

// The display's name as the system shows it: the EDID's monitor name (Intel)
// or ProductName (Apple Silicon), else "Display".
std::string displayName(const Display& d);

// The native size: the attributes' (Apple Silicon) or the EDID's first
// detailed timing (Intel); 1024x768 when an Intel EDID has none.
PixelSize nativeSize(const Display& d);

// The IDs an override is named after (see bootWindowServer).
unsigned overrideVendor(const Display& d);
unsigned overrideProduct(const Display& d);

}  // namespace macsim
