/*
 * Defines the fixed tables. Each identifier array pairs by index with its name array, and each
 * bit-timing code pairs by index with its bit-rate name.
 */
#include "config/setup_tables.h"

const std::array<const char*, kNumCanRxMsgs> sCanRxMsgNames = {"PARAM_RX"};
const std::array<unsigned, kNumCanRxMsgs> iCanRxMsgIds = {0x101};
const std::array<const char*, kNumCanTxMsgs> sCanTxMsgNames = {"PARAM_TX"};
const std::array<unsigned, kNumCanTxMsgs> iCanTxMsgIds = {0x100};

const std::array<const char*, kNumCanBaudrates> sCanBaudrateNames = {"1 MBit/sec", "500 KBit/sec", "250 KBit/sec",
                                                                     "125 KBit/sec"};
// The default baudrate 0x001C in SetupValues is entry 1 here, "500 KBit/sec".
const std::array<unsigned, kNumCanBaudrates> iCanBaudrateValues = {0x0014, 0x001C, 0x011C, 0x031C};

const std::array<const char*, kNumDaqFileFormats> sDaqFileFormats = {"CSV (Text)", "MDF (Binary)"};
