// Swapping what stage instances show: the gates of Swap Symbol, Swap Bitmap
// and Swap Video, each swap one undoable step, and symbols refused where
// an instance would come to hold itself.
#include <gtest/gtest.h>

#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// A scene with the symbols "Ball" and "Cube" and three instances of Ball.
struct SwapScene {
    // The document is declared before the view, so it is built first and destroyed last. The layer
    // and frame initialisers below also depend on this order, as each reads the member above it.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CDocumentPage* ball = nullptr;
    CDocumentPage* cube = nullptr;
    std::vector<CPicSymbol*> balls;
    SwapScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        ball = Convert(u"Ball", SRECT{0, 400, 0, 400});
        cube = Convert(u"Cube", SRECT{600, 900, 0, 300});
        // Both conversions have left an instance on the frame by now, so the loop keeps those
        // whose library page is the ball. That makes balls[0] the instance the conversion itself
        // placed.
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if (CPicSymbol* instance = object->GetCPicSymbolPtr(); instance && instance->GetLibraryPage() == ball)
                balls.push_back(instance);
        // Two further instances are attached to the ball by hand, which brings the vector to the
        // three that the tests count on.
        for (int i = 0; i < 2; ++i) {
            auto* more = new CPicSymbol;
            more->Attach(ball);
            frame->AddChild(more, CPicObj::kLast);
            balls.push_back(more);
        }
        view.DeselectAll();
    }
    // A test may leave the view on a symbol's page, as the self-holding test does with the cube,
    // so the view goes back to the scene before the members are destroyed.
    ~SwapScene() { view.SetPage(&d.scene); }
    CDocumentPage* Convert(const char16_t* label, const SRECT& bounds)
    {
        // The conversion works on the selection, so whatever an earlier call left selected must go
        // first, or it would end up in the new symbol together with the box.
        view.DeselectAll();
        auto* box = new CPicShape(false);
        frame->AddChild(box, CPicObj::kLast);
        AddFilledRect(box, bounds, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        // The name needs a variable of its own because DoConvertToSymbol takes it as a value it
        // may write back; with an empty name it returns the one it chose.
        CString name(label);
        return view.DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr);
    }
    void Select(const std::vector<CPicObj*>& objects)
    {
        view.DeselectAll();
        for (CPicObj* object : objects)
            object->Select(true, true);
    }
    // Returns the first count instances as plain objects, ready for Select. The count is not
    // checked against the vector, so a caller must not ask for more than three; the tests assert
    // the size first.
    std::vector<CPicObj*> Balls(size_t count) { return {balls.begin(), balls.begin() + long(count)}; }
};

// With one of three instances selected, balls[0] must show the cube while balls[1] and balls[2]
// keep the ball. With three selected they must change together, and a single undo must bring them
// back together.
TEST(SketchViewSwap, EachSwapIsOneStepAndOneUndoRestoresEveryInstance)
{
    struct Case {
        size_t instances;
        // The expected text starts with whether undo is available, followed by the menu label. The
        // label depends on how many instances were swapped, hence one wording per case.
        const char* undo;
    } cases[] = {{1, "on Undo Swap Symbol"}, {3, "on Undo Swap Multiple Symbols"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instances);
        SwapScene s;
        ASSERT_NE(nullptr, s.ball);
        ASSERT_NE(nullptr, s.cube);
        // Guards the indexing below: Balls(3) and balls[0] would read past the end of a shorter
        // vector.
        ASSERT_EQ(3u, s.balls.size());
        s.Select(s.Balls(c.instances));
        ASSERT_TRUE(s.view.CanSwapSymbol());
        EXPECT_TRUE(s.view.SwapSymbolInstances(s.view.GetSelectedObjects(), s.cube));
        // The loop also covers the instances that were not selected, so a swap that changed the
        // symbol everywhere instead of the chosen instances would fail here.
        for (size_t i = 0; i < s.balls.size(); ++i)
            EXPECT_EQ(i < c.instances ? s.cube : s.ball, s.balls[i]->GetLibraryPage()) << i;
        EXPECT_EQ(c.undo, UndoText(s.view));
        s.view.HandleEditUndo();
        for (CPicSymbol* instance : s.balls)
            EXPECT_EQ(s.ball, instance->GetLibraryPage());
        s.view.HandleEditRedo();
        // The first instance is selected in both cases, so it is enough to show that redo applied
        // the swap again.
        EXPECT_EQ(s.cube, s.balls[0]->GetLibraryPage());
    }
}

