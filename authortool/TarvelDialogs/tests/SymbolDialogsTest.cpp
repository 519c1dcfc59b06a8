// The symbol dialogs over a stage: what Create New Symbol and Convert to
// Symbol propose, the names OK refuses, what OK and Cancel leave in the
// library and on the stage, a test's answer taking the window's place, and
// the name prompt of a copy.
#include <gtest/gtest.h>

#include <malloc.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "History/TransactionDescriptor.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "SketchView/SymbolDialogs.h"
#include "SketchView/SymbolEditing.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "AppFramework/MediaDocument.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "Dialogs/SketchControllerLinkage.h"
#include "Dialogs/MoveToFolderDialog.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "TarvelDialogs/SymbolNameIlskDialog.h"
#include "TarvelDialogs/SymbolPropertiesApply.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"

namespace {

using namespace nubraui::controls;
using namespace sketchviewtest;
using tarvel::model::SymbolPropertiesModel;

// The application with the shipped layouts.
struct DialogApp {
    kestopro::App app;
    // The resource manager reads the layouts from the source tree, and it has to be in place
    // before a dialog is opened. SymbolStage holds this struct as its first member, so the
    // application is built before the document and the view and destroyed after them.
    DialogApp() { app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR)); }
};

using ScriptedRuns = dialogtest::LayoutRuns;

// A stage with a red box selected and the symbols "Symbol 1" and
// "symbol 2" in the library root.
// While one lives, memory freed is filled with a pattern: what reads an
// object after its deletion (an undo record of it, say) fails at once
// instead of by chance.
struct FreedMemoryPoisoned {
    // With glibc, a nonzero M_PERTURB makes free() fill the released bytes with the low byte of
    // the value, here 0xA5, and malloc() fill new blocks with its complement, 0x5A. A pointer read
    // out of a deleted object is then 0xA5A5A5A5A5A5A5A5, which faults when it is followed on a
    // 64-bit machine.
    FreedMemoryPoisoned() { mallopt(M_PERTURB, 0xA5); }
    // The setting belongs to the whole process and not to this object. Going back to 0 turns the
    // filling off even if another instance is still alive, so the instances must not be nested.
    ~FreedMemoryPoisoned() { mallopt(M_PERTURB, 0); }
    // A copy would switch the filling off when it is destroyed, while the first object still
    // counts on it.
    FreedMemoryPoisoned(const FreedMemoryPoisoned&) = delete;
    FreedMemoryPoisoned& operator=(const FreedMemoryPoisoned&) = delete;
};

// A file dialog that chooses `path` every time.
nubraui::dialogs::FileDialogBackend Choosing(const std::string& path)
{
    // The path is captured by value, because the backend is kept and called long after the
    // argument is gone. The kind of dialog and the request are ignored, so the same answer is
    // given to an open and to a save.
    return [path](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
        nubraui::dialogs::FileDialogResult result;
        result.chosen = true;
        result.paths = {CString::FromUtf8(path).Str()};
        return result;
    };
}

// The initialisers depend on the order of the members: `layer` is made from `d` and `frame` from
// `layer`, so they must stay below it. Destruction runs the other way round, so the view goes
// before the document it shows, and the application goes last.
struct SymbolStage {
    DialogApp app;
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CPicShape* box = nullptr;
    SymbolStage()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        // The symbols are made without a dialog, so a test starts with no window shown and no hook
        // used. The second name is in lower case on purpose of the checks below: a comparison that
        // looked at case would take "Symbol 2" for a free name.
        for (const char16_t* name : {u"Symbol 1", u"symbol 2"}) {
            CString taken(name);
            view.CreateNewSymbolNoDialog(0, taken, 0, kNoParentID);
        }
        // The rectangle's order is xmin, xmax, ymin, ymax, so the box runs from 100 to 301 across
        // and from 40 to 90 down. Its bottom right corner, 301 and 90, is what the conversion test
        // looks for in the instance's matrix. The box is left selected because the convert command
        // works on the selection.
        box = AddDrawingBox(frame, SRECT{100, 301, 40, 90});
        box->Select(true, true);
        // The preferences are reached through static calls and outlive the stage, and OK in these
        // dialogs writes to them. Putting both back to 0 keeps one test's type and point from
        // becoming the next one's defaults. A test that wants other defaults must write them after
        // it has built its stage.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"CreateNewSymbolDefaultType", 0);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Default Registration Point", 0);
    }
    // A test may have left the view on a symbol's page. The view is put back on the stage's scene
    // while the document still exists, since the members are destroyed only after this body has
    // run.
    ~SymbolStage() { view.SetPage(&d.scene); }
    // The selected box as the movie clip "Box", its instance on the stage.
    CDocumentPage* ConvertBox()
    {
        CString name(u"Box");
        // This converts without a dialog and needs the box still selected, as the constructor left
        // it.
        return view.DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr);
    }
    // The match is exact, case included, and the first page with the name is returned. The parent
    // folder is not looked at, so a symbol that Undo has moved to the trash is still found; tests
    // that care compare the parent with kTrashFolderID themselves.
    CDocumentPage* Named(const char* name)
    {
        for (CDocumentPage* page = d.doc.GetFirstSymbol(); page; page = page->GetNextPage())
            if (page->GetName().ToUtf8() == name)
                return page;
        return nullptr;
    }
    // Symbols in the trash are counted too, so the number does not go down after an Undo. The
    // tests compare it with a count taken just before the action.
    int SymbolCount()
    {
        int n = 0;
        for (CDocumentPage* page = d.doc.GetFirstSymbol(); page; page = page->GetNextPage())
            ++n;
        return n;
    }
};

// The model takes its defaults from the preferences when it is built, so they are written after
// the stage, which sets them to 0, and before the model. Row 1 of the type list is the button.
// "Symbol 1" and "symbol 2" take the numbers 1 and 2 when case is ignored, which leaves "Symbol
// 3".
TEST(SymbolPropertiesModel, ANewSymbolTakesAFreeNameAndTheLastTypeAndPointUsed)
{
    SymbolStage s;
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"CreateNewSymbolDefaultType", 1);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Default Registration Point", 8);
    SymbolPropertiesModel create(&s.view, SymbolPropertiesModel::kCreate, kNoParentID);
    EXPECT_EQ(create.pendingName.ToUtf8(), "Symbol 3") << "the next name no sibling has, case aside";
    EXPECT_EQ(create.typeIndex, SymbolPropertiesModel::kButtonIndex);
    EXPECT_EQ(create.registrationPoint, 8);
    EXPECT_FALSE(create.showRegistration);
    // A conversion has a selection to place the registration point against, so this mode shows the
    // grid that the create mode hides.
    SymbolPropertiesModel convert(&s.view, SymbolPropertiesModel::kConvert, kNoParentID);
    EXPECT_TRUE(convert.showRegistration);
    // The page kinds of the type list's rows, and back.
    for (const auto& [index, kind] : {std::pair{0, 2}, std::pair{1, 1}, std::pair{2, 0}, std::pair{3, 3}}) {
        // The rows and the page kinds run in different orders. The rows are movie clip, button,
        // graphic, and the kinds are graphic 0, button 1, movie clip 2, so row 0 gives kind 2 and
        // row 2 gives kind 0, while 1 and 3 map to themselves. Code that mixes the two up turns
        // clips into graphics.
        convert.typeIndex = index;
        EXPECT_EQ(convert.GetSymbolType(), kind);
        EXPECT_EQ(SymbolPropertiesModel::TypeIndexOfKind(kind), index);
    }
    convert.typeIndex = -1;
    EXPECT_EQ(convert.GetSymbolType(), 0) << "never set: a graphic";
}

TEST(SymbolPropertiesModel, OkRefusesATakenOrEmptyNameAndOtherwiseMakesTheSymbol)
{
    // An empty name is refused with the same message as a taken one. A slash does not refuse the
    // name: it is stored as a dash, so "a/b" becomes "a-b" and the symbol is made.
    struct Case {
        const char16_t* name;
        bool accepted;
        const char* stored;
    } cases[] = {
        {u"SYMBOL 1", false, ""}, {u"", false, ""}, {u"a/b", true, "a-b"}, {u"Ball", true, "Ball"},
    };
    for (const Case& c : cases) {
        // Each case gets its own stage, so a symbol made by one case cannot take a name from the
        // next.
        SymbolStage s;
        SCOPED_TRACE(CString(c.name).ToUtf8());
        // The driver stands in for the message boxes and keeps the text of each in `seen`, so a
        // refusal neither waits for a click nor goes unnoticed.
        alerttest::BoxDriver boxes;
        SymbolPropertiesModel model(&s.view, SymbolPropertiesModel::kConvert, kNoParentID);
        model.pendingName = CString(c.name);
        model.typeIndex = SymbolPropertiesModel::kMovieClipIndex;
        model.registrationPoint = 5;
        const int before = s.SymbolCount();
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(boxes.seen.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_NE(boxes.seen[0].text.find(u"is already taken"), std::u16string::npos);
            // A refusal must leave nothing half made: the library has as many symbols as before
            // and the model has no page to hand on.
            EXPECT_EQ(s.SymbolCount(), before);
            EXPECT_EQ(model.GetPage(), nullptr);
            continue;
        }
        ASSERT_NE(model.GetPage(), nullptr);
        EXPECT_EQ(model.GetPage()->GetName().ToUtf8(), c.stored);
        EXPECT_EQ(model.GetPage()->GetSymbolType(), CDocumentPage::kMovieClip);
        EXPECT_EQ(model.GetPage()->GetCenter(), 5);
        // Exactly one symbol more shows that the conversion did not also leave a spare page
        // behind.
        EXPECT_EQ(s.SymbolCount(), before + 1);
        // What OK used is what the next dialog offers.
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"CreateNewSymbolDefaultType", -1), 0);
        // The point went from the stage's 0 to 5, so this value can only come from OK. The type is
        // kept as a row of the list, 0 for a movie clip, and not as the page kind, which would be
        // 2. The fallback of -1 keeps a missing entry from passing as a stored value.
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Default Registration Point", -1), 5);
    }
}

