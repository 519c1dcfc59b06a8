// Drops on the stage: the drop rectangle, dropped objects placed at the
// drop point as one step, and dropped files sorted into documents to open
// and media to import.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/StageClipboard.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicFrame.h"
#include "Utility/DialogHandler.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicUpdate.h"
#include "SketchViewFixture.h"
#include "XKS/XKSClipboardUtilities.h"
#include "nubraui/clipboard/Clipboard.h"

namespace {

using namespace sketchviewtest;

struct DropScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    DropScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
    }
    // Uses the view's own matrix, so the expected positions follow whatever zoom and scroll the
    // view has, and the tests need no fixed document coordinates.
    SPOINT ToDoc(SPOINT device)
    {
        MATRIX m;
        view.DeviceToDoc(&m, false, false);
        SPOINT out;
        MatrixTransformPoint(&m, &device, &out);
        return out;
    }
};

TEST(SketchViewDrop, TheDropRectangleIsTheDraggedImageOrASmallSquare)
{
    DropScene s;
    const SPOINT point{300, 200};
    const SPOINT at = s.ToDoc(point);
    const int32_t px = s.view.GetDevicePixelSize();
    // The drag feedback is the grab point within the image, then the image's size, both in
    // document units. The rectangle starts at the drop point less the grab point, so its right
    // edge is 400 - 100 = 300 beyond the drop point and its bottom edge 300 - 60 = 240.
    s.view.SetDragFeedback(SPOINT{100, 60}, SPOINT{400, 300});
    SRECT r;
    s.view.GetDropRect(point, &r);
    EXPECT_EQ(at.x - 100, r.xmin);
    EXPECT_EQ(at.y - 60, r.ymin);
    EXPECT_EQ(at.x + 300, r.xmax);
    EXPECT_EQ(at.y + 240, r.ymax);

    // An image larger than the view, and no image at all.
    for (SPOINT size : {SPOINT{1000000, 1000000}, SPOINT{0, 0}}) {
        s.view.SetDragFeedback(SPOINT{0, 0}, size);
        s.view.GetDropRect(point, &r);
        // Both sizes fall back to a square of 32 device pixels. It is centred on the drop point
        // and ignores the grab point.
        EXPECT_EQ(32 * px, r.xmax - r.xmin);
        EXPECT_EQ(32 * px, r.ymax - r.ymin);
        EXPECT_EQ(at.x, (r.xmin + r.xmax) / 2);
        EXPECT_EQ(at.y, (r.ymin + r.ymax) / 2);
    }
}

TEST(SketchViewDrop, DroppedObjectsArriveCentredOnTheDropPointAsOneStep)
{
    DropScene s;
    auto* box = new CPicShape(false);
    s.frame->AddChild(box, CPicObj::kLast);
    AddFilledRect(box, SRECT{0, 400, 0, 200}, kRed);
    box->SetObjectBits(CPicShape::kDrawingObject);
    box->Select(true, true);
    // The copy serves just to get real native drawing bytes. They are then handed to the drop in a
    // content of its own.
    s.view.HandleEditCopy();
    std::vector<uint8_t> native;
    ASSERT_TRUE(nubraui::clipboard::GetData(stageclipboard::kKestoNativeDrawingDataType, native));
    nubraui::clipboard::Content data;
    data.data[stageclipboard::kKestoNativeDrawingDataType] = native;
    const SPOINT point{400, 300};
    s.view.HandleDrop(point, data);
    CPicObj* dropped = s.frame->GetLastChild();
    ASSERT_NE(box, dropped);
    EXPECT_TRUE(dropped->IsSelected());
    // The box was selected when it was copied; the drop has to move the selection to the new
    // object.
    EXPECT_FALSE(box->IsSelected());
    CPicBounds b;
    dropped->GetBounds(&b, false, true);
    const SPOINT at = s.ToDoc(point);
    // Integer halving and the placing itself may each round, so one unit of difference is allowed.
    EXPECT_NEAR(at.x, (b.m_rect.xmin + b.m_rect.xmax) / 2, 1);
    EXPECT_NEAR(at.y, (b.m_rect.ymin + b.m_rect.ymax) / 2, 1);
    CString undo;
    ASSERT_TRUE(s.view.CanEditUndo(undo));
    EXPECT_EQ("Undo Add Library Item To Document", undo.ToUtf8());
}

