// The sample description shipped in examples/ loads cleanly into the model.
#include "loader_fixture.h"

#include "device/device_model.h"
#include "device/ring_values.h"

#include <algorithm>

namespace {
// Loads the sample description from the source tree before each test; the ASSERT in SetUp stops
// the test if loading fails.
class ExampleDescription : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        ASSERT_EQ(LoadFile(SourceDir() + "/examples/device.xml"), 0);
    }

    // Returns the first parameter with number nr in the list named list, or nullptr. The pointer
    // refers into model.paramLists.
    const ParamDesc* FindParam(const std::string& list, int nr) const
    {
        for (const ParamListDesc& desc : model.paramLists)
            if (desc.name == list)
                for (const ParamDesc& param : desc.params)
                    if (param.nr == nr)
                        return &param;
        return nullptr;
    }
};

TEST_F(ExampleDescription, LoadsWithoutDiagnostics)
{
    // Every element of the sample is understood, so the load logs nothing.
    EXPECT_EQ(debugOutput, "");
}

TEST_F(ExampleDescription, FillsHeaderAndComponents)
{
    EXPECT_EQ(model.xmlTitle, "PCU-200 Pump Control Unit");
    EXPECT_EQ(model.infoString,
              "\nVersion: 1.4.2\nDate: 2024-03-18\nComment: Pump control unit with two motor stages. "
              "Parameters 100 and up belong to the application.");
    EXPECT_EQ(ui.canConfig.rxId(), 0x101u);
    EXPECT_EQ(ui.canConfig.txId(), 0x100u);
    EXPECT_EQ(ui.canConfig.baudrate(), 0x001C);
    // Header flags read from the sample.
    EXPECT_EQ(model.heartBeat, 1);
    EXPECT_EQ(model.evLogRealtime, 1);
    EXPECT_EQ(model.msgWindowEnabled, 1);
    EXPECT_TRUE(ui.tabs.debugPanel);
    EXPECT_TRUE(ui.tabs.terminal);
    EXPECT_TRUE(ui.tabs.flashPanel);
    EXPECT_TRUE(ui.tabs.messageWindow);
    // UPDATE_FW is listed but not visible; IDENT is read-only.
    EXPECT_EQ(ui.visibleControls.count("UPDATE_FW"), 0u);
    EXPECT_EQ(ui.visibleControls.count("GET_IDENT"), 1u);
    EXPECT_EQ(ui.visibleControls.count("PROD_DAT_SET"), 1u);
    EXPECT_EQ(ui.visibleControls.count("SET_EV_CONFIG"), 1u);
}

TEST_F(ExampleDescription, FillsParameterLists)
{
    ASSERT_EQ(model.NumParamLists(), 3);
    ASSERT_EQ(model.paramLists.size(), 3u);
    // The list ring starts with the "---" placeholder valued -1, then each list by its index in
    // document order.
    const std::vector<IntValueItem> expectedRing = {{"---", -1}, {"Device", 0}, {"Motor", 1}, {"Limits", 2}};
    EXPECT_EQ(ui.parList, expectedRing);
    EXPECT_EQ(model.paramLists[1].comment, "Operating values of the motor stages. Temperatures in degC.");

    for (int nr : {2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22})
        EXPECT_NE(FindParam("Device", nr), nullptr) << "parameter " << nr;
    // Every slot of every list is valid.
    for (const ParamListDesc& list : model.paramLists)
        for (const ParamDesc& param : list.params)
            EXPECT_TRUE(IsValidParamSlot(param)) << list.name << "/" << param.name;

    // 0x110 is read-only and converts with the offset and scale given in the file.
    const ParamDesc* temperature = FindParam("Motor", 0x110);
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->type, DisplayType::CONV_FLOAT);
    EXPECT_EQ(temperature->access, kAccessRead);
    EXPECT_DOUBLE_EQ(temperature->offset, -40.0);
    EXPECT_DOUBLE_EQ(temperature->scale, 0.1);
    EXPECT_EQ(FindParam("Motor", 0x114)->type, DisplayType::TIMESTAMP);
    EXPECT_EQ(FindParam("Limits", 0x123)->access, kAccessWrite);
    EXPECT_EQ(FindParam("Limits", 0x124)->type, DisplayType::UINT_HEX);

    // Every display type and access mask appears in the lists.
    for (int type : {1, 2, 3, 4, 10, 11, 30}) {
        // A type counts as found if any list holds it.
        bool found = false;
        for (const ParamListDesc& list : model.paramLists)
            found |= std::any_of(list.params.begin(), list.params.end(),
                                 [type](const ParamDesc& p) { return p.type == type; });
        EXPECT_TRUE(found) << "type " << type;
    }
}

