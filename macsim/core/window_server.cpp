#include "window_server.h"

#include <errno.h>
#include <fcntl.h>
#include <plist/plist.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "edid.h"
#include "plist_walk.h"

namespace macsim {
namespace {

constexpr unsigned kIntelMaxBackingWidth = 8192;

// Sizes a Mac lists below a display's native one, when their aspect ratio is
// exactly the display's.
constexpr PixelSize kUsualSizes[] = {
    {5120, 2880}, {4096, 2304}, {3840, 2160}, {3200, 1800}, {2880, 1620}, {2560, 1440},
    {2304, 1296}, {2048, 1152}, {1920, 1080}, {1600, 900},  {1280, 720},  {1024, 576},
    {5120, 2160}, {3440, 1440}, {2560, 1080}, {1720, 720},  {2560, 1600}, {1920, 1200},
    {1680, 1050}, {1440, 900},  {1280, 800},  {1024, 640},  {2048, 1536}, {1600, 1200},
    {1280, 1024}, {1024, 768},  {800, 600},   {640, 480}};

bool sameAspect(PixelSize a, PixelSize b) {
  return static_cast<unsigned long long>(a.width) * b.height ==
         static_cast<unsigned long long>(a.height) * b.width;
}

unsigned bigEndian32(const std::string& b, std::size_t at) {
  unsigned v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::string dataOf(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_DATA) return {};
  char* bytes = nullptr;
  uint64_t n = 0;
  plist_get_data_val(node, &bytes, &n);
  std::string out(bytes ? bytes : "", bytes ? n : 0);
  free(bytes);
  return out;
}

std::string hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

// The backing sizes of the records marked HiDPI, in the file's order.
std::vector<PixelSize> hidpiRecords(plist_t dict) {
  static const std::string kHidpiFlags("\x00\x00\x00\x01\x00\x20\x00\x00", 8);
  std::vector<PixelSize> out;
  plist_t list = plist_dict_get_item(dict, "scale-resolutions");
  if (!list || plist_get_node_type(list) != PLIST_ARRAY) return out;
  for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
    const std::string r = dataOf(plist_array_get_item(list, i));
    if (r.size() != 16 || r.compare(8, 8, kHidpiFlags) != 0) continue;
    const PixelSize s{bigEndian32(r, 0), bigEndian32(r, 4)};
    if (s.width != 0 && s.height != 0) out.push_back(s);
  }
  return out;
}

bool drawable(const Host& host, const Display& d, PixelSize native, PixelSize backing) {
  const PixelSize looks{backing.width / 2, backing.height / 2};
  if (backing.width % 2 != 0 || backing.height % 2 != 0) return false;
  if (!d.appleSilicon) return backing.width <= kIntelMaxBackingWidth;
  if (looks.width > native.width || looks.height > native.height || looks == native) return false;
  return !host.chipLimit || backing.width <= host.chipLimit->externalWidth();
}

// Whether `version` ("12.4", "15.1", "26.0") is at least major.minor.
bool atLeast(const std::string& version, int major, int minor) {
  int a = 0, b = 0;
  if (std::sscanf(version.c_str(), "%d.%d", &a, &b) < 1) return false;
  return a > major || (a == major && b >= minor);
}

const char* useName(OverrideUse u) {
  switch (u) {
    case OverrideUse::used:
      return "used";
    case OverrideUse::damaged:
      return "damaged";
    case OverrideUse::ineffective:
      return "ineffective";
    case OverrideUse::none:
      break;
  }
  return "none";
}

std::string sizeText(PixelSize s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

std::optional<PixelSize> sizeFrom(const std::string& w) {
  unsigned a = 0, b = 0;
  char tail = 0;
  if (std::sscanf(w.c_str(), "%ux%u%c", &a, &b, &tail) != 2 || a == 0 || b == 0) {
    return std::nullopt;
  }
  return PixelSize{a, b};
}

}  // namespace

std::string displayName(const Display& d) {
  std::string name = d.name;
  if (!d.appleSilicon && !d.edidPath.empty()) name = edidName(readFile(d.edidPath).value_or(""));
  return name.empty() ? "Display" : name;
}

PixelSize nativeSize(const Display& d) {
  if (d.appleSilicon) return {d.nativeWidth, d.nativeHeight};
  const std::string edid = readFile(d.edidPath).value_or("");
  const bool timing = edidByte(edid, 54) != 0 || edidByte(edid, 55) != 0;
  const PixelSize s{edidNativeWidth(edid), edidNativeHeight(edid)};
  return timing && s.width && s.height ? s : PixelSize{1024, 768};
}

unsigned overrideVendor(const Display& d) {
  if (d.appleSilicon) return d.legacyId;
  const std::string edid = readFile(d.edidPath).value_or("");
  return edidByte(edid, 8) << 8 | edidByte(edid, 9);
}

unsigned overrideProduct(const Display& d) {
  if (d.appleSilicon) return d.product;
  return edidProduct(readFile(d.edidPath).value_or(""));
}

MacFileReader diskReader(const std::string& root) {
  return [root](const std::string& macPath) -> std::optional<std::string> {
    const std::string path = root + macPath;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return readFile(path);
  };
}

std::vector<DisplayModes> lastBootModes(const Host& host) {
  if (const auto text = readFile(kModesPath)) {
    if (auto modes = parseModes(*text); modes && modes->size() == host.displays.size()) {
      return *modes;
    }
  }
  return bootWindowServer(host, diskReader(""));
}

std::vector<DisplayModes> bootWindowServer(const Host& host, const MacFileReader& read) {
  std::vector<const char*> folders;
  if (host.majorVersion() >= 11) folders.push_back(kLibraryOverrides);
  folders.push_back(kSystemOverrides);
  std::vector<DisplayModes> out;
  for (const Display& d : host.displays) {
    DisplayModes m;
    const PixelSize native = nativeSize(d);
    m.offered.push_back({native, native});
    for (const PixelSize& s : kUsualSizes) {
      if (s.width < native.width && s.height < native.height && sameAspect(s, native)) {
        m.offered.push_back({s, s});
      }
    }
    const std::string name = "/DisplayVendorID-" + hex(overrideVendor(d)) + "/DisplayProductID-" +
                             hex(overrideProduct(d));
    std::optional<std::string> bytes;
    for (const char* folder : folders) {
      bytes = read(folder + name);
      if (bytes) {
        m.overrideFile = folder + name;
        break;
      }
    }
    if (bytes) {
      const PlistPtr root = parsePlist(*bytes);
      const bool inLibrary = m.overrideFile.rfind(kLibraryOverrides, 0) == 0;
      if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        m.use = OverrideUse::damaged;
      } else if (d.appleSilicon &&
                 (!atLeast(host.productVersion, 12, 4) || !inLibrary ||
                  dataOf(plist_dict_get_item(root.get(), "DisplayPixelDimensions")).size() != 8)) {
        m.use = OverrideUse::ineffective;
      } else {
        m.use = OverrideUse::used;
        for (const PixelSize& backing : hidpiRecords(root.get())) {
          const OfferedMode mode{{backing.width / 2, backing.height / 2}, backing};
          bool known = false;
          for (const OfferedMode& o : m.offered) known = known || o == mode;
          if (!known && drawable(host, d, native, backing)) m.offered.push_back(mode);
        }
      }
    }
    m.current = m.offered.front();
    if (d.chosenLooksLike) {
      for (const OfferedMode& o : m.offered) {
        if (o.hidpi() && o.looksLike == *d.chosenLooksLike) m.current = o;
      }
    }
    m.refresh = modeRefresh(host, d, m.current);
    out.push_back(std::move(m));
  }
  // What was switched through the window server since is what the Mac
  // keeps, as long as that mode is still offered.
  const std::vector<std::uint64_t> ids = displayIds(host);
  for (const ChosenMode& c : parseChosenModes(read(kLiveModesPath).value_or(""))) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] != c.display) continue;
      for (const OfferedMode& o : out[i].offered) {
        if (o == c.mode && modeRefresh(host, host.displays[i], o) == c.refresh) {
          out[i].current = o;
          out[i].refresh = c.refresh;
        }
      }
    }
  }
  return out;
}

