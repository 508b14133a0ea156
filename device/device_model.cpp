#include "device/device_model.h"

std::string sXmlTitle;
std::string sInfoString;
std::vector<ParamListDesc> stParamLists;
int iNumParamLists = 0;
std::vector<MdfGroup> stMdfGroups;
int iNumCanMessages = 0;
int iEvLogRealtime = 0;
int iHeartBeat = 0;
int iMsgWindowEnabled = 0;

void DeviceModelReset()
{
    sXmlTitle.clear();
    sInfoString.clear();
    stParamLists.clear();
    iNumParamLists = 0;
    stMdfGroups.clear();
    iNumCanMessages = 0;
    iEvLogRealtime = 0;
    iHeartBeat = 0;
    iMsgWindowEnabled = 0;
}