// Convert to Symbol through the dialog's controls: the typed name, Movie
// Clip and the bottom right point give a clip instance where the
// selection's corner was; Cancel records nothing and changes nothing.
TEST(SymbolPropertiesDialog, ConvertTakesTheTypedNameTypeAndPointAndCancelChangesNothing)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        SymbolStage s;
        // This puts the dialogs behind the view's commands by way of hooks that are not part of
        // the stage. The two calls with nullptr after the command take them out again, so a later
        // test does not open a window it has no script for.
        tarvel::dialogs::InstallSymbolDialogs();
        // The stage's own set-up may already have given the menu an undo text, so Cancel is
        // compared with the text read here and not with an empty history.
        const std::string undoBefore = UndoText(s.view);
        std::string title;
        bool gridShown = false;
        // The script runs inside the command below, at the point where the window would wait for
        // the user. The command returns after the script has closed the window, and `runs` then
        // tells how many windows were opened.
        ScriptedRuns run([&](UI_Dialog& window) {
            title = CString(window.UI_GetTitle()).ToUtf8();
            auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_NAME"));
            ASSERT_NE(name, nullptr);
            // The proposal is read before the name is typed over, because the edit replaces it.
            EXPECT_EQ(CString(name->GetText()).ToUtf8(), "Symbol 3");
            // The edit goes in the way a user's typing does and not by setting the text, so the
            // control's own notification carries the name to the model.
            name->UI_UserEditedText(u"Wheel");
            auto* types = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_SYMBOL_TYPES"));
            ASSERT_NE(types, nullptr);
            // The list offers three types, although the model also knows a row 3 with a kind of
            // its own.
            EXPECT_EQ(types->GetItems().size(), 3u);
            types->UI_UserChangedValue(SymbolPropertiesModel::kMovieClipIndex);
            auto* grid = dynamic_cast<tarvel::UI_RegistrationControl_Kesto*>(FindViewByID(window, "UI_GRID_CONTROL"));
            ASSERT_NE(grid, nullptr);
            gridShown = grid->IsVisible();
            // A press and release on the bottom right cell.
            for (const int action : {nubraui::ui::MouseEvent::kPress, nubraui::ui::MouseEvent::kRelease})
                grid->UI_DoMouseEvent(grid, nubraui::ui::MouseEvent(action, 1, 1, nubraui::ui::PointF{20, 20}, 0));
            // The cells are numbered from 0, and the last one, 8, is the bottom right of the three
            // by three grid. The value is read after the release, once the whole click has been
            // handled.
            EXPECT_EQ(grid->GetValue(), 8);
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        // The command opens the dialog, and with OK it also replaces the selection by an instance.
        // Calling the dialog alone would not test the stage.
        s.view.OnConvertToSymbol();
        tarvel::dialogs::SetCreateSymbolDialog(nullptr);
        CSketchView::SetSymbolNamePrompt(nullptr);
        EXPECT_EQ(run.runs, 1);
        EXPECT_EQ(title, "Convert to Symbol");
        EXPECT_TRUE(gridShown);
        if (!ok) {
            EXPECT_EQ(s.Named("Wheel"), nullptr);
            EXPECT_EQ(UndoText(s.view), undoBefore);
            // The pointer itself is compared: Cancel must leave the same box as the frame's first
            // object, and not an equal one that was made again.
            EXPECT_EQ(s.frame->GetFirstChild(), static_cast<CPicObj*>(s.box));
            continue;
        }
        CDocumentPage* wheel = s.Named("Wheel");
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->GetSymbolType(), CDocumentPage::kMovieClip);
        CPicObj* placed = s.frame->GetFirstChild();
        ASSERT_NE(placed, nullptr);
        // The box moved into the symbol, so the instance has to be alone in the frame. A second
        // object would mean that the box was copied and not moved.
        EXPECT_EQ(placed->GetNext(), nullptr);
        ASSERT_TRUE(placed->IsPicSprite()) << "a movie clip instance";
        EXPECT_EQ(placed->GetCPicSymbolPtr()->GetLibraryPage(), wheel);
        MATRIX m;
        placed->GetMatrix(&m);
        // The instance sits where the chosen point of the selection was. The box spans 100 to 301
        // and 40 to 90, so the bottom right point gives its xmax, 301, and its ymax, 90.
        EXPECT_EQ(m.tx, 301);
        EXPECT_EQ(m.ty, 90);
    }
}

// New Symbol shows no registration grid; a taken name keeps the dialog
// open with the message, and the next OK with a free name closes it.
TEST(SymbolPropertiesDialog, ATakenNameKeepsTheDialogOpen)
{
    SymbolStage s;
    alerttest::BoxDriver boxes;
    int oks = 0;
    // It starts as true, the opposite of what is expected, so a script that was not run could not
    // pass for a hidden grid.
    bool gridShown = true;
    std::string title;
    ScriptedRuns run([&](UI_Dialog& window) {
        title = CString(window.UI_GetTitle()).ToUtf8();
        auto* grid = FindViewByID(window, "UI_GRID_CONTROL");
        gridShown = grid && grid->IsVisible();
        auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_NAME"));
        ASSERT_NE(name, nullptr);
        name->UI_UserEditedText(u"Symbol 1");
        // OK is refused here, so the window is still open when the call returns and the same
        // script can go on typing. The early return below covers a window that closed all the
        // same: `oks` would then stay at 1, and the check for 2 would fail.
        window.RequestDefault();
        ++oks;
        if (window.IsClosed())
            return;
        name->UI_UserEditedText(u"Fresh");
        window.RequestDefault();
        ++oks;
    });
    // The folder is a variable of its own because the dialog function is given it as an argument
    // that names the place of the new symbol; no parent means the library root.
    TLibraryItemID folder = kNoParentID;
    CDocumentPage* page = tarvel::dialogs::ShowCreateSymbolDialog(&s.view, false, folder);
    EXPECT_EQ(title, "Create New Symbol");
    EXPECT_FALSE(gridShown);
    EXPECT_EQ(oks, 2);
    // The first OK gave one message and the second gave none, so one box in all is expected.
    EXPECT_EQ(boxes.seen.size(), 1u);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, s.Named("Fresh"));
}

