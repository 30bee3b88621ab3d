#include "ioreg_listing.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "edid.h"

namespace macsim {

Value Value::number(long long v) {
  Value x;
  x.kind = Kind::integer;
  x.integer = v;
  return x;
}
Value Value::flag(bool v) {
  Value x;
  x.kind = Kind::boolean;
  x.boolean = v;
  return x;
}
Value Value::string(std::string s) {
  Value x;
  x.kind = Kind::string;
  x.text = std::move(s);
  return x;
}
Value Value::bytes(std::string b) {
  Value x;
  x.kind = Kind::data;
  x.text = std::move(b);
  return x;
}
Value Value::dict(std::vector<std::pair<std::string, Value>> e) {
  Value x;
  x.kind = Kind::dict;
  x.entries = std::move(e);
  return x;
}
Value Value::array(std::vector<Value> i) {
  Value x;
  x.kind = Kind::array;
  x.items = std::move(i);
  return x;
}

RegistryObject* RegistryObject::child(const std::string& n, const std::string& cls) {
  for (auto& c : children) {
    if (c->name == n) return c.get();
  }
  children.push_back(std::make_unique<RegistryObject>());
  children.back()->name = n;
  children.back()->className = cls;
  return children.back().get();
}

namespace {

using Props = std::vector<std::pair<std::string, Value>>;

Value str(const std::string& s) { return Value::string(s); }
Value num(long long v) { return Value::number(v); }
// A NUL-ended text in a data property, as device-tree names are.
Value cstr(const std::string& s) { return Value::bytes(s + std::string(1, '\0')); }
Value hexBytes(const std::string& hex) {
  std::string b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    b += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return Value::bytes(b);
}

std::string hexNumber(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

// ---- text ----

bool nulEndedText(const std::string& b) {
  if (b.size() < 2 || b.back() != '\0') return false;
  for (std::size_t i = 0; i + 1 < b.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (c < 0x20 || c > 0x7e || c == '"') return false;
  }
  return true;
}

void printValue(const Value& v, std::string* out) {
  static const char* digits = "0123456789abcdef";
  switch (v.kind) {
    case Value::Kind::integer:
      *out += std::to_string(v.integer);
      break;
    case Value::Kind::boolean:
      *out += v.boolean ? "Yes" : "No";
      break;
    case Value::Kind::string:
      *out += "\"" + v.text + "\"";
      break;
    case Value::Kind::data:
      if (nulEndedText(v.text)) {
        *out += "<\"" + v.text.substr(0, v.text.size() - 1) + "\">";
        break;
      }
      *out += '<';
      for (unsigned char c : v.text) {
        *out += digits[c >> 4];
        *out += digits[c & 15];
      }
      *out += '>';
      break;
    case Value::Kind::dict: {
      *out += '{';
      bool first = true;
      for (const auto& [k, e] : v.entries) {
        if (!first) *out += ',';
        first = false;
        *out += "\"" + k + "\"=";
        printValue(e, out);
      }
      *out += '}';
      break;
    }
    case Value::Kind::array: {
      *out += '(';
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (i) *out += ',';
        printValue(v.items[i], out);
      }
      *out += ')';
      break;
    }
  }
}

struct Selection {
  std::string className, key, name;
  bool any() const { return !className.empty() || !key.empty() || !name.empty(); }
  bool matches(const RegistryObject& o) const {
    if (!className.empty() && !derivesFrom(o.className, className)) return false;
    if (!key.empty() && std::none_of(o.properties.begin(), o.properties.end(),
                                     [&](const auto& p) { return p.first == key; })) {
      return false;
    }
    if (!name.empty() && o.name != name && o.name.substr(0, o.name.find('@')) != name) {
      return false;
    }
    return true;
  }
};

class TextPrinter {
 public:
  TextPrinter(bool properties, const Selection& selection, int depthLimit)
      : properties_(properties), selection_(selection), depthLimit_(depthLimit) {}

