// The rows and the tree of the Motion Presets panel, without a panel: disk
// and name paths (of copies too), look-ups, free names in a folder and on
// disk, opening, sorting, path look-ups, counting, pruning, and what the
// tree hands its controller.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "MotionPresets/MotionPresetsTree.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/SubView.h"
#include "AppResources/ResourceManager.h"
#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using tarvel::MotionPresetsTree;

// A fresh folder, removed with its content at the end.
struct TempFolder {
    // mkdtemp needs a writable string ending in six X's and overwrites them in place with the name
    // it made, so the pattern itself is the result. On failure the path stays empty.
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "presets-tree-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempFolder()
    {
        // The overload with an error code doesn't throw. An exception leaving a destructor would
        // end the whole test program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};
using tarvel::MotionPresetsTreeNode;

// Builds a row that belongs to no tree yet. The file name falls back to the shown name, which
// suits folders; presets pass their name with the extension, and the two top rows pass a whole
// disk path. The row counts as custom until a test sets readOnly.
std::shared_ptr<MotionPresetsTreeNode> Make(const char16_t* name, bool folder, const char16_t* file = nullptr)
{
    auto row = std::make_shared<MotionPresetsTreeNode>(CString(name), folder);
    row->fileName = CString(file ? file : name);
    row->readOnly = false;
    return row;
}

// Hangs a new row under the parent, one level deeper and with the parent's readOnly, so the
// parent's own values must be set first. It neither sorts nor lays out the tree. The returned
// pointer owns nothing and holds only as long as the parent keeps the row.
MotionPresetsTreeNode* Add(MotionPresetsTreeNode* parent, const char16_t* name, bool folder,
                           const char16_t* file = nullptr)
{
    auto row = Make(name, folder, file);
    row->level = parent->level + 1;
    row->readOnly = parent->readOnly;
    parent->AppendChildRow(row);
    return row.get();
}

// Stands in for the panel: it keeps the last thing the tree reported and changes no row itself. A
// test therefore sees the tree's request alone, and the rows stay where they were after a rename
// or a drop.
class Recorder : public tarvel::MotionPresetsTreeController {
public:
    using MotionPresetsTreeController::MotionPresetsTreeController;
    bool DoubleClickHandler(MotionPresetsTreeNode* row, nubraui::ui::PointF, uint8_t) override
    {
        doubleClicked = row;
        return true;
    }
    bool ContextMenuHandler(nubraui::ui::PointF, MotionPresetsTreeNode* row) override
    {
        menuRow = row;
        return true;
    }
    // Only the new name is kept, in order of arrival, so an empty list means that no rename was
    // asked for.
    bool FinishEditNameInRow(MotionPresetsTreeNode* row, const CString& name) override
    {
        renamed.push_back(name);
        return row != nullptr;
    }
    // Counts reports and not rows. Tests compare it with an earlier reading, because selections
    // made before have raised it already.
    void SelectionChangedHandler() override { ++selectionChanges; }
    MotionPresetsTreeNode* GetUserPresetsNode() override { return user; }
    // Without a value the tree measures names in its own cell font.
    std::optional<nubraui::controls::TextFont> GetFont() override { return font; }
    bool MoveItemsIntoFolder(MotionPresetsTreeNode* target, const std::vector<MotionPresetsTreeNode*>& rows,
                             bool ask) override
    {
        movedInto = target;
        moved = rows;
        asked = ask;
        return true;
    }
    MotionPresetsTreeNode* user = nullptr;
    std::optional<nubraui::controls::TextFont> font;
    MotionPresetsTreeNode* movedInto = nullptr;
    std::vector<MotionPresetsTreeNode*> moved;
    bool asked = false;
    MotionPresetsTreeNode* doubleClicked = nullptr;
    MotionPresetsTreeNode* menuRow = nullptr;
    std::vector<CString> renamed;
    int selectionChanges = 0;
};

// Default Presets (read-only) with folder Moves/Slide and preset Spin;
// Custom Presets with folder b/Deep and preset A.
class PresetsTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = std::make_shared<MotionPresetsTree>();
        tree->InitTree(&controller);
        tree->SetFrame({0, 0, 200, 300});
        // A top row's file name is its whole disk path, and the full paths of the rows below are
        // built on it.
        auto top = Make(u"Default Presets", true, u"/shipped/Motion Presets");
        // Set before any child is added, because Add copies the value down.
        top->readOnly = true;
        top->sortCode = 1;
        // Plain pointers are kept for the tests. They hold while the tree owns the rows, so a test
        // that removes a row must not use its pointer as a row afterwards.
        defaults = top.get();
        auto user = Make(u"Custom Presets", true, u"/home/me/Motion Presets");
        user->sortCode = 2;
        custom = user.get();
        // Appended in the other order: the sort codes put them right.
        tree->AppendRow(user);
        tree->AppendRow(top);
        moves = Add(defaults, u"Moves", true);
        slide = Add(moves, u"Slide", false, u"Slide.xml");
        spin = Add(defaults, u"Spin", false, u"Spin.xml");
        b = Add(custom, u"b", true);
        deep = Add(b, u"Deep", true);
        a = Add(custom, u"A", false, u"A.xml");
        controller.user = custom;
        // Sorting comes before the layout, so that the row positions follow the sorted order. Here
        // it puts Default Presets first and moves A ahead of b.
        tree->SortTree();
        tree->LayoutRows();
    }
    // Declared before the tree and so destroyed after it, since the tree keeps a pointer to this
    // controller.
    Recorder controller{nullptr};
    std::shared_ptr<MotionPresetsTree> tree;
    MotionPresetsTreeNode *defaults, *custom, *moves, *slide, *spin, *b, *deep, *a;
};

