// Two views of one document on the live stage, the user working in one of
// them: the other view, drawn before the one worked in after each change,
// shows the document as it is now (the same pixels as the view worked in),
// not as it was before the change.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PixelBoxTestSupport.h"
#include "DrawingTools/SelectionGestures.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace otherviewdrawnfirst {

using livestagetest::ExampleOnView;
using livestagetest::SelectionsOnStage;
using pixelboxtest::BoxApart;
using pixelboxtest::PixelBox;

// A view that says whether it is the one the user works in, as the
// application's views follow the window that has the focus.
class View : public livestagetest::SizedView<>
{
public:
    bool IsActiveView() override { return active; }
    bool active = true;
};

// The whole of `view` drawn, copied into `into`.
void Draw(View& view, CBitBuffer& into)
{
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    livestagetest::Copy(view.Bits(), into);
}

// `working` made the view the user works in, as a window taking the focus
// does; `other` gives it up.
void WorkIn(View& working, View& other)
{
    other.active = false;
    other.ActivateView(false);
    working.active = true;
    working.ActivateView(true);
}

constexpr EDIT_TYPE kNewLayerEdit = 127;

// A new layer above the current one holding an orange 60 by 40 pixel
// rectangle at the view's top left, each as one step, as the timeline's
// New Layer and a drawing tool make them.
void NewLayerWithARect(View& view)
{
    CPicPage* page = view.PageObj();
    CPicLayer* layer = nullptr;
    {
        TransactionBlock block(view.GetPage());
        block.BeginTransaction(0x100, TransactionDescriptor(kNewLayerEdit));
        layer = page->AddNewLayer(page->GetCurrentLayer(), true, false, CString());
        block.EndTransaction();
    }
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->FindFrame(0), nullptr);
    const MATRIX& zoom = view.ZoomMatrix();
    const SCOORD x = (40 - zoom.tx) * 20, y = (30 - zoom.ty) * 20;
    TransactionBlock block(view.GetPage());
    block.BeginTransaction(0x100, TransactionDescriptor(kNewLayerEdit));
    picshapetest::AddFilledRect(layer->FindFrame(0), SRECT{x, x + 1200, y, y + 800}, 0xffc06020u);
    block.EndTransaction();
}

// Page twips of the pixel box grown by `margin` pixels (the view at 100 %,
// its origin the page's).
SRECT Twips(const PixelBox& box, int margin)
{
    return SRECT{(box.xmin - margin) * 20, (box.xmax + 1 + margin) * 20, (box.ymin - margin) * 20,
                 (box.ymax + 1 + margin) * 20};
}

