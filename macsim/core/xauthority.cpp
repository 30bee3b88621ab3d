#include "xauthority.h"

namespace macsim {

std::optional<std::string> cookiesForAnyHost(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  std::string out(bytes);
  // Entries: family (2 bytes), then address, display number, protocol name
  // and cookie, each a 2-byte big-endian length and that many bytes.
  std::size_t at = 0;
  while (at < out.size()) {
    if (at + 2 > out.size()) return std::nullopt;
    out[at] = '\xff';
    out[at + 1] = '\xff';
    at += 2;
    for (int field = 0; field < 4; ++field) {
      if (at + 2 > out.size()) return std::nullopt;
      const std::size_t n = static_cast<std::size_t>(static_cast<unsigned char>(out[at])) << 8 |
                            static_cast<unsigned char>(out[at + 1]);
      at += 2 + n;
      if (at > out.size()) return std::nullopt;
    }
  }
  return out;
}

}  // namespace macsim