TEST_F(PresetsTreeTest, RowsAnswerDiskAndNamePathsAndACopyAnswersItsSources)
{
    EXPECT_EQ(defaults->GetFullPath(), CString(u"/shipped/Motion Presets"));
    EXPECT_EQ(defaults->GetNamePath(), CString(u"Default Presets"));
    EXPECT_EQ(defaults->GetParentRowReal(), nullptr);
    EXPECT_EQ(slide->GetFullPath(), CString(u"/shipped/Motion Presets/Moves/Slide.xml"));
    EXPECT_EQ(slide->GetNamePath(), CString(u"Default Presets/Moves/Slide"));
    // A copy at the top of another tree stands for its source.
    MotionPresetsTree list;
    auto copy = Make(u"Slide", false, u"Slide.xml");
    copy->sourceRow = slide->shared_from_this();
    // The copy is a top row in its list but carries the level of its source, here 2.
    copy->level = slide->level;
    list.AppendRow(copy);
    EXPECT_EQ(copy->GetFullPath(), slide->GetFullPath());
    EXPECT_EQ(copy->GetNamePath(), slide->GetNamePath());
    // The real parent is found through the source row, while the plain parent below is the one in
    // the copy's own list, where it has none.
    EXPECT_EQ(copy->GetParentRowReal(), moves);
    EXPECT_EQ(copy->GetParentRow(), nullptr);
}

TEST_F(PresetsTreeTest, LookUpsAreExactAndNewNamesIgnoreLetterCase)
{
    // This look-up compares file names with their extension; the display-name look-up two lines
    // down compares the shown names. Both need the exact letter case, whereas the uniqueness check
    // treats spin as taken by Spin.
    EXPECT_EQ(defaults->FindChildByName(CString(u"Spin.xml")), spin);
    EXPECT_EQ(defaults->FindChildByName(CString(u"spin.xml")), nullptr);
    EXPECT_EQ(defaults->FindChildByDisplayName(CString(u"spin")), nullptr);
    EXPECT_FALSE(defaults->NameIsUniqueAmongChildren(CString(u"spin")));
    // Only direct children count: Slide exists, but inside Moves.
    EXPECT_TRUE(defaults->NameIsUniqueAmongChildren(CString(u"Slide")));
    // The text after the equals sign is the pattern of the name, and @0 is where the number goes.
    const char* key = "$$$/IDS_LIB_NEWFOLDERNAME=untitled folder @0";
    struct Case {
        std::vector<const char16_t*> children;
        const char16_t* expected;
    };
    // The first free number wins, not the highest plus one: with only number 2 taken the answer is
    // 1. With 1 and an upper-case 2 taken it is 3, because letter case is ignored.
    for (const Case& c : std::vector<Case>{{{}, u"untitled folder 1"},
                                           {{u"untitled folder 1", u"UNTITLED FOLDER 2"}, u"untitled folder 3"},
                                           {{u"untitled folder 2"}, u"untitled folder 1"}}) {
        auto folder = Make(u"F", true);
        for (const char16_t* child : c.children)
            Add(folder.get(), child, true);
        CString name;
        EXPECT_TRUE(folder->GetUniqueName(key, name));
        EXPECT_EQ(name, CString(c.expected));
    }
}

