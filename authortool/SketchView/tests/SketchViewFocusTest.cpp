// Tab and Shift+Tab among the stage's objects, and the symbols in library
// name order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SketchView/FocusManager.h"
#include "AppFramework/SketchDoc.h"
#include "DrawingTools/Tool.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "MotionPathStage.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

struct FocusScene {
    StageDocument d;
    TestSketchView view;
    explicit FocusScene(int layers)
    {
        for (int i = 0; i < layers; ++i)
            d.AddLayer({1});
        Layer(0)->SetCurrent();
        view.SetPage(&d.scene);
        SetActiveSketchView(&view);
    }
    ~FocusScene() { SetActiveSketchView(nullptr); }
    CPicLayer* Layer(int index) { return d.content->GetLayerFromIndex(index); }
    // A drawing object on the layer's keyframe, in front of the others.
    CPicObj* Box(int layer, int32_t x) { return AddDrawingBox(Layer(layer)->FindFrame(0), SRECT{x, x + 400, 0, 400}); }
    std::vector<CPicObj*> Selected()
    {
        std::vector<CPicObj*> out;
        for (int i = 0; Layer(i); ++i)
            for (CPicObj* o = Layer(i)->FindFrame(0) ? Layer(i)->FindFrame(0)->GetFirstChild() : nullptr; o;
                 o = o->GetNext())
                if (o->IsSelected())
                    out.push_back(o);
        return out;
    }
    std::vector<int> Steps()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        std::vector<int> types;
        for (const TransactionDescriptor& t : undo)
            types.push_back(t.GetEditType());
        return types;
    }
    void Tab(bool forward)
    {
        FocusManager focus;
        focus.OnSelectStageObject(forward);
    }
};

// From nothing selected Tab takes the back-most object of the active
// layer's keyframe and Shift+Tab the front-most; each is one "Change
// Selection" step and walks on from there.
TEST(SketchViewFocus, TabWalksBackToFrontAndShiftTabFrontToBack)
{
    FocusScene s(1);
    CPicObj* back = s.Box(0, 0);
    CPicObj* middle = s.Box(0, 1000);
    CPicObj* front = s.Box(0, 2000);
    s.Tab(true);
    EXPECT_EQ(s.Selected(), std::vector<CPicObj*>{back});
    EXPECT_EQ(s.Steps(), std::vector<int>{12});
    s.Tab(true);
    EXPECT_EQ(s.Selected(), std::vector<CPicObj*>{middle});
    s.Tab(true);
    s.Tab(true);
    // Past the front-most object of the only layer it wraps around.
    EXPECT_EQ(s.Selected(), std::vector<CPicObj*>{back});
    back->Select(false, true);
    s.Tab(false);
    EXPECT_EQ(s.Selected(), std::vector<CPicObj*>{front});
    s.Tab(false);
    EXPECT_EQ(s.Selected(), std::vector<CPicObj*>{middle});
    EXPECT_EQ(s.Steps().size(), 6u);
    s.d.doc.Undo();
    EXPECT_EQ(s.Selected(), std::vector<CPicObj*>{front});
}

