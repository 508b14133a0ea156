// Bringing the program onto the bus: adapter choice, client, net, filters, on
// a private driver state with virtual adapters and the headless run-time.
#include "can/can_setup.h"

#include <gtest/gtest.h>

#include "can/shared_vars.h"
#include "tests/can/can_fixture.h"

namespace {

// With no adapter, setup fails with the adapter code, shows one box and one info line, and leaves
// the hardware handle at 0.
TEST_F(CanSetup, NoAdapterGivesCode2WithBoxAndLine)
{
    EXPECT_EQ(InitializeCanHardware(), kCanSetupAdapterProblem);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Contains(Boxes()[0], "DEDID: No valid hardware found.\n\rPossible reasons are:\n\r1. The USB-Can"));
    EXPECT_EQ(InfoText(), "No valid hardware found.\n\r");
    EXPECT_EQ(Gethw_handle(), 0);
}

// Without the ID check both adapters are listed as valid, and having more than one valid adapter
// is itself the failure.
TEST_F(CanSetup, TwoAdaptersWithoutTheIdCheckAreOneTooMany)
{
    AddAdapter("pcan_usb", 1, "left");
    AddAdapter("pcan_usb", 2, "right");
    EXPECT_EQ(InitializeCanHardware(), kCanSetupAdapterProblem);
    const std::string info = InfoText();
    EXPECT_TRUE(Contains(info, " A valid hardware 'left' with a valid CAN-device Nr. '1' is available\n\r"));
    EXPECT_TRUE(Contains(info, " A valid hardware 'right' with a valid CAN-device Nr. '2' is available\n\r"));
    EXPECT_TRUE(Contains(info, "More than one valid hardware found.\n\r"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Contains(Boxes()[0], "2. ID test is switched off and more than one adapter is plugged in"));
}

// With the ID check on and number 3 chosen, adapter 1 is listed as invalid and adapter 3 is taken;
// the filters open for the setup's receive identifier 0x101 and transmit identifier 0x100.
TEST_F(CanSetup, TheCheckedNumberPicksItsAdapterAndTheProgramCreatesItsNet)
{
    AddAdapter("pcan_usb", 1, "first");
    AddAdapter("pcan_usb", 3, "third");
    Set(SETUP_PAN_CheckDongleID, 1);
    Set(SETUP_PAN_CanDongleID, 3);
    ASSERT_EQ(InitializeCanHardware(), kCanSetupOk) << InfoText();
    const std::string info = InfoText();
    EXPECT_TRUE(Contains(info, " A valid hardware 'first' with an invalid CAN-device Nr. '1' is available\n\r"));
    EXPECT_TRUE(Contains(info, " A valid hardware 'third' with a valid CAN-device Nr. '3' is available\n\r"));
    EXPECT_TRUE(Contains(info, " USB-Hardware ID: 3  Version: "));
    EXPECT_TRUE(Contains(info, " The client 'DEDID' was sucessfully registered\n\r CAN driver version: "));
    // With hardware handle 1 this gives "tarvo_net_HW01", the name the next test plants as a stale
    // net.
    const std::string own = "tarvo_net_HW0" + std::to_string(Gethw_handle());
    EXPECT_EQ(sTarvoNetName, own);
    EXPECT_TRUE(Contains(info, " The net '" + own + "' was sucessfully created\n\r"));
    EXPECT_TRUE(Contains(info, " The net '" + own + "' was sucessfully connected\n\r"));
    EXPECT_TRUE(Contains(info, " The CAN filter for ID 0x101 was sucessfully opened\n\r"));
    EXPECT_TRUE(Contains(info, " The CAN filter for ID 0x100 was sucessfully opened\n\r"));
    EXPECT_TRUE(Contains(info, " Receiving of TX messages was enabled\n\r"));
    EXPECT_EQ(ulCanRxMessageIds.load(), 0x101u);
    EXPECT_EQ(ulCanTxMessageIds.load(), 0x100u);
    EXPECT_EQ(act_net_name, own);
    EXPECT_EQ(iCheckHwHandle, 1);
    EXPECT_TRUE(Boxes().empty());
}

// A net with this program's own name is deleted and created again, while a net with any other name
// is only reported and kept.
TEST_F(CanSetup, AStaleNetOfAnEarlierRunIsReplaced)
{
    AddAdapter("pcan_usb", 1);
    ASSERT_EQ(CAN_RegisterNet(5, "tarvo_net_HW01", 1, 0x001C), CAN_ERR_OK);
    ASSERT_EQ(CAN_RegisterNet(6, "OtherNet", 1, 0x001C), CAN_ERR_OK);
    ASSERT_EQ(InitializeCanHardware(), kCanSetupOk) << InfoText();
    const std::string info = InfoText();
    EXPECT_TRUE(Contains(info, " Deleted existing Tarvo net 'tarvo_net_HW01'\n\r"));
    EXPECT_TRUE(Contains(info, " Found existing net 'OtherNet'\n\r"));
    EXPECT_TRUE(Contains(info, " The net 'tarvo_net_HW01' was sucessfully created\n\r"));
    // Nets() lists by handle, so the recreated net ends up on a handle below OtherNet's 6.
    EXPECT_EQ(Nets(), (std::vector<std::string>{"tarvo_net_HW01", "OtherNet"}));
}

// A net that another client is connected to is joined only when its bit rate matches the setup's:
// 0x0014 against the net's 0x001C fails with the adapter code, and the same text appears as an
// info line and as a box.
TEST_F(CanSetup, AnAttachedNetIsJoinedOnlyWithTheRightBitRate)
{
    AddAdapter("pcan_usb", 1);
    ASSERT_EQ(CAN_RegisterNet(4, "BenchNet", 1, 0x001C), CAN_ERR_OK);
    HCANCLIENT other = 0;
    HCANNET net = 0;
    ASSERT_EQ(CAN_RegisterClient("other", 0, &other), CAN_ERR_OK);
    ASSERT_EQ(CAN_ConnectToNet(other, "BenchNet", &net), CAN_ERR_OK);

    Set(SETUP_PAN_CanBaudrate, 0x0014);
    EXPECT_EQ(InitializeCanHardware(), kCanSetupAdapterProblem);
    const char* wrong = " Hardware is connected to net 'BenchNet' wich has not the right Baudrate.\n\r";
    EXPECT_TRUE(Contains(InfoText(), wrong));
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("DEDID: ") + wrong});
    // The client that the failed attempt registered is removed before the second attempt.
    CAN_RemoveClient(Getclient_handle());

    Set(SETUP_PAN_CanBaudrate, 0x001C);
    ASSERT_EQ(InitializeCanHardware(), kCanSetupOk) << InfoText();
    EXPECT_TRUE(
        Contains(InfoText(),
                 " Hardware is connected to net 'BenchNet' wich has the right Baudrate. Connecting to this net.\n\r"));
    EXPECT_EQ(act_net_name, "BenchNet");
    // Joining an attached net creates no net of the program's own.
    EXPECT_EQ(Nets(), std::vector<std::string>{"BenchNet"});
}

