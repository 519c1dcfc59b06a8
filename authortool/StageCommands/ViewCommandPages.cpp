// The rows that change what the stage edits: entering the selection, a new
// scene, the scene navigation and the scenes menu, and the next and
// previous document tab.
#include "StageCommands/ViewCommandHandler.h"

#include "SketchView/SketchView.h"
#include <memory>

#include "orrin/Menus.h"
#include "Application/Application.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

using orrin::uisupport::EnablementParms;

namespace {

// Sets both flags and returns true whatever enabled holds, so whether the row can be used is told
// only by parms.enabled. The item text is left as it came.
bool PagesRowEnable(EnablementParms& parms, bool enabled)
{
    parms.enabled = enabled;
    parms.checked = false;
    return true;
}

} // namespace

bool ViewCommandHandler::OnEditSelected(int32_t)
{
    // The pointers are tested again here, so without an active view, a stage view or a document
    // the call does nothing. CanSelectionEnterGroup is asked only by the enabler.
    if (m_activeView && m_view && m_view->GetDocument())
        m_view->OnGroupEntergroup();
    return true;
}

bool ViewCommandHandler::OnUpdateEditSelected(EnablementParms& parms)
{
    return PagesRowEnable(parms, m_activeView && m_view && m_view->GetDocument() && m_view->CanSelectionEnterGroup());
}

bool ViewCommandHandler::OnEditInPlace(int32_t)
{
    if (m_activeView && m_view && m_view->GetDocument())
        m_view->OnCmdButtonEditInPlace();
    return true;
}

bool ViewCommandHandler::OnUpdateEditInPlace(EnablementParms& parms)
{
    return PagesRowEnable(parms, m_activeView && m_view && m_view->GetDocument() && m_view->CanEditInPlace());
}

bool ViewCommandHandler::OnInsertScene(int32_t)
{
    // Symbol mode blocks the new scene here as well as in the enabler, so a call that comes while
    // a symbol is being edited adds nothing and still returns true.
    if (m_view && !m_view->IsSymbolMode())
        m_view->OnPageAddpage();
    return true;
}

bool ViewCommandHandler::OnUpdateInsertScene(EnablementParms& parms)
{
    return PagesRowEnable(parms, m_view && m_view->GetDocument() && !m_view->IsSymbolMode());
}

bool ViewCommandHandler::OnGotoFirst(int32_t)
{
    if (m_view)
        m_view->OnPageFirst();
    return true;
}

bool ViewCommandHandler::OnUpdateGotoFirst(EnablementParms& parms)
{
    // With no view the && stops before UpdatePageFirst, and the row is disabled. The previous,
    // next and last rows work the same way.
    return PagesRowEnable(parms, m_view && m_view->UpdatePageFirst());
}

bool ViewCommandHandler::OnGotoPrevious(int32_t)
{
    if (m_view)
        m_view->OnPagePrevious();
    return true;
}

bool ViewCommandHandler::OnUpdateGotoPrevious(EnablementParms& parms)
{
    return PagesRowEnable(parms, m_view && m_view->UpdatePagePrevious());
}

bool ViewCommandHandler::OnGotoNext(int32_t)
{
    if (m_view)
        m_view->OnPageNext();
    return true;
}

bool ViewCommandHandler::OnUpdateGotoNext(EnablementParms& parms)
{
    return PagesRowEnable(parms, m_view && m_view->UpdatePageNext());
}

bool ViewCommandHandler::OnGotoLast(int32_t)
{
    if (m_view)
        m_view->OnPageLast();
    return true;
}

bool ViewCommandHandler::OnUpdateGotoLast(EnablementParms& parms)
{
    return PagesRowEnable(parms, m_view && m_view->UpdatePageLast());
}

// "Goto.Scene" (index 0) and the ids of the scene range share a handler
// and an enabler; asked for "Goto.Scene" the enabler fills the menu.
bool ViewCommandHandler::OnPage(int32_t id)
{
    if (m_view)
        m_view->OnPageList(SceneIndexOfCommand(id));
    return true;
}

bool ViewCommandHandler::OnUpdatePage(EnablementParms& parms)
{
    // The row starts out disabled and unchecked, so both early returns below leave it that way
    // without touching its text.
    parms.enabled = false;
    parms.checked = false;
    if (!m_view || !m_view->GetDocument())
        return true;
    bool checked = false;
    CString name;
    const int index = SceneIndexOfCommand(parms.commandID);
    // Index 0 takes the overload that is given a menu to fill; any other index, say 3, asks only
    // for that one scene's name and check mark.
    if (index == 0) {
        kestopro::Application* app = kestopro::Application::Get();
        std::shared_ptr<orrin::uisupport::Menu> menu = app ? app->GetGotoMenu() : nullptr;
        // Without the application's menu a scratch one of the fixed items
        // gives the first page's name all the same.
        if (!menu || menu->GetItemCount() < kGotoMenuFixedItems) {
            // A menu shorter than the fixed items is replaced too, not just a null one. The shared
            // pointer keeps the scratch menu alive through the call that gets its raw pointer.
            menu = std::make_shared<orrin::uisupport::Menu>(u"", u"");
            for (int i = 0; i < kGotoMenuFixedItems; ++i)
                menu->AppendItem(u"", 0);
        }
        m_view->OnUpdatePageList(menu.get(), mSceneRangeStart, checked, name);
    } else {
        m_view->OnUpdatePageList(index, checked, name);
    }
    // An empty name means that the view reported no scene for this command, so the row stays
    // disabled.
    if (name.IsEmpty())
        return true;
    parms.enabled = true;
    parms.checked = checked;
    parms.itemText = name.Str();
    return true;
}

bool ViewCommandHandler::OnGotoNextTab()
{
    // Unlike the scene commands, the tab commands pass on the workspace's own result instead of a
    // fixed true.
    return pellowhost::PellowWorkspaceUtil::SelectNextTab();
}

bool ViewCommandHandler::OnGotoPrevTab()
{
    return pellowhost::PellowWorkspaceUtil::SelectPrevTab();
}

bool ViewCommandHandler::OnUpdateGotoNextTab(EnablementParms& parms)
{
    return PagesRowEnable(parms, pellowhost::PellowWorkspaceUtil::CanSelectOtherTab());
}

bool ViewCommandHandler::OnUpdateGotoPrevTab(EnablementParms& parms)
{
    // One test serves both directions, so the two tab rows are enabled and disabled together.
    return OnUpdateGotoNextTab(parms);
}