  void print(const RegistryObject& o, const std::string& prefix, bool last, int depth,
             bool isRoot) {
    char tail[128];
    if (isRoot && o.className == "IORegistryEntry") {
      std::snprintf(tail, sizeof tail, "  <class %s, id 0x%llx, retain %d>", o.className.c_str(),
                    o.id, 31);
    } else {
      std::snprintf(
          tail, sizeof tail,
          "  <class %s, id 0x%llx, registered, matched, active, busy 0 (0 ms), retain %d>",
          o.className.c_str(), o.id, static_cast<int>(6 + (o.id / 16 * 7) % 17));
    }
    out_ += prefix + "+-o " + o.name + tail + "\n";
    const std::string below = prefix + (last ? "  " : "| ");
    const bool showChildren = depthLimit_ <= 0 || depth + 1 < depthLimit_;
    if (properties_ || (selection_.any() && selection_.matches(o))) {
      const std::string bar = below + (o.children.empty() || !showChildren ? "  " : "| ");
      out_ += bar + "{\n";
      for (const auto& [key, value] : o.properties) {
        out_ += bar + "  \"" + key + "\" = ";
        printValue(value, &out_);
        out_ += "\n";
      }
      out_ += bar + "}\n";
      out_ += bar + "\n";
    }
    if (!showChildren) return;
    for (std::size_t i = 0; i < o.children.size(); ++i) {
      print(*o.children[i], below, i + 1 == o.children.size(), depth + 1, false);
    }
  }

  std::string& out() { return out_; }

 private:
  bool properties_;
  const Selection& selection_;
  int depthLimit_;
  std::string out_;
};

// ---- XML ----

std::string xmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string base64(const std::string& b) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < b.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(b[i]) << 16 |
                       static_cast<unsigned char>(b[i + 1]) << 8 |
                       static_cast<unsigned char>(b[i + 2]);
    out += t[n >> 18 & 63];
    out += t[n >> 12 & 63];
    out += t[n >> 6 & 63];
    out += t[n & 63];
  }
  if (i + 1 == b.size()) {
    const unsigned n = static_cast<unsigned char>(b[i]) << 16;
    out += t[n >> 18 & 63];
    out += t[n >> 12 & 63];
    out += "==";
  } else if (i + 2 == b.size()) {
    const unsigned n = static_cast<unsigned char>(b[i]) << 16 | static_cast<unsigned char>(b[i + 1])
                                                                    << 8;
    out += t[n >> 18 & 63];
    out += t[n >> 12 & 63];
    out += t[n >> 6 & 63];
    out += '=';
  }
  return out;
}

void xmlValue(const Value& v, int indent, std::string* out);

void xmlDict(const std::map<std::string, const Value*>& sorted, int indent, std::string* out) {
  const std::string pad(static_cast<std::size_t>(indent), '\t');
  if (sorted.empty()) {
    *out += pad + "<dict/>\n";
    return;
  }
  *out += pad + "<dict>\n";
  for (const auto& [k, v] : sorted) {
    *out += pad + "\t<key>" + xmlEscaped(k) + "</key>\n";
    xmlValue(*v, indent + 1, out);
  }
  *out += pad + "</dict>\n";
}

void xmlValue(const Value& v, int indent, std::string* out) {
  const std::string pad(static_cast<std::size_t>(indent), '\t');
  switch (v.kind) {
    case Value::Kind::integer:
      *out += pad + "<integer>" + std::to_string(v.integer) + "</integer>\n";
      break;
    case Value::Kind::boolean:
      *out += pad + (v.boolean ? "<true/>\n" : "<false/>\n");
      break;
    case Value::Kind::string:
      *out += pad + "<string>" + xmlEscaped(v.text) + "</string>\n";
      break;
    case Value::Kind::data:
      *out += pad + "<data>" + base64(v.text) + "</data>\n";
      break;
    case Value::Kind::dict: {
      std::map<std::string, const Value*> sorted;
      for (const auto& [k, e] : v.entries) sorted[k] = &e;
      xmlDict(sorted, indent, out);
      break;
    }
    case Value::Kind::array:
      if (v.items.empty()) {
        *out += pad + "<array/>\n";
        break;
      }
      *out += pad + "<array>\n";
      for (const Value& i : v.items) xmlValue(i, indent + 1, out);
      *out += pad + "</array>\n";
      break;
  }
}

