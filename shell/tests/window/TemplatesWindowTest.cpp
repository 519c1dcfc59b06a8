// Templates in the whole main window, offscreen: File > New... shows the
// document types and the shipped templates and opens an untitled copy of
// one; the frame the stage shows when a document is saved as a template
// (File > Save as Template...) is kept with it, and the template preview
// of File > New... and of the file on disk starts at that frame.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "Dialogs/ItemTree.h"
#include "Alerts/OptionalDialog.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Preferences/KSPreferences.h"
#include "TarvelDialogs/TemplateSaveIlskDialog.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/OutputLines.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"

#include <QDialog>
#include <QImage>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace templateswindow {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestoprocore::KSPreferences;
using kestotest::ShownDialogs;
using tarvel::controls::ItemTree;

// Collects the first-column label of each top-level row, in tree order, stopping at the first
// index for which GetTopLevelRow gives nothing. A null tree gives an empty list, so a control
// missing from the dialog shows up as a failed expectation rather than a crash.
std::vector<std::string> Rows(ItemTree* tree)
{
    std::vector<std::string> rows;
    for (unsigned i = 0; tree && tree->GetTopLevelRow(i); ++i)
        rows.push_back(CString(tree->GetCellString(tree->GetTopLevelRow(i), 0)).ToUtf8());
    return rows;
}

// Selects the first top-level row whose label matches exactly and returns true; a null tree or an
// unknown label gives false. Several dialog handlers below ignore the result and rely on what they
// read afterwards (description, preview, frame) to expose a failed selection.
bool SelectRow(ItemTree* tree, const std::string& label)
{
    for (unsigned i = 0; tree && tree->GetTopLevelRow(i); ++i)
        if (CString(tree->GetCellString(tree->GetTopLevelRow(i), 0)).ToUtf8() == label) {
            tree->SelectAndRevealRow(tree->GetItemTreeNode(tree->GetTopLevelRow(i)));
            return true;
        }
    return false;
}

// A grab kept with the test output for a look.
void Keep(QWidget& widget, const std::string& name)
{
    // Static, so the folder is requested once per process and the grabs of all tests land
    // together. A second grab under the same name replaces the first, and a failed save does not
    // fail the test.
    static const fs::path shots = kestotest::ScratchFolder("templates-shots");
    widget.grab().toImage().save(QString::fromStdString((shots / (name + ".png")).string()));
}

