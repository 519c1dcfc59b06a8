// Which handle of the selection a point hits and the cursor it shows, the
// selection proxy's list of a large selection, and the undo of a moved
// transformation point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicShape.h"
#include "SketchViewFixture.h"
#include "nubraui/ui/Input.h"

namespace {

using namespace sketchviewtest;

class HandleView : public TestSketchView
{
public:
    void SetPixelSize(int32_t twips) { m_pixelSize = twips; }
};

// One selected square object (`box` twips) in free transform mode, pixel
// size 20 and "Tap" level 2: the handle distance E is 140 twips.
struct OneObject {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicShape* object = new CPicShape(false);
    HandleView view;
    explicit OneObject(SRECT box = SRECT{0, 1000, 0, 1000}, int mode = 7)
    {
        gAssistant.tap = 2;
        gAssistant.Update();
        layer->FindFrame(0)->AddChild(object);
        AddFilledRect(object, box, kRed);
        object->SetFloater(true);
        object->Select(true, true);
        view.SetPage(&d.scene);
        view.SetPixelSize(20);
        view.SetMode(mode);
    }
    int Hit(SCOORD x, SCOORD y)
    {
        SPOINT p{x, y};
        return view.HitHandles(&p, 0) ? view.GetHandleHit() : -1;
    }
};

TEST(SketchViewHandleHits, WhichHandleAPointHits)
{
    nubraui::ui::ScriptedKeyState::Get().Reset();
    struct Case {
        const char* name;
        SRECT box;
        int mode;
        SPOINT point;
        int hit;            // -1: none
        unsigned cursor;    // 0: not checked
    } cases[] = {
        {"corner", {0, 1000, 0, 1000}, 7, {10, 10}, 0, 16074},
        {"equal distances give the lower index", {0, 200, 0, 1000}, 7, {50, 0}, 0, 0},
        {"the transformation point beats a nearer corner", {0, 200, 0, 200}, 7, {20, 20}, 8, 15285},
        {"at the handle distance", {0, 1000, 0, 1000}, 7, {-140, 0}, 9, 16077},
        {"outside a corner within 3 E", {0, 1000, 0, 1000}, 7, {-200, -200}, 9, 16077},
        {"the same distance inside", {0, 1000, 0, 1000}, 7, {200, 200}, -1, 0},
        {"beyond 3 E", {0, 1000, 0, 1000}, 7, {-400, -400}, -1, 0},
        {"skew edge", {0, 2000, 0, 2000}, 7, {600, -100}, 18, 16083},
        {"edge middle", {0, 1000, 0, 1000}, 7, {500, 1010}, 6, 16081},
        {"scale mode corner", {0, 1000, 0, 1000}, 2, {10, 10}, 0, 16080},
        {"rotate mode edge middle skews", {0, 1000, 0, 1000}, 1, {1000, 500}, 5, 16085},
        {"rotate mode corner rotates", {0, 1000, 0, 1000}, 1, {1000, 1000}, 2, 16077},
        {"script tool: corner no hit", {0, 1000, 0, 1000}, 10, {10, 10}, -1, 0},
        {"script tool: rotation zone", {0, 1000, 0, 1000}, 10, {-200, -200}, 9, 16077},
        {"no handles in mode 0", {0, 1000, 0, 1000}, 0, {10, 10}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneObject s(c.box, c.mode);
        CFreeXformTool* freeTransform = CKestoToolManager::GetInstance()->FreeXform();
        freeTransform->SetHandleCursor(0);
        EXPECT_EQ(s.view.HitHandleErr(), 140);
        EXPECT_EQ(s.Hit(c.point.x, c.point.y), c.hit);
        if (c.cursor) {
            EXPECT_EQ(s.view.GetHandleCursor(), c.cursor);
            // Only free transform mode hands its cursor to the tool.
            EXPECT_EQ(freeTransform->GetHandleCursor(), c.mode == 7 ? c.cursor : 0u);
        }
    }
}

// Presses on, just outside and just inside each side of the box, a
// quarter along from a corner where the side's middle handle is nearer
// than the corner but farther than E: outside is the corner's rotation
// zone, on the side or inside it is the side's skew edge; at a corner, on
// it or just off it, the corner itself.
TEST(SketchViewHandleHits, EachSideAndCornerTakesAPressOnItJustOutsideAndJustInside)
{
    nubraui::ui::ScriptedKeyState::Get().Reset();
    struct Case {
        const char* name;
        SPOINT point;
        int hit;
    } cases[] = {
        {"top outside", {260, -10}, 9},     {"top on", {260, 0}, 18},        {"top inside", {260, 10}, 18},
        {"right outside", {1010, 260}, 10}, {"right on", {1000, 260}, 19},   {"right inside", {990, 260}, 19},
        {"bottom outside", {740, 1010}, 11}, {"bottom on", {740, 1000}, 20}, {"bottom inside", {740, 990}, 20},
        {"left outside", {-10, 740}, 12},   {"left on", {0, 740}, 21},       {"left inside", {10, 740}, 21},
        {"top left corner", {0, 0}, 0},     {"top right just outside", {1010, -10}, 1},
        {"bottom right just inside", {990, 990}, 2}, {"bottom left just outside", {-10, 1010}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneObject s;
        EXPECT_EQ(s.Hit(c.point.x, c.point.y), c.hit);
        EXPECT_EQ(s.view.GetHandleCursor(), c.hit >= 9 && c.hit <= 12 ? 16077u
                                            : c.hit == 18 || c.hit == 20 ? 16083u
                                            : c.hit == 19 || c.hit == 21 ? 16085u
                                            : c.hit == 0 || c.hit == 2   ? 16074u
                                                                         : 16072u);
    }
}

TEST(SketchViewHandleHits, ShiftSwapsTheCornerCursors)
{
    // Free transform: scale cursor, plain arrow with Shift; scale mode the
    // reverse.
    struct Case {
        int mode;
        uint8_t modifiers;
        unsigned cursor;
    } cases[] = {{7, 0, 16074}, {7, 2, 16080}, {2, 0, 16080}, {2, 2, 16074}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.modifiers));
        OneObject s(SRECT{0, 1000, 0, 1000}, c.mode);
        nubraui::ui::ScriptedKeyState::Get().SetModifiers(c.modifiers);
        EXPECT_EQ(s.Hit(1000, 1000), 2);
        EXPECT_EQ(s.view.GetHandleCursor(), c.cursor);
    }
    nubraui::ui::ScriptedKeyState::Get().Reset();
}

TEST(SketchViewHandleHits, DistortCornersStoredWithTheObject)
{
    OneObject s(SRECT{0, 1000, 0, 1000}, 8);
    SPOINT stored[4] = {{0, 0}, {1200, -200}, {1000, 1000}, {0, 1000}};
    s.object->SetProxyEnvelopePoints(stored, false);
    // Candidates run bottom left, bottom right, top right, top left.
    EXPECT_EQ(s.Hit(1190, -190), 2);
    EXPECT_EQ(s.view.GetHandleCursor(), 14671u);
    // The box's own corner there is no handle any more.
    EXPECT_EQ(s.Hit(1000, 0), -1);
}

TEST(SketchViewHandleHits, BestDirectionFollowsTheBoxOnTheScreen)
{
    HandleView view;
    const SRECT r{0, 1000, 0, 1000};
    const MATRIX identity{fixed1, 0, 0, fixed1, 0, 0};
    // Corners on the diagonals, edge middles straight.
    const int straight[8] = {2, 3, 2, 3, 1, 0, 1, 0};
    for (int h = 0; h < 8; ++h) {
        SCOPED_TRACE(h);
        EXPECT_EQ(view.BestDirection(&r, &identity, h), straight[h]);
    }
    // Turned by 45 degrees: corners straight, edge middles diagonal.
    MATRIX turned = identity;
    MatrixRotate(&turned, 45 << 16);
    for (int h = 0; h < 8; ++h) {
        SCOPED_TRACE(h);
        const int d = view.BestDirection(&r, &turned, h);
        if (h < 4) {
            EXPECT_LE(d, 1);
        } else {
            EXPECT_GE(d, 2);
        }
    }
}

TEST(SketchViewHandleHits, ALargeSelectionListsAHundredAndSeesChangesBeyond)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    std::vector<CPicShape*> objects;
    for (int i = 0; i < 102; ++i) {
        auto* o = new CPicShape(false);
        frame->AddChild(o);
        AddFilledRect(o, SRECT{i * 100, i * 100 + 50, 0, 50}, kRed);
        o->SetFloater(true);
        objects.push_back(o);
    }
    for (int i = 0; i < 101; ++i)
        objects[i]->Select(true, true);
    HandleView view;
    view.SetPage(&d.scene);
    view.RebuildSelProxy();
    EXPECT_EQ(view.SelProxyCount(), 100);
    EXPECT_TRUE(view.ValidateSelProxy());
    // The walk goes from the front: objects[0] is the last one met. Swap it
    // for the unselected one: the list is the same, the selection not.
    objects[0]->Select(false, true);
    objects[101]->Select(true, true);
    EXPECT_FALSE(view.ValidateSelProxy());
    view.RebuildSelProxy();
    EXPECT_TRUE(view.ValidateSelProxy());
    // Dropping the last one changes the count.
    objects[1]->Select(false, true);
    EXPECT_FALSE(view.ValidateSelProxy());
}