// The object as the archive shows it: its properties and the registry's
// own keys, its children down to the depth limit.
Value archived(const RegistryObject& o, int depth, int depthLimit) {
  Props p = o.properties;
  p.emplace_back("IOObjectClass", str(o.className));
  p.emplace_back("IORegistryEntryName", str(o.name));
  p.emplace_back("IORegistryEntryID", num(static_cast<long long>(o.id)));
  if (!o.children.empty() && (depthLimit <= 0 || depth + 1 < depthLimit)) {
    std::vector<Value> kids;
    for (const auto& c : o.children) kids.push_back(archived(*c, depth + 1, depthLimit));
    p.emplace_back("IORegistryEntryChildren", Value::array(std::move(kids)));
  }
  return Value::dict(std::move(p));
}

const char* kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// ---- the tree ----

struct Chain {
  std::vector<std::pair<std::string, std::string>> objects;  // name, class
  std::string gpuModel;
};

// The objects between the platform's PCI root (AppleACPIPCI, at depth 4) and
// the display object at `depth`, for display number `index`.
Chain gpuChain(int depth, int index) {
  const std::string fb = std::to_string(index);
  Chain c;
  const int wanted = depth - 5;
  if (depth <= 8) {
    c.gpuModel = "Intel UHD Graphics 630";
    c.objects = {{"IGPU@2", "IOPCIDevice"},
                 {"AppleIntelFramebuffer@" + fb, "AppleIntelFramebuffer"},
                 {"display0", "IODisplayConnect"}};
  } else {
    c.gpuModel = "AMD Radeon Pro 580";
    c.objects = {{"PEG0@1", "IOPCIDevice"},
                 {"IOPP", "IOPCI2PCIBridge"},
                 {"GFX0@0", "IOPCIDevice"},
                 {"ATY,Orinoco@" + fb, "AtiFbStub"},
                 {"AMDFramebufferVIB", "AMDFramebufferVIB"},
                 {"display0", "IODisplayConnect"}};
  }
  // Deeper trees have more bridges in front of the GPU; in shallower ones
  // the framebuffer sits nearer the PCI root.
  for (int i = static_cast<int>(c.objects.size()); i < wanted; ++i) {
    c.objects.insert(c.objects.begin() + 1, {"BR" + std::to_string(i) + "@0", "IOPCI2PCIBridge"});
  }
  while (static_cast<int>(c.objects.size()) > std::max(wanted, 0))
    c.objects.erase(c.objects.begin());
  return c;
}

void addIntelDisplays(const Host& host, const std::vector<RegistryDisplay>& displays,
                      RegistryObject* root, RegistryObject* platform, RegistryObject* acpi,
                      RegistryObject* pci0, RegistryObject* pcie) {
  (void)host;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const std::string& edid = displays[i].edid;
    const int depth = displays[i].display.depth;
    const Chain chain = gpuChain(depth, static_cast<int>(i));
    RegistryObject* at = pcie;
    // Shallow depths hang the display higher up the tree.
    std::vector<RegistryObject*> spine{root, platform, acpi, pci0, pcie};
    if (depth <= 5) at = spine[static_cast<std::size_t>(std::max(depth, 1) - 1)];
    std::string ioPath = "IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI";
    for (const auto& [name, cls] : chain.objects) {
      RegistryObject* next = at->child(name, cls);
      if (next->properties.empty()) {
        if (cls == "IOPCIDevice") {
          next->properties = {{"IOName", str("display")},
                              {"model", cstr(chain.gpuModel)},
                              {"vendor-id", hexBytes(depth <= 8 ? "86800000" : "02100000")},
                              {"name", cstr(name.substr(0, name.find('@')))}};
        } else if (cls == "IODisplayConnect") {
          next->properties = {{"IOClass", str("IODisplayConnect")},
                              {"connect-flags", hexBytes("00000000")}};
        } else {
          next->properties = {{"IOClass", str(cls)},
                              {"IOProbeScore", num(static_cast<long long>(20000 + 100 * (i + 1)))}};
        }
      }
      ioPath += "/" + name;
      at = next;
    }
    const EdidIds ids = edidIds(edid);
    const std::string cls = displays[i].display.builtin ? "AppleBacklightDisplay" : "AppleDisplay";
    RegistryObject* display = at->child(cls, cls);
    const std::string name = edidName(edid);
    display->properties = {
        {"IOClass", str(cls)},
        {"CFBundleIdentifier", str("com.apple.iokit.IOGraphicsFamily")},
        {"IOProviderClass", str("IODisplayConnect")},
        {"DisplayProductID", num(ids.product)},
        {"IODisplayEDID", Value::bytes(edid)},
        {"DisplaySerialNumber", num(displays[i].display.serial.value_or(edidSerial(edid)))},
        {"AppleDisplayType", num(displays[i].display.builtin ? 2 : 10)},
        {"DisplayVendorID", num(ids.vendor)},
        {"IODisplayPrefsKey",
         str(ioPath + "/" + cls + "-" + hexNumber(ids.vendor) + "-" + hexNumber(ids.product))},
        {"DisplayYearManufacture", num(1990 + edidByte(edid, 17))},
        {"DisplayWeekManufacture", num(edidByte(edid, 16))},
        {"IOMatchCategory", str("IODefaultMatchCategory")},
    };
    if (!name.empty()) {
      display->properties.push_back({"DisplayProductName", Value::dict({{"en_US", str(name)}})});
    }
  }
}

