/*
 * Runs editing commands on stage objects of small media documents and checks the result through
 * the selection. A case opens its document through the application, takes the active stage view,
 * issues a command on that view and compares the number or kind of selected objects before and
 * after. The selection is thus both the input of a command and its measured output, so the order
 * of the calls matters. The symbol case measures time instead.
 */
#include "UnitTests/PicObjModificationTest.h"

#include "UnitTests/EditingTestSupport.h"

#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchView/SketchView.h"
#include "StageCommands/ViewCommandHandler.h"
#include "selftest/harness/KestoUnitTests.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

#include <chrono>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

constexpr const char* kPicObjMediaFolder = "PicObjModification";
constexpr pellowhost::ITabType kPicObjDocumentTab = 1025;

// Opens the media document; the caller closes it.
kestopro::BaseDocument* OpenPicObjDocument(const TestContext& ctx, const char* name)
{
    // The document is fetched from the application afterwards, so this relies on the opened file
    // having become the active document. Without an application the result is null, which the
    // callers check.
    OpenFile(ctx, name, kPicObjMediaFolder);
    kestopro::App* app = kestopro::App::GetApp();
    return app ? app->GetActiveDocument() : nullptr;
}

CSketchView* PicObjStageView()
{
    kestopro::App* app = kestopro::App::GetApp();
    return app ? app->GetActiveSketchView() : nullptr;
}

void SelectAllOnStage()
{
    RunViewCommand(u"Edit.SelectAll", &ViewCommandHandler::OnEditSelectAll);
}

} // namespace

nubraunittesting::Test* PicObjModificationTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    // The name in quotes is separate from the method's name: "GroupUngroup" runs GroupUngroupTest.
    suite->AddTest(new TestCase<PicObjModificationTest>("GroupUngroup", &PicObjModificationTest::GroupUngroupTest));
    suite->AddTest(new TestCase<PicObjModificationTest>("SymbolEditing", &PicObjModificationTest::SymbolEditing));
    suite->AddTest(new TestCase<PicObjModificationTest>("ExportAsBitmap", &PicObjModificationTest::ExportAsBitmap));
    suite->AddTest(new TestCase<PicObjModificationTest>("ConvertToBitmap", &PicObjModificationTest::ConvertToBitmap));
    return suite;
}

void PicObjModificationTest::GroupUngroupTest(const TestContext& ctx)
{
    kestopro::BaseDocument* doc = OpenPicObjDocument(ctx, "GroupUngroup.ksa");
    KS_UNITTEST_ASSERT(doc != NULL);
    // Declared ahead of the later checks, so the document is handed to the closer before any of
    // them can end the case.
    AutoCloseDocument closer(doc);
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    pellowhost::PanelRef tabPanel = pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, kPicObjDocumentTab);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    CSketchView* view = PicObjStageView();
    KS_UNITTEST_ASSERT(view != NULL);

    // The counts go 4, 1, 4: the media document must hold exactly four selectable objects,
    // grouping leaves the group as the sole selection, and ungrouping selects the four members
    // again.
    SelectAllOnStage();
    KS_UNITTEST_ASSERT(view->CountSelectedObjects() == 4);
    view->OnGroup();
    KS_UNITTEST_ASSERT(view->CountSelectedObjects() == 1);
    CPicObj* topObj = view->GetSingleSelectedObject(true);
    KS_UNITTEST_ASSERT(topObj != NULL);
    KS_UNITTEST_ASSERT(((CPicShape*)topObj)->IsGroup());
    view->OnUngroup();
    KS_UNITTEST_ASSERT(view->CountSelectedObjects() == 4);
}

void PicObjModificationTest::SymbolEditing(const TestContext& ctx)
{
    kestopro::BaseDocument* doc = OpenPicObjDocument(ctx, "NestedSelectAll.ksa");
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument closer(doc);
    // The clock starts after the document is open, so loading is not part of the reported time.
    const auto start = std::chrono::steady_clock::now();
    CSketchView* view = PicObjStageView();
    // Three rounds of select all and enter, then one more select all below: with symbols nested
    // three deep, that is four selections, the last one on the contents of the innermost symbol.
    for (int level = 0; level < 3; ++level) {
        SelectAllOnStage();
        if (view) {
            CPicObj* selected = view->GetSingleSelectedObject(true);
            // The type check guards the cast below. A round whose selection is not a single symbol
            // instance enters nothing and stays at its level.
            if (selected && selected->IsPicSymbol())
                view->EditSymbolInPlace(static_cast<CPicSymbol*>(selected));
        }
    }
    SelectAllOnStage();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    DisplayMessageInConsoleWithElapsedTime(ctx, elapsed, u"Time to drill into symbol and select all: ");
}

void PicObjModificationTest::ExportAsBitmap(const TestContext& ctx)
{
    kestopro::BaseDocument* doc = OpenPicObjDocument(ctx, "exportAsBitmap.ksa");
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument closer(doc);
    CSketchView* view = PicObjStageView();
    KS_UNITTEST_ASSERT(view != NULL);
    // The selection the document was saved with.
    KS_UNITTEST_ASSERT(view->CountSelectedObjects() == 1);
    CPicObj* selected = view->GetSingleSelectedObject(true);
    // With no selected object or no graphic effect on it, the pointer is null and the block is
    // skipped.
    if (GraphicEffectInstance* pGE = selected ? selected->GetGraphicEffect() : nullptr) {
        pGE->SetBitmapMode(2);
        KS_UNITTEST_ASSERT(pGE->GetExportAsBitmap());
    }
}

void PicObjModificationTest::ConvertToBitmap(const TestContext& ctx)
{
    kestopro::BaseDocument* doc = OpenPicObjDocument(ctx, "convertToBitmap.ksa");
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument closer(doc);
    CSketchView* view = PicObjStageView();
    KS_UNITTEST_ASSERT(view != NULL);
    KS_UNITTEST_ASSERT(view->CountSelectedObjects() == 2);
    // The two selected objects must be replaced by one, which is left selected: the count goes
    // from 2 to 1.
    view->OnConvertSelectionToBitmap();
    KS_UNITTEST_ASSERT(view->CountSelectedObjects() == 1);
}

} // namespace KestoUnitTests
