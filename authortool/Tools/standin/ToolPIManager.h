// Stand-in for the tools' side of the Properties panel until the tool
// inspector sections exist: the selection type of the selected tool, which
// chooses the inspector's sections when nothing is selected.
#pragma once

namespace tarvel {

class ToolPIManager {
public:
    // The one manager, made on first use.
    static ToolPIManager* Instance();

    // 27 to 40 for the built-in drawing tools that have sections (31 the
    // text tool), the negative id of a script-defined tool, 0 for a tool
    // without sections or when no tool is selected.
    int GetCurrentToolSelectionType() const;
};

} // namespace tarvel
