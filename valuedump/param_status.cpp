/*
 * Maps parameter read statuses to their texts in the result file and decides which statuses stop
 * the run.
 */
#include "valuedump/param_status.h"

const char* ParamStatusText(unsigned status)
{
    switch (status) {
    case kParamOk: return "OK";
    case kParamTimeout: return "Timeout";
    case kParamNoAccess: return "no access";
    case kParamOutOfRange: return "out of range";
    case kParamModified: return "modified";
    default: return "error";
    }
}

bool ParamStatusAbortsRun(unsigned status)
{
    // Every status that has its own text lets the run go on. kParamError, read failures (16 and
    // up) and any other value stop it.
    return status != kParamOk && status != kParamTimeout && status != kParamNoAccess && status != kParamOutOfRange &&
           status != kParamModified;
}
