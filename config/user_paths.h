#pragma once
// Paths the user's configuration set may name, kept for the whole run: the
// device description to load and the export tool's remembered folders and
// files. The start-up and the export launch read and update them; every load
// of a set refreshes them from its user items. User-interface thread only.
#include <string>

#include "platform/ini_file.h"

extern std::string global_XmlConfigFile;       // device description; empty at start
extern std::string valueDumpXmlDirectoryLoad;  // export source folder, with its trailing "/"
extern std::string valueDumpXmlInputFile;      // export source file name
extern std::string valueDumpXmlDirectorySave;  // export target folder, with its trailing "/"
extern std::string valueDumpXmlOutputFile;     // export target file name

// Reads the user items XmlConfig, ValueDumpSrcFile and ValueDumpDstFile of a
// set section into the paths above; a missing or empty item changes nothing.
// The program never writes these items.
void SetupLoadUserIniData(const IniFile& ini, const std::string& section);
// The save's hook for user items: writes nothing.
int SetupStoreUserIniData(IniFile& ini, const std::string& section);
