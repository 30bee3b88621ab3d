// The program's texts as its sources write them, for the check that every
// text still keyed by its Chinese has English in the catalog
// (texts/english.cpp): the build runs it over the sources and the window's
// form, and the catalog's test holds the catalog against the same reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crispen::texts::scan {

// The string literals of C++ source `code` as the compiler makes them
// (neighbouring literals joined, escapes decoded), outside comments and
// outside the definitions of Messages (`Message kName{...}` and
// `sameInBoth(...)`), which carry their English themselves.
std::vector<std::string> keyedLiterals(std::string_view code);

// The <string> values of a Qt form's properties, but its accessible names
// (which stay the same in both languages).
std::vector<std::string> formTexts(std::string_view ui);

// Whether `text` holds a CJK character or fullwidth form.
bool containsCjk(std::string_view text);

}  // namespace crispen::texts::scan
