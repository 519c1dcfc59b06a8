// The library tree as a drop target, with made-up drag data: where dragged
// items may go (their own folder, a subfolder, the top level, a filtered
// tree, a disabled one, another document, bytes without a drag of this
// process), which effect shows, what the controller is asked to do, files on
// folders, stage objects, the running drag's container, and scrolling near
// the edges.
#include "Library/panel/LibraryItemDrop.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/LibraryItemRef.h"
#include "Library/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvel {
namespace {

// Drag data with the given types, bytes and files at a point.
class DropTestData : public LibraryDropData {
public:
    std::map<std::string, std::vector<unsigned char>> bytes;
    std::vector<std::u16string> files;
    std::vector<std::u16string> folders;
    nubraui::ui::PointF point{0, 0};

    bool HasType(const std::string& type) const override
    {
        return bytes.count(type) || (type == kLibraryDropFilesType && !(files.empty() && folders.empty()));
    }
    bool GetBytes(const std::string& type, std::vector<unsigned char>& out) const override
    {
        const auto found = bytes.find(type);
        if (found == bytes.end())
            return false;
        out = found->second;
        return true;
    }
    bool GetFiles(std::vector<std::u16string>& outFiles, std::vector<std::u16string>& outFolders) const override
    {
        outFiles = files;
        outFolders = folders;
        return true;
    }
    nubraui::ui::PointF GetDragPoint() const override { return point; }
};

// Rows at whole y values; the tree is 200 by 300.
class DropTestHost : public LibraryTreeDropSupport::Host {
public:
    std::map<int, CLibraryItem*> rows;
    int timerChanges = 0;
    bool timer = false;
    float scrolledY = 0;
    int feedback = 0;

    CLibraryItem* DropRowItemAt(nubraui::ui::PointF point) override
    {
        const auto found = rows.find(static_cast<int>(point.y));
        return found == rows.end() ? nullptr : found->second;
    }
    nubraui::ui::RectF DropTreeRect() const override { return {0, 0, 200, 300}; }
    void SetAutoScrollTimer(bool on) override
    {
        timer = on;
        ++timerChanges;
    }
    void OffsetDropScroll(float, float dy) override { scrolledY += dy; }
    void DropFeedbackChanged() override { ++feedback; }
};

// Keeps what the tree asks and tells; takes what the case allows.
class DropTestController : public LibraryItemTreeController {
public:
    using LibraryItemTreeController::LibraryItemTreeController;
    bool takesStage = false;
    std::vector<std::string> calls;
    TVectorOfLibraryItems dropped;
    TLibraryItemID folder;

    bool AllowDrop(CSketchDoc* targetDoc, CLibraryItem* target, CSketchDoc* source,
                   const TVectorOfLibraryItems& items) override
    {
        return tarvel::AllowDrop(targetDoc, target, source, &items);
    }
    void DropItems(CSketchDoc*, CLibraryItem* target, const TVectorOfLibraryItems& items) override
    {
        calls.push_back("items");
        dropped = items;
        folder = target ? target->GetID() : kNoParentID;
    }
    bool AllowDropStageItems() override { return takesStage; }
    void DropStageItems(const TLibraryItemID& id) override
    {
        calls.push_back("stage");
        folder = id;
    }
    bool AllowDropFiles(const std::vector<std::u16string>& files, const std::vector<std::u16string>&) override
    {
        calls.push_back("allow files " + std::to_string(files.size()));
        return !files.empty();
    }
    void DropFiles(const std::vector<std::u16string>& files, const std::vector<std::u16string>&,
                   const TLibraryItemID& id) override
    {
        calls.push_back("files " + std::to_string(files.size()));
        folder = id;
    }
};

class LibraryItemDropTest : public ::testing::Test {
protected:
    LibraryItemDropTest() : tree(std::make_shared<LibraryItemTree>()), controller(tree.get()), drop(*tree, host)
    {
        tree->InitTree(&controller);
        tree->SetSketchDoc(&lib.doc);
        // Top level: folder A (holding B and x), y.
        folderA = lib.AddFolder("A");
        folderB = lib.AddFolder("B", folderA);
        x = lib.AddItem("x", folderA);
        y = lib.AddItem("y");
        host.rows = {{10, folderA}, {30, folderB}, {50, x}, {70, y}};
        Rows();
    }
    void Rows()
    {
        TVectorOfLibraryItems all;
        all.assign({folderA, folderB, x, y});
        tree->EmptyTree();
        tree->AddLibraryItems(all);
    }
    // The effect a drag of the items from a document shows at a row's y
    // (anything else: the empty area).
    int EffectOf(CSketchDoc* source, const TVectorOfLibraryItems& items, int at)
    {
        TVectorOfLibraryItems extended = items, chosen = items;
        CLibraryDragContainer container(source, extended, chosen, false, CString(), CString());
        LibraryDragContainerScope scope(&container);
        DropTestData data;
        data.bytes[kLibraryDropContainerType] = {1, 2, 3};
        data.point = {20, static_cast<float>(at)};
        drop.OnDropSupport(LibraryTreeDropSupport::kMove, &data);
        EXPECT_EQ(data.valid, data.effect != LibraryDropData::kEffectNone);
        return data.effect;
    }