std::string formatModes(const Host& host, const std::vector<DisplayModes>& modes) {
  std::ostringstream out;
  out << "# macsim's window server at the last start: per display the modes it\n"
         "# offered (looks-like size, then the pixels drawn) and the one it runs.\n";
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const DisplayModes& m = modes[i];
    out << "display " << i + 1 << " "
        << (i < host.displays.size() ? displayName(host.displays[i]) : "Display") << "\n";
    if (!m.overrideFile.empty())
      out << "override " << m.overrideFile << " " << useName(m.use) << "\n";
    for (const OfferedMode& o : m.offered) {
      out << "offered " << sizeText(o.looksLike) << " " << sizeText(o.backing)
          << (o.hidpi() ? " HiDPI" : "") << "\n";
    }
    out << "current " << sizeText(m.current.looksLike) << " " << sizeText(m.current.backing)
        << (m.current.hidpi() ? " HiDPI" : "") << " " << m.refresh << "Hz\n";
  }
  return out.str();
}

std::optional<std::vector<DisplayModes>> parseModes(const std::string& text) {
  std::vector<DisplayModes> out;
  std::vector<bool> hasCurrent;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind, a, b, c, d;
    words >> kind;
    if (kind == "display") {
      out.emplace_back();
      hasCurrent.push_back(false);
      continue;
    }
    if (out.empty()) return std::nullopt;
    DisplayModes& m = out.back();
    if (kind == "override") {
      words >> a >> b;
      if (a.empty()) return std::nullopt;
      m.overrideFile = a;
      m.use = b == "used"          ? OverrideUse::used
              : b == "damaged"     ? OverrideUse::damaged
              : b == "ineffective" ? OverrideUse::ineffective
                                   : OverrideUse::none;
      continue;
    }
    if (kind != "offered" && kind != "current") return std::nullopt;
    words >> a >> b;
    const auto looks = sizeFrom(a), backing = sizeFrom(b);
    if (!looks || !backing) return std::nullopt;
    const OfferedMode mode{*looks, *backing};
    if (kind == "offered") {
      m.offered.push_back(mode);
      continue;
    }
    m.current = mode;
    while (words >> c) {
      unsigned hz = 0;
      if (std::sscanf(c.c_str(), "%uHz", &hz) == 1 && hz > 0) m.refresh = hz;
    }
    hasCurrent.back() = true;
  }
  for (bool h : hasCurrent) {
    if (!h) return std::nullopt;
  }
  return out;
}

