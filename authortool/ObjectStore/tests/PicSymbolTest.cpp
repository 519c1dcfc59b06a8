#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicSymbol.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Geometry/Path.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/StageViewMatrix.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "Renderer/Draw.h"
#include "mivrel/Collections.h"

using namespace symboltest;

namespace {

std::vector<int> Shown(CPicSymbol* s, int frames)
{
    std::vector<int> out;
    for (int f = 0; f < frames; ++f)
        out.push_back(s->CalcFrameNum(f));
    return out;
}

TEST(PicSymbolFrameRule, LoopPlayOnceAndSingleFrame)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {5}));
    s->SetFrameOffset(2);
    EXPECT_EQ(Shown(s, 6), (std::vector<int>{2, 3, 4, 0, 1, 2}));
    s->SetSymMode(CPicSymbol::kPlayOnce);
    EXPECT_EQ(Shown(s, 6), (std::vector<int>{2, 3, 4, 4, 4, 4}));
    s->SetSymMode(CPicSymbol::kSingleFrame);
    EXPECT_EQ(Shown(s, 6), (std::vector<int>{2, 2, 2, 2, 2, 2}));
    s->SetSymMode(7);
    EXPECT_EQ(s->CalcFrameNum(3), 0);

    CPicSymbol detached(false);
    EXPECT_EQ(detached.CalcFrameNum(4), 0);
}

TEST(PicSymbolFrameRule, FirstFrameIsClampedOutsideTweens)
{
    SymbolDocument d;
    CDocumentPage* ten = d.AddSymbol(1, {10});
    CPicSymbol* s = d.Place(ten);
    s->SetFrameOffset(100);
    EXPECT_EQ(s->GetFrameOffset(), 9);

    d.key->SetKeyMode((d.key->GetKeyMode() & ~0xFF) | CPicFrame::kMotionSpan);
    s->SetFrameOffset(100);
    EXPECT_EQ(s->GetFrameOffset(), 100);
    // The rule never divides by the frame count from a negative remainder.
    EXPECT_EQ(s->CalcFrameNum(0), 0);

    // An instance that sits in no keyframe keeps any value.
    CPicSymbol loose(false);
    loose.Attach(ten);
    loose.SetFrameOffset(50);
    EXPECT_EQ(loose.GetFrameOffset(), 50);
    loose.Detach();
}

TEST(PicSymbolFrameRule, NegativeFirstFrameCountsFromZero)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {4}));
    d.key->SetKeyMode((d.key->GetKeyMode() & ~0xFF) | CPicFrame::kMotionSpan);
    s->SetFrameOffset(-7);
    EXPECT_EQ(Shown(s, 5), (std::vector<int>{0, 1, 2, 3, 0}));
    s->SetSymMode(CPicSymbol::kSingleFrame);
    EXPECT_EQ(s->CalcFrameNum(3), 0);
}

TEST(PicSymbolUndo, TwoSettersInOneTransactionMakeOneItem)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {5}));
    d.Begin();
    s->SetSymMode(CPicSymbol::kPlayOnce);
    s->SetFrameOffset(3);
    int items = 0;
    for (CUndoItem* i = CUndoTransaction::theUndo->m_items; i; i = i->m_next)
        items += dynamic_cast<CPicSymbolUndoItem*>(i) ? 1 : 0;
    EXPECT_EQ(items, 1);
    d.End();
    d.scene.Undo();
    EXPECT_EQ(s->GetSymMode(), CPicSymbol::kLoop);
    EXPECT_EQ(s->GetFrameOffset(), 0);
    d.scene.Redo();
    EXPECT_EQ(s->GetSymMode(), CPicSymbol::kPlayOnce);
    EXPECT_EQ(s->GetFrameOffset(), 3);
}

TEST(PicSymbolUndo, UndoingASwapRestoresPageAndId)
{
    SymbolDocument d;
    CDocumentPage* a = d.AddSymbol(3, {5});
    CDocumentPage* b = d.AddSymbol(4, {2});
    CPicSymbol* s = d.Place(a);
    d.Begin();
    s->Detach();
    s->Attach(b);
    d.End();
    EXPECT_EQ(s->GetLibraryPage(), b);
    EXPECT_EQ(s->GetLibraryPageId(), 4u);
    EXPECT_EQ(a->GetFirstInstance(), nullptr);

    d.scene.Undo();
    EXPECT_EQ(s->GetLibraryPage(), a);
    EXPECT_EQ(s->GetLibraryPageId(), 3u);
    EXPECT_EQ(a->GetFirstInstance(), s);
    EXPECT_EQ(b->GetFirstInstance(), nullptr);
    d.scene.Redo();
    EXPECT_EQ(s->GetLibraryPage(), b);
    EXPECT_EQ(s->GetLibraryPageId(), 4u);
    EXPECT_EQ(b->GetFirstInstance(), s);
}

TEST(PicSymbolUndo, KindAndInstanceNameAreUndoneTogether)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {5}));
    // A graphic has no name.
    EXPECT_FALSE(s->CanHaveInstanceName());
    s->SetInstanceName(CString(u"ignored"));
    EXPECT_TRUE(s->GetInstanceName().IsEmpty());
    s->SetBehavior(7);
    EXPECT_EQ(s->GetBehavior(), 0);

    d.Begin();
    s->SetBehavior(2);
    s->SetPIInstanceName(CString(u"hero"));
    d.End();
    EXPECT_TRUE(s->CanHaveInstanceName());
    CString name;
    s->GetPIInstanceName(name);
    EXPECT_EQ(name, CString(u"hero"));

    d.scene.Undo();
    EXPECT_EQ(s->GetBehavior(), 0);
    EXPECT_TRUE(s->GetInstanceName().IsEmpty());
    d.scene.Redo();
    EXPECT_EQ(s->GetBehavior(), 2);
    EXPECT_EQ(s->GetInstanceName(), CString(u"hero"));

    // Placed as a graphic again, the instance forgets its name; a copy keeps
    // kind and name.
    PicObjCloner cloner;
    std::unique_ptr<CPicObj> copy(cloner.Clone(s));
    ASSERT_TRUE(copy && copy->IsPicSymbol());
    EXPECT_EQ(static_cast<CPicSymbol*>(copy.get())->GetBehavior(), 2);
    EXPECT_EQ(static_cast<CPicSymbol*>(copy.get())->GetInstanceName(), CString(u"hero"));
    s->SetBehavior(0);
    EXPECT_TRUE(s->GetInstanceName().IsEmpty());
}

