// A reader for XML property lists, the form `ioreg -a` prints the I/O
// registry in. It builds a plain tree of values and nothing else: no
// platform types, no exceptions, and a hostile or broken text yields no tree
// rather than a partial one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::displays {

struct PlistEntry;

struct PlistValue {
  enum class Kind { dict, array, string, integer, real, boolean, data, date };

  Kind kind = Kind::string;
  std::string text;                 // string; date as written (ISO 8601)
  std::int64_t integer = 0;         // integer
  bool unsignedInteger = false;     // integer holds the bits of a value above INT64_MAX
  double real = 0.0;                // real
  bool boolean = false;             // boolean
  std::vector<std::uint8_t> data;   // data, decoded
  std::vector<PlistValue> items;    // array, in document order
  std::vector<PlistEntry> entries;  // dict, in document order

  // The value of the first entry named `key`; null when this is not a dict
  // or has no such entry.
  const PlistValue* find(std::string_view key) const;
  // The entry's value when it is a dict (array, string); null otherwise.
  const PlistValue* findDict(std::string_view key) const;
  const PlistValue* findArray(std::string_view key) const;
  const std::string* findString(std::string_view key) const;
  // The entry's value when it is an integer that fits in 64 signed bits.
  std::optional<std::int64_t> findInteger(std::string_view key) const;
  // True when this is a dict with an entry named `key`, of any kind.
  bool has(std::string_view key) const;
};

struct PlistEntry {
  std::string key;
  PlistValue value;
};

// Deepest nesting of elements accepted, the <plist> element included.
inline constexpr int kPlistMaxDepth = 64;

// The value inside the <plist> element of `xml` (or the root element itself
// when it is a value, for texts written without the wrapper).
//
// None when the text is empty, is not well-formed XML (truncated, junk after
// the root), declares any entity (nothing a property list needs, and the way
// expansion bombs start), nests deeper than kPlistMaxDepth, or holds no
// value. External entities and DTDs are never loaded.
//
// Within a well-formed text the reader is forgiving, so that one odd
// property does not hide the rest of the registry: an element of an unknown
// name is skipped with everything inside it, as is a scalar whose text does
// not read (an integer that is not one, base64 that is not); in a dict, a
// skipped value takes its key with it, a key with no value is dropped, and a
// value with no key is dropped. Integers are decimal or "0x" hex with an
// optional sign, from INT64_MIN to UINT64_MAX. Reals read "nan", "inf",
// "infinity" and the usual decimal forms. Only the first value inside
// <plist> counts. Raw control characters (which XML forbids, but ioreg
// writes as a name holds them) are read as they are, into keys and
// strings.
std::optional<PlistValue> parsePlistXml(std::string_view xml);

}  // namespace crispen::displays
