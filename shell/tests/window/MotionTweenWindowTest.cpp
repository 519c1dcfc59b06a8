// A motion tween made in the whole main window, offscreen, as a user makes
// it: a movie clip instance, Insert > Motion Tween, the instance moved on
// the span's last frame. The path is drawn in the layer's colour, faint
// until a click selects it; a move on frame 12 gives it a middle anchor,
// whose subselection drag is one step that Undo takes back; the motion's
// points come back from the folder form and the binary form; the program's
// own publish places the instance on every frame where the tween has it,
// as an independent reader sees the movie.
#include "shell/tests/window/AppWindowHarness.h"

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "History/TransactionDescriptor.h"
#include "Geometry/ShapeSelect.h"
#include "MotionPresets/MotionPresetsPanel.h"
#include "MotionPresets/MotionPresetsTree.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "Stage/core/StageCore.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {
namespace motiontween {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

CSketchDoc* SketchDocOf(kestopro::BaseDocument* document)
{
    auto* ks = dynamic_cast<kestopro::KsDocument*>(document);
    return ks ? ks->GetSketchDoc() : nullptr;
}

// The standard output of a command.
std::string Command(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The motion's path points (anchor, then the handles before and after it),
// in twips relative to the target.
std::vector<SCOORD> MotionPoints(CPicFrame* key)
{
    std::vector<SCOORD> out;
    KestoMotion::CKestoAnimationCore* motion = key ? key->GetAnimationCore() : nullptr;
    if (!motion)
        return out;
    const auto tw = [](double v) { return static_cast<SCOORD>(std::lround(v * 20)); };
    for (unsigned i = 0; i < motion->GetTotalPathBezierPoints(); ++i) {
        double px = 0, py = 0, ax = 0, ay = 0, nx = 0, ny = 0;
        if (!motion->Get2DBezierPointData(i, px, py, ax, ay, nx, ny))
            break;
        for (double v : {ax, ay, px, py, nx, ny})
            out.push_back(tw(v));
    }
    return out;
}

// The grab's pixel, of those in the column of a stage point (twips) up
// to 3 pixels above and below it, farthest from white.
QRgb DarkestAt(const QImage& grab, SketchViewPanel& stage, SPOINT twips)
{
    const QPoint at = AppWindowHarness::ViewportPoint(stage, twips) * grab.devicePixelRatio();
    QRgb best = qRgb(255, 255, 255);
    for (int dy = -3; dy <= 3; ++dy) {
        const QPoint p = at + QPoint(0, dy);
        if (grab.rect().contains(p) && qRed(grab.pixel(p)) + qGreen(grab.pixel(p)) + qBlue(grab.pixel(p)) <
                                           qRed(best) + qGreen(best) + qBlue(best))
            best = grab.pixel(p);
    }
    return best;
}

// How the path looks between the frame markers of its straight run from
// `from` to `to` (twips) over `frames` frames: samples in the layer's
// colour at full strength, samples of a lighter tint of it, and others.
struct PathLook
{
    int full = 0, faint = 0, other = 0;
};

PathLook LookAtPath(AppWindowHarness& h, SPOINT from, SPOINT to, int frames, QRgb colour)
{
    SketchViewPanel* stage = h.ActiveStage();
    const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
    PathLook look;
    for (int k = 2; k < frames - 2; ++k) {
        const double f = (k + 0.5) / (frames - 1);
        const SPOINT p{static_cast<SCOORD>(from.x + f * (to.x - from.x)),
                       static_cast<SCOORD>(from.y + f * (to.y - from.y))};
        const QRgb c = DarkestAt(grab, *stage, p);
        // A tint of the colour over white: each channel between the
        // colour's and white, in the same proportion.
        const auto share = [](int channel, int of) { return of == 255 ? -1.0 : (255.0 - channel) / (255 - of); };
        const double r = share(qRed(c), qRed(colour)), g = share(qGreen(c), qGreen(colour)),
                     b = share(qBlue(c), qBlue(colour));
        double lo = 2, hi = -1;
        bool tint = true;
        for (auto [v, ch, of] : {std::tuple{r, qRed(c), qRed(colour)}, std::tuple{g, qGreen(c), qGreen(colour)},
                                 std::tuple{b, qBlue(c), qBlue(colour)}}) {
            if (v < 0) {
                tint = tint && ch == 255;
                continue;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        tint = tint && hi - lo < 0.08;
        if (tint && lo > 0.95)
            ++look.full;
        else if (tint && lo > 0.05 && hi < 0.8)
            ++look.faint;
        else
            ++look.other;
    }
    return look;
}

TEST(MotionTweenWindow, APathIsShownEditedSavedAndPublishedAsTheTweenPlacesTheClip)
{
    const fs::path folder = kestotest::ScratchFolder("window-motion-tween");
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Ball");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer);

    // A rectangle made a movie clip, its instance given a motion tween.
    h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{3000, 3000});
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    h.Key(Qt::Key_F8);
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Convert to Symbol");
    ASSERT_TRUE(h.Choose({"Insert", "Motion Tween"}));
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Create Motion Tween");
    CPicFrame* key = layer->FindFrame(0);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->GetSpanType(), CPicFrame::kMotionSpan);
    const int span = layer->GetNumFrames();
    ASSERT_EQ(span, 24);
    const QRgb colour = static_cast<QRgb>(0xff000000u | layer->stageOutlineColor());

    // Create Motion Tween leaves the playhead on the span's last frame,
    // frame 24, where the clip is dragged 6000 twips right: the path runs
    // from its place on frame 1 to there, in the layer's colour, faint.
    CPicPage* timeline = view->GetPage()->GetContent();
    ASSERT_EQ(timeline->GetCurrentFrame(), span - 1);
    const SPOINT start{2500, 2500}, end{8500, 2500};
    h.DragStage(start, end);
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Move");
    CMotionPathShape* path = key->GetMotionPathShape();
    ASSERT_TRUE(path);
    ASSERT_EQ(MotionPoints(key), (std::vector<SCOORD>{0, 0, 0, 0, 0, 0, 6000, 0, 6000, 0, 6000, 0}));
    EXPECT_FALSE(path->IsSelected());
    const PathLook faint = LookAtPath(h, start, end, span, colour);
    EXPECT_GT(faint.faint, 15) << faint.full << " " << faint.other;
    EXPECT_EQ(faint.full, 0);
    // A click on it selects it, and it is drawn at full strength.
    h.ClickStage(SPOINT{(start.x + end.x) / 2, start.y});
    EXPECT_TRUE(path->IsSelected());
    const PathLook selected = LookAtPath(h, start, end, span, colour);
    EXPECT_GT(selected.full, 15) << selected.faint << " " << selected.other;
    EXPECT_EQ(selected.faint, 0);

    // On frame 12 the clip dragged 1500 twips down, held away from the
    // path through its centre: the path gains a middle anchor there. (The
    // playhead is put there by the view: a click on a frame inside the
    // span leaves it where it is.)
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    view->SetActiveFrame(11);
    h.Settle();
    SRECT at12;
    ASSERT_TRUE(key->GetFirstChild()->GetAnimationFrame(&at12, 11, false));
    const SCOORD midX = (at12.xmin + at12.xmax) / 2;
    h.DragStage(SPOINT{midX, at12.ymin + 150}, SPOINT{midX, at12.ymin + 1650});
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Move");
    ASSERT_EQ(MotionPoints(key).size(), 18u);
    // (where the tween had the clip on frame 12: 11 of the 23 steps)
    const SCOORD dx = MotionPoints(key)[6];
    EXPECT_NEAR(dx, 6000 * 11 / 23, 2);
    ASSERT_EQ(MotionPoints(key), (std::vector<SCOORD>{0, 0, 0, 0, 0, 0, dx, 1500, dx, 1500, dx, 1500, 6000, 0, 6000,
                                                      0, 6000, 0}));

    // Back on frame 24 the subselection drags the middle anchor 1000 twips
    // further down: one step, which moves only that point of the motion;
    // Undo takes it back.
    view->SetActiveFrame(span - 1);
    h.Settle();
    const SPOINT anchor{start.x + dx, start.y + 1500};
    h.Key(Qt::Key_A);
    h.ClickStage(anchor);
    h.DragStage(anchor, SPOINT{anchor.x, anchor.y + 1000});
    // (the anchor goes where the pointer is, to a pixel of the view)
    const std::vector<SCOORD> moved = MotionPoints(key);
    const std::vector<SCOORD> wanted{0, 0, 0, 0, 0, 0, dx, 2500, dx, 2500, dx, 2500, 6000, 0, 6000, 0, 6000, 0};
    ASSERT_EQ(moved.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
        EXPECT_NEAR(moved[i], wanted[i], 20) << i;
    ASSERT_EQ(h.UndoText().toStdString(), "Undo Move Point");
    ASSERT_TRUE(h.Choose({"Edit", "Undo Move Point"}));
    EXPECT_EQ(MotionPoints(key), (std::vector<SCOORD>{0, 0, 0, 0, 0, 0, dx, 1500, dx, 1500, dx, 1500, 6000, 0, 6000,
                                                      0, 6000, 0}));
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Move");
    ASSERT_TRUE(h.Choose({"Edit", "Redo Move Point"}));
    ASSERT_EQ(MotionPoints(key), moved);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());

    // Saved as a folder and as a binary document, each opened again: the
    // motion's points are the same.
    const fs::path folderForm = folder / "Tween" / "Tween.xks";
    const fs::path binary = folder / "Tween.ksa";
    fs::create_directories(folderForm.parent_path());
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    doc->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc->DoFileSaveAs(kestotest::U16(binary).c_str(), 10, false));
    h.Settle();
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    std::vector<MATRIX> expected;
    for (const fs::path& saved : {folderForm, binary}) {
        SCOPED_TRACE(saved.string());
        CSketchDoc* again = SketchDocOf(h.Open(saved));
        ASSERT_TRUE(again);
        CDocumentPage* scene = again->GetFirstPage();
        ASSERT_TRUE(scene && scene->GetContent());
        CPicLayer* back = scene->GetContent()->GetLayerFromIndex(0);
        ASSERT_TRUE(back);
        CPicFrame* backKey = back->FindFrame(0);
        ASSERT_TRUE(backKey && backKey->GetFirstChild());
        EXPECT_EQ(backKey->GetSpanType(), CPicFrame::kMotionSpan);
        EXPECT_EQ(MotionPoints(backKey), moved);
        // The clip's matrix on each frame of the span, as the tween has it.
        if (expected.empty()) {
            backKey->CalcMotionObjectBetween(0, -1);
            for (int f = 0; f < span; ++f) {
                MATRIX m;
                ASSERT_TRUE(backKey->GetFirstChild()->GetAnimationXFormMatrix(&m, f, false, true)) << f;
                expected.push_back(m);
            }
        }
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }
    ASSERT_EQ(expected.size(), 24u);
    EXPECT_EQ(expected.front().tx + 6000, expected.back().tx);
    EXPECT_EQ(expected.front().ty, expected.back().ty);
    EXPECT_GT(expected[11].ty, expected.front().ty + 1500);
    h.Close();

    // The program's own publish of the folder form: on each of frames 1 to
    // 24 an independent reader finds the clip where the tween has it.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    const fs::path movie = folder / "Tween.swf";
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + folderForm.string() + "' '" +
                                movie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(publish.c_str()), 0);
    std::istringstream lines(
        Command(std::string("/usr/bin/python3 '") + KESTO_YASWFP_MATRICES_SCRIPT + "' '" + movie.string() + "'"));
    std::vector<std::optional<MATRIX>> placed(span);
    std::string line;
    int depth = -1;
    MATRIX last{};
    bool any = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int frame = 0, d = 0;
        MATRIX m{};
        ASSERT_TRUE(fields >> frame >> d >> m.a >> m.b >> m.c >> m.d >> m.tx >> m.ty) << line;
        if (depth < 0)
            depth = d;
        ASSERT_EQ(d, depth) << "one placement: " << line;
        ASSERT_TRUE(frame >= 1 && frame <= span) << line;
        placed[frame - 1] = m;
    }
    for (int f = 0; f < span; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        if (placed[f]) {
            last = *placed[f];
            any = true;
        }
        ASSERT_TRUE(any);
        EXPECT_NEAR(last.a, expected[f].a, 1);
        EXPECT_NEAR(last.b, expected[f].b, 1);
        EXPECT_NEAR(last.c, expected[f].c, 1);
        EXPECT_NEAR(last.d, expected[f].d, 1);
        EXPECT_NEAR(last.tx, expected[f].tx, 1);
        EXPECT_NEAR(last.ty, expected[f].ty, 1);
    }
}


