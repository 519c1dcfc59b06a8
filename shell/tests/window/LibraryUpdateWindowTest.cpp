// Library > Update... in the whole main window, offscreen, on a copy of the
// Bitmap example whose item names a picture file that changed: the item's
// row selected in the Library panel, Update... chosen from the panel's menu
// and the dialog's Update pressed read the file again, and the bitmap's instances on the stage, and a shape the
// bitmap fills, show the new picture at once; saved as a folder and as one
// file, the document keeps it.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/ShownDialogs.h"

#include <QDialog>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Library/panel/LibraryPanel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "nubraui/controls/Controls.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PellowPanel.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// The viewport's pixels inside a page rectangle (twips) that `wanted` takes.
template <class F>
int CountPixels(AppWindowHarness& h, const SRECT& twips, F&& wanted)
{
    SketchViewPanel* stage = h.ActiveStage();
    const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
    const QPoint a = AppWindowHarness::ViewportPoint(*stage, SPOINT{twips.xmin, twips.ymin}) * grab.devicePixelRatio();
    const QPoint b = AppWindowHarness::ViewportPoint(*stage, SPOINT{twips.xmax, twips.ymax}) * grab.devicePixelRatio();
    int n = 0;
    for (int y = a.y(); y < b.y(); ++y)
        for (int x = a.x(); x < b.x(); ++x)
            n += grab.rect().contains(x, y) && wanted(QColor(grab.pixel(x, y)));
    return n;
}

bool Red(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

CMediaBits* TheBitmap(CSketchDoc& doc)
{
    for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia)
        if (item->IsMediaBits())
            return static_cast<CMediaBits*>(item);
    return nullptr;
}

// The first shape under `object`, however deep.
CPicShape* FirstShape(CPicObj* object)
{
    if (object->IsPicShape())
        return static_cast<CPicShape*>(object);
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        if (CPicShape* shape = FirstShape(child))
            return shape;
    return nullptr;
}

// Every fill of `shape` becomes a repeating fill of `item`, one bitmap
// pixel four page pixels, from the page point `origin` (twips).
void FillWithBitmap(CPicShape& shape, CMediaBits& item, SPOINT origin)
{
    for (uint16_t i = 0; i < shape.shape.nFills; ++i) {
        SHAPE_FILL& fill = shape.shape.fills[i];
        ShapeMediaRelease(fill.media);
        fill = SHAPE_FILL{};
        fill.style = SHAPE_FILL::fillBitmap;
        fill.matrix = MATRIX{80 << 16, 0, 0, 80 << 16, origin.x, origin.y};
        fill.media = &item;
        fill.bits = &item.bitmap;
        ShapeMediaAddRef(&item);
    }
    shape.Invalidate(CPicObj::kInvalidateSelf);
}

// The item's row selected in the Library panel, Update... chosen from the
// panel's menu (false when the menu has no enabled Update...).
bool ChooseUpdate(AppWindowHarness& h, CLibraryItem* item)
{
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    if (!library)
        return false;
    if (!h.window->GetPanels()->GetPresenter().ViewOf(library->GetHostWidget())->isVisible() &&
        !h.Choose({"Window", "Library"}))
        return false;
    if (!h.RevealLibraryRow(item))
        return false;
    pellowhost::FlyoutMenu menu;
    library->PopulateFlyoutMenu(menu);
    for (const pellowhost::FlyoutMenu::Item& entry : menu.items)
        if (entry.text == u"Update...") {
            if (!entry.enabled || entry.command == 0)
                return false;
            library->DoFlyoutMenuCommand(entry.command);
            h.Settle();
            return true;
        }
    return false;
}