TEST(PresetsTreeNode, AFreeNameOnDiskNumbersTheBaseAndKeepsTheExtension)
{
    TempFolder temp;
    const fs::path folder = temp.path;
    // Moves and Moves 1 are plain files here, not folders.
    for (const char* file : {"Spin.xml", "Spin 1.xml", "Wave.jsks", "Moves", "Moves 1"})
        std::ofstream(folder / file) << "x";
    const CString path = CString::FromUtf8(folder.string());
    struct Case {
        const char16_t* file;
        bool folder;
        const char16_t* fileAfter;
        const char16_t* shownAfter;
    };
    // Spin.xml and Spin 1.xml exist, so the next free name is Spin 2.xml. A name that is free to
    // begin with stays without a number, and Wave keeps its own extension instead of getting .xml.
    for (const Case& c : {Case{u"Spin.xml", false, u"Spin 2.xml", u"Spin 2"},
                          Case{u"Free.xml", false, u"Free.xml", u"Free"},
                          Case{u"Wave.jsks", false, u"Wave 1.jsks", u"Wave 1"},
                          // Plain files count for folders too.
                          Case{u"Moves", true, u"Moves 2", u"Moves 2"}}) {
        // The shown name is the file name cut at its last dot. A folder keeps its whole name,
        // since a dot in it starts no extension.
        CString shown(c.file);
        if (!c.folder)
            shown = shown.Left(shown.ReverseFind(u'.'));
        auto row = Make(shown.Str().c_str(), c.folder, c.file);
        // The call returns the free file name and also stores it in the row, together with the
        // matching shown name. The two checks below look at that side effect.
        EXPECT_EQ(row->MakeUniqueNameInPath(path), CString(c.fileAfter));
        EXPECT_EQ(row->fileName, CString(c.fileAfter));
        EXPECT_EQ(row->displayName, CString(c.shownAfter));
    }
    // Nothing on disk changed.
    EXPECT_FALSE(fs::exists(folder / "Spin 2.xml"));
}

TEST_F(PresetsTreeTest, TopRowsKeepTheirOrderAndFolderRowsSortByNameIgnoringCase)
{
    // An assertion, because the next line reads the first element and must not do so on an empty
    // list.
    ASSERT_EQ(tree->GetTopLevelRows().size(), 2u);
    EXPECT_EQ(tree->GetTopLevelRows()[0].get(), defaults);
    EXPECT_EQ(custom->GetChildRows()[0].get(), a) << "A before b: folders and presets interleave";
    std::vector<MotionPresetsTreeNode*> rows;
    tree->GetAllRows(rows);
    std::vector<CString> paths;
    for (MotionPresetsTreeNode* row : rows)
        paths.push_back(row->GetNamePath());
    // Every row, closed folders included, depth first.
    EXPECT_EQ(paths, (std::vector<CString>{u"Default Presets", u"Default Presets/Moves", u"Default Presets/Moves/Slide",
                                           u"Default Presets/Spin", u"Custom Presets", u"Custom Presets/A",
                                           u"Custom Presets/b", u"Custom Presets/b/Deep"}));
    // Two top rows with three rows below each: Moves, Slide and Spin, then A, b and Deep.
    EXPECT_EQ(tree->CountAllRows(), 8u);
    EXPECT_EQ(tree->GetVisibleRowIndex(custom), 1u) << "both top rows closed";
    EXPECT_EQ(tree->GetVisibleRowIndex(slide), 2u) << "a hidden row counts all shown ones";
}

// The tree's own sort (the one its toolkit runs) is the presets order, and
// every column sorts by the display name.
TEST_F(PresetsTreeTest, TheToolkitSortUsesThePresetsOrder)
{
    // Out of order again, and at the toolkit's level.
    auto z = Add(custom, u"zed", false, u"zed.xml");
    // The temporary shared pointer keeps the row alive during the call. Afterwards nothing here
    // need own it any more, so the test goes on with a new row and leaves the old pointer alone.
    custom->RemoveChild(a->shared_from_this().get());
    auto again = Make(u"A", false, u"A.xml");
    // Set by hand, because the row is appended directly and not through Add.
    again->level = 1;
    custom->AppendChildRow(again);
    // Sorting is called through the toolkit's type, as the toolkit itself does. The presets order
    // must hold there too, not only for callers that know the derived class.
    nubraui::controls::UI_MultiColumnTree& base = *tree;
    base.SortTree();
    std::vector<CString> names;
    for (const auto& row : custom->GetChildRows())
        names.push_back(tarvel::GetMotionPresetsRowPtr(row.get())->displayName);
    EXPECT_EQ(names, (std::vector<CString>{u"A", u"b", u"zed"}));
    EXPECT_EQ(tree->GetTopLevelRows()[0].get(), defaults);
    // The shown name is the key, without .xml and whatever the column number is. A null row gives
    // an empty key instead of failing.
    EXPECT_EQ(base.GetCellSortData(z, 0), u"zed");
    EXPECT_EQ(base.GetCellSortData(z, 3), u"zed");
    EXPECT_EQ(base.GetCellSortData(nullptr, 0), u"");
}

