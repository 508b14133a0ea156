#pragma once
// The process-wide device model: filled once by xmlLoadFile at start-up and
// read-only afterwards.
#include "device/device_records.h"

#include <string>
#include <vector>

constexpr size_t kXmlTitleMax = 63;
constexpr size_t kInfoStringMax = 511;

extern std::string sXmlTitle;    // device name, at most kXmlTitleMax bytes
extern std::string sInfoString;  // information text, at most kInfoStringMax bytes

// One entry per child of paramlistlist; empty when the element is absent.
extern std::vector<ParamListDesc> stParamLists;
extern int iNumParamLists;

// The described CAN messages followed by the CAN-Status group; empty when the
// description has no canmsglist. Entry i has record id i + 1.
extern std::vector<MdfGroup> stMdfGroups;
extern int iNumCanMessages;  // entries of stMdfGroups, CAN-Status included

extern int iEvLogRealtime;     // 1: error-log time stamps are calendar seconds
extern int iHeartBeat;         // 1: the heartbeat timer sends heartbeats
extern int iMsgWindowEnabled;  // 1: a canmsglist was loaded

// Returns the model to its state before any description was loaded.
void DeviceModelReset();
