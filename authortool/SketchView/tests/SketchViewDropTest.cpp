// Drops on the stage: the drop rectangle, dropped objects placed at the
// drop point as one step, and dropped files sorted into documents to open
// and media to import.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "SketchView/StageClipboard.h"
#include "History/TransactionDescriptor.h"
#include "ImportExport/tests/ImportTestSupport.h"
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
#include "XKSBinding/XKSClipboardUtilities.h"
#include "nubraui/clipboard/Clipboard.h"

namespace {

using namespace sketchviewtest;

// One keyframe on the current layer, shown at 100 %. The members are built in the order they stand
// here: the layer needs the document and the frame needs the layer. The view comes last, so it is
// destroyed before the document it shows.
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
    // Converts with the view's own matrix, so the expected points do not depend on a fixed scroll
    // or zoom.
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
    // The drag image is 400 by 300, held at 100, 60. Its left edge lies 100 before the drop point
    // and its right edge 400 - 100 = 300 after it; vertically the same sum gives 300 - 60 = 240.
    s.view.SetDragFeedback(SPOINT{100, 60}, SPOINT{400, 300});
    SRECT r;
    s.view.GetDropRect(point, &r);
    EXPECT_EQ(at.x - 100, r.xmin);
    EXPECT_EQ(at.y - 60, r.ymin);
    EXPECT_EQ(at.x + 300, r.xmax);
    EXPECT_EQ(at.y + 240, r.ymax);