// A test's answer in the window's place is checked as OK checks it.
TEST(SymbolPropertiesDialog, AnAnswerTakesTheWindowsPlace)
{
    struct Case {
        const char* name;
        // An answer with a value stands for OK with these settings, and an empty one stands for
        // Cancel.
        std::optional<tarvel::dialogs::CreateSymbolAnswer> answer;
        const char* made;
    };
    tarvel::dialogs::CreateSymbolAnswer button;
    button.name = u"Go";
    // The answer carries the page kind and not the row of the type list. For a button both are 1,
    // but for a clip or a graphic they differ.
    button.symbolType = CDocumentPage::kButton;
    tarvel::dialogs::CreateSymbolAnswer taken;
    taken.name = u"Symbol 1";
    const Case cases[] = {{"button", button, "Go"}, {"taken", taken, nullptr}, {"cancel", std::nullopt, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolStage s;
        alerttest::BoxDriver boxes;
        // The script exists to fail: if the answer did not take the window's place, a window would
        // open and be reported here.
        ScriptedRuns run([](UI_Dialog&) { ADD_FAILURE() << "no window with an answer"; });
        // The lambda holds `c` by reference, so it must be taken out again before the turn of the
        // loop ends. The answerer that was there before is kept and put back below for that
        // reason.
        auto previous = tarvel::dialogs::SetCreateSymbolAnswerer(
            [&](bool convert, TLibraryItemID) {
                EXPECT_TRUE(convert);
                return c.answer;
            });
        tarvel::dialogs::InstallSymbolDialogs();
        const int before = s.SymbolCount();
        s.view.OnConvertToSymbol();
        tarvel::dialogs::SetCreateSymbolDialog(nullptr);
        CSketchView::SetSymbolNamePrompt(nullptr);
        tarvel::dialogs::SetCreateSymbolAnswerer(previous);
        // A taken name given as an answer makes no symbol, just as Cancel makes none. The answer
        // skips the window but not the check of the name.
        EXPECT_EQ(s.SymbolCount(), before + (c.made ? 1 : 0));
        if (!c.made) {
            EXPECT_EQ(s.frame->GetFirstChild(), static_cast<CPicObj*>(s.box));
            continue;
        }
        CPicObj* placed = s.frame->GetFirstChild();
        ASSERT_NE(placed, nullptr);
        EXPECT_TRUE(placed->IsPicButton());
        EXPECT_EQ(placed->GetCPicSymbolPtr()->GetLibraryPage(), s.Named(c.made));
    }
}

// The prompt is tried twice: first through its model, with one typed name per case, and then
// through its window, where the text that OK and Cancel give back is compared. The names are
// checked against a list of library items that is collected once, so that list must hold the items
// of both folders before the cases run.
TEST(SymbolNamePrompt, RefusesLongEmptyAndTakenNames)
{
    SymbolStage s;
    // "Wheel" lies in the folder "Parts"; "Symbol 1" and "symbol 2" at the
    // root. A name is taken only by an item of the copy's own folder.
    CLibraryFolder* parts = s.d.doc.MakeLibraryFolder(u"Parts");
    CString wheel(u"Wheel");
    ASSERT_NE(s.view.CreateNewSymbolNoDialog(0, wheel, 0, parts->GetID()), nullptr);
    // The view is put back on the stage's scene after the symbol has been made in the folder.
    s.view.SetPage(&s.d.scene);
    std::vector<CLibraryItem*> list;
    s.d.doc.BuildLibraryItemList(list, 31);
    // The document fills a plain vector, while the prompt takes the library's own vector type, so
    // the pointers are copied over. The model is handed the address of this list, which therefore
    // has to outlive it.
    TVectorOfLibraryItems items;
    items.assign(list.begin(), list.end());
    const TLibraryItemID root = kNoParentID;
    const TLibraryItemID inParts = parts->GetID();
    struct Case {
        std::u16string typed;
        // The folder is passed by address, and the two constants above stay alive for the whole
        // test. The trace text also tells the cases apart by that address and not by the folder's
        // value.
        const TLibraryItemID* folder;
        bool accepted;
        // No message means that the name is accepted without a box. An empty `stored` entry means
        // that the text kept after OK is not compared.
        const char* message;
        const char* stored;
    } cases[] = {
        {std::u16string(64, u'x'), &root, true, nullptr, nullptr},
        {std::u16string(65, u'x'), &root, false, "no more than 64", nullptr},
        {u"", &root, false, "already being used", nullptr},
        {u"symbol 1", &root, false, "already being used", nullptr},
        {u"Copy/2", &root, true, nullptr, "Copy-2"},
        {u"Wheel", &root, true, nullptr, nullptr},
        {u"Symbol 1", &inParts, true, nullptr, nullptr},
        {u"WHEEL", &inParts, false, "already being used", nullptr},
    };
    // The limit is inclusive: 64 characters pass and 65 are refused. "Wheel" passes at the root
    // because the symbol of that name lies in Parts, and "Symbol 1" passes in Parts for the
    // reverse reason, while "WHEEL" in Parts meets its sibling, case ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8() + (c.folder == &root ? " at the root" : " in Parts"));
        alerttest::BoxDriver boxes;
        tarvel::model::SymbolNameIlskDialogModel model(CString(u"Symbol 1 copy"), &items, c.folder);
        // The text replaces the proposal given to the constructor, as typing over it in the window
        // would.
        model.m_text = CString(c.typed);
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        if (c.message) {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_NE(CString(boxes.seen[0].text).ToUtf8().find(c.message), std::string::npos)
                << CString(boxes.seen[0].text).ToUtf8();
        } else {
            EXPECT_TRUE(boxes.seen.empty());
        }
        if (c.stored) {
            EXPECT_EQ(model.m_text.ToUtf8(), c.stored);
        }
    }

    // The dialog shows the proposal; OK gives the typed name, Cancel none.
    for (const bool ok : {true, false}) {
        ScriptedRuns run([&](UI_Dialog& window) {
            auto* field = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_INPUT_TEXT"));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(CString(field->GetText()).ToUtf8(), "Symbol 1 copy");
            field->UI_UserEditedText(u"Spare");
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        // Cancel is told to the caller by an empty string. This cannot be confused with a typed
        // name, since OK refuses an empty one.
        EXPECT_EQ(tarvel::dialogs::DoSymbolNameIlskDialog(items, root, CString(u"Symbol 1 copy")).ToUtf8(),
                  ok ? "Spare" : "");
    }
}

// Duplicate Symbol on the stage asks the copy's name in the prompt once the
// dialogs are installed; the instance then shows the copy.
TEST(SymbolNamePrompt, DuplicateSymbolAsksTheCopysName)
{
    SymbolStage s;
    CString name(u"Wheel");
    // The conversion replaces the selected box by an instance of "Wheel", so the frame's first
    // object is that instance and not the box.
    ASSERT_NE(s.view.DoConvertToSymbol(2, name, 4, kNoParentID, false, nullptr), nullptr);
    CPicSymbol* instance = s.frame->GetFirstChild() ? s.frame->GetFirstChild()->GetCPicSymbolPtr() : nullptr;
    ASSERT_NE(instance, nullptr);
    // The command works on the selection, so the instance is made the only selected object.
    s.view.DeselectAll();
    instance->Select(true, true);
    tarvel::dialogs::InstallSymbolDialogs();
    std::string proposed;
    ScriptedRuns run([&](UI_Dialog& window) {
        auto* field = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_INPUT_TEXT"));
        ASSERT_NE(field, nullptr);
        proposed = CString(field->GetText()).ToUtf8();
        field->UI_UserEditedText(u"Spoke");
        window.RequestDefault();
    });
    // This opens the prompt once, with the original's name and " copy" as the proposal. The script
    // types another name, so the result shows that the typed name was used and not the proposal.
    CDocumentPage* copy = s.view.OnSymDupe();
    tarvel::dialogs::SetCreateSymbolDialog(nullptr);
    CSketchView::SetSymbolNamePrompt(nullptr);
    EXPECT_EQ(run.runs, 1);
    EXPECT_EQ(proposed, "Wheel copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName().ToUtf8(), "Spoke");
    // The instance on the stage is the same object as before and now points to the copy. The
    // symbol "Wheel" itself is left in the library.
    EXPECT_EQ(instance->GetLibraryPage(), copy);
}

} // namespace

// ----- Symbol Properties applied: name, type and 9-slice scaling as one
// "Symbol Properties" step.

namespace {

// Counts the guide messages while it lives.
struct GuideMessages : orrin::messaging::Listener<const ksadocmodel::messaging::GuideMovedMessage&> {
    int heard = 0;
    // Counting starts with the constructor. The tests therefore build it after the set-up that
    // sets guides directly, so that only the messages of the OK are counted.
    GuideMessages() { ListenTo(ksadocmodel::messaging::GetGuideMovedMessageBroadcaster()); }
    void ListenToMessage(const ksadocmodel::messaging::GuideMovedMessage&) override { ++heard; }
};

// The texts of the application alert handler's boxes while it lives.
class NameMessages : public kestoprocore::alerts::AlertHandler {
public:
    // The handler that was there is kept and put back by the destructor. Two of these must end in
    // the reverse order of their start, or the one put back would be an object already gone.
    NameMessages() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~NameMessages() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> shown;

protected:
    // The text is noted and 1 is returned at once as the answer, so no box is shown and the code
    // that asked goes on.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(CString(text).ToUtf8());
        return 1;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

// This reads the next step to undo from the document's history, which gives its edit type as well
// as its text. UndoText, by contrast, is asked of the view and tells what its menu shows. If there
// is no step, whatever a fresh descriptor holds is returned.
TransactionDescriptor LastStep(SymbolStage& s)
{
    TransactionDescriptor last;
    HistoryOf(s.d.doc).GetNextUndoDescriptor(last);
    return last;
}

TEST(SymbolPropertiesApply, RenamingAClipAndTicking9SliceIsOneStepWithTheDefaultGuides)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    // The type is set on the page directly, as part of the set-up, because the guides are kept for
    // a movie clip and the test must not depend on the type the stage gave the symbol.
    clip->SetSymbolType(CDocumentPage::kMovieClip);
    ASSERT_FALSE(clip->GetScale9());
    // Built from a document and a page, the model edits an existing symbol: its fields start from
    // what the page holds, and OK writes them back to the same page.
    SymbolPropertiesModel model(&s.d.doc, clip);
    EXPECT_FALSE(model.scale9);
    model.pendingName = u"Panel";
    model.scale9 = true;
    GuideMessages guides;
    ASSERT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(clip->GetName().ToUtf8(), "Panel");
    EXPECT_TRUE(clip->GetScale9());
    // Nine slices need two lines in each direction, so ticking the box must give four guides
    // without the user placing one.
    EXPECT_EQ(clip->GetContent()->GetScale9Guides().size(), 4u);
    // The name and the guides change together, and listeners hear of the guides once for the whole
    // OK.
    EXPECT_EQ(guides.heard, 1);
    const TransactionDescriptor last = LastStep(s);
    EXPECT_EQ(last.GetEditType(), 219);
    EXPECT_EQ(last.GetUndoString().ToUtf8(), "Symbol Properties");
    EXPECT_EQ(UndoText(s.view), "on Undo Symbol Properties");
    // One Undo must take back both the name and the scaling. If they had been recorded as two
    // steps, one of them would still be changed here and the menu would still offer "Symbol
    // Properties".
    s.view.HandleEditUndo();
    EXPECT_EQ(clip->GetName().ToUtf8(), "Symbol 1");
    EXPECT_FALSE(clip->GetScale9());
    EXPECT_NE(UndoText(s.view), "on Undo Symbol Properties");
}

// Undo gives back the guides that 9-slice scaling off took away, where the
// user had put them, and redo takes them away again.
TEST(SymbolPropertiesApply, UndoingNineSliceOffBringsTheGuidesBackWhereTheyWere)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    clip->SetSymbolType(CDocumentPage::kMovieClip);
    clip->SetScale9(true);
    // The guides are moved away from where ticking the box would put them, so that an Undo that
    // merely made default guides again would show.
    clip->GetContent()->SetScale9Rect(SRECT{100, 900, 200, 700});
    SRECT before;
    // The rectangle is read back and kept, so the later comparison is with what the page really
    // held and not with the numbers passed in.
    ASSERT_TRUE(clip->GetContent()->GetScale9Rect(before));
    SymbolPropertiesModel model(&s.d.doc, clip);
    model.scale9 = false;
    ASSERT_TRUE(model.ValidateAndApply());
    EXPECT_TRUE(clip->GetContent()->GetScale9Guides().empty());
    s.view.HandleEditUndo();
    EXPECT_TRUE(clip->GetScale9());
    SRECT after;
    ASSERT_TRUE(clip->GetContent()->GetScale9Rect(after));
    // Each rectangle is turned into four numbers in the same order, xmin, xmax, ymin, ymax, so one
    // comparison covers all sides and a failure prints them.
    EXPECT_EQ(std::vector<int>({after.xmin, after.xmax, after.ymin, after.ymax}),
              std::vector<int>({before.xmin, before.xmax, before.ymin, before.ymax}));
    // Redo has to remove the guides as well as the mark. If the step had recorded the mark alone,
    // the guides that Undo brought back would remain.
    s.view.HandleEditRedo();
    EXPECT_FALSE(clip->GetScale9());
    EXPECT_TRUE(clip->GetContent()->GetScale9Guides().empty());
}

// Guides are a movie clip's: a button ticked for 9-slice gets none and loses
// the scaling it had; a clip that has its guides, ticked again with nothing
// else changed, makes no step and sends no message; a taken name keeps the
// dialog open with nothing changed.
TEST(SymbolPropertiesApply, GuidesAreOnlyForMovieClipsAndAnUnchangedSymbolMakesNoStep)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    CDocumentPage* other = s.Named("symbol 2");
    ASSERT_TRUE(clip && other);
    {
        clip->SetScale9(true);
        clip->GetContent()->InitScale9Guides();
        // The tick is taken from the page, so the model starts with 9-slice on.
        SymbolPropertiesModel model(&s.d.doc, clip);
        EXPECT_TRUE(model.scale9);
        // The row is written straight into the field and UpdateSymbolType is not called, so
        // `scale9` is still true when OK is applied. Applying must itself drop the guides for a
        // button and cannot rely on the dialog having unticked the box.
        model.typeIndex = SymbolPropertiesModel::kButtonIndex;
        GuideMessages guides;
        ASSERT_TRUE(model.ValidateAndApply());
        EXPECT_EQ(clip->GetSymbolType(), CDocumentPage::kButton);
        EXPECT_FALSE(clip->GetScale9());
        EXPECT_TRUE(clip->GetContent()->GetScale9Guides().empty());
        // Taking guides away is a change of the guides too, so it is announced once, as adding
        // them is.
        EXPECT_EQ(guides.heard, 1);
        EXPECT_EQ(LastStep(s).GetEditType(), 219);
    }
    {
        other->SetScale9(true);
        other->GetContent()->InitScale9Guides();
        const std::string undo = UndoText(s.view);
        SymbolPropertiesModel model(&s.d.doc, other);
        GuideMessages guides;
        // OK with nothing changed still succeeds and closes the dialog. It must not add a step,
        // though, or the user would have to undo something that did nothing, so the undo text and
        // the message count are compared.
        ASSERT_TRUE(model.ValidateAndApply());
        EXPECT_TRUE(other->GetScale9());
        EXPECT_EQ(other->GetContent()->GetScale9Guides().size(), 4u);
        EXPECT_EQ(guides.heard, 0);
        EXPECT_EQ(UndoText(s.view), undo);
    }
    {
        NameMessages boxes;
        const std::string undo = UndoText(s.view);
        SymbolPropertiesModel model(&s.d.doc, other);
        model.pendingName = u"SYMBOL 1";
        // Two settings are changed and only the name is at fault. The refusal must come before
        // anything is written, so the scaling has to stay as it was as well.
        model.scale9 = false;
        EXPECT_FALSE(model.ValidateAndApply());
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The message quotes the name as it was typed, in capitals, and not the name of the symbol
        // it collides with.
        EXPECT_EQ(boxes.shown[0],
                  "The name \"SYMBOL 1\" is already taken. Please use a different name.");
        EXPECT_EQ(other->GetName().ToUtf8(), "symbol 2");
        EXPECT_TRUE(other->GetScale9());
        EXPECT_EQ(UndoText(s.view), undo);
    }
}

TEST(SymbolPropertiesApply, TheDialogShowsThe9SliceBoxInEveryMode)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    clip->SetSymbolType(CDocumentPage::kMovieClip);
    bool shown = false;
    {
        ScriptedRuns runs([&](UI_Dialog& window) {
            auto* box = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_ENABLE_SLICE"));
            ASSERT_NE(box, nullptr);
            shown = box->IsVisible();
            // The clip starts without 9-slice, so one toggle ticks the box.
            box->Toggle();
            window.RequestDefault();
        });
        // The function returns 1 for OK; another test below shows 2 for Cancel.
        EXPECT_EQ(tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, clip), 1);
        EXPECT_EQ(runs.runs, 1);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(clip->GetScale9());
    EXPECT_EQ(LastStep(s).GetEditType(), 219);
    // Convert to Symbol with the box ticked: a movie clip with its guides
    // around what was converted.
    shown = false;
    // The flag above is cleared again, so the second window has to set it itself, and the page is
    // looked up by name after the command.
    CDocumentPage* made = nullptr;
    {
        tarvel::dialogs::InstallSymbolDialogs();
        ScriptedRuns runs([&](UI_Dialog& window) {
            auto* box = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_ENABLE_SLICE"));
            ASSERT_NE(box, nullptr);
            shown = box->IsVisible();
            box->Toggle();
            window.RequestDefault();
        });
        // The box is still selected from the stage's constructor, since the first dialog was
        // opened on a library symbol and not on the stage. The name is left as proposed, which is
        // why "Symbol 3" is looked for.
        s.view.OnConvertToSymbol();
        EXPECT_EQ(runs.runs, 1);
        made = s.Named("Symbol 3");
    }
    EXPECT_TRUE(shown);
    ASSERT_NE(made, nullptr);
    // The script picks no type. The stage's preference of 0 selects the movie clip row, and that
    // type is what lets the ticked box take effect.
    EXPECT_EQ(made->GetSymbolType(), CDocumentPage::kMovieClip);
    EXPECT_TRUE(made->GetScale9());
    EXPECT_EQ(made->GetContent()->GetScale9Guides().size(), 4u);
}