TEST(PicSymbolLibrary, ACycleCheckWalksEachSymbolOnceHoweverOftenItIsPlaced)
{
    // Forty symbols, each holding two instances of the next: every path
    // walked would be 2^40 walks.
    SymbolDocument d;
    std::vector<CDocumentPage*> chain;
    for (int i = 0; i < 40; ++i)
        chain.push_back(d.AddSymbol(static_cast<uint32_t>(10 + i), {1}));
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        for (int copy = 0; copy < 2; ++copy) {
            auto* inner = new CPicSymbol(false);
            chain[i]->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(inner, CPicObj::kLast);
            inner->Attach(chain[i + 1]);
        }
    CPicSymbol* top = d.Place(chain.front());
    CDocumentPage* elsewhere = d.AddSymbol(100, {1});
    EXPECT_FALSE(top->CheckCycle(elsewhere));
    EXPECT_TRUE(top->CheckCycle(chain.back()));
    // A second check starts afresh.
    EXPECT_TRUE(top->CheckCycle(chain[20]));
}

TEST(PicSymbolLibrary, InstancesOnOnePageStayTogetherAndAreCounted)
{
    SymbolDocument d;
    CDocumentPage* sym = d.AddSymbol(1, {3});
    CDocumentPage* holder = d.AddSymbol(2, {1});
    const int refs = sym->GetRefCount();
    CPicSymbol* first = d.Place(sym);
    // An instance inside another symbol's timeline.
    auto* nested = new CPicSymbol(false);
    holder->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(nested, CPicObj::kLast);
    nested->Attach(sym);
    CPicSymbol* second = d.Place(sym);
    EXPECT_EQ(sym->GetRefCount(), refs + 3);
    // The list: nested (head), first, second (kept next to first).
    EXPECT_EQ(sym->GetFirstInstance(), nested);
    EXPECT_EQ(nested->m_nextInstance, first);
    EXPECT_EQ(first->m_nextInstance, second);
    EXPECT_EQ(sym->GetUsageForLibrary(), 3);
    CString usage;
    sym->GetUsageStringForLibrary(usage);
    EXPECT_EQ(usage, CString(u"3"));

    // Instances in trashed or temporary symbols do not count.
    holder->SetTemporary(true);
    EXPECT_EQ(sym->GetUsageForLibrary(), 2);
    holder->SetTemporary(false);

    EXPECT_EQ(first->FindInLibrary(), sym);
    EXPECT_EQ(nested->RefPage(), holder);
    EXPECT_EQ(first->RefPage(), &d.scene);
    EXPECT_TRUE(nested->CheckCycle(sym));
    EXPECT_FALSE(first->CheckCycle(holder));

    // Every instance, and the instances of the symbols holding them, reach
    // the live stage.
    CPicSymbol* outer = d.Place(holder);
    RecordStage(d.doc).m_changed.clear();
    sym->UpdateInstancesOnStage(false);
    const auto& changed = RecordStage(d.doc).m_changed;
    EXPECT_NE(std::find(changed.begin(), changed.end(), outer), changed.end());
    EXPECT_NE(std::find(changed.begin(), changed.end(), second), changed.end());

    second->Detach();
    sym->RemoveSymbolRef(second);  // not listed any more: nothing happens
    EXPECT_EQ(sym->GetRefCount(), refs + 2);
    EXPECT_EQ(second->GetLibraryPageId(), 0xFFFFFFFFu);
}

TEST(PicSymbolLibrary, AttachingElsewhereLeavesTheOldList)
{
    SymbolDocument d;
    CDocumentPage* a = d.AddSymbol(1, {1});
    CDocumentPage* b = d.AddSymbol(2, {1});
    const int refsA = a->GetRefCount();
    CPicSymbol* s = d.Place(a);
    CPicSymbol* t = d.Place(a);
    s->Attach(b);
    EXPECT_EQ(a->GetFirstInstance(), t);
    EXPECT_EQ(t->m_nextInstance, nullptr);
    EXPECT_EQ(b->GetFirstInstance(), s);
    EXPECT_EQ(a->GetRefCount(), refsA + 1);
    // Attaching twice to the same page keeps one reference.
    const int refsB = b->GetRefCount();
    s->Attach(b);
    EXPECT_EQ(b->GetRefCount(), refsB);
}

TEST(PicSymbolLibrary, MakeInstance)
{
    SymbolDocument d;
    CDocumentPage* sym = d.AddSymbol(1, {1});
    std::unique_ptr<CPicSymbol> made(sym->MakeInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLibraryPage(), sym);
    SPOINT c;
    made->GetCenter(&c);
    EXPECT_EQ(c.x, 50);  // the middle of the box
    EXPECT_EQ(c.y, 25);
    sym->SetXformPoint(true, SPOINT{7, 9});
    std::unique_ptr<CPicSymbol> stored(sym->MakeInstance());
    stored->GetCenter(&c);
    EXPECT_EQ(c.x, 7);
    sym->SetSymbolType(CDocumentPage::kButton);
    std::unique_ptr<CPicSymbol> button(sym->MakeInstance());
    EXPECT_FALSE(button->HasCenter());
    sym->SetSymbolType(3);
    EXPECT_EQ(sym->MakeInstance(), nullptr);
}

TEST(PicSymbolLibrary, ReplaceAndDeleteInstances)
{
    SymbolDocument d;
    CDocumentPage* a = d.AddSymbol(1, {1});
    CDocumentPage* b = d.AddSymbol(2, {1});
    CDocumentPage* holder = d.AddSymbol(3, {1});
    d.Place(a);
    d.Place(a);
    auto* inner = new CPicSymbol(false);
    holder->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(inner, CPicObj::kLast);
    inner->Attach(a);
    EXPECT_EQ(a->GetUsageForLibrary(), 3);

    // B holding A cannot take A's instances.
    auto* loop = new CPicSymbol(false);
    b->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(loop, CPicObj::kLast);
    loop->Attach(a);
    EXPECT_FALSE(a->ReplaceAllInstances(b));
    EXPECT_FALSE(a->ReplaceAllInstances(a));
    loop->Detach();

    const int undoBefore = d.doc.GetCurrentUndo() ? 1 : 0;
    (void)undoBefore;
    EXPECT_TRUE(a->ReplaceAllInstances(b));
    EXPECT_EQ(a->GetFirstInstance(), nullptr);
    EXPECT_EQ(a->GetUsageForLibrary(), 0);
    EXPECT_EQ(b->GetUsageForLibrary(), 3);
    // One step for the scene, one for the holder symbol.
    int steps = 0;
    for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
        ++steps;
    EXPECT_EQ(steps, 2);

    EXPECT_TRUE(b->DeleteAllInstances(true));
    EXPECT_EQ(b->GetUsageForLibrary(), 0);
    steps = 0;
    for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
        ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(d.key->GetFirstChild(), nullptr);
    d.scene.Undo();
    d.scene.Undo();
    EXPECT_NE(d.key->GetFirstChild(), nullptr);
    EXPECT_EQ(b->GetUsageForLibrary(), 3);
    EXPECT_FALSE(a->DeleteAllInstances(true));
}

