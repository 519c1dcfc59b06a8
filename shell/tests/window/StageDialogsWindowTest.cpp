// The stage and drawing dialogs in the whole main window, offscreen, on the
// Welcome example, each opened from its command as a user opens it: Edit
// Grid shows its spacing fields beside their icons and draws a 25 pixel
// grid live that Cancel takes away again; Edit Guides clears the page's
// guides and OK keeps them cleared; Edit Snapping applies a border
// distance; a double click on a guide opens Move Guide and moves it; Scale
// and Rotate at 50 and 90 turns the rectangle in one step that Undo takes
// back; the Properties panel's stroke style button shows a hatched preview
// and restyles the selected line in one step; a tap with Alt and the oval
// tool asks Oval Settings for the size. The grid and the guides come back
// from the folder form and the binary form of a saved copy, and the
// program's publish of either form draws the line at its new width, as an
// independent reader sees the movie.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/ShownDialogs.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "History/Undo.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicPage.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "AppDocuments/KsDocument.h"
#include "shell/WelcomeExample.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/pellow/PanelManager.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {
namespace stagedialogswindow {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using nubraui::controls::UI_Dialog;

// Null goes straight through: a failed open, or a document of another kind, gives null, so a test
// can wrap h.Open in this call and check one pointer.
CSketchDoc* SketchDocOf(kestopro::BaseDocument* document)
{
    auto* ks = dynamic_cast<kestopro::KsDocument*>(document);
    return ks ? ks->GetSketchDoc() : nullptr;
}

using SeenDialogs = kestotest::ShownDialogs;

// A grab kept with the test output for a look.
QImage Keep(QWidget& widget, const std::string& name)
{
    // The folder is asked for once in the process, at the first grab, and every test here writes
    // into it. Two grabs given the same name would overwrite each other, so names differ between
    // tests.
    static const fs::path shots = kestotest::ScratchFolder("stage-dialogs-shots");
    // One fixed pixel format, so that Differing compares equal colours as equal numbers, whatever
    // format the grab came in.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(QString::fromStdString((shots / (name + ".png")).string()));
    return image;
}

// Counts the pixels that differ. Grabs of different sizes give -1, which fails both kinds of check
// made with it: "more than 0" for the live grid and "exactly 0" after Cancel.
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Walks from the newest undoable transaction through m_older to the end; a document with nothing
// to undo gives 0. The tests compare a count taken before a command with one taken after it, so
// steps already there do not matter.
int UndoSteps(CSketchDoc& doc)
{
    int n = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

// Saved as a binary document and as a folder, then every document closed.
void SaveBothForms(AppWindowHarness& h, CSketchDoc& doc, const fs::path& binary, const fs::path& folderForm)
{
    // This flag picks the form that OnSaveDocument writes, so it is set anew before each of the
    // two saves. Failed saves are reported with ASSERT_TRUE, which needs a function returning
    // void.
    doc.SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc.OnSaveDocument(binary.u16string().c_str()));
    // Only the folder around the .xks file is made here; the save writes the rest.
    fs::create_directories(folderForm.parent_path());
    doc.SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc.OnSaveDocument(folderForm.u16string().c_str()));
    h.Settle();
    // Closed so that what the tests open next is read from the saved files. Callers take
    // everything they need from `doc`, its stage, view and page before this call, and afterwards
    // work with the reopened documents only.
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
}

// Gives the folder that holds the copy, not the copy itself, so that a test can put its saved
// forms beside it. The example's own files stay as they are. fs::copy has no overwrite option here
// and throws on a file that is already there, so each test passes a name of its own.
fs::path CopyOfWelcome(const char* name)
{
    const fs::path folder = kestotest::ScratchFolder(name);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    return folder;
}

