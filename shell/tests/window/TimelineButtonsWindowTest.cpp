// The Timeline panel's buttons pressed, and a layer dragged in its layer
// list, in the main window with the stage view drawing through the live
// stage, offscreen: after each press the stage shows what the renderer draws
// of the page (a pixel counts apart when a channel differs by more than 2;
// at most 0.1 % of the view apart), and what the press is for shows.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using nubraui::ui::MouseEvent;

// Views draw through the live stage while it lives.
struct ViewsOnStageHere {
    ViewsOnStageHere() : was(CStagePlayer::ViewsOnStage()) { CStagePlayer::SetViewsOnStage(true); }
    ~ViewsOnStageHere() { CStagePlayer::SetViewsOnStage(was); }
    bool was;
};

QImage StageGrab(SketchViewPanel& stage)
{
    return stage.GetScrollView()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// How far two grabs are apart: the pixels with a channel more than 2 away,
// their share, and where they lie.
struct Apart {
    long count = 0;
    double share = 1;
    QRect where;
    std::string Text() const
    {
        std::ostringstream out;
        out << count << " px (" << share * 100 << " %) within " << where.x() << ", " << where.y() << " "
            << where.width() << " x " << where.height();
        return out.str();
    }
};

Apart Compare(const QImage& a, const QImage& b)
{
    Apart apart;
    if (a.size() != b.size() || a.isNull())
        return apart;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2) {
                ++apart.count;
                apart.where |= QRect(x, y, 1, 1);
            }
        }
    apart.share = static_cast<double>(apart.count) / (static_cast<double>(a.width()) * a.height());
    return apart;
}

// A document open in the whole window with the Timeline panel shown and the
// selection tool chosen, nothing selected.
struct TimelineWindow {
    TimelineWindow(const char* scratch, const char* example) : h("kesto_shell_window_tests")
    {
        const fs::path folder = kestotest::ScratchFolder(scratch);
        fs::remove_all(folder / example);
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / example, folder / example, fs::copy_options::recursive);
        opened = h.Open(folder / example / (std::string(example) + ".xks")) != nullptr;
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->DoSetTool(tools->Gesture());
        stage = h.ActiveStage();
        view = stage ? stage->GetSketchView() : nullptr;
        timeline = h.Timeline();
        track = timeline ? timeline->GetTrackControl() : nullptr;
        if (view) {
            view->DeselectAll();
            view->InvalidateAllDocViewRects(nullptr, false, true);
        }
        h.Settle();
    }

    // A click on the Timeline's child control of that id, at its middle, as
    // the panel receives it; false when the control is missing or disabled.
    bool Press(const char* id)
    {
        nubraui::controls::UI_View* button = timeline->FindChild(id);
        if (!button || !button->IsEnabled() || !button->IsVisible())
            return false;
        const nubraui::ui::RectF r = button->GetRootFrame();
        const tarvel::TPoint at{r.x + r.width / 2, r.y + r.height / 2};
        timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
        timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
        h.Settle();
        return true;
    }
    // A point on the name of the layer in that row of the list.
    tarvel::TPoint Name(int row)
    {
        tarvel::TRect text;
        track->F4_CalcLayerTextRect(track->FindLayerByIndex(track->GetFirstLayer(), row), &text);
        return {text.x + 4, text.y + text.height / 2};
    }
    void Send(int action, tarvel::TPoint at)
    {
        timeline->UI_DispatchMouseEvent(MouseEvent(action, 1, 1, at, 0));
    }
    // A press on a layer's name and its release, which selects the layer.
    void ClickName(int row)
    {
        Send(MouseEvent::kPress, Name(row));
        Send(MouseEvent::kRelease, Name(row));
        h.Settle();
    }
    // The layer of row `from` dragged by its name to the lower half of row
    // `to`, in four moves.
    void DragLayer(int from, int to)
    {
        const tarvel::TPoint a = Name(from);
        const tarvel::TPoint b{Name(to).x, Name(to).y + track->mLayerHeight / 2 - 2};
        Send(MouseEvent::kPress, a);
        for (int i = 1; i <= 4; ++i)
            Send(MouseEvent::kMove, {a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4});
        Send(MouseEvent::kRelease, b);
        h.Settle();
    }
    // Edit > Redo of the last step undone; false when none is offered.
    bool Redo()
    {
        QMenu* edit = h.Menu("Edit");
        if (!edit)
            return false;
        Q_EMIT edit->aboutToShow();
        for (QAction* item : edit->actions())
            if (item->text().startsWith("Redo") && item->isEnabled()) {
                item->trigger();
                h.Settle();
                return true;
            }
        return false;
    }
    // The names of the layers from the top row down.
    std::string Order() const
    {
        std::string out;
        for (CPicLayer* l = track->GetFirstLayer(); l; l = tarvel::NextLayerOf(l))
            out += l->GetName().ToUtf8() + (l->IsFolder() ? "/ " : " ");
        return out;
    }

    // What the stage shows now, as it brought itself up to date; the
    // renderer's drawing of the same view goes into `rendered`. The view
    // draws through the stage again afterwards.
    QImage Shown(QImage& rendered)
    {
        const QImage staged = StageGrab(*stage);
        view->SetUseZuzorArod(false);
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
        rendered = StageGrab(*stage);
        view->SetUseZuzorArod(true);
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
        return staged;
    }
    // Checks that the view draws through the stage and that the stage shows
    // what the renderer draws; what the stage shows.
    QImage CheckedShown()
    {
        IStagePlayer* player = view->GetStagePlayer(false);
        EXPECT_TRUE(player && player->PagesOnStage() && view->DrawsOnStage()) << "the view draws on the stage";
        QImage rendered;
        const QImage staged = Shown(rendered);
        const Apart apart = Compare(staged, rendered);
        EXPECT_LE(apart.share, 0.001) << "the stage against the renderer: " << apart.Text();
        return staged;
    }

    AppWindowHarness h;
    bool opened = false;
    SketchViewPanel* stage = nullptr;
    CSketchView* view = nullptr;
    tarvel::TarvelTimelinePanel* timeline = nullptr;
    tarvel::TarvelTrackControl* track = nullptr;
};