// Tween's ball (a symbol's instance, which the stage frames itself) shown
// alone in two views at 100 %, the user working in one: after each change
// made there (a marquee round the ball, Shift+Right moving it 10 px,
// Deselect All, a new layer with a rectangle drawn on it), the other view is
// drawn first, then the view worked in. Both draw through the stage; the
// change shows in the view worked in, and the other view draws the very
// same pixels.
TEST(OtherViewDrawnFirst, ShowsEachChangeMadeInTheViewWorkedIn)
{
    SelectionsOnStage on;
    struct Change {
        const char* name;
        std::function<void(View&, const PixelBox&)> make;
    };
    const Change changes[] = {
        {"a marquee round the ball", [](View& v, const PixelBox& ball) { SelectItemsInRect(&v, Twips(ball, 12), false); }},
        {"Shift+Right",
         [](View& v, const PixelBox&) { EXPECT_TRUE(v.HandleNavigationKeyDown(124, 0, 0, true, false, false)); }},
        {"Deselect All", [](View& v, const PixelBox&) { v.SelectAll(false, false, true, nullptr, false); }},
        {"a new layer with a rectangle", [](View& v, const PixelBox&) { NewLayerWithARect(v); }},
    };
    int checked = 0;
    for (const int working : {1, 0}) {
        SCOPED_TRACE(working == 1 ? "working in the second view" : "working in the first view");
        ExampleOnView<View> inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        View second;
        second.SetPage(inView.example.doc.GetFirstPage());
        second.Zoom(SFIXED{3277}, nullptr);
        View* views[2] = {&inView.view, &second};
        View& worked = *views[working];
        View& other = *views[1 - working];
        worked.DeselectAll();
        // Both drawn on the stage, each while it is the one worked in, as a
        // window shown for the first time is; the ball's box found.
        CBitBuffer empty, before, otherBefore;
        WorkIn(worked, other);
        livestagetest::ShowOnly(worked.PageObj(), "");
        Draw(worked, empty);
        livestagetest::ShowOnly(worked.PageObj(), "Ball");
        WorkIn(other, worked);
        Draw(other, otherBefore);
        WorkIn(worked, other);
        Draw(worked, before);
        const PixelBox ball = BoxApart(before, empty);
        ASSERT_LT(ball.xmin + 10, ball.xmax) << "the ball is drawn";
        ASSERT_EQ(BoxApart(otherBefore, before).pixels, 0) << "the two views start alike";
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            change.make(worked, ball);
            CBitBuffer otherAfter, after;
            Draw(other, otherAfter);
            EXPECT_TRUE(other.DrawsOnStage());
            Draw(worked, after);
            EXPECT_TRUE(worked.DrawsOnStage());
            const PixelBox changed = BoxApart(after, before);
            const PixelBox apart = BoxApart(otherAfter, after);
            std::printf("%s, working in view %d: %ld px changed at %d..%d x %d..%d; the other view %ld px apart\n",
                        change.name, working, changed.pixels, changed.xmin, changed.xmax, changed.ymin,
                        changed.ymax, apart.pixels);
            EXPECT_GE(changed.pixels, 200) << "the change shows in the view worked in";
            EXPECT_EQ(apart.pixels, 0) << "the other view shows it too";
            livestagetest::Copy(after, before);
            ++checked;
        }
        WorkIn(*views[0], second);
        second.SetPage(nullptr);
    }
    EXPECT_EQ(checked, 8);
}

// The first text on a keyframe at frame 1 of `page`.
CPicObj* FirstText(CPicPage* page)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            if (CPicFrame* key = layer->FindFrame(0))
                for (CPicObj* object = key->GetFirstChild(); object; object = object->GetNext())
                    if (object->IsPicText())
                        return object;
    return nullptr;
}

// A text being edited in the view worked in is the editor's until editing
// ends, whichever view draws: queued as changed, it stays queued through
// the other view's drawing (which leaves it as the stage had it), and is
// refreshed once editing has ended.
TEST(OtherViewDrawnFirst, LeavesTheTextEditedInTheViewWorkedInToTheEditor)
{
    livestagetest::ViewsOnStage on;
    ExampleOnView<View> inView("Text");
    ASSERT_TRUE(inView.example.opened);
    View second;
    second.SetPage(inView.example.doc.GetFirstPage());
    second.Zoom(SFIXED{3277}, nullptr);
    View& other = inView.view;
    CBitBuffer drawn;
    WorkIn(other, second);
    Draw(other, drawn);
    WorkIn(second, other);
    Draw(second, drawn);
    auto* player = dynamic_cast<CStagePlayer*>(second.GetStagePlayer(false));
    ASSERT_NE(player, nullptr);
    CPicObj* text = FirstText(second.PageObj());
    ASSERT_NE(text, nullptr);
    second.ActivateText(text);
    ASSERT_EQ(second.ActiveText(), text);
    player->CacheChangedObjects(text);
    Draw(other, drawn);
    EXPECT_TRUE(player->ChangedObjects().Contains(text)) << "the other view's drawing leaves it to the editor";
    second.ActivateText(nullptr);
    Draw(other, drawn);
    EXPECT_FALSE(player->ChangedObjects().Contains(text)) << "refreshed once editing ended";
    WorkIn(other, second);
    second.SetPage(nullptr);
}

} // namespace otherviewdrawnfirst
