// The program's one model and the names its modules use.
#include "loader_fixture.h"

#include "device/device_model.h"
#include "device/xml_loader.h"

namespace {
class ProgramModel : public LoaderTest {
protected:
    // The load in this test fills the program's global model, so it is cleared before the base
    // cleanup to keep it out of later tests.
    void TearDown() override
    {
        stDeviceModel = {};
        LoaderTest::TearDown();
    }
};

TEST_F(ProgramModel, LoadFillsTheProgramsModelThatTheNamesReferTo)
{
    // Preset so the test can show that xmlLoadFile appends the header lines to the program's
    // global info text.
    sInfoString = "DEDID";
    const std::string path =
        WriteTempFile("d.xml",
                      "<cviconfig><header><device>D</device><version>1</version><componentlist>"
                      R"(<component visible="true">HEARTBEAT</component></componentlist></header>)"
                      "<paramlistlist><paramlistlistdesc><paramlist/></paramlistlistdesc><x/></paramlistlist>"
                      "<canmsglist><canmsg><canid>0x180</canid></canmsg></canmsglist></cviconfig>");
    // xmlLoadFile fills the program's global model, not the fixture's model member.
    ASSERT_EQ(xmlLoadFile(path, ui), 0);
    EXPECT_EQ(sXmlTitle, "D");
    EXPECT_EQ(sInfoString, "DEDID\nVersion: 1");
    // The global name for the parameter lists refers to the very vector inside stDeviceModel.
    EXPECT_EQ(&stParamLists, &stDeviceModel.paramLists);
    // The list entry and the unknown <x/> each take a slot, which makes two.
    EXPECT_EQ(iNumParamLists(), 2);
    // One canmsg yields a count of two, and the first group holds the id that was read.
    EXPECT_EQ(iNumCanMessages(), 2);
    EXPECT_EQ(stMdfGroups[0].canId, 0x180);
    EXPECT_EQ(iHeartBeat, 1);
    EXPECT_EQ(iEvLogRealtime, 0);
    EXPECT_EQ(iMsgWindowEnabled, 1);

    // An unloadable file leaves the model as it was.
    EXPECT_EQ(xmlLoadFile(TempPath("missing.xml").string(), ui), 1);
    EXPECT_EQ(sXmlTitle, "D");
    EXPECT_EQ(iNumCanMessages(), 2);
}
}  // namespace