namespace {

// A compiled clip item whose instances are symbol instances of `shown`, at
// most `limit` of them.
class ReplacingCompiledClip : public CSwfPage
{
public:
    CPicObj* MakePicObj() override
    {
        if (made >= limit)
            return nullptr;
        ++made;
        auto* instance = new CPicSymbol(false);
        instance->Attach(shown);
        return instance;
    }
    CDocumentPage* shown = nullptr;
    int made = 0;
    int limit = 100;
};

} // namespace

// A compiled clip takes a symbol's instances: each gives way to one of the
// item's at its place with its matrix, one step per page, undone as one.
TEST(PicSymbolLibrary, ACompiledClipTakesTheInstancesInTheirPlaces)
{
    for (int limit : {0, 100}) {
        SCOPED_TRACE(limit);
        SymbolDocument d;
        CDocumentPage* a = d.AddSymbol(1, {1});
        CDocumentPage* shown = d.AddSymbol(2, {1});
        CDocumentPage* holder = d.AddSymbol(3, {1});
        CPicSymbol* first = d.Place(a);
        CPicSymbol* second = d.Place(a);
        MATRIX moved;
        MatrixIdentity(&moved);
        moved.tx = 400;
        moved.ty = -20;
        second->SetMatrix(&moved);
        auto* inner = new CPicSymbol(false);
        holder->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(inner, CPicObj::kLast);
        inner->Attach(a);
        ReplacingCompiledClip clip;
        clip.shown = shown;
        clip.limit = limit;
        (void)first;

        EXPECT_EQ(a->ReplaceAllInstances(&clip), limit > 0);
        if (limit == 0) {
            EXPECT_EQ(a->GetUsageForLibrary(), 3) << "nothing lost";
            EXPECT_EQ(d.doc.GetCurrentUndo(), nullptr);
            continue;
        }
        EXPECT_EQ(clip.made, 3);
        EXPECT_EQ(a->GetUsageForLibrary(), 0);
        EXPECT_EQ(shown->GetUsageForLibrary(), 3);
        // In the scene's keyframe, in the old order, the second one moved.
        std::vector<CPicObj*> placed;
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            placed.push_back(o);
        ASSERT_EQ(placed.size(), 2u);
        MATRIX m;
        placed[1]->GetMatrix(&m);
        EXPECT_EQ(m.tx, 400);
        EXPECT_EQ(m.ty, -20);
        placed[0]->GetMatrix(&m);
        EXPECT_EQ(m.tx, 0);
        int steps = 0;
        for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
            ++steps;
        EXPECT_EQ(steps, 2);
        d.scene.Undo();
        d.scene.Undo();
        EXPECT_EQ(a->GetUsageForLibrary(), 3);
        EXPECT_EQ(shown->GetUsageForLibrary(), 0);
    }
}

TEST(PicSymbolTweens, OffsetSymbols)
{
    SymbolDocument d;
    CDocumentPage* five = d.AddSymbol(1, {5});
    CDocumentPage* one = d.AddSymbol(2, {1});
    CPicSymbol* loop = d.Place(five);
    CPicSymbol* once = d.Place(five);
    CPicSymbol* single = d.Place(five);
    CPicSymbol* short1 = d.Place(one);
    auto* group = new CPicShape(false);
    d.key->AddChild(group, CPicObj::kLast);
    auto* grouped = new CPicSymbol(false);
    group->AddChild(grouped, CPicObj::kLast);
    grouped->Attach(five);
    for (CPicSymbol* s : {loop, once, single, grouped})
        s->SetFrameOffset(3);
    once->SetSymMode(CPicSymbol::kPlayOnce);
    single->SetSymMode(CPicSymbol::kSingleFrame);
    OffsetSymbols(d.key, 4);
    EXPECT_EQ(loop->GetFrameOffset(), 2);
    EXPECT_EQ(once->GetFrameOffset(), 4);
    EXPECT_EQ(single->GetFrameOffset(), 3);
    EXPECT_EQ(short1->GetFrameOffset(), 0);
    EXPECT_EQ(grouped->GetFrameOffset(), 2);
}

TEST(PicSymbolTweens, SynchronisedGraphicsFollowTheStartSymbol)
{
    SymbolDocument d;
    CDocumentPage* a = d.AddSymbol(1, {10});
    CDocumentPage* b = d.AddSymbol(2, {10});
    auto* layer = new CPicLayer;
    d.content->AddChild(layer, CPicObj::kLast);
    CPicFrame* k0 = layer->Create();
    k0->SetDuration(3);
    CPicFrame* k1 = layer->Create();
    k1->SetDuration(2);
    CPicFrame* k2 = layer->Create();
    auto place = [](CPicFrame* k, CDocumentPage* p) {
        auto* s = new CPicSymbol(false);
        k->AddChild(s, CPicObj::kLast);
        s->Attach(p);
        return s;
    };
    CPicSymbol* s0 = place(k0, a);
    CPicSymbol* s1 = place(k1, b);
    CPicSymbol* s2 = place(k2, b);
    s0->SetFrameOffset(1);
    s0->SetSymMode(CPicSymbol::kPlayOnce);
    k0->SetKeyMode((k0->GetKeyMode() & ~0xFF) | CPicFrame::kClassicTween | CPicFrame::kSyncSymbols);
    k1->SetKeyMode((k1->GetKeyMode() & ~0xFF) | CPicFrame::kClassicTween | CPicFrame::kSyncSymbols);
    d.content->Resolve();
    EXPECT_EQ(s1->GetLibraryPage(), a);
    EXPECT_EQ(s1->GetSymMode(), CPicSymbol::kPlayOnce);
    EXPECT_EQ(s1->GetFrameOffset(), 4);
    // The last keyframe has no sync bit: it keeps its own.
    EXPECT_EQ(s2->GetLibraryPage(), b);
    EXPECT_EQ(s2->GetFrameOffset(), 0);
}

TEST(PicSymbolLibrary, ObjectsInTreeIncludeTheSymbolsContent)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1, 1}));
    CObArray objects;
    s->GetObjectsInTree(&objects);
    ASSERT_GE(objects.GetSize(), 3);
    EXPECT_EQ(objects[0], s);
    int boxes = 0;
    for (int i = 0; i < objects.GetSize(); ++i)
        boxes += dynamic_cast<Box*>(objects[i]) ? 1 : 0;
    EXPECT_EQ(boxes, 2);
}

