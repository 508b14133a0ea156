#include "daq/calendar_time.h"

#include <array>

namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;

// Day of the year (from 0) on which each month begins in a year of 365 days.
constexpr std::array<std::uint32_t, 12> FIRST_DAY_OF_MON = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::uint32_t kFirstOfMarchInCommonYear = 59;

// countDays without the 32-bit wrap, so that countYears can compare near the top
// of its range.
std::uint64_t DaysBeforeYear(std::uint64_t year)
{
    const std::uint64_t y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}

}  // namespace

bool isLeap(std::uint32_t year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

std::uint32_t countLeapYears(std::uint32_t year)
{
    const std::uint32_t y = year - 1;
    return y / 4 - y / 100 + y / 400;
}

std::uint32_t countDays(std::uint32_t year)
{
    return 365 * (year - 1) + countLeapYears(year);
}

std::uint32_t countYears(std::uint32_t days)
{
    // The estimate from 365-day years is one year off on 31 December of some leap
    // years (before 1510) and on 1 January of far-future years; step to the year
    // whose first day is the last one not after `days`.
    const std::uint32_t y = days / 365;
    if (y == 0)
        return 1;  // countLeapYears(0) would wrap
    std::uint32_t year = (days - countLeapYears(y)) / 365 + 1;
    while (year > 1 && DaysBeforeYear(year) > days)
        --year;
    while (DaysBeforeYear(year + 1) <= days)
        ++year;
    return year;
}

std::uint32_t getYearByDays(std::uint32_t days)
{
    return countYears(countDays(1970) + days);
}

void tarvo_getTime(std::uint32_t seconds, CalendarTime& result)
{
    const std::uint32_t days = seconds / kSecondsPerDay;
    std::uint32_t rest = seconds % kSecondsPerDay;

    const std::uint32_t year = getYearByDays(days);
    std::uint32_t day_of_year = days - (countDays(year) - countDays(1970));

    // Map a leap year onto the month table of a common year; 29 February becomes
    // 28 February plus one.
    std::uint32_t extra_day = 0;
    if (isLeap(year)) {
        if (day_of_year > kFirstOfMarchInCommonYear) {
            --day_of_year;
        } else if (day_of_year == kFirstOfMarchInCommonYear) {
            --day_of_year;
            extra_day = 1;
        }
    }

    std::uint32_t month_index = 11;
    while (FIRST_DAY_OF_MON[month_index] > day_of_year)
        --month_index;

    result.year = static_cast<std::uint16_t>(year);
    result.month = static_cast<std::uint8_t>(month_index + 1);
    result.day = static_cast<std::uint8_t>(day_of_year - FIRST_DAY_OF_MON[month_index] + 1 + extra_day);
    result.hour = static_cast<std::uint8_t>(rest / 3600);
    rest %= 3600;
    result.minute = static_cast<std::uint8_t>(rest / 60);
    result.second = static_cast<std::uint8_t>(rest % 60);
}
