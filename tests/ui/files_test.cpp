// Files read line by line and the path helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/files.h"
#include "platform/ui/uirt.h"

namespace {

// Each test gets its own folder under the temporary directory, created before the test and removed
// with all its contents after it.
class Files : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder_); }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // The process id keeps concurrent runs apart, and the blank in the name puts a space into
    // every path these tests use.
    const std::string folder_ =
        (std::filesystem::temp_directory_path() / ("uirt files " + std::to_string(getpid()))).string();
};

TEST_F(Files, LinesReadBackAsWrittenWhateverTheirEnds)
{
    const std::string path = folder_ + "/pos.ini";
    const int out = OpenFile(path, FileMode::write);
    ASSERT_GT(out, 0);
    // The text is 5+2+6+1+11+1+4 = 30 bytes, which the write returns and the file size confirms.
    EXPECT_EQ(WriteFile(out, "first\r\nsecond\nlonger line\nlast"), 30);
    EXPECT_EQ(CloseFile(out), 0);
    long size = 0;
    ASSERT_EQ(GetFileSize(path, &size), 0);
    EXPECT_EQ(size, 30);

    const int in = OpenFile(path, FileMode::read);
    std::string line;
    // The count leaves out the line end, so "first" gives 5 although "\r\n" follows it.
    EXPECT_EQ(ReadLine(in, &line, 100), 5);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(ReadLine(in, &line, 100), 6);
    EXPECT_EQ(ReadLine(in, &line, 6), 6);  // a longer line comes in parts
    EXPECT_EQ(line, "longer");
    // The rest of the split line, " line", arrives as a read of its own.
    EXPECT_EQ(ReadLine(in, &line, 100), 5);
    EXPECT_EQ(line, " line");
    EXPECT_EQ(ReadLine(in, &line, 100), 4);
    // After "last", which has no line end, the next read reports -2 for the end of the file.
    EXPECT_EQ(ReadLine(in, &line, 100), -2);
    EXPECT_EQ(SetFilePtr(in, 0, FileOrigin::start), 0);
    EXPECT_EQ(ReadLine(in, &line, 100), 5);
    EXPECT_EQ(CloseFile(in), 0);
    // A second close of the same handle is refused.
    EXPECT_EQ(CloseFile(in), kUiBadValue);
    EXPECT_LT(OpenFile(folder_ + "/missing/x", FileMode::write), 0);
}

TEST(Paths, SplitAndJoin)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* file;
    };
    for (const Case& c : {Case{"/a/b/c.txt", "/a/b/", "c.txt"}, Case{"c.txt", "", "c.txt"},
                          Case{"/a/dir with blank/", "/a/dir with blank/", ""}}) {
        // drive starts non-empty so that the test shows SplitPath clearing it.
        std::string drive = "x", directory, file, joined;
        SplitPath(c.path, &drive, &directory, &file);
        EXPECT_EQ(drive, "");
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(file, c.file);
        MakePathname(directory, file, &joined);
        // Joining the split parts gives back the path unchanged, also when the file part is empty.
        EXPECT_EQ(joined, c.path);
    }
    std::string joined;
    MakePathname("/a", "b.ini", &joined);
    // A separator is inserted when the directory has no trailing slash.
    EXPECT_EQ(joined, "/a/b.ini");
    std::string here;
    ASSERT_EQ(GetProjectDir(&here), 0);
    EXPECT_TRUE(std::filesystem::exists(here + "/uirt_test"));
}

TEST_F(Files, FirstFileSkipsHiddenFilesAndFolders)
{
    // a.xml is a folder, .hidden.xml is hidden and b.txt does not match, so of the regular matches
    // m.xml sorts before "z device.xml".
    std::filesystem::create_directories(folder_ + "/a.xml");
    std::ofstream(folder_ + "/.hidden.xml") << "x";
    std::ofstream(folder_ + "/z device.xml") << "x";
    std::ofstream(folder_ + "/m.xml") << "x";
    std::ofstream(folder_ + "/b.txt") << "x";
    std::string name;
    ASSERT_EQ(GetFirstFile(folder_ + "/*.xml", &name), 0);
    EXPECT_EQ(name, "m.xml");
    EXPECT_EQ(GetFirstFile(folder_ + "/*.mot", &name), -1);
}

}  // namespace
