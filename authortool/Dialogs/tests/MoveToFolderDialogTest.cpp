// Move to Folder over a document's library: the proposed folder name, the
// names and destinations OK refuses, the destination kind remembered
// between runs, the recorded step, and the dialog's controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Dialogs/MoveToFolderDialog.h"
#include "nubraui/controls/Controls.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"

namespace {

using namespace nubraui::controls;
using namespace sketchviewtest;
using tarvel::model::MoveToFolderModel;

struct Library {
    kestopro::App app;
    StageDocument d;
    CDocumentPage* clip = nullptr;
    Library()
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        tarvel::controls::DialogLibraryItemTree::Install();
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Move To Option", 0);
        TestSketchView view;
        view.SetPage(&d.scene);
        CString name(u"Ball");
        view.CreateNewSymbolNoDialog(0, name, 0, kNoParentID);
        for (CDocumentPage* page = d.doc.GetFirstSymbol(); page; page = page->GetNextPage())
            clip = page;
        view.SetPage(&d.scene);
    }
    CLibraryFolder* Folder(const char16_t* name, CLibraryItem* parent = nullptr)
    {
        CLibraryFolder* folder = d.doc.MakeLibraryFolder(CString(name));
        if (parent)
            folder->SetParentID(parent->GetID());
        return folder;
    }
    CLibraryItem* Parent(CLibraryItem* item)
    {
        return d.doc.GetLibraryController()->FindByID(item->GetParentID());
    }
};

TVectorOfLibraryItems Items(std::initializer_list<CLibraryItem*> items)
{
    TVectorOfLibraryItems list;
    for (CLibraryItem* item : items)
        list.push_back(item);
    return list;
}

