// The main window's stage drawing its page through the live stage,
// offscreen: the Welcome document shown so, a drag of its rectangle as one
// step and its Undo, a drop shadow on an instance, and "zuzorarod.disable
// now" turning the view back to the renderer with the same pixels.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StagePlayer.h"
#include "LiveStage/LiveStage.h"
#include "revozodod/Console.h"
#include "revozodod/UTF.h"
#include "shell/WelcomeExample.h"
#include "shell/tests/ShellTestSupport.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// Views draw through the live stage while it lives.
struct ViewsOnStage {
    ViewsOnStage() : was(CStagePlayer::ViewsOnStage()) { CStagePlayer::SetViewsOnStage(true); }
    ~ViewsOnStage() { CStagePlayer::SetViewsOnStage(was); }
    bool was;
};

QImage Grab(SketchViewPanel& stage)
{
    return stage.GetScrollView()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The colour at a page point (twips).
QRgb At(SketchViewPanel& stage, const QImage& shot, SPOINT twips)
{
    const QPoint p = AppWindowHarness::ViewportPoint(stage, twips) * shot.devicePixelRatio();
    return shot.pixel(p) & 0xFFFFFFu;
}

// The share of pixels differing by more than 2 in a channel.
double Outliers(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    long off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            off += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                   std::abs(qBlue(p) - qBlue(q)) > 2;
        }
    return static_cast<double>(off) / (static_cast<double>(a.width()) * a.height());
}

SPOINT Twips(int x, int y)
{
    return SPOINT{x * 20, y * 20};
}

TEST(LiveStageViewWindow, WelcomeDrawsThroughTheLiveStageAndBackThroughTheRenderer)
{
    ViewsOnStage on;
    const fs::path folder = kestotest::ScratchFolder("window-live-stage-view");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Box");
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Welcome" / "Welcome.xks"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    view->DeselectAll();
    view->InvalidateAllDocViewRects(nullptr, false, true);
    h.Settle();

    // Opened, the page is drawn through the live stage.
    IStagePlayer* player = view->GetStagePlayer(false);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->PagesOnStage());
    EXPECT_TRUE(view->DrawsOnStage());
    EXPECT_TRUE(view->PageObj()->HasStagePresence());
    const int* r = kestopro::kWelcomeRect;
    const int* o = kestopro::kWelcomeOval;
    const SPOINT rectCentre = Twips((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    const SPOINT ovalCentre = Twips((o[0] + o[2]) / 2, (o[1] + o[3]) / 2);
    const QImage opened = Grab(*stage);
    EXPECT_EQ(At(*stage, opened, rectCentre), 0xFF0000u);
    EXPECT_EQ(At(*stage, opened, ovalCentre), 0x0000FFu);
    EXPECT_EQ(At(*stage, opened, Twips(250, 250)), 0xFFFFFFu);

    // An arrow drag of the rectangle 50 pixels right is one step; Undo puts
    // it back. Deselected, the stage shows it where it is.
    h.DragStage(rectCentre, SPOINT{rectCentre.x + 1000, rectCentre.y});
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Move");
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    ASSERT_TRUE(view->DrawsOnStage());
    const QImage moved = Grab(*stage);
    EXPECT_EQ(At(*stage, moved, Twips(r[0] + 30, r[1] + 25)), 0xFFFFFFu);
    EXPECT_EQ(At(*stage, moved, Twips(r[2] + 40, r[1] + 25)), 0xFF0000u);
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));   // the deselection
    ASSERT_EQ(h.UndoText().toStdString(), "Undo Move");
    ASSERT_TRUE(h.Choose({"Edit", "Undo Move"}));
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    ASSERT_TRUE(view->DrawsOnStage());
    EXPECT_LE(Outliers(Grab(*stage), opened), 0.001);

    // The rectangle made a movie clip with a drop shadow: the shadow shows
    // below and right of it on the stage.
    h.ClickStage(rectCentre);
    h.Key(Qt::Key_F8);
    ASSERT_EQ(h.UndoText().toStdString(), "Undo Convert to Symbol");
    CPicSymbol* box = nullptr;
    CViewParentIter frames(view, CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if (object->IsPicSymbol())
                box = object->GetCPicSymbolPtr();
    ASSERT_TRUE(box);
    {
        CObList list;
        auto* shadow = new CDropShadowEffect;
        list.AddTail(shadow);
        box->ChangeGraphicEffectsList(&list, false, false, -1, -1);
        delete shadow;
    }
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    ASSERT_TRUE(view->DrawsOnStage());
    const QImage shadowed = Grab(*stage);
    EXPECT_EQ(At(*stage, shadowed, rectCentre), 0xFF0000u);
    const QRgb below = At(*stage, shadowed, Twips(r[0] + 50, r[3] + 3));
    EXPECT_LT(qRed(below), 200) << std::hex << below;
    EXPECT_EQ(qRed(below), qBlue(below));

    // "zuzorarod.disable now": the renderer draws the view, the same pixels.
    revozodod::oUTF16StringStream out;
    ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
    h.Settle();
    EXPECT_EQ(view->GetStagePlayer(false), nullptr);
    view->InvalidateAllDocViewRects(nullptr, false, true);
    h.Settle();
    EXPECT_EQ(view->GetStagePlayer(false), nullptr);
    const QImage rendered = Grab(*stage);
    EXPECT_LE(Outliers(rendered, shadowed), 0.001);
    EXPECT_EQ(At(*stage, rendered, Twips(r[0] + 50, r[3] + 3)), below);
}

