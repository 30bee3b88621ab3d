// Handing text to bash as data.
#pragma once

#include <string>
#include <string_view>

namespace crispen::override {

// `text` as one single-quoted bash word: bash reads no character of it as
// syntax, and a single quote inside it stays part of the word ('\'').
std::string shellQuoted(std::string_view text);

}  // namespace crispen::override
