// Every text the user reads goes through say(): the program's texts are
// written in Simplified Chinese (the named constants) and say() gives the
// same text in the current language (texts/language.h). In Chinese it hands
// back exactly what it was given; in English the catalog's entry for it
// (texts/english.cpp), or the text itself when the catalog has none (a test
// makes sure every text of the sources has one).
//
// The program's texts are moving to texts::Message (texts/message.h), which
// carries both languages and names its placeholders; say() of a Message
// needs no catalog. What stays keyed by Chinese (the window's form, texts
// not yet moved) is checked for its English when the program is built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "texts/message.h"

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
