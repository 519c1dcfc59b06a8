#include "UnitTests/UndoTest.h"

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeStyle.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "SketchView/SketchView.h"
#include "SketchView/SymbolDialogs.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "mivrel/Exceptions.h"
#include "selftest/harness/FileCompare.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"

#include <string>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;

namespace {

// Colour manager bits: the fill, the stroke colour and the stroke style.
constexpr unsigned kUndoColorSettings = 7;
constexpr int kUndoOvalStepKind = 256;
constexpr int kUndoOvalEdit = 152;
constexpr int kUndoConvertEdit = 228;

// Steps back (or forward with `redo`), publishes the document beside the
// expected movie and compares the two byte for byte; the published movie
// goes after a pass.
void UndoAndCheckSwf(CSketchView* view, CSketchDoc* sketchDoc, Dir dir, const char* expectedName, bool redo)
{
    const File expected(dir, revozodod::utility::UTF8to16(expectedName));
    const File compSwfFile(dir, expected.GetTitle() + u"Comp.swf");
    UTF8String message;
    if (redo) {
        view->HandleEditRedo();
        message = "on redo ";
    } else {
        view->HandleEditUndo();
        message = "on undo ";
    }
    const UTF8String publishing = message + " publishing " + UTF16to8(compSwfFile.GetName());
    if (compSwfFile.Exists())
        compSwfFile.Delete();
    KS_UNITTEST_ASSERT_MSG(KestoUnitTests::compileKSA(sketchDoc, compSwfFile), publishing);
    AssertBinaryFileContentsEqual(expected, compSwfFile, message);
    compSwfFile.Delete();
}

// The symbol dialog's answer while the case converts the oval: the model
// it was given, applied.
class ScopedSymbolModel {
public:
    explicit ScopedSymbolModel(tarvel::model::SymbolPropertiesModel& model)
        : m_previous(tarvel::dialogs::SetCreateSymbolDialog(
              [&model](CSketchView*, bool, TLibraryItemID& folder) -> CDocumentPage* {
                  folder = model.folderID;
                  return model.ValidateAndApply() ? model.GetPage() : nullptr;
              }))
    {
    }
    ~ScopedSymbolModel() { tarvel::dialogs::SetCreateSymbolDialog(std::move(m_previous)); }
    ScopedSymbolModel(const ScopedSymbolModel&) = delete;
    ScopedSymbolModel& operator=(const ScopedSymbolModel&) = delete;

private:
    tarvel::dialogs::CreateSymbolDialog m_previous;
};

} // namespace

nubraunittesting::Test* UndoTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<UndoTest>("scale9", &UndoTest::Scale9));
    return suite;
}

void UndoTest::Scale9(const TestContext&)
{
    const Dir dir = GetTestDir("undo");
    // The drawing settings in force now are in force again when the case
    // ends, also by a failure.
    CColorManager::AutoRestoreSettings restoreColors(&theColorManager, kUndoColorSettings);
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app);
    app->OpenDocument(nullptr, false);
    auto* doc = dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument());
    KS_UNITTEST_ASSERT(doc);
    AutoCloseDocument closer(doc);
    CSketchDoc* sketchDoc = doc->GetSketchDoc();
    KS_UNITTEST_ASSERT(sketchDoc);
    sketchDoc->WritePublishProfileInt(u"Vector", u"IncludeXMP", 0);
    sketchDoc->WritePublishProfileInt(u"Vector", u"Version", 11);
    CSketchView* view = app->GetActiveSketchView();
    KS_UNITTEST_ASSERT(view);

    // Opaque blue fill, opaque black hairline stroke with round caps and joins.
    const CHSL unknownHSL{CColorDef::hslUnknown, CColorDef::hslUnknown, CColorDef::hslUnknown};
    SRGB blue;
    blue.all = 0xFF0000FF;
    SRGB black;
    black.all = 0xFF000000;
    theColorManager.SetFillColor(false, CColorDef(blue, unknownHSL), false);
    theColorManager.SetStrokeColor(false, CColorDef(black, unknownHSL), false);
    SHAPE_LINE style{};
    style.thickness = 1;
    style.capType = 1;
    style.joinType = 1;
    style.miterLimit = 0x300;
    theColorManager.SetStrokeStyle(style, false, false);

    // The oval, 100 by 100 pixels, as one step.
    {
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(kUndoOvalStepKind, TransactionDescriptor(kUndoOvalEdit));
        try {
            SRECT rect;
            RectSet(0, 0, 2000, 2000, &rect);
            DragGestureOvalTool::CreateOval(view, CKestoToolManager::GetInstance()->Pencil(), rect, false, false);
            view->SelectAll(true, false, true, nullptr, false);
        } catch (CException* e) {
            block.AbortTransaction(e);
        }
        block.EndTransaction();
    }

    // A movie clip symbol of it with 9-slice scaling.
    CDocumentPage* libSym = nullptr;
    {
        tarvel::model::SymbolPropertiesModel model(view, tarvel::model::SymbolPropertiesModel::kConvert, kNoParentID);
        model.UpdateSymbolType(tarvel::model::SymbolPropertiesModel::kMovieClipIndex);
        model.pendingName = u"Scale9UndoTestMC";
        model.scale9 = true;
        ScopedSymbolModel answer(model);
        // The stage's step and the symbol's are one step of the history.
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(kUndoOvalStepKind, TransactionDescriptor(kUndoConvertEdit));
        libSym = view->DoSymbolCreate(kNoParentID, true);
        block.EndTransaction();
    }
    KS_UNITTEST_ASSERT(libSym);

    // Scaled by 4 across and 2 down, as one step.
    MATRIX matrix;
    MatrixIdentity(&matrix);
    MatrixScale(&matrix, 0x40000, 0x20000);
    view->TransformSelection(&matrix, false, false, false, false, true);

    // 9-slice scaling off, as one step.
    {
        CString name;
        libSym->GetNameForLibrary(name);
        tarvel::model::SymbolPropertiesModel properties(sketchDoc, libSym,
                                                        tarvel::model::SymbolPropertiesModel::kProperties, name);
        properties.scale9 = false;
        properties.ValidateAndApply();
    }

    UndoAndCheckSwf(view, sketchDoc, dir, "slice9Undo_scaled.swf", false);
    UndoAndCheckSwf(view, sketchDoc, dir, "slice9Undo_symbol.swf", false);
    UndoAndCheckSwf(view, sketchDoc, dir, "slice9Undo_oval.swf", false);
    UndoAndCheckSwf(view, sketchDoc, dir, "slice9Undo_symbol.swf", true);
    UndoAndCheckSwf(view, sketchDoc, dir, "slice9Undo_scaled.swf", true);
    UndoAndCheckSwf(view, sketchDoc, dir, "slice9Undo_turnedoff.swf", true);
}

} // namespace KestoUnitTests