// The layer buttons and the all-layers toggles on the Shapes example: a new
// layer with a rectangle drawn over the page on it, the layer dragged under
// the others, every layer hidden, locked and outlined and back, a new folder
// and Delete. After each step the stage shows what the renderer draws.
TEST(TimelineButtonsWindow, TheLayerButtonsAndALayerDragShowOnTheStageAsTheRendererDrawsThem)
{
    ViewsOnStageHere on;
    kestotest::ScriptedAlertHandler alerts;
    TimelineWindow w("window-timeline-layer-buttons", "Shapes");
    ASSERT_TRUE(w.opened);
    ASSERT_TRUE(w.view && w.track);
    ASSERT_EQ(w.track->GetView(), w.view);
    ASSERT_EQ(w.Order(), "Gradients Boxes ");
    const QImage opened = w.CheckedShown();

    // New Layer, the top layer current: an empty layer over it, current;
    // nothing new to see.
    w.ClickName(0);
    ASSERT_TRUE(w.Press("TimelineNewLayer"));
    CPicLayer* added = w.view->ActiveLayer();
    ASSERT_TRUE(added);
    const std::string layer = added->GetName().ToUtf8();
    ASSERT_EQ(w.Order(), layer + " Gradients Boxes ");
    {
        SCOPED_TRACE("a new layer");
        EXPECT_LE(Compare(w.CheckedShown(), opened).share, 0.001);
    }

    // A rectangle over the whole page on it covers what the page showed.
    w.h.Draw(Qt::Key_R, SPOINT{20 * 20, 20 * 20}, SPOINT{530 * 20, 380 * 20});
    ASSERT_EQ(w.h.UndoText().toStdString(), "Undo Rectangle");
    ASSERT_TRUE(added->FindFrame(0) && !added->FindFrame(0)->IsBlankKeyFrame()) << "drawn on the new layer";
    w.view->DeselectAll();
    w.h.Settle();
    QImage covered;
    {
        SCOPED_TRACE("a rectangle on the new layer");
        covered = w.CheckedShown();
        EXPECT_GT(Compare(covered, opened).share, 0.05) << "the rectangle covers the page";
    }

    // Dragged under the others, the rectangle shows behind the page's
    // drawings; undone, over them again; dragged again. The dragged layer
    // comes selected, with what it holds: deselected each time.
    auto deselect = [&] {
        w.h.Choose({"Edit", "Deselect All"});   // offered while something is selected
        EXPECT_FALSE(w.view->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, true));
    };
    w.DragLayer(0, 2);
    ASSERT_EQ(w.Order(), "Gradients Boxes " + layer + " ");
    deselect();
    {
        SCOPED_TRACE("the layer dragged to the bottom");
        const QImage under = w.CheckedShown();
        EXPECT_GT(Compare(under, covered).share, 0.01) << "the page's drawings over the rectangle";
        EXPECT_GT(Compare(under, opened).share, 0.001) << "the rectangle's stroke round them";
    }
    while (w.Order() != layer + " Gradients Boxes ")
        ASSERT_TRUE(w.h.Choose({"Edit", w.h.UndoText()})) << w.Order();
    deselect();
    {
        SCOPED_TRACE("the drag undone");
        EXPECT_LE(Compare(w.CheckedShown(), covered).share, 0.001);
    }
    w.DragLayer(0, 2);
    ASSERT_EQ(w.Order(), "Gradients Boxes " + layer + " ");
    deselect();
    QImage under;
    {
        SCOPED_TRACE("the layer dragged again");
        under = w.CheckedShown();
        EXPECT_GT(Compare(under, covered).share, 0.01);
    }

    // The all-layers toggles, each pressed twice: on, the stage shows
    // their effect (hidden layers show nothing, locked ones look the same,
    // outlined ones lose their fills); off, it shows the page as before.
    struct Toggle {
        const char* id;
        bool (*on)(CPicLayer*);
        bool changesTheDrawing;
    };
    const Toggle toggles[] = {
        {"TimelineLayerHidden", [](CPicLayer* l) { return l->IsHidden(); }, true},
        {"TimelineLayerLock", [](CPicLayer* l) { return l->IsLayerLocked(); }, false},
        {"TimelineLayerColor", [](CPicLayer* l) { return l->OutlineViewMode() != 0; }, true},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.id);
        ASSERT_TRUE(w.Press(t.id));
        for (CPicLayer* l = w.track->GetFirstLayer(); l; l = tarvel::NextLayerOf(l))
            EXPECT_TRUE(t.on(l)) << l->GetName().ToUtf8();
        const QImage toggled = w.CheckedShown();
        if (t.changesTheDrawing)
            EXPECT_GT(Compare(toggled, under).share, 0.01) << "the toggle shows";
        else
            EXPECT_LE(Compare(toggled, under).share, 0.001) << "nothing changes on the stage";
        ASSERT_TRUE(w.Press(t.id));
        for (CPicLayer* l = w.track->GetFirstLayer(); l; l = tarvel::NextLayerOf(l))
            EXPECT_FALSE(t.on(l)) << l->GetName().ToUtf8();
        EXPECT_LE(Compare(w.CheckedShown(), under).share, 0.001) << "back";
    }

    // Outlined, a selected part shows highlighted as the renderer
    // highlights it: the rectangle's fill selected before the outlines are
    // pressed on (its edges), or its bottom edge clicked in outline view.
    int visible = 20;   // a page x (pixels) in the middle of the view
    while (visible < 530 && AppWindowHarness::ViewportPoint(*w.stage, SPOINT{visible * 20, 0}).x() < 150)
        visible += 10;
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "the fill selected, then the outlines" : "the outlines, then an edge selected");
        if (before)
            w.h.ClickStage(SPOINT{40 * 20, 370 * 20});
        ASSERT_TRUE(w.Press("TimelineLayerColor"));
        if (!before) {
            w.CheckedShown();
            w.h.ClickStage(SPOINT{visible * 20, 380 * 20});
        }
        ASSERT_TRUE(w.view->HasSelection(CSketchView::kSelShapeOrDrawing, true));
        w.CheckedShown();
        ASSERT_TRUE(w.Press("TimelineLayerColor"));
        w.CheckedShown();
        deselect();
        EXPECT_LE(Compare(w.CheckedShown(), under).share, 0.001) << "back";
    }

    // New Folder adds an empty folder above the current layer; Delete takes
    // it away, then, with the rectangle's layer selected, that layer: the
    // stage shows the page as opened.
    w.ClickName(0);
    ASSERT_TRUE(w.Press("TimelineNewFolder"));
    CPicLayer* folder = w.view->ActiveLayer();
    ASSERT_TRUE(folder && folder->IsFolder());
    ASSERT_EQ(w.Order(), folder->GetName().ToUtf8() + "/ Gradients Boxes " + layer + " ");
    {
        SCOPED_TRACE("a new folder");
        EXPECT_LE(Compare(w.CheckedShown(), under).share, 0.001);
    }
    ASSERT_TRUE(w.Press("TimelineDelete"));
    ASSERT_EQ(w.Order(), "Gradients Boxes " + layer + " ");
    w.ClickName(2);
    ASSERT_TRUE(w.Press("TimelineDelete"));
    ASSERT_EQ(w.Order(), "Gradients Boxes ");
    {
        SCOPED_TRACE("the rectangle's layer deleted");
        EXPECT_LE(Compare(w.CheckedShown(), opened).share, 0.001);
    }
}