TEST(PicSymbolLibrary, ASymbolHoldingItselfEndsTheWalks)
{
    SymbolDocument d;
    CDocumentPage* sym = d.AddSymbol(1, {2});
    auto* self = new CPicSymbol(false);
    sym->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(self, CPicObj::kLast);
    self->Attach(sym);
    CPicSymbol* s = d.Place(sym);
    CPicBounds bounds;
    s->GetBounds(&bounds, true, true);
    EXPECT_FALSE(bounds.IsEmpty());
    LogDraw draw;
    s->Draw(&draw);
    CPicHitTest probe;
    probe.point = SPOINT{50, 25};
    EXPECT_TRUE(s->HitTest(&probe));
    EXPECT_TRUE(s->CheckCycle(sym));
    EXPECT_GE(s->NextChange(0), 1);
}

// ---------------------------------------------------------------------------
// Drawing, bounds and hit testing

TEST(PicSymbolDraw, EmptyFrameZeroIsAPoint)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1, 1}, {0}));
    MATRIX m{fixed1, 0, 0, fixed1, 400, 300};
    s->SetMatrix(&m);

    LogDraw draw;
    s->Draw(&draw);
    EXPECT_EQ(draw.log, (std::vector<std::string>{"handle 258 400,300"}));

    CPicBounds bounds;
    bounds.m_windowFirst = bounds.m_windowLast = 0;
    s->GetBounds(&bounds, true, true);
    EXPECT_EQ(bounds.m_rect.xmin, 400);
    EXPECT_EQ(bounds.m_rect.xmax, 400);
    EXPECT_EQ(bounds.m_rect.ymin, 300);

    CPicHitTest probe;
    probe.tolerance = 40;
    probe.point = SPOINT{420, 310};
    EXPECT_TRUE(s->HitTest(&probe));
    probe.point = SPOINT{500, 300};
    EXPECT_FALSE(s->HitTest(&probe));

    // At frame 1 the symbol's frame 1 draws, moved by the instance.
    draw.log.clear();
    draw.frame = 1;
    s->Draw(&draw);
    EXPECT_EQ(draw.log, (std::vector<std::string>{"box f1 at 1400,300 alpha 256"}));
    EXPECT_EQ(draw.frame, 1);
}

TEST(PicSymbolDraw, DetachedInstanceDrawsAHandleAndIsItsRegistrationPoint)
{
    CPicSymbol s(false);
    MATRIX m{fixed1, 0, 0, fixed1, 10, 20};
    s.SetMatrix(&m);
    LogDraw draw;
    s.Draw(&draw);
    EXPECT_EQ(draw.log, (std::vector<std::string>{"handle 257 10,20"}));
    CPicBounds bounds;
    s.GetBounds(&bounds, true, true);
    EXPECT_EQ(bounds.m_rect.xmin, 10);
    EXPECT_EQ(bounds.m_rect.ymax, 20);
}

TEST(PicSymbolDraw, LoopingBoundsOverAWrappedRangeCoverAllFrames)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1, 1, 1, 1}));
    s->SetFrameOffset(2);
    auto range = [&](int first, int last) {
        CPicBounds b;
        b.m_windowFirst = first;
        b.m_windowLast = last;
        s->GetBounds(&b, true, true);
        return b.m_rect;
    };
    // Frames 0..1 show 2..3.
    SRECT r = range(0, 1);
    EXPECT_EQ(r.xmin, 2000);
    EXPECT_EQ(r.xmax, 3100);
    // Frames 1..2 show 3 then 0: the range wraps, so every frame counts.
    r = range(1, 2);
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.xmax, 3100);
    s->SetSymMode(CPicSymbol::kPlayOnce);
    r = range(1, 5);
    EXPECT_EQ(r.xmin, 3000);
    EXPECT_EQ(r.xmax, 3100);
}

TEST(PicSymbolDraw, AlphaZeroHidesTheInstanceWhereColourEffectsApply)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1}));
    ColorTransformExtended c;
    c.m_kind = ColorTransformExtended::kAdvanced;
    c.aa = 0;
    c.ab = 0;
    c.CalcFlags();
    s->SetColorEffect(c);
    LogDraw draw;
    draw.appliesColorEffects = true;
    s->Draw(&draw);
    EXPECT_TRUE(draw.log.empty());
    draw.showInvisible = true;
    s->Draw(&draw);
    EXPECT_EQ(draw.log, (std::vector<std::string>{"box f0 at 0,0 alpha 0"}));
    // A context without colour effects draws it as it is.
    LogDraw plain;
    s->Draw(&plain);
    EXPECT_EQ(plain.log, (std::vector<std::string>{"box f0 at 0,0 alpha 256"}));
}

TEST(PicSymbolDraw, MovieWritingPushesTheInstanceAndShowsItsFrame)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1, 1, 1}));
    s->SetFrameOffset(1);
    MATRIX m{fixed1, 0, 0, fixed1, 77, 0};
    s->SetMatrix(&m);
    LogBuilder builder;
    builder.frame = 1;
    s->DrawMovie(&builder);
    EXPECT_EQ(builder.log, (std::vector<std::string>{"push", "place f2 frame 2 tx 77", "pop"}));
    EXPECT_EQ(builder.frame, 1);
    EXPECT_EQ(builder.mat.tx, 0);

    CPicSymbol none(false);
    builder.log.clear();
    none.DrawMovie(&builder);
    EXPECT_TRUE(builder.log.empty());
}

TEST(PicSymbolDraw, ScriptExportersOnlyForThreeDInstances)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1}));
    int token = 0;
    CPicSymbol::s_motionExporterFactory = reinterpret_cast<ScriptExporterFactory*>(&token);
    LogBuilder builder;
    s->AddScriptExporters(&builder);
    EXPECT_TRUE(builder.log.empty());
    Matrix3D m;
    m.rotateAxis(0, 0.5f);
    s->SetMatrix3D(m, false);
    s->AddScriptExporters(&builder);
    EXPECT_EQ(builder.log, (std::vector<std::string>{"exporter last", "exporter document"}));
    CPicSymbol::s_motionExporterFactory = nullptr;
}

