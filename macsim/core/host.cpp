#include "host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "edid.h"

namespace macsim {
namespace {

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

template <typename E>
bool pick(const std::string& value, std::initializer_list<std::pair<const char*, E>> names,
          E* out) {
  for (const auto& [name, e] : names) {
    if (value == name) {
      *out = e;
      return true;
    }
  }
  return false;
}

template <typename E>
const char* nameOf(E value, std::initializer_list<std::pair<const char*, E>> names) {
  for (const auto& [name, e] : names) {
    if (value == e) return name;
  }
  return "?";
}

const std::initializer_list<std::pair<const char*, Sip>> kSipNames = {
    {"enabled", Sip::enabled}, {"disabled", Sip::disabled}, {"custom", Sip::custom}};
const std::initializer_list<std::pair<const char*, Preference>> kPreferenceNames = {
    {"absent", Preference::absent}, {"true", Preference::on}, {"false", Preference::off}};
const std::initializer_list<std::pair<const char*, Policy>> kPolicyNames = {
    {"allow", Policy::allow}, {"deny", Policy::deny}, {"ask", Policy::ask}, {"hang", Policy::hang}};
const std::initializer_list<std::pair<const char*, Architecture>> kArchitectureNames = {
    {"intel", Architecture::intel}, {"apple-silicon", Architecture::appleSilicon}};
const std::initializer_list<std::pair<const char*, FolderState>> kFolderNames = {
    {"folder", FolderState::folder},
    {"missing", FolderState::missing},
    {"file", FolderState::file},
    {"symlink", FolderState::symlink}};
const std::initializer_list<std::pair<const char*, TmpState>> kTmpNames = {
    {"normal", TmpState::normal}, {"full", TmpState::full}, {"read-only", TmpState::readOnly}};
const std::initializer_list<std::pair<const char*, bool>> kYesNo = {{"yes", true}, {"no", false}};
const std::initializer_list<std::pair<const char*, Answer>> kAnswerNames = {
    {"none", Answer::none}, {"allow", Answer::allow}, {"deny", Answer::deny}};
const std::initializer_list<std::pair<const char*, bool>> kVolumeNames = {{"read-only", true},
                                                                          {"writable", false}};

// A hostname the real tools would accept: letters, digits, '-' and '.'.
bool validHostname(const std::string& h) {
  if (h.empty() || h.size() > 63) return false;
  for (char c : h) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
  }
  return true;
}

bool printableLine(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// Words of a display line: blanks separate them, double quotes hold blanks
// (with \" and \\ inside). None when a quote is not closed.
std::optional<std::vector<std::string>> words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || text[i] == '#') break;  // the rest is a comment
    std::string w;
    bool quoted = false;
    while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
      const char c = text[i++];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i < text.size()) {
        const char n = text[i++];
        w += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      } else {
        w += c;
      }
    }
    if (quoted) return std::nullopt;
    out.push_back(w);
  }
  return out;
}

std::string quotedWord(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A decimal or 0x-prefixed hexadecimal number no larger than `max`.
std::optional<unsigned long long> number(const std::string& s, unsigned long long max) {
  if (s.empty()) return std::nullopt;
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const std::string digits = hex ? s.substr(2) : s;
  if (digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
      std::string::npos) {
    return std::nullopt;
  }
  if (digits.size() > 12) return std::nullopt;
  const unsigned long long v = std::stoull(digits, nullptr, hex ? 16 : 10);
  if (v > max) return std::nullopt;
  return v;
}

std::string hexNumber(unsigned long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", v);
  return buf;
}

std::string absoluteFrom(const std::string& baseDir, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : baseDir + "/" + path;
}

// "WxH" with both sides 1 to 16384.
bool size(const std::string& s, unsigned* w, unsigned* h) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  const auto a = number(s.substr(0, x), 16384), b = number(s.substr(x + 1), 16384);
  if (!a || !b || *a == 0 || *b == 0) return false;
  *w = static_cast<unsigned>(*a);
  *h = static_cast<unsigned>(*b);
  return true;
}

