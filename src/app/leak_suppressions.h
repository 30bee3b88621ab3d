// Included by the one source of each Qt program that defines main (the
// window, its driver, the window tests). In a build with AddressSanitizer
// the leak check at exit leaves out what fontconfig keeps of its font cache
// (Qt asks it once for the fonts and never frees its answer): a fault of
// that library, not of ours, and one that appears or not with the fonts a
// machine has installed.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