// The dialog is opened twice. The first run edits, looks at the stage behind the dialog and
// cancels; the second makes the same edits and accepts them. The second run relies on the first
// having put everything back, since it toggles the check box rather than setting it.
TEST(StageDialogsWindow, EditGridDrawsTheSpacingLiveAndCancelTakesItAway)
{
    const fs::path folder = CopyOfWelcome("stage-dialogs-grid");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchDoc* doc = SketchDocOf(h.Open(folder / "Welcome" / "Welcome.xks"));
    ASSERT_TRUE(doc && h.ActiveStage());
    CSketchDocStage& stage = StageOf(*doc);
    const int32_t spacing = stage.GetGridSpacingX();
    // The pixel comparisons below need a first grab without a grid: with one already shown, Toggle
    // would hide it.
    ASSERT_EQ(stage.GetPaperType(), 0) << "the example hides its grid";
    QWidget* viewport = h.ActiveStage()->GetScrollView()->viewport();
    const QImage before = Keep(*viewport, "grid-before");

    // Declared after the harness and so destroyed before it: the former presenter is back, and any
    // step still waiting is gone, before the harness itself is taken down.
    SeenDialogs dialogs;
    std::u16string shown;
    bool icons = false;
    int live = -1;
    // Registered before the command is chosen, because the menu command comes back only once the
    // dialog has closed. The step runs from a timer inside the dialog's own event loop.
    dialogs.WhenShown([&](QDialog& dialog) {
        auto* width = dialogs.Control<nubraui::controls::UI_NumberEdit>("UI_WIDTH");
        auto* show = dialogs.Control<nubraui::controls::UI_Checkbox>("UI_CHECK_SHOWGRID");
        auto* wIcon = dialogs.Control<nubraui::controls::UI_StaticImage>("UI_ICON_WIDTH");
        auto* hIcon = dialogs.Control<nubraui::controls::UI_StaticImage>("UI_ICON_HEIGHT");
        // Control gives null for a missing name and for a control of another type alike. The step
        // reports this with ADD_FAILURE and still cancels: an ASSERT here would leave the dialog
        // open, and the command that opened it would never return.
        if (!width || !show || !wIcon || !hIcon) {
            ADD_FAILURE() << "not the grid dialog";
            return dialogs.current->RequestCancel();
        }
        // Read before the edit below, so this is the text the dialog opened with.
        shown = width->GetText();
        icons = wIcon->GetCurrentPicture() && hIcon->GetCurrentPicture();
        show->Toggle();
        width->UI_UserEditedText(u"25 px");
        // Lets the events that the two edits queued run before the dialog and the stage are
        // grabbed.
        QApplication::processEvents();
        Keep(dialog, "grid-dialog");
        // The viewport of the main window is grabbed while the dialog is still open, so any
        // difference from the first grab comes from the live edit and not from OK.
        live = Differing(before, Keep(*viewport, "grid-live"));
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"View", "Grid", "Edit Grid..."}));
    EXPECT_EQ(shown, u"10.00 px");
    EXPECT_TRUE(icons);
    EXPECT_GT(live, 0) << "the grid is drawn while the dialog is open";
    EXPECT_EQ(stage.GetPaperType(), 0);
    // The stage's values are checked as well as its pixels: a grid that is merely hidden again
    // could still have kept the 25 pixel spacing.
    EXPECT_EQ(stage.GetGridSpacingX(), spacing);
    h.Settle();
    EXPECT_EQ(Differing(before, Keep(*viewport, "grid-after")), 0) << "Cancel takes the grid away";
    // The live drawing must not count as an edit. This also gives the later check after OK its
    // meaning, as the document is known to be unmodified until then.
    EXPECT_FALSE(doc->IsModified());

    // OK keeps a shown 25 pixel grid, which both saved forms keep.
    dialogs.WhenShown([&](QDialog&) {
        dialogs.Control<nubraui::controls::UI_Checkbox>("UI_CHECK_SHOWGRID")->Toggle();
        // Typed without a unit this time, where the first run typed "25 px"; both are read as
        // pixels.
        dialogs.Control<nubraui::controls::UI_NumberEdit>("UI_WIDTH")->UI_UserEditedText(u"25");
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"View", "Grid", "Edit Grid..."}));
    EXPECT_EQ(stage.GetPaperType(), 3);
    // The spacing is held in twips as 16.16 fixed point: 25 pixels at 20 twips each are 500,
    // shifted left by 16 bits.
    EXPECT_EQ(stage.GetGridSpacingX(), 500 << 16);
    EXPECT_TRUE(doc->IsModified());
    const fs::path binary = folder / "Grid.ksa";
    const fs::path folderForm = folder / "GridFolder" / "GridFolder.xks";
    SaveBothForms(h, *doc, binary, folderForm);
    for (const fs::path& copy : {binary, folderForm}) {
        SCOPED_TRACE(copy.filename().string());
        CSketchDoc* again = SketchDocOf(h.Open(copy));
        ASSERT_TRUE(again);
        EXPECT_EQ(StageOf(*again).GetPaperType(), 3);
        EXPECT_EQ(StageOf(*again).GetGridSpacingX(), 500 << 16);
    }
}

