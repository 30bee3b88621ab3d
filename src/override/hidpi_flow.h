// The pure pieces of the HiDPI enable run: the log lines that depend on the
// run's facts.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace crispen::override {

// The local date and time as "yyyy年MM月dd日 HH时mm分ss秒" (24-hour clock, the
// process's time zone); empty when the time cannot be broken down.
std::string logTime(std::time_t at);

// The local date and time as ISO 8601 without a zone ("2024-03-07T09:05:02")
// and as a folder name ("2024-03-07_09-05-02"); empty when the time cannot
// be broken down.
std::string isoTime(std::time_t at);
std::string stampTime(std::time_t at);

}  // namespace crispen::override
