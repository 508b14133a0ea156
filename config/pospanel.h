#pragma once
// Where the main window stands, saved per configuration set in
// "PosPanel_<set>.ini" in the working directory and restored from it.
#include <string>

#include "platform/ini_file.h"
#include "platform/result.h"

// Puts the panel's left and top edge and whether it is shown into section.
void pospanel_put(IniFile& ini, const std::string& section, int panel);
// Moves the panel and sets its visibility when all three items are there and
// readable; otherwise changes nothing. 0 when it moved the panel, -1 when an
// item was missing, else the run-time's error code.
int pospanel_get(const IniFile& ini, const std::string& section, int panel);

// Applies the window-position file of the set to the main panel; a missing or
// incomplete file leaves it where it is.
int pospanel_read(const std::string& setName);
// Writes the main panel's position into the set's file, replacing it.
Result<> pospanel_write(const std::string& setName);
