// Text helpers shared by every subsystem. All text in the program is UTF-8 in
// std::string; "characters" below are Unicode code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace crispen::exec {

// Returns `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD
// (one replacement per maximal ill-formed subpart, as Unicode recommends).
std::string sanitizeUtf8(std::string_view bytes);

// Removes white space and line breaks (Unicode White_Space, which covers the
// newline characters) from both ends; the inside is left alone.
std::string trimmed(std::string_view text);

// Number of code points in valid UTF-8 text.
std::size_t codePointCount(std::string_view text);

// The last `n` code points of `text` (all of it when shorter).
std::string lastCodePoints(std::string_view text, std::size_t n);

// The first `n` code points of `text` (all of it when shorter).
std::string firstCodePoints(std::string_view text, std::size_t n);

// Replaces every occurrence of `from` (non-empty) with `to`.
std::string replacedAll(std::string_view text, std::string_view from, std::string_view to);

// `text` made safe to print on a terminal line: every control character
// (U+0000 to U+001F, U+007F to U+009F) and every bidirectional formatting
// character (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069)
// written as "\u" and four lowercase hexadecimal digits, and a backslash as
// two, so that the escapes cannot be told from a name that held them;
// ill-formed UTF-8 becomes U+FFFD first. For names read from a display or a
// record before they are printed as text (JSON escapes on its own).
std::string printableText(std::string_view text);

// `text` as one single-quoted bash word: bash reads no character of it as
// syntax, and a single quote inside it stays part of the word ('\'').
std::string shellQuoted(std::string_view text);

}  // namespace crispen::exec
