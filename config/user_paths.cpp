/*
 * Defines the run-wide paths and fills them from a set's user items. A path item splits into its
 * folder and its file name; the store writes nothing.
 */
#include "config/user_paths.h"

#include "platform/ui/files.h"

std::string global_XmlConfigFile;
std::string valueDumpXmlDirectoryLoad;
std::string valueDumpXmlInputFile;
std::string valueDumpXmlDirectorySave;
std::string valueDumpXmlOutputFile;

namespace {

void ReadPathItem(const IniFile& ini, const std::string& section, const char* tag, std::string& directory,
                  std::string& file)
{
    const auto path = ini.GetString(section, tag);
    // A missing or empty item leaves both the folder and the file from the earlier load.
    if (!path || path->empty())
        return;
    // Paths have no drive: the directory keeps its trailing "/".
    SplitPath(*path, nullptr, &directory, &file);
}

}  // namespace

void SetupLoadUserIniData(const IniFile& ini, const std::string& section)
{
    // Only a non-empty item replaces the description path.
    if (const auto xml = ini.GetString(section, "XmlConfig"); xml && !xml->empty())
        global_XmlConfigFile = *xml;
    ReadPathItem(ini, section, "ValueDumpSrcFile", valueDumpXmlDirectoryLoad, valueDumpXmlInputFile);
    ReadPathItem(ini, section, "ValueDumpDstFile", valueDumpXmlDirectorySave, valueDumpXmlOutputFile);
}

int SetupStoreUserIniData(IniFile&, const std::string&)
{
    return 1;
}
