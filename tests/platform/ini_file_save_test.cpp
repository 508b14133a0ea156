// Reading and writing INI files on disk: a failed save leaves the old file
// as it was and no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ini_file.h"

namespace {

namespace fs = std::filesystem;

// The old file's text in the written format, with CR LF line ends and an empty line closing the
// section; a failed save must leave exactly these bytes.
const std::string kOldText = "[ConfigSet]\r\nActualConfigSet = 0\r\n\r\n";

class IniFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, so pattern then holds the created folder's name.
        char pattern[] = "/tmp/dedid-ini-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        // Owner rights come back first because one test makes the folder read-only, and remove_all
        // could not delete the file inside it otherwise.
        fs::permissions(folder_, fs::perms::owner_all);
        fs::remove_all(folder_);
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    static std::string Contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    size_t FilesInFolder() const
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

TEST_F(IniFileOnDisk, WritesAndReadsBackTheSameBytes)
{
    const std::string path = Path("DEDID.ini");
    std::ofstream(path, std::ios::binary) << "; kept\r\n" << kOldText;

    IniFile ini(true);
    ASSERT_TRUE(ini.ReadFromFile(path).ok());
    ini.PutString("Config000", "ConfigSetName", "default");
    ASSERT_TRUE(ini.WriteToFile(path).ok());

    // In a sorted object the comment line above [ConfigSet] travels with that section, so the new
    // [Config000], which orders first, is written ahead of it.
    EXPECT_EQ(Contents(path), "[Config000]\r\nConfigSetName = \"default\"\r\n\r\n; kept\r\n" + kOldText);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(IniFileOnDisk, KeepsTheAccessRightsOfTheReplacedFile)
{
    const std::string path = Path("DEDID.ini");
    std::ofstream(path, std::ios::binary) << kOldText;
    // The written file must show this mode afterward. Masking st_mode with 0777 below drops the
    // file-type bits before comparing.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    IniFile ini;
    ASSERT_TRUE(ini.ReadFromFile(path).ok());
    ASSERT_TRUE(ini.WriteToFile(path).ok());

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(IniFileOnDisk, MissingAndUnreadableFilesGiveAnEmptyObject)
{
    IniFile ini;
    ini.PutInt("S", "x", 1);
    IniFileResult missing = ini.ReadFromFile(Path("none.ini"));
    EXPECT_EQ(missing.status, IniFileResult::Status::missing);
    EXPECT_EQ(ini.ToText(), "");

    const std::string pipe = Path("pipe.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A folder and a named pipe exist but are not regular files. Each must report failed rather
    // than missing, name the path in its message, and leave the object empty.
    for (const std::string& unreadable : {folder_.string(), pipe}) {
        ini.PutInt("S", "x", 1);
        const IniFileResult result = ini.ReadFromFile(unreadable);
        EXPECT_EQ(result.status, IniFileResult::Status::failed);
        EXPECT_NE(result.error.find(unreadable), std::string::npos) << result.error;
        EXPECT_EQ(ini.ToText(), "");
    }
}

// Runs `save` as an unprivileged user when the test runs as the superuser,
// whom folder permissions do not stop. Returns whether it reported the
// failure naming the file.
bool SaveFailsNamingFile(const std::string& path)
{
    const auto save = [&path] {
        IniFile ini;
        ini.PutString("ConfigSet", "ActualConfigSet", "changed");
        const IniFileResult result = ini.WriteToFile(path);
        return result.status == IniFileResult::Status::failed && result.error.find(path) != std::string::npos;
    };
    if (geteuid() != 0)
        return save();
    const pid_t child = fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // setgid comes before setuid because a process that has given up root can no longer change
        // its group. The child reports its result through the exit code.
        _exit(setgid(nobody) == 0 && setuid(nobody) == 0 && save() ? 0 : 1);
    }
    int status = 0;
    // Only a child that was started, reaped, and exited normally with code 0 counts. A fork
    // failure returns -1 and so gives false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(IniFileOnDisk, FailedSaveReportsAndLeavesTheOldFileIntact)
{
    const std::string path = Path("DEDID.ini");
    std::ofstream(path, std::ios::binary) << kOldText;
    // The folder becomes read-and-enter for everyone. The old file stays reachable, also for the
    // unprivileged child, but nothing can be created or renamed in the folder.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    EXPECT_TRUE(SaveFailsNamingFile(path));
    EXPECT_EQ(Contents(path), kOldText);
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A save that fails only when the new file is put in place (here the target
// is a folder) must not leave its temporary file behind either.
TEST_F(IniFileOnDisk, FailedReplaceRemovesTheTemporaryFile)
{
    // A folder with a file in it stands at the target path, so only putting the new file in place
    // can fail. The file inside shows the folder was left alone.
    const std::string target = Path("taken");
    fs::create_directory(target);
    std::ofstream(target + "/inside") << "x";

    IniFile ini;
    ini.PutInt("S", "x", 1);
    const IniFileResult result = ini.WriteToFile(target);

    EXPECT_EQ(result.status, IniFileResult::Status::failed);
    EXPECT_NE(result.error.find(target), std::string::npos) << result.error;
    EXPECT_EQ(FilesInFolder(), 1u);
    EXPECT_EQ(Contents(target + "/inside"), "x");
}

TEST_F(IniFileOnDisk, SaveIntoMissingFolderFailsWithAMessage)
{
    IniFile ini;
    ini.PutInt("S", "x", 1);
    const IniFileResult result = ini.WriteToFile(Path("no/such/DEDID.ini"));
    EXPECT_EQ(result.status, IniFileResult::Status::failed);
    EXPECT_FALSE(result.error.empty());
}

}  // namespace
