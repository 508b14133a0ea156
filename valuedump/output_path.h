#pragma once
// Name of the result file: the destination with the local time added, so
// that no run overwrites an earlier one.
#include <ctime>
#include <string>

// "dump.xml" at 14:30:01 on 12 May 2013 gives "dump_20130512_143001.xml";
// only a lower-case ".xml" is replaced.
std::string TimestampedOutputPath(const std::string& destination, const std::tm& local);