// Create New Symbol: one "Create New Symbol" step on the document's
// history that Undo takes back whole; 9-slice only for a movie clip; the folder the
// dialog was opened for. Convert: a "Modify Library" step on the view's
// page, which the menu never offers alone: it is undone with the stage's
// steps that follow.
TEST(SymbolPropertiesApply, CreateAndConvertAreOneLibraryStepEach)
{
    SymbolStage s;
    struct Case {
        const char* name;
        int mode;
        int typeIndex;
        bool scale9;
        // A clean and an already modified document are both tried. In the clean ones, the modified
        // state found afterwards can only come from the new symbol.
        bool modifiedBefore;
        const char* undo;
        int kind;
        bool guides;
    };
    const Case cases[] = {
        {"a clip with guides in a clean document", SymbolPropertiesModel::kCreate, 0, true, false,
         "on Undo Create New Symbol",
         CDocumentPage::kMovieClip, true},
        {"a button ticked for guides", SymbolPropertiesModel::kCreate, 1, true, true, "on Undo Create New Symbol",
         CDocumentPage::kButton, false},
        {"a converted graphic (the library's step goes with the stage's that follow)", SymbolPropertiesModel::kConvert,
         2, false, false, "off Undo ",
         CDocumentPage::kGraphic, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.d.doc.SetModifiedFlag(c.modifiedBefore, false);
        const int symbols = s.SymbolCount();
        // The name is not set here: the model proposes a free one, and the symbol must get just
        // that name.
        SymbolPropertiesModel model(&s.view, c.mode, kNoParentID);
        model.typeIndex = c.typeIndex;
        model.scale9 = c.scale9;
        model.registrationPoint = 4;
        // The function is called directly, so neither a window nor the name check of
        // ValidateAndApply is involved. It gives back the page, and for a conversion it leaves the
        // stage alone.
        CDocumentPage* page = tarvel::sketch_controller::ApplyCreateSymbolChanges(&model);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(s.SymbolCount(), symbols + 1);
        EXPECT_EQ(page->GetName().ToUtf8(), model.pendingName.ToUtf8());
        EXPECT_EQ(page->GetSymbolType(), c.kind);
        EXPECT_EQ(page->GetCenter(), 4);
        // The button case asks for 9-slice and must not get it, so this compares with what the
        // type allows and not with what was ticked.
        EXPECT_EQ(page->GetScale9(), c.guides);
        EXPECT_EQ(page->GetParentID(), kNoParentID);
        EXPECT_TRUE(s.d.doc.IsModified()) << "a new symbol is an unsaved change";
        // The text starts with whether the menu item is enabled. After a conversion it is "off",
        // because the library step alone is not offered, yet the direct call below still undoes
        // it.
        EXPECT_EQ(UndoText(s.view), c.undo);
        s.view.HandleEditUndo();
        // Undo does not delete the page but moves it to the trash folder, so the pointer can still
        // be read here. The next case counts its symbols anew for the same reason.
        EXPECT_EQ(page->GetParentID(), kTrashFolderID) << "one Undo takes the symbol back";
    }
    // No view: nothing made.
    SymbolPropertiesModel none(nullptr, SymbolPropertiesModel::kCreate, kNoParentID);
    // Without a view there is no stage to make the symbol for, and without a model there are no
    // settings. Both give nullptr and do not fail.
    EXPECT_EQ(tarvel::sketch_controller::ApplyCreateSymbolChanges(&none), nullptr);
    EXPECT_EQ(tarvel::sketch_controller::ApplyCreateSymbolChanges(nullptr), nullptr);
}

// Duplicate Symbol: the copy takes the dialog's name and type and starts
// without the original's linkage (its class would clash), in the
// original's folder; the proposed name kept in that folder is not checked
// again, another taken name keeps the dialog open with no copy.
TEST(SymbolPropertiesApply, DuplicateTakesTheDialogsSettings)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    clip->SetSymbolType(CDocumentPage::kMovieClip);
    // The original gets an exported linkage with a class, so that the copy has something it must
    // not take over.
    clip->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
    clip->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    clip->GetLinkageProps()->SetClassname(u"Ball");
    {
        NameMessages boxes;
        SymbolPropertiesModel taken(&s.d.doc, clip, SymbolPropertiesModel::kDuplicate, u"Symbol 1 copy");
        taken.pendingName = u"symbol 2";
        EXPECT_FALSE(taken.ValidateAndApply());
        EXPECT_EQ(boxes.shown.size(), 1u);
        // The stage's two symbols are still the whole library: the refused name left no copy
        // behind, not even one in the trash, which this count would include.
        EXPECT_EQ(s.SymbolCount(), 2);
    }
    // The last argument is the proposed name. It is left untouched here, so OK accepts it without
    // the check that refused "symbol 2" above.
    SymbolPropertiesModel model(&s.d.doc, clip, SymbolPropertiesModel::kDuplicate, u"Symbol 1 copy");
    EXPECT_EQ(model.mode, SymbolPropertiesModel::kDuplicate);
    EXPECT_EQ(model.typeIndex, SymbolPropertiesModel::kMovieClipIndex);
    // The type is changed in the model before OK, which must reach the copy and not the symbol it
    // was made from.
    model.typeIndex = SymbolPropertiesModel::kGraphicIndex;
    ASSERT_TRUE(model.ValidateAndApply());
    CDocumentPage* copy = model.GetPage();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, clip);
    EXPECT_EQ(copy, s.Named("Symbol 1 copy"));
    EXPECT_EQ(copy->GetSymbolType(), CDocumentPage::kGraphic);
    EXPECT_EQ(clip->GetSymbolType(), CDocumentPage::kMovieClip) << "the original keeps its settings";
    EXPECT_EQ(copy->GetLinkageProps()->GetClassname().ToUtf8(), "");
    // Only the one flag is masked out and compared, so other bits of the export type do not matter
    // here.
    EXPECT_EQ(copy->GetLinkageProps()->GetExportType() & CLinkageProps::kExportForAS, 0);
    EXPECT_EQ(clip->GetLinkageProps()->GetClassname().ToUtf8(), "Ball");
    EXPECT_EQ(copy->GetParentID(), clip->GetParentID());
    EXPECT_EQ(s.SymbolCount(), 3);
}