    // An image larger than the view, and no image at all.
    for (SPOINT size : {SPOINT{1000000, 1000000}, SPOINT{0, 0}}) {
        // Neither size can serve as a drop rectangle, so the result is a square of 32 device
        // pixels centred on the point.
        s.view.SetDragFeedback(SPOINT{0, 0}, size);
        s.view.GetDropRect(point, &r);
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
    // Copying first yields real native drawing data for the drop. The box is the selected object
    // at this point, so the checks below can show the selection moving to the dropped copy.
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
    EXPECT_FALSE(box->IsSelected());
    CPicBounds b;
    dropped->GetBounds(&b, false, true);
    const SPOINT at = s.ToDoc(point);
    // The box was drawn around 200, 100, so this shows that the copy was moved to the drop point.
    // One unit of slack allows for rounding.
    EXPECT_NEAR(at.x, (b.m_rect.xmin + b.m_rect.xmax) / 2, 1);
    EXPECT_NEAR(at.y, (b.m_rect.ymin + b.m_rect.ymax) / 2, 1);
    CString undo;
    ASSERT_TRUE(s.view.CanEditUndo(undo));
    EXPECT_EQ("Undo Add Library Item To Document", undo.ToUtf8());
}

// The files handed to the import reach the stage through DoFileImport: an
// image lands on the frame, a file nothing reads says so once.
TEST(SketchViewDrop, DroppedFilesAreOpenedOrImportedByTheirEnding)
{
    importtest::PngSpec png;
    png.width = png.height = 8;
    png.samples.assign(8 * 8 * 4, 255);
    // These two files must exist because the import reads them; the paths under /d only reach the
    // recording open handler.
    const std::u16string photo = importtest::WriteScratchFile("drop-photo.png", importtest::PngBytes(png)).Str();
    const std::u16string notes = importtest::WriteScratchFile("drop-notes.txt", {'h', 'i'}).Str();
    struct Case {
        const char* name;
        bool tweenSpan;
        std::vector<std::u16string> files;
        std::vector<std::u16string> opened;
        int placed;
        size_t messages;
    };
    // Endings match in capitals and with blanks after them, yet the path is handed on unchanged.
    // An image meant for a tween span is not placed and raises no alert, while a text file raises
    // one.
    const Case cases[] = {
        {"a document in capitals and an image on a tween span", true, {u"/d/Movie.KSA", photo},
         {u"/d/Movie.KSA"}, 0, 0},
        {"a script document", false, {u"/d/tool.jsks"}, {u"/d/tool.jsks"}, 0, 0},
        {"a text file and trailing blanks", false, {notes, u"/d/a.as  "}, {u"/d/a.as  "}, 0, 1},
        {"an image", false, {photo}, {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropScene s;
        if (c.tweenSpan)
            s.frame->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
        std::vector<std::u16string> opened;
        DropFileHandlers handlers;
        handlers.open = [&](const std::vector<std::u16string>& paths) {
            opened = paths;
            return true;
        };
        // The handler writes to the local list, so the previous handlers are put back before that
        // list goes out of scope.
        DropFileHandlers previous = SetDropFileHandlers(handlers);
        importtest::AlertLog log;
        // True is expected even when nothing could be imported; the empty list at the end of the
        // test gives false.
        EXPECT_TRUE(OpenOrImportDropFiles(c.files, &s.view));
        SetDropFileHandlers(previous);
        EXPECT_EQ(c.opened, opened);
        int placed = 0;
        for (CPicObj* obj = s.frame->GetFirstChild(); obj; obj = obj->GetNext())
            placed += obj->IsPicBitmap() ? 1 : 0;
        EXPECT_EQ(c.placed, placed);
        EXPECT_EQ(c.messages, log.alerts.size());
        if (c.placed > 0) {
            CString undo;
            ASSERT_TRUE(s.view.CanEditUndo(undo));
            EXPECT_EQ("Undo Import", undo.ToUtf8());
        }
    }
    EXPECT_FALSE(OpenOrImportDropFiles({}, nullptr));
}

// Answers the library conflict question as told.
struct DropConflictAnswer : kestoprocore::ui::KestoDialogHandler {
    int answer = 1;
    int asked = 0;
    // The answer is the return value; the three flags say what to do with the clash. Keep is set
    // and replace is not, so an accepted import has to live beside the existing item under another
    // name.
    int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& toFolder, bool, int, int) override
    {
        ++asked;
        keep = true;
        replace = false;
        toFolder = false;
        return answer;
    }
};

TEST(SketchViewDrop, ANameClashAmongDroppedItemsIsDeclinedOrResolved)
{
    importtest::PngSpec png;
    png.width = png.height = 8;
    png.samples.assign(8 * 8 * 4, 255);
    // The file has no ending, so its name is exactly that of the symbol created below and the
    // import must clash.
    const std::u16string ball = importtest::WriteScratchFile("Ball", importtest::PngBytes(png)).Str();
    for (int answer : {2, 1}) {
        SCOPED_TRACE(answer == 2 ? "declined" : "kept");
        DropScene s;
        CString taken(u"Ball");
        CDocumentPage* symbol = s.view.CreateNewSymbolNoDialog(0, taken, 0, kNoParentID);
        ASSERT_NE(nullptr, symbol);
        DropConflictAnswer dialogs;
        dialogs.answer = answer;
        auto* saved = kestoprocore::ui::InstallMasterKestoDialogHandler(&dialogs);
        s.view.HandleDropFiles({ball});
        kestoprocore::ui::InstallMasterKestoDialogHandler(saved);
        EXPECT_EQ(1, dialogs.asked);
        // Whichever way the question is answered, no import may be left pending on the view.
        EXPECT_EQ(nullptr, s.view.GetPendingImport());
        std::vector<CLibraryItem*> items;
        s.d.doc.BuildLibraryItemList(items, 47);
        CLibraryItem* imported = nullptr;
        // The test itself created just the symbol, so another item in the list came from the
        // import.
        for (CLibraryItem* item : items)
            if (item != symbol)
                imported = item;
        if (answer == 2) {
            EXPECT_EQ(nullptr, imported) << "the new item goes";
            EXPECT_EQ(nullptr, s.frame->GetFirstChild()) << "the import is undone";
            // Declining must not touch the item that already had the name.
            EXPECT_EQ(taken, symbol->GetName());
        } else {
            ASSERT_NE(nullptr, imported);
            CString name;
            imported->GetNameForLibrary(name);
            EXPECT_NE("Ball", name.ToUtf8()) << "a unique name";
            ASSERT_NE(nullptr, s.frame->GetFirstChild());
            EXPECT_TRUE(s.frame->GetFirstChild()->IsPicBitmap());
        }
    }
}


// A font item dragged from another document's library onto the stage joins
// this document's fonts; nothing is placed on the stage.
TEST(SketchViewDrop, ADroppedFontItemJoinsTheLibraryAndPlacesNothing)
{
    // Two scenes give two documents, so the font crosses from one library to another.
    DropScene source;
    auto* body = new CFontElem;
    body->CreateQuietly(&source.d.doc);
    body->SetLabel(u"Body", false);
    source.d.doc.GetLibraryController()->Add(body);
    TVectorOfLibraryItems items;
    items.push_back(body);
    const char* bytes = nullptr;
    uint64_t length = 0;
    // The call hands over a buffer that the caller must free with delete[]; its bytes are copied
    // into the drop data first.
    ASSERT_TRUE(XKSClipboardUtilities::CopyLibraryItemsToClipboard(&source.d.doc, items, false, bytes, length));
    nubraui::clipboard::Content data;
    data.data[stageclipboard::kKestoDragContainerDataType] =
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length);
    delete[] bytes;

    DropScene s;
    s.view.HandleDrop(SPOINT{400, 300}, data);
    CFontElem* font = s.d.doc.GetFirstFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetName(), CString(u"Body"));
    // Exactly one font arrives, and the source document still has its own: the drop copies, it
    // does not move.
    EXPECT_EQ(font->GetNextFont(), nullptr);
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr);
    EXPECT_EQ(source.d.doc.GetFirstFont(), body);
}

} // namespace
