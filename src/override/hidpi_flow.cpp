#include "override/hidpi_flow.h"

#include <cstdio>
#include <optional>

#include "exec/text.h"
#include "override/override_file.h"
#include "override/override_texts.h"
#include "texts/say.h"

namespace crispen::override {

namespace {

std::string formatted(std::time_t at, const char* format) {
  std::tm t{};
  if (::localtime_r(&at, &t) == nullptr) return {};
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  return buffer;
}

}  // namespace

std::string logTime(std::time_t at) { return formatted(at, say(kLogTimeFormat)); }
std::string isoTime(std::time_t at) { return formatted(at, "%04d-%02d-%02dT%02d:%02d:%02d"); }
std::string stampTime(std::time_t at) { return formatted(at, "%04d-%02d-%02d_%02d-%02d-%02d"); }

}  // namespace crispen::override