// The count of pixels two grabs of the same size differ in, and the first.
long Differing(const QImage& a, const QImage& b, QPoint& first)
{
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0)
                first = QPoint(x, y);
    return n;
}

// A view with a selection is drawn by the renderer, so the stage keeps no
// selection of its own: an instance the stage refreshed while it was
// selected, or edited in place and left, shows no selection decorations
// (its registration cross, its centre) once deselected.
TEST(LiveStageViewWindow, ADeselectedInstanceShowsNoSelectionDecorationsOnTheStage)
{
    ViewsOnStage on;
    const fs::path folder = kestotest::ScratchFolder("window-live-stage-deselected");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", folder / "Tween", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Tween" / "Tween.xks"));
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    view->DeselectAll();
    view->InvalidateAllDocViewRects(nullptr, false, true);
    h.Settle();
    ASSERT_TRUE(view->DrawsOnStage());
    const QImage opened = Grab(*stage);
    QPoint first;

    // Selected, the instance is brought up to date on the stage.
    h.ClickStage(Twips(60, 200));
    CPicObj* ball = view->GetTheSingleSelectedObject(false);
    ASSERT_TRUE(ball && ball->IsPicSymbol());
    ASSERT_TRUE(view->DrawsOnStage()) << "the stage shows the instance selected at its keyframe";
    ASSERT_TRUE(view->GetDocument()->GetStagePlayerManager().CacheChangedObjects(ball, true));
    IStagePlayer* player = view->GetStagePlayer(false);
    ASSERT_TRUE(player);
    player->RefreshChangedObjects(true, nullptr, true);
    view->DeselectAll();
    h.Settle();
    ASSERT_TRUE(view->DrawsOnStage());
    EXPECT_EQ(Differing(Grab(*stage), opened, first), 0) << "first at " << first.x() << ", " << first.y();

    // In by a double click on the instance, out by one outside, then a
    // click outside.
    QWidget* viewport = stage->GetScrollView()->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, AppWindowHarness::ViewportPoint(*stage, Twips(60, 200)));
    h.Settle();
    EXPECT_TRUE(view->InSymbolInPlace());
    EXPECT_TRUE(view->DrawsOnStage()) << "the symbol edited in place is drawn through the stage too";
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, AppWindowHarness::ViewportPoint(*stage, Twips(400, 300)));
    h.Settle();
    EXPECT_FALSE(view->InSymbolInPlace());
    h.ClickStage(Twips(400, 300));
    ASSERT_TRUE(view->DrawsOnStage());
    const QImage left = Grab(*stage);
    EXPECT_EQ(Differing(left, opened, first), 0) << "first at " << first.x() << ", " << first.y();

    // And as the renderer draws the page.
    CStagePlayer::SetViewsOnStage(false);
    view->InvalidateAllDocViewRects(nullptr, false, true);
    h.Settle();
    const QImage rendered = Grab(*stage);
    EXPECT_EQ(At(*stage, left, Twips(60, 200)), At(*stage, rendered, Twips(60, 200)));
    EXPECT_LE(Outliers(left, rendered), 0.001);
}

