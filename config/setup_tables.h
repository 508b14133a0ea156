#pragma once
// The fixed tables of the configuration: the parameter protocol's two
// messages with their default identifiers, the bit rates with their
// bit-timing codes, and the acquisition file formats.
#include <array>

constexpr int kNumCanRxMsgs = 1;
constexpr int kNumCanTxMsgs = 1;
extern const std::array<const char*, kNumCanRxMsgs> sCanRxMsgNames;  // "PARAM_RX"
extern const std::array<unsigned, kNumCanRxMsgs> iCanRxMsgIds;       // 0x101
extern const std::array<const char*, kNumCanTxMsgs> sCanTxMsgNames;  // "PARAM_TX"
extern const std::array<unsigned, kNumCanTxMsgs> iCanTxMsgIds;       // 0x100

constexpr int kNumCanBaudrates = 4;
extern const std::array<const char*, kNumCanBaudrates> sCanBaudrateNames;
extern const std::array<unsigned, kNumCanBaudrates> iCanBaudrateValues;

constexpr int kNumDaqFileFormats = 2;
extern const std::array<const char*, kNumDaqFileFormats> sDaqFileFormats;  // value = index
