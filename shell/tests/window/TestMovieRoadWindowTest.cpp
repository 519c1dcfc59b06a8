// Test movie windows on a new user's road through the whole main window,
// offscreen: two new documents, each tested, one saved under a name and
// tested again, the windows closed in every order. Each window plays its
// own movie and sends its own traces; closing one never brings up a view
// of a document that went, and the drawing the user worked in stays the
// active one; a drawing closed leaves the next tab the active view with
// its panels, a movie window open or not.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"
#include "shell/tests/window/TestMovieSteps.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "StageCommands/ViewCommandHandler.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/tabs/front/TestMovieWindows.h"
#include "ui/tabs/TestMovieTab.h"
#include "SketchView/SelectionManager.h"
#include "TarvelPanels/ScenePanel.h"
#include "JavaScript/Interp/JSInterp.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestotest::OutputLines;
using kestotest::BackToMainWindow;
using kestotest::Lines;
using kestotest::MovieWindow;
using kestotest::NewTracingDrawing;
using kestotest::ShowsAtMiddle;
using kestotest::TestFromMainWindow;
using kestotest::WaitForLine;

// The order the windows close in: 0 the first drawing's unsaved movie, 1 its
// saved one, 2 the second drawing's. Each order runs in a process of its
// own (the web player starts once in a process).
class TestMovieRoad : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(TestMovieRoad, TwoDocumentsTestedWithSaveAsBetweenCloseTheirWindowsInAnyOrder)
{
    const std::vector<int>& order = GetParam();
    {
        std::string name = "test-movie-road";
        for (int index : order)
            name += "-" + std::to_string(index);
        const fs::path folder = kestotest::ScratchFolder(name);
        OutputLines output;
        AppWindowHarness h("kesto_shell_window_tests");
        // The first drawing, red, tested unsaved.
        kestopro::BaseDocument* first = NewTracingDrawing(h, {1, 0, 0, 1}, u"first unsaved");
        ASSERT_TRUE(first);
        std::vector<std::u16string> titles{first->GetTitle() + u".swf", u"One.swf"};
        h.Key(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(WaitForLine(h, output, "first unsaved")) << Lines(output);
        ASSERT_TRUE(MovieWindow(h, titles[0]));
        EXPECT_TRUE(ShowsAtMiddle(h, MovieWindow(h, titles[0])->GetWindow(), 0xFF0000));

        // Saved under a name, with another trace, and tested again: a
        // second window, which plays and traces too.
        BackToMainWindow(h, first);
        ASSERT_EQ(h.app.GetActiveDocument(), first);
        ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {folder / "One.xks"}));
        ASSERT_EQ(first->GetTitle(), u"One.xks");
        h.ActiveStage()->GetSketchView()->ActiveLayer()->FindFrame(0)->Actions().SetActionText(
            CString(u"trace(\"first saved\");"));
        TestFromMainWindow(h, first);
        ASSERT_TRUE(WaitForLine(h, output, "first saved")) << Lines(output);
        ASSERT_TRUE(MovieWindow(h, titles[1]));
        ASSERT_TRUE(MovieWindow(h, titles[0])) << "the first window stays";
        EXPECT_TRUE(ShowsAtMiddle(h, MovieWindow(h, titles[1])->GetWindow(), 0xFF0000));

        // The second drawing, blue, tested unsaved.
        BackToMainWindow(h, first);
        kestopro::BaseDocument* second = NewTracingDrawing(h, {0, 0, 1, 1}, u"second unsaved");
        ASSERT_TRUE(second);
        titles.push_back(second->GetTitle() + u".swf");
        TestFromMainWindow(h, second);
        ASSERT_TRUE(WaitForLine(h, output, "second unsaved")) << Lines(output);
        ASSERT_TRUE(MovieWindow(h, titles[2]));
        EXPECT_TRUE(ShowsAtMiddle(h, MovieWindow(h, titles[2])->GetWindow(), 0x0000FF));
        EXPECT_EQ(output.Count("first unsaved"), 1u) << Lines(output);
        EXPECT_EQ(output.Count("first saved"), 1u) << Lines(output);
        EXPECT_EQ(output.Count("second unsaved"), 1u) << Lines(output);

