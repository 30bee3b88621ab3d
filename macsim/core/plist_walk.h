// Walking property-list dictionaries (libplist), shared by the stand-ins and
// the tests that read what they wrote.
#pragma once

#include <plist/plist.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace macsim {

struct PlistDeleter {
  void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
// Owns a whole property-list tree.
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Calls `visit` with each key and value of `dict` in the dictionary's order.
// Does nothing when `dict` is null or not a dictionary.
void forEachEntry(plist_t dict, const std::function<void(const std::string&, plist_t)>& visit);

// The keys of `dict` in order; empty when it is null or not a dictionary.
std::vector<std::string> dictKeys(plist_t dict);

// Parses XML or binary property-list bytes; null when they are none.
PlistPtr parsePlist(const std::string& bytes);

}  // namespace macsim