Value chromaticity() {
  const auto xy = [](long long x, long long y) {
    return Value::dict({{"X", num(x)}, {"Y", num(y)}});
  };
  return Value::dict({{"Red", xy(42205, 21168)},
                      {"Green", xy(17254, 45219)},
                      {"Blue", xy(9863, 3538)},
                      {"White", xy(20495, 21561)}});
}

// What the chip can draw, as every framebuffer of it states it: M1 to M3 a
// flat width and the pixel total of its 16:9 rectangle, M4 and later one
// width per display pipe.
Value maxSourcePixels(const ChipLimit& limit) {
  Props p = {{"MaxSrcBufferWidth", num(16384)}, {"MaxSrcBufferHeight", num(16384)}};
  if (limit.perPipe) {
    std::vector<Value> widths;
    for (unsigned w : limit.widths) widths.push_back(num(w));
    p.push_back({"MaxSrcRectWidthForPipe", Value::array(std::move(widths))});
  } else {
    const long long w = limit.externalWidth();
    p.push_back({"MaxSrcRectWidth", num(w)});
    p.push_back({"MaxSrcRectTotal", num(w * (w * 9 / 16))});
  }
  return Value::dict(std::move(p));
}

// A framebuffer that drives `d`, or (without one) an idle one.
Props framebufferProperties(const RegistryDisplay* rd, const std::optional<ChipLimit>& limit) {
  Props p = {{"IOClass", str("IOMobileFramebufferShim")},
             {"IOProviderClass", str("AppleARMIODevice")},
             {"IOMatchCategory", str("IODefaultMatchCategory")},
             {"DisplayClass", str("AppleCLCD2")},
             {"IOMFBSupportsICC", Value::flag(true)},
             {"IOMFBTemperatureCompensationEnabled", Value::flag(false)},
             {"IOMFBDigitalDisplay", Value::flag(rd != nullptr)}};
  if (limit) p.push_back({"IOMFBMaxSrcPixels", maxSourcePixels(*limit)});
  if (!rd) {
    p.push_back({"external", Value::flag(true)});
    return p;
  }
  const Display& d = rd->display;
  const std::string edid = rd->edid.size() >= 128
                               ? rd->edid
                               : syntheticEdid(d.legacyId, d.product, d.serial.value_or(0),
                                               d.nativeWidth, d.nativeHeight, d.name, d.builtin);
  const std::string alnum = rd->edid.size() >= 128 ? edidTextSerial(edid) : "";
  Props product = {{"ManufacturerID", str(d.manufacturer)},
                   {"ProductID", num(d.product)},
                   {"LegacyManufacturerID", num(d.legacyId)},
                   {"ProductName", str(d.name)},
                   {"SerialNumber", num(d.serial.value_or(0))},
                   {"AlphanumericSerialNumber", str(alnum)},
                   {"YearOfManufacture", num(1990 + edidByte(edid, 17))},
                   {"WeekOfManufacture", num(edidByte(edid, 16))}};
  Props attributes = {{"ProductAttributes", Value::dict(std::move(product))},
                      {"NativeFormatHorizontalPixels", num(d.nativeWidth)},
                      {"NativeFormatVerticalPixels", num(d.nativeHeight)},
                      {"MaxHorizontalImageSize", num(edidByte(edid, 21))},
                      {"MaxVerticalImageSize", num(edidByte(edid, 22))},
                      {"MaximumRefreshRate", num(d.refresh)},
                      {"HasHDMILegacyEDID", Value::flag(false)},
                      {"Chromaticity", chromaticity()}};
  p.push_back({"DisplayAttributes", Value::dict(std::move(attributes))});
  p.push_back({"EDID UUID", str(edidUuid(edid))});
  p.push_back({"external", Value::flag(!d.builtin)});
  if (d.builtin) {
    p.push_back({"BacklightMatching",
                 Value::dict({{"IOPropertyMatch",
                               Value::dict({{"backlight-control", Value::flag(true)}})}})});
    p.push_back({"BLNitsCap", num(500)});
  }
  return p;
}