// "<EDID file> <depth> [serial=N] [builtin=yes|no]".
std::optional<Display> intelDisplay(const std::vector<std::string>& w, const std::string& baseDir,
                                    std::string* why) {
  Display d;
  if (w.size() < 2 || w[0].find('=') != std::string::npos) {
    *why = "display: <EDID file> <depth> [serial=N] [builtin=yes|no], or apple-silicon ...";
    return std::nullopt;
  }
  d.edidPath = absoluteFrom(baseDir, w[0]);
  const auto depth = number(w[1], 1000);
  if (!depth || w[1].rfind("0x", 0) == 0) {
    *why = "display: the depth is not a number";
    return std::nullopt;
  }
  d.depth = static_cast<int>(*depth);
  if (d.depth < kMinDepth || d.depth > kMaxDepth) {
    *why =
        "display: depth must be " + std::to_string(kMinDepth) + " to " + std::to_string(kMaxDepth);
    return std::nullopt;
  }
  for (std::size_t i = 2; i < w.size(); ++i) {
    const auto eq = w[i].find('=');
    const std::string key = w[i].substr(0, eq),
                      value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
    if (key == "serial" && number(value, 0xffffffffULL)) {
      d.serial = static_cast<std::uint32_t>(*number(value, 0xffffffffULL));
    } else if (key == "builtin" && pick(value, kYesNo, &d.builtin)) {
    } else {
      *why = "display: unknown or bad attribute \"" + w[i] + "\" (serial=N, builtin=yes|no)";
      return std::nullopt;
    }
  }
  return d;
}

// "apple-silicon key=value ...": see default.host.
std::optional<Display> appleSiliconDisplay(const std::vector<std::string>& w,
                                           const std::string& baseDir, std::string* why) {
  Display d;
  d.appleSilicon = true;
  d.depth = 6;
  std::optional<std::string> manufacturer, name;
  std::optional<unsigned> product, legacy, width, height;
  std::optional<std::uint32_t> serial;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const auto eq = w[i].find('=');
    if (eq == std::string::npos) {
      *why = "display: \"" + w[i] + "\" is not key=value";
      return std::nullopt;
    }
    const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
    const auto bad = [&](const char* expected) {
      *why = "display: " + key + " must be " + expected;
      return std::nullopt;
    };
    if (key == "edid") {
      if (value.empty()) return bad("a file");
      d.edidPath = absoluteFrom(baseDir, value);
    } else if (key == "builtin") {
      if (!pick(value, kYesNo, &d.builtin)) return bad("yes or no");
    } else if (key == "manufacturer") {
      if (manufacturerNumber(value) == 0) return bad("three capital letters");
      manufacturer = value;
    } else if (key == "product") {
      const auto v = number(value, 0xffff);
      if (!v) return bad("a number up to 0xffff");
      product = static_cast<unsigned>(*v);
    } else if (key == "legacy-id") {
      const auto v = number(value, 0xffff);
      if (!v) return bad("a number up to 0xffff");
      legacy = static_cast<unsigned>(*v);
    } else if (key == "name") {
      if (value.size() > 64 || !printableLine(value)) return bad("up to 64 printable characters");
      name = value;
    } else if (key == "serial") {
      const auto v = number(value, 0xffffffffULL);
      if (!v) return bad("a 32-bit number");
      serial = static_cast<std::uint32_t>(*v);
    } else if (key == "native") {
      unsigned a = 0, b = 0;
      if (!size(value, &a, &b)) return bad("WIDTHxHEIGHT");
      width = a;
      height = b;
    } else if (key == "refresh") {
      const auto v = number(value, 1000);
      if (!v || *v == 0) return bad("1 to 1000 (Hz)");
      d.refresh = static_cast<unsigned>(*v);
    } else {
      *why = "display: unknown attribute \"" + key + "\"";
      return std::nullopt;
    }
  }
  if (!d.edidPath.empty()) {
    const auto edid = readFile(d.edidPath);
    if (!edid || edid->size() < 128) {
      *why = "display: cannot read an EDID from " + d.edidPath;
      return std::nullopt;
    }
    d.manufacturer = edidManufacturer(*edid);
    d.product = edidProduct(*edid);
    d.legacyId = edidByte(*edid, 8) << 8 | edidByte(*edid, 9);
    d.name = edidName(*edid);
    // Bytes 54-55 are the first detailed timing's pixel clock; zero makes
    // the 18 bytes a descriptor, and the native size unknown.
    if (edidByte(*edid, 54) != 0 || edidByte(*edid, 55) != 0) {
      d.nativeWidth = edidNativeWidth(*edid);
      d.nativeHeight = edidNativeHeight(*edid);
    }
    d.serial = edidSerial(*edid);
  } else if (!manufacturer || !product || !width) {
    *why = "display: apple-silicon needs edid=FILE or manufacturer, product and native";
    return std::nullopt;
  }
  if (manufacturer) d.manufacturer = *manufacturer;
  if (product) d.product = *product;
  if (legacy) {
    d.legacyId = *legacy;
  } else if (manufacturerNumber(d.manufacturer) != 0) {
    d.legacyId = manufacturerNumber(d.manufacturer);
  }
  if (name) d.name = *name;
  if (width) {
    d.nativeWidth = *width;
    d.nativeHeight = *height;
  }
  if (d.nativeWidth == 0 || d.nativeHeight == 0) {
    *why = "display: the EDID " + d.edidPath + " has no detailed timing; give native=WxH";
    return std::nullopt;
  }
  if (serial) d.serial = *serial;
  if (!d.serial) d.serial = 0;
  return d;
}

