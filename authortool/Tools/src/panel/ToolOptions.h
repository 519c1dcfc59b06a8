// The option buttons of each tool: which buttons a tool shows below the
// colour area, their kinds (momentary, toggle, pop-up group), their entries
// with icons, and their texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DrawingTools/ToolManager.h"

namespace kestoauth {

enum ToolOptionKind { kOptionMomentary = 0, kOptionToggle = 1, kOptionGroup = 2 };

class ToolOptionButtonDescriptor : public CToolButtonDescriptor {
public:
    ToolOptionButtonDescriptor(int buttonID, int kind, bool groupToolTip, bool repeatClicks)
        : buttonID(buttonID), buttonKind(kind), groupToolTip(groupToolTip), repeatClicks(repeatClicks)
    {
    }
    // 4 for the tablet, lasso and transform entries, 2 for the other option
    // entries, 6 for any other id.
    int GetIconSize(int index) const override;
    std::u16string GetButtonToolTip() const;

    int buttonID;
    int buttonKind;
    bool groupToolTip;
    bool repeatClicks;
};

using ToolDescriptorList = std::vector<std::unique_ptr<ToolOptionButtonDescriptor>>;

// Appends the option buttons of a tool, in panel order.
void GetToolOptionDescriptorList(int toolID, ToolDescriptorList& list);
// Adds an entry; false (adding nothing) when the slot is full.
bool AddTool(CToolButtonDescriptor& descriptor, int value, int stringID, const std::u16string& iconName, bool withText);
// The text of a string id with the shortcut filled in (without " ()" when
// there is none), the part after the first line break.
std::u16string GetToolTipFromStringID(unsigned stringID);

} // namespace kestoauth