TEST(SketchViewHandleHits, MovingTheTransformationPointUndoesAndRedoes)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    for (int i = 0; i < 2; ++i) {
        auto* o = new CPicShape(false);
        frame->AddChild(o);
        AddFilledRect(o, SRECT{i * 2000, i * 2000 + 1000, 0, 1000}, kRed);
        o->SetFloater(true);
        o->Select(true, true);
    }
    auto view = std::make_unique<HandleView>();
    view->SetPage(&d.scene);
    view->RebuildSelProxy();
    SPOINT centre;
    view->GetProxyCenter(&centre);
    const SPOINT middle = centre;
    const SPOINT moved{300, 400};
    RunAsUndoStep(&d.scene, TransactionDescriptor(1), [&] { view->SetProxyCenter(&moved); });
    view->GetProxyCenter(&centre);
    EXPECT_EQ(centre.x, 300);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        d.doc.Undo();
        view->GetProxyCenter(&centre);
        EXPECT_EQ(centre.x, middle.x);
        EXPECT_EQ(centre.y, middle.y);
        d.doc.Redo();
        view->GetProxyCenter(&centre);
        EXPECT_EQ(centre.x, 300);
        EXPECT_EQ(centre.y, 400);
    }
    // The view closes; the document's history stays and its undo does
    // nothing to the gone view.
    view.reset();
    d.doc.Undo();
    d.doc.Redo();
}

} // namespace
