// The swap dialogs over a stage: the row shown first, OK swapping the
// chosen item in as one step, Cancel changing nothing, Duplicate making
// its copy only on OK, and no choice keeping the dialog open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDocLibrary.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "DialogTestSupport.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Dialogs/tests/SwapDialogRows.h"
#include "Dialogs/SwapLibraryItemModels.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ImportExport/tests/PngFixtures.h"
#include "revozodod/UTF.h"
#include "Library/LibraryFolder.h"
#include "Dialogs/SketchControllerSwap.h"
#include "Dialogs/SwapLibraryItemModels.h"
#include "AppFramework/SketchDocModel.h"

namespace {

using namespace nubraui::controls;
using namespace sketchviewtest;

// A stage with the symbols "Ball" and "Cube", the ball's instance selected.
struct SwapDialogStage {
    // Members are built in this order: the layer and frame come out of this document, and the
    // constructor body then uses them all. Destruction runs backwards, so the view goes before the
    // document it shows.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CDocumentPage* ball = nullptr;
    CDocumentPage* cube = nullptr;
    CPicSymbol* instance = nullptr;
    SwapDialogStage()
    {
        // The dialogs' library tree, made as in the application.
        tarvel::controls::DialogLibraryItemTree::Install();
        // The layer and the view's page are set up before the first Convert, which draws into this
        // layer's frame and converts through the view.
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        ball = Convert(u"Ball", SRECT{0, 400, 0, 400});
        // Read between the two conversions: at this point the frame's first child can only come
        // from Ball. The result may be null, so the tests assert it before using it.
        instance = frame->GetFirstChild() ? frame->GetFirstChild()->GetCPicSymbolPtr() : nullptr;
        cube = Convert(u"Cube", SRECT{600, 900, 0, 300});
        view.DeselectAll();
        if (instance)
            instance->Select(true, true);
    }
    // Some tests leave the view on Cube's page. It is put back on the scene here because a
    // destructor body runs before the members are destroyed, while the document and both symbols
    // still exist.
    ~SwapDialogStage() { view.SetPage(&d.scene); }
    // Draws a filled rectangle into a new shape at the end of the frame, selects it alone and
    // converts that selection to a symbol called `label`. Returns the new symbol's page, not the
    // instance left on the stage.
    CDocumentPage* Convert(const char16_t* label, const SRECT& bounds)
    {
        // Conversion works on the selection, so whatever an earlier call left selected would end
        // up inside the new symbol.
        view.DeselectAll();
        auto* box = new CPicShape(false);
        frame->AddChild(box, CPicObj::kLast);
        AddFilledRect(box, bounds, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        CString name(label);
        return view.DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr);
    }
    // Looks the name up in the library itself, so a copy that is only listed in an open dialog
    // does not count as made.
    bool Named(const char16_t* name) { return LibraryOf(d.doc).LibraryGetHandle(CString(name), 15, nullptr) != nullptr; }
};

// The item the dialog's preview shows. Null means either that the window has no such preview or
// that the preview holds nothing.
CLibraryItem* SwapDialogPreviewed(UI_Dialog& window)
{
    auto* preview = dynamic_cast<tarvel::custom_controls::LibraryItemPreviewView*>(FindViewByID(window, "UI_PREVIEW"));
    return preview ? preview->GetItem() : nullptr;
}

// The swap functions: a symbol may take the instance's place unless it is
// the timeline being edited; a refused swap changes nothing; a copy still
// to make is made in its source's folder and swapped in.
TEST(SwapFunctions, TheEditedSymbolIsNeverSwappedIn)
{
    SwapDialogStage s;
    ASSERT_NE(nullptr, s.instance);
    // The model is given the instance directly, so the swap functions run here without a dialog or
    // a selection.
    tarvel::model::SwapSymbolModel model(&s.view, {s.instance});
    model.Choose(nullptr);
    EXPECT_FALSE(tarvel::sketch_controller::SubstitutionIsSafe(&s.view, &model)) << "nothing chosen";
    model.Choose(model.RowNamed(u"Ball"));
    EXPECT_TRUE(tarvel::sketch_controller::SubstitutionIsSafe(&s.view, &model)) << "what it shows";
    model.Choose(model.RowNamed(u"Cube"));
    EXPECT_TRUE(tarvel::sketch_controller::SubstitutionIsSafe(&s.view, &model));
    EXPECT_FALSE(tarvel::sketch_controller::SubstitutionIsSafe(nullptr, &model));
    // Editing Cube: Cube is refused and the instance keeps Ball.
    s.view.SetPage(s.cube);
    // Cube is still the choice from above. Only the page in the view has changed, and that alone
    // turns the answer from true to false.
    EXPECT_FALSE(tarvel::sketch_controller::SubstitutionIsSafe(&s.view, &model));
    EXPECT_FALSE(tarvel::sketch_controller::SwapSymbolInstance(&s.view, &model));
    EXPECT_EQ(s.instance->GetLibraryPage(), s.ball);
    s.view.SetPage(&s.d.scene);
    // The same model and choice that were just refused go through once the stage is shown again,
    // so a refusal leaves the model usable.
    EXPECT_TRUE(tarvel::sketch_controller::SwapSymbolInstance(&s.view, &model));
    EXPECT_EQ(s.instance->GetLibraryPage(), s.cube);
    // A copy of Ball, made and swapped in.
    model.Choose(model.RowNamed(u"Ball"));
    // Stands in for the Duplicate button: a candidate with Ball as its source, the copy's name,
    // and the flag that the copy is still to be made.
    model.m_candidates.push_back(std::make_unique<tarvel::model::SwapCandidate>(s.ball, CString(u"Ball copy"), true));
    // The model's list owns the candidate and Choose gets the bare pointer, so the candidate has
    // to stay in the list while it is chosen.
    model.Choose(model.m_candidates.back().get());
    // Makes the copy and updates the chosen candidate in place: its pending flag is cleared and
    // its item becomes the new page instead of Ball. The swap below relies on that.
    tarvel::sketch_controller::DuplicateSymbols(&model);
    ASSERT_FALSE(model.Chosen()->pendingCopy);
    auto* copy = dynamic_cast<CDocumentPage*>(model.Chosen()->item);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, s.ball);
    EXPECT_EQ(copy->GetParentID(), s.ball->GetParentID());
    EXPECT_TRUE(s.Named(u"Ball copy"));
    EXPECT_TRUE(tarvel::sketch_controller::SwapSymbolInstance(&s.view, &model));
    EXPECT_EQ(s.instance->GetLibraryPage(), copy);
}