// The icon of each kind of row is a picture of its own in the resources.
TEST(PresetsTreeIcons, EachKindOfRowHasItsOwnPicture)
{
    const kestopro::ResourceManager resources(kestopro::ResourceManager::FindResourceFolder());
    // The provider holds a pointer to the resources, so it is declared after them and goes first.
    kestopro::IconProvider icons(&resources);
    auto preset = Make(u"Spin", false, u"Spin.xml");
    auto shipped = Make(u"Spin", false, u"Spin.xml");
    shipped->readOnly = true;
    auto empty = Make(u"Moves", true);
    auto full = Make(u"Tricks", true);
    // One child is what sets this folder apart from the empty one. Neither is opened in this test,
    // so the picture follows the content and not the open state.
    full->AppendChildRow(Make(u"Jump", false, u"Jump.xml"));
    struct Case {
        const MotionPresetsTreeNode* row;
        bool forDrag;
        const char* file;
    };
    // Dragging hides the difference between custom and default presets, while folders look the
    // same dragged or not.
    for (const Case& c : {Case{preset.get(), false, "TweenPresetCustom_Sm.png"},
                          Case{shipped.get(), false, "TweenPresetDefault_Sm.png"},
                          Case{preset.get(), true, "tweenpreset_drag.png"},
                          Case{shipped.get(), true, "tweenpreset_drag.png"},
                          Case{empty.get(), false, "FolderOpen_Sm.png"}, Case{empty.get(), true, "FolderOpen_Sm.png"},
                          Case{full.get(), false, "Folder_Sm.png"}, Case{full.get(), true, "Folder_Sm.png"}}) {
        // Name and size come from the row and the drag flag alone, so no tree is needed.
        const auto icon = icons.GetIcon(MotionPresetsTree::IconNameForRow(*c.row, c.forDrag),
                                        kestopro::IconOptions(MotionPresetsTree::IconSizeForRow(*c.row, c.forDrag)));
        // Asserted, because the next line reads through the icon.
        ASSERT_TRUE(icon) << c.file;
        EXPECT_EQ(icon->fileName, c.file);
    }
}