// The preference "Draw Views On Stage" on, as the user turns it on (the
// switch reads it once, so it is told too); both as they were afterwards.
struct DrawViewsOnStage
{
    DrawViewsOnStage()
        : was(CStagePlayer::ViewsOnStage()),
          written(kestoprocore::KSPreferences::GetProfileBool(kSection, kKey, CStagePlayer::kViewsOnStageByDefault))
    {
        kestoprocore::KSPreferences::WriteProfileBool(kSection, kKey, true);
        CStagePlayer::SetViewsOnStage(true);
    }
    ~DrawViewsOnStage()
    {
        kestoprocore::KSPreferences::WriteProfileBool(kSection, kKey, written);
        CStagePlayer::SetViewsOnStage(was);
    }
    static constexpr const char16_t* kSection = u"ZuzorArod";
    static constexpr const char16_t* kKey = u"Draw Views On Stage";
    bool was;
    bool written;
};

// A new document's clip tweened over 24 frames and dragged 6000 twips right
// on the last one, as in the test above; its keyframe, null on failure.
CPicFrame* TweenAClip(AppWindowHarness& h, CSketchView* view, SPOINT start, SPOINT end)
{
    CPicLayer* layer = view->ActiveLayer();
    if (!layer)
        return nullptr;
    h.Draw(Qt::Key_R, SPOINT{start.x - 500, start.y - 500}, SPOINT{start.x + 500, start.y + 500});
    if (!h.Choose({"Edit", "Select All"}))
        return nullptr;
    h.Key(Qt::Key_F8);
    if (!h.Choose({"Insert", "Motion Tween"}))
        return nullptr;
    CPicFrame* key = layer->FindFrame(0);
    if (!key || key->GetSpanType() != CPicFrame::kMotionSpan)
        return nullptr;
    h.DragStage(start, end);
    return key->GetMotionPathShape() ? key : nullptr;
}

