/*
 * Installs a headless run-time with the program's panel resources for each test, and afterwards
 * uninstalls it and unbinds all callbacks so that no state carries over.
 */
#pragma once
// A headless run-time with the program's panels, installed for one test.
#include <gtest/gtest.h>

#include "platform/ui/backend.h"
#include "platform/ui/headless.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panels.h"

class HeadlessUi : public ::testing::Test {
protected:
    void SetUp() override { UseHeadlessUserInterface(DedidPanelResources()); }
    void TearDown() override
    {
        UninstallUserInterface();
        UnbindAllCallbacks();
    }

    // A failed load is recorded without stopping the test and names the panel number.
    int load(int panelNumber)
    {
        const int panel = LoadPanel(0, kPanelResourceFile, panelNumber);
        EXPECT_GT(panel, 0) << "panel " << panelNumber;
        return panel;
    }
};