TEST(SwapSymbolDialog, ShowsTheInstancesSymbolAndSwapsOnlyOnOk)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    // Each ending gets a fresh stage, so the swap made by OK cannot affect what Cancel is checked
    // against.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        SwapDialogStage s;
        ASSERT_NE(nullptr, s.instance);
        std::u16string shown;
        CLibraryItem* previewed = nullptr;
        // Both start as the opposite of what is expected, so a script that never gets as far as
        // reading the buttons fails the checks below.
        bool duplicateShown = false, browseShown = true;
        std::u16string dotted;
        // The script runs while the dialog call below is under way. It stores what it sees in the
        // locals captured by reference, and the checks follow once the dialog has closed. A failed
        // ASSERT inside it leaves only the script, not the test.
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            // The selected row and the marked row are both read before Cube is clicked, so they
            // show what the dialog opened with.
            shown = swapdialogtest::Selected(window);
            if (auto* marked = swapdialogtest::Tree(window)->GetSavedSelectionRow())
                dotted = swapdialogtest::Tree(window)->GetCellString(marked, 0);
            auto* duplicate = FindViewByID(window, "UI_DUPLICATE");
            duplicateShown = duplicate && duplicate->IsVisible() && duplicate->IsEnabled();
            auto* browse = FindViewByID(window, "UI_BROWSE");
            browseShown = browse && browse->IsVisible();
            ASSERT_TRUE(swapdialogtest::Click(window, u"Cube"));
            previewed = SwapDialogPreviewed(window);
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        // Taken before the dialog opens: after Cancel the undo text must still equal this, which
        // shows that no step was recorded.
        const std::string before = UndoText(s.view);
        // The dialog returns 1 when OK closed it and 2 when Cancel did.
        EXPECT_EQ(ok ? 1 : 2, tarvel::dialogs::DoSwapSymbolIlskDialog(&s.view, s.view.GetSelectedObjects(), false));
        EXPECT_EQ(1, run.Runs());
        EXPECT_EQ(u"Ball", shown);
        EXPECT_EQ(u"Ball", dotted) << "the dot on the instance's symbol";
        EXPECT_EQ(s.cube, previewed);
        EXPECT_TRUE(duplicateShown);
        EXPECT_FALSE(browseShown);
        EXPECT_EQ(ok ? s.cube : s.ball, s.instance->GetLibraryPage());
        EXPECT_EQ(ok ? "on Undo Swap Symbol" : before, UndoText(s.view));
    }
}

