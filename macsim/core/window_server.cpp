#include "window_server.h"

#include <plist/plist.h>
#include <sys/stat.h>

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
    m.refresh = d.refresh;
    if (m.current.hidpi() && host.majorVersion() >= 15 && d.refresh >= 120) m.refresh = 60;
    out.push_back(std::move(m));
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

}  // namespace macsim