// Properties of a symbol that is updated from another document: the
// updater is asked only when the link is new or updated automatically, and
// only with an existing document file other than the symbol's own.
TEST(SymbolPropertiesApply, OnlyANewOrAutomaticSourceLinkUpdatesTheSymbol)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "i155-source";
    std::filesystem::create_directories(folder);
    const std::filesystem::path source = folder / "parts.xks";
    const std::filesystem::path text = folder / "parts.txt";
    const std::filesystem::path own = folder / "own.xks";
    // The three files have the same content, so what tells a document from another file in this
    // test is the extension. The content is not used, since the updater is replaced below.
    for (const auto& file : {source, text, own})
        std::ofstream(file) << "x";
    // Creating a link fails if the name exists already, which happens when an earlier run stopped
    // before its clean-up. Removing a file that is not there is not an error.
    std::filesystem::remove(folder / "link.xks");
    std::filesystem::create_symlink(own, folder / "link.xks");
    // The document gets a path without being saved or loaded. The path is needed to recognise the
    // document itself and as the base for relative source paths.
    s.d.doc.SetPathName(CString::FromUtf8(own.string()).GetString(), false);
    std::vector<std::string> asked;
    auto previous = tarvel::sketch_controller::SetSymbolUpdater([&](const CString& path, CDocumentPage* page) {
        asked.push_back(path.ToUtf8());
        return page;
    });
    // The temporary folder may itself be reached through a link. The updater is handed the
    // resolved path, so the expected path is resolved in the same way.
    const std::string canonical = std::filesystem::canonical(source).string();
    struct Case {
        const char* name;
        std::string file;
        const char16_t* library;
        // Set, the link counts as it was when the dialog opened; otherwise it differs from the
        // symbol's empty link and is new.
        bool startedSo;
        bool autoUpdate;
        bool asks;
    };
    const Case cases[] = {
        {"no source file", "", u"Ball", false, true, false},
        {"no library path", source.string(), u"", false, true, false},
        {"the document itself", own.string(), u"Ball", false, true, false},
        {"a new link", source.string(), u"Ball", false, false, true},
        {"unchanged, not automatic", source.string(), u"Ball", true, false, false},
        {"unchanged, automatic", source.string(), u"Ball", true, true, true},
        {"relative, with backslashes", "..\\i155-source\\parts.xks", u"Ball", false, false, true},
        {"no document", text.string(), u"Ball", false, false, false},
        {"missing", (folder / "gone.xks").string(), u"Ball", false, false, false},
        {"a link to the document itself", (folder / "link.xks").string(), u"Ball", false, false, false},
    };
    // The relative case is resolved against the folder of own.xks after the backslashes are
    // turned: up one level and back into i155-source, to the same parts.xks. The link.xks case
    // resolves to own.xks, so comparing the paths as written would not be enough to recognise the
    // document.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        SymbolPropertiesModel model(&s.d.doc, clip);
        model.sourceFilePath = CString::FromUtf8(c.file);
        model.sourceLibraryPath = c.library;
        model.autoUpdate = c.autoUpdate;
        if (c.startedSo) {
            // Making the starting values equal to the current ones is what makes the link
            // unchanged. With them equal, automatic updating alone decides whether the updater is
            // asked.
            model.initialSourceFilePath = model.sourceFilePath;
            model.initialSourceLibraryPath = model.sourceLibraryPath;
        }
        // The page comes back in every case, whether or not the updater was asked, so a caller can
        // go on with the result.
        EXPECT_EQ(tarvel::sketch_controller::UpdateSymbolFromExternalSymbol(&model, clip), clip);
        if (c.asks) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], canonical);
        } else {
            EXPECT_TRUE(asked.empty());
        }
    }
    // Applying the properties writes the link and asks once.
    asked.clear();
    SymbolPropertiesModel model(&s.d.doc, clip);
    model.sourceFilePath = CString::FromUtf8(source.string());
    model.sourceLibraryPath = u"Parts/Ball";
    model.autoUpdate = true;
    ASSERT_TRUE(model.ValidateAndApply());
    // The link is new and automatic at once, and still the updater is asked a single time.
    EXPECT_EQ(asked.size(), 1u);
    const CLibraryItemSourceInfo* info = clip->GetLinkageProps()->GetSourceInfo();
    // The link keeps the path as it was given, while the updater got the resolved one.
    EXPECT_EQ(info->GetFilePath().ToUtf8(), source.string());
    EXPECT_EQ(info->GetLibraryPath().ToUtf8(), "Parts/Ball");
    EXPECT_EQ(info->GetAutoUpdate(), 1);
    tarvel::sketch_controller::SetSymbolUpdater(previous);
    std::filesystem::remove_all(folder);
}

// The folder the symbol was made for, or with a folder move the folder
// chosen in Move to Folder.
TEST(SymbolPropertiesApply, CommitFolderMoveUsesTheChoiceWhenAsked)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    SymbolPropertiesModel model(&s.d.doc, clip);
    model.folderMove = true;
    model.folderChoice = std::make_unique<tarvel::model::MoveToFolderModel>(&s.d.doc, kNoParentID, nullptr);
    model.folderChoice->m_destination = tarvel::model::MoveToFolderModel::kNewFolder;
    model.folderChoice->m_newName = u"Parts";
    // The model is not applied here: this step alone makes the new folder, notes it in the choice
    // and puts the symbol into it. The folder can therefore be read from `m_resultFolder`
    // afterwards.
    tarvel::sketch_controller::CommitFolderMove(&model, clip);
    ASSERT_NE(model.folderChoice->m_resultFolder, nullptr);
    EXPECT_EQ(clip->GetParentID(), model.folderChoice->m_resultFolder->GetID());
    EXPECT_TRUE(model.folderChoice->m_items.empty()) << "the choice's own list is left as it was";
    // The choice is still there, but with the flag off it must be ignored and `folderID` used. The
    // symbol goes back to the root although the choice still names Parts.
    model.folderMove = false;
    model.folderID = kNoParentID;
    tarvel::sketch_controller::CommitFolderMove(&model, clip);
    EXPECT_EQ(clip->GetParentID(), kNoParentID);
}

// The linkage dialog's OK: one "Linkage Properties" step with the whole
// linkage; a bitmap's or sound's date is its media's and stays, a symbol's
// moves when something changed; the symbol path alone sets the component
// and sprite marks and the script class.
TEST(LinkageApply, OneStepThatDatesSymbolsButNotMedia)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    auto* bits = new CMediaBits;
    bits->SetLabel(u"photo.png");
    bits->Create(&s.d.doc, false);
    MediaDocument::AddMedia(&s.d.doc, bits, nullptr);
    if (CLibraryController* controller = s.d.doc.GetLibraryController())
        controller->Add(bits);
    // The date lies far in the past, so a date set by the apply is bound to differ from it.
    const CTime old(1000000);
    struct Case {
        const char* name;
        CLibraryItem* item;
        bool change;
        bool dated;
    };
    // The order matters: the second case finds the clip with the linkage that the first one left,
    // so "unchanged" means an exported symbol opened and confirmed as it is.
    const Case cases[] = {
        {"a changed symbol", clip, true, true},
        {"an unchanged symbol", clip, false, false},
        {"a changed bitmap", bits, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The date is put back before each case, since the first case moves the date of the clip
        // that the second one uses.
        c.item->SetModDateForLibrary(old);
        tarvel::model::LinkagePropertiesModel model(&s.d.doc, c.item);
        EXPECT_EQ(model.symbolType, c.item == clip ? tarvel::model::LinkagePropertiesModel::kClipKind
                                                 : tarvel::model::LinkagePropertiesModel::kBitmapKind);
        if (c.change) {
            model.linkageType = tarvel::model::LinkagePropertiesModel::kExport;
            model.className = c.item == clip ? u"Ball" : u"Photo";
            model.baseClass = u"com.example.BaseClip";
            model.exportForAS = true;
            model.exportForRuntimeSharing = false;
            model.exportInFirstFrame = true;
        }
        EXPECT_EQ(model.SomethingChanged(), c.change);
        ASSERT_TRUE(tarvel::sketch_controller::ApplyLinkageChanges(&model));
        EXPECT_EQ(c.item->GetModDateForLibrary() != old, c.dated);
        EXPECT_EQ(LastStep(s).GetUndoString().ToUtf8(), "Linkage Properties");
        if (c.change) {
            const CLinkageProps* linkage = c.item->GetLinkageProps();
            EXPECT_TRUE(linkage->IsExported());
            // The value 5 is the two flags that were set, export for ActionScript and export in
            // the first frame, put together. Runtime sharing was turned off and adds nothing.
            EXPECT_EQ(linkage->GetExportType(), 5);
            EXPECT_EQ(linkage->GetBaseClassname().ToUtf8(), "com.example.BaseClip");
            s.view.HandleEditUndo();
            EXPECT_TRUE(c.item->GetLinkageProps()->IsNoLinkage()) << "Undo takes the linkage back";
            // The change is applied again after the Undo, because the next case and the checks
            // after the loop need the clip to have its linkage and the class "Ball".
            ASSERT_TRUE(tarvel::sketch_controller::ApplyLinkageChanges(&model));
        }
    }
    // The symbol dialogs carry the marks and the script class onto the page.
    SymbolPropertiesModel symbol(&s.d.doc, clip);
    EXPECT_EQ(symbol.className.ToUtf8(), "Ball");
    symbol.SetIsSpriteSubclass(true);
    symbol.className = u"Ball2";
    // The function is called directly on the page, so what it carries over can be seen without the
    // name check and the step of a whole OK.
    tarvel::sketch_controller::TransferLinkageChanges(&symbol, clip);
    EXPECT_TRUE(clip->IsSpriteSubclass());
    EXPECT_EQ(clip->GetPropertySymbol().m_actionScriptClass.ToUtf8(), "Ball2");
    EXPECT_EQ(clip->GetLinkageProps()->GetClassname().ToUtf8(), "Ball2");
    // A component's own class stays while the class name is left alone.
    clip->GetPropertySymbol().m_actionScriptClass = u"ui.Knob";
    // The model's class and the page's linkage class are both "Ball2" by now, so the class name
    // counts as left alone. Writing it anyway would replace the component's "ui.Knob".
    tarvel::sketch_controller::TransferLinkageChanges(&symbol, clip);
    EXPECT_EQ(clip->GetPropertySymbol().m_actionScriptClass.ToUtf8(), "ui.Knob");
    tarvel::model::LinkagePropertiesModel nothing(&s.d.doc, static_cast<CLibraryItem*>(nullptr));
    // With no library item there is nothing to apply to, and false is returned.
    EXPECT_FALSE(tarvel::sketch_controller::ApplyLinkageChanges(&nothing));
}