// From the front-most object of a layer Tab goes on to the back-most one of
// the next layer that may take part; locked, hidden and folder layers and
// layers without objects at the frame are passed over, also from an empty
// active frame.
TEST(SketchViewFocus, TabGoesOnToTheNextLayerThatTakesPart)
{
    struct Case {
        const char* name;
        int skipped;  // what layer 1 is made
    } const cases[] = {{"locked", 0}, {"hidden", 1}, {"folder", 2}, {"empty", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusScene s(4);
        CPicObj* first = s.Box(0, 0);
        if (c.skipped < 2)
            s.Box(1, 0);
        if (c.skipped == 0)
            s.Layer(1)->SetLocked(true, false);
        else if (c.skipped == 1)
            s.Layer(1)->SetHidden(true, false);
        else if (c.skipped == 2)
            s.Layer(1)->SetFolder();
        CPicObj* back = s.Box(3, 0);
        s.Box(3, 1000);
        first->Select(true, true);
        s.Tab(true);
        EXPECT_EQ(s.Selected(), std::vector<CPicObj*>{back});
        // Backward from there: the front-most object of the layer before,
        // over the same skipped layer.
        s.Tab(false);
        EXPECT_EQ(s.Selected(), std::vector<CPicObj*>{first});
    }
    // An empty active frame: the walk finds the next layer with objects.
    FocusScene empty(3);
    CPicObj* found = empty.Box(2, 500);
    empty.Tab(true);
    EXPECT_EQ(empty.Selected(), std::vector<CPicObj*>{found});
}

// Without an active view, or without any object, Tab changes nothing and
// records no step.
TEST(SketchViewFocus, NothingToWalkRecordsNoStep)
{
    FocusScene s(2);
    s.Tab(true);
    EXPECT_TRUE(s.Steps().empty());
    s.Box(0, 0);
    SetActiveSketchView(nullptr);
    s.Tab(true);
    EXPECT_TRUE(s.Selected().empty());
    EXPECT_TRUE(s.Steps().empty());
    SetActiveSketchView(&s.view);
    FocusManager off;
    off.SetEnabled(false);
    off.OnSelectStageObject(true);
    EXPECT_TRUE(s.Selected().empty());
}

// The symbols in the library's sorted order (symbol pages keep the
// document's order there): first, last, before and after; a page off the
// list has no next one and the last one before it.
TEST(SketchViewFocus, SymbolsFollowTheLibrarysSortedOrder)
{
    FocusScene s(1);
    EXPECT_EQ(s.view.GetLexicallyFirstSymbol(), nullptr);
    EXPECT_EQ(s.view.GetLexicallyLastSymbol(), nullptr);
    std::vector<CDocumentPage*> made;
    for (const char16_t* name : {u"Cloud", u"Ant", u"Bee"}) {
        auto* symbol = new CDocumentPage(&s.d.doc);
        symbol->Create(&s.d.doc, true);
        symbol->SetSymbolType(1);
        symbol->SetLabel(name);
        s.d.doc.AddSymbol(symbol, made.empty() ? nullptr : made.back(), false);
        made.push_back(symbol);
    }
    std::vector<CDocumentPage*> walked;
    for (CDocumentPage* p = s.view.GetLexicallyFirstSymbol(); p && walked.size() < 5; p = s.view.GetLexicallyNextSymbol(p))
        walked.push_back(p);
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_EQ(s.view.GetLexicallyLastSymbol(), walked[2]);
    EXPECT_EQ(s.view.GetLexicallylPreviousSymbol(walked[2]), walked[1]);
    EXPECT_EQ(s.view.GetLexicallylPreviousSymbol(walked[0]), nullptr);
    EXPECT_EQ(s.view.GetLexicallylPreviousSymbol(&s.d.scene), walked[2]);
    EXPECT_EQ(s.view.GetLexicallyNextSymbol(&s.d.scene), nullptr);
    std::vector<CDocumentPage*> documentOrder;
    for (CDocumentPage* p = s.d.doc.GetFirstSymbol(); p; p = p->GetNextPage())
        documentOrder.push_back(p);
    EXPECT_EQ(walked, documentOrder);

    // While a symbol is edited the page keys step through them in that
    // order; at the ends the symbol stays.
    s.view.SetPage(walked[1], 0, 0, -1);
    const struct {
        const char* name;
        void (CSketchView::*key)();
        CDocumentPage* shown;
    } steps[] = {
        {"Page Down", &CSketchView::OnPageNext, walked[2]},
        {"Page Down on the last", &CSketchView::OnPageNext, walked[2]},
        {"Home", &CSketchView::OnPageFirst, walked[0]},
        {"Page Up on the first", &CSketchView::OnPagePrevious, walked[0]},
        {"End", &CSketchView::OnPageLast, walked[2]},
        {"Page Up", &CSketchView::OnPagePrevious, walked[1]},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        (s.view.*step.key)();
        EXPECT_EQ(s.view.GetPage(), step.shown);
    }
}

// In a motion tween's keyframe the path is a stop of the walk: Tab goes
// from the tweened object to its path and on round to the object; Shift+Tab
// takes the path first and goes from it to the back-most object. Each key
// leaves one of the two selected, as one "Change Selection" step; a path's
// selection alone records nothing to undo (the path keeps no undo state),
// so selecting just the path from nothing leaves no step.
TEST(SketchViewFocus, TabStopsAtAMotionTweensPath)
{
    enum class FocusPick { kNone, kObject, kPath };
    struct Case {
        FocusPick from;
        bool forward;
        FocusPick to;
        size_t steps;
    };
    const Case cases[] = {
        {FocusPick::kNone, true, FocusPick::kObject, 1},  {FocusPick::kNone, false, FocusPick::kPath, 0},
        {FocusPick::kObject, true, FocusPick::kPath, 1},  {FocusPick::kObject, false, FocusPick::kPath, 1},
        {FocusPick::kPath, true, FocusPick::kObject, 1},  {FocusPick::kPath, false, FocusPick::kObject, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.from) << (c.forward ? " Tab" : " Shift+Tab"));
        MotionPathStage s;
        ASSERT_TRUE(s.created);
        CMotionPathShape* path = s.key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        SetActiveSketchView(&s.view);
        s.view.SelectAll(false, false, true, nullptr, false);
        if (c.from == FocusPick::kObject)
            s.clip->Select(true, false);
        if (c.from == FocusPick::kPath)
            path->Select(true, false);
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        s.d.doc.GetUndoDescriptors(undo, redo, out);
        const size_t before = undo.size();

        FocusManager focus;
        focus.OnSelectStageObject(c.forward);
        SetActiveSketchView(nullptr);

        EXPECT_EQ(s.clip->IsSelected(), c.to == FocusPick::kObject);
        EXPECT_EQ(path->IsSelected(), c.to == FocusPick::kPath);
        s.d.doc.GetUndoDescriptors(undo, redo, out);
        ASSERT_EQ(undo.size(), before + c.steps);
        if (c.steps) {
            EXPECT_EQ(undo.back().GetEditType(), 12);
        }
    }
}

} // namespace
