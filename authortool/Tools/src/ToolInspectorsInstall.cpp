// The tools' side of the Properties panel (TarvelPanels/TarvelPI.h),
// installed as the program starts. This file is linked into every program
// that links the panel (cmake/Kesto.cmake), so its installation runs before
// main.
#include "TarvelPanels/TarvelPI.h"
#include "Tools/src/TarvelToolPI.h"

namespace {

void Install()
{
    tarvel::PIToolSide& side = tarvel::ToolSide();
    side.currentToolType = [] { return tarvel::ToolPIManager::Instance()->GetCurrentToolSelectionType(); };
    side.fileSections = tarvel::FileToolSections;
    side.fileModels = tarvel::FileToolModels;
}

[[maybe_unused]] const bool s_installed = (Install(), true);

} // namespace