// The next number above every "untitled folder N" of the parent; a new
// folder's name with "/" is stored with "-"; a taken or empty one is
// refused, and the destination kind is remembered even then.
TEST(MoveToFolderModel, ANewFolderTakesAFreeUsableNameAndTheKindIsRemembered)
{
    struct Case {
        const char16_t* typed;  // null: the proposal
        bool accepted;
        const char* folder;     // where the symbol ends up
    } cases[] = {
        {nullptr, true, "untitled folder 4"},
        {u"a/b", true, "a-b"},
        {u"untitled FOLDER 1", false, ""},
        {u"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? CString(c.typed).ToUtf8() : "proposal");
        Library l;
        l.Folder(u"untitled folder 1");
        l.Folder(u"untitled folder 3");
        l.Folder(u"untitled folder 7", l.Folder(u"Elsewhere"));
        alerttest::BoxDriver boxes;
        TVectorOfLibraryItems items = Items({l.clip});
        MoveToFolderModel model(&l.d.doc, kNoParentID, &items);
        EXPECT_EQ(model.m_destination, MoveToFolderModel::kLibraryRoot) << "the preference";
        EXPECT_EQ(model.m_newName.ToUtf8(), "untitled folder 4");
        model.m_destination = MoveToFolderModel::kNewFolder;
        if (c.typed)
            model.m_newName = CString(c.typed);
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Move To Option", -1), 1);
        CLibraryItem* parent = l.Parent(l.clip);
        CString name;
        if (parent)
            parent->GetNameForLibrary(name);
        EXPECT_EQ(name.ToUtf8(), c.folder);
        if (!c.accepted) {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(CString(boxes.seen[0].text).ToUtf8(),
                      "The name \"" + CString(c.typed).ToUtf8() + "\" is already taken. Please use a different name.");
        }
        MoveToFolderModel next(&l.d.doc, kNoParentID, &items);
        EXPECT_EQ(next.m_destination, MoveToFolderModel::kNewFolder) << "the kind last confirmed";
    }
}

// A folder never goes into itself or a folder inside it (the items grow by
// the contents of the folders among them); a model without items only
// records the chosen folder.
TEST(MoveToFolderModel, AFolderIntoItsOwnSubfolderIsRefused)
{
    Library l;
    CLibraryFolder* outer = l.Folder(u"Outer");
    CLibraryFolder* inner = l.Folder(u"Inner", outer);
    l.clip->SetParentID(inner->GetID());
    alerttest::BoxDriver boxes;
    TVectorOfLibraryItems items = Items({outer});
    MoveToFolderModel model(&l.d.doc, kNoParentID, &items);
    EXPECT_TRUE(model.m_items.ContainsItemWithID(inner->GetID()));
    EXPECT_TRUE(model.m_items.ContainsItemWithID(l.clip->GetID()));
    model.m_destination = MoveToFolderModel::kExistingFolder;
    model.m_chosen = model.m_snapshot.GetItemWithID(inner->GetID());
    EXPECT_FALSE(model.ValidateAndApply());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(CString(boxes.seen[0].text).ToUtf8(),
              "Cannot move item(s). The destination folder is the same as the source folder.");
    EXPECT_EQ(outer->GetParentID(), kNoParentID);

    MoveToFolderModel choice(&l.d.doc, kNoParentID, nullptr);
    choice.m_destination = MoveToFolderModel::kExistingFolder;
    choice.m_chosen = choice.m_snapshot.GetItemWithID(inner->GetID());
    EXPECT_TRUE(choice.ValidateAndApply());
    ASSERT_NE(choice.m_resultFolder, nullptr);
    EXPECT_EQ(choice.m_resultFolder->GetID(), inner->GetID());
    EXPECT_EQ(l.clip->GetParentID(), inner->GetID()) << "nothing moved";
}

// The step records the folder's name through the script quoting: a quote
// or a line feed in it cannot end the string.
TEST(MoveToFolderModel, TheRecordedLineQuotesTheFolderName)
{
    Library l;
    CLibraryFolder* odd = l.Folder(u"it's \"odd\"\nreally");
    TVectorOfLibraryItems items = Items({l.clip});
    MoveToFolderModel model(&l.d.doc, kNoParentID, &items);
    model.m_destination = MoveToFolderModel::kExistingFolder;
    model.m_chosen = model.m_snapshot.GetItemWithID(odd->GetID());
    ASSERT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(l.clip->GetParentID(), odd->GetID());
    TransactionDescriptor last;
    HistoryOf(l.d.doc).GetNextUndoDescriptor(last);
    EXPECT_EQ(last.GetEditType(), 241);
    const std::string script = last.GetJavascript().ToUtf8();
    EXPECT_EQ(script.find('\n'), std::string::npos) << script;
    EXPECT_EQ(script.rfind("ks.getDocumentDOM().library.moveToFolder('", 0), 0u) << script;
    CString back;
    last.GetArguments(1, &back);
    EXPECT_EQ(back.ToUtf8(), "it's \"odd\"\nreally");
}

// The dialog: the remembered kind is preselected (an existing folder gives
// the tree the focus and enables no name field); a double click on a
// folder chooses it and acts as OK; Cancel leaves the preference.
TEST(MoveToFolderDialog, TheLastKindIsPreselectedAndADoubleClickMoves)
{
    Library l;
    CLibraryFolder* box = l.Folder(u"Box");
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Move To Option", 2);
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "double click");
        bool existing = false, nameEnabled = true;
        dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
            auto* radio = dynamic_cast<UI_RadioButton*>(FindViewByID(window, "UI_EXISTING_FOLDER"));
            auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_FOLDER_NAME"));
            auto* tree = dynamic_cast<tarvel::controls::DialogLibraryItemTree*>(FindViewByID(window, "UI_TREE"));
            existing = radio && radio->GetValue() != 0 && tree && tree->IsEnabled();
            nameEnabled = name && name->IsEnabled();
            if (cancel) {
                if (auto* root = dynamic_cast<UI_RadioButton*>(FindViewByID(window, "UI_LIBRARY_ROOT")))
                    root->UI_UserChangedValue(1);
                window.RequestCancel();
                return;
            }
            ASSERT_NE(tree, nullptr);
            for (size_t i = 0; i < tree->CountRows(false); ++i)
                if (tree->GetCellString(tree->GetRow(i), 0) == u"Box") {
                    tree->DeselectAllRows(false);
                    tree->SelectRow(tree->GetRow(i), true, true);
                }
            tree->GetController()->DoubleClickHandler(nullptr);
        });
        bool moved = false;
        CLibraryItem* folder = tarvel::dialogs::DoMoveToFolderDialog(&l.d.doc, kNoParentID, Items({l.clip}), &moved);
        EXPECT_EQ(runs.runs, 1);
        EXPECT_TRUE(existing);
        EXPECT_FALSE(nameEnabled);
        EXPECT_EQ(moved, !cancel);
        EXPECT_EQ(l.clip->GetParentID(), cancel ? kNoParentID : box->GetID());
        if (!cancel) {
            ASSERT_NE(folder, nullptr);
            EXPECT_EQ(folder->GetID(), box->GetID());
        }
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Move To Option", -1), 2);
    }
}

// A model kept between runs (the symbol dialog's folder link) is brought up
// to date before each further run: the tree lists every folder once, with
// the folder chosen last selected.
TEST(MoveToFolderDialog, AKeptModelListsEachFolderOnceOnEveryRun)
{
    Library l;
    CLibraryFolder* box = l.Folder(u"Box");
    l.Folder(u"Crate");
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Move To Option", 2);
    MoveToFolderModel kept(&l.d.doc, kNoParentID, nullptr);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        if (run > 0)
            kept.TransferDataFromDoc();
        size_t boxes = 0, crates = 0;
        std::u16string selected;
        dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
            auto* tree = dynamic_cast<tarvel::controls::DialogLibraryItemTree*>(FindViewByID(window, "UI_TREE"));
            ASSERT_NE(tree, nullptr);
            for (size_t i = 0; i < tree->CountRows(false); ++i) {
                const std::u16string name = tree->GetCellString(tree->GetRow(i), 0);
                boxes += name == u"Box";
                crates += name == u"Crate";
                if (tree->GetRow(i)->IsSelected())
                    selected = name;
                if (name == u"Box" && run == 0) {
                    tree->DeselectAllRows(false);
                    tree->SelectRow(tree->GetRow(i), true, true);
                    tree->GetController()->SelectionChangedHandler();
                }
            }
            window.RequestDefault();
        });
        auto dialog = std::make_unique<tarvel::dialogs::MoveToFolderDialog>(&kept);
        dialog->Launch(u"MoveToFolder", u"", nullptr);
        EXPECT_EQ(runs.runs, 1);
        EXPECT_EQ(dialog->GetResponse(), 1);
        EXPECT_EQ(boxes, 1u);
        EXPECT_EQ(crates, 1u);
        if (run > 0) {
            EXPECT_EQ(CString(selected).ToUtf8(), "Box");
        }
        ASSERT_NE(kept.m_resultFolder, nullptr);
        EXPECT_EQ(kept.m_resultFolder->GetID(), box->GetID());
    }
}