// ---- The running window server ----

namespace {

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Opaque but of CGDirectDisplayID's and IODisplayModeID's size: 31 bits
// with the top one set, so never small.
std::uint64_t opaqueId(const std::string& key) {
  return 0x40000000ULL | (fnv1a(key) & 0x3fffffffULL);
}

std::uint32_t serialOf(const Display& d) {
  if (d.serial) return *d.serial;
  return d.edidPath.empty() ? 0 : edidSerial(readFile(d.edidPath).value_or(""));
}

std::string modeText(const OfferedMode& m, unsigned refresh) {
  return sizeText(m.looksLike) + " " + sizeText(m.backing) + " " + std::to_string(refresh);
}

std::optional<std::uint64_t> idFrom(const std::string& text) {
  if (text.empty() || text.size() > 19 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(text);
}

// An open descriptor of a file of the live folder (made where missing,
// writable by every program of the simulated Mac, as the folder is).
int openLive(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0 && ::fchmod(fd, 0666) != 0 && errno != EPERM) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string readAllFd(int fd) {
  std::string out;
  char buf[4096];
  if (::lseek(fd, 0, SEEK_SET) < 0) return out;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool writeAllFd(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string trialPath(const std::string& root, std::uint64_t display) {
  return root + kLiveDir + "/trial-" + std::to_string(display);
}

// The mode of the trial running on `display`: its lock file is locked by
// its `try` process and names the mode. None when no process holds it.
std::optional<ChosenMode> runningTrial(const std::string& root, std::uint64_t display) {
  const int fd = ::open(trialPath(root, display).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<ChosenMode> out;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    const auto chosen = parseChosenModes(readAllFd(fd));
    if (chosen.size() == 1 && chosen[0].display == display) out = chosen[0];
  }
  ::close(fd);
  return out;
}

// Runs `change` on the permanent choices under the folder's lock.
bool changeChosen(const std::string& root,
                  const std::function<void(std::vector<ChosenMode>&)>& change) {
  const int fd = openLive(root + kLiveModesPath, O_RDWR);
  if (fd < 0) return false;
  bool ok = ::flock(fd, LOCK_EX) == 0;
  if (ok) {
    std::vector<ChosenMode> chosen = parseChosenModes(readAllFd(fd));
    change(chosen);
    ok = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 &&
         writeAllFd(fd, formatChosenModes(chosen));
  }
  ::close(fd);
  return ok;
}

// The permanent choices as they stand, read under the folder's lock so that
// a switch being written is read whole or not at all.
std::vector<ChosenMode> readChosen(const std::string& root) {
  const int fd = ::open((root + kLiveModesPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<ChosenMode> out;
  if (::flock(fd, LOCK_SH) == 0) out = parseChosenModes(readAllFd(fd));
  ::close(fd);
  return out;
}

void choose(const std::string& root, std::uint64_t display, const LiveMode& mode) {
  const bool written = changeChosen(root, [&](std::vector<ChosenMode>& chosen) {
    chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                                [&](const ChosenMode& c) { return c.display == display; }),
                 chosen.end());
    chosen.push_back({display, mode.mode, mode.refresh});
  });
  if (!written) std::fprintf(stderr, "windowserver: cannot write %s\n", kLiveModesPath);
}

void appendEvent(const std::string& root, const std::string& line) {
  const int fd = openLive(root + kLiveEventsPath, O_WRONLY | O_APPEND);
  if (fd < 0) return;
  // One write per line: appends of a few bytes land whole, however many
  // programs write at once.
  const std::string text = line + "\n";
  if (!writeAllFd(fd, text)) std::fprintf(stderr, "windowserver: cannot write an event\n");
  ::close(fd);
}

std::vector<DisplayModes> bootOf(const Host& host, const std::string& root) {
  if (root.empty()) return lastBootModes(host);
  if (const auto text = readFile(root + kModesPath)) {
    if (auto modes = parseModes(*text); modes && modes->size() == host.displays.size()) {
      return *modes;
    }
  }
  return bootWindowServer(host, diskReader(root));
}

// The display and mode `args` name ("DISPLAY MODE"); none with the
// refusal in `run`.
bool resolve(const std::vector<LiveDisplay>& live, const std::vector<std::string>& args,
             const char* command, std::size_t& display, LiveMode& mode, ToolRun& run) {
  run = {1, "", ""};
  if (args.size() != 2) {
    run.err = std::string("usage: windowserver ") + command + " DISPLAY MODE\n";
    return false;
  }
  const auto d = idFrom(args[0]);
  const auto m = idFrom(args[1]);
  for (std::size_t i = 0; d && i < live.size(); ++i) {
    if (live[i].id != *d) continue;
    for (const LiveMode& o : live[i].modes) {
      if (m && o.id == *m) {
        display = i;
        mode = o;
        run.status = 0;
        return true;
      }
    }
    run.err = "windowserver: display " + args[0] + " offers no mode " + args[1] + "\n";
    return false;
  }
  run.err = "windowserver: no display " + args[0] + "\n";
  return false;
}

void modeEvent(const std::string& root, const LiveDisplay& before, const LiveDisplay& after) {
  if (before.current.id != after.current.id) {
    appendEvent(root, "mode " + std::to_string(after.id) + " " + std::to_string(after.current.id));
  }
}

}  // namespace

std::vector<std::uint64_t> displayIds(const Host& host) {
  std::vector<std::uint64_t> ids;
  for (const Display& d : host.displays) {
    const std::string key = std::to_string(overrideVendor(d)) + ":" +
                            std::to_string(overrideProduct(d)) + ":" + std::to_string(serialOf(d));
    std::uint64_t id = opaqueId(key);
    for (unsigned n = 2; std::find(ids.begin(), ids.end(), id) != ids.end(); ++n) {
      id = opaqueId(key + "#" + std::to_string(n));
    }
    ids.push_back(id);
  }
  return ids;
}

unsigned modeRefresh(const Host& host, const Display& d, const OfferedMode& mode) {
  if (mode.hidpi() && host.majorVersion() >= 15 && d.refresh >= 120) return 60;
  return d.refresh;
}

std::uint64_t modeId(const OfferedMode& mode, unsigned refresh) {
  return opaqueId("mode " + modeText(mode, refresh));
}

std::vector<ChosenMode> parseChosenModes(const std::string& text) {
  std::vector<ChosenMode> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, display, looks, backing, refresh, extra;
    words >> kind >> display >> looks >> backing >> refresh;
    if (kind != "set" || (words >> extra)) continue;
    const auto id = idFrom(display);
    const auto l = sizeFrom(looks), b = sizeFrom(backing);
    const auto hz = idFrom(refresh);
    if (!id || !l || !b || !hz || *hz == 0 || *hz > 1000) continue;
    out.push_back({*id, {*l, *b}, static_cast<unsigned>(*hz)});
  }
  return out;
}

std::string formatChosenModes(const std::vector<ChosenMode>& chosen) {
  std::string out;
  for (const ChosenMode& c : chosen) {
    out += "set " + std::to_string(c.display) + " " + modeText(c.mode, c.refresh) + "\n";
  }
  return out;
}

std::vector<LiveDisplay> liveDisplays(const Host& host, const std::vector<DisplayModes>& boot,
                                      const std::string& root) {
  const std::vector<std::uint64_t> ids = displayIds(host);
  const std::vector<ChosenMode> chosen = readChosen(root);
  std::vector<LiveDisplay> out;
  for (std::size_t i = 0; i < host.displays.size() && i < boot.size(); ++i) {
    const Display& d = host.displays[i];
    LiveDisplay l;
    l.id = ids[i];
    l.vendor = overrideVendor(d);
    l.product = overrideProduct(d);
    l.serial = serialOf(d);
    l.builtin = d.builtin;
    l.name = displayName(d);
    for (std::size_t k = 0; k < boot[i].offered.size(); ++k) {
      const OfferedMode& o = boot[i].offered[k];
      const unsigned hz = modeRefresh(host, d, o);
      l.modes.push_back({o, hz, k == 0, modeId(o, hz)});
    }
    l.current = {boot[i].current, boot[i].refresh, false, modeId(boot[i].current, boot[i].refresh)};
    const auto pick = [&](const ChosenMode& c) {
      for (const LiveMode& m : l.modes) {
        if (m.mode == c.mode && m.refresh == c.refresh) {
          l.current = m;
          return;
        }
      }
    };
    for (const ChosenMode& c : chosen) {
      if (c.display == l.id) pick(c);
    }
    if (const auto trial = runningTrial(root, l.id)) pick(*trial);
    for (const LiveMode& m : l.modes) {
      if (m.id == l.current.id) l.current.native = m.native;
    }
    out.push_back(std::move(l));
  }
  return out;
}

std::vector<DisplayModes> liveModes(const Host& host, const std::vector<DisplayModes>& boot,
                                    const std::string& root) {
  std::vector<DisplayModes> out = boot;
  const std::vector<LiveDisplay> live = liveDisplays(host, boot, root);
  for (std::size_t i = 0; i < live.size(); ++i) {
    out[i].current = live[i].current.mode;
    out[i].refresh = live[i].current.refresh;
  }
  return out;
}

std::vector<DisplayModes> currentModes(const Host& host) {
  return liveModes(host, lastBootModes(host), "");
}

std::string listJson(const std::vector<LiveDisplay>& displays) {
  std::ostringstream out;
  out << "{\"displays\":[";
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const LiveDisplay& d = displays[i];
    out << (i ? "," : "") << "{\"id\":" << d.id << ",\"vendor\":" << d.vendor
        << ",\"product\":" << d.product << ",\"serial\":" << d.serial
        << ",\"builtin\":" << (d.builtin ? "true" : "false") << ",\"current\":" << d.current.id
        << ",\"modes\":[";
    for (std::size_t k = 0; k < d.modes.size(); ++k) {
      const LiveMode& m = d.modes[k];
      out << (k ? "," : "") << "{\"id\":" << m.id << ",\"width\":" << m.mode.looksLike.width
          << ",\"height\":" << m.mode.looksLike.height << ",\"pixelWidth\":" << m.mode.backing.width
          << ",\"pixelHeight\":" << m.mode.backing.height << ",\"refresh\":" << m.refresh
          << ",\"native\":" << (m.native ? "true" : "false") << "}";
    }
    // Names are EDID text: printable ASCII, but quoted with care all the same.
    std::string name;
    for (const char c : d.name) {
      if (c == '"' || c == '\\') name += '\\';
      if (static_cast<unsigned char>(c) >= 0x20) name += c;
    }
    out << "],\"name\":\"" << name << "\"}";
  }
  out << "]}\n";
  return out.str();
}

ToolRun windowServerList(const Host& host, const std::string& root) {
  return {0, listJson(liveDisplays(host, bootOf(host, root), root)), ""};
}

ToolRun windowServerSet(const Host& host, const std::string& root,
                        const std::vector<std::string>& args) {
  const std::vector<DisplayModes> boot = bootOf(host, root);
  const std::vector<LiveDisplay> before = liveDisplays(host, boot, root);
  std::size_t display = 0;
  LiveMode mode;
  ToolRun run;
  if (!resolve(before, args, "set", display, mode, run)) return run;
  choose(root, before[display].id, mode);
  modeEvent(root, before[display], liveDisplays(host, boot, root)[display]);
  return run;
}

ToolRun windowServerSimulate(const Host& host, const std::string& root,
                             const std::vector<std::string>& args) {
  if (args.empty() || (args[0] != "wake" && args[0] != "reconnect") || args.size() > 2) {
    return {1, "", "usage: windowserver simulate wake|reconnect [DISPLAY]\n"};
  }
  const std::vector<DisplayModes> boot = bootOf(host, root);
  const std::vector<LiveDisplay> before = liveDisplays(host, boot, root);
  std::optional<std::uint64_t> only;
  if (args.size() == 2) {
    only = idFrom(args[1]);
    bool known = false;
    for (const LiveDisplay& d : before) known = known || (only && d.id == *only);
    if (!known) return {1, "", "windowserver: no display " + args[1] + "\n"};
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    const LiveDisplay& d = before[i];
    if (only && d.id != *only) continue;
    const Display& hd = host.displays[i];
    LiveMode back = d.modes.front();
    if (hd.afterWakeSame) back = d.current;
    for (const LiveMode& m : d.modes) {
      if (hd.afterWakeLooksLike && m.mode.hidpi() && m.mode.looksLike == *hd.afterWakeLooksLike) {
        back = m;
      }
    }
    appendEvent(root, "removed " + std::to_string(d.id));
    choose(root, d.id, back);
    appendEvent(root, "added " + std::to_string(d.id));
    modeEvent(root, d, liveDisplays(host, boot, root)[i]);
  }
  return {0, "", ""};
}

std::unique_ptr<RunningTrial> RunningTrial::start(const Host& host, const std::string& root,
                                                  const std::vector<std::string>& args,
                                                  ToolRun& run) {
  const std::vector<DisplayModes> boot = bootOf(host, root);
  const std::vector<LiveDisplay> before = liveDisplays(host, boot, root);
  std::size_t display = 0;
  LiveMode mode;
  if (!resolve(before, args, "try", display, mode, run)) return nullptr;
  std::unique_ptr<RunningTrial> t(new RunningTrial);
  t->host_ = host;
  t->root_ = root;
  t->display_ = before[display].id;
  t->mode_ = mode;
  t->lockPath_ = trialPath(root, t->display_);
  // The lock file of an earlier trial may be unlinked by its holder while
  // this one opens it: only a locked file that is still the one at the path
  // counts.
  for (int attempt = 0; attempt < 20 && t->lockFd_ < 0; ++attempt) {
    const int fd = openLive(t->lockPath_, O_RDWR);
    if (fd < 0) break;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      run = {1, "", "windowserver: a trial is running on display " + args[0] + "\n"};
      return nullptr;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(t->lockPath_.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      t->lockFd_ = fd;
    } else {
      ::close(fd);
    }
  }
  if (t->lockFd_ < 0 || ::ftruncate(t->lockFd_, 0) != 0 ||
      !writeAllFd(t->lockFd_, formatChosenModes({{t->display_, mode.mode, mode.refresh}}))) {
    run = {1, "", "windowserver: cannot write " + t->lockPath_ + "\n"};
    return nullptr;
  }
  modeEvent(root, before[display], liveDisplays(host, boot, root)[display]);
  run = {0, "switched\n", ""};
  return t;
}

void RunningTrial::end(bool keep) {
  if (lockFd_ < 0) return;
  const std::vector<DisplayModes> boot = bootOf(host_, root_);
  const std::vector<LiveDisplay> before = liveDisplays(host_, boot, root_);
  if (keep) choose(root_, display_, mode_);
  ::unlink(lockPath_.c_str());
  ::close(lockFd_);
  lockFd_ = -1;
  const std::vector<LiveDisplay> after = liveDisplays(host_, boot, root_);
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i].id == display_) modeEvent(root_, before[i], after[i]);
  }
}