// The darkest pixel (sum of channels) within two pixels across a point.
int DarkestAcross(SketchViewPanel& stage, const QImage& shot, SPOINT at, SPOINT step)
{
    int best = 255 * 3;
    for (int i = -2; i <= 2; ++i) {
        const QRgb p = At(stage, shot, SPOINT{at.x + step.x * i, at.y + step.y * i});
        best = std::min(best, qRed(p) + qGreen(p) + qBlue(p));
    }
    return best;
}

// The four edges of a rectangle (page pixels) as the shot shows them: the
// darkest pixel across the middle of each (left, top, right, bottom).
std::array<int, 4> Edges(SketchViewPanel& stage, const QImage& shot, const int (&r)[4])
{
    const SPOINT mid{(r[0] + r[2]) * 10, (r[1] + r[3]) * 10};
    return {DarkestAcross(stage, shot, SPOINT{r[0] * 20, mid.y}, SPOINT{10, 0}),
            DarkestAcross(stage, shot, SPOINT{mid.x, r[1] * 20}, SPOINT{0, 10}),
            DarkestAcross(stage, shot, SPOINT{r[2] * 20, mid.y}, SPOINT{10, 0}),
            DarkestAcross(stage, shot, SPOINT{mid.x, r[3] * 20}, SPOINT{0, 10})};
}

