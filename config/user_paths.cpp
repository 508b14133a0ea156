#include "config/user_paths.h"

std::string global_XmlConfigFile;
std::string valueDumpXmlDirectoryLoad;
std::string valueDumpXmlInputFile;
std::string valueDumpXmlDirectorySave;
std::string valueDumpXmlOutputFile;

PathParts SplitPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

namespace {

void ReadPathItem(const IniFile& ini, const std::string& section, const char* tag, std::string& directory,
                  std::string& file)
{
    const auto path = ini.GetString(section, tag);
    if (!path || path->empty())
        return;
    PathParts parts = SplitPath(*path);
    directory = std::move(parts.directory);
    file = std::move(parts.file);
}

}  // namespace

void SetupLoadUserIniData(const IniFile& ini, const std::string& section)
{
    if (const auto xml = ini.GetString(section, "XmlConfig"); xml && !xml->empty())
        global_XmlConfigFile = *xml;
    ReadPathItem(ini, section, "ValueDumpSrcFile", valueDumpXmlDirectoryLoad, valueDumpXmlInputFile);
    ReadPathItem(ini, section, "ValueDumpDstFile", valueDumpXmlDirectorySave, valueDumpXmlOutputFile);
}

int SetupStoreUserIniData(IniFile&, const std::string&)
{
    return 1;
}