TEST(SwapSymbolDialog, DuplicateMakesItsCopyOnlyWhenOkSwaps)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char* name;
        const char16_t* typed;
        bool ok;
        // Refers to the row "Ball 2" in the open dialog. In the Cancel case the row is there
        // although the library never gets the symbol, which is why listing and making are checked
        // separately.
        bool copyListed;  // the list gained the copy
        bool copyMade;
    } cases[] = {
        {"new name, OK", u"Ball 2", true, true, true},
        {"new name, Cancel", u"Ball 2", false, true, false},
        {"prompt cancelled", u"", true, false, false},
        {"a name the folder has", u"Cube", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwapDialogStage s;
        ASSERT_NE(nullptr, s.instance);
        // Answers the name prompt with the case's text. The lambda refers to this pass's `c`, so
        // the earlier prompt is put back right after the dialog.
        auto previous = CSketchView::SetSymbolNamePrompt([&](const TVectorOfLibraryItems&, const TLibraryItemID&, const CString&) { return CString(c.typed); });
        bool listed = false;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* duplicate = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_DUPLICATE"));
            ASSERT_NE(duplicate, nullptr);
            duplicate->Click();
            // Read straight after the click and before OK or Cancel, while the copy can be no more
            // than a row in the list.
            listed = swapdialogtest::Row(window, u"Ball 2") >= 0;
            if (c.ok)
                window.RequestDefault();
            // Ends the run for the Cancel case, and for an OK that left the dialog open.
            if (!window.IsClosed())
                window.RequestCancel();
        });
        tarvel::dialogs::DoSwapSymbolIlskDialog(&s.view, s.view.GetSelectedObjects(), false);
        CSketchView::SetSymbolNamePrompt(previous);
        EXPECT_EQ(c.copyListed, listed);
        EXPECT_EQ(c.copyMade, s.Named(u"Ball 2"));
        CDocumentPage* shown = s.instance->GetLibraryPage();
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(c.copyMade ? "Ball 2" : "Ball", shown->GetName().ToUtf8());
        if (c.copyMade) {
            EXPECT_EQ(s.ball->GetParentID(), shown->GetParentID());
            // One step: the copy and the swap go back together.
            s.view.HandleEditUndo();
            // A single undo has to bring back Ball and also remove "Ball 2" from the library. With
            // two steps, one of these checks would fail.
            EXPECT_EQ(s.ball, s.instance->GetLibraryPage());
            EXPECT_FALSE(s.Named(u"Ball 2"));
        }
    }
}