void addFramebuffers(const std::vector<RegistryDisplay>& displays,
                     const std::optional<ChipLimit>& limit, RegistryObject* soc) {
  std::vector<const RegistryDisplay*> order;
  for (const auto& d : displays) {
    if (d.display.builtin) order.push_back(&d);
  }
  for (const auto& d : displays) {
    if (!d.display.builtin) order.push_back(&d);
  }
  static const char* kExternalAddresses[] = {"BE000000", "BF000000", "C0000000", "C1000000",
                                             "C2000000", "C3000000", "C4000000", "C5000000"};
  std::size_t external = 0;
  const auto add = [&](const RegistryDisplay* d) {
    const bool builtin = d && d->display.builtin;
    const std::string name =
        builtin ? "disp0@A8000000"
                : "dispext" + std::to_string(external) + "@" + kExternalAddresses[external % 8];
    if (!builtin) ++external;
    RegistryObject* fb = soc->child(name, "IOMobileFramebufferShim");
    fb->properties = framebufferProperties(d, limit);
    RegistryObject* client =
        fb->child("IOMobileFramebufferUserClient", "IOMobileFramebufferUserClient");
    client->properties = {{"IOUserClientCreator", str("pid 402, WindowServer")}};
  };
  for (const RegistryDisplay* d : order) add(d);
  // Framebuffers that drive nothing: the chip has more than the Mac uses.
  add(nullptr);
  add(nullptr);
}

// Objects that pad the registry to a real Mac's size: PCI or ARM I/O
// devices with the properties such devices carry.
std::unique_ptr<RegistryObject> filler(bool appleSilicon, unsigned n) {
  auto o = std::make_unique<RegistryObject>();
  char buf[160];
  if (appleSilicon) {
    static const char* kinds[] = {"i2c", "spi", "uart", "gpio", "dart", "pmgr", "sio", "mca"};
    const char* kind = kinds[n % 8];
    std::snprintf(buf, sizeof buf, "%s%u@%X", kind, n, 0x35000000u + n * 0x4000u);
    o->name = buf;
    o->className = "AppleARMIODevice";
    std::snprintf(buf, sizeof buf, "apple,%s-t8112", kind);
    o->properties = {
        {"compatible", cstr(buf)},
        {"IOInterruptControllers", Value::array({str("AppleInterruptController")})},
        {"name", cstr(std::string(kind) + std::to_string(n))},
        {"device_type", cstr(kind)},
        {"clock-gates", hexBytes("4a000000")},
        {"IODeviceMemory",
         Value::array({Value::array({Value::dict(
             {{"address", num(0x235000000LL + n * 0x4000LL)}, {"length", num(16384)}})})})},
        {"interrupts", hexBytes("bf020000")},
        {"AAPL,phandle", hexBytes("3c010000")},
        {"IOReportLegendPublic", Value::flag(true)},
        {"reg", hexBytes("0000003502000000004000000000000000")}};
  } else {
    std::snprintf(buf, sizeof buf, "RP%02u@1C,%u", n % 100, n % 8);
    o->name = buf;
    o->className = "IOPCIDevice";
    std::snprintf(buf, sizeof buf, "pci8086,a3%02x", 0x30 + n % 64);
    o->properties = {{"IOName", str(buf)},
                     {"compatible", cstr(buf)},
                     {"vendor-id", hexBytes("86800000")},
                     {"device-id", hexBytes("b0a30000")},
                     {"class-code", hexBytes("00040600")},
                     {"revision-id", hexBytes("f0000000")},
                     {"IOPCIExpressLinkStatus", num(4163)},
                     {"IOPCIExpressLinkCapabilities", num(7426115)},
                     {"IOInterruptSpecifiers", Value::array({hexBytes("1000000007000000")})},
                     {"acpi-path", str("IOACPIPlane:/_SB/PCI0@0/RP" + std::to_string(n % 100) +
                                       "@1c000" + std::to_string(n % 8))},
                     {"IOPowerManagement",
                      Value::dict({{"CurrentPowerState", num(2)}, {"DevicePowerState", num(2)}})},
                     {"reg", hexBytes("00e00000000000000000000000000000")}};
  }
  return o;
}

