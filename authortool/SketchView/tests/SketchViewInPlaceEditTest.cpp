// Entering and leaving groups and symbols in place: the levels pushed, the
// frames opened and restored, undo of the edit context, the drawing-object
// warning, and a failing entry.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "AppFramework/SketchDoc.h"
#include "SketchView/standin/StageAlerts.h"
#include "SketchView/SymbolEditing.h"
#include "DrawingTools/Tool.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchViewFixture.h"
#include "StageView/InPlaceObj.h"

namespace {

using namespace sketchviewtest;

// A scene whose layer has keyframes at 0 (3 frames) and 3 (10 frames); the
// second holds a graphic instance of a ten-frame symbol and a group.
struct SymbolScene {
    StageDocument d;
    CDocumentPage symbol{&d.doc};
    CPicLayer* layer = d.AddLayer({3, 10});
    CPicFrame* key = layer->FindFrame(3);
    CPicSymbol* instance = new CPicSymbol(false);
    CPicShape* group = new CPicShape(false);
    TestSketchView view;
    SymbolScene()
    {
        auto* content = new CPicPage;
        symbol.SetContent(content);
        symbol.SetSymbolNumber(1);
        auto* symbolLayer = new CPicLayer;
        content->AddChild(symbolLayer, CPicObj::kLast);
        symbolLayer->Create()->SetDuration(10);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(&symbol);
        key->AddChild(group, CPicObj::kLast);
        auto* inner = new CPicShape(false);
        group->AddChild(inner);
        AddFilledRect(inner, SRECT{0, 100, 0, 100}, kRed);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        SetActiveSketchView(&view);
    }
    ~SymbolScene()
    {
        SetActiveSketchView(nullptr);
        view.ClearInPlaceStack();
        while (CUndoTransaction::theUndo && d.scene.GetTransactionDepth() > 0)
            d.scene.EndTransaction();
        d.doc.FreeTransactions(0);
        CPicObj::sDeleteContext = &d.doc;
        d.scene.FreeContents();
        symbol.FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
    int Steps()
    {
        int n = 0;
        for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }
};

struct PushCounter : orrin::messaging::Listener<const PushPageMessage&>
{
    void ListenToMessage(const PushPageMessage& m) override
    {
        ++pushes;
        kind = m.kind;
    }
    int pushes = 0;
    int kind = 0;
};

TEST(SketchViewInPlaceEdit, TheSameGroupTwicePushesOneLevel)
{
    SymbolScene s;
    PushCounter counter;
    counter.ListenTo(s.view.GetPushPageBroadcaster());
    s.view.SetActiveFrame(3);
    s.view.EditGroup(s.group, true);
    s.view.EditGroup(s.group, true);
    EXPECT_EQ(s.view.GetInPlaceStack().size(), 1u);
    EXPECT_EQ(counter.pushes, 1);
    EXPECT_EQ(counter.kind, 5);
    EXPECT_TRUE(s.view.InGroup());
    // Leaving to the nearest level that is no group pops it.
    s.view.ExitGroup(true, true);
    EXPECT_TRUE(s.view.GetInPlaceStack().empty());
    EXPECT_FALSE(s.view.InGroup());
}

TEST(SketchViewInPlaceEdit, AGraphicOpensAtItsFrameAndLeavingRestoresTheParentsFrame)
{
    SymbolScene s;
    s.view.SetActiveFrame(7);
    const int expected = s.instance->CalcFrameNum(4);
    s.view.EditSymbolInPlace(s.instance);
    ASSERT_EQ(s.view.GetPage(), &s.symbol);
    EXPECT_EQ(s.view.ActiveFrame(), expected);
    ASSERT_EQ(s.view.GetInPlaceStack().size(), 1u);
    EXPECT_EQ(s.view.GetInPlaceStack().front()->GetSymbolInstance(), s.instance);
    EXPECT_EQ(s.view.FindInPlaceFrameNumberByPage(&s.d.scene), 7);
    EXPECT_EQ(s.view.FindInPlaceFrameNumberByPage(&s.symbol), -1);
    EXPECT_TRUE(s.view.InSymbolInPlaceOnPage());
    EXPECT_EQ(s.Steps(), 1);

    EXPECT_TRUE(s.view.ExitSymbolInPlace());
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
    EXPECT_EQ(s.view.ActiveFrame(), 7);
    EXPECT_TRUE(s.view.GetInPlaceStack().empty());
    EXPECT_FALSE(s.view.ExitSymbolInPlace());
}

TEST(SketchViewInPlaceEdit, UndoOfEnterEditModeLeavesTheSymbol)
{
    SymbolScene s;
    s.view.SetActiveFrame(3);
    s.view.EditSymbolInPlace(s.instance);
    ASSERT_EQ(s.view.GetPage(), &s.symbol);
    s.d.doc.Undo();
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
    EXPECT_TRUE(s.view.GetInPlaceStack().empty());
    // Redo enters it again.
    s.d.doc.Redo();
    EXPECT_EQ(s.view.GetPage(), &s.symbol);
    EXPECT_EQ(s.view.GetInPlaceStack().size(), 1u);
}

TEST(SketchViewInPlaceEdit, CancelOnTheDrawingObjectWarningStaysInside)
{
    for (int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        SymbolScene s;
        // A drawing object that came to hold an instance.
        s.group->SetObjectBits(CPicShape::kDrawingObject);
        s.instance->Select(false, true);
        s.instance->Orphan();
        s.group->AddChild(s.instance, CPicObj::kLast);
        s.view.SetActiveFrame(3);
        s.view.EditGroup(s.group, true);
        stagealerts::RecordingAlerts alerts;
        alerts.warningAnswer = answer;
        const bool left = s.view.ExitSymbolInPlace();
        ASSERT_EQ(alerts.calls.size(), 1u);
        EXPECT_EQ(alerts.calls[0].rfind("warning Warning: Drawing Objects can only contain shapes.", 0), 0u);
        EXPECT_EQ(left, answer == 1);
        EXPECT_EQ(s.view.GetInPlaceStack().size(), answer == 2 ? 1u : 0u);
        EXPECT_EQ(s.group->GetObjectBits() != 0, answer == 2);
    }
}

TEST(SketchViewInPlaceEdit, AFailingEntryLeavesStackPageAndHistoryAsTheyWere)
{
    SymbolScene s;
    s.view.SetActiveFrame(3);
    auto previous = symbolediting::SetEditSymbolHook([](CDocumentPage*, bool, int) {
        throw std::runtime_error("the symbol page cannot be shown");
    });
    EXPECT_THROW(s.view.EditSymbolInPlace(s.instance), std::runtime_error);
    symbolediting::SetEditSymbolHook(previous);
    EXPECT_TRUE(s.view.GetInPlaceStack().empty());
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
    EXPECT_EQ(s.Steps(), 0);
    // And it works once the page can be shown.
    s.view.EditSymbolInPlace(s.instance);
    EXPECT_EQ(s.view.GetInPlaceStack().size(), 1u);
}

TEST(SketchViewInPlaceEdit, AClosedViewLetsGoOfThePagesItsLevelsLieOn)
{
    SymbolScene s;
    const int before = s.d.scene.GetRefCount();
    int entered = 0;
    {
        auto view = std::make_unique<TestSketchView>();
        view->SetPage(&s.d.scene);
        EXPECT_EQ(s.d.scene.GetRefCount(), before + 1) << "the view holds the page it shows";
        view->SetActiveFrame(3);
        view->EditGroup(s.group, true);
        ASSERT_EQ(view->GetInPlaceStack().size(), 1u);
        entered = s.d.scene.GetRefCount();
    }
    // The view's hold and the level's reference go with the view (the
    // history keeps its own).
    EXPECT_EQ(s.d.scene.GetRefCount(), entered - 2);
}

TEST(SketchViewInPlaceEdit, UndoAndRedoOfAChangeOfSceneFollowInTheActiveView)
{
    SymbolScene s;
    CDocumentPage second{&s.d.doc};
    second.SetContent(new CPicPage);
    s.d.scene.SetNextPage(&second);
    s.view.ChangePage(&second, 0);
    EXPECT_EQ(s.view.GetPage(), &second);
    s.d.doc.Undo();
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
    s.d.doc.Redo();
    EXPECT_EQ(s.view.GetPage(), &second);
    s.view.SetPage(&s.d.scene);
    s.d.doc.FreeTransactions(0);
    s.d.scene.SetNextPage(nullptr);
    second.FreeContents();
}

TEST(SketchViewInPlaceEdit, TheEditPathAndEditSymbolsMode)
{
    SymbolScene s;
    s.view.SetActiveFrame(7);
    s.view.EditSymbolInPlace(s.instance);
    ASSERT_EQ(s.view.GetPage(), &s.symbol);
    // A click on the scene in the edit path leaves every level.
    s.view.GotoPageInPlace(s.d.content, nullptr);
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
    EXPECT_TRUE(s.view.GetInPlaceStack().empty());
    EXPECT_EQ(s.view.ActiveFrame(), 7);

    // Edit Symbols shows the selected instance's symbol, and leaving it the
    // scene again.
    s.instance->Select(true, true);
    s.view.EditSymbols(true);
    EXPECT_EQ(s.view.GetPage(), &s.symbol);
    s.view.EditSymbols(false);
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
}

struct NewWindowCounter : orrin::messaging::Listener<const EditNewWindowMessage&>
{
    void ListenToMessage(const EditNewWindowMessage&) override { ++heard; }
    int heard = 0;
};

// Undo or redo that brings back editing a symbol in a new window: a new
// tab's view shows the symbol; without one this view shows it and says so.
TEST(SketchViewInPlaceEdit, EditingInANewWindowComesBackInANewTabOrInThisView)
{
    SymbolScene s;
    NewWindowCounter counter;
    counter.ListenTo(s.view.GetEditNewWindowBroadcaster());
    std::vector<std::pair<CDocumentPage*, bool>> opened;
    auto previous = symbolediting::SetEditSymbolHook(
        [&](CDocumentPage* page, bool inPlace, int) { opened.emplace_back(page, inPlace); });
    CSketchView::openNewWindow = nullptr;
    s.view.UndoChangeEditContext(9, &s.d.scene, &s.d.scene, s.instance);
    EXPECT_EQ(s.view.GetPage(), &s.symbol);
    EXPECT_EQ(counter.heard, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, &s.symbol);

    s.view.SetPage(&s.d.scene);
    TestSketchView other;
    CSketchView::openNewWindow = [&](CSketchDoc*) -> CSketchView* { return &other; };
    s.view.UndoChangeEditContext(9, &s.d.scene, &s.d.scene, s.instance);
    EXPECT_EQ(other.GetPage(), &s.symbol);
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
    EXPECT_EQ(counter.heard, 1);
    CSketchView::openNewWindow = nullptr;
    other.SetPage(nullptr);
    symbolediting::SetEditSymbolHook(previous);
}

// A motion tween that moves its target 500 twips right at every frame.
struct ShiftingTween : MotionTransform
{
    bool GetAnimationXFormMatrix(CPicObj* target, MATRIX* out, unsigned, bool) override
    {
        target->GetMatrix(out);
        out->tx += 500;
        return true;
    }
};

// An instance inside a motion tween span is edited at its matrix of the
// current frame; leaving gives it its own matrix back. Other instances keep
// theirs.
TEST(SketchViewInPlaceEdit, ATweenedInstanceIsEditedWhereTheTweenShowsIt)
{
    SymbolScene s;
    ShiftingTween tween;
    MotionTransform* previous = SetMotionTransform(&tween);
    MATRIX own{fixed1, 0, 0, fixed1, 1000, 0};
    s.instance->SetMatrix(&own);
    s.view.SetActiveFrame(4);
    struct Case {
        bool span;
        int32_t inside;
    } cases[] = {{false, 1000}, {true, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        s.key->SetKeyMode(c.span ? CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode)
                                 : CPicFrame::kDefaultKeyMode);
        auto* level = new CInPlaceObj(&s.view, s.d.content, s.instance, 4);
        s.view.PushInPlaceStack(&level);
        MATRIX m;
        s.instance->GetMatrix(&m);
        EXPECT_EQ(m.tx, c.inside);
        s.view.PopInPlaceStack();
        s.instance->GetMatrix(&m);
        EXPECT_EQ(m.tx, 1000);
    }
    // Popping down to the nearest group level gives it back too.
    auto* level = new CInPlaceObj(&s.view, s.d.content, s.instance, 4);
    s.view.PushInPlaceStack(&level);
    s.view.PopInPlaceStackToGroup(nullptr);
    MATRIX m;
    s.instance->GetMatrix(&m);
    EXPECT_EQ(m.tx, 1000);
    s.view.ClearInPlaceStack();
    s.instance->GetMatrix(&m);
    EXPECT_EQ(m.tx, 1000);
    SetMotionTransform(previous);
}

// Editing a library item is one step; its undo returns to the scene.
TEST(SketchViewInPlaceEdit, EditingALibraryItemIsOneStepThatUndoLeaves)
{
    SymbolScene s;
    const int before = s.Steps();
    s.view.DoEditDocumentPage(&s.symbol);
    EXPECT_EQ(s.view.GetPage(), &s.symbol);
    EXPECT_EQ(s.Steps(), before + 1);
    EXPECT_EQ(s.d.doc.GetCurrentUndo()->GetDescriptor().GetEditType(), 242);
    s.d.doc.Undo();
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
}

} // namespace

namespace {

// The page levels the view announces to the edit bar, in order.
struct PageLevelLog : orrin::messaging::Listener<const PushPageMessage&>,
                      orrin::messaging::Listener<const PopPageMessage&>,
                      orrin::messaging::Listener<const ResetPageMessage&>
{
    explicit PageLevelLog(CSketchView& view)
    {
        orrin::messaging::Listener<const PushPageMessage&>::ListenTo(view.GetPushPageBroadcaster());
        orrin::messaging::Listener<const PopPageMessage&>::ListenTo(view.GetPopPageBroadcaster());
        orrin::messaging::Listener<const ResetPageMessage&>::ListenTo(view.GetResetPageBroadcaster());
    }
    void ListenToMessage(const PushPageMessage& m) override { log.push_back({'+', m.object, m.kind}); }
    void ListenToMessage(const PopPageMessage& m) override { log.push_back({'-', m.object, 0}); }
    void ListenToMessage(const ResetPageMessage&) override { log.push_back({'0', nullptr, 0}); }
    struct Entry {
        char what;
        CPicObj* object;
        int kind;
        bool operator==(const Entry& o) const { return what == o.what && object == o.object && kind == o.kind; }
    };
    std::vector<Entry> log;
};

TEST(SketchViewInPlaceEdit, PageChangesAndSymbolsInPlaceAnnounceTheirLevels)
{
    SymbolScene s;
    PageLevelLog levels(s.view);
    using E = PageLevelLog::Entry;
    // Another page shown starts the path again with its own kind; a symbol
    // page keeps the scene it was opened from below it.
    s.view.SetPage(&s.symbol, 0, 0, -1);
    EXPECT_EQ(levels.log, (std::vector<E>{{'0', nullptr, 0},
                                          {'+', s.d.scene.GetContent(), 0},
                                          {'+', s.symbol.GetContent(), 0}}));
    levels.log.clear();
    s.view.SetPage(&s.d.scene, 0, 0, -1);
    EXPECT_EQ(levels.log, (std::vector<E>{{'0', nullptr, 0}, {'+', s.d.scene.GetContent(), 0}}));
    levels.log.clear();
    // A graphic's symbol edited in place is pushed with the graphic kind 2.
    s.view.SetActiveFrame(3);
    s.view.EditSymbolInPlace(s.instance);
    EXPECT_EQ(levels.log, (std::vector<E>{{'+', s.symbol.GetContent(), 2}}));
    levels.log.clear();
    EXPECT_TRUE(s.view.ExitSymbolInPlace());
    ASSERT_EQ(levels.log.size(), 1u);
    EXPECT_EQ(levels.log[0].what, '-');
}

} // namespace