// The folder tree lies under a wash for the library root and a new folder,
// bare for an existing folder, following the radio buttons; the wash goes
// with the dialog.
TEST(MoveToFolderDialog, AWashCoversTheTreeUnlessAnExistingFolderIsChosen)
{
    Library l;
    l.Folder(u"Box");
    for (const int remembered : {0, 1, 2}) {
        SCOPED_TRACE(remembered);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Move To Option", remembered);
        UI_ViewP parent;
        std::vector<std::string> seen;  // per step: overlays over the tree, "shown"/"hidden", tree enabled
        auto overlays = [&] {
            std::vector<tarvel::UI_OverlaySubView_Kesto*> found;
            for (const UI_ViewP& child : parent->GetChildren())
                if (auto* overlay = dynamic_cast<tarvel::UI_OverlaySubView_Kesto*>(child.get()))
                    found.push_back(overlay);
            return found;
        };
        dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
            auto* tree = dynamic_cast<tarvel::controls::DialogLibraryItemTree*>(FindViewByID(window, "UI_TREE"));
            ASSERT_NE(tree, nullptr);
            ASSERT_NE(tree->GetParentView(), nullptr);
            parent = tree->GetParentView()->shared_from_this();
            auto note = [&] {
                const auto found = overlays();
                std::string line = std::to_string(found.size());
                if (found.size() == 1) {
                    line += found[0]->IsVisible() ? " shown" : " hidden";
                    const RectF a = found[0]->GetFrame(), b = tree->GetFrame();
                    if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height)
                        line += " elsewhere";
                }
                line += tree->IsEnabled() ? " enabled" : " disabled";
                seen.push_back(line);
            };
            note();
            for (const char* radio : {"UI_EXISTING_FOLDER", "UI_NEW_FOLDER", "UI_EXISTING_FOLDER", "UI_LIBRARY_ROOT"}) {
                if (auto* button = dynamic_cast<UI_RadioButton*>(FindViewByID(window, radio)))
                    button->UI_UserChangedValue(1);
                note();
            }
            window.RequestCancel();
        });
        tarvel::dialogs::DoMoveToFolderDialog(&l.d.doc, kNoParentID, Items({l.clip}));
        EXPECT_EQ(runs.runs, 1);
        const std::string first = remembered == 2 ? "1 hidden enabled" : "1 shown disabled";
        const std::vector<std::string> expected = {first, "1 hidden enabled", "1 shown disabled", "1 hidden enabled",
                                                   "1 shown disabled"};
        EXPECT_EQ(seen, expected);
        ASSERT_NE(parent, nullptr);
        EXPECT_TRUE(overlays().empty()) << "the dialog took its wash away";
    }
}

// Two items of one name from different folders go into a new folder
// without a question (the new folder holds nothing they could clash with);
// a Cancel to a question would leave the empty folder behind, so none is
// asked; the second takes a free name.
TEST(MoveToFolderModel, SameNamedItemsGoIntoANewFolderWithoutAQuestion)
{
    Library l;
    CLibraryFolder* other = l.Folder(u"Other");
    TestSketchView view;
    view.SetPage(&l.d.scene);
    CString name(u"Ball");
    view.CreateNewSymbolNoDialog(0, name, 0, other->GetID());
    CLibraryItem* second = nullptr;
    for (CLibraryItem* item : l.d.doc.GetLibraryController()->GetItems())
        if (item->GetParentID() == other->GetID())
            second = item;
    ASSERT_NE(second, nullptr);
    alerttest::BoxDriver boxes(alerttest::Press(alerttest::UI_MessageBox::kButtonCancel));
    TVectorOfLibraryItems items = Items({l.clip, second});
    MoveToFolderModel model(&l.d.doc, kNoParentID, &items);
    model.m_destination = MoveToFolderModel::kNewFolder;
    model.m_newName = CString(u"Fresh");
    ASSERT_TRUE(model.ValidateAndApply());
    EXPECT_TRUE(boxes.seen.empty());
    ASSERT_NE(model.m_resultFolder, nullptr);
    EXPECT_EQ(l.clip->GetParentID(), model.m_resultFolder->GetID());
    EXPECT_EQ(second->GetParentID(), model.m_resultFolder->GetID());
    CString a, b;
    l.clip->GetNameForLibrary(a);
    second->GetNameForLibrary(b);
    EXPECT_NE(a.ToUtf8(), b.ToUtf8());
}

} // namespace