std::size_t printedSize(const RegistryObject& o, const std::string& prefix) {
  Selection none;
  TextPrinter p(true, none, 0);
  p.print(o, prefix, false, 0, false);
  return p.out().size();
}

void numberObjects(RegistryObject& o, unsigned long long* next) {
  o.id = *next;
  *next += 0x10;
  for (auto& c : o.children) numberObjects(*c, next);
}

std::string listing(const RegistryObject& root, bool properties) {
  Selection none;
  TextPrinter p(properties, none, 0);
  p.print(root, "", true, 0, true);
  return p.out();
}

// Pads `parent` (whose children are printed after `prefix`) with fillers
// until the whole listing is about `target` bytes.
void pad(RegistryObject& root, RegistryObject* parent, std::size_t insertAt,
         const std::string& prefix, bool appleSilicon, std::size_t target) {
  unsigned long long id = 0x100000100ULL;
  numberObjects(root, &id);
  std::size_t size = listing(root, true).size();
  std::vector<std::unique_ptr<RegistryObject>> added;
  for (unsigned n = 0; size < target; ++n) {
    auto f = filler(appleSilicon, n);
    f->id = 0x100000100ULL;
    const std::size_t s = printedSize(*f, prefix);
    if (size + s / 2 > target) break;
    size += s;
    added.push_back(std::move(f));
  }
  parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(insertAt),
                          std::make_move_iterator(added.begin()),
                          std::make_move_iterator(added.end()));
}

std::string clipped(const std::string& text, int width) {
  if (width <= 0) return text;
  std::string out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (static_cast<int>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
    out += line + "\n";
  }
  return out;
}

const char* kUsage =
    "usage: ioreg [-abfilrtx] [-c class] [-d depth] [-k key] [-n name] [-p plane] [-w width]\n";

void collectMatches(const RegistryObject& o, const Selection& s,
                    std::vector<const RegistryObject*>* out) {
  if (s.matches(o)) {
    out->push_back(&o);
    return;
  }
  for (const auto& c : o.children) collectMatches(*c, s, out);
}

}  // namespace

bool derivesFrom(const std::string& className, const std::string& wanted) {
  static const std::map<std::string, std::string> parents = {
      {"AppleDisplay", "IODisplay"},
      {"AppleBacklightDisplay", "IODisplay"},
      {"IODisplay", "IOService"},
      {"IOMobileFramebufferShim", "IOMobileFramebuffer"},
      {"AppleCLCD2", "IOMobileFramebuffer"},
      {"IOMobileFramebuffer", "IOService"},
      {"IOPCI2PCIBridge", "IOPCIBridge"},
      {"IOPCIBridge", "IOService"},
      {"IOService", "IORegistryEntry"}};
  std::string c = className;
  for (int guard = 0; guard < 16; ++guard) {
    if (c == wanted) return true;
    if (c == "IORegistryEntry") return false;
    const auto it = parents.find(c);
    c = it == parents.end() ? "IOService" : it->second;
  }
  return false;
}