// One ShownDialogs object serves three dialogs in turn. Each WhenShown waits for a single dialog
// and then stops, so every command gets a step of its own, registered just before it.
TEST(StageDialogsWindow, GuidesSnappingAndMoveGuideFromTheirCommands)
{
    const fs::path folder = CopyOfWelcome("stage-dialogs-guides");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchDoc* doc = SketchDocOf(h.Open(folder / "Welcome" / "Welcome.xks"));
    ASSERT_TRUE(doc && h.ActiveStage());
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CPicPage* page = view->PageObj();
    ASSERT_TRUE(page);
    // Places are in twips, 20 to a pixel: a horizontal guide at 100 pixels and a vertical one at
    // 300. The order in which they are added is their index in GetGuides, which the checks below
    // rely on.
    CGuideLine across(false, 2000), down(true, 6000);
    page->AddGuide(across);
    page->AddGuide(down);
    // The guides are shown and unlocked so that the double click below can take hold of one.
    StageOf(*doc).ShowGuides(true);
    StageOf(*doc).LockGuides(false);
    h.Settle();

    // A double click on the vertical guide with the selection tool: Move
    // Guide shows its place in pixels, and OK moves it to 350 pixels.
    SeenDialogs dialogs;
    std::u16string place;
    dialogs.WhenShown([&](QDialog& dialog) {
        auto* number = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_INPUT_NUMBER");
        if (!number) {
            ADD_FAILURE() << "not the move guide dialog";
            return dialogs.current->RequestCancel();
        }
        place = number->GetText();
        number->UI_UserEditedText(u"350");
        Keep(dialog, "move-guide");
        dialogs.current->RequestDefault();
    });
    SketchViewPanel* stage = h.ActiveStage();
    // The x of 6000 twips lies on the vertical guide; the y of 7600, which is 380 pixels, keeps
    // the click well away from the horizontal one at 2000.
    QTest::mouseDClick(stage->GetScrollView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       AppWindowHarness::ViewportPoint(*stage, SPOINT{6000, 7600}));
    h.Settle();
    // The field shows pixels, so 6000 twips read as 300, and the 350 typed in comes back as 7000
    // twips.
    EXPECT_EQ(place, u"300");
    // Still two guides: the old one was moved and no new one added. The size is asserted before
    // the list is indexed.
    ASSERT_EQ(page->GetGuides().size(), 2u);
    EXPECT_EQ(page->GetGuides()[1].Location(), 7000);

    // Edit Guides: Clear All, then Cancel brings both back in their order.
    dialogs.WhenShown([&](QDialog& dialog) {
        auto* clear = dialogs.Control<nubraui::controls::UI_TextButton>("UI_CLEARALL");
        if (!clear) {
            ADD_FAILURE() << "not the guides dialog";
            return dialogs.current->RequestCancel();
        }
        clear->Click();
        // An EXPECT, so that a failure still reaches the cancel below and the dialog closes.
        EXPECT_TRUE(page->GetGuides().empty()) << "cleared at once";
        Keep(dialog, "guides-dialog");
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"View", "Guides", "Edit Guides..."}));
    ASSERT_EQ(page->GetGuides().size(), 2u);
    EXPECT_FALSE(page->GetGuides()[0].IsVertical());
    EXPECT_EQ(page->GetGuides()[0].Location(), 2000);
    EXPECT_TRUE(page->GetGuides()[1].IsVertical());
    // The guide comes back at 7000, not at 6000: Cancel returns to the state in which the dialog
    // was opened and leaves the earlier move alone.
    EXPECT_EQ(page->GetGuides()[1].Location(), 7000);

    // Edit Snapping: a stage border of 12 pixels.
    dialogs.WhenShown([&](QDialog& dialog) {
        auto* border = dialogs.Control<nubraui::controls::UI_NumberEdit>("ID_SNAPALIGN_STAGEBORDER");
        if (!border) {
            ADD_FAILURE() << "not the snapping dialog";
            return dialogs.current->RequestCancel();
        }
        border->UI_UserEditedText(u"12 px");
        Keep(dialog, "snapping-dialog");
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"View", "Snapping", "Edit Snapping..."}));
    // Unlike the grid spacing and the guides, this distance is held in whole pixels, so 12 px
    // stays 12.
    EXPECT_EQ(StageOf(*doc).GetSnapAlignBorderSpacing(), 12);

    // The guides stay in both saved forms.
    const fs::path binary = folder / "Guides.ksa";
    const fs::path folderForm = folder / "GuidesFolder" / "GuidesFolder.xks";
    SaveBothForms(h, *doc, binary, folderForm);
    for (const fs::path& copy : {binary, folderForm}) {
        SCOPED_TRACE(copy.filename().string());
        CSketchDoc* again = SketchDocOf(h.Open(copy));
        ASSERT_TRUE(again && h.ActiveStage());
        CPicPage* copied = h.ActiveStage()->GetSketchView()->PageObj();
        ASSERT_TRUE(copied);
        ASSERT_EQ(copied->GetGuides().size(), 2u);
        EXPECT_EQ(copied->GetGuides()[1].Location(), 7000);
    }
}