// The onion skin buttons on the Tween example at frame 12, the ball halfway
// along its path: skins, outlined skins and several frames edited, each on
// and off again. The stage shows what the renderer draws each time.
TEST(TimelineButtonsWindow, TheOnionSkinButtonsShowOnTheStageAsTheRendererDrawsThem)
{
    ViewsOnStageHere on;
    kestotest::ScriptedAlertHandler alerts;
    TimelineWindow w("window-timeline-onion-buttons", "Tween");
    ASSERT_TRUE(w.opened);
    ASSERT_TRUE(w.view && w.track);
    w.h.ClickFrame(11);
    ASSERT_EQ(w.view->ActiveFrame(), 11);
    w.view->DeselectAll();
    w.h.Settle();
    const QImage plain = w.CheckedShown();

    // Each row pressed from skins off, the buttons pressed in turn; then
    // every button that is down pressed again. Outlined skins take the place
    // of filled ones and filled ones of outlined ones.
    struct Row {
        std::vector<const char*> presses;
        int mode;   // the view's onion mode once pressed
    };
    const int skins = CSketchView::kShowBetween;
    const int outlined = CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines;
    const int multiple = CSketchView::kEditMultiple;
    const Row rows[] = {
        {{"TimelineOnionSkin"}, skins},
        {{"TimelineOnionOutline"}, outlined},
        {{"TimelineOnionMultiple"}, multiple},
        {{"TimelineOnionSkin", "TimelineOnionOutline"}, outlined},
        {{"TimelineOnionOutline", "TimelineOnionSkin"}, skins},
        {{"TimelineOnionSkin", "TimelineOnionMultiple"}, skins | multiple},
        {{"TimelineOnionMultiple", "TimelineOnionOutline"}, outlined | multiple},
    };
    for (const Row& row : rows) {
        std::string name;
        for (const char* id : row.presses)
            name += std::string(id) + " ";
        SCOPED_TRACE(name);
        for (const char* id : row.presses) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(w.Press(id));
            const QImage shown = w.CheckedShown();
            EXPECT_GT(Compare(shown, plain).count, 100) << "the skins or frames show";
        }
        EXPECT_EQ(w.view->GetOnionMode(), row.mode);
        for (const char* id : {"TimelineOnionSkin", "TimelineOnionOutline", "TimelineOnionMultiple"}) {
            auto* button = dynamic_cast<nubraui::controls::UI_PictureButton*>(w.timeline->FindChild(id));
            ASSERT_TRUE(button) << id;
            if (button->IsDown()) {
                SCOPED_TRACE(std::string(id) + " off");
                ASSERT_TRUE(w.Press(id));
                w.CheckedShown();
            }
        }
        EXPECT_EQ(w.view->GetOnionMode(), 0);
        EXPECT_LE(Compare(w.CheckedShown(), plain).share, 0.001) << "as before";
    }
}

