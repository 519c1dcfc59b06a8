// Editing and duplicating symbols from the stage: the runtime-sharing
// question, in-place editing of a degenerate instance, Edit Symbols and its
// way back, and Duplicate Symbol.
#include <gtest/gtest.h>

#include <utility>

#include "AppFramework/SketchDoc.h"
#include "SketchView/standin/StageAlerts.h"
#include "SketchView/SymbolEditing.h"
#include "DrawingTools/Tool.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

struct SymbolEditScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
    SymbolEditScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        auto* box = new CPicShape(false);
        frame->AddChild(box, CPicObj::kLast);
        AddFilledRect(box, SRECT{0, 400, 0, 400}, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        CString name(u"Ball");
        symbol = view.DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr);
        // The box was the sole object on the frame, so after the conversion its place is taken by
        // the instance. The member may stay null, which is why the tests assert it before use.
        instance = frame->GetFirstChild() ? frame->GetFirstChild()->GetCPicSymbolPtr() : nullptr;
    }
    // Most of these tests leave the view on the symbol, so it is moved back to the scene before
    // the members go away.
    ~SymbolEditScene() { view.SetPage(&d.scene); }
};

TEST(SketchViewSymbolEdit, AnImportedSymbolIsEditedOnlyAfterTheUserGivesUpTheImport)
{
    // The answer changes what the symbol is, so each one gets a scene of its own.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        SymbolEditScene s;
        ASSERT_NE(nullptr, s.symbol);
        CLinkageProps* linkage = s.symbol->GetLinkageProps();
        linkage->SetLinkageType(CLinkageProps::kImported);
        linkage->SetURL(CString(u"shared.swf"), false);
        linkage->SetIdentifier(CString(u"Ball"));
        // Cleared after the linkage has been set up, so that a modified document below can be
        // traced to the answer alone.
        s.d.doc.SetModifiedFlag(false, false);
        stagealerts::RecordingAlerts alerts;
        alerts.yes = yes;
        // The result says whether editing may go on. Yes breaks the link: the import flag and the
        // URL are gone and the document counts as changed. No leaves the three as they were.
        EXPECT_EQ(yes, symbolediting::CheckEditImportedAsset(s.symbol));
        ASSERT_EQ(1u, alerts.calls.size());
        // Finding the text at position 0 checks how the question begins and leaves its remaining
        // wording open.
        EXPECT_EQ(0u, alerts.calls[0].find("question This symbol is imported from a Runtime Shared Library."));
        EXPECT_EQ(!yes, linkage->IsImported());
        EXPECT_EQ(yes, linkage->StoredURL().IsEmpty());
        EXPECT_EQ(yes, s.d.doc.IsModified());
        // Once given up, no more questions; kept, it is asked again.
        EXPECT_EQ(yes, symbolediting::CheckEditImportedAsset(s.symbol));
        // The alerts add up over both calls. After yes the symbol is no longer imported and the
        // second call asks nothing, so one remains; after no the second call asks again, which
        // makes two.
        EXPECT_EQ(yes ? 1u : 2u, alerts.calls.size());
    }
}

TEST(SketchViewSymbolEdit, InPlaceOnAnInstanceWithoutWidthOpensTheSymbolInSymbolMode)
{
    SymbolEditScene s;
    ASSERT_NE(nullptr, s.instance);
    MATRIX flat;
    MatrixIdentity(&flat);
    // With a at zero the instance has no width and its matrix no inverse, so stage positions
    // cannot be mapped back into the symbol. The view therefore falls back to symbol mode, as if
    // the symbol had been opened on its own.
    flat.a = 0;
    s.instance->SetMatrix(&flat);
    s.view.EditSymbolInPlace(s.instance);
    EXPECT_EQ(s.symbol, s.view.GetPage());
    EXPECT_TRUE(s.view.IsSymbolMode());
}

TEST(SketchViewSymbolEdit, EditSymbolsGoesInAndBackKeepingAnUnmodifiedDocumentUnmodified)
{
    SymbolEditScene s;
    ASSERT_NE(nullptr, s.instance);
    s.instance->Select(true, true);
    ASSERT_TRUE(s.view.CanEditSymbols());
    // The same command goes both ways: on the scene it opens the symbol of the selected instance,
    // and in symbol mode it returns to the scene.
    s.view.OnSymbolEdit();
    EXPECT_EQ(s.symbol, s.view.GetPage());
    EXPECT_TRUE(s.view.IsSymbolMode());
    // The flag is cleared between the two calls, so what is tested is that the way back does not
    // mark the document.
    s.d.doc.SetModifiedFlag(false, false);
    s.view.OnSymbolEdit();
    EXPECT_EQ(&s.d.scene, s.view.GetPage());
    EXPECT_FALSE(s.view.IsSymbolMode());
    EXPECT_FALSE(s.d.doc.IsModified());
}

