#include "Tools/standin/ToolPIManager.h"

#include <map>

#include "DrawingTools/ToolManager.h"

namespace tarvel {

namespace {

// The sections' selection type of each built-in tool that has sections, by
// tool command id.
const std::map<int, int>& ToolSelectionTypes()
{
    static const std::map<int, int> types = {
        {33325, 27},  // Rectangle
        {33323, 28},  // Oval
        {33503, 29},  // Brush
        {33501, 30},  // Pen
        {33513, 31},  // Text
        {33322, 32},  // Line
        {33713, 33},  // Rectangle Primitive
        {33712, 34},  // Oval Primitive
        {33512, 35},  // Pencil
        {32829, 36},  // Paint Bucket
        {33324, 37},  // Ink Bottle
        {33744, 38},  // Deco
        {33745, 39},  // Spray Brush
        {33120, 40},  // Magic Wand
    };
    return types;
}

constexpr int kMovieInspector = 3;

} // namespace

ToolPIManager* ToolPIManager::Instance()
{
    static ToolPIManager manager;
    return &manager;
}

int ToolPIManager::GetCurrentToolSelectionType() const
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (!tools)
        return 0;
    int id = 0;
    int index = 0;
    tools->GetActiveToolIDandIndex(id, index);
    if (id < 0) {
        const int inspector = tools->GetPIIndex(tools->GetActiveTool());
        return inspector == -1 || inspector == kMovieInspector ? 0 : id;
    }
    const auto& types = ToolSelectionTypes();
    auto it = types.find(id);
    return it == types.end() ? 0 : it->second;
}

} // namespace tarvel
