// macsim's window server: what the simulated Mac's WindowServer makes of the
// display overrides at boot. For each display it reads the override file the
// host's macOS would read and lists the modes the system offers; the mode
// the simulated user chose (the host's `mode`) runs when it is offered,
// else the native one. The launcher runs it at each start and keeps the
// result in the state (kModesPath); `system_profiler` and `macsim
// --list-modes` report that result, so that an override installed during a
// run shows only after the next start, as on a Mac.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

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
