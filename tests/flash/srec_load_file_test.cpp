/*
 * Runs LoadHexFile on real files in a fresh temporary directory: an empty file, paths that cannot
 * be read, and the example firmware under the source tree. The fixture collects only the message
 * hook's lines and leaves progress unhooked. The checks show that every load starts from a blank
 * image of 0xFF bytes, whether it succeeds or fails.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flash/srec_loader.h"

namespace {

namespace fs = std::filesystem;

class SRecordFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in the buffer itself, so afterwards pattern holds the path
        // of the directory it made.
        std::string pattern = (fs::temp_directory_path() / "srec_file_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = dir / name;
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    int Load(const std::string& path)
    {
        messages.clear();
        return LoadHexFile(path, image, {[this](const std::string& m) { messages.push_back(m); }, {}});
    }

    fs::path dir;
    FlashImage image;
    std::vector<std::string> messages;
};

TEST_F(SRecordFileTest, EmptyFileLoadsABlankImage)
{
    EXPECT_EQ(Load(Write("empty.mot", "")), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"File loaded successful! Caluclate CRC...\n", "-> CRC=1DA3\n"}));
}

TEST_F(SRecordFileTest, UnreadableFileIsReportedAndLeavesABlankImage)
{
    ASSERT_EQ(Load(Write("one.mot", "S1040010AA41\n")), 0);
    ASSERT_EQ(image.data()[0x10], 0xAA);

    // A pipe with no writer would block a plain read forever.
    ASSERT_EQ(mkfifo((dir / "pipe.mot").c_str(), 0600), 0);
    // Every load starts from a blank image, so an image of an earlier file is
    // never taken for the file chosen now.
    for (const fs::path& path : {dir / "missing.mot", dir, dir / "pipe.mot"}) {
        image.data()[0x10] = 0xAA;
        EXPECT_EQ(Load(path.string()), -1);
        EXPECT_EQ(messages, (std::vector<std::string>{"ERROR could not read file: " + path.string() + "\n"}));
        EXPECT_EQ(image.data()[0x10], 0xFF);
    }
}

TEST_F(SRecordFileTest, ExampleFirmwareLoads)
{
    // The source root comes from the environment, so the example file is found wherever the test
    // binary runs.
    const char* root = std::getenv("DEDID_TEST_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(Load((fs::path(root) / "examples" / "firmware.mot").string()), 0);

    // The CRC of the same image converted to binary by an independent tool.
    EXPECT_EQ(messages, (std::vector<std::string>{"Hex File info: <DEDID example firmware 1.0>\n",
                                                  "File loaded successful! Caluclate CRC...\n", "-> CRC=AAF6\n"}));
    EXPECT_EQ(image.data()[0x000000], 0x20);
    EXPECT_EQ(image.data()[0x012300], 0x03);
    EXPECT_EQ(image.data()[0x3FFFFF], 0xA5 ^ 0xFF);
    // Address 0x000040 is not written by the file and stays blank.
    EXPECT_EQ(image.data()[0x000040], 0xFF);
}

}  // namespace
