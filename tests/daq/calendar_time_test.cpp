/*
 * Checks the conversion of unsigned 32-bit seconds since 1970-01-01 UTC into year, month, day and
 * time of day, and the leap-year, day-count and year-search helpers beneath it. Fixed cases cover
 * the edges of days, months, leap days and the century rules, up to 0xFFFFFFFF. A sweep compares
 * one time on every day of the range against the C library's gmtime_r. A last test checks that
 * countYears maps the first and last day of each year back to that year.
 */
#include "daq/calendar_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <ostream>

namespace {

// A comparable date and time, so whole results can be compared in one assertion and printed
// through PrintTo.
struct DateTime {
    unsigned year, month, day, hour, minute, second;
    bool operator==(const DateTime&) const = default;
};

// gtest finds this PrintTo through argument-dependent lookup and uses it in failure messages.
void PrintTo(const DateTime& t, std::ostream* out)
{
    *out << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second;
}

DateTime Convert(std::uint32_t seconds)
{
    // Zero-initialised before the call, so any field the call leaves unset reads 0.
    CalendarTime t{};
    tarvo_getTime(seconds, t);
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

TEST(CalendarTime, KnownDates)
{
    const struct {
        std::uint32_t seconds;
        DateTime time;
    } cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {86399, {1970, 1, 1, 23, 59, 59}},
        {86400, {1970, 1, 2, 0, 0, 0}},
        {31535999, {1970, 12, 31, 23, 59, 59}},
        {31536000, {1971, 1, 1, 0, 0, 0}},
        {68169600, {1972, 2, 29, 0, 0, 0}},
        {94651200, {1972, 12, 31, 12, 0, 0}},  // last day of a leap year
        {951782399, {2000, 2, 28, 23, 59, 59}},
        {951782400, {2000, 2, 29, 0, 0, 0}},  // divisible by 400: a leap year
        {951868800, {2000, 3, 1, 0, 0, 0}},
        {978307199, {2000, 12, 31, 23, 59, 59}},
        {978307200, {2001, 1, 1, 0, 0, 0}},
        {2147483648u, {2038, 1, 19, 3, 14, 8}},
        {4107456000u, {2100, 2, 28, 0, 0, 0}},
        {4107542400u, {2100, 3, 1, 0, 0, 0}},  // divisible by 100: no 29 February
        {0xFFFFFFFFu, {2106, 2, 7, 6, 28, 15}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.seconds), c.time) << c.seconds;
}

TEST(CalendarTime, AgreesWithTheCLibraryOnEveryDay)
{
    // 0xFFFFFFFF / 86400 = 49710, the last day that begins inside the 32-bit range.
    const std::uint32_t last_day = 0xFFFFFFFFu / 86400;
    for (std::uint32_t day = 0; day <= last_day; ++day) {
        // A different time of day on each day, kept inside the 32-bit range.
        const std::uint64_t wanted = std::uint64_t{day} * 86400 + (day * 7919u) % 86400;
        const auto seconds = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, 0xFFFFFFFFu));
        const std::time_t as_time = seconds;
        std::tm expected{};
        ASSERT_NE(gmtime_r(&as_time, &expected), nullptr);
        const DateTime library{
            static_cast<unsigned>(expected.tm_year + 1900), static_cast<unsigned>(expected.tm_mon + 1),
            static_cast<unsigned>(expected.tm_mday),        static_cast<unsigned>(expected.tm_hour),
            static_cast<unsigned>(expected.tm_min),         static_cast<unsigned>(expected.tm_sec)};
        // ASSERT stops at the first day that differs instead of reporting thousands of failures.
        ASSERT_EQ(Convert(seconds), library) << seconds;
    }
}

TEST(CalendarTime, LeapYearRules)
{
    const struct {
        std::uint32_t year;
        bool leap;
    } cases[] = {{1970, false}, {1972, true}, {1900, false}, {2000, true}, {2100, false}, {2400, true}};
    for (const auto& c : cases)
        EXPECT_EQ(isLeap(c.year), c.leap) << c.year;

    // countLeapYears(n) counts leap years below n. For 101 that is 25 multiples of 4 less year
    // 100, which is 24; for 401 it is 100 less years 100, 200 and 300, which is 97.
    EXPECT_EQ(countLeapYears(1), 0u);
    EXPECT_EQ(countLeapYears(5), 1u);     // year 4
    EXPECT_EQ(countLeapYears(101), 24u);  // 100 is not a leap year
    EXPECT_EQ(countLeapYears(401), 97u);  // 400 is
    EXPECT_EQ(countDays(1), 0u);
    // The days from year 1 to 1970: 1969 * 365 + 477 leap years = 719162. Day 0 of the seconds
    // count therefore lies in year 1970.
    EXPECT_EQ(countDays(1970), 719162u);
    EXPECT_EQ(getYearByDays(0), 1970u);
}

// The first and the last day of every year map back to that year, including
// 31 December of early leap years such as year 4.
TEST(CalendarTime, CountYearsFindsTheYearOfEveryFirstAndLastDay)
{
    // For each year from 1 to 3000, both its first day, countDays(year), and its last day,
    // countDays(year + 1) - 1, must give back that year.
    for (std::uint32_t year = 1; year <= 3000; ++year) {
        ASSERT_EQ(countYears(countDays(year)), year);
        ASSERT_EQ(countYears(countDays(year + 1) - 1), year);
    }
    // Years far beyond the 32-bit seconds range check that the year search still holds for large
    // day counts.
    for (std::uint32_t year : {100000u, 1000000u, 11000000u}) {
        EXPECT_EQ(countYears(countDays(year)), year);
        EXPECT_EQ(countYears(countDays(year) - 1), year - 1);
    }
}

}  // namespace
