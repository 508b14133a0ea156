// The device scan on the virtual bus: greetings are reported and their
// identifiers become the configuration's.
#include "can/device_scan.h"

#include <gtest/gtest.h>

#include <chrono>

#include "can/can_setup.h"
#include "param/param_protocol.h"
#include "platform/pcan/virtual_bus.h"
#include "tests/can/can_fixture.h"

namespace {

// Puts the program on the bench net with adapter 1 and registers its client for messages. It then
// clears the info box and opens its own endpoint on the bus to play the devices.
class DeviceScan : public CanSetup {
protected:
    void SetUp() override
    {
        CanSetup::SetUp();
        AddAdapter("pcan_usb", 1);
        ASSERT_EQ(InitializeCanHardware(), kCanSetupOk) << InfoText();
        ASSERT_EQ(CAN_RegisterMsg(Getclient_handle(), Getnet_handle(), nullptr, nullptr), CAN_ERR_OK);
        ResetTextBox(Getsys_infoPanel(), SYS_PANEL_TEXTBOX, "");
        std::string error;
        bus_ = vbus::Endpoint::open("bench", &error);
        ASSERT_TRUE(bus_) << error;
    }
    void TearDown() override
    {
        bus_.reset();
        CanSetup::TearDown();
    }
    void Send(uint32_t id, const ProtocolFrame& bytes)
    {
        vbus::Frame frame;
        frame.id = id;
        frame.len = 8;
        std::copy(bytes.begin(), bytes.end(), frame.data);
        bus_->send(frame);
    }
    // Ticks until the info box holds the text; false after five seconds.
    bool TickUntilInfo(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            // Each call is one timer tick of the scan.
            ScanTarvoDevice(0, 0, kEventTimerTick, nullptr, 0, 0);
            if (Contains(InfoText(), text))
                return true;
        }
        return false;
    }
    unsigned Rx()
    {
        unsigned id = 0;
        SetupGetRxMessageId(0, &id);
        return id;
    }
    unsigned Tx()
    {
        unsigned id = 0;
        SetupGetTxMessageId(0, &id);
        return id;
    }

private:
    std::unique_ptr<vbus::Endpoint> bus_;
};

// Both greetings are reported, and the later one's identifiers are taken: the device's TxID 0x6A1
// becomes our receive identifier and its RxID 0x6A0 our transmit identifier.
TEST_F(DeviceScan, TheLastGreetingOfTheScanGivesTheIdentifiers)
{
    Send(0x321, EncodeParamAnswer(Greeting{0x321, 0x320}));
    Send(0x6A0, EncodeParamAnswer(Greeting{0x6A1, 0x6A0}));
    ASSERT_TRUE(TickUntilInfo(" Got a HELLO: TxID=0x6A1 RxID=0x6A0\n\r")) << InfoText();
    EXPECT_TRUE(Contains(InfoText(), " Got a HELLO: TxID=0x321 RxID=0x320\n\r"));
    EXPECT_EQ(Rx(), 0x6A1u);
    EXPECT_EQ(Tx(), 0x6A0u);
    // The identifiers are never written to the file: they last for this run.
    SetupLoadRegistryData();
    EXPECT_EQ(Rx(), 0x101u);
    EXPECT_TRUE(Boxes().empty());
}

// Changing only byte 3 of an otherwise valid greeting makes it be ignored.
TEST_F(DeviceScan, FramesWithoutTheWholeSignatureAreIgnored)
{
    ProtocolFrame almost = EncodeParamAnswer(Greeting{0x200, 0x201});
    almost[3] = 0xA4;
    Send(0x200, almost);
    Send(0x200, EncodeParamAnswer(Greeting{0x210, 0x211}));
    ASSERT_TRUE(TickUntilInfo(" Got a HELLO: TxID=0x210 RxID=0x211\n\r"));
    // The second greeting also arrived on 0x200, so this shows that the lines report the
    // greeting's contents, not the identifier the frame came on.
    EXPECT_FALSE(Contains(InfoText(), "0x200"));
}

// Setting the receive identifier to 0x100 while the transmit identifier still holds 0x100 raises
// the duplicate box, but both identifiers are still taken afterwards.
TEST_F(DeviceScan, AGreetingWhoseReceiveIdIsOurTransmitIdIsReportedAsADuplicateFirst)
{
    Send(0x100, EncodeParamAnswer(Greeting{0x100, 0x102}));
    ASSERT_TRUE(TickUntilInfo(" Got a HELLO: TxID=0x100 RxID=0x102\n\r"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: The message ID 0x100 occurs more than once"});
    EXPECT_EQ(Rx(), 0x100u);
    EXPECT_EQ(Tx(), 0x102u);
}

}  // namespace
