#pragma once
// Calendar date and time of a device time stamp (seconds since 1970-01-01
// 00:00:00), by plain arithmetic on the proleptic Gregorian calendar: no time
// zone, no daylight saving time.
#include <cstdint>

struct CalendarTime {
    std::uint16_t year;
    std::uint8_t month;   // 1..12
    std::uint8_t day;     // 1..31
    std::uint8_t hour;    // 0..23
    std::uint8_t minute;  // 0..59
    std::uint8_t second;  // 0..59
};

void tarvo_getTime(std::uint32_t seconds, CalendarTime& result);

// Years count from 1; day numbers count from 0.
bool isLeap(std::uint32_t year);
// Leap years among the years 1 .. year-1.
std::uint32_t countLeapYears(std::uint32_t year);
// Days from 1 January of year 1 to 1 January of `year`.
std::uint32_t countDays(std::uint32_t year);
// The year that holds day `days`, counted from 1 January of year 1.
std::uint32_t countYears(std::uint32_t days);
// The year that holds day `days`, counted from 1 January 1970.
std::uint32_t getYearByDays(std::uint32_t days);