// The type list: graphic and button turn the guides off and refuse them;
// movie clip allows them again, still off.
TEST(SymbolPropertiesModel, OnlyAMovieClipMayHaveGuides)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    clip->SetSymbolType(CDocumentPage::kMovieClip);
    SymbolPropertiesModel model(&s.d.doc, clip);
    EXPECT_TRUE(model.guidesAllowed);
    model.scale9 = true;
    for (const int type : {SymbolPropertiesModel::kGraphicIndex, SymbolPropertiesModel::kButtonIndex}) {
        model.scale9 = true;
        // The bits add up over calls. They are cleared before each type, so what is found
        // afterwards comes from this call and the second turn cannot pass on the first one's bits.
        model.symbolChangedValues = model.symbolChangedEnables = 0;
        model.UpdateSymbolType(type);
        EXPECT_FALSE(model.scale9);
        EXPECT_FALSE(model.guidesAllowed);
        EXPECT_EQ(model.symbolChangedValues & SymbolPropertiesModel::kGuidesBit, 1u);
        // The values bit tells the window to show the tick anew and the enables bit to grey the
        // box, so a change of type has to set both.
        EXPECT_EQ(model.symbolChangedEnables & SymbolPropertiesModel::kGuidesBit, 1u);
    }
    model.UpdateSymbolType(SymbolPropertiesModel::kMovieClipIndex);
    EXPECT_TRUE(model.guidesAllowed);
    EXPECT_FALSE(model.scale9) << "allowed again, not ticked again";
    model.typeIndex = -1;
    EXPECT_EQ(model.GetSymbolType(), CDocumentPage::kGraphic);
}

// A new folder chosen as the destination is empty: the name is not
// checked, and the symbol is made inside it.
TEST(SymbolPropertiesModel, ANewFolderDestinationSkipsTheNameCheck)
{
    SymbolStage s;
    alerttest::BoxDriver boxes;
    SymbolPropertiesModel model(&s.view, SymbolPropertiesModel::kConvert, kNoParentID);
    // The name is taken at the library root, which is also the folder the model was built for. OK
    // would be refused if the destination were not a new folder.
    model.pendingName = u"symbol 2";
    model.folderMove = true;
    model.folderChoice = std::make_unique<tarvel::model::MoveToFolderModel>(&s.d.doc, kNoParentID, nullptr);
    model.folderChoice->m_destination = tarvel::model::MoveToFolderModel::kNewFolder;
    model.folderChoice->m_newName = u"Parts";
    ASSERT_TRUE(model.ValidateAndApply());
    EXPECT_TRUE(boxes.seen.empty());
    CDocumentPage* made = model.GetPage();
    ASSERT_NE(made, nullptr);
    // The folder is found by way of the symbol's parent and not by its name, which proves that the
    // symbol lies inside it and that it is known to the library.
    CLibraryItem* folder = s.d.doc.GetLibraryController()->FindByID(made->GetParentID());
    ASSERT_NE(folder, nullptr);
    CString name;
    folder->GetNameForLibrary(name);
    EXPECT_EQ(name.ToUtf8(), "Parts");
    // The library root as destination checks the name there.
    SymbolPropertiesModel again(&s.view, SymbolPropertiesModel::kConvert, kNoParentID);
    again.pendingName = u"Symbol 1";
    again.folderMove = true;
    again.folderChoice = std::make_unique<tarvel::model::MoveToFolderModel>(&s.d.doc, kNoParentID, nullptr);
    again.folderChoice->m_destination = tarvel::model::MoveToFolderModel::kLibraryRoot;
    // The same setting of `folderMove` does not skip the check by itself: with the root as the
    // destination, "Symbol 1" has a sibling of that name. The one box seen in the whole test
    // belongs to this refusal.
    EXPECT_FALSE(again.ValidateAndApply());
    EXPECT_EQ(boxes.seen.size(), 1u);
}

// What each mode shows: the grid only when converting (with the point
// remembered), the Edit button only for Properties, the folder link for the
// others with the folder's path; the guides box disabled below player 8 or
// script 2 whatever the type.
TEST(SymbolPropertiesDialog, EachModeShowsItsPartsAndTheGuidesFollowTheVersions)
{
    // The defaults stand for a window that showed nothing, with -1 as a point that no cell has. A
    // view that is missing from the layout and one that is hidden give the same result.
    struct Shown {
        bool grid = false, edit = false, folder = false, guides = false;
        int point = -1;
        std::string folderText;
    };
    auto look = [](UI_Dialog& window, Shown& shown) {
        auto visible = [&](const char* name) {
            UI_View* view = FindViewByID(window, name);
            return view && view->IsVisible();
        };
        shown.grid = visible("UI_GRID_CONTROL");
        shown.edit = visible("UI_EDIT_SYMBOL");
        shown.folder = visible("UI_FOLDER_PATH");
        if (auto* grid = dynamic_cast<tarvel::UI_RegistrationControl_Kesto*>(FindViewByID(window, "UI_GRID_CONTROL")))
            shown.point = grid->GetValue();
        if (auto* link = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_FOLDER_PATH")))
            shown.folderText = CString(link->GetText()).ToUtf8();
        // For the guides box it is the enabled state that is noted, not the visible one, since the
        // box stays in view and is greyed.
        if (auto* box = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_ENABLE_SLICE")))
            shown.guides = box->IsEnabled();
        // Everything is read first and the window is then cancelled, so one stage can serve all
        // the modes without gaining symbols.
        window.RequestCancel();
    };
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    clip->SetSymbolType(CDocumentPage::kMovieClip);
    CLibraryFolder* parts = s.d.doc.MakeLibraryFolder(u"Parts");
    // The clip is moved into Parts, so the duplicate dialog has a folder path to show that differs
    // from the root shown when converting.
    clip->SetParentID(parts->GetID());
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Default Registration Point", 5);
    tarvel::dialogs::InstallSymbolDialogs();
    Shown shown;
    {
        ScriptedRuns runs([&](UI_Dialog& window) { look(window, shown); });
        s.view.OnConvertToSymbol();
    }
    EXPECT_TRUE(shown.grid);
    EXPECT_EQ(shown.point, 5);
    EXPECT_FALSE(shown.edit);
    EXPECT_TRUE(shown.folder);
    EXPECT_EQ(shown.folderText, "Library root");
    EXPECT_TRUE(shown.guides);
    {
        // The record is emptied before each window, so a part seen in the window before cannot be
        // taken for one of this window.
        shown = Shown();
        ScriptedRuns runs([&](UI_Dialog& window) { look(window, shown); });
        TLibraryItemID root = kNoParentID;
        EXPECT_EQ(tarvel::dialogs::ShowCreateSymbolDialog(&s.view, false, root), nullptr);
    }
    EXPECT_FALSE(shown.grid);
    EXPECT_FALSE(shown.edit);
    EXPECT_TRUE(shown.folder);
    {
        shown = Shown();
        ScriptedRuns runs([&](UI_Dialog& window) { look(window, shown); });
        // Cancel is returned as 2 here, where the functions that make a symbol return nullptr.
        EXPECT_EQ(tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, clip), 2);
    }
    EXPECT_TRUE(shown.edit);
    EXPECT_FALSE(shown.folder);
    EXPECT_FALSE(shown.grid);
    {
        shown = Shown();
        ScriptedRuns runs([&](UI_Dialog& window) { look(window, shown); });
        EXPECT_EQ(tarvel::dialogs::DoDuplicateSymbolIlskDialog(&s.d.doc, clip, u"Symbol 1 copy"), nullptr);
    }
    EXPECT_TRUE(shown.folder);
    EXPECT_EQ(shown.folderText, "Parts");
    EXPECT_FALSE(shown.edit);
    struct Versions {
        int player, script;
        bool enabled;
    } versions[] = {{7, 2, false}, {10, 1, false}, {8, 2, true}};
    // The player and script settings are written to a publish profile, so the document is given
    // one first.
    s.d.doc.AddProfile(CString(u"Default"));
    // Each of the first two cases misses one condition: player 7 is below 8, and script 1 is below
    // 2 even with player 10. The last has both at their lowest allowed values, which shows that
    // the limits are inclusive.
    for (const Versions& v : versions) {
        SCOPED_TRACE(v.player * 10 + v.script);
        s.d.doc.WritePublishProfileInt(u"Vector", u"Version", v.player);
        s.d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", v.script);
        shown = Shown();
        ScriptedRuns runs([&](UI_Dialog& window) { look(window, shown); });
        tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, clip);
        EXPECT_EQ(shown.guides, v.enabled);
    }
    tarvel::dialogs::SetCreateSymbolDialog(nullptr);
    CSketchView::SetSymbolNamePrompt(nullptr);
}

// The folder link runs Move to Folder: Cancel keeps the link's text and the
// folder, OK into a new folder names it on the link and makes the symbol
// there.
TEST(SymbolPropertiesDialog, TheFolderLinkChoosesTheDestination)
{
    SymbolStage s;
    tarvel::controls::DialogLibraryItemTree::Install();
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Move To Option", 0);
    std::vector<std::string> texts;
    int depth = 0;
    ScriptedRuns runs([&](UI_Dialog& window) {
        // The script is called for the inner window as well as for the outer one. The folder name
        // field is in Move to Folder, so its presence tells which of the two is open.
        if (FindViewByID(window, "UI_FOLDER_NAME")) {
            // Move to Folder: first Cancel, then a new folder.
            if (depth++ == 0) {
                window.RequestCancel();
                return;
            }
            // The radio button comes first, since the typed name counts for a new folder.
            dynamic_cast<UI_RadioButton*>(FindViewByID(window, "UI_NEW_FOLDER"))->UI_UserChangedValue(1);
            dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_FOLDER_NAME"))->UI_UserEditedText(u"Wheels");
            window.RequestDefault();
            return;
        }
        auto* link = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_FOLDER_PATH"));
        ASSERT_NE(link, nullptr);
        for (int i = 0; i < 2; ++i) {
            // Pressing the link opens Move to Folder and returns when that is closed, with this
            // script run once more in between. The text read next is therefore the outcome of that
            // window: "Library root" after Cancel, then "Wheels" after OK.
            link->UI_UserChangedValue(1);
            texts.push_back(CString(link->GetText()).ToUtf8());
        }
        window.RequestDefault();
    });
    TLibraryItemID folder = kNoParentID;
    CDocumentPage* made = tarvel::dialogs::ShowCreateSymbolDialog(&s.view, true, folder);
    ASSERT_NE(made, nullptr);
    // One run is the symbol dialog itself and two are Move to Folder, opened once by each press of
    // the link.
    EXPECT_EQ(runs.runs, 3);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Library root") << "Cancel keeps the link";
    EXPECT_EQ(texts[1], "Wheels");
    CLibraryItem* parent = s.d.doc.GetLibraryController()->FindByID(made->GetParentID());
    ASSERT_NE(parent, nullptr);
    CString name;
    parent->GetNameForLibrary(name);
    EXPECT_EQ(name.ToUtf8(), "Wheels");
}