        // Back in the main window the second drawing is the active one; each
        // window, brought to the front and closed by its title bar, leaves it so.
        BackToMainWindow(h, second);
        for (int index : order) {
            const std::u16string& title = titles[static_cast<std::size_t>(index)];
            SCOPED_TRACE(std::string(title.begin(), title.end()));
            kestopro::swfviewer::TestMovieWindow* window = MovieWindow(h, title);
            ASSERT_TRUE(window);
            window->BringToFront();
            h.Settle();
            window->GetWindow()->close();
            h.Settle();
            h.Settle();
            EXPECT_FALSE(MovieWindow(h, title));
            // The drawing the user came from is the active document again,
            // its tab the main window's current one, and no view of a
            // document that went is anyone's active view.
            EXPECT_EQ(h.app.GetActiveDocument(), second);
            ASSERT_TRUE(ViewCommandHandler::GetInstance());
            if (kestopro::DocumentView* active = ViewCommandHandler::GetInstance()->GetActiveView()) {
                const auto& open = h.app.GetDocuments();
                EXPECT_TRUE(std::any_of(open.begin(), open.end(),
                                        [&](const auto& each) { return each.get() == &active->GetDocument(); }));
            }
            h.Window()->activateWindow();
            QApplication::setActiveWindow(h.Window());
            h.Settle();
            EXPECT_EQ(h.app.GetActiveDocument(), second);
            ASSERT_TRUE(h.ActiveStage());
            EXPECT_EQ(h.ActiveStage()->GetSketchView()->GetDocument(),
                      static_cast<kestopro::KsDocument*>(second)->GetSketchDoc());
        }
        EXPECT_TRUE(h.window->GetMovieWindows()->GetWindows().empty());
        ASSERT_EQ(h.app.GetDocuments().size(), 2u) << "both drawings stay open";
    }
}

INSTANTIATE_TEST_SUITE_P(ClosingOrders, TestMovieRoad,
                         ::testing::Values(std::vector<int>{1, 0, 2}, std::vector<int>{0, 1, 2},
                                           std::vector<int>{2, 1, 0}, std::vector<int>{0, 2, 1}));

// One drawing tested, its window closed, tested again: the new window plays
// and traces; with it open an example opened from disk (a document class
// and a frame script) is tested, and its window plays and traces as well.
TEST(TestMovieRoad, AWindowOpenedAgainAfterItsFirstClosedPlaysAndAnotherDocumentsToo)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-road-again");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", folder / "HelloAS3", fs::copy_options::recursive);
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    kestopro::BaseDocument* drawing = NewTracingDrawing(h, {1, 0, 0, 1}, u"first run");
    ASSERT_TRUE(drawing);
    const std::u16string title = drawing->GetTitle() + u".swf";
    TestFromMainWindow(h, drawing);
    ASSERT_TRUE(WaitForLine(h, output, "first run")) << Lines(output);
    ASSERT_TRUE(MovieWindow(h, title));
    EXPECT_TRUE(ShowsAtMiddle(h, MovieWindow(h, title)->GetWindow(), 0xFF0000));
    MovieWindow(h, title)->GetWindow()->close();
    h.Settle();
    h.Settle();
    ASSERT_FALSE(MovieWindow(h, title));

    h.ActiveStage()->GetSketchView()->ActiveLayer()->FindFrame(0)->Actions().SetActionText(
        CString(u"trace(\"second run\");"));
    TestFromMainWindow(h, drawing);
    ASSERT_TRUE(WaitForLine(h, output, "second run")) << Lines(output);
    ASSERT_TRUE(MovieWindow(h, title));
    EXPECT_TRUE(MovieWindow(h, title)->GetWindow()->isVisible());
    EXPECT_TRUE(ShowsAtMiddle(h, MovieWindow(h, title)->GetWindow(), 0xFF0000));

    kestopro::BaseDocument* example = h.Open(folder / "HelloAS3" / "HelloAS3.xks");
    ASSERT_TRUE(example);
    TestFromMainWindow(h, example);
    ASSERT_TRUE(WaitForLine(h, output, "frame1")) << Lines(output);
    EXPECT_EQ(output.Count("hello as3"), 1u) << Lines(output);
    ASSERT_TRUE(MovieWindow(h, u"HelloAS3.swf"));
    EXPECT_TRUE(MovieWindow(h, u"HelloAS3.swf")->GetWindow()->isVisible());
    ASSERT_TRUE(MovieWindow(h, title)) << "the drawing's window stays";
    EXPECT_EQ(output.Count("first run"), 1u) << Lines(output);
    EXPECT_EQ(output.Count("second run"), 1u) << Lines(output);
}