// A rectangle drawn with the tools' black stroke and white fill, selected
// whole by a double click on its fill, grouped and the group entered: the
// group shows whole and undimmed over the dimmed page, and a rectangle drawn
// inside the entered group shows whole too, on the stage and through the
// renderer alike. Grouped after a single click on its fill, only the fill
// goes into the group: its stroke stays on the page, dimmed, half under the
// group's fill.
TEST(LiveStageViewWindow, AGroupEnteredShowsItsShapesWholeAndUndimmed)
{
    ViewsOnStage on;
    const fs::path folder = kestotest::ScratchFolder("window-live-stage-group");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Welcome" / "Welcome.xks"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    view->DeselectAll();
    h.Settle();
    QWidget* viewport = stage->GetScrollView()->viewport();
    auto doubleClick = [&](SPOINT twips) {
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, AppWindowHarness::ViewportPoint(*stage, twips));
        h.Settle();
    };
    const int* w = kestopro::kWelcomeRect;
    const SPOINT welcomeCentre = Twips((w[0] + w[2]) / 2, (w[1] + w[3]) / 2);

    const int box[4] = {230, 220, 330, 280};
    const SPOINT boxCentre = Twips((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
    // The rectangles drawn here are white inside.
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 1, 1, 1}, true), false);
    h.Draw(Qt::Key_R, Twips(box[0], box[1]), Twips(box[2], box[3]));
    ASSERT_EQ(h.UndoText().toStdString(), "Undo Rectangle");

    // The fill alone grouped: its stroke stays outside, dimmed.
    h.ClickStage(boxCentre);
    ASSERT_TRUE(h.Choose({"Modify", "Group"}));
    doubleClick(boxCentre);
    ASSERT_TRUE(view->InGroup());
    {
        const std::array<int, 4> e = Edges(*stage, Grab(*stage), box);
        EXPECT_GT(e[2], 300) << "the stroke on the page is dimmed";
        EXPECT_GT(e[1], 700) << "the group's fill covers the stroke's inner half";
    }
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));   // leaving the group
    while (h.UndoText().toStdString() != "Undo Rectangle")
        ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    ASSERT_FALSE(view->InGroup());

    // Fill and stroke grouped, the group entered, a second rectangle drawn
    // inside it.
    doubleClick(boxCentre);
    ASSERT_TRUE(h.Choose({"Modify", "Group"}));
    ASSERT_EQ(h.UndoText().toStdString(), "Undo Group");
    doubleClick(boxCentre);
    ASSERT_TRUE(view->InGroup());
    CPicObj* group = view->DestParent(false, false);
    const int inner[4] = {130, 165, 210, 205};
    h.Draw(Qt::Key_R, Twips(inner[0], inner[1]), Twips(inner[2], inner[3]));
    ASSERT_EQ(h.UndoText().toStdString(), "Undo Rectangle");
    ASSERT_TRUE(view->InGroup());
    ASSERT_EQ(view->DestParent(false, false), group);
    view->DeselectAll();
    h.Settle();

    for (const bool onStage : {true, false}) {
        SCOPED_TRACE(onStage ? "on the stage" : "through the renderer");
        if (!onStage) {
            revozodod::oUTF16StringStream out;
            ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
            h.Settle();
        }
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
        if (onStage)
            ASSERT_TRUE(view->DrawsOnStage());
        else
            ASSERT_EQ(view->GetStagePlayer(false), nullptr);
        const QImage shot = Grab(*stage);
        for (const int* r : {box, inner}) {
            const std::array<int, 4> e = Edges(*stage, shot, *reinterpret_cast<const int(*)[4]>(r));
            for (int k = 0; k < 4; ++k)
                EXPECT_LT(e[k], 60) << "rectangle at " << r[0] << ", edge " << k;
            EXPECT_EQ(At(*stage, shot, Twips((r[0] + r[2]) / 2, (r[1] + r[3]) / 2)), 0xFFFFFFu);
        }
        // The page around the group: the red rectangle halfway to white.
        const QRgb dimmed = At(*stage, shot, welcomeCentre);
        EXPECT_GE(qRed(dimmed), 253) << std::hex << dimmed;
        EXPECT_NEAR(qGreen(dimmed), 128, 2) << std::hex << dimmed;
    }
}

} // namespace

