// The start-up status probe: the commands it runs and the pure functions that
// turn their output into the application state and the window's texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "texts/message.h"

namespace crispen::status {

// Command lines run through bash, in the order they run.
inline constexpr const char* kVendorIdCommand = "ioreg -l | grep DisplayVendorID";
inline constexpr const char* kProductIdCommand = "ioreg -l | grep DisplayProductID";
inline constexpr const char* kEdidCommand = "ioreg -lw0 | grep IODisplayEDID";
inline constexpr const char* kHostNameCommand = "hostname";
inline constexpr const char* kVersionCommand =
    "defaults read /System/Library/CoreServices/SystemVersion.plist ProductVersion";
inline constexpr const char* kBuildCommand =
    "defaults read /System/Library/CoreServices/SystemVersion.plist ProductBuildVersion";
inline constexpr const char* kSipCommand = "csrutil status";
// Run directly, not through the shell.
inline constexpr const char* kDefaultsPath = "/usr/bin/defaults";
const std::vector<std::string>& displayResolutionArguments();

// Window texts.
inline constexpr texts::Message kSipOff{"已关闭", "Disabled"};
inline constexpr texts::Message kSipOn{"未关闭", "Enabled"};
// SIP on where the install does not need it off (11 and later): a fact, not
// a fault.
inline constexpr texts::Message kSipOnNotNeeded{"已开启，无需关闭", "Enabled (can stay on)"};
inline constexpr texts::Message kDrOn{"已开启", "On"};
inline constexpr texts::Message kDrOff{"未开启", "Off"};
// The preference off where the install does not need it (Apple Silicon):
// a fact, not a fault.
inline constexpr texts::Message kDrOffNotNeeded{"未开启，本机无需开启",
                                                "Off (not needed on this Mac)"};
inline constexpr const char* kGreen = "green";
inline constexpr const char* kRed = "red";

// The decimal numbers of every `"<key>" = <digits>` line of an I/O registry
// listing, whatever the line's tree indentation, joined by line feeds (one
// line per display). Lines holding the key without such a number are passed
// over.
std::string displayIds(std::string_view listing, std::string_view key);

// The EDID's hexadecimal digits: what stands between the last "<" of the
// output and the ">" after it; when there is no such pair, the last 514
// characters of the output and of those the first 512.
std::string edidHex(std::string_view output);

// True when `csrutil status` reports SIP disabled: of its output the last 10
// characters, and of those the first 8, are exactly "disabled".
bool sipDisabled(std::string_view csrutilOutput);

// True when the trimmed output of reading DisplayResolutionEnabled is "1".
// A missing key prints nothing and counts as off.
bool displayResolutionOn(std::string_view defaultsOutput);

// osVersion, "（", the trimmed build, "） \n".
inline constexpr texts::Message kVersionLabel{"{version}（{build}） \n", "{version} ({build}) \n"};
std::string versionLabel(std::string_view osVersion, std::string_view buildOutput);

}  // namespace crispen::status