    LibraryDoc lib;
    LibraryDoc other;
    std::shared_ptr<LibraryItemTree> tree;
    DropTestController controller;
    DropTestHost host;
    LibraryTreeDropSupport drop;
    CLibraryFolder* folderA = nullptr;
    CLibraryFolder* folderB = nullptr;
    TestItem* x = nullptr;
    TestItem* y = nullptr;
};

TEST_F(LibraryItemDropTest, WhereDraggedItemsMayGo)
{
    constexpr int kEmpty = 200;
    TestItem* foreign = other.AddItem("z");
    struct Case {
        const char* what;
        bool filtered;
        bool disabled;
        bool foreignItems;
        std::vector<CLibraryItem*> items;
        int at;
        int effect;
    };
    const Case cases[] = {
        {"a folder onto its subfolder", false, false, false, {folderA}, 30, LibraryDropData::kEffectNone},
        {"a folder onto itself", false, false, false, {folderA}, 10, LibraryDropData::kEffectNone},
        {"an item onto its own folder", false, false, false, {x}, 10, LibraryDropData::kEffectNone},
        {"an item onto a sibling in its folder", false, false, false, {x}, 50, LibraryDropData::kEffectNone},
        {"an item to its own top level", false, false, false, {x}, kEmpty, LibraryDropData::kEffectMove},
        {"an item onto a top-level row", false, false, false, {x}, 70, LibraryDropData::kEffectMove},
        {"a top-level item into a folder", false, false, false, {y}, 30, LibraryDropData::kEffectMove},
        {"filtered: the empty area", true, false, false, {y}, kEmpty, LibraryDropData::kEffectNone},
        {"filtered: onto a folder row", true, false, false, {y}, 30, LibraryDropData::kEffectMove},
        {"a disabled tree", false, true, false, {y}, 30, LibraryDropData::kEffectNone},
        {"another document's item into a folder", false, false, true, {foreign}, 30, LibraryDropData::kEffectCopy},
        {"another document's item, filtered, empty area", true, false, true, {foreign}, kEmpty,
         LibraryDropData::kEffectNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->SetFilter(c.filtered ? u"q" : u"");
        Rows();
        tree->SetEnabled(!c.disabled);
        TVectorOfLibraryItems items;
        items.assign(c.items.begin(), c.items.end());
        EXPECT_EQ(EffectOf(c.foreignItems ? &other.doc : &lib.doc, items, c.at), c.effect);
        drop.OnDropSupport(LibraryTreeDropSupport::kLeave, nullptr);
    }
}

TEST_F(LibraryItemDropTest, BytesFromElsewhereAndEmptyDragsAreRefused)
{
    // Another process's drag: the bytes are there, no container.
    DropTestData data;
    data.bytes[kLibraryDropContainerType] = {0x50, 0x4b, 3, 4};
    data.point = {20, 30};
    drop.OnDropSupport(LibraryTreeDropSupport::kDrop, &data);
    EXPECT_FALSE(data.valid);
    EXPECT_EQ(data.effect, LibraryDropData::kEffectNone);
    EXPECT_TRUE(controller.calls.empty());
    // Stage objects only when the controller takes them.
    DropTestData stage;
    stage.bytes[kLibraryDropStageType] = {1};
    stage.point = {20, 30};
    drop.OnDropSupport(LibraryTreeDropSupport::kMove, &stage);
    EXPECT_FALSE(stage.valid);
    // A refused drag still scrolls; without data nothing starts.
    EXPECT_EQ(host.timerChanges, 1);
    drop.OnDropSupport(LibraryTreeDropSupport::kLeave, nullptr);
    EXPECT_TRUE(drop.OnDropSupport(LibraryTreeDropSupport::kMove, nullptr));
    EXPECT_EQ(host.timerChanges, 2);
    EXPECT_FALSE(host.timer);
    EXPECT_FALSE(GetDragContainer());
}

TEST_F(LibraryItemDropTest, DropsReachTheControllerWithTheirFolder)
{
    // Within the library: a move of the dragged items with the folders'
    // contents.
    {
        TVectorOfLibraryItems extended, chosen;
        chosen.push_back(folderB);
        chosen.push_back(y);
        extended = chosen;
        lib.controller.BuildInclusiveList(extended);
        CLibraryDragContainer container(&lib.doc, extended, chosen, false, CString(), CString());
        LibraryDragContainerScope scope(&container);
        DropTestData data;
        data.bytes[kLibraryDropContainerType] = {1};
        data.point = {20, 200};
        drop.OnDropSupport(LibraryTreeDropSupport::kEnter, &data);
        EXPECT_TRUE(drop.ShowsWholeTreeFeedback());
        drop.OnDropSupport(LibraryTreeDropSupport::kDrop, &data);
        EXPECT_EQ(data.effect, LibraryDropData::kEffectMove);
        EXPECT_EQ(controller.calls, std::vector<std::string>{"items"});
        EXPECT_EQ(controller.dropped.size(), extended.size());
        EXPECT_TRUE(controller.folder == kNoParentID);
        EXPECT_FALSE(drop.ShowsWholeTreeFeedback());
        EXPECT_FALSE(drop.IsDropping());
    }
    // Files onto an item inside folder A go into A; onto B into B.
    for (auto [at, expected] : {std::pair<int, CLibraryItem*>{50, folderA}, {30, folderB}}) {
        controller.calls.clear();
        DropTestData files;
        files.files = {u"/tmp/one.png", u"/tmp/two.png"};
        files.point = {20, static_cast<float>(at)};
        drop.OnDropSupport(LibraryTreeDropSupport::kMove, &files);
        EXPECT_EQ(drop.GetDropTarget(), expected);
        drop.OnDropSupport(LibraryTreeDropSupport::kDrop, &files);
        EXPECT_EQ(controller.calls, (std::vector<std::string>{"allow files 2", "allow files 2", "files 2"}));
        EXPECT_TRUE(controller.folder == expected->GetID());
        EXPECT_EQ(drop.GetDropTarget(), nullptr);
    }
    // Stage objects onto a symbol row inside a folder: that folder's id.
    controller.takesStage = true;
    controller.calls.clear();
    DropTestData stage;
    stage.bytes[kLibraryDropStageType] = {1};
    stage.point = {20, 50};
    drop.OnDropSupport(LibraryTreeDropSupport::kDrop, &stage);
    EXPECT_EQ(stage.effect, LibraryDropData::kEffectCopy);
    EXPECT_EQ(controller.calls, std::vector<std::string>{"stage"});
    EXPECT_TRUE(controller.folder == folderA->GetID());
}

TEST_F(LibraryItemDropTest, TheContainerLastsOnlyAsLongAsTheDrag)
{
    TVectorOfLibraryItems items(y), chosen(y);
    CLibraryDragContainer container(&lib.doc, items, chosen, false, CString(), CString());
    EXPECT_THROW(
        {
            LibraryDragContainerScope scope(&container);
            EXPECT_EQ(GetDragContainer(), &container);
            throw std::runtime_error("the drag loop failed");
        },
        std::runtime_error);
    EXPECT_EQ(GetDragContainer(), nullptr);
}

TEST_F(LibraryItemDropTest, DragsNearTheEdgesScroll)
{
    struct Case {
        float x, y;
        float dx, dy;
    };
    const Case cases[] = {
        {100, 10, 0, 10},   // 10 px inside the top edge
        {100, 19, 0, 5},    // the least step
        {100, 0, 0, 20},    // on the edge
        {100, 150, 0, 0},   // the middle
        {100, 290, 0, -10}, // near the bottom
        {5, 150, 15, 0},    // near the left
        {100, 300, 0, 0},   // the bottom edge lies outside
        {100, -1, 0, 0},    // above the tree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const nubraui::ui::PointF step = LibraryTreeDropSupport::AutoScrollStep({0, 0, 200, 300}, {c.x, c.y});
        EXPECT_FLOAT_EQ(step.x, c.dx);
        EXPECT_FLOAT_EQ(step.y, c.dy);
    }
    // The timer runs from the first move with data until the leave; each
    // tick scrolls by the remembered point.
    DropTestData files;
    files.files = {u"/tmp/one.png"};
    files.point = {100, 10};
    drop.OnDropSupport(LibraryTreeDropSupport::kEnter, &files);
    drop.OnDropSupport(LibraryTreeDropSupport::kMove, &files);
    EXPECT_TRUE(host.timer);
    EXPECT_EQ(host.timerChanges, 1);
    drop.AutoScrollTimerFired();
    drop.AutoScrollTimerFired();
    EXPECT_FLOAT_EQ(host.scrolledY, 20);
    drop.OnDropSupport(LibraryTreeDropSupport::kLeave, nullptr);
    EXPECT_FALSE(host.timer);
    EXPECT_FALSE(drop.IsAutoScrolling());
}

} // namespace
} // namespace tarvel