// The playback buttons under the frame grid on the Tween example: each runs
// its Control menu command on the stage view (the playhead moves as the
// menu's commands move it), Play starts and stops playback and shows Pause
// meanwhile.
TEST(TimelineButtonsWindow, ThePlaybackButtonsRunTheControlMenusCommands)
{
    TimelineWindow w("window-timeline-playback", "Tween");
    ASSERT_TRUE(w.opened);
    ASSERT_TRUE(w.view && w.track);
    for (const char* gone : {"PlaybackStop", "PlaybackFirst", "PlaybackPlay", "PlaybackLast"})
        EXPECT_FALSE(w.timeline->FindChild(gone)) << gone;
    ASSERT_TRUE(w.Press("LastButton"));
    const int last = w.view->ActiveFrame();
    ASSERT_GT(last, 2);
    const struct {
        const char* button;
        int frame;
    } steps[] = {{"NextButton", last}, {"BackButton", last - 1}, {"FirstButton", 0}, {"BackButton", 0},
                 {"NextButton", 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        ASSERT_TRUE(w.Press(step.button));
        EXPECT_EQ(w.view->ActiveFrame(), step.frame);
    }
    auto* play = dynamic_cast<nubraui::controls::UI_PictureButton*>(w.timeline->FindChild("PlayButton"));
    ASSERT_TRUE(play);
    ASSERT_TRUE(w.Press("PlayButton"));
    EXPECT_TRUE(w.view->Playing());
    EXPECT_EQ(play->GetImageBaseName(), "Pause");
    ASSERT_TRUE(w.Press("PlayButton"));
    EXPECT_FALSE(w.view->Playing());
    EXPECT_EQ(play->GetImageBaseName(), "Play");
}

} // namespace
