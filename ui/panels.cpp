#include "ui/panels.h"

std::vector<PanelDesc> DedidPanelResources()
{
    std::vector<PanelDesc> panels;
    // The build step has read every text already; none fails here.
    for (const std::string& text : DedidPanelResourceTexts())
        if (Result<PanelDesc> panel = ParsePanelResource(text))
            panels.push_back(std::move(*panel));
    return panels;
}
