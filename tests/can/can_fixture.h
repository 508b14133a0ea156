/*
 * Gives each CAN test a fresh program state in its own temporary working directory. SetUp points
 * the driver at a pcan directory there through two environment variables, creates the shared
 * variables, resets the configuration state and loads the setup and info panels before the setup
 * panel is initialised. TearDown removes every client handle from 1 to 255, so that no
 * registration carries into the next test, then discards the shared variables and panel handles
 * and clears both variables. The helpers add virtual adapters on the bus "bench", set setup
 * controls, and read back the info text, the shown popups and the existing nets.
 */
#pragma once
// The program's panels on the headless run-time, the setup dialog initialised
// from an empty working directory of its own, and a private driver state there
// with virtual adapters on the bus "bench".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "can/shared_vars.h"
#include "config/setup_panel.h"
#include "config/setup_registry.h"
#include "config/setup_values.h"
#include "platform/pcan/adapter_list.h"
#include "platform/pcan/pcan.h"
#include "tests/support/work_directory.h"
#include "tests/ui/headless_fixture.h"
#include "ui/panel_handles.h"

namespace fs = std::filesystem;

class CanSetup : public HeadlessUi {
protected:
    void SetUp() override
    {
        HeadlessUi::SetUp();
        // The driver state beside the settings file, in the working directory.
        const fs::path driver = work_.path() / "pcan";
        fs::create_directories(driver / "sys");
        setenv("DEDID_PCAN_DIR", driver.c_str(), 1);
        setenv("DEDID_SYSFS_ROOT", (driver / "sys").c_str(), 1);
        CreateSharedVariables();
        // A default state, so that no choice from an earlier test remains.
        stConfigSet = ConfigSetState{};
        Set_sys_setupPanel(load(SETUP_PAN));
        Setsys_infoPanel(load(SYS_PANEL));
        SetupInitializePanel();
    }
    void TearDown() override
    {
        for (int client = 1; client <= 255; ++client)
            CAN_RemoveClient(static_cast<HCANCLIENT>(client));
        DiscardSharedVariables();
        ResetPanelHandles();
        unsetenv("DEDID_PCAN_DIR");
        unsetenv("DEDID_SYSFS_ROOT");
        HeadlessUi::TearDown();
    }

    void AddAdapter(const char* family, uint8_t number, const char* name = "PCAN-USB")
    {
        pcan::VirtualAdapter adapter;
        adapter.family = family;
        adapter.number = number;
        adapter.bus = "bench";
        adapter.name = name;
        std::string detail;
        // ASSERT_EQ in a void helper ends only this helper, not the test; detail carries the
        // driver's reason into the failure message.
        ASSERT_EQ(pcan::addVirtualAdapter(adapter, &detail), CAN_ERR_OK) << detail;
    }
    void Set(int control, const UiValue& value) { SetCtrlVal(Get_sys_setupPanel(), control, value); }
    std::string InfoText()
    {
        std::string text;
        GetCtrlVal(Getsys_infoPanel(), SYS_PANEL_TEXTBOX, &text);
        return text;
    }
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const ShownPopup& popup : ShownPopups())
            texts.push_back(popup.title + ": " + popup.text);
        return texts;
    }
    // Names of the nets that exist now.
    std::vector<std::string> Nets()
    {
        std::vector<std::string> names;
        // Net handles 1 to 32 are probed, and a handle whose name cannot be read counts as absent.
        for (HCANNET net = 1; net <= 32; ++net) {
            // At most 20 bytes are asked for, so the zeroed last byte keeps the name terminated.
            char name[21] = {};
            if (CAN_GetNetParam(net, CAN_PARAM_NAME, name, 20) == CAN_ERR_OK)
                names.push_back(name);
        }
        return names;
    }
    bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

private:
    TemporaryWorkDirectory work_;
};
