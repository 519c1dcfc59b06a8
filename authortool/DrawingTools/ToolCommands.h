// The named commands that choose tools ("Tool.Selection", "Tool.Pen", ...),
// toggle the object drawing model and global 3D transform, and change the
// stroke size of the current tool. Repeating "Tool.Rectangle" or
// "Tool.Oval" switches between the plain and primitive variant; repeating
// "Tool.Lasso" cycles lasso, polygon lasso, magic wand.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "orrin/Commands.h"

namespace kestopro {

class ToolCommandAttachment : public orrin::uisupport::CommandAttachment
{
public:
    static ToolCommandAttachment* GetInstance();

    bool DoHandleCommand(std::int32_t command) override;
    bool DoCommandEnabled(std::int32_t command, bool& enabled, bool& checked, std::u16string& text) override;
    // The first command (in command-identifier order) that chooses the tool.
    bool ToolIDtoCommandID(int tool, std::int32_t& command) const;
    // Builds the map again from the registry (after the registry changed).
    void Rebuild();

private:
    ToolCommandAttachment();
    int AdjustForFamilies(int tool) const;

    std::map<std::int32_t, int> m_commandToTool;
};

} // namespace kestopro