// A double click edits a symbol in place unless the stage shows the instance
// otherwise than its timeline as placed: through a 3D matrix, a movie clip
// stretched only by its nine-slice grid, or a component's live preview
// movie while the document shows live previews.
TEST(PicSymbolEditInPlace, WhereTheStageShowsTheTimelineAsPlaced)
{
    enum Place { kScaled, kIdentity, kRotated, kThreeD, kLoose };
    enum Movie { kNoMovie, kSourceMovie, kLinkedMovie };
    struct Case
    {
        const char* name;
        int behavior;
        int symbolType;
        bool scale9;
        Place place;
        Movie movie;
        bool livePreviews;
        bool inPlace;
    };
    const Case cases[] = {
        {"plain clip", 2, 2, false, kScaled, kNoMovie, true, true},
        {"scaled clip with slices", 2, 2, true, kScaled, kNoMovie, false, false},
        {"unscaled clip with slices", 2, 2, true, kIdentity, kNoMovie, false, false},
        {"rotated clip with slices", 2, 2, true, kRotated, kNoMovie, false, true},
        {"3D clip with slices", 2, 2, true, kThreeD, kNoMovie, false, false},
        {"3D plain clip", 2, 2, false, kThreeD, kNoMovie, false, false},
        {"graphic instance of a sliced clip", 0, 2, true, kScaled, kNoMovie, false, true},
        {"clip instance of a sliced graphic", 2, 0, true, kScaled, kNoMovie, false, true},
        {"sliced button", 1, 1, true, kScaled, kNoMovie, false, true},
        {"3D button", 1, 1, false, kThreeD, kNoMovie, false, false},
        {"component, live previews on", 2, 2, false, kScaled, kSourceMovie, true, false},
        {"component, live previews off", 2, 2, false, kScaled, kSourceMovie, false, true},
        {"rotated component, live previews on", 2, 2, false, kRotated, kSourceMovie, true, false},
        {"component without a document", 2, 2, false, kLoose, kSourceMovie, true, true},
        {"prepared preview movie only", 2, 2, false, kScaled, kLinkedMovie, true, true},
        {"graphic instance of a component", 0, 2, false, kScaled, kSourceMovie, true, true},
        {"sliced component, live previews off", 2, 2, true, kScaled, kSourceMovie, false, false},
        {"rotated sliced component, live previews off", 2, 2, true, kRotated, kSourceMovie, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolDocument d;
        d.doc.SetLivePreviewEnabled(c.livePreviews);
        CDocumentPage* page = d.AddSymbol(1, {1});
        page->SetSymbolType(c.symbolType);
        page->SetScale9(c.scale9);
        const std::vector<uint8_t> movie{'F', 'W', 'S', 9};
        if (c.movie == kSourceMovie) {
            page->GetPropertySymbol().m_livePreviewMovie.SetSwfBytes(movie);
        } else if (c.movie == kLinkedMovie) {
            page->GetPropertySymbol().m_linkedLivePreviewMovie.SetSwfBytes(movie);
        }
        CPicSymbol loose(false);
        CPicSymbol* s = c.place == kLoose ? &loose : d.Place(page);
        if (c.place == kLoose) {
            loose.Attach(page);
        }
        s->SetBehavior(c.behavior);
        MATRIX m{3 * fixed1 / 2, 0, 0, fixed1 / 2, 400, 300};
        if (c.place == kIdentity) {
            m = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
        } else if (c.place == kRotated) {
            m = MATRIX{0, fixed1, -fixed1, 0, 400, 300};
        }
        s->SetMatrix(&m);
        if (c.place == kThreeD) {
            Matrix3D turned;
            turned.rotateAxis(0, 0.5f);
            s->SetMatrix3D(turned, false);
        }
        EXPECT_EQ(s->CanEditScale9InPlace(), c.inPlace);
        if (c.place == kLoose) {
            loose.Detach();
        }
    }
}

// A clip's or button's accessibility record registers its exporters (the
// settings', and the tab order's when it has a tab index) whether or not
// the instance is named; a graphic's or a record at its defaults none.
TEST(PicSymbolDraw, ClipsAndButtonsRegisterTheirAccessibilityExporters)
{
    int settings = 0, tabOrder = 0;
    auto* settingsFactory = reinterpret_cast<ScriptExporterFactory*>(&settings);
    auto* tabOrderFactory = reinterpret_cast<ScriptExporterFactory*>(&tabOrder);
    CAccessibleInfo::s_accessibilityExporterFactory = settingsFactory;
    CAccessibleInfo::s_tabOrderExporterFactory = tabOrderFactory;
    struct Case {
        const char* name;
        int behavior;
        const char16_t* accessibleName;
        const char16_t* tabIndex;
        std::vector<ScriptExporterFactory*> expected;
    };
    const Case cases[] = {
        {"button", 1, u"Go", u"", {settingsFactory}},
        {"clip with a tab index", 2, u"Menu", u"3", {settingsFactory, tabOrderFactory}},
        {"clip with only a tab index", 2, nullptr, u"4", {tabOrderFactory}},
        {"clip at the defaults", 2, nullptr, nullptr, {}},
        {"graphic", 0, u"Art", u"1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolDocument d;
        CPicSymbol* s = d.Place(d.AddSymbol(1, {1}));
        s->SetBehavior(c.behavior);
        if (c.accessibleName || c.tabIndex)
            s->GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, c.accessibleName ? c.accessibleName : u"",
                                                               u"", u"", c.tabIndex ? c.tabIndex : u"", false,
                                                               false);
        LogBuilder builder;
        s->AddScriptExporters(&builder);
        EXPECT_EQ(builder.factories, c.expected);
    }
    CAccessibleInfo::s_accessibilityExporterFactory = nullptr;
    CAccessibleInfo::s_tabOrderExporterFactory = nullptr;
}

TEST(PicSymbolDraw, HitTestMapsThePointAndMarksTheTopLevelSymbol)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1}));
    MATRIX m{2 * fixed1, 0, 0, 2 * fixed1, 1000, 0};
    s->SetMatrix(&m);
    RecordingStagePlayer player;
    CPicHitTest probe;
    probe.stagePlayer = &player;
    probe.point = SPOINT{1150, 90};  // (75, 45) in symbol space
    EXPECT_TRUE(s->HitTest(&probe));
    EXPECT_EQ(player.m_topLevelHitSymbols, (std::vector<CPicObj*>{s})) << "the top-level symbol while tested";
    EXPECT_EQ(player.GetTopLevelHitTestSymbol(), nullptr);
    probe.point = SPOINT{1250, 90};
    EXPECT_FALSE(s->HitTest(&probe));

    // Inside another symbol's test the outer one stays the top-level one.
    CPicSymbol* outer = d.Place(d.AddSymbol(2, {1}));
    ASSERT_TRUE(player.SetTopLevelHitTestSymbol(outer, SPOINT{0, 0}));
    probe.point = SPOINT{1150, 90};
    EXPECT_TRUE(s->HitTest(&probe));
    EXPECT_EQ(player.GetTopLevelHitTestSymbol(), outer);
    player.SetTopLevelHitTestSymbol(nullptr, SPOINT{0, 0});

    // With a 3D matrix the live stage decides.
    Matrix3D m3;
    m3.rotateAxis(1, 0.2f);
    s->SetMatrix3D(m3, false);
    player.m_hitTestAnswer = true;
    probe.point = SPOINT{-5000, -5000};
    EXPECT_TRUE(s->HitTest(&probe));
    EXPECT_EQ(player.m_hitTested, (std::vector<CPicObj*>{s}));

    // While the stage does not draw the pages it cannot tell either: the
    // instance answers by its own drawing, so it can still be picked.
    player.m_pagesOnStage = false;
    player.m_hitTested.clear();
    EXPECT_FALSE(s->HitTest(&probe));
    probe.point = SPOINT{1150, 90};
    EXPECT_TRUE(s->HitTest(&probe));
    EXPECT_TRUE(player.m_hitTested.empty());
}