// Three drawings tested in turn, each window left open: each new window
// opens a step down and to the right of the newest one (none right over
// another), and each shows its own movie.
TEST(TestMovieRoad, NewWindowsCascadeFromTheNewestAndEachShowsItsMovie)
{
    // Where earlier cases of this process left their movies' windows is
    // remembered by the movie's file; the untitled drawings here may take
    // those same names, and this case is about first places.
    kestopro::TestMovieTab::ClearLastPositions();
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    const struct {
        nubraui::drawbot::ColorRGBA fill;
        QRgb shown;
        const char16_t* line;
    } drawings[] = {{{1, 0, 0, 1}, 0xFF0000, u"red"}, {{0, 0, 1, 1}, 0x0000FF, u"blue"}, {{0, 1, 0, 1}, 0x00FF00, u"green"}};
    std::vector<QPoint> places;
    for (const auto& d : drawings) {
        const std::string line(d.line, d.line + std::char_traits<char16_t>::length(d.line));
        SCOPED_TRACE(line);
        kestopro::BaseDocument* drawing = NewTracingDrawing(h, d.fill, d.line);
        ASSERT_TRUE(drawing);
        const std::u16string title = drawing->GetTitle() + u".swf";
        TestFromMainWindow(h, drawing);
        ASSERT_TRUE(WaitForLine(h, output, line)) << Lines(output);
        kestopro::swfviewer::TestMovieWindow* window = MovieWindow(h, title);
        ASSERT_TRUE(window);
        places.push_back(window->GetWindow()->geometry().topLeft());
        EXPECT_TRUE(ShowsAtMiddle(h, window->GetWindow(), d.shown));
        BackToMainWindow(h, drawing);
    }
    const int step = static_cast<int>(kestopro::TestMovieTab::kCascadeStep);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[1], places[0] + QPoint(step, step));
    EXPECT_EQ(places[2], places[1] + QPoint(step, step));
    EXPECT_EQ(h.window->GetMovieWindows()->GetWindows().size(), 3u);
}

// While a drawing's movie window is in front, the panels that follow the
// stage keep the drawing: the selection the Properties panel shows (its
// document and view) and the Scene panel's scenes, enabled; back in the
// main window they follow it as before.
TEST(TestMovieRoad, ThePanelsKeepTheDrawingWhileItsMovieWindowIsInFront)
{
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    kestopro::BaseDocument* drawing = NewTracingDrawing(h, {1, 0, 0, 1}, u"kept");
    ASSERT_TRUE(drawing);
    CSketchView* view = h.ActiveStage()->GetSketchView();
    ASSERT_TRUE(h.Choose({"Window", "Scene"}));
    kestoauth::ScenePanel* scenes = kestoauth::ScenePanel::FindFirst();
    ASSERT_TRUE(scenes && scenes->GetController() && scenes->GetSceneList());
    ASSERT_EQ(scenes->GetController()->GetSketchView(), view);
    tarvel::SelectionManager* selection = tarvel::SelectionManager::GetInstance();
    ASSERT_EQ(selection->GetSelection().view, view);

    TestFromMainWindow(h, drawing);
    ASSERT_TRUE(WaitForLine(h, output, "kept")) << Lines(output);
    kestopro::swfviewer::TestMovieWindow* window = MovieWindow(h, drawing->GetTitle() + u".swf");
    ASSERT_TRUE(window);
    window->BringToFront();
    h.Settle();
    ASSERT_TRUE(h.app.GetActiveDocument() && h.app.GetActiveDocument()->IsSwfDocument()) << "the movie is in front";
    EXPECT_EQ(selection->GetSelection().view, view) << "the Properties panel keeps the drawing";
    EXPECT_EQ(selection->GetSelection().document, view->GetDocument());
    EXPECT_EQ(scenes->GetController()->GetSketchView(), view) << "the Scene panel keeps its scenes";
    EXPECT_EQ(scenes->GetSceneList()->GetTopLevelRows().size(), 1u);
    EXPECT_FALSE(scenes->IsDisabled());

    BackToMainWindow(h, drawing);
    EXPECT_EQ(selection->GetSelection().view, view);
    EXPECT_EQ(scenes->GetController()->GetSketchView(), view);
}

} // namespace

