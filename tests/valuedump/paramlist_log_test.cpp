#include "valuedump/paramlist_log.h"

#include <gtest/gtest.h>

#include <regex>

#include "scratch_dir.h"

namespace {

class ParamListLog : public ::testing::Test {
protected:
    void SetUp() override { LogOpen(m_dir.File(kParamListLogName)); }
    void TearDown() override
    {
        LogClose();
        LogSetLevel(1);
    }
    std::string Content() const { return ScratchDir::Read(m_dir.File(kParamListLogName)); }

    ScratchDir m_dir;
};

}  // namespace

TEST_F(ParamListLog, LevelOneWritesErrorsOnlyOnePerLine)
{
    LogSetLevel(1);
    LOG_INFO("RUN");
    LOG_ERROR(" The net '%s' wasn't sucessfully connected\n", "TarvoNet");
    LOG_ERROR("a\r\nb");
    const std::regex expected(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\tError\t The net 'TarvoNet' wasn't sucessfully connected\\|\r\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\tError\ta\\|\\|b\r\n");
    EXPECT_TRUE(std::regex_match(Content(), expected)) << Content();
}

TEST_F(ParamListLog, LevelThreeAddsInformationAndTheSourceLine)
{
    LogSetLevel(3);
    LogInfo("/src/valuedump/value_dump.cpp", 42, "STOP");
    const std::regex expected("[-0-9: ]{19}\tInfo\tvalue_dump.cpp, 42\tSTOP\r\n");
    EXPECT_TRUE(std::regex_match(Content(), expected)) << Content();
}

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
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path());
}