TEST_F(PresetsTreeTest, PathsFindRowsExactlyAndOpeningGoesDown)
{
    // The path is made of shown names, so Slide is given without its extension.
    EXPECT_EQ(tree->FindRowByPath(CString(u"Default Presets/Moves/Slide")), slide);
    // Slashes at either end are ignored, however many there are. A doubled slash in the middle
    // leaves an empty part that matches no row, and a path of slashes alone names nothing.
    EXPECT_EQ(tree->FindRowByPath(CString(u"//Default Presets/Moves/Slide/")), slide);
    EXPECT_EQ(tree->FindRowByPath(CString(u"Default Presets//Moves")), nullptr);
    EXPECT_EQ(tree->FindRowByPath(CString(u"default presets")), nullptr);
    EXPECT_EQ(tree->FindRowByPath(CString(u"/")), nullptr);
    // This one takes the path on disk, not the path of shown names.
    EXPECT_TRUE(tree->SelectRowByFullPath(CString(u"/home/me/Motion Presets")));
    EXPECT_EQ(tree->GetSingleSelectedItem(), custom);
    // The first argument opens or closes, the second carries the change down to the folders
    // inside. Deep has no children and still takes the open state.
    custom->OpenRow(true, true);
    EXPECT_TRUE(custom->IsOpen() && b->IsOpen() && deep->IsOpen());
    custom->OpenRow(false, true);
    EXPECT_FALSE(custom->IsOpen() || b->IsOpen() || deep->IsOpen());
    // Without the second argument b keeps the closed state it got from the call before.
    custom->OpenRow(true, false);
    EXPECT_TRUE(custom->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    // Revealing the selected row opens every folder above it.
    custom->OpenRow(false, true);
    // The last argument drops the previous selection, so custom no longer counts and deep is the
    // single selected row.
    tree->SelectRow(deep, true, true);
    tree->RevealSelectedRow(false);
    EXPECT_TRUE(custom->IsOpen() && b->IsOpen());
    // Only the folders above are opened; the revealed row keeps its own state.
    EXPECT_FALSE(deep->IsOpen());
    // With nothing selected there is no row to reveal, and the call below has only to return.
    tree->SelectRow(deep, false, false);
    tree->RevealSelectedRow(true);
}

TEST_F(PresetsTreeTest, RevealingScrollsTheRowWhollyIntoViewAndNoFurther)
{
    // A view of two rows over the eight rows, all open.
    nubraui::ui::UI_ScrollView scroll;
    scroll.UI_SetSize(200, 40);
    scroll.SetContent(tree.get());
    // Every folder with children has to be open and laid out, for a row's position to be its index
    // times the step.
    defaults->OpenRow(true, true);
    custom->OpenRow(true, true);
    tree->LayoutRows();
    // A row takes its height plus the one-unit gap below it.
    const float step = MotionPresetsTree::kRowHeight + 1;
    struct Step {
        const char* what;
        MotionPresetsTreeNode* row;
        bool force;
        float scrolled;
    };
    // Each step starts from the scroll position the one before left. Deep is row 7, so its bottom
    // lies at 7 steps plus one row height, and taking off the view's 40 puts it at the lower edge.
    // Row b, just above, is then wholly in view and moves nothing. Spin is row 3 and lies above
    // the view, so its top decides.
    const std::vector<Step> steps{
        {"the last row: its bottom at the view's", deep, false, 7 * step + MotionPresetsTree::kRowHeight - 40},
        {"a row already shown: no scroll", b, false, 7 * step + MotionPresetsTree::kRowHeight - 40},
        {"a row above: its top at the view's", spin, false, 3 * step},
        {"forced: one pixel lower", defaults, true, 1},
        {"the first row", defaults, false, 0},
    };
    for (const Step& s : steps) {
        tree->RevealRow(s.row, s.force);
        EXPECT_FLOAT_EQ(scroll.GetScrollPosition().y, s.scrolled) << s.what;
    }
    // The view is back at 0 and A is row 5, below it, so its bottom edge decides as it did for the
    // last row.
    tree->SelectRow(a, true, true);
    tree->RevealSelectedRow(false);
    EXPECT_FLOAT_EQ(scroll.GetScrollPosition().y, 5 * step + MotionPresetsTree::kRowHeight - 40) << "the selected row";
    // The tree belongs to the fixture and outlives this local view, so the two are separated
    // before the view goes.
    scroll.SetContent(nullptr);
}

TEST_F(PresetsTreeTest, AddedRowsAreSortedInSelectedAndRevealedAndPruningKeepsOuterCustomRows)
{
    MotionPresetsTreeNode* added = nullptr;
    // The new row comes back through the last argument, which is reused for the preset below. From
    // there on it means Zoom and no longer the folder.
    ASSERT_TRUE(tree->AddFolder(custom, CString(u"a folder"), &added));
    EXPECT_EQ(added->level, 1);
    EXPECT_FALSE(added->readOnly || added->IsOpen());
    EXPECT_EQ(tree->GetSingleSelectedItem(), added);
    EXPECT_TRUE(custom->IsOpen()) << "revealed";
    EXPECT_EQ(custom->GetChildRows()[1].get(), added) << "A, a folder, b";
    // The shown name and the file name are given separately, and the disk path is built from the
    // file name.
    ASSERT_TRUE(tree->AddPreset(b, CString(u"Zoom"), CString(u"Zoom.xml"), &added));
    EXPECT_EQ(added->GetFullPath(), CString(u"/home/me/Motion Presets/b/Zoom.xml"));
    MotionPresetsTree other;
    EXPECT_FALSE(other.AddPreset(b, CString(u"X"), CString(u"X.xml"))) << "a parent of another tree";

    // A folder with a row inside it drags only the folder; read-only and
    // top rows never go.
    EXPECT_EQ(tree->PruneSelectedRows({b, added, deep, spin, custom, a}),
              (std::vector<MotionPresetsTreeNode*>{b, added, deep, a}))
        << "nothing selected yet: each custom row stands alone";
    tree->SelectRow(b, true, true);
    tree->SelectRow(deep, true, false);
    tree->SelectRow(a, true, false);
    // Deep is dropped because its folder b is selected too. The rows were selected as b, Deep, A
    // but come back as A, b, so the order is that of the tree and not of the selecting.
    EXPECT_EQ(tree->PruneSelectedRows(tree->GetSelectedItems()), (std::vector<MotionPresetsTreeNode*>{a, b}));

    // Removing a folder takes its content along. Eight rows plus the added folder and Zoom make
    // ten, and b, Deep and Zoom leave, which gives seven.
    tree->RemoveRow(b, true);
    EXPECT_EQ(tree->FindRowByPath(CString(u"Custom Presets/b/Deep")), nullptr);
    EXPECT_EQ(tree->CountAllRows(), 7u);
    EXPECT_EQ(tree->GetSingleSelectedItem(), a) << "a selection remains: it stays";
    // Taking the last selected row out selects the first top row.
    tree->RemoveRow(a, true);
    EXPECT_EQ(tree->GetSingleSelectedItem(), defaults);
    // The list of shown rows must have dropped A without a new layout. The old pointer is only
    // compared here, never read through.
    const std::vector<nubraui::controls::UI_MultiColumnTreeRow*>& shown = tree->GetOpenedRows();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), a), shown.end());
}