namespace {

// A drawing closed while another is open: the next tab is the active view
// at once, with every panel and the scripts on its drawing, whether a Test
// Movie window is open and whichever window the window manager activates
// after the save question.
TEST(TestMovieRoad, AfterADrawingClosesTheNextTabIsEditedAtOnceWithItsPanels)
{
    struct Case {
        const char* name;
        bool movieWindow;
        // The movie window is activated after the question, before the main
        // window is again.
        bool movieActivatedAfter;
    };
    const Case cases[] = {
        {"no movie window", false, false},
        {"a movie window, the main window active again", true, false},
        {"a movie window activated after the question, then the main window", true, true},
    };
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    kestotest::ScriptedAlertHandler alerts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kestopro::BaseDocument* first = NewTracingDrawing(h, {0, 0, 1, 1}, u"first");
        ASSERT_TRUE(first);
        CSketchView* firstView = h.ActiveStage()->GetSketchView();
        CSketchDoc* firstDrawing = static_cast<kestopro::KsDocument*>(first)->GetSketchDoc();
        kestopro::BaseDocument* second = NewTracingDrawing(h, {1, 0, 0, 1}, u"second");
        ASSERT_TRUE(second && second != first);
        if (c.movieWindow) {
            TestFromMainWindow(h, second);
            ASSERT_TRUE(WaitForLine(h, output, "second")) << Lines(output);
            kestopro::swfviewer::TestMovieWindow* movie = MovieWindow(h, second->GetTitle() + u".swf");
            ASSERT_TRUE(movie);
            movie->BringToFront();
            h.Settle();
            ASSERT_TRUE(h.app.GetActiveDocument()->IsSwfDocument());
        }
        // Back in the main window, a click on the second drawing's stage,
        // then Ctrl+W and No to the save question.
        h.Window()->activateWindow();
        QApplication::setActiveWindow(h.Window());
        h.Settle();
        h.ClickStage(SPOINT{10000, 7500});
        ASSERT_EQ(h.app.GetActiveDocument(), second);
        ASSERT_TRUE(second->DoIsDirty());
        alerts.texts.clear();
        alerts.answers = {alertstyle::kAnswerNo};
        h.Key(Qt::Key_W, Qt::ControlModifier);
        ASSERT_EQ(alerts.texts.size(), 1u) << "the save question";
        ASSERT_EQ(h.app.GetDocuments().size(), c.movieWindow ? 2u : 1u) << "the second drawing closed";
        if (c.movieActivatedAfter) {
            ASSERT_FALSE(h.window->GetMovieWindows()->GetWindows().empty());
            QWidget* movieWindow = h.window->GetMovieWindows()->GetWindows().front()->GetWindow();
            movieWindow->activateWindow();
            QApplication::setActiveWindow(movieWindow);
            h.Settle();
        }
        h.Window()->activateWindow();
        QApplication::setActiveWindow(h.Window());
        h.Settle();

        // The first drawing's tab is the active view: the title names it, the
        // panels show it and a script's document is it.
        ASSERT_EQ(h.app.GetActiveDocument(), first);
        ASSERT_TRUE(h.ActiveStage());
        EXPECT_EQ(static_cast<CSketchView*>(h.ActiveStage()->GetSketchView()), firstView);
        EXPECT_EQ(h.Window()->windowTitle(), QString::fromStdU16String(first->GetModifiedTitle()) + " - Kesto Pro");
        EXPECT_EQ(JSInterp::GetInstance()->GetActiveDocument(), firstDrawing) << "ks.getDocumentDOM()";
        EXPECT_EQ(AppWindowHarness::Library()->GetDocument(), firstDrawing) << "the Library panel";
        auto* timeline = dynamic_cast<tarvel::TarvelTimelinePanel*>(
            pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID).get());
        ASSERT_TRUE(timeline);
        EXPECT_EQ(timeline->GetCurrentView(), firstView) << "the Timeline panel";

        // A key straight away reaches its stage: Ctrl+A selects its
        // rectangle, Right moves it a pixel, and the Properties panel shows
        // the selection of that stage.
        h.Key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(firstView->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false))
            << "Ctrl+A selects on the first drawing";
        SRECT before{};
        firstView->SelectionBounds(&before, false);
        h.Key(Qt::Key_Right);
        SRECT after{};
        firstView->SelectionBounds(&after, false);
        EXPECT_EQ(after.xmin - before.xmin, 20) << "Right moves it a pixel";
        tarvel::SelectionManager* selection = tarvel::SelectionManager::GetInstance();
        EXPECT_EQ(selection->GetSelection().view, firstView) << "the Properties panel";
        // A click on the stage away from it clears the selection, a click
        // on it selects it again.
        h.ClickStage(SPOINT{10500, 7800});
        EXPECT_FALSE(firstView->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false));
        h.ClickStage(SPOINT{(after.xmin + after.xmax) / 2, (after.ymin + after.ymax) / 2});
        EXPECT_TRUE(firstView->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false))
            << "a click selects";

        // Both the movie and the drawing go before the next case.
        first->SetDirty(false);
        h.app.CloseAllOpenDocuments(false);
        h.Settle();
        ASSERT_TRUE(h.app.GetDocuments().empty());
    }
}

} // namespace
