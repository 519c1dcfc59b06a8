// The library tree of dialogs: which items get rows (never the trash),
// folders closed when they hold items (an empty one as made: closed), name order without regard to case,
// the dot on one row, clicks reported only for a single selection, and the
// layout adapter that makes the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialogs/CustomControlAdapters.h"
#include "AppFramework/SketchDocLibrary.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Dialogs/DocPageReference.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "Library/tests/LibraryTestSupport.h"
#include "revozodod/UTF.h"

namespace {

using tarvel::controls::DialogLibraryItemTree;
using tarvel::controls::DialogLibraryItemTreeContainer;
using tarvel::controls::DialogLibraryItemTreeController;
using tarvel::controls::DialogLibraryTreeView;

// Gives the library name as UTF-8 for comparison with plain literals; a null item gives an empty
// string.
std::string NameOf(CLibraryItem* item)
{
    CString name;
    if (item)
        item->GetNameForLibrary(name);
    return revozodod::utility::UTF16to8(name.Str());
}

// Both kinds of click go into one list, so a test can check their order relative to each other as
// well as their number.
class Clicks : public DialogLibraryItemTreeContainer {
public:
    void HandleSingleClick(CLibraryItem* item) override { seen.push_back("click " + NameOf(item)); }
    void HandleDoubleClick(CLibraryItem* item) override { seen.push_back("double " + NameOf(item)); }
    std::vector<std::string> seen;
};

class DialogLibraryTreeTest : public ::testing::Test {
protected:
    DialogLibraryTreeTest() : tree(std::make_shared<DialogLibraryItemTree>()) { tree->SetFrame({0, 0, 220, 300}); }
    // The rows, depth first, children indented by two blanks, a closed
    // row marked "+".
    std::vector<std::string> Shown() const
    {
        // Rows inside closed folders are counted as well: "alpha" has one parent row, so it comes
        // out as "  alpha" even though its folder shows as "buttons+". Plain items count as open
        // and get no mark.
        std::vector<std::string> out;
        for (size_t i = 0; i < tree->CountRows(false); ++i) {
            auto* row = tree->GetRow(i);
            int depth = 0;
            for (auto* p = row->GetParentRow(); p; p = p->GetParentRow())
                ++depth;
            out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + NameOf(tree->GetLibraryItem(row)) +
                          (tree->IsRowOpen(row) ? "" : "+"));
        }
        return out;
    }

    // Declared before the tree, so the document and its items are destroyed after the fixture's
    // reference to the tree.
    LibraryDoc lib;
    std::shared_ptr<DialogLibraryItemTree> tree;
    Clicks clicks;
};

TEST_F(DialogLibraryTreeTest, FoldersHoldTheirItemsTheTrashIsNeverShownAndNamesSortWithoutCase)
{
    CLibraryFolder* buttons = lib.AddFolder("buttons");
    TestItem* second = lib.AddItem("Beta", buttons);
    TestItem* first = lib.AddItem("alpha", buttons);
    CLibraryFolder* empty = lib.AddFolder("Empty");
    CLibraryFolder* gone = lib.AddFolder("Gone");
    // Only the folder itself is put in the trash. "In gone" still names that folder as its parent,
    // so it has to be left out because of where its folder lies.
    gone->SetParentIDDirect(kTrashFolderID);
    TestItem* inGone = lib.AddItem("In gone", gone);
    TestItem* trashed = lib.AddItem("Trashed");
    trashed->SetParentIDDirect(kTrashFolderID);
    TestItem* top = lib.AddItem("Zebra");
    TestItem* apple = lib.AddItem("apple");
    TVectorOfLibraryItems items;
    // Children come before their folders and names are out of order, so the tree cannot rely on
    // the order of the list to find parents or to sort.
    for (CLibraryItem* item : std::vector<CLibraryItem*>{second, first, inGone, buttons, empty, gone, trashed, top, apple})
        items.push_back(item);

    tree->ShowLibraryItems(&clicks, items);
    // A sort that minded case would put "Beta" before "alpha" and "Empty" and "Zebra" before
    // "apple".
    EXPECT_EQ(Shown(), (std::vector<std::string>{"apple", "buttons+", "  alpha", "  Beta", "Empty+", "Zebra"}));
    // Nine items were given; "Gone", "In gone" and "Trashed" get no row, which leaves six.
    EXPECT_EQ(tree->NumItemsInTree(), 6);
    EXPECT_EQ(tree->GetNumberOfColumns(), 1u);
    EXPECT_EQ(tree->GetCellString(tree->GetTreeRow(first), 3), u"alpha");
    EXPECT_EQ(tree->GetCellTextForColumn(first, 1), u"");

    // Adding consumes the list: what lies below a dropped folder stays.
    TVectorOfLibraryItems rest = items;
    // The tree is emptied first so that the second filling starts without rows. A copy of the list
    // is passed because AddLibraryItems takes entries out of the vector it is given.
    tree->EmptyLibraryTree();
    tree->AddLibraryItems(rest);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0], inGone);
}