TEST_F(PresetsTreeTest, ClicksAndRenamesReachTheControllerOnlyForCustomRows)
{
    // Both top rows are opened and laid out, so that their children have cell positions to click
    // on.
    tree->OpenRow(custom);
    tree->OpenRow(defaults);
    tree->LayoutRows();
    // Double-clicks a row dx units into its name cell and gives back the row the controller heard
    // of. The record is cleared first, so null means that this very click was not passed on.
    auto click = [&](MotionPresetsTreeNode* row, float dx) {
        const nubraui::ui::RectF cell = row->GetCellRect(0);
        controller.doubleClicked = nullptr;
        tree->NotifyOfRowDoubleClicked(row, {cell.x + dx, cell.y + 2}, 0, 2);
        return controller.doubleClicked;
    };
    EXPECT_EQ(click(b, 120), b) << "on the name: rename";
    // Moves was closed before, so the double click must open it although the controller hears
    // nothing.
    EXPECT_EQ(click(moves, 120), nullptr) << "a default folder only opens";
    EXPECT_TRUE(moves->IsOpen());
    EXPECT_EQ(click(custom, 120), nullptr);
    EXPECT_FALSE(custom->IsOpen()) << "a top row only closes";

    // A right click selects the row without telling the controller.
    const int changes = controller.selectionChanges;
    EXPECT_TRUE(tree->NotifyOfRowContextMenu(spin, {1, 1}));
    EXPECT_EQ(controller.menuRow, spin);
    EXPECT_EQ(tree->GetSingleSelectedItem(), spin);
    EXPECT_EQ(controller.selectionChanges, changes);
    // With Shift held the row joins the selection, still unreported.
    nubraui::ui::ScriptedKeyState::Get().SetKeyDown(nubraui::ui::kKeyShift, true);
    EXPECT_TRUE(tree->NotifyOfRowContextMenu(moves, {1, 1}));
    // The key state is shared by the whole program. Left down, Shift would turn the next clicks
    // into extending ones.
    nubraui::ui::ScriptedKeyState::Get().Reset();
    EXPECT_EQ(controller.menuRow, moves);
    EXPECT_EQ(tree->GetSelectedItems().size(), 2u);
    EXPECT_TRUE(spin->IsSelected() && moves->IsSelected());
    EXPECT_EQ(controller.selectionChanges, changes);
    // A selected row stays as the selection is.
    EXPECT_TRUE(tree->NotifyOfRowContextMenu(spin, {1, 1}));
    // Clicking one of two selected rows keeps both, so a menu can act on the whole selection.
    EXPECT_EQ(tree->GetSelectedItems().size(), 2u);
    tree->SelectRow(a, true, true);
    // Selecting through the tree's own method is reported, and exactly once, unlike the right
    // clicks before.
    EXPECT_EQ(controller.selectionChanges, changes + 1);

    // Renaming in place: characters that make no file name are undone as
    // they are typed; committing the same name is no rename.
    tree->EditNameInRow(a);
    // The cast gives null both when no editor is open and when it is of another kind, and the
    // assertion covers the two.
    auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(tree->GetCellEditor());
    ASSERT_TRUE(field);
    // The field starts with the shown name, without .xml.
    EXPECT_EQ(field->GetText(), u"A");
    // The dot is what gets undone here: the field falls back to the last accepted text, A.
    field->UI_UserEditedText(u"A.b");
    EXPECT_EQ(field->GetText(), u"A");
    // An empty field is accepted while typing, since a user may clear the old name before entering
    // the new one.
    field->UI_UserEditedText(u"");
    EXPECT_EQ(field->GetText(), u"");
    field->UI_UserEditedText(u"A");
    field->UI_UserCommitted(nubraui::controls::UI_TextEdit::kCommitReturn);
    EXPECT_TRUE(controller.renamed.empty());
    EXPECT_EQ(tree->GetEditRow(), nullptr);
    tree->EditNameInRow(a);
    // Cancelling goes through the editor and must end the edit without asking for a rename.
    tree->GetCellEditor()->CancelInteractiveChange();
    EXPECT_TRUE(controller.renamed.empty());

    // Editing needs a custom row below the top level: spin fails because it is read-only, custom
    // because it is a top row.
    EXPECT_FALSE(tree->IsCellEditable(spin, 0));
    EXPECT_FALSE(tree->IsCellEditable(custom, 0));
    EXPECT_TRUE(tree->IsCellEditable(a, 0));
    // The same rule as in the text field: writing A over A is dropped, and only Bounce reaches the
    // controller.
    tree->SetCellString(a, 0, u"A");
    tree->SetCellString(a, 0, u"Bounce");
    EXPECT_EQ(controller.renamed, std::vector<CString>{CString(u"Bounce")}) << "the same name is no rename";
}

