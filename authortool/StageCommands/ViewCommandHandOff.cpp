// The stage's hand-off commands: Edit with the primary editor of the Edit
// menu and Document Settings of the Modify menu.
#include "StageCommands/ViewCommandHandler.h"

#include "SketchView/SketchView.h"
#include "TarvelDialogs/DocumentSetupDialog.h"

using orrin::uisupport::EnablementParms;

namespace {

// The stage view the command acts on: none while a code editor or the
// Actions panel has the keyboard.
CSketchView* HandOffView(CSketchView* view, const void* textView, const void* actionsPanel)
{
    return textView || actionsPanel ? nullptr : view;
}

} // namespace

bool ViewCommandHandler::OnEditWithPrimaryEditor(int32_t)
{
    if (CSketchView* view = HandOffView(m_view, m_textView, m_actionsPanel))
        view->OnEditWithPrimaryEditor();
    return true;
}

bool ViewCommandHandler::OnUpdateEditWithPrimaryEditor(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = false;
    if (CSketchView* view = HandOffView(m_view, m_textView, m_actionsPanel)) {
        CString text;
        parms.enabled = view->OnUpdateEditWithPrimaryEditor(text);
        parms.itemText = text.Str();
    }
    return true;
}

bool ViewCommandHandler::OnModifyDocument(int32_t)
{
    if (m_view && m_view->GetDocument()) {
        tarvel::dialogs::DoDocumentSetupIlskDialog(m_view);
        m_view->InvalidateDocRect(nullptr, false, false);
    }
    return true;
}

bool ViewCommandHandler::OnUpdateModifyDocument(EnablementParms& parms)
{
    parms.checked = false;
    parms.enabled = m_view && m_view->GetDocument();
    return true;
}