// Opens the example where it stands, without a copy, because this test saves nothing.
TEST(StageDialogsWindow, ScaleAndRotateTurnsTheRectangleInOneStepThatUndoTakesBack)
{
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchDoc* doc = SketchDocOf(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    ASSERT_TRUE(doc && h.ActiveStage());
    CSketchView* view = h.ActiveStage()->GetSketchView();
    const int* r = kestopro::kWelcomeRect;
    // The middle of the rectangle in twips. The corners are in pixels, so half the sum times 20 is
    // the sum times 10: edges at 100 and 200 pixels, say, would give 3000 twips, which is 150
    // pixels.
    h.ClickStage(SPOINT{(r[0] + r[2]) * 10, (r[1] + r[3]) * 10});
    ASSERT_TRUE(view->HasSelection(CSketchView::kSelShapeOrFloater | CSketchView::kSelObject, false));
    SRECT before;
    view->SelectionBounds(&before, false);
    const int steps = UndoSteps(*doc);

    SeenDialogs dialogs;
    std::u16string percent, angle;
    dialogs.WhenShown([&](QDialog&) {
        auto* scale = dialogs.Control<nubraui::controls::UI_NumberEdit>("UI_SCALE");
        auto* rotate = dialogs.Control<nubraui::controls::UI_NumberEdit>("UI_ROTATE");
        if (!scale || !rotate) {
            ADD_FAILURE() << "not the scale and rotate dialog";
            return dialogs.current->RequestCancel();
        }
        percent = scale->GetText();
        angle = rotate->GetText();
        scale->UI_UserEditedText(u"50");
        rotate->UI_UserEditedText(u"90");
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Modify", "Transform", "Scale and Rotate..."}));
    // The dialog opens at values that change nothing, so the whole turn and scale come from the
    // two edits.
    EXPECT_EQ(percent, u"100.000");
    EXPECT_EQ(angle, u"0.000");
    EXPECT_EQ(UndoSteps(*doc), steps + 1) << "one step";
    SRECT after;
    view->SelectionBounds(&after, false);
    // 100 by 50 pixels, halved and turned: 25 wide and 50 high.
    EXPECT_NEAR(after.xmax - after.xmin, (before.ymax - before.ymin) / 2, 40);
    // A quarter turn swaps the sides, so the new height is compared with half the old width. The
    // 40 twips of tolerance are 2 pixels.
    EXPECT_NEAR(after.ymax - after.ymin, (before.xmax - before.xmin) / 2, 40);
    // The menu item is looked up by the text it has now, since that text is asked for after the
    // step was made.
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    SRECT undone;
    view->SelectionBounds(&undone, false);
    // No tolerance here: Undo has to bring back the exact bounds, not scale and turn the shape the
    // other way with rounding.
    EXPECT_EQ(undone.xmin, before.xmin);
    EXPECT_EQ(undone.xmax, before.xmax);
    EXPECT_EQ(undone.ymin, before.ymin);
    EXPECT_EQ(undone.ymax, before.ymax);
}

// The standard output of a command.
std::string Output(const std::string& command)
{
    // Stays empty when the command cannot be started. An empty result does not pass unnoticed: the
    // width checks of the last test expect a width to be found for each movie.
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

TEST(StageDialogsWindow, TheStrokeStyleButtonRestylesTheLineAndOvalSettingsDrawsFromTheTool)
{
    const fs::path folder = CopyOfWelcome("stage-dialogs-stroke");
    AppWindowHarness h("kesto_shell_window_tests");
    kestotest::ToolColoursBack colours;
    CSketchDoc* doc = SketchDocOf(h.Open(folder / "Welcome" / "Welcome.xks"));
    ASSERT_TRUE(doc && h.ActiveStage());
    CSketchView* view = h.ActiveStage()->GetSketchView();
    const int* l = kestopro::kWelcomeLine;
    h.ClickStage(SPOINT{(l[0] + l[2]) * 10, (l[1] + l[3]) * 10});
    ASSERT_TRUE(view->HasSelection(CSketchView::kSelShapeOrFloater, false)) << "the line is selected";
    auto* properties =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(properties && properties->GetInspector());
    // The panel follows the selection on a timer, so the button is looked up only once that timer
    // is no longer pending.
    h.SettleUntil([&] { return !properties->IsSelectionTimerPending(); });
    auto* button = dynamic_cast<nubraui::controls::UI_InteractiveControlView*>(
        nubraui::controls::FindViewByID(*properties->GetInspector(), "UI_CUSTOM_STROKE"));
    ASSERT_TRUE(button) << "the stroke style button";
    // Counted after the line is selected and before the button is pressed, so only what the dialog
    // does is measured.
    const int steps = UndoSteps(*doc);

    SeenDialogs dialogs;
    int previewType = -1;
    dialogs.WhenShown([&](QDialog& dialog) {
        auto* type = dialogs.Control<nubraui::controls::UI_Popup>("UI_LINESTYLE_LINETYPE");
        auto* thick = dialogs.Control<nubraui::controls::UI_Popup>("UI_LINESTYLE_LINETHICK");
        auto* preview = dialogs.Control<tarvel::UI_LineStylePreview_Kesto>("UI_LINESTYLE_PREVIEW");
        auto* ok = dialogs.Control<nubraui::controls::UI_TextButton>("UI_OK");
        if (!type || !thick || !preview || !ok) {
            ADD_FAILURE() << "not the stroke style dialog";
            return dialogs.current->RequestCancel();
        }
        // Hatched is chosen only to see the preview follow; the type goes back to solid below,
        // before OK.
        type->UI_UserChose(SHAPE_LINE::lineHatched);
        QApplication::processEvents();
        previewType = preview->GetLineStyle().style;
        Keep(dialog, "stroke-style-hatched");
        type->UI_UserChose(SHAPE_LINE::lineSolid);
        thick->SetValueString(u"4");
        // Setting the text alone is not the end of the edit; this call finishes it, as when a user
        // leaves the field, before OK is clicked.
        thick->FinishInteractiveChange();
        ok->Click();
    });
    // Stands for a press of the button. It returns after the step above has closed the dialog, so
    // previewType is filled in by the next check.
    button->UI_UserChangedValue(1);
    h.Settle();
    EXPECT_EQ(previewType, SHAPE_LINE::lineHatched) << "the preview follows the type";
    // Two changes of type and one of thickness were made in the dialog, yet they add up to a
    // single step.
    EXPECT_EQ(UndoSteps(*doc), steps + 1) << "OK is one step";

    // Oval Settings from the oval tool: a tap with Alt asks for the size.
    bool asked = false;
    dialogs.WhenShown([&](QDialog&) {
        auto* width = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_WIDTH");
        auto* height = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_HEIGHT");
        // A dialog that also has a UI_ROUND field is not the one expected, so the absence of that
        // field is part of the test.
        asked = width && height && !dialogs.Control<nubraui::controls::UI_TextEdit>("UI_ROUND");
        if (width && height) {
            width->UI_UserEditedText(u"40");
            height->UI_UserEditedText(u"30");
        }
        // Accepted whether or not the fields were found, so the dialog closes in any case and
        // `asked` carries the failure out.
        dialogs.current->RequestDefault();
    });
    h.ClickStage(SPOINT{40 * 20, 40 * 20});
    h.Key(Qt::Key_O);
    // Counted after the plain click and the change of tool, so that neither can be taken for the
    // oval's step.
    const int beforeOval = UndoSteps(*doc);
    h.ClickStage(SPOINT{40 * 20, 40 * 20}, Qt::AltModifier);
    EXPECT_TRUE(asked) << "Oval Settings opened";
    EXPECT_EQ(UndoSteps(*doc), beforeOval + 1) << "the oval is drawn";
    h.Key(Qt::Key_V);

    // The movie of each saved form draws the line 4 points (80 twips) wide,
    // the Welcome example's own movie 2 points.
    const fs::path binary = folder / "Stroke.ksa";
    const fs::path folderForm = folder / "StrokeFolder" / "StrokeFolder.xks";
    SaveBothForms(h, *doc, binary, folderForm);
    // The reader is optional. Without the Python module the movies are still published and the
    // exit status checked, but their line widths are not.
    const bool reader = std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0;
    int copy = 0;
    // The third file is the unsaved-over copy of the example and serves as the control: it must
    // still show the old width, which proves that the reader can tell the two apart.
    for (const fs::path& saved : {binary, folderForm, folder / "Welcome" / "Welcome.xks"}) {
        SCOPED_TRACE(saved.filename().string());
        // `copy` is raised here, so it is 1 and 2 for the saved forms and 3 for the example in the
        // checks below.
        const fs::path movie = folder / ("Stroke" + std::to_string(++copy) + ".swf");
        const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + saved.string() + "' '" +
                                    movie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(publish.c_str()), 0);
        if (!reader)
            continue;
        const std::string widths =
            Output("/usr/bin/python3 '" KESTO_YASWFP_LINEWIDTHS_SCRIPT "' '" + movie.string() + "'");
        // Looked for in the whole output, while the widths below are taken from its first line
        // only.
        EXPECT_EQ(widths.find('?'), std::string::npos) << widths;
        // The example's line is 2 points (40 twips) wide; the copies have
        // none of that width left.
        const std::string listed = " " + widths.substr(0, widths.find('\n')) + " ";
        // The line was padded with a space at each end so that a width matches as a whole word,
        // even first or last: " 80 " is found in " 20 80 " but not in " 180 ".
        EXPECT_EQ(listed.find(" 80 ") != std::string::npos, copy < 3) << widths;
        EXPECT_EQ(listed.find(" 40 ") != std::string::npos, copy == 3) << widths;
    }
}

} // namespace stagedialogswindow
} // namespace
