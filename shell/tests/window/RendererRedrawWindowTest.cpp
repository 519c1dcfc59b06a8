// The Motion example in the main window, offscreen, with the live stage
// switched off so that the renderer draws the view: after a drag of the
// tweened box, its undo and its redo, and after steps to other frames, the
// view shows what the whole view drawn again shows.
#include "shell/tests/window/AppWindowHarness.h"

#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace rendererredraw {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

QImage GrabStage(SketchViewPanel& stage)
{
    return stage.GetScrollView()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The count of pixels two grabs differ in (all of them when the sizes do),
// and the first.
long PixelsDiffering(const QImage& a, const QImage& b, QPoint& first)
{
    if (a.size() != b.size())
        return static_cast<long>(a.width()) * a.height() + 1;
    long off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && off++ == 0)
                first = QPoint(x, y);
    return off;
}

CPicLayer* LayerNamed(CSketchView* view, const char16_t* name)
{
    CPicPage* page = view ? view->PageObj() : nullptr;
    for (CPicObj* row = page ? page->GetFirstChild() : nullptr; row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr(); layer && layer->GetName() == CString(name))
            return layer;
    return nullptr;
}

// The live stage preference off while the document opens, as a user who
// switched it off starts the program; back as it was afterwards.
struct LiveStageOff
{
    LiveStageOff() : was(kestoprocore::KSPreferences::GetProfileBool(kSection, kKey, true))
    {
        kestoprocore::KSPreferences::WriteProfileBool(kSection, kKey, false);
    }
    ~LiveStageOff() { kestoprocore::KSPreferences::WriteProfileBool(kSection, kKey, was); }
    static constexpr const char16_t* kSection = u"ZuzorArod";
    static constexpr const char16_t* kKey = u"EnableZuzorArod";
    bool was;
};

TEST(RendererRedrawWindow, ADragOfTheTweenedBoxItsUndoAndFrameStepsShowWhatTheWholeViewDrawnAgainShows)
{
    const fs::path folder = kestotest::ScratchFolder("window-renderer-redraw");
    fs::remove_all(folder / "Motion");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Motion", folder / "Motion", fs::copy_options::recursive);
    std::unique_ptr<LiveStageOff> off = std::make_unique<LiveStageOff>();
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Motion" / "Motion.xks"));
    off.reset();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    ASSERT_FALSE(view->GetStagePlayer(false));
    ASSERT_TRUE(h.Choose({"View", "Magnification", "Show All"}));

    CPicLayer* boxes = LayerNamed(view, u"Box");
    ASSERT_TRUE(boxes);
    CPicFrame* key = boxes->FindFrame(0);
    ASSERT_TRUE(key && key->IsMotionObject() && key->GetFirstChild());
    CPicObj* box = key->GetFirstChild();
    MATRIX placed;
    box->GetMatrix(&placed);
    // The box (80 px square) pressed a quarter of the way in from its
    // middle, where its motion path starts.
    const SPOINT press{placed.tx + 400, placed.ty + 400};
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    h.ClickStage(press);
    ASSERT_TRUE(box->IsSelected());
    ASSERT_EQ(view->GetSelectionCount(), 1);

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"the box dragged at frame 1", [&] { h.DragStage(press, SPOINT{press.x + 800, press.y + 300}); }},
        {"frame 5", [&] { view->SetActiveFrame(4); }},
        {"frame 10", [&] { view->SetActiveFrame(9); }},
        {"frame 1", [&] { view->SetActiveFrame(0); }},
        {"the drag undone", [&] { view->HandleEditUndo(); }},
        {"the drag redone", [&] { view->HandleEditRedo(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const QImage before = GrabStage(*stage);
        step.run();
        h.Settle();
        const QImage shown = GrabStage(*stage);
        view->InvalidateDocRect(nullptr, false, false);
        const QImage whole = GrabStage(*stage);
        QPoint first;
        // Every step changes the picture (the box moves, or the ball).
        EXPECT_GT(PixelsDiffering(before, whole, first), 200);
        EXPECT_EQ(PixelsDiffering(shown, whole, first), 0) << first.x() << ", " << first.y();
    }
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Move");
}

} // namespace rendererredraw
} // namespace
