#include "override/scale_resolution.h"

#include "exec/text.h"
#include "override/shell_words.h"

namespace crispen::override {

namespace {

bool isDigitRun(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string printfNumber(std::string_view text) {
  if (!isDigitRun(text)) return shellQuoted(text);
  const std::size_t first = text.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(text.substr(first));
}

std::string entryCommand(std::string_view resolution) {
  const std::size_t x = resolution.find('x');
  const std::string_view width = resolution.substr(0, x);
  std::string_view height;
  if (x != std::string_view::npos) {
    height = resolution.substr(x + 1);
    height = height.substr(0, height.find('x'));
  }
  return "printf '%08x %08x' " + printfNumber(width) + " " + printfNumber(height) +
         " | xxd -r -p | base64";
}

std::string entryCore(std::string_view output) {
  return exec::trimmed(exec::replacedAll(output, "=", ""));
}

std::string element(std::string_view core) {
  std::string out;
  out.append(kElementIndent).append("<data>\n");
  out.append(kElementIndent).append(core).append(kEntryTail).append("\n");
  out.append(kElementIndent).append("</data>\n");
  return out;
}

}  // namespace crispen::override