TEST_F(DialogLibraryTreeTest, TheDotMarksOneRowAndOnlyASingleSelectionIsReported)
{
    TestItem* a = lib.AddItem("a");
    TestItem* b = lib.AddItem("b");
    TVectorOfLibraryItems items;
    items.push_back(a);
    items.push_back(b);
    tree->ShowLibraryItems(&clicks, items);

    tree->SetSavedSelectionItem(a);
    EXPECT_EQ(tree->GetSavedSelectionRow(), tree->GetTreeRow(a));
    tree->SetSavedSelectionItem(b);
    EXPECT_EQ(tree->GetSavedSelectionRow(), tree->GetTreeRow(b));
    // Null does not clear the dot: the row of b keeps it.
    tree->SetSavedSelectionItem(nullptr);
    EXPECT_EQ(tree->GetSavedSelectionRow(), tree->GetTreeRow(b));

    auto* controller = static_cast<DialogLibraryItemTreeController*>(tree->GetController());
    ASSERT_NE(controller, nullptr);
    controller->DoubleClickHandler(a);  // nothing selected: nothing told
    // Selecting one row reports a click at once, which is the "click b" expected below.
    tree->SelectAndRevealLibraryItem(b);
    tree->SelectRow(tree->GetTreeRow(a), true, false);  // two selected: nothing told
    controller->DoubleClickHandler(a);
    // With both rows selected, this call takes b out and leaves a as the single selection. That
    // reports "click a", and it is why the double click given b below is told as "double a".
    tree->SelectRow(tree->GetTreeRow(b), false, false);
    controller->DoubleClickHandler(b);  // the selected one, not the one given
    EXPECT_EQ(clicks.seen, (std::vector<std::string>{"click b", "click a", "double a"}));
    EXPECT_EQ(tree->GetSelectedLibraryItem(), a);
}

TEST(DialogLibraryTreeAdapter, TheAdapterMakesTheTreeWhateverTheIdentifier)
{
    using namespace tarvel::custom_controls;
    // Builds the node the factory receives; only the identifier and the parameters differ between
    // the calls.
    const auto make = [](const std::string& identifier, const corvane::dictionary_t& parameters) {
        return LibraryTreeAdapterFactory(parameters, nubraardwynilsk::WidgetNode{"placeholder", identifier, 1},
                                         nubraardwynilsk::FactoryToken{});
    };
    // The maker is static and shared by all tests, so it is cleared first. Without one the factory
    // returns null, and Install then supplies it.
    DialogLibraryTreeView::SetMaker(nullptr);
    EXPECT_EQ(make("UI_TREE", {}), nullptr);
    DialogLibraryItemTree::Install();
    for (const char* identifier : {"UI_TREE", "UI_FOLDER_TREE", "anything"}) {
        SCOPED_TRACE(identifier);
        auto adapter = make(identifier, {});
        auto* kesto = dynamic_cast<UI_KestoWidgetAdapter*>(adapter.get());
        ASSERT_NE(kesto, nullptr);
        EXPECT_NE(dynamic_cast<DialogLibraryItemTree*>(adapter->GetView().get()), nullptr);
        // The name is compared letter by letter, so the spelling here must stay the same as the
        // one the tree gives its root.
        EXPECT_EQ(kesto->GetNUBRAIlskRoot()->GetName(), "kesto_libray_tree");
        EXPECT_FALSE(kesto->GetNUBRAIlskRoot()->HoldsCountedReference());
        EXPECT_TRUE(kesto->GetIsContainer());
        EXPECT_TRUE(adapter->GetView()->UI_WantsKeyboardFocus());
        EXPECT_EQ(adapter->GetView()->GetNodeID(), identifier);
        // With no parameters the preferred size falls back to 200 by 200; the sized adapter below
        // shows a given width of 240 taking its place.
        EXPECT_EQ(kesto->GetPreferredWidth(), 200);
        EXPECT_EQ(kesto->GetPreferredHeight(), 200);
    }
    auto sized = make("UI_TREE", {{"width", 240.0}, {"height", 220.0}});
    EXPECT_EQ(dynamic_cast<UI_KestoWidgetAdapter*>(sized.get())->GetPreferredWidth(), 240);
    // Leaves the shared maker cleared, so later tests do not find this one's tree installed.
    DialogLibraryTreeView::SetMaker(nullptr);
}

