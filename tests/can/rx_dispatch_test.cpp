// The receive dispatcher on the virtual bus: routing, status, LEDs and the
// acquisition batches, with the program set up as at start.
#include "can/rx_dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "can/can_setup.h"
#include "device/device_model.h"
#include "platform/debug_output.h"
#include "platform/pcan/virtual_bus.h"
#include "tests/can/can_fixture.h"

namespace {

// Registered but claimed by no handler, so each frame with this identifier adds a
// filtering-failure line.
constexpr uint32_t kMarkerId = 0x7AA;

// Like the device scan fixture, but it also loads the CAN panel and registers the marker.
// Parameter and flash frames are collected in the two vectors instead of being handled.
class RxDispatch : public CanSetup {
protected:
    void SetUp() override
    {
        CanSetup::SetUp();
        AddAdapter("pcan_usb", 1);
        SetcanPanel(load(CAN_PANEL));
        ASSERT_EQ(InitializeCanHardware(), kCanSetupOk) << InfoText();
        ASSERT_EQ(RegisterOneIdentifier(kMarkerId), CAN_ERR_OK);
        ResetTextBox(Getsys_infoPanel(), SYS_PANEL_TEXTBOX, "");
        std::string error;
        bus_ = vbus::Endpoint::open("bench", &error);
        ASSERT_TRUE(bus_) << error;
        // The first handler receives parameter frames, the second flash frames.
        SetProtocolHandlers([this](CanMsg frame) { param_frames.push_back(frame); },
                            [this](CanMsg frame) { flash_frames.push_back(frame); });
        stDeviceModel = DeviceModel{};
    }
    void TearDown() override
    {
        // The handlers capture this fixture, so they are emptied before it goes away; the debug
        // level, sink and device model are reset for the next test.
        SetProtocolHandlers({}, {});
        iDebugLevel = 0;
        SetDebugOutputSink({});
        stDeviceModel = DeviceModel{};
        bus_.reset();
        CanSetup::TearDown();
    }

    void Send(uint32_t id, std::vector<uint8_t> data)
    {
        vbus::Frame frame;
        frame.id = id;
        frame.len = static_cast<uint8_t>(data.size());
        std::copy(data.begin(), data.end(), frame.data);
        bus_->send(frame);
    }
    void Tick() { AcyncTimerCallback(0, 0, kEventTimerTick, nullptr, 0, 0); }
    // Ticks until the condition holds; false after five seconds.
    bool TickUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            Tick();
            if (condition())
                return true;
        }
        return false;
    }
    void SendStatus(uint8_t status) { bus_->send(vbus::makeStatusEvent(status)); }
    // A frame nobody claims, sent last: once its line is there, everything before it was routed.
    bool RoutedUpToMarker()
    {
        Send(kMarkerId, {1});
        return TickUntil([this] { return Contains(InfoText(), " Rx-message filtering failure!\n\r"); });
    }

    std::vector<CanMsg> param_frames;
    std::vector<CanMsg> flash_frames;

private:
    std::unique_ptr<vbus::Endpoint> bus_;
};

// On 0x101, an eight-byte frame starting 0x84 goes to the parameter handler and a two-byte frame
// starting 0x02 to the flash handler. A seven-byte parameter frame is refused with a length line,
// and the program's own 0x100 frame does not come back.
TEST_F(RxDispatch, RoutesAnswersAndDropsWhatItSentItself)
{
    Send(0x101, {0x84, 0, 0, 2, 1, 2, 3, 4});
    Send(0x101, {0x02, 0x00});
    Send(0x101, {0x84, 0, 0, 2, 1, 2, 3});
    CanMsg own;
    own.id = 0x100;
    own.len = 8;
    ASSERT_EQ(CAN_Write(Getclient_handle(), Getnet_handle(), &own, nullptr), CAN_ERR_OK);
    ASSERT_TRUE(RoutedUpToMarker());
    ASSERT_EQ(param_frames.size(), 1u);
    // The last byte 4 identifies the eight-byte frame among the two that start with 0x84.
    EXPECT_EQ(param_frames[0].data[7], 4);
    ASSERT_EQ(flash_frames.size(), 1u);
    EXPECT_EQ(flash_frames[0].len, 2);
    EXPECT_EQ(InfoText(), " Wrong data length of Message: PARAM_RX\n\r Rx-message filtering failure!\n\r");
}