// "PATH [mode=0644] (content=FILE | text=\"...\")".
std::optional<StartFile> startFile(const std::vector<std::string>& w, const std::string& baseDir,
                                   std::string* why) {
  StartFile f;
  const auto under = [&](const char* top) { return !w.empty() && w[0].rfind(top, 0) == 0; };
  if (w.empty() || !(under("/System/") || under("/Library/") || under("/tmp/")) ||
      w[0].find("/../") != std::string::npos || w[0].back() == '/') {
    *why = "file: first a path under /System, /Library or /tmp";
    return std::nullopt;
  }
  f.path = w[0];
  bool content = false;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const auto eq = w[i].find('=');
    const std::string key = w[i].substr(0, eq),
                      value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
    if (key == "mode" && value.size() >= 3 && value.size() <= 4 &&
        value.find_first_not_of("01234567") == std::string::npos) {
      f.mode = static_cast<unsigned>(std::stoul(value, nullptr, 8));
    } else if (key == "content" && !value.empty() && !content) {
      f.contentPath = absoluteFrom(baseDir, value);
      if (!readFile(f.contentPath)) {
        *why = "file: cannot read " + f.contentPath;
        return std::nullopt;
      }
      content = true;
    } else if (key == "text" && eq != std::string::npos && !content) {
      f.text = value;
      content = true;
    } else {
      *why = "file: bad \"" + w[i] + "\" (mode=OCTAL, content=FILE or text=\"...\")";
      return std::nullopt;
    }
  }
  if (!content) {
    *why = "file: content=FILE or text=\"...\" is missing";
    return std::nullopt;
  }
  return f;
}

// "6144" (flat) or "6720,7680,7680,7680" (per pipe): widths 1 to 16384.
std::optional<ChipLimit> chipLimit(const std::string& value) {
  ChipLimit limit;
  limit.perPipe = value.find(',') != std::string::npos;
  std::istringstream in(value);
  std::string part;
  while (std::getline(in, part, ',')) {
    const auto v = number(trim(part), 16384);
    if (!v || *v == 0) return std::nullopt;
    limit.widths.push_back(static_cast<unsigned>(*v));
  }
  if (limit.widths.empty() || value.back() == ',') return std::nullopt;
  return limit;
}

std::optional<std::size_t> byteSize(const std::string& s) {
  if (s.empty()) return std::nullopt;
  std::size_t unit = 1;
  std::string digits = s;
  if (s.back() == 'k' || s.back() == 'K') unit = 1u << 10;
  if (s.back() == 'M') unit = 1u << 20;
  if (unit != 1) digits.pop_back();
  const auto v = number(digits, 1ULL << 30);
  if (!v || digits.rfind("0x", 0) == 0 || *v * unit > (64u << 20)) return std::nullopt;
  return static_cast<std::size_t>(*v * unit);
}

}  // namespace

bool Host::systemStartsReadOnly() const {
  if (systemReadOnly) return *systemReadOnly;
  return productVersion.rfind("10.15", 0) == 0 &&
         (productVersion.size() == 5 || productVersion[5] == '.');
}

int Host::majorVersion() const {
  std::size_t used = 0;
  try {
    return std::stoi(productVersion, &used);
  } catch (const std::exception&) {
    return 0;
  }
}

