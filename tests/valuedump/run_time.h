#pragma once
// The local time the ValueDump tests run at: 12 May 2013, 14:30:01.
#include <ctime>

inline std::tm RunTime()
{
    std::tm local{};
    local.tm_year = 2013 - 1900;
    local.tm_mon = 4;
    local.tm_mday = 12;
    local.tm_hour = 14;
    local.tm_min = 30;
    local.tm_sec = 1;
    return local;
}