TEST(SketchViewSymbolEdit, EditInNewWindowShowsTheSymbolInANewViewAsOneStep)
{
    SymbolEditScene s;
    ASSERT_NE(nullptr, s.instance);
    s.instance->Select(true, true);
    ASSERT_TRUE(s.view.CanEditSymbolNewWindow());
    TestSketchView other;
    // The exchange installs the opener and hands back the former one in a single step. The new one
    // returns a view that lives in this test, so it has to be replaced again straight after the
    // command.
    auto previous = std::exchange(CSketchView::openNewWindow, [&](CSketchDoc*) -> CSketchView* { return &other; });
    s.view.OnSymbolEditNewWindow();
    CSketchView::openNewWindow = previous;
    EXPECT_EQ(s.symbol, other.GetPage());
    // The symbol opens in the other view while the first stays on the scene, yet the undo step is
    // found in the first view.
    EXPECT_EQ(&s.d.scene, s.view.GetPage());
    CString undo;
    ASSERT_TRUE(s.view.CanEditUndo(undo));
    EXPECT_EQ("Undo Enter Edit Mode", undo.ToUtf8());
    // The scene's destructor resets its own view and knows nothing of this one, so it is taken off
    // the symbol by hand.
    other.SetPage(&s.d.scene);
}

TEST(SketchViewSymbolEdit, DuplicateSymbolMakesTheInstanceShowTheCopy)
{
    SymbolEditScene s;
    ASSERT_NE(nullptr, s.instance);
    // A second instance of the same symbol that is not selected. It must keep the original, which
    // shows that the copy is given to the selected instance and not to the symbol's instances at
    // large.
    auto* other = new CPicSymbol;
    other->Attach(s.symbol);
    s.frame->AddChild(other, CPicObj::kLast);
    s.instance->Select(true, true);
    ASSERT_TRUE(s.view.CanDuplicateSymbol());
    CString proposed;
    // The prompt stands in for the name dialog: it notes the name it is offered and answers with
    // another, so the copy's name proves that the answer was used and not the proposal.
    auto previous = CSketchView::SetSymbolNamePrompt([&](const TVectorOfLibraryItems&, const TLibraryItemID&, const CString& name) {
        proposed = name;
        return CString(u"Ball 2");
    });
    CDocumentPage* copy = s.view.OnSymDupe();
    CSketchView::SetSymbolNamePrompt(previous);
    ASSERT_NE(nullptr, copy);
    EXPECT_FALSE(proposed.IsEmpty());
    EXPECT_EQ("Ball 2", copy->GetName().ToUtf8());
    EXPECT_EQ(copy, s.instance->GetLibraryPage());
    EXPECT_EQ(s.symbol, other->GetLibraryPage());

    // An empty answer counts as cancelling, so no copy is made. Despite its name, the variable
    // holds the former prompt, which is put back two lines on.
    auto cancel = CSketchView::SetSymbolNamePrompt([](const TVectorOfLibraryItems&, const TLibraryItemID&, const CString&) { return CString(); });
    EXPECT_EQ(nullptr, s.view.OnSymDupe());
    CSketchView::SetSymbolNamePrompt(cancel);
    EXPECT_EQ(copy, s.instance->GetLibraryPage());
}