// The children of the keyframe's content sprite on the stage core.
stagecore::DisplayNode* KeyframeContent(CStagePlayer* player, CPicFrame* key)
{
    StageDisplayObject* shown = key->ActiveObjectForView(nullptr);
    stagecore::Player* core = player ? stagecore::Player::Of(player->GetPlayer()) : nullptr;
    return shown && core ? core->NodeOf(shown->contentSprite()) : nullptr;
}

// With the view drawn through the live stage, an arrow drag of the path
// puts one display shape last in its keyframe's content sprite for the
// drag's time: the release takes it away, and so does Escape, which cancels
// the drag (the rest of the press moves nothing).
TEST(MotionTweenWindow, OnTheLiveStageAPathDragHasADisplayShapeUntilItsReleaseOrEscape)
{
    DrawViewsOnStage on;
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Ball");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    const SPOINT start{2500, 2500}, end{8500, 2500};
    CPicFrame* key = TweenAClip(h, view, start, end);
    ASSERT_TRUE(key);
    CMotionPathShape* path = key->GetMotionPathShape();
    auto* player = dynamic_cast<CStagePlayer*>(view->GetStagePlayer(false));
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->PagesOnStage());
    // (A view with a selection is drawn by the renderer.)
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    view->InvalidateAllDocViewRects(nullptr, false, true);
    h.Settle();
    ASSERT_TRUE(view->DrawsOnStage());
    ASSERT_TRUE(key->ActiveObjectForView(nullptr));
    EXPECT_NE(key->MotionPathShapeOn(key->ActiveObjectForView(nullptr)), 0) << "the path shows";
    ASSERT_TRUE(KeyframeContent(player, key));
    const size_t before = KeyframeContent(player, key)->children.size();

    const SPOINT middle{(start.x + end.x) / 2, start.y};
    h.ClickStage(middle);
    ASSERT_TRUE(path->IsSelected());
    const std::vector<SCOORD> points = MotionPoints(key);
    const std::string undo = h.UndoText().toStdString();
    MATRIX clipBefore;
    key->GetFirstChild()->GetMatrix(&clipBefore);
    SketchViewPanel* stage = h.ActiveStage();
    QWidget* viewport = stage->GetScrollView()->viewport();
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "escape" : "release");
        const QPoint a = AppWindowHarness::ViewportPoint(*stage, middle);
        const QPoint b = AppWindowHarness::ViewportPoint(*stage, SPOINT{middle.x, middle.y + 1200});
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 6; ++i) {
            const QPoint at = a + (b - a) * i / 6;
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        h.Settle();
        ASSERT_TRUE(path->DragDisplay());
        stagecore::DisplayNode* inside = KeyframeContent(player, key);
        ASSERT_TRUE(inside);
        ASSERT_EQ(inside->children.size(), before + 1);
        EXPECT_EQ(inside->children.back()->self, path->DragDisplay()->Atom());
        if (escape) {
            h.Key(Qt::Key_Escape);
            EXPECT_FALSE(path->DragDisplay());
            EXPECT_EQ(KeyframeContent(player, key)->children.size(), before);
            // The rest of the press.
            const QPoint further = b + QPoint(40, 0);
            QMouseEvent move(QEvent::MouseMove, further, viewport->mapToGlobal(further), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, further);
        } else {
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, b);
        }
        h.Settle();
        EXPECT_FALSE(path->DragDisplay());
        EXPECT_EQ(KeyframeContent(player, key)->children.size(), before);
        MATRIX clip;
        key->GetFirstChild()->GetMatrix(&clip);
        if (escape) {
            // Nothing moved, no step.
            EXPECT_EQ(MotionPoints(key), points);
            EXPECT_EQ(clip.ty, clipBefore.ty);
            EXPECT_EQ(h.UndoText().toStdString(), undo);
        } else {
            // The path and its clip went 1200 twips down, one step.
            EXPECT_EQ(MotionPoints(key), points);
            EXPECT_NEAR(clip.ty, clipBefore.ty + 1200, 20);
            ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
            key->GetFirstChild()->GetMatrix(&clip);
            EXPECT_EQ(clip.ty, clipBefore.ty);
            EXPECT_EQ(MotionPoints(key), points);
        }
    }
}