TEST(PicSymbolDraw, PathCompareRefusesDegenerateMatrices)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1}));
    // 0.5 % in x, skewed by less than 0.01.
    MATRIX m{328, 300, 300, fixed1, 0, 0};
    s->SetMatrix(&m);
    PATH path;
    PathInit(&path);
    const SPOINT pts[] = {{-10, -10}, {5000, -10}, {5000, 5000}, {-10, 5000}, {-10, -10}};
    for (const SPOINT& p : pts)
        PathAddPoint(&path, &p, 0, 0, 5);
    EXPECT_EQ(s->PathCompare(&path, 0, false), 0);
    MATRIX plain{fixed1, 0, 0, fixed1, 0, 0};
    s->SetMatrix(&plain);
    EXPECT_NE(s->PathCompare(&path, 0, false), 0);
    PathFree(&path);
}

TEST(PicSymbolDraw, NextChange)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1, 1}));
    // Two one-frame keyframes: the second shows at 1, the loop comes round
    // to the first at 2.
    EXPECT_EQ(s->NextChange(0), 1);
    EXPECT_EQ(s->NextChange(1), 2);
    // From the second frame: the first shows at 1, the second again at 2.
    s->SetFrameOffset(1);
    EXPECT_EQ(s->NextChange(0), 1);
    EXPECT_EQ(s->NextChange(1), 2);
    s->SetSymMode(CPicSymbol::kPlayOnce);
    // Played once from the last frame, the instance holds it.
    EXPECT_EQ(s->NextChange(0), kLastFrame);
    s->SetFrameOffset(0);
    EXPECT_EQ(s->NextChange(0), 1);
    EXPECT_EQ(s->NextChange(1), kLastFrame);
    s->SetSymMode(CPicSymbol::kSingleFrame);
    EXPECT_EQ(s->NextChange(0), kLastFrame);
    CPicSymbol* one = d.Place(d.AddSymbol(2, {1}));
    EXPECT_EQ(one->NextChange(0), kLastFrame);
}

TEST(PicSymbolDraw, PerspectiveBoundsAreCachedUntilTheInstanceChanges)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {1}));
    Matrix3D m3;
    m3.move(10, 0, 0);
    s->SetMatrix3D(m3, false);
    CPicBounds a, b;
    s->GetPerspectiveBounds(&a, nullptr, nullptr);
    s->GetPerspectiveBounds(&b, nullptr, nullptr);
    EXPECT_EQ(s->GetPerspectiveComputations(), 1);
    EXPECT_EQ(a.m_rect.xmin, b.m_rect.xmin);
    s->SaveUndo();
    s->GetPerspectiveBounds(&b, nullptr, nullptr);
    EXPECT_EQ(s->GetPerspectiveComputations(), 2);
    EXPECT_EQ(a.m_rect.xmin, 10);
}