// EditSymbol marks the symbol as opened and its cached effect bitmaps as
// to be made again, and opens it at its edit frame: a symbol that is not a
// graphic at the active view's (its component's edit frame less one when
// that is set), a graphic at its own edit frame less one; a new window
// gets the marks only.
TEST(SketchViewSymbolEdit, EditSymbolOpensAtTheEditFrameAndMarksThePage)
{
    struct Case {
        const char* name;
        int type;
        int ownEditFrame;
        int viewEditFrame;
        bool newWindow;
        // The symbol's own edit frame counts from one and zero means not set, so 5 shows frame 4
        // and 3 shows frame 2. The view's frame counts from zero and is used as it is: 6 shows
        // frame 6.
        int shownFrame;  // -1: the view stays on the scene
    } cases[] = {
        {"a clip at the view's frame", CDocumentPage::kMovieClip, 0, 6, false, 6},
        {"a clip with its own edit frame", CDocumentPage::kMovieClip, 5, 6, false, 4},
        {"a graphic at its own edit frame", CDocumentPage::kGraphic, 3, 6, false, 2},
        {"a new window", CDocumentPage::kMovieClip, 0, 6, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolEditScene s;
        ASSERT_NE(nullptr, s.symbol);
        // Ten frames, 0 to 9, make room for the frames the cases expect. In a symbol of one frame
        // the view would be held at frame 0 and the cases could not be told apart.
        s.symbol->DefaultLayer()->SetDuration(10);
        // An instance inside the symbol caches its effects as a bitmap.
        CString innerName(u"Inner");
        CDocumentPage* inner = s.view.CreateNewSymbolNoDialog(2, innerName, 0, kNoParentID);
        ASSERT_NE(inner, nullptr);
        auto* nested = new CPicSymbol(false);
        nested->Attach(inner);
        s.symbol->DefaultLayer()->AddChild(nested, CPicObj::kLast);
        ASSERT_NE(nested->GetGraphicEffect(), nullptr);
        // The mark is cleared first, so finding it set afterwards shows that EditSymbol made it.
        nested->GetGraphicEffect()->SetEffectBitmapDirty(false);
        // The scene created the symbol as a graphic, so the clip cases need the type changed
        // before it is opened.
        s.symbol->SetSymbolType(c.type);
        s.symbol->SetEditFrame(c.ownEditFrame);
        // This overload stores a frame for one view, beside the symbol's own edit frame set on the
        // line before.
        s.symbol->SetEditFrame(&s.view, c.viewEditFrame);
        // The active view is shared beyond this test, so it is set for the call alone and cleared
        // before the checks, where a failing ASSERT could leave early.
        SetActiveSketchView(&s.view);
        symbolediting::EditSymbol(s.symbol, c.newWindow, 0, false, 0, &s.view);
        SetActiveSketchView(nullptr);
        EXPECT_TRUE(s.symbol->WasOpenedForEditing());
        EXPECT_TRUE(nested->GetGraphicEffect()->IsEffectBitmapDirty());
        // For a new window the marks above still count, but this view must not have left the
        // scene, so there is no frame to compare.
        if (c.shownFrame < 0) {
            EXPECT_EQ(&s.d.scene, s.view.GetPage());
            continue;
        }
        EXPECT_EQ(s.symbol, s.view.GetPage());
        EXPECT_EQ(c.shownFrame, s.view.ActiveFrame());
    }
}

// An instance whose double click edits it (a component's) is no way into
// its symbol: Edit Symbols needs another instance, and the single selected
// symbol is none.
TEST(SketchViewSymbolEdit, AnInstanceThatEditsItselfOnADoubleClickOpensNoSymbol)
{
    SymbolEditScene s;
    ASSERT_NE(nullptr, s.instance);
    s.instance->Select(true, true);
    EXPECT_TRUE(s.view.CanEditSymbols());
    EXPECT_EQ(s.view.GetSingleSelectedSymbol(), s.instance);
    s.instance->SetDoubleClickEdit(true);
    EXPECT_FALSE(s.view.CanEditSymbols());
    EXPECT_EQ(s.view.GetSingleSelectedSymbol(), nullptr);
    // The test never selects this instance. Its being on the frame is enough for Edit Symbols, as
    // the command needs some instance that leads into a symbol.
    auto* other = new CPicSymbol;
    other->Attach(s.symbol);
    s.frame->AddChild(other, CPicObj::kLast);
    EXPECT_TRUE(s.view.CanEditSymbols());
}

// A live button tracked under the mouse shows its up state again when the
// view enters a symbol in place.
TEST(SketchViewSymbolEdit, EnteringASymbolInPlaceLetsTheTrackedButtonUp)
{
    SymbolEditScene s;
    ASSERT_NE(nullptr, s.instance);
    CString name(u"Go");
    CDocumentPage* go = s.view.CreateNewSymbolNoDialog(CDocumentPage::kButton, name, 0, kNoParentID);
    ASSERT_NE(go, nullptr);
    auto* button = new CPicSymbol;
    button->Attach(go);
    // The instance has a behaviour of its own, and it is set to button so that it answers the
    // mouse like one.
    button->SetBehavior(CDocumentPage::kButton);
    s.frame->AddChild(button, CPicObj::kLast);
    s.view.OnViewButtonsActive();
    ASSERT_TRUE(s.view.ButtonsActive());
    ASSERT_TRUE(s.view.HandleHitButtonOnMouseOver(button));
    // State 1 is the button under the mouse and 0 its up state. Asserting 1 first keeps the later
    // check from passing on a button that was never tracked.
    ASSERT_EQ(button->GetButtonState(), 1);
    s.view.EditSymbolInPlace(s.instance);
    EXPECT_EQ(s.symbol, s.view.GetPage());
    EXPECT_EQ(button->GetButtonState(), 0);
    s.view.OnViewButtonsActive();
}

} // namespace