void RunningTrial::keep() { end(true); }
void RunningTrial::revert() { end(false); }
RunningTrial::~RunningTrial() { end(false); }

int watchEvents(const std::string& root, int inFd, int outFd) {
  const int events = openLive(root + kLiveEventsPath, O_RDONLY);
  if (events < 0) {
    std::fprintf(stderr, "windowserver: cannot read %s\n", kLiveEventsPath);
    return 1;
  }
  // Only what happens from now on.
  off_t at = ::lseek(events, 0, SEEK_END);
  std::string partial;
  char buf[4096];
  for (;;) {
    pollfd in{inFd, POLLIN, 0};
    const int ready = ::poll(&in, 1, 50);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      const ssize_t n = ::read(inFd, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
    }
    // A start of the Mac empties the file under a watcher of an earlier run.
    struct stat st {};
    if (::fstat(events, &st) == 0 && st.st_size < at) {
      at = 0;
      partial.clear();
    }
    for (;;) {
      const ssize_t n = ::pread(events, buf, sizeof buf, at);
      if (n <= 0) break;
      at += n;
      partial.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t lastFeed = partial.rfind('\n');
    if (lastFeed == std::string::npos) continue;
    const std::string lines = partial.substr(0, lastFeed + 1);
    partial.erase(0, lastFeed + 1);
    if (!writeAllFd(outFd, lines)) break;
  }
  ::close(events);
  return 0;
}

}  // namespace macsim
