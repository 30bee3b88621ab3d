// The rendered list spelled out piece by piece, counted by hand, so that the
// tests do not lean on the program's own text constants.
#pragma once

#include <string>
#include <vector>

namespace crispen::testkit {

inline std::string expectedRendering(const std::vector<std::string>& list) {
  std::string out = std::string(34, '-') + "\n";
  out += "|" + std::string(14, ' ') + "请输入转换后的分辨率" + std::string(13, ' ') + "| \n";
  out += std::string(34, '-') + "\n\n";
  for (const auto& entry : list) {
    // U+FF1A after the at sign, U+1F197 before the final space.
    out += std::string(12, ' ') + "@\xEF\xBC\x9A " + entry + std::string(9, ' ') +
           "\xF0\x9F\x86\x97 \n";
  }
  out += "\n";
  // ASCII comma after 结束, U+FF0C after 完毕, U+270C U+FE0F at the end.
  out += "结束,如果添加完毕\xEF\xBC\x8C你现在可以进行下一步了\xE2\x9C\x8C\xEF\xB8\x8F";
  return out;
}

}  // namespace crispen::testkit
