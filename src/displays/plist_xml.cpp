#include "displays/plist_xml.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>

#include "displays/base64.h"

namespace crispen::displays {

const PlistValue* PlistValue::find(std::string_view key) const {
  if (kind != Kind::dict) return nullptr;
  for (const PlistEntry& entry : entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

const PlistValue* PlistValue::findDict(std::string_view key) const {
  const PlistValue* value = find(key);
  return value != nullptr && value->kind == Kind::dict ? value : nullptr;
}

const PlistValue* PlistValue::findArray(std::string_view key) const {
  const PlistValue* value = find(key);
  return value != nullptr && value->kind == Kind::array ? value : nullptr;
}

const std::string* PlistValue::findString(std::string_view key) const {
  const PlistValue* value = find(key);
  return value != nullptr && value->kind == Kind::string ? &value->text : nullptr;
}

std::optional<std::int64_t> PlistValue::findInteger(std::string_view key) const {
  const PlistValue* value = find(key);
  if (value == nullptr || value->kind != Kind::integer || value->unsignedInteger) {
    return std::nullopt;
  }
  return value->integer;
}

bool PlistValue::has(std::string_view key) const { return find(key) != nullptr; }

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool readInteger(std::string_view text, PlistValue& value) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  constexpr std::uint64_t kInt64Max =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kInt64Max + 1) return false;
    value.integer = magnitude == kInt64Max + 1 ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(magnitude);
  } else {
    value.unsignedInteger = magnitude > kInt64Max;
    value.integer = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

bool readReal(std::string_view text, PlistValue& value) {
  text = trimmed(text);
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string_view word = lower;
  bool negative = false;
  if (!word.empty() && (word.front() == '-' || word.front() == '+')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  if (word == "nan") {
    value.real = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (word == "inf" || word == "infinity") {
    value.real = negative ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
    return true;
  }
  if (text.empty()) return false;
  // The classic locale, so that a comma-decimal user locale does not change
  // what "1.5" means.
  std::istringstream stream{std::string(text)};
  stream.imbue(std::locale::classic());
  double number = 0.0;
  stream >> number;
  if (stream.fail() || stream.peek() != std::char_traits<char>::eof()) return false;
  value.real = number;
  return true;
}

enum class Tag { plist, dict, array, key, scalar, skip };

struct Frame {
  Tag tag;
  PlistValue value;
  std::string text;         // key or scalar character data
  std::string element;      // scalar element name
  bool keyPending = false;  // dict: `pendingKey` waits for its value
  std::string pendingKey;
  bool plistHasValue = false;
};

struct Reader {
  XML_Parser parser = nullptr;
  std::vector<Frame> stack;
  std::optional<PlistValue> root;
  bool failed = false;

  void fail() {
    failed = true;
    XML_StopParser(parser, XML_FALSE);
  }

  void deliver(PlistValue value) {
    if (stack.empty()) {
      root = std::move(value);
      return;
    }
    Frame& parent = stack.back();
    switch (parent.tag) {
      case Tag::dict:
        if (parent.keyPending) {
          parent.value.entries.push_back({std::move(parent.pendingKey), std::move(value)});
          parent.keyPending = false;
          parent.pendingKey.clear();
        }
        break;
      case Tag::array:
        parent.value.items.push_back(std::move(value));
        break;
      case Tag::plist:
        if (!parent.plistHasValue) {
          root = std::move(value);
          parent.plistHasValue = true;
        }
        break;
      default:
        break;
    }
  }

  // A value that did not read: in a dict its key goes with it.
  void dropValue() {
    if (!stack.empty() && stack.back().tag == Tag::dict) {
      stack.back().keyPending = false;
      stack.back().pendingKey.clear();
    }
  }

  void start(const char* name) {
    if (static_cast<int>(stack.size()) >= kPlistMaxDepth) {
      fail();
      return;
    }
    const std::string_view element = name;
    Frame frame;
    frame.tag = Tag::skip;
    const bool inValueContext = stack.empty() || stack.back().tag == Tag::dict ||
                                stack.back().tag == Tag::array || stack.back().tag == Tag::plist;
    if (stack.empty() && element == "plist") {
      frame.tag = Tag::plist;
    } else if (!inValueContext) {
      frame.tag = Tag::skip;
    } else if (element == "dict") {
      frame.tag = Tag::dict;
      frame.value.kind = PlistValue::Kind::dict;
    } else if (element == "array") {
      frame.tag = Tag::array;
      frame.value.kind = PlistValue::Kind::array;
    } else if (element == "key") {
      frame.tag = !stack.empty() && stack.back().tag == Tag::dict ? Tag::key : Tag::skip;
    } else if (element == "string" || element == "integer" || element == "real" ||
               element == "true" || element == "false" || element == "data" || element == "date") {
      frame.tag = Tag::scalar;
      frame.element = element;
    }
    stack.push_back(std::move(frame));
  }

  void end() {
    if (stack.empty()) return;
    Frame frame = std::move(stack.back());
    stack.pop_back();
    switch (frame.tag) {
      case Tag::skip:
        // An unknown element in a dict stands where a value would.
        if (!stack.empty() && stack.back().tag == Tag::dict) dropValue();
        return;
      case Tag::plist:
        return;
      case Tag::key:
        stack.back().pendingKey = std::move(frame.text);
        stack.back().keyPending = true;
        return;
      case Tag::dict:
      case Tag::array:
        deliver(std::move(frame.value));
        return;
      case Tag::scalar:
        if (finishScalar(frame)) {
          deliver(std::move(frame.value));
        } else {
          dropValue();
        }
        return;
    }
  }

  static bool finishScalar(Frame& frame) {
    PlistValue& value = frame.value;
    const std::string& element = frame.element;
    if (element == "string") {
      value.kind = PlistValue::Kind::string;
      value.text = std::move(frame.text);
      return true;
    }
    if (element == "integer") {
      value.kind = PlistValue::Kind::integer;
      return readInteger(frame.text, value);
    }
    if (element == "real") {
      value.kind = PlistValue::Kind::real;
      return readReal(frame.text, value);
    }
    if (element == "true" || element == "false") {
      value.kind = PlistValue::Kind::boolean;
      value.boolean = element == "true";
      return trimmed(frame.text).empty();
    }
    if (element == "data") {
      value.kind = PlistValue::Kind::data;
      std::optional<std::vector<std::uint8_t>> bytes = base64Decode(frame.text);
      if (!bytes) return false;
      value.data = std::move(*bytes);
      return true;
    }
    value.kind = PlistValue::Kind::date;
    value.text = std::string(trimmed(frame.text));
    return !value.text.empty();
  }

  void characters(const char* text, int length) {
    if (stack.empty()) return;
    Frame& frame = stack.back();
    if (frame.tag == Tag::key || frame.tag == Tag::scalar) {
      frame.text.append(text, static_cast<std::size_t>(length));
    }
  }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) {
  static_cast<Reader*>(data)->start(name);
}

void XMLCALL onEnd(void* data, const XML_Char*) { static_cast<Reader*>(data)->end(); }

void XMLCALL onCharacters(void* data, const XML_Char* text, int length) {
  static_cast<Reader*>(data)->characters(text, length);
}

void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*,
                                 const XML_Char*) {
  static_cast<Reader*>(data)->fail();
}

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// XML forbids the control characters other than tab, line feed and
// carriage return even as references, but a registry may hold them in a
// name (ioreg writes them raw): each is carried through the parser as a
// private-use character of its own (U+10FF00 + the byte) and put back in
// every key and string afterwards.
constexpr unsigned char kCarried[3] = {0xF4, 0x8F, 0xBC};

bool isForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

std::string carryControls(std::string_view xml) {
  std::string out;
  out.reserve(xml.size() + 64);
  for (const char ch : xml) {
    const auto c = static_cast<unsigned char>(ch);
    if (isForbiddenControl(c)) {
      out.append(reinterpret_cast<const char*>(kCarried), 3);
      out += static_cast<char>(0x80 | c);
    } else {
      out += ch;
    }
  }
  return out;
}

void restoreControls(std::string& text) {
  std::size_t at = text.find(static_cast<char>(kCarried[0]));
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (at != std::string::npos && at + 3 < text.size()) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    if (b(1) == kCarried[1] && b(2) == kCarried[2] && b(3) >= 0x80 && b(3) < 0xA0 &&
        isForbiddenControl(static_cast<unsigned char>(b(3) & 0x3F))) {
      out.append(text, from, at - from);
      out += static_cast<char>(b(3) & 0x3F);
      from = at + 4;
      at = text.find(static_cast<char>(kCarried[0]), from);
    } else {
      at = text.find(static_cast<char>(kCarried[0]), at + 1);
    }
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

void restoreControls(PlistValue& value) {
  restoreControls(value.text);
  for (PlistValue& item : value.items) restoreControls(item);
  for (PlistEntry& entry : value.entries) {
    restoreControls(entry.key);
    restoreControls(entry.value);
  }
}

std::optional<PlistValue> parseWellFormed(std::string_view xml);

}  // namespace

std::optional<PlistValue> parsePlistXml(std::string_view xml) {
  const bool carried = std::any_of(xml.begin(), xml.end(), [](char c) {
    return isForbiddenControl(static_cast<unsigned char>(c));
  });
  if (!carried) return parseWellFormed(xml);
  const std::string text = carryControls(xml);
  std::optional<PlistValue> value = parseWellFormed(text);
  if (value) restoreControls(*value);
  return value;
}

namespace {

std::optional<PlistValue> parseWellFormed(std::string_view xml) {
  if (trimmed(xml).empty()) return std::nullopt;
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree> parser(XML_ParserCreate("UTF-8"));
  if (!parser) return std::nullopt;
  Reader reader;
  reader.parser = parser.get();
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(parser.get(), onCharacters);
  XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  constexpr std::size_t kChunk = 1 << 20;
  do {
    const std::size_t size = std::min(kChunk, xml.size());
    const bool last = size == xml.size();
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(size), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK ||
        reader.failed) {
      return std::nullopt;
    }
    xml.remove_prefix(size);
  } while (!xml.empty());
  return std::move(reader.root);
}

}  // namespace

}  // namespace crispen::displays
