// User items of a set and window-position files.
#include <gtest/gtest.h>

#include "config/panel_position.h"
#include "config/user_paths.h"

namespace {

IniFile FromText(const std::string& text)
{
    IniFile ini(true);
    ini.ReadFromText(text);
    return ini;
}

TEST(UserPaths, ItemsThatAreThereAndNotEmptyReplaceThePaths)
{
    // All five paths are preset, so the test shows which ones the load replaces.
    global_XmlConfigFile = "/old/unit.xml";
    valueDumpXmlDirectoryLoad = "/old/";
    valueDumpXmlInputFile = "in.xml";
    valueDumpXmlDirectorySave = "/out/";
    valueDumpXmlOutputFile = "out.xml";
    // ValueDumpSrcFile is split into its folder, with a trailing slash, and its file name. The
    // empty XmlConfig leaves the old config path, and the save paths are not in the set, so they
    // stay.
    SetupLoadUserIniData(FromText("[Config000]\r\n"
                                  "ValueDumpSrcFile = \"/home/ana/dev/unit.xml\"\r\n"
                                  "XmlConfig = \"\"\r\n"
                                  "\r\n"),
                         "Config000");
    EXPECT_EQ(global_XmlConfigFile, "/old/unit.xml");
    EXPECT_EQ(valueDumpXmlDirectoryLoad, "/home/ana/dev/");
    EXPECT_EQ(valueDumpXmlInputFile, "unit.xml");
    EXPECT_EQ(valueDumpXmlDirectorySave, "/out/");
    EXPECT_EQ(valueDumpXmlOutputFile, "out.xml");

    // The section is asked for as "config001" and still found as [Config001], so the section
    // lookup ignores case.
    SetupLoadUserIniData(FromText("[Config001]\r\nXmlConfig = \"/srv/x y.xml\"\r\n\r\n"), "config001");
    EXPECT_EQ(global_XmlConfigFile, "/srv/x y.xml");
}

TEST(PanelPosition, FileNamesFollowTheSetName)
{
    EXPECT_EQ(PosPanelFileName("default"), "PosPanel_default.ini");
    // An empty set name gives a file name without the underscore.
    EXPECT_EQ(PosPanelFileName(""), "PosPanel.ini");
}

TEST(PanelPosition, WritesTheThreeItemsInOrderAndReadsOnlyAWholeSet)
{
    IniFile ini(true);
    // A negative left position is written as it is, and the three items come out in the order
    // left, top, visible.
    PutPanelPosition(ini, kPosPanelSection, PanelPosition{-12, 40, true});
    EXPECT_EQ(ini.ToText(), "[CAN_PANEL]\r\nATTR_LEFT = -12\r\nATTR_TOP = 40\r\nATTR_VISIBLE = True\r\n\r\n");
    const auto read = GetPanelPosition(FromText(ini.ToText()), kPosPanelSection);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->left, -12);
    EXPECT_EQ(read->top, 40);
    EXPECT_TRUE(read->visible);

    // A missing ATTR_VISIBLE, or an ATTR_TOP that is no number, gives no position at all rather
    // than a partial one.
    EXPECT_FALSE(GetPanelPosition(FromText("[CAN_PANEL]\r\nATTR_LEFT = 1\r\nATTR_TOP = 2\r\n\r\n"), kPosPanelSection));
    EXPECT_FALSE(GetPanelPosition(
        FromText("[CAN_PANEL]\r\nATTR_LEFT = 1\r\nATTR_TOP = x\r\nATTR_VISIBLE = True\r\n\r\n"), kPosPanelSection));
}

}  // namespace
