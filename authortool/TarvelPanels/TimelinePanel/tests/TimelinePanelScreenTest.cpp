// The Timeline panel in the real main window, offscreen: Window > Timeline
// shows it bound to the open Welcome example; a grab shows its rows and the
// playhead, and a press on a cell selects it.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocKinds.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "shell/examples/ExamplesGenerator.h"
#include "Timeline/TrackControl.h"
#include "nubraui/QtFront.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "testing/CaseFolder.h"

namespace {

namespace fs = std::filesystem;

// Matches the item's whole text, so a longer entry that merely contains the word is passed over.
// Callers assert the result before triggering it.
QAction* FindTimelinePanelItem(kestotest::MainWindowHarness& h)
{
    return h.FindMenuItem(QStringLiteral("Window"),
                          [](QAction* item) { return item->text() == QStringLiteral("Timeline"); });
}

TEST(TimelinePanelScreen, WindowTimelineShowsTheOpenDocumentsRowsAndPlayhead)
{
    // Both registrations are handed to the harness as a callback, so the harness decides at which
    // point of its own setup they run.
    kestotest::MainWindowHarness h("kesto_TimelinePanel_screen_tests", [] {
        tarvel::InstallTrackControlServices();
        tarvel::RegisterTimelinePanel();
    });
    kestopro::App* app = &h.app;
    h.Host();
    // The colours below are those of the light theme.
    nubraui::ui::SetThemeBrightness(0.86);
    h.Window()->show();
    auto settle = [&] { h.Settle(); };
    const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks";
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    app->OpenDocument(&file);
    settle();
    ASSERT_TRUE(app->GetActiveSketchView());

    QAction* item = FindTimelinePanelItem(h);
    ASSERT_TRUE(item);
    item->trigger();
    settle();
    // The cast gives null both when the manager has no such panel and when it holds another type,
    // so the one assert below covers both. The raw pointer comes from a temporary reference and
    // relies on the manager keeping the panel alive.
    auto* panel = dynamic_cast<tarvel::TarvelTimelinePanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID).get());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->IsDisabled());
    tarvel::TarvelTrackControl* control = panel->GetTrackControl();
    ASSERT_TRUE(control);
    // The panel and its track control hold the view separately, so both are checked: one could
    // follow the document while the other stayed behind.
    EXPECT_EQ(control->GetView(), app->GetActiveSketchView());
    EXPECT_EQ(panel->GetCurrentView(), app->GetActiveSketchView());
    EXPECT_EQ(control->mVisibleLayerCount, 4);

    QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    // The conversion fixes the pixel layout, so pixel() can be compared with plain 0xAARRGGBB
    // values below.
    const QImage grab = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "timeline-panel.png").string()));
    const tarvel::TRect grid = control->mFrameGridRect;
    // Grid coordinates are floats while pixel() takes whole numbers; the offsets below count from
    // this truncated corner.
    const int gx = static_cast<int>(grid.x), gy = static_cast<int>(grid.y);
    // The first row's keyframe dot cell, an empty cell, the playhead line of
    // frame 0 through the rows and below them.
    EXPECT_EQ(grab.pixel(gx + 1, gy + 3), 0xFFAFAFAFu);
    EXPECT_EQ(grab.pixel(gx + 14, gy + 3), 0xFFD6D6D6u);
    // The playhead's red follows the colour theme.
    auto isPlayheadRed = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 40 && qBlue(p) < 40; };
    EXPECT_TRUE(isPlayheadRed(grab.pixel(gx + 3, gy + 3))) << std::hex << grab.pixel(gx + 3, gy + 3);
    // Four rows of 18 take 72 pixels, so 82 below the grid's top is under the last layer row,
    // where the playhead line must still be drawn.
    EXPECT_TRUE(isPlayheadRed(grab.pixel(gx + 3, gy + 4 * 18 + 10)));

    // A press on the second row's first cell selects that cell.
    panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                           {grid.x + 2, grid.y + 18 + 5}, 0));
    // The press lies 23 below the grid's top, inside the second row's 18 to 36, and 2 to the right
    // of its edge. No release is sent: the press alone makes the selection.
    EXPECT_EQ(control->NumSelections(), 1);

    // The tool manager is reached through a shared instance that the harness does not own, so the
    // tool is set back here before the window closes.
    CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
    h.Close();
}