// A path bent at a middle anchor and clicked: Modify > Shape's curve
// commands and Transform > Distort are open to it, the fill commands are
// not; Smooth rounds its corner in the motion's points as one step, which
// Edit > Undo takes back.
TEST(MotionTweenWindow, TheMenusCurveCommandsReachAClickedPath)
{
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Ball");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    const SPOINT start{2500, 2500}, end{8500, 2500};
    CPicFrame* key = TweenAClip(h, view, start, end);
    ASSERT_TRUE(key);
    // The clip moved down on frame 12: a corner there.
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    view->SetActiveFrame(11);
    h.Settle();
    SRECT at12;
    ASSERT_TRUE(key->GetFirstChild()->GetAnimationFrame(&at12, 11, false));
    const SCOORD midX = (at12.xmin + at12.xmax) / 2;
    h.DragStage(SPOINT{midX, at12.ymin + 150}, SPOINT{midX, at12.ymin + 1650});
    ASSERT_EQ(MotionPoints(key).size(), 18u);
    view->SetActiveFrame(key->Layer()->GetNumFrames() - 1);
    h.Settle();

    const QStringList smooth{"Modify", "Shape", "Smooth"};
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    EXPECT_FALSE(h.MenuItem(smooth)->isEnabled());
    // A click on the path where the tween has the clip on frame 5.
    key->CalcMotionObjectBetween(0, -1);
    h.ClickStage(key->GetFramePositionMarker(4));
    CMotionPathShape* path = key->GetMotionPathShape();
    ASSERT_TRUE(path && path->IsSelected());
    for (const char* item : {"Smooth", "Straighten", "Advanced Smooth", "Advanced Straighten", "Optimize"})
        EXPECT_TRUE(h.MenuItem({"Modify", "Shape", item})->isEnabled()) << item;
    for (const char* item : {"Convert Lines To Fills", "Expand Fill...", "Soften Fill Edges..."})
        EXPECT_FALSE(h.MenuItem({"Modify", "Shape", item})->isEnabled()) << item;
    EXPECT_TRUE(h.MenuItem({"Modify", "Transform", "Distort"})->isEnabled());
    EXPECT_FALSE(h.MenuItem({"Modify", "Transform", "Envelope"})->isEnabled());

    const std::vector<SCOORD> before = MotionPoints(key);
    ASSERT_TRUE(h.Choose(smooth));
    const std::vector<SCOORD> after = MotionPoints(key);
    EXPECT_NE(after, before);
    // The path still starts on the clip.
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[1], 0);
    ASSERT_EQ(h.UndoText().toStdString(), "Undo Smooth");
    ASSERT_TRUE(h.Choose({"Edit", "Undo Smooth"}));
    EXPECT_EQ(MotionPoints(key), before);
}

