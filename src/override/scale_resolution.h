// Scale-resolution entries: one 16-byte record per target resolution,
// base64 in a three-line <data> element of the override file's
// scale-resolutions array. The first eight bytes (width, height, big-endian
// 32-bit) come from `printf '%08x %08x' | xxd -r -p | base64`; the fixed tail
// carries the last eight (00 00 00 01 00 20 00 00).
#pragma once

#include <string>
#include <string_view>

namespace crispen::override {

// Continues the base64 bit stream of the eight leading bytes once their "="
// is removed.
inline constexpr const char* kEntryTail = "AAAABACAAAA==";
inline constexpr const char* kElementIndent = "         ";

// What printf must see of one number: a digit run without its leading
// zeros ("0" when all are zeros), since printf reads 01920 as octal. Text
// that is not a digit run (the list admits none) is handed over as a quoted
// word so that it stays data.
std::string printfNumber(std::string_view text);

// The pipeline for one resolution text ("<width>x<height>"): the width is
// what stands before the first "x", the height what follows up to the next.
std::string entryCommand(std::string_view resolution);

// The pipeline's output without any "=", trimmed: the entry core.
std::string entryCore(std::string_view output);

// The element: "<data>", the core with the tail, "</data>", each line
// indented by nine spaces and ended by a line feed.
std::string element(std::string_view core);

}  // namespace crispen::override