// While Cube is edited: a folder, Cube itself, a symbol holding Cube and a
// copy of either keep the dialog open and change nothing; Duplicate is
// enabled on a symbol only; another symbol swaps in.
TEST(SwapSymbolDialog, TheEditedSymbolItsHolderAndTheirCopiesAreRefused)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char* name;
        const char16_t* row;
        const char16_t* copy;  // typed for Duplicate; null: no Duplicate
        bool duplicateEnabled;
        bool closes;
        const char* shows;
    } cases[] = {
        {"a folder", u"Parts", nullptr, false, false, "Ball"},
        {"the edited symbol", u"Cube", nullptr, true, false, "Ball"},
        {"a symbol holding it", u"Holder", nullptr, true, false, "Ball"},
        {"a copy of the edited symbol", u"Cube", u"Cube 2", true, false, "Ball"},
        {"a copy of its holder", u"Holder", u"Holder 2", true, false, "Ball"},
        {"another symbol", u"Free", nullptr, true, true, "Free"},
        {"a copy of another symbol", u"Free", u"Free 2", true, true, "Free 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwapDialogStage s;
        ASSERT_NE(nullptr, s.instance);
        // Free neither is Cube nor holds it, so it is the one symbol here that may be swapped in
        // while Cube is edited.
        s.Convert(u"Free", SRECT{1000, 1200, 0, 200});
        // Holder holds the instance of Cube on the stage.
        s.view.DeselectAll();
        // Finds Cube's instance by the page it shows, not by its place in the frame, since Ball
        // and Free have instances there too.
        for (CPicObj* child = s.frame->GetFirstChild(); child; child = child->GetNext())
            if (CPicSymbol* symbol = child->GetCPicSymbolPtr(); symbol && symbol->GetLibraryPage() == s.cube)
                symbol->Select(true, true);
        CString holder(u"Holder");
        // Wraps the selected instance, so Holder contains Cube. Placing Cube or Holder inside Cube
        // would make the symbol contain itself, hence the refusals in the table.
        ASSERT_NE(nullptr, s.view.DoConvertToSymbol(0, holder, 0, kNoParentID, false, nullptr));
        ASSERT_NE(nullptr, LibraryOf(s.d.doc).GetLibraryController()->MakeFolderXKS(CString(u"Parts")));
        // Comes after all the conversions, which need the stage and its selection in the view.
        // From here on Cube is the timeline being edited.
        s.view.SetPage(s.cube);
        auto previous = CSketchView::SetSymbolNamePrompt(
            [&](const TVectorOfLibraryItems&, const TLibraryItemID&, const CString&) { return CString(c.copy); });
        // Started as the opposite of the expected values, so a script that stops early cannot pass
        // by accident.
        bool enabled = !c.duplicateEnabled, closed = !c.closes;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            ASSERT_TRUE(swapdialogtest::Click(window, c.row));
            auto* duplicate = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_DUPLICATE"));
            ASSERT_NE(duplicate, nullptr);
            enabled = duplicate->IsEnabled();
            if (c.copy)
                duplicate->Click();
            window.RequestDefault();
            // Read right after OK: a refused choice leaves the window open. The script then
            // cancels, so the dialog call can return.
            closed = window.IsClosed();
            if (!closed)
                window.RequestCancel();
        });
        // The instance is passed by hand because the view now shows Cube's page, not the stage the
        // instance lies on.
        tarvel::dialogs::DoSwapSymbolIlskDialog(&s.view, {s.instance}, false);
        CSketchView::SetSymbolNamePrompt(previous);
        EXPECT_EQ(c.duplicateEnabled, enabled);
        EXPECT_EQ(c.closes, closed);
        ASSERT_NE(nullptr, s.instance->GetLibraryPage());
        EXPECT_EQ(c.shows, s.instance->GetLibraryPage()->GetName().ToUtf8());
        // "Free 2" is not in this list because its case does make the copy. The two refused names
        // must be absent after every case, so a refusal must come before the copy is made.
        for (const char16_t* copy : {u"Cube 2", u"Holder 2"})
            EXPECT_FALSE(s.Named(copy)) << "no copy made";
    }
}