TEST(SketchViewSwap, ASymbolThatWouldHoldItsOwnInstanceIsRefused)
{
    SwapScene s;
    ASSERT_NE(nullptr, s.cube);
    // "Box" holds an instance of the cube; inside the cube, an instance of
    // the ball may become neither the cube nor the box.
    s.Select({s.balls[0]});
    // Converting balls[0] gives a box that holds a ball. With the cube added below, the chain is
    // box to cube to ball, and swapping the innermost instance to the box would close it into a
    // ring.
    CString name(u"Box");
    CDocumentPage* box = s.view.DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr);
    ASSERT_NE(nullptr, box);
    CPicFrame* boxFrame = box->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    auto* held = new CPicSymbol;
    held->Attach(s.cube);
    boxFrame->AddChild(held, CPicObj::kLast);
    // The view edits the cube from here on, so the objects handed to the swap lie on the page
    // being shown, as they would for a user working inside the symbol.
    s.view.SetPage(s.cube);
    CPicFrame* cubeFrame = s.cube->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    auto* inside = new CPicSymbol;
    inside->Attach(s.ball);
    cubeFrame->AddChild(inside, CPicObj::kLast);
    // The undo text is kept so that a refused swap can be shown to leave the undo menu as it was,
    // besides returning false and leaving the page alone.
    const std::string before = UndoText(s.view);
    // The cube is the direct case, a symbol placed in itself. The box is the indirect one, where
    // the loop runs through the cube instance that the box holds.
    for (CDocumentPage* refused : {s.cube, box}) {
        SCOPED_TRACE(refused->GetName().ToUtf8());
        EXPECT_FALSE(s.view.SwapSymbolInstances({inside}, refused));
        EXPECT_EQ(s.ball, inside->GetLibraryPage());
        EXPECT_EQ(before, UndoText(s.view));
    }
    // Of several, the refused ones are skipped; the answer is the last one's.
    auto* second = new CPicSymbol;
    // This instance gets the box through Attach and not through a swap. Both objects are then
    // offered the ball; the first one shows it already, so the page of the second is what the
    // check looks at.
    second->Attach(box);
    cubeFrame->AddChild(second, CPicObj::kLast);
    CDocumentPage* ballPage = s.ball;
    EXPECT_TRUE(s.view.SwapSymbolInstances({inside, second}, ballPage));
    EXPECT_EQ(ballPage, second->GetLibraryPage());
}

// Makes a bitmap item and enters it in the document's media and, where the document has a library
// controller, in the library too. The file name is just a label here; no picture is read.
CMediaBits* SwapTestBitmapItem(CSketchDoc& doc, const char16_t* name)
{
    auto* item = new CMediaBits;
    item->SetLabel(name);
    item->Create(&doc, false);
    MediaDocument::AddMedia(&doc, item, nullptr);
    if (CLibraryController* controller = doc.GetLibraryController())
        controller->Add(item);
    return item;
}