// Edit: OK, and the symbol is opened for editing once the change is made.
TEST(SymbolPropertiesDialog, EditAppliesAndOpensTheSymbol)
{
    SymbolStage s;
    CDocumentPage* clip = s.Named("Symbol 1");
    ASSERT_NE(clip, nullptr);
    clip->SetSymbolType(CDocumentPage::kMovieClip);
    ScriptedRuns runs([&](UI_Dialog& window) {
        dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_NAME"))->UI_UserEditedText(u"Wheel");
        auto* edit = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_EDIT_SYMBOL"));
        ASSERT_NE(edit, nullptr);
        // No OK is requested by the script: Edit itself applies the settings and closes the
        // window.
        edit->UI_UserChangedValue(1);
        EXPECT_TRUE(window.IsClosed());
    });
    std::vector<CDocumentPage*> opened;
    std::string nameWhenOpened;
    // The hook takes the place of opening the symbol and reads its name at that moment. A symbol
    // opened too early would still be called "Symbol 1" there, which the final name alone would
    // not show.
    auto previous = symbolediting::SetEditSymbolHook([&](CDocumentPage* page, bool, int) {
        opened.push_back(page);
        nameWhenOpened = page->GetName().ToUtf8();
    });
    EXPECT_EQ(tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, clip), 1);
    symbolediting::SetEditSymbolHook(previous);
    EXPECT_EQ(runs.runs, 1);
    EXPECT_EQ(clip->GetName().ToUtf8(), "Wheel");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], clip);
    EXPECT_EQ(nameWhenOpened, "Wheel") << "opened once the change was made";
}

// A symbol still to make proposes the base class of its type when it is
// exported for ActionScript 3.
TEST(SymbolPropertiesModel, ANewSymbolProposesTheBaseClassOfItsType)
{
    struct Case {
        int type;
        const char* base;
    } cases[] = {{0, "kesto.display.MovieClip"}, {1, "kesto.display.SimpleButton"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SymbolStage s;
        // The base class is proposed for ActionScript 3, so the document needs a profile that says
        // so before the model is built.
        s.d.doc.AddProfile(CString(u"Default"));
        s.d.doc.WritePublishProfileInt(u"Vector", u"Version", 10);
        s.d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
        // This follows the stage, whose constructor sets the preference to 0 and would otherwise
        // undo the button case.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"CreateNewSymbolDefaultType", c.type);
        SymbolPropertiesModel model(&s.view, SymbolPropertiesModel::kConvert, kNoParentID);
        EXPECT_EQ(model.typeIndex, c.type);
        // Ticking the export box is what fills in the base class. The type it goes by is the one
        // the model took from the preference.
        model.OnSymbolExportForAS(true);
        EXPECT_EQ(model.baseClass.ToUtf8(), c.base);
    }
}

} // namespace