TEST(TemplatesWindow, FileNewShowsTheTypesAndTheShippedTemplatesAndListsASavedOneAtItsFrame)
{
    AppWindowHarness h("kesto_shell_window_tests", true);
    ShownDialogs dialogs;

    // The General tab with nothing remembered.
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", 0);
    // The dialog starts from these stored values, so they are pinned before each New... instead of
    // depending on what an earlier dialog left behind.
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Type", 0);
    std::vector<std::string> types;
    double width = 0, height = 0;
    // The handler is registered before the menu command that brings up the dialog. It only copies
    // values out and closes the dialog; the checks follow once Choose has returned, so everything
    // it captures by reference must still be alive then.
    dialogs.WhenShown([&](QDialog& dialog) {
        types = Rows(dialogs.Control<ItemTree>("UI_ITEM_TREE"));
        // A missing field leaves the value at 0, which then fails against 550 or 400 without a
        // null dereference.
        if (auto* w = dialogs.Control<nubraui::controls::UI_HotTextNumber>("UI_WIDTH"))
            width = w->GetNumber();
        if (auto* hgt = dialogs.Control<nubraui::controls::UI_HotTextNumber>("UI_HEIGHT"))
            height = hgt->GetNumber();
        Keep(dialog, "new-document-general");
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), "ActionScript 3.0");
    EXPECT_EQ(types.size(), 8u);
    EXPECT_DOUBLE_EQ(width, 550);
    EXPECT_DOUBLE_EQ(height, 400);
    EXPECT_EQ(h.app.GetActiveDocument(), nullptr) << "Cancel makes nothing";

    // The Templates tab on the shipped "Advertising"; OK opens an untitled
    // copy of the chosen template.
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", 1);
    KSPreferences::WriteProfileInt(u"Settings", u"New Template Category", 0);
    std::vector<std::string> categories, templates;
    bool previewed = false;
    std::string description;
    dialogs.WhenShown([&](QDialog& dialog) {
        categories = Rows(dialogs.Control<ItemTree>("UI_ITEM_TREE1"));
        auto* list = dialogs.Control<ItemTree>("UI_ITEM_TREE2");
        templates = Rows(list);
        SelectRow(list, "Leaderboard");
        // Lets the work queued by the selection run before the preview and the description are
        // read.
        QApplication::processEvents();
        auto* preview = dialogs.Control<tarvel::TemplatePreview>("UI_TEMPLATE_PREVIEW");
        previewed = preview && preview->GetPreviewedDocument();
        if (auto* text = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_EDIT_DESCRIPTION"))
            description = CString(text->GetText()).ToUtf8();
        Keep(dialog, "new-document-templates");
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    // Exact list, order included. It has to be checked before the save further down, which adds
    // the category Motion.
    EXPECT_EQ(categories, (std::vector<std::string>{"Advertising", "Vaylo for Android"}));
    EXPECT_EQ(templates, (std::vector<std::string>{"Leaderboard", "Skyscraper"}));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(description, "A 728 x 90 pixel banner for the top or the foot of a web page.");
    auto* copy = dynamic_cast<kestopro::KsDocument*>(h.app.GetActiveDocument());
    ASSERT_TRUE(copy && copy->GetSketchDoc());
    EXPECT_FALSE(copy->GetFile().has_value()) << "an untitled copy";
    // The copy has no file of its own yet still records which template it came from; only the file
    // name is compared, as the folder depends on the installation.
    EXPECT_EQ(fs::u8path(copy->GetSketchDoc()->GetTemplateFilename().ToUtf8()).filename(), "Leaderboard.ksa");

    // File > Save as Template... with the stage at frame 2.
    revozodod::filesupport::File tween(std::u16string(CString::FromUtf8(KESTO_EXAMPLES_DIR "/Tween/Tween.xks").Str()));
    auto* document = dynamic_cast<kestopro::KsDocument*>(h.app.OpenDocument(&tween));
    ASSERT_TRUE(document && document->GetSketchDoc());
    h.Settle();
    CSketchView* view = h.app.GetActiveSketchView();
    // The Leaderboard copy is still open at this point, so make sure the active view belongs to
    // the example; otherwise the frame would be set on the wrong document.
    ASSERT_TRUE(view && view->GetDocument() == document->GetSketchDoc());
    // Frames count from 0 here: 1 is the second frame, and the same 1 is expected from the preview
    // at the end.
    view->SetActiveFrame(1);
    // With the warning switched off, the command goes straight to the dialog that the next handler
    // expects.
    TarvelWarningDialog::SetDontShowMeAgainState(
        "$$$/IDS_SAVE_TEMPLATE_W_SWFHIST_TITLE=Save As Template Warning", true);
    dialogs.WhenShown([&](QDialog& dialog) {
        auto* name = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_EDIT_NAME");
        auto* category = dialogs.Control<nubraui::controls::UI_Popup>("UI_POPUP_CATEGORY");
        if (!name || !category) {
            // Records the failure without leaving the handler, so that the unexpected dialog is
            // still cancelled instead of staying open.
            ADD_FAILURE() << "not the save as template dialog";
            return dialogs.current->RequestCancel();
        }
        name->UI_UserEditedText(u"Walk");
        category->SetValueString(u"Motion");
        // Setting the string alone is followed by the change notice a user's choice would give, so
        // that the dialog takes up the new category.
        category->UI_UserChangedValue(0);
        Keep(dialog, "save-as-template");
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"File", "Save as Template..."}));
    const fs::path saved = fs::u8path(document->GetSketchDoc()->GetTemplateFilename().ToUtf8());
    EXPECT_EQ(saved.filename(), "Walk.xks");
    // The category is two levels above the file: the template lies in a folder of its own inside
    // Motion. The name of that middle folder is not checked.
    EXPECT_EQ(saved.parent_path().parent_path().filename(), "Motion");
    EXPECT_TRUE(fs::exists(saved));

    // File > New... lists it in its category, previewed at that frame.
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", 1);
    // -1 is no valid frame, so a missing preview cannot pass for one that stands at the first
    // frame, 0.
    int frame = -1;
    // Still holds the Advertising list from the previous dialog; cleared so that old rows cannot
    // be taken for new ones.
    templates.clear();
    dialogs.WhenShown([&](QDialog& dialog) {
        auto* list = dialogs.Control<ItemTree>("UI_ITEM_TREE2");
        // The order matters: the category decides what the template list holds, so events run
        // after choosing it and before the rows are read, and again after choosing Walk, before
        // the preview is asked for its frame.
        SelectRow(dialogs.Control<ItemTree>("UI_ITEM_TREE1"), "Motion");
        QApplication::processEvents();
        templates = Rows(list);
        SelectRow(list, "Walk");
        QApplication::processEvents();
        if (auto* preview = dialogs.Control<tarvel::TemplatePreview>("UI_TEMPLATE_PREVIEW"))
            frame = preview->GetActiveFrame();
        Keep(dialog, "new-document-saved-template");
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    EXPECT_EQ(templates, (std::vector<std::string>{"Walk"}));
    EXPECT_EQ(frame, 1);
}

// Takes the same road without dialogs: the save goes through the dialog's model, and a standalone
// preview reads the file back after the document has been closed.
TEST(TemplatesWindow, TheFrameShownAtTheSaveIsKeptAndPreviewed)
{
    AppWindowHarness h("kesto_shell_window_tests");
    revozodod::filesupport::File tween(std::u16string(CString::FromUtf8(KESTO_EXAMPLES_DIR "/Tween/Tween.xks").Str()));
    auto* document = dynamic_cast<kestopro::KsDocument*>(h.app.OpenDocument(&tween));
    ASSERT_TRUE(document && document->GetSketchDoc());
    h.Settle();
    CSketchDoc* doc = document->GetSketchDoc();
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view && view->GetDocument() == doc);
    view->SetActiveFrame(4);
    ASSERT_EQ(view->ActiveFrame(), 4) << "the example has five frames or more";

    // No frame is handed to the model. The 4 expected below can only come from the view, which is
    // why the active frame is set first.
    tarvel::model::TemplateSaveIlskDialogModel model(doc);
    model.templateName = CString(u"Walk");
    model.category = CString(u"Motion");
    ASSERT_TRUE(model.ValidateAndApply());
    const fs::path saved = fs::u8path(doc->GetTemplateFilename().ToUtf8());
    // The template keeps the document's own format: a folder-format document gives Walk.xks, any
    // other Walk.ksa.
    EXPECT_EQ(saved.filename(), doc->IsFolderFormat() ? "Walk.xks" : "Walk.ksa");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(doc->GetTemplatePreviewFrame(), 4u);

    // Once the document is closed, the frame has to come from the file on disk. The doc, view and
    // document pointers are not used after this; the path was copied into saved beforehand.
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    h.Settle();

    tarvel::TemplatePreview preview;
    ASSERT_TRUE(preview.PreviewFromDisk(CString::FromUtf8(saved.string())));
    ASSERT_TRUE(preview.GetPreviewedDocument());
    EXPECT_EQ(preview.GetPreviewedDocument()->GetTemplatePreviewFrame(), 4u);
    EXPECT_EQ(preview.GetActiveFrame(), 4);
    preview.Destroy();
}

// Every shipped template publishes from the command line into a movie that
// an independent reader reads whole.
TEST(TemplatesWindow, EveryShippedTemplatePublishesAMovieAnIndependentReaderReads)
{
    const fs::path folder = kestotest::ScratchFolder("templates-publish");
    // Exit status 0 means the Python module can be imported. Without it the templates are still
    // published and counted, and only the reading step is skipped.
    const bool reader = std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0;
    int published = 0;
    // Templates lie one level down, in a folder for each category. A missing root makes the
    // iterator throw, so the test fails instead of passing over nothing.
    for (const fs::path& category : fs::directory_iterator(fs::path(KESTO_PROGRAM).parent_path() / "Common" /
                                                           "Configuration" / "Templates")) {
        if (!fs::is_directory(category))
            continue;
        for (const fs::path& document : fs::directory_iterator(category)) {
            if (document.extension() != ".ksa")
                continue;
            SCOPED_TRACE(document.string());
            const fs::path movie = folder / (document.stem().string() + ".swf");
            // The paths are quoted for the shell because category names such as "Vaylo for
            // Android" contain spaces. publish.txt is overwritten for each template, and as the
            // first failed command ends the test, it then holds the output of the one that failed.
            const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + document.string() +
                                        "' '" + movie.string() + "' > '" + (folder / "publish.txt").string() +
                                        "' 2>&1";
            ASSERT_EQ(std::system(publish.c_str()), 0);
            ASSERT_TRUE(fs::is_regular_file(movie));
            ++published;
            if (!reader)
                continue;
            const fs::path read = folder / "read.txt";
            ASSERT_EQ(std::system(("/usr/bin/python3 '" KESTO_YASWFP_HEADER_SCRIPT "' '" + movie.string() + "' > '" +
                                   read.string() + "'")
                                      .c_str()),
                      0);
            std::ifstream in(read);
            std::string line;
            std::getline(in, line);
            // rfind with position 0 is a starts-with test. FWS marks an uncompressed movie and CWS
            // a zlib-compressed one; any other signature fails.
            EXPECT_EQ(line.rfind("FWS ", 0) == 0 || line.rfind("CWS ", 0) == 0, true) << line;
            EXPECT_EQ(line.find('?'), std::string::npos) << line;
            EXPECT_EQ(line.find('!'), std::string::npos) << line;
        }
    }
    // Counts over all categories, which also catches a loop that found no templates. Adding or
    // removing a shipped template means changing this number.
    EXPECT_EQ(published, 3);
}

// File > New... > ActionScript 3.0 Class, named in the class dialog and
// saved: the file is written without a byte-order mark and with the user's
// usual permissions; a drawing saved beside it with that class as its
// document class compiles and plays it in Test Movie.
TEST(TemplatesWindow, ANewClassIsSavedAsTheCompilerReadsItAndTestMovieRunsIt)
{
    const fs::path folder = kestotest::ScratchFolder("new-class-road");
    // Declared before the harness and therefore destroyed after it.
    kestotest::OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests", true);
    ShownDialogs dialogs;
    bool named = false;
    // A std::function, because the handler has to refer to itself: when the dialog shown has no
    // class name field, it registers itself again for the next one and leaves this one alone.
    std::function<void(QDialog&)> nameIt = [&](QDialog&) {
        auto* field = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_CLASSNAME_EDIT");
        if (!field) {
            dialogs.WhenShown(nameIt);
            return;
        }
        field->UI_UserEditedText(u"Ball");
        named = true;
        dialogs.current->RequestDefault();
    };
    // The General tab, whichever tab an earlier New... was left on.
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", 0);
    // The naming handler is registered before OK is requested, since accepting this dialog is what
    // leads to the class dialog.
    dialogs.WhenShown([&](QDialog&) {
        ASSERT_TRUE(SelectRow(dialogs.Control<ItemTree>("UI_ITEM_TREE"), "ActionScript 3.0 Class"));
        dialogs.WhenShown(nameIt);
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    h.Settle();
    ASSERT_TRUE(named);
    kestopro::BaseDocument* script = h.app.GetActiveDocument();
    ASSERT_TRUE(script && script->IsASDocument());
    const fs::path file = folder / "Ball.as";
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save"}, {file}));
    ASSERT_TRUE(fs::exists(file));
    // Binary, so the bytes are seen exactly as written and can be copied unchanged into the second
    // class file below.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("class Ball"), std::string::npos) << text;
    // rfind with position 0 returns 0 only if the text begins with the three bytes of the UTF-8
    // mark, and npos otherwise.
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask can only be read by setting it, so it is put to 0 and restored at once. With a mask
    // of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    // A drawing beside it, Ball its document class.
    auto* drawing = dynamic_cast<kestopro::KsDocument*>(h.app.CreateNewDocument(0));
    ASSERT_TRUE(drawing && drawing->GetSketchDoc());
    h.Settle();
    CSketchDoc* doc = drawing->GetSketchDoc();
    doc->EnsurePublishProfile();
    doc->WritePublishProfileString(u"Vector", u"DocumentClass", CString(u"Ball"));
    // Prints "document class true" only if the movie's root really is a Ball; with a plain root it
    // would end in "false".
    h.ActiveStage()->GetSketchView()->ActiveLayer()->FindFrame(0)->Actions().SetActionText(
        CString(u"trace(\"document class \" + (this is Ball)); stop();"));
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {folder / "Road.xks"}));
    // The class beside the document, made a movie clip; its other bytes as
    // the editor wrote them.
    std::string clip = text;
    const std::size_t head = clip.find("class Ball");
    ASSERT_NE(head, std::string::npos);
    // "class Ball" is 10 characters long, so this yields "class Ball extends MovieClip". Each
    // later position is searched for only after the previous insertion, because inserting shifts
    // the offsets behind it.
    clip.insert(head + 10, " extends MovieClip");
    const std::size_t opened = clip.find('{');
    ASSERT_NE(opened, std::string::npos);
    clip.insert(opened + 1, " import kesto.display.MovieClip;");
    const std::size_t body = clip.find("// constructor code");
    ASSERT_NE(body, std::string::npos);
    // Inserted in front of the comment marker; placed after it on the same line, the trace would
    // be part of the comment and never run.
    clip.insert(body, "trace(\"ball made\"); ");
    // Taken from the document's actual path instead of the folder given to Save As, because the
    // two need not be the same directory.
    const fs::path besideDocument = fs::path(CString(doc->GetPathName()).ToUtf8()).parent_path() / "Ball.as";
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before Test Movie compiles it.
    std::ofstream(besideDocument, std::ios::binary) << clip;
    ASSERT_TRUE(h.Choose({"Control", "Test Movie", "Test"}));
    // Waits for the frame script's line, which comes after the constructor's, so both should have
    // arrived when it ends. Running out of rounds is no failure in itself; the counts below report
    // it.
    for (int i = 0; i < 30 && output.Count("document class true") == 0; ++i)
        h.SettleUntil([&] { return output.Count("document class true") > 0; });
    std::string all;
    for (const std::string& line : output.lines)
        all += line + "\n";
    EXPECT_EQ(output.Count("ball made"), 1u) << all;
    // The streamed details are built only when the check fails. The errors panel may not exist,
    // hence the test of Get() before its text is used.
    EXPECT_EQ(output.Count("document class true"), 1u)
        << all << CString(h.window->GetStatusLine().c_str()).ToUtf8() << " active "
        << CString(h.app.GetActiveDocument()->GetTitle().c_str()).ToUtf8() << " errors "
        << (kestoauth::ErrorsPanelController::Get()
                ? CString(kestoauth::ErrorsPanelController::Get()->BuildErrorsText(true, false, nullptr).c_str()).ToUtf8()
                : std::string());
    EXPECT_EQ(all.find("1310"), std::string::npos) << all;
}

} // namespace templateswindow
} // namespace