bool Host::systemSealed() const { return sealed ? *sealed : majorVersion() >= 11; }

std::string Host::modelName() const {
  if (!model.empty()) return model;
  return architecture == Architecture::appleSilicon ? "Mac14,3" : "Macmini8,1";
}

std::string Host::cpuBrandName() const {
  if (!cpuBrand.empty()) return cpuBrand;
  return architecture == Architecture::appleSilicon ? "Apple M2"
                                                    : "Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz";
}

std::optional<Host> parseHost(std::string_view text, const std::string& baseDir,
                              std::string* error) {
  Host host;
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNo = 0;
  std::vector<int> displayLines;
  std::vector<bool> modeSet;  // per display: a mode line was seen
  std::vector<bool> afterWakeSet;
  int chipLimitLine = 0;
  const auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' starts a comment except inside the free-text description.
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    const std::string key = trim(std::string_view(line).substr(0, eq));
    std::string value = trim(std::string_view(line).substr(eq + 1));
    if (key != "description" && key != "display" && key != "file" && key != "during-prompt") {
      if (const auto hash = value.find('#'); hash != std::string::npos) {
        value = trim(std::string_view(value).substr(0, hash));
      }
    }
    if (key == "description") {
      host.description = value;
    } else if (key == "hostname") {
      if (!validHostname(value)) return fail("hostname: letters, digits, '-' and '.' only");
      host.hostname = value;
    } else if (key == "product-version") {
      if (value.empty() || !printableLine(value)) return fail("product-version is empty");
      host.productVersion = value;
    } else if (key == "product-build-version") {
      if (value.empty() || !printableLine(value)) return fail("product-build-version is empty");
      host.productBuildVersion = value;
    } else if (key == "sip") {
      if (!pick(value, kSipNames, &host.sip)) return fail("sip: enabled, disabled or custom");
    } else if (key == "display-resolution-enabled") {
      if (!pick(value, kPreferenceNames, &host.displayResolution)) {
        return fail("display-resolution-enabled: absent, true or false");
      }
    } else if (key == "authorization") {
      host.authorization.clear();
      std::istringstream steps(value);
      std::string step;
      while (std::getline(steps, step, ',')) {
        Policy p;
        if (!pick(trim(step), kPolicyNames, &p)) {
          return fail("authorization: allow, deny, ask or hang, or a sequence such as allow,deny");
        }
        host.authorization.push_back(p);
      }
      if (host.authorization.empty() || value.back() == ',') {
        return fail("authorization: allow, deny, ask or hang, or a sequence such as allow,deny");
      }
    } else if (key == "architecture") {
      if (!pick(value, kArchitectureNames, &host.architecture)) {
        return fail("architecture: intel or apple-silicon");
      }
    } else if (key == "model") {
      if (value.empty() || !printableLine(value)) return fail("model is empty");
      host.model = value;
    } else if (key == "cpu-brand") {
      if (value.empty() || !printableLine(value)) return fail("cpu-brand is empty");
      host.cpuBrand = value;
    } else if (key == "system-overrides-folder") {
      if (!pick(value, kFolderNames, &host.systemOverrides)) {
        return fail("system-overrides-folder: folder, missing, file or symlink");
      }
    } else if (key == "library-overrides-folder") {
      if (!pick(value, kFolderNames, &host.libraryOverrides)) {
        return fail("library-overrides-folder: folder, missing, file or symlink");
      }
    } else if (key == "program-user") {
      if (value != "caller" && value != "standard") return fail("program-user: caller or standard");
      host.standardUser = value == "standard";
    } else if (key == "language") {
      std::vector<std::string> tags;
      std::size_t at = 0;
      bool good = !value.empty();
      while (good && at <= value.size()) {
        const std::size_t end = std::min(value.find(',', at), value.size());
        const std::string tag = trim(std::string_view(value).substr(at, end - at));
        good = !tag.empty() && std::all_of(tag.begin(), tag.end(), [](unsigned char c) {
          return std::isalnum(c) || c == '-' || c == '_';
        });
        tags.push_back(tag);
        at = end + 1;
      }
      if (!good) return fail("language: language tags such as zh-Hans or en, comma-separated");
      host.languages = tags;
    } else if (key == "tmp") {
      if (!pick(value, kTmpNames, &host.tmp)) return fail("tmp: normal, full or read-only");
    } else if (key == "registry-size") {
      const auto n = byteSize(value);
      if (!n) return fail("registry-size: a number of bytes up to 64M, with k or M for kB or MB");
      host.registrySize = *n;
    } else if (key == "file") {
      const auto w = words(raw.substr(raw.find('=') + 1));
      if (!w) return fail("file: a quote is not closed");
      std::string why;
      const auto f = startFile(*w, baseDir, &why);
      if (!f) return fail(why);
      host.files.push_back(*f);
    } else if (key == "during-prompt") {
      host.duringPrompt = value;
    } else if (key == "system-profiler") {
      if (value != "normal" && value != "hangs") return fail("system-profiler: normal or hangs");
      host.profilerHangs = value == "hangs";
    } else if (key == "prompt-answer") {
      if (!pick(value, kAnswerNames, &host.promptAnswer)) {
        return fail("prompt-answer: none, allow or deny");
      }
    } else if (key == "system-volume") {
      bool ro = false;
      if (value == "sealed") {
        host.sealed = true;
        host.systemReadOnly = false;
      } else if (pick(value, kVolumeNames, &ro)) {
        host.sealed = false;
        host.systemReadOnly = ro;
      } else {
        return fail("system-volume: read-only, writable or sealed");
      }
    } else if (key == "chip-limit") {
      const auto limit = chipLimit(value);
      if (!limit) {
        return fail(
            "chip-limit: a width such as 6144, or one per pipe such as 6720,7680,7680,7680");
      }
      host.chipLimit = limit;
      chipLimitLine = lineNo;
    } else if (key == "mode") {
      if (host.displays.empty()) return fail("mode: belongs after the display line it is for");
      modeSet.resize(host.displays.size(), false);
      if (modeSet.back()) return fail("mode: given twice for one display");
      PixelSize looks;
      if (value == "native") {
        host.displays.back().chosenLooksLike.reset();
      } else if (value.rfind("looks-like ", 0) == 0 &&
                 size(trim(value.substr(11)), &looks.width, &looks.height)) {
        host.displays.back().chosenLooksLike = looks;
      } else {
        return fail("mode: native or looks-like WIDTHxHEIGHT");
      }
      modeSet.back() = true;
    } else if (key == "after-wake" || key == "afterWake") {
      if (host.displays.empty()) return fail(key + ": belongs after the display line it is for");
      afterWakeSet.resize(host.displays.size(), false);
      if (afterWakeSet.back()) return fail(key + ": given twice for one display");
      Display& d = host.displays.back();
      PixelSize looks;
      d.afterWakeSame = value == "same";
      d.afterWakeLooksLike.reset();
      if (value.rfind("looks-like ", 0) == 0 &&
          size(trim(value.substr(11)), &looks.width, &looks.height)) {
        d.afterWakeLooksLike = looks;
      } else if (value != "native" && value != "same") {
        return fail(key + ": native, same or looks-like WIDTHxHEIGHT");
      }
      afterWakeSet.back() = true;
    } else if (key == "display") {
      const auto w = words(raw.substr(raw.find('=') + 1));
      if (!w || w->empty()) return fail("display: a quote is not closed, or nothing given");
      std::string why;
      const auto d = (*w)[0] == "apple-silicon" ? appleSiliconDisplay(*w, baseDir, &why)
                                                : intelDisplay(*w, baseDir, &why);
      if (!d) return fail(why);
      host.displays.push_back(*d);
      displayLines.push_back(lineNo);
    } else {
      return fail("unknown key \"" + key + "\"");
    }
  }
  if (host.chipLimit && host.architecture != Architecture::appleSilicon) {
    lineNo = chipLimitLine;
    return fail("chip-limit: only an Apple Silicon Mac has one");
  }
  // Displays of the other kind than the machine's: known only at the end,
  // since the architecture may come after them.
  for (std::size_t i = 0; i < host.displays.size(); ++i) {
    const bool apple = host.architecture == Architecture::appleSilicon;
    if (host.displays[i].appleSilicon != apple) {
      lineNo = displayLines[i];
      return fail(apple ? "display: an Apple Silicon Mac's displays are apple-silicon ones"
                        : "display: an Intel Mac's displays are EDID files with a depth");
    }
  }
  return host;
}