TEST(LibraryUpdateWindow, TheStageShowsTheBitmapReadAgain)
{
    AppWindowHarness h("kesto_shell_library_update_tests");
    const fs::path folder = kestotest::ScratchFolder("library-update-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Bitmap", folder / "Bitmap", fs::copy_options::recursive);
    auto* opened = dynamic_cast<kestopro::KsDocument*>(h.Open(folder / "Bitmap" / "Bitmap.xks"));
    CSketchDoc* doc = opened ? opened->GetSketchDoc() : nullptr;
    ASSERT_TRUE(doc);
    CMediaBits* item = TheBitmap(*doc);
    ASSERT_TRUE(item);
    // A rectangle away from the instances, filled with the bitmap.
    h.Draw(Qt::Key_R, SPOINT{150 * 20, 220 * 20}, SPOINT{270 * 20, 330 * 20});
    CPicShape* rectangle = FirstShape(doc->GetFirstPage()->GetContent());
    ASSERT_TRUE(rectangle);
    ASSERT_GT(rectangle->shape.nFills, 0);
    FillWithBitmap(*rectangle, *item, SPOINT{150 * 20, 220 * 20});
    h.ActiveStage()->GetSketchView()->InvalidateDocRect(nullptr, false, false);
    struct Case {
        const char* what;
        int width;
        int height;
    };
    struct Place {
        const char* what;
        SRECT inside;
    };
    // Inside the item's second instance (three times as large, turned by
    // 30 degrees, its middle at 308.8, 112.8): 20 by 20 pixels; inside the
    // rectangle: 60 by 60.
    const Place places[] = {{"the instance", SRECT{299 * 20, 319 * 20, 103 * 20, 123 * 20}},
                            {"the bitmap fill", SRECT{170 * 20, 230 * 20, 240 * 20, 300 * 20}}};
    for (const Case& c : {Case{"a file of the same size", item->bitmap.width, item->bitmap.height},
                          Case{"a file of another size", 20, 20}}) {
        SCOPED_TRACE(c.what);
        h.Settle();
        for (const Place& at : places) {
            ASSERT_GT(CountPixels(h, at.inside, [](const QColor& c) { return c.lightness() < 230; }), 200)
                << at.what << " is drawn there";
            ASSERT_EQ(CountPixels(h, at.inside, Red), 0) << at.what << ": the picture has no red";
        }
        // The picture file changes: red all over.
        const fs::path file = folder / (std::string("red-") + std::to_string(c.width) + ".png");
        QImage red(c.width, c.height, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(QString::fromStdString(file.string())));
        item->SetSourcePath(CString::FromUtf8(file.string()));

        kestotest::ScriptedAlertHandler alerts;
        kestotest::ShownDialogs dialogs;
        std::string status;
        dialogs.WhenShown([&](QDialog&) {
            auto* update = dialogs.Control<nubraui::controls::UI_InteractiveControlView>("UI_UPDATE_BUTTON");
            auto* text = dialogs.Control<nubraui::controls::UI_StaticText>("UI_STATUS_TEXT");
            if (!update || !text) {
                ADD_FAILURE() << "not the Update Library Items dialog";
                return dialogs.current->RequestCancel();
            }
            update->UI_UserChangedValue(1);
            status = CString(text->GetText()).ToUtf8();
            dialogs.current->RequestCancel();
        });
        ASSERT_TRUE(ChooseUpdate(h, item));
        EXPECT_EQ(status, "1 of 1  items updated.");
        EXPECT_EQ(item->bitmap.width, c.width) << "the item holds the file's pixels";
        h.Settle();
        for (const Place& at : places)
            EXPECT_GT(CountPixels(h, at.inside, Red), 200) << at.what << " shows the new picture";
        // Back to a picture without red for the next case.
        QImage blue(16, 16, QImage::Format_ARGB32);
        blue.fill(QColor(0, 0, 255));
        const fs::path back = folder / (std::string("blue-") + std::to_string(c.width) + ".png");
        ASSERT_TRUE(blue.save(QString::fromStdString(back.string())));
        item->SetSourcePath(CString::FromUtf8(back.string()));
        dialogs.WhenShown([&](QDialog&) {
            if (auto* update = dialogs.Control<nubraui::controls::UI_InteractiveControlView>("UI_UPDATE_BUTTON"))
                update->UI_UserChangedValue(1);
            dialogs.current->RequestCancel();
        });
        ASSERT_TRUE(ChooseUpdate(h, item));
        for (const Place& at : places)
            EXPECT_EQ(CountPixels(h, at.inside, Red), 0) << at.what << " shows the picture read after it";
    }
    // The picture read last is the one saved, as a folder and as one file.
    const fs::path folderForm = folder / "Saved" / "Saved.xks";
    const fs::path binary = folder / "Saved.ksa";
    fs::create_directories(folderForm.parent_path());
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    doc->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc->DoFileSaveAs(kestotest::U16(binary).c_str(), 130, false));
    h.Settle();
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    const auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    for (const fs::path& saved : {folderForm, binary}) {
        SCOPED_TRACE(saved.string());
        auto* ks = dynamic_cast<kestopro::KsDocument*>(h.Open(saved));
        CSketchDoc* again = ks ? ks->GetSketchDoc() : nullptr;
        ASSERT_TRUE(again);
        CMediaBits* reopened = TheBitmap(*again);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->bitmap.width, 16);
        h.Settle();
        for (const Place& at : places)
            EXPECT_GT(CountPixels(h, at.inside, blue), 200) << at.what;
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }
    h.Close();
}

} // namespace