namespace {

// The source section of Symbol Properties: Browse reads the chosen
// document's symbols into the list; OK links the symbol to the one chosen
// there and updates it. This document, a file that is no document, or a
// cancelled file dialog leave the source as it was (a caution for the two
// refused).
TEST(SymbolPropertiesDialog, TheSourceSectionLinksASymbolOfAnotherDocument)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-symbol-source-test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path own = folder / "own.xks";
    const std::filesystem::path notes = folder / "notes.txt";
    // Only this file is written. own.xks is not made on disk: its path is given to the document so
    // that choosing it can be recognised.
    std::ofstream(notes) << "no document";
    const std::string tween = KESTO_EXAMPLES_DIR "/Tween/Tween.xks";
    struct Case {
        const char* name;
        std::string file;  // empty: the file dialog is cancelled
        bool refused;      // a caution
        bool linked;
    } cases[] = {
        {"another document", tween, false, true},
        {"cancelled", "", false, false},
        {"this document", own.string(), true, false},
        {"no document", notes.string(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolStage s;
        s.d.doc.SetPathName(CString::FromUtf8(own.string()).GetString(), false);
        CDocumentPage* clip = s.Named("Symbol 1");
        ASSERT_NE(clip, nullptr);
        alerttest::BoxDriver boxes;
        auto files = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = !c.file.empty();
                if (result.chosen)
                    result.paths = {CString::FromUtf8(c.file).Str()};
                return result;
            });
        std::vector<std::string> updatedFrom;
        // The path is noted and the page handed back as it is, so no content is brought in. The
        // clip pointer taken above can still be used after OK.
        auto updater = tarvel::sketch_controller::SetSymbolUpdater([&](const CString& path, CDocumentPage* page) {
            updatedFrom.push_back(path.ToUtf8());
            return page;
        });
        std::string before, after;
        // The starting values are the opposite of what is expected where that is possible, so a
        // script that stopped early would be noticed.
        bool listEnabledBefore = true, boxEnabledAfter = false, shown = false;
        std::vector<std::u16string> offered;
        ScriptedRuns runs([&](UI_Dialog& window) {
            auto* file = dynamic_cast<UI_StaticText*>(FindViewByID(window, "UI_SOURCE_FILE"));
            auto* list = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_SOURCE_SYMBOL"));
            auto* box = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_SOURCE_AUTO_UPDATE"));
            auto* browse = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_SOURCE_BROWSE"));
            ASSERT_TRUE(file && list && box && browse);
            auto* group = FindViewByID(window, "UI_SOURCE_GROUP");
            shown = group && group->IsVisible();
            before = CString(file->GetText()).ToUtf8();
            listEnabledBefore = list->IsEnabled();
            // The press runs the whole choice, the file dialog and a caution included, before it
            // returns. The texts and states read below are therefore those after the choice.
            browse->UI_UserChangedValue(1);
            after = CString(file->GetText()).ToUtf8();
            offered = list->GetItems();
            boxEnabledAfter = box->IsEnabled();
            // The automatic update can be ticked once there is a source, so the refused and
            // cancelled cases leave it alone.
            if (box->IsEnabled())
                box->UI_UserChangedValue(1);
            window.RequestDefault();
        });
        // A refused or cancelled choice does not stop the dialog: OK still returns 1, and the
        // symbol simply stays without a source.
        EXPECT_EQ(tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, clip), 1);
        nubraui::dialogs::SetFileDialogBackend(files);
        tarvel::sketch_controller::SetSymbolUpdater(updater);
        EXPECT_TRUE(shown);
        EXPECT_EQ(before, "None");
        EXPECT_FALSE(listEnabledBefore) << "no source yet";
        EXPECT_EQ(boxes.seen.size(), c.refused ? 1u : 0u);
        // The window shows just the file's name, while the link written on OK holds the full path.
        EXPECT_EQ(after, c.linked ? "Tween.xks" : "None");
        EXPECT_EQ(boxEnabledAfter, c.linked);
        const CLibraryItemSourceInfo* source = clip->GetLinkageProps()->GetSourceInfo();
        ASSERT_NE(source, nullptr);
        if (c.linked) {
            EXPECT_EQ(offered, (std::vector<std::u16string>{u"Ball"})) << "the document's symbols";
            EXPECT_EQ(source->GetFilePath().ToUtf8(), tween);
            // The script picks nothing in the list, so "Ball", the one symbol offered, is taken as
            // soon as the document has been read.
            EXPECT_EQ(source->GetLibraryPath().ToUtf8(), "Ball");
            EXPECT_EQ(source->GetAutoUpdate(), 1);
            EXPECT_EQ(updatedFrom.size(), 1u) << "updated on OK";
        } else {
            EXPECT_TRUE(offered.empty());
            EXPECT_TRUE(source->GetFilePath().IsEmpty());
            EXPECT_TRUE(source->GetLibraryPath().IsEmpty());
            EXPECT_TRUE(updatedFrom.empty());
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace

#include "AppFramework/SymbolUpdate.h"

namespace {

// Symbol Properties linking a symbol placed on the stage to a symbol of
// another document: OK links it and brings the source's content in as one
// step; Undo takes back both (the symbol stays, unlinked), Redo brings both
// again.
// Create, Convert and Duplicate link the symbol they make too: the link
// and the update from the source are the dialog's one step, which Undo
// takes back whole. In Symbol Properties, Update Now brings a symbol whose
// link stays as it was up to date, in one step; OK alone does not.
TEST(SymbolPropertiesDialog, EveryModeLinksToASourceAndUpdateNowUpdatesAnUnchangedLink)
{
    // It is declared before the stages so that it outlives them: the memory they free, and what
    // their histories still refer to, is filled as well.
    FreedMemoryPoisoned poisoned;
    const std::string tween = KESTO_EXAMPLES_DIR "/Tween/Tween.xks";
    auto files = nubraui::dialogs::SetFileDialogBackend(Choosing(tween));
    int updates = 0;
    // The real update is run here and merely counted, so the undo and redo checks work on content
    // that was truly replaced.
    auto updater = tarvel::sketch_controller::SetSymbolUpdater([&](const CString& path, CDocumentPage* page) {
        ++updates;
        return UpdateSymbol(path, page);
    });
    // The symbols outside the trash linked to "Ball", by name.
    const auto linked = [](SymbolStage& s) {
        // Symbols in the trash are left out. Undo moves a created symbol there with its link still
        // on it, and counting it would make the Undo look incomplete.
        std::vector<std::string> names;
        for (CDocumentPage* p = s.d.doc.GetFirstSymbol(); p; p = p->GetNextPage())
            if (p->GetParentID() != kTrashFolderID &&
                p->GetLinkageProps()->GetSourceInfo()->GetLibraryPath().ToUtf8() == "Ball")
                names.push_back(p->GetName().ToUtf8());
        return names;
    };
    const auto browseAndOk = [](UI_Dialog& window) {
        auto* group = FindViewByID(window, "UI_SOURCE_GROUP");
        ASSERT_TRUE(group && group->IsVisible());
        dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_SOURCE_BROWSE"))->UI_UserChangedValue(1);
        window.RequestDefault();
    };
    const struct {
        const char* mode;
        const char* step;
        // Each mode is started by its own function and tells whether it made a symbol. The script
        // in the window is the same for the three.
        std::function<bool(SymbolStage&)> run;
        std::vector<std::string> made;
    } cases[] = {
        {"Create", "on Undo Create New Symbol",
         [](SymbolStage& s) {
             TLibraryItemID root = kNoParentID;
             return tarvel::dialogs::ShowCreateSymbolDialog(&s.view, false, root) != nullptr;
         },
         {"Symbol 3"}},
        {"Convert", "on Undo Convert to Symbol",
         [](SymbolStage& s) {
             // The command, which puts the instance in the selection's place.
             tarvel::dialogs::InstallSymbolDialogs();
             s.view.OnConvertToSymbol();
             tarvel::dialogs::SetCreateSymbolDialog(nullptr);
             CSketchView::SetSymbolNamePrompt(nullptr);
             return s.Named("Symbol 3") != nullptr;
         },
         {"Symbol 3"}},
        {"Duplicate", "on Undo Duplicate Library Item",
         [](SymbolStage& s) {
             return tarvel::dialogs::DoDuplicateSymbolIlskDialog(&s.d.doc, s.Named("Symbol 1"), u"Symbol 1 copy") !=
                    nullptr;
         },
         {"Symbol 1 copy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SymbolStage s;
        const std::string before = UndoText(s.view);
        // This count leaves out the trash, unlike the stage's SymbolCount, so it returns to its
        // old value when Undo takes a symbol back.
        const auto symbols = [&s] {
            int n = 0;
            for (CDocumentPage* p = s.d.doc.GetFirstSymbol(); p; p = p->GetNextPage())
                n += p->GetParentID() != kTrashFolderID;
            return n;
        };
        const int count = symbols();
        updates = 0;
        ScriptedRuns runs(browseAndOk);
        EXPECT_TRUE(c.run(s));
        EXPECT_EQ(runs.runs, 1);
        // One update per OK: the link is new, and pressing Browse has not already brought the
        // content in.
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(linked(s), c.made);
        EXPECT_EQ(UndoText(s.view), c.step);
        // The symbol, its link and the content from the source must all go with this one call. If
        // the update had been a step of its own, the menu would not be back at the text read
        // before the dialog.
        s.view.HandleEditUndo();
        EXPECT_TRUE(linked(s).empty());
        EXPECT_EQ(symbols(), count);
        if (std::string(c.mode) == "Convert")
            EXPECT_EQ(s.frame->GetFirstChild(), static_cast<CPicObj*>(s.box)) << "the box is back on the stage";
        EXPECT_EQ(UndoText(s.view), before);
    }
    {
        // A symbol linked before: OK leaves it; Update Now brings it up to date.
        SymbolStage s;
        CDocumentPage* clip = s.Named("Symbol 1");
        CLibraryItemSourceInfo* source = clip->GetLinkageProps()->GetSourceInfo();
        // The link is written directly to the page, so it makes no step and the dialog finds it as
        // the link the symbol started with.
        source->SetFilePath(CString::FromUtf8(tween));
        source->SetLibraryPath(CString(u"Ball"));
        updates = 0;
        bool enabled = false;
        ScriptedRuns ok([&](UI_Dialog& window) {
            auto* update = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_SOURCE_UPDATE"));
            ASSERT_NE(update, nullptr);
            enabled = update->IsEnabled();
            window.RequestDefault();
        });
        const std::string before = UndoText(s.view);
        EXPECT_EQ(tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, clip), 1);
        EXPECT_TRUE(enabled);
        // The link is neither new nor marked as automatic, so OK has no reason to update, and with
        // nothing else changed there is no step.
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(UndoText(s.view), before) << "nothing changed, no step";
        ScriptedRuns now([&](UI_Dialog& window) {
            // Update Now closes the dialog as OK does, so the script asks for nothing more. It
            // forces the update that the unchanged link would not cause.
            dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_SOURCE_UPDATE"))->UI_UserChangedValue(1);
        });
        EXPECT_EQ(tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, clip), 1);
        EXPECT_EQ(now.runs, 1);
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(UndoText(s.view), "on Undo Symbol Properties");
        EXPECT_EQ(linked(s), std::vector<std::string>{"Symbol 1"});
    }
    {
        // Without a source Update Now cannot be pressed.
        SymbolStage s;
        bool enabled = true;
        ScriptedRuns runs([&](UI_Dialog& window) {
            // A symbol without a source has nothing to be updated from, so the button must be
            // disabled as soon as the window opens.
            enabled = FindViewByID(window, "UI_SOURCE_UPDATE")->IsEnabled();
            window.RequestCancel();
        });
        tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, s.Named("Symbol 1"));
        EXPECT_FALSE(enabled);
    }
    nubraui::dialogs::SetFileDialogBackend(files);
    tarvel::sketch_controller::SetSymbolUpdater(updater);
}

// Before publishing, the symbols marked "Always update before publishing"
// are brought up to date from their sources, as one step that Undo takes
// back; the others, and those whose source cannot be read, stay as they are.
TEST(SymbolPropertiesDialog, SymbolsMarkedToUpdateBeforePublishingAreUpdated)
{
    FreedMemoryPoisoned poisoned;
    const std::string tween = KESTO_EXAMPLES_DIR "/Tween/Tween.xks";
    SymbolStage s;
    // "Box" has an instance on the stage, so the update also has to deal with a symbol that is in
    // use. The other two lie in the library alone.
    ASSERT_NE(s.ConvertBox(), nullptr);
    // The three cases are a marked symbol with a readable source, an unmarked one with the same
    // source, and a marked one whose file does not exist. Just the first may change.
    const struct {
        const char* name;
        std::string file;
        bool autoUpdate;
    } cases[] = {
        {"Box", tween, true},
        {"Symbol 1", tween, false},
        {"symbol 2", KESTO_EXAMPLES_DIR "/Tween/Missing.xks", true},
    };
    for (const auto& c : cases) {
        CLibraryItemSourceInfo* source = s.Named(c.name)->GetLinkageProps()->GetSourceInfo();
        source->SetFilePath(CString::FromUtf8(c.file));
        source->SetLibraryPath(CString(u"Ball"));
        source->SetAutoUpdate(c.autoUpdate ? 1 : 0);
    }
    // The set-up has changed the document. The flag is cleared so that the modified state checked
    // below comes from the update.
    s.d.doc.SetModifiedFlag(false, true);
    const std::string before = UndoText(s.view);
    // Which symbols outside the trash are up to date with their source (an
    // update records the source symbol's identifier in the link).
    const auto updated = [&] {
        // The update notes the identifier of the source symbol in the link, and the links written
        // above have none. An identifier that is set therefore tells an updated symbol from one
        // that is merely linked.
        std::vector<std::string> names;
        for (CDocumentPage* p = s.d.doc.GetFirstSymbol(); p; p = p->GetNextPage())
            if (p->GetParentID() != kTrashFolderID && p->GetLinkageProps()->GetSourceInfo()->GetID() != kNullItemID)
                names.push_back(p->GetName().ToUtf8());
        return names;
    };
    ASSERT_TRUE(updated().empty());
    // The missing source of "symbol 2" does not make the call fail: true is returned, and that
    // symbol is passed over.
    EXPECT_TRUE(s.d.doc.UpdateAutoUpdateSymbols());
    EXPECT_EQ(updated(), std::vector<std::string>{"Box"});
    for (const auto& c : cases) {
        int named = 0;
        for (CDocumentPage* p = s.d.doc.GetFirstSymbol(); p; p = p->GetNextPage())
            named += p->GetParentID() != kTrashFolderID && p->GetName().ToUtf8() == c.name;
        // The update puts another page in the symbol's place. Each name must be there exactly once
        // outside the trash, so neither the old page stays beside the new one nor an untouched
        // symbol gets lost.
        EXPECT_EQ(named, 1) << c.name;
    }
    EXPECT_TRUE(s.d.doc.IsModified());
    EXPECT_EQ(UndoText(s.view), "on Undo Replace Library Item");
    s.view.HandleEditUndo();
    EXPECT_TRUE(updated().empty());
    EXPECT_EQ(UndoText(s.view), before);
    // Nothing marked, or nothing readable: no step.
    s.Named("Box")->GetLinkageProps()->GetSourceInfo()->SetAutoUpdate(0);
    // With "Box" no longer marked, the one marked symbol left is the one whose file is missing.
    // The call succeeds and adds no step to the history.
    EXPECT_TRUE(s.d.doc.UpdateAutoUpdateSymbols());
    EXPECT_EQ(UndoText(s.view), before);
}

// The real updater is used on a symbol that has an instance, and the state is then read after OK,
// after Undo and after Redo. The page is looked up by name each time and no pointer is kept,
// because the update puts another page in the symbol's place and Undo brings the former one back.
TEST(SymbolPropertiesDialog, LinkingToASourceIsOneStepThatUndoTakesBack)
{
    // The update's carrier instances once left records in the step that
    // Undo read after the instances were deleted.
    FreedMemoryPoisoned poisoned;
    const std::string tween = KESTO_EXAMPLES_DIR "/Tween/Tween.xks";
    SymbolStage s;
    // A symbol with an instance on the stage: the selected box converted.
    ASSERT_NE(s.ConvertBox(), nullptr);
    const char* const linkedName = "Box";
    ASSERT_NE(s.Named(linkedName), nullptr);
    // This is read after the box was converted, so the Undo below must stop at the conversion and
    // not take it back too.
    const std::string before = UndoText(s.view);
    auto files = nubraui::dialogs::SetFileDialogBackend(Choosing(tween));
    auto updater = tarvel::sketch_controller::SetSymbolUpdater(
        [](const CString& path, CDocumentPage* page) { return UpdateSymbol(path, page); });
    ScriptedRuns runs([&](UI_Dialog& window) {
        dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_SOURCE_BROWSE"))->UI_UserChangedValue(1);
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoSymbolPropertiesDialog(&s.d.doc, s.Named(linkedName)), 1);
    nubraui::dialogs::SetFileDialogBackend(files);
    tarvel::sketch_controller::SetSymbolUpdater(updater);
    // The link, and whether the symbol holds anything (the update puts a
    // page of the source's content in the symbol's place).
    auto state = [&s, linkedName] {
        // The trash is passed over, since a replaced page with the same name may lie there. If no
        // page is left, a text is returned that no comparison expects, so the failure says what
        // happened.
        CDocumentPage* page = nullptr;
        for (CDocumentPage* p = s.d.doc.GetFirstSymbol(); p; p = p->GetNextPage())
            if (p->GetName().ToUtf8() == linkedName && p->GetParentID() != kTrashFolderID)
                page = p;
        if (!page)
            return std::string("(gone)");
        return "linked to \"" + page->GetLinkageProps()->GetSourceInfo()->GetLibraryPath().ToUtf8() + "\"";
    };
    EXPECT_EQ(state(), "linked to \"Ball\"");
    EXPECT_EQ(UndoText(s.view), "on Undo Symbol Properties");
    s.view.HandleEditUndo();
    EXPECT_EQ(state(), "linked to \"\"") << "the symbol stays";
    EXPECT_EQ(UndoText(s.view), before);
    // Redo has to restore the link and the content together from the one step, after Undo has
    // taken both away.
    s.view.HandleEditRedo();
    EXPECT_EQ(state(), "linked to \"Ball\"");
}

} // namespace
