// Build step: reads the panel resources (.ui files), checks that each one
// describes a panel, and writes
//   dedid_uir.h       panel constants (CAN_PANEL = 1) and control and menu
//                     item constants (CAN_PANEL_Info_Out, MAIN_EXIT)
//   panel_texts.cpp   the resource texts, compiled into the program so that
//                     it runs from any folder.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "platform/ui/panel_model.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: generate_panels HEADER SOURCE FILE.ui...\n";
        return 2;
    }
    std::ostringstream header;
    std::ostringstream source;
    header << "#pragma once\n// Generated from the panel resources in ui/; do not edit.\n\n";
    source << "// Generated from the panel resources in ui/; do not edit.\n#include \"ui/panels.h\"\n\n"
           << "const std::vector<std::string>& DedidPanelResourceTexts()\n{\n"
           << "    static const std::vector<std::string> texts{\n";
    std::set<int> numbers;
    for (int i = 3; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const Result<PanelDesc> panel = ParsePanelResource(text);
        if (!panel) {
            std::cerr << argv[i] << ": " << panel.error() << "\n";
            return 1;
        }
        if (!numbers.insert(panel->number).second || text.find(")uir\"") != std::string::npos) {
            std::cerr << argv[i] << ": panel number used twice, or text that cannot be embedded\n";
            return 1;
        }
        header << "// " << panel->title << "\nconstexpr int " << panel->name << " = " << panel->number << ";\n";
        for (const ControlDesc& control : panel->controls)
            header << "constexpr int " << panel->name << "_" << control.name << " = " << control.id << ";\n";
        for (const MenuItemDesc& item : panel->menuItems)
            header << "constexpr int " << panel->menuBar << "_" << item.name << " = " << item.id << ";\n";
        header << "\n";
        source << "        R\"uir(" << text << ")uir\",\n";
    }
    source << "    };\n    return texts;\n}\n";
    std::ofstream(argv[1]) << header.str();
    std::ofstream(argv[2]) << source.str();
    return 0;
}
