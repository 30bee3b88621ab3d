// What macsim's window-server tool writes, read back into the seam's
// values: the JSON of `windowserver list`, the lines of `windowserver
// watch` and the answers of `windowserver try`. Pure: text in, values out,
// nothing thrown.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "displays/window_server.h"

namespace crispen::displays {

// Reads `windowserver list`:
//   {"displays":[{"id":N,"vendor":N,"product":N,"serial":N,"builtin":B,
//    "current":M,"modes":[{"id":M,"width":W,"height":H,"pixelWidth":PW,
//    "pixelHeight":PH,"refresh":R,"native":B}]}]}
// Every key shown is required with its type (IDs unsigned 64-bit integers;
// vendor, product, serial and sizes unsigned 32-bit; sizes nonzero; refresh
// a number, 0 when unknown; builtin and native booleans); other keys are
// ignored. A display's `current` need not be among its modes. Anything
// else — not JSON, a missing or mistyped key, two displays or two modes of
// one display with one ID — is an error of kind `failed` naming what is
// wrong, with no displays: a listing read halfway could name a mode the
// window server does not mean.
WindowServer::Listing parseWindowServerList(std::string_view json);

// One line of `windowserver watch` without its line feed: "added D",
// "removed D" or "mode D M" (decimal IDs, single spaces). None for any
// other line.
std::optional<DisplayEvent> parseDisplayEventLine(std::string_view line);

// The answers of `windowserver try`, each on a line of its own.
inline constexpr const char* kTrySwitched = "switched";
inline constexpr const char* kTryKept = "kept";
inline constexpr const char* kTryReverted = "reverted";
// What the trial's holder writes to keep the mode; closing the pipe (or any
// other line) reverts.
inline constexpr const char* kTryKeepLine = "keep\n";

}  // namespace crispen::displays