TEST(SketchViewSwap, TheGatesFollowTheKindsSelected)
{
    SwapScene s;
    auto* shape = new CPicShape(false);
    s.frame->AddChild(shape, CPicObj::kLast);
    AddFilledRect(shape, SRECT{0, 100, 500, 600}, kRed);
    shape->SetObjectBits(CPicShape::kDrawingObject);
    CMediaBits* item = SwapTestBitmapItem(s.d.doc, u"photo.png");
    auto* bitmap = new CPicBitmap;
    bitmap->SetBits(item);
    s.frame->AddChild(bitmap, CPicObj::kLast);
    auto* second = new CPicBitmap;
    second->SetBits(item);
    s.frame->AddChild(second, CPicObj::kLast);

    // The gates look at the whole selection: one foreign object, such as a shape beside an
    // instance, closes them. SelectContainsBitmap holds for exactly one bitmap, so two bitmaps
    // give true for CanSwapBitmap and false for it. The video column stays false because no case
    // selects a video.
    struct Case {
        const char* name;
        std::vector<CPicObj*> selected;
        bool symbol, bitmaps, singleBitmap, video;
    } cases[] = {
        {"nothing", {}, false, false, false, false},
        {"one instance", {s.balls[0]}, true, false, false, false},
        {"two instances", {s.balls[0], s.balls[1]}, true, false, false, false},
        {"an instance and a shape", {s.balls[0], shape}, false, false, false, false},
        {"one bitmap", {bitmap}, false, true, true, false},
        {"two bitmaps", {bitmap, second}, false, true, false, false},
        {"a bitmap and an instance", {bitmap, s.balls[0]}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.Select(c.selected);
        EXPECT_EQ(c.symbol, s.view.CanSwapSymbol());
        EXPECT_EQ(c.bitmaps, s.view.CanSwapBitmap());
        EXPECT_EQ(c.singleBitmap, s.view.SelectContainsBitmap());
        EXPECT_EQ(c.video, s.view.CanSwapVideo());
    }

    // Two bitmaps swap in one step that one undo takes back.
    CMediaBits* other = SwapTestBitmapItem(s.d.doc, u"other.png");
    // Both bitmaps share one item to begin with, so after the undo the same pointer is expected
    // from each.
    s.Select({bitmap, second});
    EXPECT_TRUE(s.view.SwapBitmapInstances(s.view.GetSelectedObjects(), other));
    EXPECT_EQ(other, bitmap->GetHeldBits());
    EXPECT_EQ(other, second->GetHeldBits());
    // Bitmaps use the same step label as symbols, in its wording for several objects.
    EXPECT_EQ("on Undo Swap Multiple Symbols", UndoText(s.view));
    s.view.HandleEditUndo();
    EXPECT_EQ(item, bitmap->GetHeldBits());
    EXPECT_EQ(item, second->GetHeldBits());
    // A shape holds no bitmap to replace and a null item offers nothing to show, so both calls
    // must answer false.
    EXPECT_FALSE(s.view.SwapBitmapInstances({shape}, other));
    EXPECT_FALSE(s.view.SwapBitmapInstances({bitmap}, nullptr));
}

TEST(SketchViewSwap, AVideoSwapsInOneStepThatUndoTakesBack)
{
    SwapScene s;
    // Item 0 is labelled clouds and item 1 waves. The stage object starts on the first and is
    // swapped to the second, so the two pointers tell before from after.
    CMediaVideoStream* items[2] = {};
    for (int i = 0; i < 2; ++i) {
        items[i] = new CMediaVideoStream(CMediaVideoStream::kSpark);
        items[i]->SetLabel(i ? u"waves" : u"clouds");
        items[i]->Create(&s.d.doc, false);
        MediaDocument::AddMedia(&s.d.doc, items[i], nullptr);
        if (CLibraryController* controller = s.d.doc.GetLibraryController())
            controller->Add(items[i]);
    }
    auto* video = new CPicVideoStream;
    video->SetVideoStream(items[0]);
    s.frame->AddChild(video, CPicObj::kLast);
    s.Select({video});
    // A lone video opens its own gate and keeps the one for symbols shut, which completes the
    // table of the previous test.
    ASSERT_TRUE(s.view.CanSwapVideo());
    EXPECT_FALSE(s.view.CanSwapSymbol());
    EXPECT_TRUE(s.view.SwapVideoInstance(video, items[1]));
    EXPECT_EQ(items[1], video->MediaVideoStream());
    // A video swap is labelled like the swap of a single symbol.
    EXPECT_EQ("on Undo Swap Symbol", UndoText(s.view));
    s.view.HandleEditUndo();
    EXPECT_EQ(items[0], video->MediaVideoStream());
    // By now the undo has run, so this null stream is refused on an object that shows its first
    // item again.
    EXPECT_FALSE(s.view.SwapVideoInstance(video, nullptr));
}

} // namespace