TEST_F(PresetsTreeTest, TheColumnFitsTheTreeOrItsWidestShownRow)
{
    // The short names fit easily in 300, so the column takes the tree's width less one indent.
    tree->SetFrame({0, 0, 300, 200});
    tree->SetWidth();
    EXPECT_EQ(tree->GetColumnWidth(0), 300 - MotionPresetsTree::kIndent);
    custom->OpenRow(true, true);
    tree->LayoutRows();
    MotionPresetsTreeNode* longest =
        Add(deep, u"A rather long preset name that needs far more room than the tree has", false, u"Long.xml");
    // Opened because only shown rows are measured. Inside a closed folder the long name would not
    // widen the column.
    tree->OpenRow(deep);
    tree->LayoutRows();
    tree->SetWidth();
    EXPECT_GT(tree->GetColumnWidth(0), 300 - MotionPresetsTree::kIndent);
    // Names are measured in the controller's font.
    const float inCellFont = tree->GetColumnWidth(0);
    // The large size must show in the width. If the tree still measured in its own font, the
    // column would stay as it was.
    controller.font = nubraui::controls::TextFont{{}, {}, 40};
    tree->SetWidth();
    const nubraui::drawbot::BufferImageP icon = MotionPresetsTree::GetIconForRow(longest, false);
    // The row sits at level 3, below custom, b and deep, hence three indents. To these come a
    // fixed 20, the name's width in the controller's font and the icon's width, which counts as 0
    // when there is no icon.
    const float expected = 3 * MotionPresetsTree::kIndent + 20 +
                           nubraui::controls::MeasureText(longest->displayName.Str(), *controller.font).width +
                           (icon ? static_cast<float>(icon->Width()) : 0.0f);
    EXPECT_FLOAT_EQ(tree->GetColumnWidth(0), expected);
    EXPECT_GT(tree->GetColumnWidth(0), inCellFont);
    // Cleared so that the empty tree below is not measured with the large font.
    controller.font.reset();
    MotionPresetsTree empty;
    empty.InitTree(&controller);
    const float before = empty.GetColumnWidth(0);
    empty.SetFrame({0, 0, 500, 100});
    empty.SetWidth();
    EXPECT_EQ(empty.GetColumnWidth(0), before) << "no rows: the column stays";
}

// A drag that keeps what it was given.
class RecordedDrag : public nubraui::controls::OutgoingDrag {
public:
    // The drag object is handed over to the tree and may be gone by the time of the checks, so
    // what it was given goes into a map that the test owns.
    explicit RecordedDrag(std::map<std::string, std::string>& sent) : m_sent(sent) {}
    void PutAsBytes(const std::string& type, const std::vector<uint8_t>& bytes) override
    {
        m_sent[type] = std::string(bytes.begin(), bytes.end());
    }
    void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::ui::PointF) override {}
    // Returns at once with the allowed actions, so no real drag loop waits for a mouse.
    int DoDragAndDrop(int allowed) override { return allowed; }

private:
    std::map<std::string, std::string>& m_sent;
};