std::string formatHost(const Host& h) {
  std::ostringstream out;
  out << "# Resolved by the macsim launcher.\n";
  out << "description = " << h.description << "\n";
  out << "hostname = " << h.hostname << "\n";
  out << "product-version = " << h.productVersion << "\n";
  out << "product-build-version = " << h.productBuildVersion << "\n";
  out << "architecture = " << nameOf(h.architecture, kArchitectureNames) << "\n";
  out << "model = " << h.modelName() << "\n";
  out << "cpu-brand = " << h.cpuBrandName() << "\n";
  out << "sip = " << nameOf(h.sip, kSipNames) << "\n";
  out << "display-resolution-enabled = " << nameOf(h.displayResolution, kPreferenceNames) << "\n";
  out << "authorization = ";
  for (std::size_t i = 0; i < h.authorization.size(); ++i) {
    out << (i ? "," : "") << nameOf(h.authorization[i], kPolicyNames);
  }
  out << "\n";
  out << "prompt-answer = " << nameOf(h.promptAnswer, kAnswerNames) << "\n";
  if (!h.duringPrompt.empty()) out << "during-prompt = " << h.duringPrompt << "\n";
  if (h.profilerHangs) out << "system-profiler = hangs\n";
  out << "system-volume = "
      << (h.systemSealed()           ? "sealed"
          : h.systemStartsReadOnly() ? "read-only"
                                     : "writable")
      << "\n";
  out << "system-overrides-folder = " << nameOf(h.systemOverrides, kFolderNames) << "\n";
  out << "library-overrides-folder = " << nameOf(h.libraryOverrides, kFolderNames) << "\n";
  out << "tmp = " << nameOf(h.tmp, kTmpNames) << "\n";
  out << "language = ";
  for (std::size_t i = 0; i < h.languages.size(); ++i) out << (i ? "," : "") << h.languages[i];
  out << "\n";
  out << "program-user = " << (h.standardUser ? "standard" : "caller") << "\n";
  out << "registry-size = " << h.registrySize << "\n";
  if (h.chipLimit) {
    out << "chip-limit = ";
    for (std::size_t i = 0; i < h.chipLimit->widths.size(); ++i) {
      out << (i ? "," : "") << h.chipLimit->widths[i];
    }
    out << "\n";
  }
  for (const StartFile& f : h.files) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", f.mode);
    out << "file = " << quotedWord(f.path) << " mode=" << mode << " "
        << (f.contentPath.empty() ? "text=" + quotedWord(f.text)
                                  : "content=" + quotedWord(f.contentPath))
        << "\n";
  }
  for (const Display& d : h.displays) {
    if (!d.appleSilicon) {
      out << "display = " << quotedWord(d.edidPath) << " " << d.depth;
      if (d.serial) out << " serial=" << *d.serial;
      if (d.builtin) out << " builtin=yes";
    } else {
      out << "display = apple-silicon";
      if (!d.edidPath.empty()) out << " edid=" << quotedWord(d.edidPath);
      out << " builtin=" << (d.builtin ? "yes" : "no") << " manufacturer=" << d.manufacturer
          << " product=" << hexNumber(d.product) << " legacy-id=" << hexNumber(d.legacyId)
          << " name=" << quotedWord(d.name) << " native=" << d.nativeWidth << "x" << d.nativeHeight
          << " refresh=" << d.refresh << " serial=" << d.serial.value_or(0);
    }
    // A mode line belongs to the display line above it.
    out << "\nmode = ";
    if (d.chosenLooksLike) {
      out << "looks-like " << d.chosenLooksLike->width << "x" << d.chosenLooksLike->height;
    } else {
      out << "native";
    }
    out << "\nafter-wake = ";
    if (d.afterWakeLooksLike) {
      out << "looks-like " << d.afterWakeLooksLike->width << "x" << d.afterWakeLooksLike->height;
    } else {
      out << (d.afterWakeSame ? "same" : "native");
    }
    out << "\n";
  }
  return out.str();
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::optional<Host> loadHost(const std::string& path, std::string* error) {
  const auto text = readFile(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  const auto slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string why;
  auto host = parseHost(*text, base.empty() ? "/" : base, &why);
  if (!host && error) *error = path + ": " + why;
  return host;
}

void appendAdminLog(const std::string& line) {
  const int fd = ::open(kAdminLogPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace macsim
