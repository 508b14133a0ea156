/*
 * Builds the text lines of the message window's list from a group's CAN id, DLC, last data and
 * receive count.
 */
#include "device/msg_list_lines.h"

#include <algorithm>
#include <array>
#include <cstdio>

std::string MsgListHeaderLine()
{
    return " ID    | DLC | DATA                                  | COUNT";
}

std::string MsgListMessageLine(const MdfGroup& group)
{
    char field[32];
    std::snprintf(field, sizeof field, " 0x%03X | %1i  ", group.canId, group.dlc);
    std::string line = field;
    // The dispatcher may count a frame meanwhile: the count is read once, before the data.
    const int receiveCount = group.receiveCount;
    const std::array<uint8_t, 8> lastData = group.lastData;
    // No byte is shown before the first frame is counted, and a DLC above 8 shows eight; e.g. DLC
    // 3 after one frame gives three hex columns followed by five "--" columns.
    const int shownBytes = receiveCount != 0 ? std::min<int>(group.dlc, 8) : 0;
    for (int i = 0; i < 8; ++i) {
        if (i < shownBytes) {
            std::snprintf(field, sizeof field, " | %02X", lastData[i]);
            line += field;
        } else {
            line += " | --";
        }
    }
    std::snprintf(field, sizeof field, " | %10i", receiveCount);
    return line + field;
}