// With the view drawn through the live stage the frame has a stage player,
// so a span made 3D (as the timeline's 3D Tween makes it) is evaluated:
// every in-between record holds a 3D matrix, and the path is rebuilt from
// points the stage projects.
TEST(MotionTweenWindow, OnTheLiveStageAThreeDSpanIsEvaluatedAndItsPathProjected)
{
    DrawViewsOnStage on;
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Ball");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    const SPOINT start{2500, 2500}, end{8500, 2500};
    CPicFrame* key = TweenAClip(h, view, start, end);
    ASSERT_TRUE(key);
    IStagePlayer* player = view->GetStagePlayer(false);
    ASSERT_TRUE(player);
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    view->InvalidateAllDocViewRects(nullptr, false, true);
    h.Settle();
    ASSERT_TRUE(view->DrawsOnStage());
    EXPECT_EQ(key->GetStagePlayer(), player);

    CDocumentPage* page = view->GetPage();
    page->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
    key->SaveUndo();
    key->ConvertMotionObject2Dto3D(true);
    key->RecalculateMotionObjectFrames(true);
    page->EndTransaction();
    h.Settle();
    KestoMotion::CKestoAnimationCore* motion = key->GetAnimationCore();
    ASSERT_TRUE(motion && motion->Has3DProperties()) << "a new document is ActionScript 3";
    CPicObj* clip = key->GetFirstChild();
    ASSERT_TRUE(clip && clip->GetThreeDInstance());

    key->CalcMotionObjectBetween(0, -1);
    EXPECT_FALSE(motion->HasChanges());
    const int span = key->Layer()->GetNumFrames();
    for (int f = 1; f < span; ++f) {
        const CBetweenInfo* record = key->GetBetweenInfo(static_cast<unsigned>(f), 0);
        ASSERT_TRUE(record) << f;
        EXPECT_FALSE(record->m_matrix3D.isIdentity()) << f;
    }
    // From frame 2 to frame 24 the 3D matrices carry the clip 22 of the 23
    // steps of its 6000 twips right.
    const CBetweenInfo* second = key->GetBetweenInfo(1, 0);
    const CBetweenInfo* last = key->GetBetweenInfo(static_cast<unsigned>(span - 1), 0);
    EXPECT_NEAR(last->m_matrix3D.m[12] - second->m_matrix3D.m[12], 6000.0 * 22 / 23, 30);

    // The path starts where the stage shows the clip's 3D centre.
    ASSERT_FALSE(player->FirstRefreshPending());
    key->UpdateMotionPathFromMotionObject(true, false);
    SPOINT3D centre;
    clip->GetThreeDInstance()->GetCenter3D(centre, false);
    SPOINT shown{0, 0};
    ThreeDInstance::GetScreenLocation(player, &centre, &shown, 1);
    SPOINT anchor{0, 0};
    int index = 0;
    ASSERT_TRUE(key->GetMotionPathShape() && key->GetMotionPathShape()->shape.bezierList);
    ASSERT_TRUE(key->GetMotionPathShape()->shape.bezierList->FindStartAnchor(&anchor, index));
    EXPECT_NEAR(anchor.x, shown.x, 20);
    EXPECT_NEAR(anchor.y, shown.y, 20);
}