TEST_F(PresetsTreeTest, DragsCarryTheOuterCustomRowsAndDropsLandInCustomFolders)
{
    std::map<std::string, std::string> sent;
    // The factory is shared by the program, so the previous one is kept for the end of the test.
    auto previous = nubraui::controls::SetDragFactory(
        [&sent](const nubraui::ui::MouseEvent&) { return std::make_unique<RecordedDrag>(sent); });
    custom->OpenRow(true, true);
    defaults->OpenRow(true, true);
    tree->LayoutRows();
    const std::string type = nubraui::controls::RegisterCustomDataType(tarvel::sCustomDataType);
    const nubraui::ui::MouseEvent mouse(nubraui::ui::MouseEvent::kMove, 1, 1, {0, 0}, 0);

    tree->SelectRow(spin, true, true);
    tree->SelectRow(defaults, true, false);
    // The call answers true even though no drag starts; that nothing was sent is what shows the
    // refusal.
    EXPECT_TRUE(tree->OnSelectedRowsBeingDragged(mouse));
    EXPECT_TRUE(sent.empty()) << "read-only and top rows start no drag";

    // Replaces the selection, so spin and defaults are out of it. Deep is selected along with its
    // folder b and must travel only as part of it.
    tree->SelectRow(b, true, true);
    tree->SelectRow(deep, true, false);
    tree->SelectRow(a, true, false);
    EXPECT_TRUE(tree->OnSelectedRowsBeingDragged(mouse));
    EXPECT_EQ(tree->GetDraggedRows(), (std::vector<MotionPresetsTreeNode*>{a, b}));
    // Default, Moves, Slide, Spin, Custom, A, b: A is the sixth shown row.
    EXPECT_EQ(sent[type], "Row 5\nRow 6\n");

    // The data has the tree's own type but no bytes. The drop still finds its rows, because the
    // tree remembers what it is dragging and doesn't read them from the data.
    nubraui::controls::MemoryDragData ours;
    ours.Put(type, {});
    nubraui::controls::MemoryDragData foreign;
    foreign.Put("text/plain", {'x'});
    // Sends one drop event and returns the filled-in data, so a check can read the answer. The
    // point lies 30 units into the row's name cell at half its height; for null it lies at 900,
    // far below the last row.
    auto over = [&](MotionPresetsTreeNode* row, int action, const nubraui::controls::DragData& what) {
        nubraui::controls::DropSupportData data;
        const nubraui::ui::RectF cell = row ? row->GetCellRect(0) : nubraui::ui::RectF{0, 0, 0, 0};
        data.position = row ? nubraui::ui::PointF{cell.x + 30, cell.y + cell.height / 2} : nubraui::ui::PointF{5, 900};
        data.dragData = &what;
        EXPECT_TRUE(tree->OnDropSupport(action, &data));
        return data;
    };
    using nubraui::controls::kDropDraggedOver;
    using nubraui::controls::kDropOperationMove;
    using nubraui::controls::kDropOperationNone;
    EXPECT_FALSE(over(deep, kDropDraggedOver, foreign).accept) << "data of another kind";
    // A folder never goes into itself or a folder inside it: the custom
    // presets row is framed instead.
    const auto refused = over(deep, kDropDraggedOver, ours);
    // The rows being dragged are still A and b, and Deep lies inside b.
    EXPECT_EQ(refused.dropOperation, kDropOperationNone);
    EXPECT_EQ(tree->GetDropHighlightRow(), custom);
    EXPECT_FALSE(tree->IsDragFeedbackShown()) << "no frame where the drop is refused";
    over(a, nubraui::controls::kDropEntered, ours);
    EXPECT_TRUE(tree->IsDragFeedbackShown()) << "the frame shows where it may drop";
    // Going back to Deep must hide the frame again. Each event decides anew, and nothing is
    // carried over from the row before.
    over(deep, kDropDraggedOver, ours);
    EXPECT_FALSE(tree->IsDragFeedbackShown());
    over(a, kDropDraggedOver, ours);
    over(a, nubraui::controls::kDropLeft, ours);
    EXPECT_FALSE(tree->IsDragFeedbackShown()) << "leaving takes the frame away";
    // A new drag of A alone replaces the remembered rows. With b still among them, the cases for
    // Deep and b below would be refused.
    tree->SelectRow(a, true, true);
    tree->OnSelectedRowsBeingDragged(mouse);
    struct Case {
        MotionPresetsTreeNode* at;
        MotionPresetsTreeNode* target;
    };
    // A custom folder takes the drop itself. Over a default preset, a default folder or the empty
    // space below the rows, it goes to Custom Presets.
    for (const Case& c : {Case{spin, custom}, Case{moves, custom}, Case{nullptr, custom}, Case{deep, deep},
                          Case{b, b}}) {
        EXPECT_EQ(over(c.at, kDropDraggedOver, ours).dropOperation, kDropOperationMove);
        EXPECT_EQ(tree->GetDropHighlightRow(), c.target) << (c.at ? c.at->GetNamePath().ToUtf8() : "below the rows");
    }
    EXPECT_TRUE(tree->IsDragFeedbackShown());
    // The one-unit gap between two rows belongs to the lower one.
    {
        const nubraui::ui::RectF upper = b->GetCellRect(0), lower = deep->GetCellRect(0);
        // Makes sure that Deep lies right below b with a gap of one unit. The points half a unit
        // to either side of b's lower edge mean nothing otherwise.
        ASSERT_EQ(lower.y, upper.y + upper.height + 1);
        const float x = lower.x + 30;
        EXPECT_EQ(tree->FindRowAt({x, upper.y + upper.height + 0.5f}), deep);
        EXPECT_EQ(tree->FindRowAt({x, upper.y + upper.height - 0.5f}), b);
        // The height is right but the point is 30 units left of the cell, so the horizontal
        // position counts too.
        EXPECT_EQ(tree->FindRowAt({lower.x - 30, lower.y + 2}), nullptr) << "left of the name cell";
    }
    // The drop only hands the target, the dragged rows and the wish to ask first to the
    // controller. Moving them is the controller's work, and here it just records them.
    over(deep, nubraui::controls::kDropDropped, ours);
    EXPECT_FALSE(tree->IsDragFeedbackShown()) << "the drop takes the frame away";
    EXPECT_EQ(controller.movedInto, deep);
    EXPECT_EQ(controller.moved, std::vector<MotionPresetsTreeNode*>{a});
    EXPECT_TRUE(controller.asked);
    // The target is forgotten after the drop, so a later drag starts without an old highlight.
    EXPECT_EQ(tree->GetDropHighlightRow(), nullptr);
    // Needed because the factory refers to the local map, which ends with this test. A later drag
    // in another test would write into it.
    nubraui::controls::SetDragFactory(previous);
}

}  // namespace
