#include "displays/discovery.h"

#include <algorithm>
#include <limits>

#include "displays/plist_xml.h"

namespace crispen::displays {
namespace {

constexpr std::int64_t kMaxId = 0xffff;

std::optional<std::uint32_t> idValue(const PlistValue& dict, std::string_view key) {
  const std::optional<std::int64_t> value = dict.findInteger(key);
  if (!value || *value < 0 || *value > kMaxId) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<int> pixelCount(const PlistValue& dict, std::string_view key) {
  const std::optional<std::int64_t> value = dict.findInteger(key);
  if (!value || *value <= 0 || *value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*value);
}

template <typename Unsigned>
std::optional<Unsigned> positiveValue(const PlistValue* value) {
  if (value == nullptr || value->kind != PlistValue::Kind::integer || value->unsignedInteger ||
      value->integer <= 0) {
    return std::nullopt;
  }
  const auto positive = static_cast<std::uint64_t>(value->integer);
  if (positive > std::numeric_limits<Unsigned>::max()) return std::nullopt;
  return static_cast<Unsigned>(positive);
}

// The chip's limit, from the framebuffer's IOMFBMaxSrcPixels: the flat width
// of M1 to M3, else the first pipe's of M4 and later. A flat width that is
// there but does not read is not passed over for the per-pipe list: the
// registry said something, and it was wrong.
void readChipLimit(const PlistValue& framebuffer, Display* display) {
  const PlistValue* limits = framebuffer.findDict("IOMFBMaxSrcPixels");
  if (limits == nullptr) return;
  if (const PlistValue* flat = limits->find("MaxSrcRectWidth")) {
    display->maxBackingWidth = positiveValue<std::uint32_t>(flat);
  } else if (const PlistValue* pipes = limits->findArray("MaxSrcRectWidthForPipe")) {
    if (!pipes->items.empty()) {
      display->maxBackingWidth = positiveValue<std::uint32_t>(&pipes->items.front());
    }
  }
  display->maxBackingPixels = positiveValue<std::uint64_t>(limits->find("MaxSrcRectTotal"));
}

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// The dicts the registry listing is made of: the top-level array's, or the
// root itself when ioreg printed a single object.
std::vector<const PlistValue*> registryObjects(const std::optional<PlistValue>& root) {
  std::vector<const PlistValue*> objects;
  if (!root) return objects;
  if (root->kind == PlistValue::Kind::dict) {
    objects.push_back(&*root);
  } else if (root->kind == PlistValue::Kind::array) {
    for (const PlistValue& item : root->items) {
      if (item.kind == PlistValue::Kind::dict) objects.push_back(&item);
    }
  }
  return objects;
}

std::string codeOrEmpty(std::uint32_t vendorId) {
  return manufacturerCode(vendorId).value_or(std::string());
}

std::string serialNumberText(const PlistValue& dict, std::string_view key) {
  const std::optional<std::int64_t> number = dict.findInteger(key);
  return number && *number != 0 ? std::to_string(*number) : std::string();
}

}  // namespace

std::string idHex(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[value & 0x0f]);
    value >>= 4;
  } while (value != 0);
  return hex;
}

std::string fallbackName(std::uint32_t vendorId, std::uint32_t productId) {
  const std::optional<std::string> code = manufacturerCode(vendorId);
  return (code ? *code : idHex(vendorId)) + " " + idHex(productId);
}

std::vector<Display> intelDisplays(std::string_view ioregAXml) {
  std::vector<Display> displays;
  const std::optional<PlistValue> root = parsePlistXml(ioregAXml);
  for (const PlistValue* object : registryObjects(root)) {
    const std::optional<std::uint32_t> vendor = idValue(*object, "DisplayVendorID");
    const std::optional<std::uint32_t> product = idValue(*object, "DisplayProductID");
    if (!vendor || !product) continue;
    Display display;
    display.kind = MacKind::intel;
    display.vendorId = *vendor;
    display.productId = *product;
    display.manufacturer = codeOrEmpty(*vendor);
    const PlistValue* edid = object->find("IODisplayEDID");
    if (edid != nullptr && edid->kind == PlistValue::Kind::data) display.edid = edid->data;
    display.name = edidMonitorName(display.edid).value_or(fallbackName(*vendor, *product));
    display.native = edidNativeSize(display.edid);
    const std::string* objectClass = object->findString("IOObjectClass");
    display.builtIn = objectClass != nullptr && *objectClass == "AppleBacklightDisplay";
    display.serial = edidSerialText(display.edid).value_or(std::string());
    if (display.serial.empty()) display.serial = serialNumberText(*object, "DisplaySerialNumber");
    displays.push_back(std::move(display));
  }
  return displays;
}

std::vector<Display> appleSiliconDisplays(std::string_view ioregAXml) {
  std::vector<Display> displays;
  const std::optional<PlistValue> root = parsePlistXml(ioregAXml);
  for (const PlistValue* object : registryObjects(root)) {
    const PlistValue* attributes = object->findDict("DisplayAttributes");
    if (attributes == nullptr) continue;
    const PlistValue* product = attributes->findDict("ProductAttributes");
    if (product == nullptr) continue;

    const std::string* letters = product->findString("ManufacturerID");
    std::optional<std::uint32_t> vendor = idValue(*product, "LegacyManufacturerID");
    if (!vendor && letters != nullptr) vendor = vendorIdFromCode(*letters);
    const std::optional<std::uint32_t> productId = idValue(*product, "ProductID");
    if (!vendor || !productId) continue;

    Display display;
    display.kind = MacKind::appleSilicon;
    display.vendorId = *vendor;
    display.productId = *productId;
    display.manufacturer =
        letters != nullptr && vendorIdFromCode(*letters) ? *letters : codeOrEmpty(*vendor);
    const std::string* productName = product->findString("ProductName");
    display.name = productName != nullptr && !isBlank(*productName)
                       ? *productName
                       : fallbackName(*vendor, *productId);
    const std::optional<int> width = pixelCount(*attributes, "NativeFormatHorizontalPixels");
    const std::optional<int> height = pixelCount(*attributes, "NativeFormatVerticalPixels");
    if (width && height) {
      display.native =
          Size{static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height)};
    }
    display.builtIn = object->has("BacklightMatching") || object->has("BLNitsCap");
    const std::string* serial = product->findString("AlphanumericSerialNumber");
    display.serial = serial != nullptr && !isBlank(*serial)
                         ? *serial
                         : serialNumberText(*product, "SerialNumber");
    readChipLimit(*object, &display);
    display.maxRefreshHz = positiveValue<std::uint32_t>(attributes->find("MaximumRefreshRate"));
    displays.push_back(std::move(display));
  }
  return displays;
}

std::vector<std::size_t> pickerOrder(const std::vector<Display>& displays) {
  std::vector<std::size_t> order;
  order.reserve(displays.size());
  for (bool builtIn : {false, true}) {
    for (std::size_t i = 0; i < displays.size(); ++i) {
      if (displays[i].builtIn == builtIn) order.push_back(i);
    }
  }
  return order;
}

std::optional<std::size_t> startupChoice(const std::vector<Display>& displays) {
  if (displays.empty()) return std::nullopt;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    if (!displays[i].builtIn) return i;
  }
  return 0;
}

}  // namespace crispen::displays
