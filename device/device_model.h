#pragma once
// The device model: what a description says about one device. The loader
// returns it as a value (xml_loader.h); the program keeps one instance,
// stDeviceModel, filled once at start-up and read-only afterwards except for
// the live counters of its groups. The names the program's modules use refer
// into that instance; counts come from the containers themselves.
#include "device/device_records.h"

#include <string>
#include <vector>

constexpr size_t kXmlTitleMax = 63;
constexpr size_t kInfoStringMax = 511;

struct DeviceModel {
    std::string xmlTitle;    // device name, at most kXmlTitleMax bytes
    std::string infoString;  // information text, at most kInfoStringMax bytes
    // One entry per child of paramlistlist; empty when the element is absent.
    std::vector<ParamListDesc> paramLists;
    // The described CAN messages followed by the CAN-Status group; empty when
    // the description has no canmsglist. Entry i has record id i + 1.
    std::vector<MdfGroup> mdfGroups;
    int evLogRealtime = 0;     // 1: error-log time stamps are calendar seconds
    int heartBeat = 0;         // 1: the heartbeat timer sends heartbeats
    int msgWindowEnabled = 0;  // 1: a canmsglist was loaded

    int NumParamLists() const { return static_cast<int>(paramLists.size()); }
    // Groups, CAN-Status included.
    int NumCanMessages() const { return static_cast<int>(mdfGroups.size()); }
};

// The program's model.
extern DeviceModel stDeviceModel;

extern std::string& sXmlTitle;
extern std::string& sInfoString;
extern std::vector<ParamListDesc>& stParamLists;
extern std::vector<MdfGroup>& stMdfGroups;
extern int& iEvLogRealtime;
extern int& iHeartBeat;
extern int& iMsgWindowEnabled;

// Entries of stParamLists.
int iNumParamLists();
// Entries of stMdfGroups, CAN-Status included.
int iNumCanMessages();