// A stage whose red box was converted to the movie clip "Ball", its
// instance left on the stage, and the symbol moved into the folder
// "Shapes".
struct BallStage {
    // The document is declared before the view, so the view is destroyed first, while the pages it
    // shows still exist.
    sketchviewtest::StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    sketchviewtest::TestSketchView view;
    CDocumentPage* ball = nullptr;
    CLibraryItem* folder = nullptr;
    // A constructor cannot use the fatal ASSERT macros, so a failed step leaves ball or folder
    // null and the tests check both before using them.
    BallStage()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        auto* box = new CPicShape(false);
        layer->FindFrame(0)->AddChild(box, CPicObj::kLast);
        sketchviewtest::AddFilledRect(box, SRECT{0, 400, 0, 400}, sketchviewtest::kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        // The conversion works on the selection, so the box must be in the frame and selected
        // before DoConvertToSymbol runs.
        box->Select(true, true);
        CString name(u"Ball");
        ball = view.DoConvertToSymbol(2, name, 0, kNoParentID, false, nullptr);
        if (CLibraryController* controller = LibraryOf(d.doc).GetLibraryController())
            folder = controller->MakeFolderXKS(CString(u"Shapes"));
        // The symbol was made at the top level with kNoParentID, so it is moved once the folder
        // exists.
        if (ball && folder)
            ball->SetParentID(folder->GetID());
    }
    // This body runs before any member is destroyed, so the view can still be given the scene
    // page.
    ~BallStage() { view.SetPage(&d.scene); }
};

// The lists dialogs show: copies of the folders, and for symbols a
// reference to each symbol page; a symbol page then finds its reference's
// row in the tree.
TEST(DialogLibraryTreeLists, FoldersAreCopiedAndSymbolsListedThroughReferences)
{
    BallStage stage;
    sketchviewtest::StageDocument& d = stage.d;
    CDocumentPage* ball = stage.ball;
    CLibraryItem* folder = stage.folder;
    ASSERT_TRUE(ball && folder);

    struct Case {
        int flags, kind;
        std::vector<std::string> names;
        bool copies;
    };
    // "Ball" was converted with type 2, so it is listed only for kind 2. With the same flags and
    // kind 0 only the folder remains.
    for (const Case& c : {Case{1, 0, {"Shapes"}, true}, Case{3, 2, {"Shapes", "Ball"}, true}, Case{3, 0, {"Shapes"}, true}}) {
        SCOPED_TRACE(c.kind);
        TVectorOfLibraryItems items;
        // Keeps the listed items alive while the vector holds plain pointers. It is declared
        // before the tree made below, so the tree's rows go before their items.
        std::vector<std::unique_ptr<CLibraryItem>> owned;
        tarvel::sketch_controller::FillVectorOfLibraryItems(&d.doc, c.flags, c.kind, items, owned);
        std::vector<std::string> names;
        for (CLibraryItem* item : items)
            names.push_back(NameOf(item));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(owned.size(), items.size());
        ASSERT_FALSE(items.empty());
        EXPECT_NE(items[0], folder) << "a copy";
        // The copy keeps the folder's id. The reference names its parent by that id, so its row
        // can be placed under the copied folder, which the parent row check below confirms.
        EXPECT_EQ(items[0]->GetID(), folder->GetID());
        if (c.kind != 2)
            continue;
        auto* reference = dynamic_cast<CDocPageReference*>(items[1]);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->GetPage(), ball);
        EXPECT_FALSE(reference->IsPendingDuplicate());
        EXPECT_EQ(reference->GetParentID(), folder->GetID());

        auto tree = std::make_shared<DialogLibraryItemTree>();
        Clicks clicks;
        tree->ShowLibraryItems(&clicks, items);
        // The page itself was never put in the list; the lookup has to get from the page to the
        // row of its reference.
        ASSERT_NE(tree->GetTreeRow(ball), nullptr);
        EXPECT_EQ(tree->GetTreeRow(ball), tree->GetTreeRow(reference));
        EXPECT_EQ(tree->GetTreeRow(ball)->GetParentRow(), tree->GetTreeRow(items[0]));
        tree->SetSavedSelectionItem(ball);
        EXPECT_EQ(tree->GetSavedSelectionRow(), tree->GetTreeRow(reference));
    }
}