TEST(SketchViewDrop, DroppedFilesAreOpenedOrImportedByTheirEnding)
{
    struct Case {
        const char* name;
        bool tweenSpan;
        std::vector<std::u16string> files;
        std::vector<std::u16string> opened;
        std::vector<std::u16string> imported;
    };
    // The ending is matched without regard to case or trailing blanks, but the path is passed on
    // exactly as it came. On a tween span the image is neither opened nor imported, while the
    // document beside it still opens.
    const Case cases[] = {
        {"a document in capitals and an image on a tween span", true, {u"/d/Movie.KSA", u"/d/photo.png"},
         {u"/d/Movie.KSA"}, {}},
        {"a script document", false, {u"/d/tool.jsks"}, {u"/d/tool.jsks"}, {}},
        {"a text file and trailing blanks", false, {u"/d/notes.txt", u"/d/a.as  "}, {u"/d/a.as  "},
         {u"/d/notes.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropScene s;
        if (c.tweenSpan)
            s.frame->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
        std::vector<std::u16string> opened, imported;
        DropFileHandlers handlers;
        // The import handler is called once for each file, whereas the open handler gets its
        // documents together in one list.
        handlers.import = [&](CSketchView*, const std::u16string& path) {
            imported.push_back(path);
            return true;
        };
        handlers.open = [&](const std::vector<std::u16string>& paths) {
            opened = paths;
            return true;
        };
        DropFileHandlers previous = SetDropFileHandlers(handlers);
        EXPECT_TRUE(OpenOrImportDropFiles(c.files, &s.view));
        // The handlers refer to variables of this loop pass, so the earlier ones have to be back
        // in place before those go out of scope.
        SetDropFileHandlers(previous);
        EXPECT_EQ(c.opened, opened);
        EXPECT_EQ(c.imported, imported);
    }
    // With no files nothing is handled, and the missing view does not matter.
    EXPECT_FALSE(OpenOrImportDropFiles({}, nullptr));
}

// Answers the library conflict question as told.
struct DropConflictAnswer : kestoprocore::ui::KestoDialogHandler {
    int answer = 1;
    int asked = 0;
    int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& toFolder, bool, int, int) override
    {
        ++asked;
        // The choice is always to keep both items. Whether it counts depends on the returned
        // answer: the test uses 1 for going ahead and 2 for declining.
        keep = true;
        replace = false;
        toFolder = false;
        return answer;
    }
};

TEST(SketchViewDrop, ANameClashAmongDroppedItemsIsDeclinedOrResolved)
{
    for (int answer : {2, 1}) {
        SCOPED_TRACE(answer == 2 ? "declined" : "kept");
        DropScene s;
        CString taken(u"Ball");
        // The name has to be in the library before the drop, otherwise there is no clash and the
        // question is not asked.
        ASSERT_NE(nullptr, s.view.CreateNewSymbolNoDialog(0, taken, 0, kNoParentID));
        CDocumentPage* imported = nullptr;
        CPicObj* placed = nullptr;
        DropFileHandlers handlers;
        handlers.import = [&](CSketchView* view, const std::u16string&) {
            // Stands in for a real import: the library item and the object on the stage are made
            // in one undo step, so declining can take both back together.
            RunAsUndoStep(view->GetPage(), TransactionDescriptor(30), [&] {
                imported = new CDocumentPage(&s.d.doc);
                imported->Create(&s.d.doc, true);
                imported->SetLabel(u"Ball");
                s.d.doc.AddSymbol(imported, nullptr, false);
                placed = new CPicShape(false);
                s.frame->AddChild(placed, CPicObj::kLast);
            });
            return true;
        };
        DropFileHandlers previous = SetDropFileHandlers(handlers);
        DropConflictAnswer dialogs;
        dialogs.answer = answer;
        auto* saved = kestoprocore::ui::InstallMasterKestoDialogHandler(&dialogs);
        s.view.HandleDropFiles({u"/d/ball.png"});
        // The answering handler lives on the stack, so the saved one is put back before this pass
        // ends.
        kestoprocore::ui::InstallMasterKestoDialogHandler(saved);
        SetDropFileHandlers(previous);
        EXPECT_EQ(1, dialogs.asked);
        ASSERT_NE(nullptr, imported);
        std::vector<CLibraryItem*> items;
        s.d.doc.BuildLibraryItemList(items, 47);
        // The list is searched by address alone. After a declined import the item may be gone, so
        // its contents are read only in the other branch, once it has been found in the list.
        const bool listed = std::find(items.begin(), items.end(), imported) != items.end();
        if (answer == 2) {
            EXPECT_FALSE(listed) << "the new item goes";
            EXPECT_EQ(nullptr, s.frame->GetFirstChild()) << "the import is undone";
        } else {
            ASSERT_TRUE(listed);
            EXPECT_NE("Ball", imported->GetName().ToUtf8()) << "a unique name";
            EXPECT_EQ(placed, s.frame->GetFirstChild());
        }
    }
}


// A font item dragged from another document's library onto the stage joins
// this document's fonts; nothing is placed on the stage.
TEST(SketchViewDrop, ADroppedFontItemJoinsTheLibraryAndPlacesNothing)
{
    DropScene source;
    auto* body = new CFontElem;
    body->CreateQuietly(&source.d.doc);
    body->SetLabel(u"Body", false);
    source.d.doc.GetLibraryController()->Add(body);
    TVectorOfLibraryItems items;
    items.push_back(body);
    const char* bytes = nullptr;
    uint64_t length = 0;
    // The copy hands back an array that the caller has to release with delete[], so the bytes go
    // into the drop content first.
    ASSERT_TRUE(XKSClipboardUtilities::CopyLibraryItemsToClipboard(&source.d.doc, items, false, bytes, length));
    nubraui::clipboard::Content data;
    data.data[stageclipboard::kKestoDragContainerDataType] =
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length);
    delete[] bytes;

    // A second scene with a document of its own, so a font found in it can have come only through
    // the dropped bytes.
    DropScene s;
    s.view.HandleDrop(SPOINT{400, 300}, data);
    CFontElem* font = s.d.doc.GetFirstFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetName(), CString(u"Body"));
    // No next font means that the item was added exactly once.
    EXPECT_EQ(font->GetNextFont(), nullptr);
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr);
    // The source keeps the same font object: the drop copies the item and does not move it.
    EXPECT_EQ(source.d.doc.GetFirstFont(), body);
}

} // namespace
