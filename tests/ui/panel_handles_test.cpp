// The panel handles keep the accessor names of the shared variables.
#include <gtest/gtest.h>

#include <vector>

#include "ui/panel_handles.h"

namespace {

// Each handle's setter gets the next number in list order, so reading them back as 1, 2, 3 and so
// on shows that no two accessors share storage.
TEST(PanelHandles, EachHandleHasItsOwnValueAndResetClearsThemAll)
{
    int next = 1;
#define SET_DISTINCT(name) Set##name(next++);
    DEDID_PANEL_HANDLES(SET_DISTINCT)
#undef SET_DISTINCT
    std::vector<int> values;
#define GET_VALUE(name) values.push_back(Get##name());
    DEDID_PANEL_HANDLES(GET_VALUE)
#undef GET_VALUE
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], static_cast<int>(i + 1));
    SetcanPanel(-3);
    EXPECT_EQ(GetcanPanel(), -3);
    // Reset sets the handles back to 0, which is checked here on two of them.
    ResetPanelHandles();
    EXPECT_EQ(Get_sys_setupPanel(), 0);
    EXPECT_EQ(GetdebugPanel(), 0);
}

}  // namespace