namespace {

// Entered in place by a double click at an in-between frame of a classic
// tween, with onion skins off and on, and left by a double click outside,
// the instance is left selected there (it was selected to be entered):
// Edit > Deselect All is offered and deselects it, as a click on the empty
// stage and the view's own deselection do, and the stage shows the page as
// before, at that frame and at the tween's keyframe.
TEST(LiveStageViewWindow, DeselectingReachesAnInstanceLeftAtAnInBetweenFrame)
{
    ViewsOnStage on;
    const fs::path folder = kestotest::ScratchFolder("window-live-stage-in-between");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", folder / "Tween", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Tween" / "Tween.xks"));
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    ASSERT_TRUE(h.Choose({"View", "Magnification", "Fit In Window"}));
    CSketchView* view = stage->GetSketchView();
    view->DeselectAll();
    CPicLayer* layer = static_cast<CPicLayer*>(view->PageObj()->GetFirstChild());
    ASSERT_TRUE(layer && layer->FindFrame(11));
    CPicObj* ball = layer->FindFrame(11)->GetFirstChild();
    ASSERT_TRUE(ball && ball->IsPicSymbol());
    QWidget* viewport = stage->GetScrollView()->viewport();
    const std::pair<const char*, std::function<void()>> deselections[] = {
        {"Edit > Deselect All", [&] { EXPECT_TRUE(h.Choose({"Edit", "Deselect All"})) << "offered"; }},
        {"a click on the empty stage", [&] { h.ClickStage(Twips(400, 350)); }},
        {"the view", [&] {
             view->DeselectAll();
             h.Settle();
         }},
    };
    QPoint first;
    for (const int mode : {0, int{CSketchView::kShowBetween}})
        for (const auto& [name, deselect] : deselections) {
            SCOPED_TRACE(std::to_string(mode) + ", " + name);
            view->SetOnionMode(mode);
            view->SetActiveFrame(0);
            view->InvalidateAllDocViewRects(nullptr, false, true);
            h.Settle();
            ASSERT_TRUE(view->DrawsOnStage());
            const QImage atKey = Grab(*stage);
            view->SetActiveFrame(11);
            h.Settle();
            const QImage between = Grab(*stage);

            // The ball lies halfway along its path from (60, 200) to (490, 200).
            QTest::mouseDClick(viewport, Qt::LeftButton, {},
                               AppWindowHarness::ViewportPoint(*stage, Twips(296, 200)));
            h.Settle();
            ASSERT_TRUE(view->InSymbolInPlace());
            QTest::mouseDClick(viewport, Qt::LeftButton, {},
                               AppWindowHarness::ViewportPoint(*stage, Twips(400, 350)));
            h.Settle();
            ASSERT_FALSE(view->InSymbolInPlace());
            ASSERT_EQ(view->ActiveFrame(), 11);
            ASSERT_TRUE(ball->IsSelected()) << "selected to be entered";
            // Stepped to the keyframe, the ball shows its selection there.
            view->SetActiveFrame(0);
            h.Settle();
            EXPECT_GT(Differing(Grab(*stage), atKey, first), 0) << "selected at the keyframe";
            view->SetActiveFrame(11);
            h.Settle();

            deselect();
            EXPECT_FALSE(ball->IsSelected());
            ASSERT_TRUE(view->DrawsOnStage());
            EXPECT_EQ(Differing(Grab(*stage), between, first), 0)
                << "first at " << first.x() << ", " << first.y();
            view->SetActiveFrame(0);
            h.Settle();
            EXPECT_EQ(Differing(Grab(*stage), atKey, first), 0)
                << "no selection at the keyframe; first at " << first.x() << ", " << first.y();
            ball->Select(false, false);
        }
    view->SetOnionMode(0);
}

} // namespace

namespace {

// The Text example's vertical field (three ideographs, each a column of
// its own) edited on the stage: characters typed into it and the edit
// ended, what the stage shows is what a full redraw shows, nothing of the
// characters left where they had been.
TEST(LiveStageViewWindow, AVerticalTextEditedOnTheStageLeavesNoInkBehind)
{
    ViewsOnStage on;
    const fs::path folder = kestotest::ScratchFolder("window-live-stage-vertical-text");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Text", folder / "Text", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Text" / "Text.xks"));
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    ASSERT_TRUE(h.Choose({"View", "Magnification", "Fit In Window"}));
    CSketchView* view = stage->GetSketchView();
    view->DeselectAll();
    CPicText* vertical = nullptr;
    for (CPicObj* o = view->PageObj()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild(); o; o = o->GetNext())
        if (o->IsPicText() && static_cast<CPicText*>(o)->IsVertical())
            vertical = static_cast<CPicText*>(o);
    ASSERT_TRUE(vertical);
    const auto redrawn = [&] {
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
        return Grab(*stage);
    };
    h.ClickStage(Twips(300, 380));
    view->ActivateText(vertical);
    ASSERT_EQ(view->ActiveText(), vertical);
    vertical->SetSelection(1, 1);
    h.Settle();
    ASSERT_TRUE(view->DrawsOnStage());
    h.Type("xyz");
    ASSERT_EQ(vertical->nGlyphs, 7);
    // (A full redraw puts an edge pixel or two a shade apart, no more.)
    const QImage typed = Grab(*stage);
    EXPECT_EQ(Outliers(typed, redrawn()), 0.0) << "typed";
    view->ActivateText(nullptr);
    h.Settle();
    ASSERT_TRUE(view->DrawsOnStage());
    const QImage ended = Grab(*stage);
    EXPECT_EQ(Outliers(ended, redrawn()), 0.0) << "ended";
}

} // namespace