// A described group counts only frames with both its identifier and its length, and keeps the data
// of the last one; the trailing empty group stands for the CAN-Status group.
TEST_F(RxDispatch, DescribedMessagesAreCountedWithTheirLastData)
{
    iMsgWindowEnabled = 1;
    MdfGroup group;
    group.canId = 0x200;
    group.dlc = 2;
    stMdfGroups.push_back(std::move(group));
    stMdfGroups.push_back(MdfGroup{});  // the CAN-Status group
    ASSERT_EQ(RegisterOneIdentifier(0x200), CAN_ERR_OK);
    Send(0x200, {1, 2});
    Send(0x200, {3, 4});
    Send(0x200, {5, 6, 7});
    ASSERT_TRUE(RoutedUpToMarker());
    EXPECT_EQ(stMdfGroups[0].receiveCount.load(), 2);
    EXPECT_EQ(stMdfGroups[0].lastData.load()[0], 3);
    EXPECT_EQ(stMdfGroups[0].lastData.load()[1], 4);
    // The three-byte frame of the same identifier is not this message.
    EXPECT_EQ(InfoText(), " Rx-message filtering failure!\n\r Rx-message filtering failure!\n\r");
}

// Before any event the status line reads OK; a BUSHEAVY event rewrites it, adds an info line and
// turns the text red (0xFF0000).
TEST_F(RxDispatch, BusStatusShowsInTheStatusLineAndAsInfoLines)
{
    Tick();
    std::string line;
    GetCtrlVal(GetcanPanel(), CAN_PANEL_StatusLine, &line);
    EXPECT_EQ(line, "CAN status: OK");
    SendStatus(CAN_ERR_BUSHEAVY);
    ASSERT_TRUE(TickUntil([this] { return Contains(InfoText(), " Error 'BUSHEAVY'\n\r"); })) << InfoText();
    GetCtrlVal(GetcanPanel(), CAN_PANEL_StatusLine, &line);
    EXPECT_EQ(line, "CAN status: BUSHEAVY");
    UiValue colour;
    GetCtrlAttribute(GetcanPanel(), CAN_PANEL_StatusLine, Attr::text_color, &colour);
    EXPECT_EQ(colour.asInt(), 0xFF0000);
}

// While acquisition runs, every received frame, the marker included, is queued in arrival order.
// The 3001 records grow the queue from 1024 through 2048 to 4096 items, and each growth is logged
// at the acquisition debug level.
TEST_F(RxDispatch, AcquisitionGetsEveryFrameInBatchesAndTheQueueGrows)
{
    std::string debug;
    SetDebugOutputSink([&](const std::string& text) { debug += text; });
    iDebugLevel = kDebugAcquisition;
    CAN_RegisterMsg(Getclient_handle(), Getnet_handle(), nullptr, nullptr);
    Setdata_acquisition_running(1);
    for (int i = 0; i < 3000; ++i)
        Send(0x555, {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    ASSERT_TRUE(RoutedUpToMarker());
    std::vector<CanRxRecord> records(tsqHandle->ItemsInQueue());
    tsqHandle->Read(records.data(), records.size(), 0);
    ASSERT_EQ(records.size(), 3001u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(records[i].msg.data[0] | records[i].msg.data[1] << 8, i & 0xFFFF) << i;
    EXPECT_EQ(uint32_t{records[3000].msg.id}, kMarkerId);  // a copy: the packed field may be misaligned
    EXPECT_EQ(tsqHandle->Capacity(), 4096u);
    EXPECT_NE(debug.find("TSQ_GROW: Thread save queue has been growed from 1024 to 2048 items\n"), std::string::npos);
    EXPECT_NE(debug.find("TSQ_GROW: Thread save queue has been growed from 2048 to 4096 items\n"), std::string::npos);
}

// When acquisition is not running, received frames are routed but none are queued.
TEST_F(RxDispatch, WithoutAcquisitionNothingIsQueued)
{
    CAN_RegisterMsg(Getclient_handle(), Getnet_handle(), nullptr, nullptr);
    for (int i = 0; i < 50; ++i)
        Send(0x555, {1});
    ASSERT_TRUE(RoutedUpToMarker());
    EXPECT_EQ(tsqHandle->ItemsInQueue(), 0u);
}

// After one data frame the LED may be lit on at most five of twenty sampled ticks, and it is off
// at the end.
TEST_F(RxDispatch, TheReceiveLedBlinksForFiveTicksAfterTheLastDataFrame)
{
    Send(0x101, {0x84, 0, 0, 2, 0, 0, 0, 1});
    ASSERT_TRUE(TickUntil([this] { return !param_frames.empty(); }));
    int lit = 0;
    for (int tick = 0; tick < 20; ++tick) {
        int led = 0;
        GetCtrlVal(GetcanPanel(), CAN_PANEL_RX_LED, &led);
        lit += led;
        Tick();
    }
    // Lit only while the hold lasts (at most five ticks) and the blink phase is on.
    EXPECT_LE(lit, 5);
    int led = 1;
    GetCtrlVal(GetcanPanel(), CAN_PANEL_RX_LED, &led);
    EXPECT_EQ(led, 0);
}

}  // namespace
