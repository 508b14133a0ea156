// The main window's position saved per set and restored.
#include "config/pospanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/work_directory.h"
#include "tests/ui/headless_fixture.h"
#include "ui/panel_handles.h"

namespace {

namespace fs = std::filesystem;

// Loads the CAN panel on the headless run-time and registers its handle. Each test runs in its own
// temporary working directory, so position files from different tests never mix.
class PosPanel : public HeadlessUi {
protected:
    void SetUp() override
    {
        HeadlessUi::SetUp();
        panel = load(CAN_PANEL);
        SetcanPanel(panel);
    }
    void TearDown() override
    {
        // The registered handles are cleared before the UI fixture tears down, so the next test
        // starts without this panel's handle.
        ResetPanelHandles();
        HeadlessUi::TearDown();
    }
    // Reads a panel attribute as an int; the visible attribute comes back as 1 or 0.
    int Attribute(PanelAttr attribute)
    {
        UiValue value;
        GetPanelAttribute(panel, attribute, &value);
        return static_cast<int>(value.asInt());
    }

    int panel = 0;

private:
    TemporaryWorkDirectory work_;
};

TEST_F(PosPanel, WritesTheSetsFileAndReadsItBack)
{
    SetPanelAttribute(panel, PanelAttr::left, 120);
    SetPanelAttribute(panel, PanelAttr::top, 80);
    DisplayPanel(panel);
    // The set name "default" gives the file name PosPanel_default.ini.
    ASSERT_TRUE(pospanel_write("default").ok());
    std::stringstream text;
    // The file is read in binary mode, so the CRLF line ends are compared exactly as written.
    text << std::ifstream("PosPanel_default.ini", std::ios::binary).rdbuf();
    EXPECT_EQ(text.str(), "[CAN_PANEL]\r\nATTR_LEFT = 120\r\nATTR_TOP = 80\r\nATTR_VISIBLE = True\r\n\r\n");

    // The panel is moved away first, so the following read has to restore 120 and 80 from the
    // file.
    SetPanelAttribute(panel, PanelAttr::left, 5);
    SetPanelAttribute(panel, PanelAttr::top, 6);
    EXPECT_EQ(pospanel_read("default"), 0);
    EXPECT_EQ(Attribute(PanelAttr::left), 120);
    EXPECT_EQ(Attribute(PanelAttr::top), 80);
    EXPECT_EQ(Attribute(PanelAttr::visible), 1);
}

TEST_F(PosPanel, AnIncompleteOrMissingFileMovesNothing)
{
    std::ofstream("PosPanel_bench.ini", std::ios::binary) << "[CAN_PANEL]\r\nATTR_LEFT = 1\r\nATTR_TOP = 2\r\n\r\n";
    SetPanelAttribute(panel, PanelAttr::left, 33);
    SetPanelAttribute(panel, PanelAttr::top, 44);
    // The bench file has no ATTR_VISIBLE, so it counts as incomplete. Both that read and the read
    // of a missing file return -1 and leave the panel at 33 and 44.
    EXPECT_EQ(pospanel_read("bench"), -1);
    EXPECT_EQ(pospanel_read("nowhere"), -1);
    EXPECT_EQ(Attribute(PanelAttr::left), 33);
    EXPECT_EQ(Attribute(PanelAttr::top), 44);
}

TEST_F(PosPanel, AFailedWriteSaysWhy)
{
    // A directory with the file's name makes the write fail, and the error text must name that
    // file.
    fs::create_directory("PosPanel_x.ini");
    const Result<> written = pospanel_write("x");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find("PosPanel_x.ini"), std::string::npos) << written.error();
}

}  // namespace