// The steps of the drawing's history, oldest first.
std::vector<int> DoneSteps(CSketchDoc* doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t base = 0;
    doc->GetUndoDescriptors(undo, redo, base);
    std::vector<int> types;
    for (const TransactionDescriptor& step : undo)
        types.push_back(step.GetEditType());
    return types;
}

// A movie clip instance beside loose art on a keyframe: Insert > Motion
// Tween, a script preset (Fly In From Left) and a motion preset (Fade In)
// each make the tween, as one step; with a frame script on the keyframe
// each says why none can be made, in the motion tween's own words, and
// changes nothing, the selection included.
TEST(MotionTweenWindow, APresetTweensWhereInsertMotionTweenDoesAndElseSaysWhyAndChangesNothing)
{
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Ball");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer);
    h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{3000, 3000});
    h.ClickStage(SPOINT{2500, 2500});
    h.Key(Qt::Key_F8);
    std::vector<CPicObj*> selected = view->GetSelectedStageObjects();
    ASSERT_EQ(selected.size(), 1u);
    CPicObj* instance = selected.front();
    h.Draw(Qt::Key_O, SPOINT{5000, 2000}, SPOINT{6000, 3000});
    h.ClickStage(SPOINT{2500, 2500});
    ASSERT_EQ(view->GetSelectedStageObjects(), std::vector<CPicObj*>{instance});
    CPicFrame* key = layer->FindFrame(0);
    ASSERT_TRUE(key && key->HasShapeEdges());

    if (!tarvel::MotionPresetsPanel::GetInstance())
        ASSERT_TRUE(h.Choose({"Window", "Motion Presets"}));
    tarvel::MotionPresetsPanel* presets = tarvel::MotionPresetsPanel::GetInstance();
    ASSERT_TRUE(presets && presets->GetMainTree());
    struct Way {
        const char* name;
        const char16_t* preset;  // none: Insert > Motion Tween
    };
    const Way ways[] = {{"Insert > Motion Tween", nullptr},
                        {"Fly In From Left", u"Default Presets/Moves/Fly In From Left"},
                        {"Fade In", u"Default Presets/Fade and Zoom/Fade In"}};
    const auto make = [&](const Way& way) {
        if (!way.preset) {
            EXPECT_TRUE(h.Choose({"Insert", "Motion Tween"}));
            return;
        }
        tarvel::MotionPresetsTree* tree = presets->GetMainTree();
        auto* row = tree->FindRowByPath(CString(way.preset));
        ASSERT_TRUE(row);
        tree->DeselectAllRows(true);
        tree->SelectRow(row, true, false);
        presets->GetController()->ApplyButtonOrMenu(false);
        h.Settle();
    };
    const std::string refusal =
        "The motion tween cannot be created because ActionScript exists on the selected frame. Please remove the "
        "frame script before creating the motion tween.";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A frame script on the keyframe: the reason, and no change.
        key->Actions().SetActionText(CString(u"stop();"));
        alerts.texts.clear();
        const std::vector<int> before = DoneSteps(doc);
        const QString undoBefore = h.UndoText();
        make(way);
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(CString(alerts.texts[0]).ToUtf8(), refusal);
        EXPECT_EQ(DoneSteps(doc), before) << "no step";
        EXPECT_EQ(h.UndoText(), undoBefore);
        EXPECT_EQ(view->GetSelectedStageObjects(), std::vector<CPicObj*>{instance}) << "the selection as it was";
        EXPECT_FALSE(ShapeHasSelection(&key->shape)) << "the loose art stays unselected";
        EXPECT_FALSE(key->IsMotionObject(true));

        // Without it, a tween, as one step that Undo takes back.
        key->Actions().SetActionText(CString());
        alerts.texts.clear();
        make(way);
        EXPECT_TRUE(alerts.texts.empty()) << CString(alerts.texts.empty() ? u"" : alerts.texts[0]).ToUtf8();
        const std::vector<int> after = DoneSteps(doc);
        ASSERT_EQ(after.size(), before.size() + 1) << "one step";
        CPicFrame* tweened = instance->GetFrameFromPicObj();
        ASSERT_TRUE(tweened);
        EXPECT_TRUE(tweened->IsMotionObject(true));
        ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
        EXPECT_EQ(DoneSteps(doc), before);
        EXPECT_EQ(instance->GetParent(), key) << "back on its keyframe";
        // The playhead back on frame 1 (the tween left it on its last).
        view->SetActiveFrame(0);
        h.ClickStage(SPOINT{2500, 2500});
        ASSERT_EQ(view->GetSelectedStageObjects(), std::vector<CPicObj*>{instance});
    }
}

} // namespace motiontween
} // namespace