// A reference shows what its page shows (kind, icon, use count, date),
// with its own name for a copy still to make, and nothing done to the
// reference reaches the page but its date.
TEST(DialogLibraryTreeLists, APageReferenceShowsItsPageAndKeepsThePageAsItIs)
{
    BallStage stage;
    CDocumentPage* ball = stage.ball;
    CLibraryItem* folder = stage.folder;
    ASSERT_TRUE(ball && folder);
    ASSERT_EQ(ball->GetUsageForLibrary(), 1) << "the instance the conversion left";
    CString kind, usage;
    ball->GetKindForLibrary(kind, false);
    ball->GetUsageStringForLibrary(usage);
    struct Case {
        const char* name;
        bool pending;
        const char16_t* own;
        const char* shown;
    } cases[] = {
        {"the symbol", false, u"", "Ball"},
        {"a copy to make", true, u"Ball copy", "Ball copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocPageReference reference(ball, c.pending, CString(c.own));
        EXPECT_EQ(NameOf(&reference), c.shown);
        EXPECT_EQ(reference.GetLabel().ToUtf8(), c.shown);
        EXPECT_EQ(reference.GetParentID(), folder->GetID());
        EXPECT_EQ(reference.GetUsageForLibrary(), 1);
        CString text;
        reference.GetUsageStringForLibrary(text);
        EXPECT_EQ(text, usage);
        // The page was asked with false and the reference with true, and both must give the same
        // text.
        reference.GetKindForLibrary(text, true);
        EXPECT_EQ(text, kind) << "the text the user reads";
        EXPECT_EQ(reference.GetBitmapIndexForLibrary(), ball->GetBitmapIndexForLibrary());
        EXPECT_EQ(reference.GetWantType(), ball->GetWantType());
        EXPECT_EQ(reference.IsPreviewable(), ball->IsPreviewable());
        EXPECT_EQ(reference.IsEditable(), ball->IsEditable());
        EXPECT_EQ(reference.HasProperties(), ball->HasProperties());
        EXPECT_FALSE(reference.CanBeParent());
        // Renaming or deleting the reference leaves the page alone.
        reference.SetLibraryItemName(CString(u"Other"));
        // The reference lives on the stack and is used again afterwards, so Delete must not free
        // it.
        reference.Delete();
        EXPECT_EQ(NameOf(&reference), "Other");
        // Both cases share one page, so it must still be called "Ball" when the second case
        // starts.
        EXPECT_EQ(NameOf(ball), "Ball");
        EXPECT_EQ(ball->GetParentID(), folder->GetID());
        EXPECT_EQ(reference.GetParentID(), folder->GetID());
        const CTime when(2001, 2, 3, 4, 5, 6);
        reference.SetModDateForLibrary(when);
        EXPECT_TRUE(ball->GetModDateForLibrary() == when);
        // Comes last because the checks above need the page. The parent id must then come from the
        // reference itself.
        reference.SetPage(nullptr);
        EXPECT_EQ(reference.GetParentID(), folder->GetID()) << "kept without a page";
    }
}

} // namespace
