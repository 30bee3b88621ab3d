// The modes the user kept: keep.json in Crispen's folder, one entry per
// display (its vendor, product and serial number) with the mode's size in
// points, its pixel size and its refresh rate. Written when the user keeps
// a mode with "keep this mode" on; read by the agent that puts the mode back.
//
// The file is the user's: a display that is gone stays in it (it may come
// back), and a file that does not read is never written over: it is set
// aside byte for byte before a new one takes its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "displays/window_server.h"
#include "exec/disk.h"

namespace crispen::keep {

inline constexpr int kKeptModesVersion = 1;

struct KeptMode {
  // The display, by the numbers the window server and the registry share.
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
  std::uint32_t serial = 0;
  // The mode, by what stays the same when its ID does not.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t pixelWidth = 0;
  std::uint32_t pixelHeight = 0;
  double refreshHz = 0;

  bool operator==(const KeptMode& o) const {
    return vendor == o.vendor && product == o.product && serial == o.serial && width == o.width &&
           height == o.height && pixelWidth == o.pixelWidth && pixelHeight == o.pixelHeight &&
           refreshHz == o.refreshHz;
  }
};

// The entry for `mode` of `display`.
KeptMode keptModeOf(const displays::OnlineDisplay& display, const displays::DisplayMode& mode);

// The entry is for that display: vendor, product and serial all equal.
bool isFor(const KeptMode& kept, const displays::OnlineDisplay& display);
// The mode is the kept one: size, pixel size and refresh all equal.
bool isMode(const KeptMode& kept, const displays::DisplayMode& mode);

// The entry for `display`; null when none is.
const KeptMode* keptFor(const std::vector<KeptMode>& kept, const displays::OnlineDisplay& display);
// The first of the display's modes that is the kept one; null when the
// display does not offer it.
const displays::DisplayMode* offered(const KeptMode& kept, const displays::OnlineDisplay& display);

// The entries of keep.json's text; none when it does not read as one (any
// entry that does not read spoils the whole file: a half-read file must
// not put back half the modes).
std::optional<std::vector<KeptMode>> parseKeptModes(std::string_view json);
// The file's text (indented, ending in a line feed).
std::string keptModesText(const std::vector<KeptMode>& kept);

// What reading keep.json gave.
struct KeptModes {
  enum class State {
    read,        // the entries
    missing,     // no file: nothing kept
    damaged,     // a file that does not read: nothing kept
    unreadable,  // something there that cannot be read (error): nothing kept
  };
  State state = State::missing;
  std::vector<KeptMode> entries;
  int error = 0;  // errno, for unreadable
};

// What keep() did.
struct KeepWrite {
  // 0, or the errno of the step that failed; the file is then as it was.
  int error = 0;
  // Where a damaged file was set aside before the new one was written.
  std::optional<std::string> setAside;
};

// What the front ends say about keep.json, in the user's language
// (keep/keep_texts.h): after load(), why nothing is kept (empty when the
// file read or is missing); after keep(), why the mode was not recorded or
// where a damaged file went (empty when it was simply written).
std::string keptModesProblem(const KeptModes& kept, const std::string& path);
std::string keepWriteText(const KeepWrite& write);

class KeptModesStore {
 public:
  // `path`: keep.json (its folder is made on the first write).
  KeptModesStore(exec::Disk& disk, std::string path);

  const std::string& path() const { return path_; }

  KeptModes load() const;

  // Records `mode` for its display, in place of the display's earlier entry;
  // every other display's entry stays. A damaged file is first copied, byte
  // for byte, to a fresh "keep.json.damaged[-N]" beside it (and read back);
  // an unreadable one is left alone and nothing is written (its errno).
  // Two programs keeping at once take turns.
  [[nodiscard]] KeepWrite keep(const KeptMode& mode) const;

 private:
  exec::Disk* disk_;
  std::string path_;
};

}  // namespace crispen::keep
