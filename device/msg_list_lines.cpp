#include "device/msg_list_lines.h"

#include <algorithm>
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
    const int shownBytes = group.receiveCount != 0 ? std::min<int>(group.dlc, 8) : 0;
    for (int i = 0; i < 8; ++i) {
        if (i < shownBytes) {
            std::snprintf(field, sizeof field, " | %02X", group.lastData[i]);
            line += field;
        } else {
            line += " | --";
        }
    }
    std::snprintf(field, sizeof field, " | %10i", group.receiveCount);
    return line + field;
}