// Makes a bitmap item without picture data, registers it with the document's media and, when the
// library has a controller, lists it there. The item is returned either way.
CMediaBits* SwapDialogBitmapItem(CSketchDoc& doc, const char16_t* name)
{
    auto* item = new CMediaBits;
    item->SetLabel(name);
    item->Create(ModelOf(&doc), false);
    MediaDocument::AddMedia(ModelOf(&doc), item, nullptr);
    if (CLibraryController* controller = LibraryOf(doc).GetLibraryController())
        controller->Add(item);
    return item;
}

// A stage whose selected bitmap instance shows "photo.png"; "other.png"
// lies in the folder "Pictures".
struct SwapBitmapStage : SwapDialogStage {
    // The base stage is complete before these members are built, so its document can already take
    // media.
    CMediaBits* photo = SwapDialogBitmapItem(d.doc, u"photo.png");
    CMediaBits* other = SwapDialogBitmapItem(d.doc, u"other.png");
    CPicBitmap* bitmap = new CPicBitmap;
    SwapBitmapStage()
    {
        if (CLibraryController* controller = LibraryOf(d.doc).GetLibraryController()) {
            CLibraryItem* folder = controller->MakeFolderXKS(CString(u"Pictures"));
            if (folder)
                other->SetParentID(folder->GetID());
        }
        bitmap->SetBits(photo);
        frame->AddChild(bitmap, CPicObj::kLast);
        // The base constructor left Ball's instance selected. Clearing that first makes the bitmap
        // the only object the dialog is given.
        view.DeselectAll();
        bitmap->Select(true, true);
    }
};

TEST(SwapBitmapDialog, FoldersOpenOnADoubleClickAndABitmapDoubleClickedSwaps)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SwapBitmapStage s;
    bool hiddenInFolder = false, shownOpened = false, duplicateShown = true, browseShown = false;
    std::u16string shown;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        shown = swapdialogtest::Selected(window);
        // Row gives -1 for a row that is not shown, so this holds only when the folder is listed
        // and the file inside it is not.
        hiddenInFolder = swapdialogtest::Row(window, u"Pictures") >= 0 && swapdialogtest::Row(window, u"other.png") < 0;
        ASSERT_TRUE(swapdialogtest::Click(window, u"Pictures", 2));
        // Covers both presence and order: with Pictures at row 0 and other.png at row 1, 1 > 0
        // holds, while a file still hidden gives -1 > 0, which fails.
        shownOpened = swapdialogtest::Row(window, u"other.png") > swapdialogtest::Row(window, u"Pictures");
        auto* duplicate = FindViewByID(window, "UI_DUPLICATE");
        duplicateShown = duplicate && duplicate->IsVisible();
        auto* browse = FindViewByID(window, "UI_BROWSE");
        browseShown = browse && browse->IsVisible();
        ASSERT_TRUE(swapdialogtest::Click(window, u"other.png", 2));
        // The double click is expected to have closed the window, as OK would. This only keeps a
        // failing run from waiting, and the result then differs from the 1 expected below.
        if (!window.IsClosed())
            window.RequestCancel();
    });
    EXPECT_EQ(1, tarvel::dialogs::DoSwapBitmapIlskDialog(&s.view, s.view.GetSelectedObjects()));
    EXPECT_EQ(u"photo.png", shown);
    EXPECT_TRUE(hiddenInFolder);
    EXPECT_TRUE(shownOpened);
    EXPECT_FALSE(duplicateShown);
    EXPECT_TRUE(browseShown);
    EXPECT_EQ(s.other, s.bitmap->GetHeldBits());
    EXPECT_EQ("on Undo Swap Symbol", UndoText(s.view));
}