// A flat placement in 3D (moved only in depth, or with 3D on and the
// content still at z = 0) is seen 1:1: its bounds, its frame and its effect
// bounds are those of the flat instance, with or without a live stage, and
// the same with the transformation point counted in.
std::string FlatPlacementRectText(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

TEST(PicSymbolDraw, FlatThreeDPlacementKeepsTheFlatBounds)
{
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(1, {1}, {0});
    auto* frame = static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    picshapetest::AddFilledRect(frame, SRECT{0, 2000, 0, 1000}, 0xff3366ccu);
    CPicSymbol* s = d.Place(page);
    Matrix3D depthOnly;
    depthOnly.move(0, 0, 400);
    Matrix3D flatZ;
    flatZ.m[10] = 2.0f;  // scales depth only: the content stays at z = 0
    const std::string flat = "(0,0)-(2000,1000)";
    RecordingStagePlayer player;
    for (const Matrix3D* m3 : {&depthOnly, &flatZ}) {
        for (RecordingStagePlayer* live : {static_cast<RecordingStagePlayer*>(nullptr), &player}) {
            SCOPED_TRACE(testing::Message() << "z move " << m3->m[14] << (live ? " with" : " without")
                                            << " a live stage");
            d.doc.SetStagePlayer(live);
            s->SetMatrix3D(Matrix3D(), false);
            s->SetMatrix3D(*m3, true);
            ASSERT_TRUE(s->HasMatrix3D());
            CPicBounds bounds;
            s->GetBounds(&bounds, false, true);
            EXPECT_EQ(FlatPlacementRectText(bounds.m_rect), flat);
            SRECT frameRect;
            s->GetFrame(&frameRect, kLastFrame);
            EXPECT_EQ(FlatPlacementRectText(frameRect), flat);
            CPicBounds effects;
            s->GetEffectBounds(&effects, nullptr);
            EXPECT_EQ(FlatPlacementRectText(effects.m_rect), flat);
        }
    }
    d.doc.SetStagePlayer(nullptr);

    // A transformation point set before the placement is counted in, not
    // taken for the whole instance.
    s->SetMatrix3D(Matrix3D(), false);
    const SPOINT centre{1000, 500};
    s->SetCenter(&centre);
    s->SetMatrix3D(depthOnly, true);
    CPicBounds withCentre;
    withCentre.m_includeCenters = true;
    s->GetBounds(&withCentre, false, true);
    EXPECT_EQ(FlatPlacementRectText(withCentre.m_rect), flat);

    // Through a perspective view (focal length 500 px, vanishing point at
    // the origin) the plane z = 0 is seen 1:1, and depth makes it smaller.
    player.m_projection = [](float x, float y, float z) {
        const float scale = 500.0f / (500.0f + z);
        return SPOINT{static_cast<SCOORD>(std::lround(x * scale * 20)),
                      static_cast<SCOORD>(std::lround(y * scale * 20))};
    };
    d.doc.SetStagePlayer(&player);
    s->SetMatrix3D(flatZ, true);
    CPicBounds atDepthZero;
    s->GetBounds(&atDepthZero, false, true);
    EXPECT_EQ(FlatPlacementRectText(atDepthZero.m_rect), flat);
    s->SetMatrix3D(depthOnly, true);
    CPicBounds deeper;
    s->GetBounds(&deeper, false, true);
    EXPECT_EQ(FlatPlacementRectText(deeper.m_rect), "(0,0)-(1923,962)");  // 500 / 520 of the size
    d.doc.SetStagePlayer(nullptr);
}

// A clip turned in depth round its box's centre, as the 3D Rotation tool
// turns it, is bounded round its box projected in its parent's space (twips),
// whatever view shows it: the view's matrix never reaches the projection.
TEST(PicSymbolDraw, TurnedInDepthAClipIsBoundedRoundItsProjectedBoxInAnyView)
{
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(1, {1}, {0});
    auto* frame = static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    picshapetest::AddFilledRect(frame, SRECT{0, 4000, 0, 2000}, 0xff3366ccu);
    CPicSymbol* s = d.Place(page);
    MATRIX placed{fixed1, 0, 0, fixed1, 2220, 860};
    s->SetMatrix(&placed);

    // A perspective of 528 px focal length towards (275, 200) px.
    RecordingStagePlayer player;
    player.m_projection = turnedtest::Perspective528;
    d.doc.SetStagePlayer(&player);
    static MATRIX s_view;
    struct Restore
    {
        CSketchDoc& doc;
        ~Restore()
        {
            SetStageViewMatrixLookup(nullptr);
            doc.SetStagePlayer(nullptr);
        }
    } restore{d.doc};

    // Shown in the active view, so that a view's matrix is found for it.
    int viewToken = 0;
    DrawContext ctx;
    ctx.player = &player;
    ctx.view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    ctx.parentKey = 41;
    ctx.flags = kDrawPass | kDrawActiveView;
    ASSERT_NE(s->stageDraw(&ctx), nullptr);
    SetStageViewMatrixLookup([](const StageDisplayObject*, MATRIX* m) {
        *m = s_view;
        return true;
    });

    const float cx = 4220, cy = 1860;  // the box's centre, (211, 93) px
    const struct
    {
        const char* name;
        int axis;  // 0 about x, 1 about y
        float degrees;
        MATRIX view;  // twips to device pixels
    } cases[] = {
        {"about x, no view", 0, 28, MATRIX{fixed1, 0, 0, fixed1, 0, 0}},
        {"about x, 100 %", 0, 28, MATRIX{fixed1 / 20, 0, 0, fixed1 / 20, 273, 129}},
        {"about x, 200 %", 0, 28, MATRIX{fixed1 / 10, 0, 0, fixed1 / 10, -40, 65}},
        {"about y, 100 %", 1, -35, MATRIX{fixed1 / 20, 0, 0, fixed1 / 20, 273, 129}},
        {"about y, 200 %", 1, -35, MATRIX{fixed1 / 10, 0, 0, fixed1 / 10, -40, 65}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_view = c.view;
        const Matrix3D about = turnedtest::TurnedRound(c.axis, c.degrees, cx, cy);
        s->SetMatrix3D(about, false);
        ASSERT_TRUE(s->HasMatrix3D());

        // Where the stage shows the corners: placed, turned, then projected.
        const SRECT expected = turnedtest::ShownCorners(player, about, SRECT{0, 4000, 0, 2000}, 2220, 860);

        SPOINT pts[4];
        ASSERT_EQ(s->GetProjectedBoundsPts(pts, false, false, nullptr), 4);
        // The view, which only zooms and scrolls, frames the same corners.
        SPOINT framed[4];
        ASSERT_EQ(s->GetBoundsPts(framed, false, false, nullptr), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(framed[i], pts[i]) << "corner " << i;
        SRECT corners;
        RectSetEmpty(&corners);
        for (const SPOINT& p : pts)
            RectUnionPoint(&p, &corners);
        CPicBounds bounds;
        bounds.m_includeCenters = false;
        s->GetBounds(&bounds, false, true);
        for (const SRECT* r : {&corners, &bounds.m_rect}) {
            EXPECT_NEAR(r->xmin, expected.xmin, 3);
            EXPECT_NEAR(r->xmax, expected.xmax, 3);
            EXPECT_NEAR(r->ymin, expected.ymin, 3);
            EXPECT_NEAR(r->ymax, expected.ymax, 3);
        }

        // A marquee round the projected box takes the clip in; one round
        // its upper half only does not.
        auto marquee = [&](const SRECT& r) {
            PATH path;
            PathInit(&path);
            const SPOINT q[5] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
            for (const SPOINT& p : q)
                PathAddPoint(&path, &p, 0, 0, 5);
            const int answer = s->PathCompare(&path, 0, false);
            PathFree(&path);
            return answer;
        };
        const SRECT round{expected.xmin - 40, expected.xmax + 40, expected.ymin - 40, expected.ymax + 40};
        SRECT upper = round;
        upper.ymax = (expected.ymin + expected.ymax) / 2;
        EXPECT_NE(marquee(round), marquee(upper));
    }
    s->ReleaseStagePlayerDisplayObjs(&player);
}

TEST(PicSymbolDraw, AResetTransformationPointIsTheInstancesRegistrationPoint)
{
    // An instance placed away from the stage's origin, flat and with a 3D
    // placement: the default point sits on the instance, never at the
    // parent's origin.
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(1, {1}, {0});
    auto* frame = static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    picshapetest::AddFilledRect(frame, SRECT{0, 2000, 0, 1000}, 0xff3366ccu);
    CPicSymbol* s = d.Place(page);
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = 3000;
    m.ty = 1400;
    s->SetMatrix(&m);
    Matrix3D depthOnly;
    depthOnly.move(0, 0, 400);
    for (bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3D placement" : "flat");
        if (threeD)
            s->SetMatrix3D(depthOnly, true);
        s->SetCenter(nullptr);
        s->ResetCenter();
        ASSERT_TRUE(s->HasCenter());
        SPOINT centre;
        s->GetCenter(&centre);
        EXPECT_EQ(centre.x, 3000);
        EXPECT_EQ(centre.y, 1400);
    }
}

// The registration cross (100 twips each side) and the transformation
// point (40 twips each side) go with an update that has an area once the
// children's changes are gathered: at collection, not at the invalidation,
// which has the children-changed bit set. An instance whose first frame is
// empty shows nothing but its markers and adds them with every change,
// also to a collection of its parent that finds the instance unchanged.
TEST(PicSymbolUpdate, TheMarkersGoWithAGatheredUpdateOrAnEmptyFirstFrame)
{
    auto contains = [](const SRECT& outer, const SRECT& inner) {
        return !RectIsEmpty(&outer) && outer.xmin <= inner.xmin && outer.xmax >= inner.xmax &&
               outer.ymin <= inner.ymin && outer.ymax >= inner.ymax;
    };
    const SRECT cross{4900, 5100, 2900, 3100};
    const SRECT movedCross{5900, 6100, 3900, 4100};
    const SRECT centreMark{7960, 8040, 7960, 8040};
    // kMovedUnasked: moved before anything asked whether its first frame is
    // empty, which the collection then works out.
    enum How { kInvalidated, kAdded, kInvalidatedAndCollected, kUnchanged, kMoved, kMovedUnasked };
    const struct {
        const char* name;
        bool empty;
        bool centred;
        How how;
        bool cross, centre;   // the markers where the instance stands
    } cases[] = {
        {"a box, invalidated", false, false, kInvalidated, false, false},
        {"a box with its centre set, invalidated", false, true, kInvalidated, false, false},
        {"an empty symbol, invalidated", true, false, kInvalidated, true, false},
        {"an empty symbol with its centre set, invalidated", true, true, kInvalidated, true, true},
        {"a box, added and collected", false, true, kAdded, true, true},
        {"an empty symbol, added and collected", true, false, kAdded, true, false},
        {"a box, invalidated and collected", false, true, kInvalidatedAndCollected, true, true},
        {"a box, unchanged and collected", false, true, kUnchanged, false, false},
        {"an empty symbol, unchanged and collected", true, false, kUnchanged, true, false},
        {"an empty symbol, moved", true, false, kMoved, true, false},
        {"a box, moved", false, false, kMoved, false, false},
        {"an empty symbol, moved before its first frame is asked", true, false, kMovedUnasked, true, false},
        {"a box, moved before its first frame is asked", false, false, kMovedUnasked, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolDocument d;
        CDocumentPage* symbol = c.empty ? d.AddSymbol(1, {1}, {0}) : d.AddSymbol(1, {1});
        CPicSymbol* instance = d.Place(symbol);
        MATRIX m{fixed1, 0, 0, fixed1, 5000, 3000};
        instance->SetMatrix(&m);
        if (c.centred) {
            const SPOINT centre{8000, 8000};
            instance->SetCenter(&centre);
        }
        CPicUpdate collected;
        if (c.how != kMovedUnasked)
            instance->CalcUpdate(nullptr);
        switch (c.how) {
        case kInvalidated:
            instance->Invalidate(CPicObj::kInvalidateSelf);
            collected.Add(&instance->GetUpdate());
            break;
        case kAdded:
            instance->Invalidate(CPicObj::kInvalidateAdded);
            EXPECT_TRUE(instance->GetUpdate().IsEmpty()) << "nothing yet";
            instance->CalcUpdate(&collected);
            break;
        case kInvalidatedAndCollected:
            instance->Invalidate(CPicObj::kInvalidateSelf);
            instance->CalcUpdate(&collected);
            break;
        case kUnchanged:
            instance->CalcUpdate(&collected);
            break;
        case kMoved:
        case kMovedUnasked: {
            instance->Invalidate(CPicObj::kInvalidateSelf);
            MATRIX there{fixed1, 0, 0, fixed1, 6000, 4000};
            instance->SetMatrix(&there);
            instance->CalcUpdate(&collected);
            // Where it went, it is repainted with its markers, whatever it
            // holds; an empty one leaves no cross behind where it was.
            const SRECT area = collected.GetBounds();
            EXPECT_TRUE(contains(area, movedCross));
            break;
        }
        }
        const SRECT area = collected.GetBounds();
        EXPECT_EQ(contains(area, cross), c.cross)
            << area.xmin << " " << area.xmax << " " << area.ymin << " " << area.ymax;
        EXPECT_EQ(contains(area, centreMark), c.centre);
        if (c.empty && !c.centred && c.how != kMoved && c.how != kMovedUnasked) {
            EXPECT_EQ(area.xmin, cross.xmin);
            EXPECT_EQ(area.xmax, cross.xmax) << "the cross alone";
        }
        instance->GetUpdate().Clear();
    }

    // A change of the instance's children or one while updates are not
    // collected adds nothing.
    SymbolDocument d;
    CPicSymbol* instance = d.Place(d.AddSymbol(1, {1}, {0}));
    instance->CalcUpdate(nullptr);
    instance->Invalidate(CPicObj::kInvalidateChildren);
    EXPECT_TRUE(instance->GetUpdate().IsEmpty());
    d.doc.SetCollectUpdates(false);
    instance->Invalidate(CPicObj::kInvalidateSelf);
    EXPECT_TRUE(instance->GetUpdate().IsEmpty());
    d.doc.SetCollectUpdates(true);
}

// An instance's display object is a sprite in a leaf of its own, made
// through the object's own slot: selectable (and so showing selection) only
// in a view's drawing whose context has none of the flags 0x16. The
// drawing that first meets the instance under a parent keeps that object.
TEST(PicSymbolStage, AnInstancesDisplayObjectIsALeafSelectableOnlyInAViewsPlainDrawing)
{
    int viewToken = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    const struct {
        const char* name;
        CStagePlayerView* view;
        uint32_t flags;
        bool selectable;
    } cases[] = {
        {"a view's drawing", view, kDrawPass, true},
        {"an export", nullptr, kDrawPass, false},
        {"flag 0x02", view, kDrawPass | 0x02, false},
        {"flag 0x04", view, kDrawPass | 0x04, false},
        {"flag 0x10", view, kDrawPass | 0x10, false},
        {"flag 0x08", view, kDrawPass | 0x08, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolDocument d;
        CPicSymbol* instance = d.Place(d.AddSymbol(1, {1}));
        RecordingStagePlayer player;
        DrawContext ctx;
        ctx.player = &player;
        ctx.view = c.view;
        ctx.flags = c.flags;
        ctx.parentKey = 41;
        CPicObj* asObject = instance;
        StageDisplayObject* made = asObject->CreateDisplayObject(&ctx);
        ASSERT_NE(made, nullptr);
        ASSERT_FALSE(player.m_asObjects.empty());
        EXPECT_EQ(player.m_asObjects.back().className, "kesto.display.Sprite");
        ASSERT_FALSE(player.m_memory.m_made.empty());
        EXPECT_EQ(player.m_memory.m_made.back().kind, "leaf");
        EXPECT_EQ(player.m_memory.m_made.back().object, instance);
        EXPECT_EQ(player.m_memory.m_made.back().selectable, c.selectable);
        EXPECT_EQ((made->Flags() & StageDisplayObject::kOwnFlag) != 0, c.selectable);

        // The instance's own, among those made for its contents.
        auto own = [&] {
            std::vector<bool> selectable;
            for (const auto& m : player.m_memory.m_made)
                if (m.object == instance)
                    selectable.push_back(m.selectable);
            return selectable;
        };
        player.m_memory.m_made.clear();
        StageDisplayObject* drawn = instance->stageDraw(&ctx);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(own(), std::vector<bool>{c.selectable}) << "one made for the drawing";
        EXPECT_EQ((drawn->Flags() & StageDisplayObject::kOwnFlag) != 0, c.selectable);
        EXPECT_EQ(instance->stageDraw(&ctx), drawn) << "and kept";
        EXPECT_EQ(own().size(), 1u);
        instance->RemoveFromStage();
    }
}

} // namespace
