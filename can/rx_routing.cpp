/*
 * Classifies one received frame by its identifier, its first byte and its length. It checks the
 * two protocol identifiers first, then, while the message window is on, the described message
 * groups.
 */
#include "can/rx_routing.h"

RxDecision RouteFrame(const CanMsg& frame, uint32_t rxId, uint32_t txId, bool messageWindow,
                      const std::vector<MdfGroup>& groups)
{
    // Tested first, so the program's own identifier wins even if it equals the receive identifier.
    if (frame.id == txId)
        return {RxRoute::OwnFrame};
    if (frame.id == rxId) {
        if (!(frame.data[0] & 0x80))
            return {RxRoute::FlashAnswer};
        return {frame.len == 8 ? RxRoute::ParamAnswer : RxRoute::WrongLength};
    }
    if (messageWindow) {
        // An empty group list gives -1 here, and the loop does not run.
        const int described = static_cast<int>(groups.size()) - 1;  // the CAN-Status group is last
        for (int i = 0; i < described; ++i)
            if (groups[i].canId == frame.id && groups[i].dlc == frame.len)
                return {RxRoute::MessageGroup, i};
    }
    return {RxRoute::Unclaimed};
}
