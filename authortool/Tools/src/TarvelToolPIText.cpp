/*
 * Applies the text tool's choice between classic and rich text, and connects the controls of the
 * tool's text header.
 */
#include "Tools/src/TarvelToolPIText.h"

#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"

namespace tarvel {

void SetTextToolMakesVeldsparText(bool on)
{
    // A live text tool takes the flag at once. The preference is written even when there is none,
    // so a tool made later starts with the same choice.
    if (CKestoToolManager* tools = CToolManager::Get() ? CKestoToolManager::GetInstance() : nullptr)
        if (CTextTool* text = tools->Text())
            text->SetCreateVeldsparText(on);
    kestoprocore::KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", on ? 1 : 0);
}

void ToolPITextHeaderController::ChangeToVeldspar() { SetTextToolMakesVeldsparText(true); }

void ToolPITextHeaderSection::ConnectControls()
{
    if (m_toolController)
        m_toolController->ConnectControls();
    // The tool's header names the tool where selected text shows its name.
    PISectionController::ShowCtrl(selectionTypeText.get(), true);
}

} // namespace tarvel
