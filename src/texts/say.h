// Every text the user reads goes through say(): the program's texts are
// written in Simplified Chinese (the named constants) and say() gives the
// same text in the current language (texts/language.h). In Chinese it hands
// back exactly what it was given; in English the catalog's entry for it
// (texts/english.cpp), or the text itself when the catalog has none (a test
// makes sure every text of the sources has one).
//
// A text built of pieces is built of said pieces; the English pieces are
// written so that they join in the Chinese order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crispen {

const char* say(const char* zh);
std::string say(std::string_view zh);

namespace texts {

// The English catalog as it stands, for the tests that hold it against the
// sources: each Chinese text, and its English (null for the few texts that
// stay Chinese in both languages: accessible names, which scripts find the
// controls by, and the language picker's own name for Chinese).
struct CatalogEntry {
  const char* zh;
  const char* en;
};
const std::vector<CatalogEntry>& englishCatalog();

}  // namespace texts
}  // namespace crispen
