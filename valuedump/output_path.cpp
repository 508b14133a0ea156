/*
 * Builds the result file name by cutting a trailing lower-case ".xml" and appending the local date
 * and time as _YYYYMMDD_hhmmss.xml.
 */
#include "valuedump/output_path.h"

#include <cstdio>

std::string TimestampedOutputPath(const std::string& destination, const std::tm& local)
{
    std::string base = destination;
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".xml") == 0) {
        base.resize(base.size() - 4);
    }
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. A name without ".xml", such
    // as "dump", still ends in ".xml".
    std::snprintf(stamp, sizeof stamp, "_%04u%02u%02u_%02u%02u%02u.xml", static_cast<unsigned>(local.tm_year + 1900),
                  static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                  static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                  static_cast<unsigned>(local.tm_sec));
    return base + stamp;
}
