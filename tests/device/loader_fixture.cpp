/*
 * Implements the loader fixture. SetUp gives each test a temporary directory named after the
 * process id and the test name, and installs a debug sink that collects the loader's messages into
 * debugOutput; TearDown removes the sink and the directory. LoadBody wraps a body in the cviconfig
 * root and LoadText writes it to description.xml in that directory. LoadFile then passes the file,
 * ui and the model's current info text to xmlLoadDeviceModel, and replaces model only when the
 * load succeeds.
 */
#include "loader_fixture.h"

#include "device/xml_loader.h"
#include "platform/debug_output.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>

void LoaderTest::SetUp()
{
    // The sink appends, so several messages add up in order. The lambda captures this, so the sink
    // has to be cleared in TearDown before the fixture goes away.
    SetDebugOutputSink([this](const std::string& text) { debugOutput += text; });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id together with the test name keeps different tests and parallel runs from
    // sharing one directory.
    tempDir =
        std::filesystem::temp_directory_path() / ("dedid_device_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::create_directories(tempDir);
}

void LoaderTest::TearDown()
{
    SetDebugOutputSink({});
    std::filesystem::remove_all(tempDir);
}

std::filesystem::path LoaderTest::TempPath(const std::string& name) const
{
    return tempDir / name;
}

std::string LoaderTest::WriteTempFile(const std::string& name, const std::string& text) const
{
    const std::string path = TempPath(name).string();
    // Binary mode writes the bytes as given. The temporary stream is closed, and so flushed,
    // before the path is returned, so the loader reads the whole text.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

int LoaderTest::LoadText(const std::string& text)
{
    // Every call writes the same file name and overwrites the text of the previous load.
    return LoadFile(WriteTempFile("description.xml", text));
}

int LoaderTest::LoadBody(const std::string& body)
{
    return LoadText("<cviconfig>" + body + "</cviconfig>");
}

int LoaderTest::LoadFile(const std::string& path)
{
    // Like the program's load: the header appends to the information text held.
    Result<DeviceModel> loaded = xmlLoadDeviceModel(path, ui, model.infoString);
    // On failure model is not touched, which the "left as it was" tests rely on.
    if (!loaded)
        return 1;
    // The loaded value replaces the whole model, including an info text that already holds the one
    // passed in plus the appended header lines.
    model = std::move(*loaded);
    return 0;
}

std::string SourceDir()
{
    // Falls back to the current directory when DEDID_TEST_SOURCE_DIR is not set.
    const char* dir = std::getenv("DEDID_TEST_SOURCE_DIR");
    return dir ? dir : ".";
}
