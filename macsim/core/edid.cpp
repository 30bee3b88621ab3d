#include "edid.h"

#include <cstdio>

namespace macsim {
namespace {

std::string descriptorText(const std::string& edid, unsigned tag) {
  for (std::size_t at : {54u, 72u, 90u, 108u}) {
    if (at + 18 > edid.size()) break;
    if (edidByte(edid, at) == 0 && edidByte(edid, at + 1) == 0 && edidByte(edid, at + 3) == tag) {
      std::string text;
      for (std::size_t i = at + 5; i < at + 18; ++i) {
        const unsigned c = edidByte(edid, i);
        if (c == 0x0a) break;
        text += (c >= 0x20 && c < 0x7f && c != '"') ? static_cast<char>(c) : '?';
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text;
    }
  }
  return {};
}

}  // namespace

unsigned edidByte(const std::string& edid, std::size_t i) {
  return i < edid.size() ? static_cast<unsigned char>(edid[i]) : 0u;
}

std::string edidManufacturer(const std::string& edid) {
  const unsigned v = edidByte(edid, 8) << 8 | edidByte(edid, 9);
  std::string code;
  for (int shift : {10, 5, 0}) {
    const unsigned letter = (v >> shift) & 31;
    code += letter >= 1 && letter <= 26 ? static_cast<char>('A' + letter - 1) : '?';
  }
  return code;
}

unsigned manufacturerNumber(const std::string& code) {
  if (code.size() != 3) return 0;
  unsigned v = 0;
  for (char c : code) {
    if (c < 'A' || c > 'Z') return 0;
    v = v << 5 | static_cast<unsigned>(c - 'A' + 1);
  }
  return v;
}

unsigned edidProduct(const std::string& edid) {
  return edidByte(edid, 10) | edidByte(edid, 11) << 8;
}

std::uint32_t edidSerial(const std::string& edid) {
  return edidByte(edid, 12) | edidByte(edid, 13) << 8 | edidByte(edid, 14) << 16 |
         static_cast<std::uint32_t>(edidByte(edid, 15)) << 24;
}

std::string edidName(const std::string& edid) { return descriptorText(edid, 0xfc); }
std::string edidTextSerial(const std::string& edid) { return descriptorText(edid, 0xff); }

unsigned edidNativeWidth(const std::string& edid) {
  return edidByte(edid, 56) + (edidByte(edid, 58) >> 4) * 256;
}
unsigned edidNativeHeight(const std::string& edid) {
  return edidByte(edid, 59) + (edidByte(edid, 61) >> 4) * 256;
}

std::string withSerial(std::string edid, std::uint32_t serial) {
  if (edid.size() < 128) return edid;
  for (int i = 0; i < 4; ++i) edid[12 + i] = static_cast<char>(serial >> (8 * i) & 0xff);
  unsigned sum = 0;
  for (int i = 0; i < 127; ++i) sum += static_cast<unsigned char>(edid[i]);
  edid[127] = static_cast<char>((256 - sum % 256) % 256);
  return edid;
}

std::string edidUuid(const std::string& edid) {
  const auto hex = [&](std::size_t from, std::size_t to) {
    std::string out;
    char buf[4];
    for (std::size_t i = from; i < to; ++i) {
      std::snprintf(buf, sizeof buf, "%02X", edidByte(edid, i));
      out += buf;
    }
    return out;
  };
  return hex(8, 12) + "-0000-0000-" + hex(16, 18) + "-" + hex(18, 24);
}

std::string syntheticEdid(unsigned legacyId, unsigned product, std::uint32_t serial, unsigned width,
                          unsigned height, const std::string& name, bool builtin) {
  std::string e(128, '\0');
  const auto set = [&](std::size_t i, unsigned v) { e[i] = static_cast<char>(v & 0xff); };
  for (int i = 1; i < 7; ++i) set(i, 0xff);
  set(8, legacyId >> 8);
  set(9, legacyId);
  set(10, product);
  set(11, product >> 8);
  set(16, 1);   // week
  set(17, 32);  // 2022
  set(18, 1);   // EDID 1.4
  set(19, 4);
  set(20, 0xb5);  // digital, 10 bits, DisplayPort
  // Image size in centimetres: about 254 pixels an inch on a laptop, 163 on
  // a desktop monitor.
  const unsigned perMetre = builtin ? 10000 : 6417;
  set(21, width * 100 / perMetre);
  set(22, height * 100 / perMetre);
  set(23, 0x78);
  // The first detailed timing holds the native size.
  set(54, 0x01);
  set(55, 0x1d);
  set(56, width);
  set(58, (width >> 8) << 4);
  set(59, height);
  set(61, (height >> 8) << 4);
  // A name descriptor.
  set(75, 0xfc);
  std::string text = name.substr(0, 13);
  if (text.size() < 13) text += '\n';
  text.resize(13, ' ');
  for (std::size_t i = 0; i < 13; ++i) e[77 + i] = text[i];
  return withSerial(e, serial);
}

}  // namespace macsim
