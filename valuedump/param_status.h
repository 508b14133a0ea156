#pragma once
// Outcome of reading one parameter, with its text in the result file.
// Read failures of the CAN object come as 16 + its result code.
#include <cstdint>

constexpr unsigned kParamOk = 0;
constexpr unsigned kParamTimeout = 1;
constexpr unsigned kParamNoAccess = 2;
constexpr unsigned kParamOutOfRange = 4;
constexpr unsigned kParamModified = 5;
constexpr unsigned kParamError = 6;  // this and every higher status
constexpr unsigned kParamReadFailed = 16;

// "OK", "Timeout", "no access", "out of range", "modified" or "error".
const char* ParamStatusText(unsigned status);

// An "error" stops every further request of the run.
bool ParamStatusAbortsRun(unsigned status);