// A document of two layers, "Top" and "Bottom", each with a drawn keyframe
// at frame 1 (4 frames long) and one at frame 5 (6 frames long).
fs::path WriteTwoLayerFixture(const fs::path& path)
{
    ObjectStoreClassInit();
    HeldDocument doc = MakeHeldDocument(CSketchDocKinds::kActionScript3);
    EXPECT_TRUE(DocumentOf(*doc).OnNewDocument());
    // The rate is passed shifted left by 16 bits, which leaves the low half for a fraction: 24
    // becomes 1572864.
    StageOf(*doc).SetFrameRate(24 << 16);
    CPicPage* content = PagesOf(*doc).GetFirstPage()->GetContent();
    // The new document's one layer, with its empty keyframe, is the bottom.
    CPicObj* first = content->GetFirstChild();
    // EXPECT is used throughout this helper because gtest's ASSERT macros return nothing and
    // cannot stand in a function that returns a path.
    EXPECT_TRUE(first && !first->GetNext());
    CPicLayer* base = first ? first->GetCPicLayerPtr() : nullptr;
    for (const char16_t* name : {u"Bottom", u"Top"}) {
        CPicLayer* layer = base;
        // Clearing base sends the second turn into the branch that makes a layer. Without it both
        // names would go to the same layer and the file would hold just one.
        base = nullptr;
        if (!layer) {
            layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
        }
        layer->SetName(name, false);
        for (int duration : {4, 6}) {
            CPicObj* last = layer->GetLastChild();
            // The document's own layer already has an empty keyframe, which is reused for the 4
            // frame span; creating another would give "Bottom" three keyframes. The 6 frame span
            // is always a new keyframe, so both layers end up as frames 0 to 3 and 4 to 9, counted
            // from zero.
            CPicFrame* key = duration == 4 && last ? last->GetCPicFramePtr() : layer->Create();
            key->SetDuration(duration);
            PATH rect;
            PathInit(&rect);
            // The position follows the duration, so the two keyframes differ in content: x runs
            // from 1600 to 2400 in the first and from 2400 to 3200 in the second.
            const int x = duration * 400;
            const SRECT bounds{x, x + 800, 400, 1200};
            PathMakeRect(&rect, &bounds);
            SHAPE_FILL fill{};
            fill.color.all = 0xFF3366CCu;
            kestoexamples::AddPath(key, &rect, &fill, nullptr);
        }
    }
    EXPECT_TRUE(DocumentOf(*doc).OnSaveDocument(path.u16string().c_str()));
    return path;
}

// Writes a layer's keyframes as inclusive, zero-based ranges, so a whole layout can be compared as
// one string. A keyframe at 4 lasting 6 frames gives "[4..9]", as 4 + 6 - 1 is 9. A null layer
// gives an empty string.
std::string TimelineFixtureSpans(CPicLayer* layer)
{
    std::string out;
    for (CPicObj* child = layer ? layer->GetFirstChild() : nullptr; child; child = child->GetNext()) {
        CPicFrame* frame = child->GetCPicFramePtr();
        out += "[" + std::to_string(frame->FrameNum()) + ".." +
               std::to_string(frame->FrameNum() + frame->GetDuration() - 1) + "]";
    }
    return out;
}

