/*
 * Defines the one program-wide DeviceModel and binds each global name to one of its members, so
 * writing through sXmlTitle or stMdfGroups changes stDeviceModel itself.
 */
#include "device/device_model.h"

DeviceModel stDeviceModel;

std::string& sXmlTitle = stDeviceModel.xmlTitle;
std::string& sInfoString = stDeviceModel.infoString;
std::vector<ParamListDesc>& stParamLists = stDeviceModel.paramLists;
std::vector<MdfGroup>& stMdfGroups = stDeviceModel.mdfGroups;
int& iEvLogRealtime = stDeviceModel.evLogRealtime;
int& iHeartBeat = stDeviceModel.heartBeat;
int& iMsgWindowEnabled = stDeviceModel.msgWindowEnabled;

int iNumParamLists()
{
    return stDeviceModel.NumParamLists();
}

int iNumCanMessages()
{
    return stDeviceModel.NumCanMessages();
}