EdidIds edidIds(const std::string& edid) {
  return {edidByte(edid, 8) * 256 + edidByte(edid, 9), edidProduct(edid)};
}

std::unique_ptr<RegistryObject> buildRegistry(const Host& host,
                                              const std::vector<RegistryDisplay>& displays) {
  auto root = std::make_unique<RegistryObject>();
  root->name = "Root";
  root->className = "IORegistryEntry";
  const std::string model = host.modelName();
  const bool apple = host.architecture == Architecture::appleSilicon;
  const int major = host.majorVersion();
  const std::string kernel = apple ? "Darwin Kernel Version 23.5.0: Wed May  1 20:12:58 PDT 2024; "
                                     "root:xnu-10063.121.3~5/RELEASE_ARM64_T6000"
                             : major >= 11
                                 ? "Darwin Kernel Version 20.6.0: Thu Sep 29 20:15:11 PDT 2022; "
                                   "root:xnu-7195.141.42~1/RELEASE_X86_64"
                                 : "Darwin Kernel Version 18.7.0: Tue Aug 20 16:57:14 PDT 2019; "
                                   "root:xnu-4903.271.2~2/RELEASE_X86_64";
  root->properties = {{"IOKitBuildVersion", str(kernel)},
                      {"IOMaximumMappedIOByteCount", num(17179869184LL)}};

  if (apple) {
    RegistryObject* platform = root->child("J413AP", "IOPlatformExpertDevice");
    platform->properties = {{"compatible", cstr("J413AP")},
                            {"IOBusyInterest", str("IOCommand is not serializable")},
                            {"model", cstr(model)}};
    RegistryObject* pe = platform->child("AppleARMPE", "AppleARMPE");
    pe->properties = {{"IOClass", str("AppleARMPE")},
                      {"CFBundleIdentifier", str("com.apple.driver.AppleARMPlatform")}};
    RegistryObject* armio = pe->child("arm-io@10F00000", "IOPlatformDevice");
    armio->properties = {{"name", cstr("arm-io")}, {"device_type", cstr("t8112-io")}};
    RegistryObject* soc = armio->child("AppleT8112IO", "AppleT8112IO");
    soc->properties = {{"IOClass", str("AppleT8112IO")}, {"IOProbeScore", num(0)}};
    addFramebuffers(displays, host.chipLimit, soc);
    RegistryObject* resources = root->child("IOResources", "IOResources");
    resources->properties = {{"IOKit", str("IOService")}, {"IOResourceMatched", Value::flag(true)}};
    // "| " for Root, platform, AppleARMPE? Only Root has a later child.
    pad(*root, soc, soc->children.size(), "|         ", true, host.registrySize);
  } else {
    RegistryObject* platform = root->child(model, "IOPlatformExpertDevice");
    platform->properties = {{"compatible", cstr(model)},
                            {"IOBusyInterest", str("IOCommand is not serializable")},
                            {"model", cstr(model)}};
    RegistryObject* acpi = platform->child("AppleACPIPlatformExpert", "AppleACPIPlatformExpert");
    acpi->properties = {{"IOClass", str("AppleACPIPlatformExpert")},
                        {"CFBundleIdentifier", str("com.apple.driver.AppleACPIPlatform")}};
    RegistryObject* pci0 = acpi->child("PCI0@0", "IOACPIPlatformDevice");
    pci0->properties = {{"IOName", str("PNP0A08")}, {"name", cstr("PNP0A08")}};
    RegistryObject* pcie = pci0->child("AppleACPIPCI", "AppleACPIPCI");
    pcie->properties = {{"IOClass", str("AppleACPIPCI")}, {"IOPCIConfigured", Value::flag(true)}};
    // A device before the GPUs, so that their prefixes carry bars.
    RegistryObject* xhc = pcie->child("XHC1@14", "IOPCIDevice");
    xhc->properties = {{"IOName", str("pci8086,a36d")},
                       {"vendor-id", hexBytes("86800000")},
                       {"device-id", hexBytes("6da30000")},
                       {"name", cstr("XHC1")}};
    addIntelDisplays(host, displays, root.get(), platform, acpi, pci0, pcie);
    // A last child of the PCI root and of the registry root, as on a real Mac.
    RegistryObject* sata = pcie->child("SATA@17", "IOPCIDevice");
    sata->properties = {{"IOName", str("pci8086,a352")}, {"name", cstr("SATA")}};
    RegistryObject* resources = root->child("IOResources", "IOResources");
    resources->properties = {{"IOKit", str("IOService")}, {"IOResourceMatched", Value::flag(true)}};
    pad(*root, pcie, pcie->children.size() - 1, "|         ", false, host.registrySize);
  }
  unsigned long long id = 0x100000100ULL;
  numberObjects(*root, &id);
  return root;
}