// Hardware "none" with a net name means joining that net by name: when it is missing, setup fails
// with the net code and shows no box; when it is present, it is joined without a hardware handle
// or ID check, and the own-net name becomes NeverDeleteANet.
TEST_F(CanSetup, NamedNetModeJoinsAnExistingNetOrGivesCode3)
{
    Set(SETUP_PAN_CanHardware, "none");
    Set(SETUP_PAN_CanNetName, "Shared Net");
    EXPECT_EQ(InitializeCanHardware(), kCanSetupNetProblem);
    EXPECT_TRUE(Contains(InfoText(), "Net Shared Net could not be found!\n"));
    EXPECT_TRUE(Boxes().empty());
    CAN_RemoveClient(Getclient_handle());

    AddAdapter("pcan_usb", 7);
    ASSERT_EQ(CAN_RegisterNet(9, "Shared Net", 1, 0x001C), CAN_ERR_OK);
    ASSERT_EQ(InitializeCanHardware(), kCanSetupOk) << InfoText();
    EXPECT_EQ(sTarvoNetName, "NeverDeleteANet");
    EXPECT_EQ(act_net_name, "Shared Net");
    EXPECT_EQ(iCheckHwHandle, 0);
    EXPECT_EQ(Gethw_handle(), 0);
}

// Replacing the first receive identifier with 0x800 makes its filter fail to open; the expected
// info line has two spaces before "failed".
TEST_F(CanSetup, AFilterThatCannotOpenGivesCode4)
{
    AddAdapter("pcan_usb", 1);
    ReplaceListItem(Get_sys_setupPanel(), SETUP_PAN_RxMsgID, 0, "PARAM_RX", 0x800);
    EXPECT_EQ(InitializeCanHardware(), kCanSetupFilterFailed);
    EXPECT_TRUE(Contains(InfoText(), " The CAN filter for ID 0x800  failed\n\r"));
}

}  // namespace
