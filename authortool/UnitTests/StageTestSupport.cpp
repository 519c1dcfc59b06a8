/*
 * Puts a suite's active document under a closing guard and hands back its stage view, or opens a
 * new document for a suite to work on.
 */
#include "UnitTests/StageTestSupport.h"

#include "shell/App.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace KestoUnitTests {

namespace {
constexpr pellowhost::ITabType kStageDocumentTab = 1025;
} // namespace

CSketchView* BindActiveStage(std::unique_ptr<AutoCloseDocument>& closer, ActiveDocumentKind kind)
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    kestopro::BaseDocument* doc =
        kind == ActiveDocumentKind::Drawing ? app->GetActiveKsDocument() : app->GetActiveDocument();
    KS_UNITTEST_ASSERT(doc != NULL);
    // The guard takes the document before the remaining checks, so a missing workspace, tab or
    // view still leaves its closing to the caller's `closer`.
    closer = std::make_unique<AutoCloseDocument>(doc);
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    pellowhost::PanelRef tabPanel = pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, kStageDocumentTab);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    CSketchView* view = app->GetActiveSketchView();
    KS_UNITTEST_ASSERT(view != NULL);
    return view;
}

void OpenNewDrawingDocument()
{
    // With no app this does nothing, where BindActiveStage would fail an assertion.
    if (kestopro::App* app = kestopro::App::GetApp())
        app->OpenDocument(nullptr, false);
}

} // namespace KestoUnitTests
