/*
 * Each test writes through the parameter-list log into a file in its own scratch directory. A line
 * is a time stamp, a tab, the level, a tab and the message, ending in CRLF, and line breaks inside
 * a message become '|'. The level decides what is written: 0 and 4 write nothing, 1 writes errors,
 * 2 adds information, and 3 adds the source file and line. The level is set through a free
 * function and stays set beyond each test, so TearDown puts it back to 1 for the tests that do not
 * set it.
 */
#include "valuedump/paramlist_log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "scratch_dir.h"

namespace {

class ParamListLog : public ::testing::Test {
protected:
    // SetUp sets no level, so a test that does not call LogSetLevel runs at the 1 that TearDown
    // leaves behind.
    void SetUp() override { LogOpen(m_dir.File(kParamListLogName)); }
    void TearDown() override
    {
        LogClose();
        LogSetLevel(1);
    }
    std::string Content() const { return ScratchDir::Read(m_dir.File(kParamListLogName)); }

    // The lines of the log without their time stamps; a line whose time stamp
    // is not "YYYY-MM-DD hh:mm:ss" followed by a tab is kept whole.
    std::vector<std::string> LinesAfterTime() const
    {
        const std::string content = Content();
        std::vector<std::string> lines;
        // Splits at CRLF. A last piece without CRLF is still kept, while a trailing CRLF adds no
        // empty line because start then equals the size.
        for (std::size_t start = 0; start < content.size();) {
            const std::size_t end = content.find("\r\n", start);
            const std::string line = content.substr(start, end == std::string::npos ? end : end - start);
            // 20 is the 19 characters of "YYYY-MM-DD hh:mm:ss" plus the tab.
            lines.push_back(HasTimeStamp(line) ? line.substr(20) : line);
            start = end == std::string::npos ? content.size() : end + 2;
        }
        return lines;
    }

    static bool HasTimeStamp(const std::string& line)
    {
        const std::string pattern = "0000-00-00 00:00:00\t";
        if (line.size() < pattern.size()) {
            return false;
        }
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
            // A '0' in the pattern accepts any digit; every other character must match exactly.
            if (pattern[i] == '0' ? !digit : line[i] != pattern[i]) {
                return false;
            }
        }
        return true;
    }

    ScratchDir m_dir;
};

}  // namespace

TEST_F(ParamListLog, LevelOneWritesErrorsOnlyOnePerLine)
{
    LogSetLevel(1);
    LOG_INFO("RUN");
    // At level 1 the info line is dropped. Each of '\r' and '\n' becomes '|', so the trailing "\n"
    // gives one '|' and "a\r\nb" gives "a||b".
    LOG_ERROR(" The net '%s' wasn't sucessfully connected\n", "TarvoNet");
    LOG_ERROR("a\r\nb");
    EXPECT_EQ(LinesAfterTime(), (std::vector<std::string>{
                                    "Error\t The net 'TarvoNet' wasn't sucessfully connected|",
                                    "Error\ta||b",
                                }))
        << Content();
    EXPECT_EQ(Content().substr(Content().size() - 2), "\r\n");
}

TEST_F(ParamListLog, LevelsChooseWhatIsWritten)
{
    const struct {
        int level;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {}},
        {1, {"Error\terror"}},
        {2, {"Info\tinfo", "Error\terror"}},
        {4, {}},
    };
    for (const auto& c : cases) {
        // LogOpen appends, so the file is removed first, so that each level is judged by its own
        // lines.
        std::filesystem::remove(m_dir.File(kParamListLogName));
        LogOpen(m_dir.File(kParamListLogName));
        LogSetLevel(c.level);
        LOG_INFO("info");
        LOG_ERROR("error");
        EXPECT_EQ(LinesAfterTime(), c.lines) << c.level;
    }
}

TEST_F(ParamListLog, LevelThreeAddsInformationAndTheSourceLine)
{
    LogSetLevel(3);
    // The path is cut to its file name, and the line number follows after ", ".
    LogInfo("/src/valuedump/value_dump.cpp", 42, "STOP");
    EXPECT_EQ(LinesAfterTime(), std::vector<std::string>{"Info\tvalue_dump.cpp, 42\tSTOP"}) << Content();
}

// A 5000-character message keeps 1023 characters, and the CRLF still follows them.
TEST_F(ParamListLog, LongMessagesAreCutToTheBuffer)
{
    LOG_ERROR("%s", std::string(5000, 'x').c_str());
    const std::string content = Content();
    EXPECT_NE(content.find(std::string(1023, 'x') + "\r\n"), std::string::npos);
    EXPECT_EQ(content.find(std::string(1024, 'x')), std::string::npos);
}

TEST_F(ParamListLog, AppendsToAnExistingFile)
{
    LOG_ERROR("first");
    // Opening the same file again keeps what is already in it.
    LogOpen(m_dir.File(kParamListLogName));
    LOG_ERROR("second");
    const std::string content = Content();
    EXPECT_NE(content.find("first"), std::string::npos);
    EXPECT_NE(content.find("second"), std::string::npos);
}

TEST(ParamListLogPath, IsBesideTheExecutable)
{
    const std::string path = LogPathBesideExecutable();
    EXPECT_EQ(std::filesystem::path(path).filename(), kParamListLogName);
    // /proc/self/exe is the Linux link to the running program, so the log lies in the program's
    // own directory.
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}