TEST_F(ExampleDescription, FillsDebugParametersAndTables)
{
    // Entry 0 is always the placeholder. Floating values are printed with six decimals.
    ASSERT_GE(ui.custParList.size(), 2u);
    EXPECT_EQ(ui.custParList[0], (TextValueItem{"---", "empty"}));
    EXPECT_EQ(ui.custParList[1], (TextValueItem{"Loop time", "512; 1; 1; 0.000000; 0.000000"}));
    const auto lastStart = std::find_if(ui.custParList.begin(), ui.custParList.end(),
                                        [](const TextValueItem& item) { return item.label == "Last start"; });
    ASSERT_NE(lastStart, ui.custParList.end());
    EXPECT_EQ(lastStart->value, "517; 3; 1; 0.000000; 0.000000");

    // The placeholder, then the tables in document order.
    const std::vector<TextValueItem> expectedTables = {
        {"---", "empty"},
        {"Error log ring", "4; 16; 17; 3"},
        {"Ident text", "1; 536875008; 64; 0"},
        {"ADC raw values", "2; 536871936; 8; 0"},
        {"Speed curve", "20; 67584; 16; 0"},
    };
    EXPECT_EQ(ui.custAddrList, expectedTables);
}

TEST_F(ExampleDescription, FillsErrorTexts)
{
    // Codes follow the level, category and number rule. 0xC405 is level error, category 2 and
    // number 5; 0x2009 is level debug, category 5 and number 9.
    ASSERT_EQ(ui.errMsg.size(), 8u);
    EXPECT_EQ(ui.errMsg[0], (IntValueItem{"Watchdog reset", 0xC101}));
    EXPECT_EQ(ui.errMsg[3], (IntValueItem{"Motor over temperature", 0xC405}));
    EXPECT_EQ(ui.errMsg[7], (IntValueItem{"Application state changed", 0x2009}));
    // One label for each category, 0 to 5.
    const char* labels[] = {"System", "CAN", "Motor", "Sensors", "Supply", "Application"};
    for (int i = 0; i < kEventCategories; ++i)
        EXPECT_EQ(ui.evCatLabels[i], labels[i]);
}

TEST_F(ExampleDescription, FillsMessageGroups)
{
    // Two messages plus CAN-Status.
    ASSERT_EQ(model.NumCanMessages(), 3);
    ASSERT_EQ(model.mdfGroups.size(), 3u);
    for (size_t i = 0; i < model.mdfGroups.size(); ++i)
        EXPECT_EQ(model.mdfGroups[i].recordId, i + 1);

    const MdfGroup& motor = model.mdfGroups[0];
    EXPECT_EQ(motor.name, "MotorStatus");
    EXPECT_EQ(motor.canId, 0x180);
    EXPECT_EQ(motor.dlc, 8);
    // DLC 8 plus 4 bytes.
    EXPECT_EQ(motor.recordSize, 12);
    EXPECT_EQ(motor.writer, MdfRecordWriter::LittleEndian);
    ASSERT_EQ(motor.signals.size(), 3u);
    EXPECT_EQ(motor.signals[0].signalType, MDF_VALUE_SIGNED);
    EXPECT_EQ(motor.signals[1].startBit, 16);
    EXPECT_EQ(motor.signals[1].unit, "degC");
    EXPECT_FLOAT_EQ(motor.signals[1].offset, -40.0f);
    EXPECT_FLOAT_EQ(motor.signals[1].factor, 0.1f);
    EXPECT_EQ(motor.signals[2].signalType, MDF_VALUE_FLOAT);
    EXPECT_FLOAT_EQ(motor.signals[2].factor, 1.0f);

    const MdfGroup& supply = model.mdfGroups[1];
    EXPECT_EQ(supply.writer, MdfRecordWriter::BigEndian);
    // A record size of 8 means this message has a DLC of 4.
    EXPECT_EQ(supply.recordSize, 8);
    EXPECT_EQ(supply.signals.size(), 2u);

    EXPECT_EQ(model.mdfGroups[2].name, "CAN-Status");
    // The last group, CAN-Status, uses its own writer instead of a byte order.
    EXPECT_EQ(model.mdfGroups[2].writer, MdfRecordWriter::CanStatus);
}
}  // namespace