TEST(SwapBitmapDialog, NoChoiceStaysOpenAndAFolderChosenClosesWithoutASwap)
{
    SwapBitmapStage s;
    tarvel::model::SwapBitmapModel model(&s.view, s.view.GetSelectedObjects());
    ASSERT_NE(nullptr, model.Chosen());
    EXPECT_EQ(s.photo, model.Chosen()->item) << "the instance's bitmap is chosen first";
    model.Choose(nullptr);
    // False is the answer that keeps the dialog open; with nothing chosen there is nothing to
    // apply.
    EXPECT_FALSE(model.ValidateAndApply());
    model.Choose(model.RowNamed(CString(u"Pictures")));
    ASSERT_NE(nullptr, model.Chosen());
    // True means the dialog may close, not that a swap took place: for a folder the bitmap keeps
    // its bits, as the next check shows.
    EXPECT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(s.photo, s.bitmap->GetHeldBits());
    // The same model is used a third time, so neither the refusal nor the folder prevents a later
    // swap.
    model.Choose(model.RowNamed(CString(u"other.png")));
    EXPECT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(s.other, s.bitmap->GetHeldBits());
}

// Browse imports the chosen file into the library at once and swaps to it;
// a cancelled file dialog or a file that imports nothing keeps the dialog
// open with its choice.
TEST(SwapBitmapDialog, BrowseImportsTheChosenFileAndSwapsToIt)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-swap-browse-test";
    std::filesystem::create_directories(folder);
    {
        // Four zero pixels fill the 2 by 2 image; only its import matters here, not how it looks.
        const uint32_t pixels[4] = {};
        const std::vector<uint8_t> png = pngfixture::Encode(pixels, 2, 2, 8);
        ASSERT_FALSE(png.empty());
        // The stream is a temporary, closed at the end of the statement, so the whole file is on
        // disk before Browse reads it.
        std::ofstream(folder / "fresh.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::ofstream(folder / "notes.txt") << "no image";
    }
    struct Case {
        const char* name;
        const char* file;  // null: the file dialog is cancelled
        bool closes;
    } cases[] = {
        {"a PNG", "fresh.png", true},
        {"cancelled", nullptr, false},
        {"a file that imports nothing", "notes.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwapBitmapStage s;
        std::u16string title, startedIn;
        // Answers the file dialog without showing one and notes the title and start folder it was
        // asked for. It refers to this pass's locals, so the earlier backend is restored before
        // they go.
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
                title = request.title;
                startedIn = request.initialFolder;
                nubraui::dialogs::FileDialogResult result;
                // For a cancelled dialog the result is returned just as constructed, with no path
                // in it.
                if (c.file) {
                    result.chosen = true;
                    result.paths = {revozodod::utility::UTF8to16((folder / c.file).string())};
                }
                return result;
            });
        bool closed = false;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* browse = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_BROWSE"));
            ASSERT_NE(browse, nullptr);
            browse->Click();
            // Read directly after the click, with no OK requested: a successful import has to
            // close the dialog by itself.
            closed = window.IsClosed();
            if (!closed)
                window.RequestCancel();
        });
        tarvel::dialogs::DoSwapBitmapIlskDialog(&s.view, s.view.GetSelectedObjects());
        nubraui::dialogs::SetFileDialogBackend(previous);
        EXPECT_EQ(u"Import Bitmap", title);
        // The order of the cases matters. The first picks fresh.png, and the later two must then
        // start in its folder, even though each has a new stage and the second picks nothing. The
        // first has no earlier pick to compare with.
        if (&c != &cases[0]) {
            EXPECT_EQ(revozodod::utility::UTF8to16(folder.string()), startedIn) << "where the last file came from";
        }
        EXPECT_EQ(c.closes, closed);
        CMediaBits* shows = s.bitmap->GetHeldBits();
        ASSERT_NE(nullptr, shows);
        EXPECT_EQ(c.closes ? "fresh.png" : "photo.png", shows->GetLabel().ToUtf8());
        std::vector<CLibraryItem*> media;
        LibraryOf(s.d.doc).BuildLibraryItemList(media, 4);
        // The stage starts with photo.png and other.png, so an import makes 3 and a failed or
        // cancelled Browse leaves 2. The bitmap that was replaced stays in the library.
        EXPECT_EQ(c.closes ? 3u : 2u, media.size()) << "the import stays in the library";
        EXPECT_TRUE(s.bitmap->IsSelected());
    }
    std::filesystem::remove_all(folder);
}

} // namespace
