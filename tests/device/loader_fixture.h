#pragma once
// Loads description texts from temporary files into a device model value and
// collects the debug output of the loader.
#include "device/description_ui.h"
#include "device/device_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes text as a file of its own and loads it into model and ui:
    // 0 when loaded, 1 when the file cannot be loaded (model left as it was).
    int LoadText(const std::string& text);
    // Loads "<cviconfig>" body "</cviconfig>".
    int LoadBody(const std::string& body);
    int LoadFile(const std::string& path);

    std::filesystem::path TempPath(const std::string& name) const;
    std::string WriteTempFile(const std::string& name, const std::string& text) const;

    DeviceModel model;
    DescriptionUi ui;
    std::string debugOutput;

private:
    std::filesystem::path tempDir;
};

// The root of the source tree, for the example files.
std::string SourceDir();
