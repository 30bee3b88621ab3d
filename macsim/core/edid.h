// What the system reads from a display's EDID, for the simulated registry.
#pragma once

#include <cstdint>
#include <string>

namespace macsim {

// Byte `i` of `edid`, 0 past its end.
unsigned edidByte(const std::string& edid, std::size_t i);

// The three-letter manufacturer code of bytes 8-9 ("DEL").
std::string edidManufacturer(const std::string& edid);
// The 16-bit number of a three-letter code, as EDID bytes 8-9 hold it:
// ((c1-'A'+1)<<10)|((c2-'A'+1)<<5)|(c3-'A'+1). 0 unless three capitals.
unsigned manufacturerNumber(const std::string& code);
// The product code, bytes 10-11 little-endian.
unsigned edidProduct(const std::string& edid);
// The serial number, bytes 12-15 little-endian.
std::uint32_t edidSerial(const std::string& edid);
// The monitor name (descriptor 0xFC) as printable ASCII, trailing blanks
// dropped; empty when there is none.
std::string edidName(const std::string& edid);
// The alphanumeric serial (descriptor 0xFF); empty when there is none.
std::string edidTextSerial(const std::string& edid);
// Native size from the first detailed timing descriptor (0 when absent).
unsigned edidNativeWidth(const std::string& edid);
unsigned edidNativeHeight(const std::string& edid);

// `edid` with bytes 12-15 set to `serial` and the base block's checksum made
// right again.
std::string withSerial(std::string edid, std::uint32_t serial);

// The "EDID UUID" a framebuffer reports: bytes 8-11, zeros for the serial,
// bytes 16-17, then 18-23, in upper-case hex
// ("1C540028-0000-0000-3020-0104C53F2478").
std::string edidUuid(const std::string& edid);

// A base block of 128 bytes carrying these IDs, a serial and, as its first
// detailed timing, the native size: what a display known only by its
// attributes would send. Its image size is that of a laptop's panel when
// `builtin`, else of a usual desktop monitor's.
std::string syntheticEdid(unsigned legacyId, unsigned product, std::uint32_t serial, unsigned width,
                          unsigned height, const std::string& name, bool builtin);

}  // namespace macsim