ToolRun runIoreg(const std::vector<std::string>& args, const Host& host, int terminalWidth) {
  bool properties = false, archive = false, rooted = false;
  int width = terminalWidth, depthLimit = 0;
  Selection selection;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') return {1, "", kUsage};
    for (std::size_t k = 1; k < a.size(); ++k) {
      const char flag = a[k];
      if (flag == 'l') {
        properties = true;
      } else if (flag == 'a') {
        archive = true;
      } else if (flag == 'r') {
        rooted = true;
      } else if (flag == 'c' || flag == 'd' || flag == 'k' || flag == 'n' || flag == 'p' ||
                 flag == 'w') {
        std::string value = a.substr(k + 1);
        if (value.empty() && i + 1 < args.size()) value = args[++i];
        if (value.empty()) {
          return {1, "",
                  std::string("ioreg: option requires an argument -- ") + flag + "\n" + kUsage};
        }
        if (flag == 'd' || flag == 'w') {
          if (value.find_first_not_of("0123456789") != std::string::npos || value.size() > 6) {
            return {1, "",
                    std::string("ioreg: invalid ") + (flag == 'd' ? "depth" : "width") + " " +
                        value + "\n" + kUsage};
          }
          (flag == 'd' ? depthLimit : width) = std::stoi(value);
        } else if (flag == 'c') {
          selection.className = value;
        } else if (flag == 'k') {
          selection.key = value;
        } else if (flag == 'n') {
          selection.name = value;
        } else if (value != "IOService") {
          return {0, "", ""};  // another plane: nothing of it is simulated
        }
        break;
      } else {
        return {1, "", std::string("ioreg: illegal option -- ") + flag + "\n" + kUsage};
      }
    }
  }
  std::vector<RegistryDisplay> displays;
  for (const Display& d : host.displays) {
    RegistryDisplay rd{d, {}};
    if (!d.edidPath.empty()) {
      const auto edid = readFile(d.edidPath);
      if (!edid) return {1, "", "ioreg: cannot read the EDID " + d.edidPath + "\n"};
      rd.edid = *edid;
    }
    displays.push_back(std::move(rd));
  }
  const auto root = buildRegistry(host, displays);
  // -r without criteria roots the tree at the root, as the real tool does.
  std::vector<const RegistryObject*> roots{root.get()};
  if (rooted && selection.any()) {
    roots.clear();
    collectMatches(*root, selection, &roots);
  }

  if (archive) {
    if (!rooted) {
      std::string out = kXmlHead;
      xmlValue(archived(*root, 0, depthLimit), 0, &out);
      return {0, out + "</plist>\n", ""};
    }
    if (roots.empty()) return {0, "", ""};
    std::vector<Value> items;
    for (const RegistryObject* r : roots) items.push_back(archived(*r, 0, depthLimit));
    std::string out = kXmlHead;
    xmlValue(Value::array(std::move(items)), 0, &out);
    return {0, out + "</plist>\n", ""};
  }
  std::string out;
  for (const RegistryObject* r : roots) {
    TextPrinter p(properties, selection, depthLimit);
    p.print(*r, "", true, 0, r == root.get());
    out += p.out();
  }
  return {0, clipped(out, width), ""};
}

}  // namespace macsim
