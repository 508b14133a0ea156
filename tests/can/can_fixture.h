#pragma once
// The program's panels on the headless run-time, the setup dialog initialised
// from an empty working directory, and a private driver state with virtual
// adapters on the bus "bench".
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
#include "tests/support/remove_tree.h"
#include "tests/ui/headless_fixture.h"
#include "ui/panel_handles.h"

namespace fs = std::filesystem;

class CanSetup : public HeadlessUi {
protected:
    void SetUp() override
    {
        HeadlessUi::SetUp();
        char pattern[] = "/tmp/dedid-cansetup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "sys");
        fs::create_directory(dir_ / "work");
        setenv("DEDID_PCAN_DIR", dir_.c_str(), 1);
        setenv("DEDID_SYSFS_ROOT", (dir_ / "sys").c_str(), 1);
        old_dir_ = fs::current_path();
        fs::current_path(dir_ / "work");
        CreateSharedVariables();
        stConfigSet = ConfigSetState{};
        Set_sys_setupPanel(load(SETUP_PAN));
        Setsys_infoPanel(load(SYS_PANEL));
        SetupInitializePanel();
        popups_before_ = ShownPopups().size();
    }
    void TearDown() override
    {
        for (int client = 1; client <= 255; ++client)
            CAN_RemoveClient(static_cast<HCANCLIENT>(client));
        DiscardSharedVariables();
        ResetPanelHandles();
        fs::current_path(old_dir_);
        unsetenv("DEDID_PCAN_DIR");
        unsetenv("DEDID_SYSFS_ROOT");
        RemoveTree(dir_);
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
        const std::vector<ShownPopup> shown = ShownPopups();
        for (size_t i = popups_before_; i < shown.size(); ++i)
            texts.push_back(shown[i].title + ": " + shown[i].text);
        return texts;
    }
    // Names of the nets that exist now.
    std::vector<std::string> Nets()
    {
        std::vector<std::string> names;
        for (HCANNET net = 1; net <= 32; ++net) {
            char name[21] = {};
            if (CAN_GetNetParam(net, CAN_PARAM_NAME, name, 20) == CAN_ERR_OK)
                names.push_back(name);
        }
        return names;
    }
    bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    fs::path dir_;

private:
    fs::path old_dir_;
    size_t popups_before_ = 0;
};