TEST(TimelinePanelScreen, EditsInThePanelUndoAsOneStepEachAndSurviveSavingAndReopening)
{
    kestotest::MainWindowHarness h("kesto_TimelinePanel_screen_tests", [] {
        tarvel::InstallTrackControlServices();
        tarvel::RegisterTimelinePanel();
    });
    kestopro::App* app = &h.app;
    h.Show(QSize(1200, 800));
    auto settle = [&] { h.Settle(); };
    const fs::path folder = kestotest::CaseFolder("timeline-fixture", KESTO_TEST_OUTPUT_DIR);
    // Cleared first, so that a file left by an earlier run cannot satisfy the checks made after
    // reopening.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path first = WriteTwoLayerFixture(folder / "TwoLayers.xks");
    // The edited document goes to a second name, so reading it back cannot pick up the untouched
    // fixture.
    const fs::path saved = folder / "TwoLayersEdited.xks";
    {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(first.string()));
        app->OpenDocument(&file);
    }
    settle();
    CSketchView* stage = app->GetActiveSketchView();
    ASSERT_TRUE(stage);
    // The manager is a shared instance and may already hold the panel, so the menu item is
    // triggered only when it does not.
    if (!pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID)) {
        QAction* item = FindTimelinePanelItem(h);
        ASSERT_TRUE(item);
        item->trigger();
        settle();
    }
    auto* panel = dynamic_cast<tarvel::TarvelTimelinePanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID).get());
    ASSERT_TRUE(panel);
    tarvel::TarvelTrackControl* control = panel->GetTrackControl();
    ASSERT_TRUE(control);
    ASSERT_EQ(control->GetView(), stage);
    ASSERT_EQ(control->mVisibleLayerCount, 2);
    // These layer pointers belong to the document opened first. They serve until it is closed;
    // after reopening, the layers are looked up again by name.
    CPicLayer* top = control->GetFirstLayer();
    CPicLayer* bottom = tarvel::NextLayerOf(top);
    ASSERT_EQ(top->GetName().ToUtf8(), "Top");
    CSketchDoc* doc = stage->GetDocument();
    ASSERT_TRUE(doc);
    // Counts the transactions from the newest undo back along m_older to the end. Tests compare
    // the count before and after a gesture, so steps already in the history do not matter.
    auto undos = [&] {
        int n = 0;
        for (CUndoTransaction* t = HistoryOf(*doc).GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    };
    using nubraui::ui::MouseEvent;
    auto send = [&](int action, tarvel::TPoint p, int clicks = 1) {
        panel->UI_DispatchMouseEvent(MouseEvent(action, 1, clicks, p, 0));
    };
    auto click = [&](tarvel::TPoint p) {
        send(MouseEvent::kPress, p);
        send(MouseEvent::kRelease, p);
    };
    // The width is read once, while cell() reads the grid afresh on each call; a step that changed
    // the frame size would need to read it again.
    const float w = control->mFrameWidth;
    // Row and frame count from zero. Subtracting mStartFrame allows for horizontal scrolling: with
    // a start of 0, frame 4 lies 4.5 widths from the grid's left edge, the middle of its cell.
    auto cell = [&](int row, int frame) {
        const tarvel::TRect g = control->mFrameGridRect;
        return tarvel::TPoint{g.x + (frame - control->mStartFrame) * w + w / 2, g.y + row * control->mLayerHeight + 5};
    };

    // A click on frame 8 moves the playhead there; the stage shows frame 8.
    const tarvel::TRect header = control->mFrameHeaderRect;
    // Only the x of the cell is used, so the row passed is of no account; the y puts the click in
    // the header. Index 7 is the frame shown to the user as 8.
    click({cell(0, 7).x, header.y + header.height / 2});
    settle();
    EXPECT_EQ(stage->ActiveFrame(), 7);
    EXPECT_EQ(control->mCurrentFrame, 7);

    // The keyframe at 5 of the top layer dragged to 9: one step.
    click(cell(0, 4));
    // Counted after the click that selects the keyframe, so the difference measures the drag
    // alone.
    int steps = undos();
    send(MouseEvent::kPress, cell(0, 4));
    // The drag passes through an intermediate cell on its way, which shows that a move before the
    // release adds no undo step of its own.
    send(MouseEvent::kMove, cell(0, 6));
    send(MouseEvent::kMove, cell(0, 8));
    send(MouseEvent::kRelease, cell(0, 8));
    settle();
    // The layer began as [0..3][4..9]. Moving the second keyframe from 4 to 8 stretches the first
    // span to 8 frames and leaves 2 for the other, so the total stays 10.
    EXPECT_EQ(TimelineFixtureSpans(top), "[0..7][8..9]");
    EXPECT_EQ(undos(), steps + 1);

    // Eye, lock and outline of the bottom layer, and a new name: one step
    // each.
    auto column = [&](const tarvel::TRect& c) {
        tarvel::TRect row;
        control->F4_CalcLayerRect(bottom, -1, &row);
        return tarvel::TPoint{row.x + c.x + c.width / 2, row.y + control->mLayerHeight / 2};
    };
    // Pointers rather than copies, so each click uses the column's place as it stands at that
    // moment.
    for (const tarvel::TRect* c : {&control->mEyeColumnRect, &control->mLockColumnRect, &control->mOutlineColumnRect}) {
        steps = undos();
        click(column(*c));
        EXPECT_EQ(undos(), steps + 1);
    }
    EXPECT_TRUE(bottom->IsHidden());
    EXPECT_TRUE(bottom->IsLayerLocked());
    EXPECT_NE(bottom->OutlineViewMode(), 0);
    tarvel::TRect text;
    control->F4_CalcLayerTextRect(bottom, &text);
    send(MouseEvent::kPress, {text.x + 4, text.y + text.height / 2}, 2);
    // A press with a click count of 2 opens the name editor. It must be open before the characters
    // are sent, since they are meant for it.
    ASSERT_TRUE(control->GetLabelEdit());
    for (char16_t c : std::u16string(u"Ground")) {
        using nubraui::ui::KeyboardEvent;
        panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kChar, c, 0, true));
    }
    // Counted after the typing, so the one step expected below is the one that Return makes by
    // committing the name.
    steps = undos();
    panel->UI_DoKeyboardEvent(panel, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, u'\r',
                                                                nubraui::ui::kKeyReturn, false));
    // The result is "Ground" and not "BottomGround", so the typed text replaced the old name.
    EXPECT_EQ(bottom->GetName().ToUtf8(), "Ground");
    EXPECT_EQ(undos(), steps + 1);
    if (QWidget* shown = h.panels->GetPresenter().ViewOf(panel->GetHostWidget()))
        shown->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "timeline-panel-edited.png").string()));

    // Saved and opened again, every edit holds.
    ASSERT_TRUE(DocumentOf(*doc).OnSaveDocument(saved.u16string().c_str()));
    // Closing ends the use of stage, doc, top and bottom, which is why the active view is fetched
    // anew below. The save has to come before it.
    app->CloseAllOpenDocuments(false);
    settle();
    {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(saved.string()));
        app->OpenDocument(&file);
    }
    settle();
    stage = app->GetActiveSketchView();
    ASSERT_TRUE(stage);
    CPicPage* content = stage->GetPage()->GetContent();
    CPicLayer* reopenedTop = nullptr;
    CPicLayer* reopenedBottom = nullptr;
    // Layers are found by name, not by place. Had the rename not been saved, "Ground" would not
    // turn up and the assert below would stop the test before the pointer is used.
    for (CPicObj* row = content->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (layer->GetName().ToUtf8() == "Top")
            reopenedTop = layer;
        if (layer->GetName().ToUtf8() == "Ground")
            reopenedBottom = layer;
    }
    ASSERT_TRUE(reopenedTop);
    ASSERT_TRUE(reopenedBottom);
    EXPECT_EQ(TimelineFixtureSpans(reopenedTop), "[0..7][8..9]");
    EXPECT_TRUE(reopenedBottom->IsHidden());
    EXPECT_TRUE(reopenedBottom->IsLayerLocked());
    EXPECT_NE(reopenedBottom->OutlineViewMode(), 0);

    CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
    h.Close();
}

} // namespace
