// Modify > Swatches in the real main window, offscreen, with the file
// dialogs answered by the test: a colour table added to the document shows
// as new cells of the Tools panel's fill popup, a click on one makes it the
// fill of the next rectangle, the swatches saved to a file read back equal
// and stay in the document saved as a folder and as a binary file, and a
// damaged file gives one message naming it and changes nothing.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/SwatchFiles.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "Tools/src/panel/ToolsPanel.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// Gives a list's colours in list order as packed 32-bit values, so two lists can be compared with
// ==. A null list gives an empty vector, the same as a list with no entries. Only the fill's color
// field is read, so for the gradient list nothing else of a fill is compared.
std::vector<uint32_t> Colours(CColorList* list)
{
    std::vector<uint32_t> out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        out.push_back(list->FindColorAt(i)->GetShapeFill()->color.all);
    return out;
}

// Binary mode keeps a 0x0A byte, such as the first byte of the third colour below, from being
// widened to a line ending on Windows. The temporary stream closes at the end of the statement, so
// the bytes are on disk before a menu command reads the file.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// One exact match is enough. Both sides are masked to their low 24 bits, so 0xFF123456 is looked
// for as 0x123456 and alpha plays no part.
bool ShowsColour(const QImage& image, uint32_t argb)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (argb & 0xFFFFFFu))
                return true;
    return false;
}

} // namespace

TEST(SwatchCommandsWindow, AColourTableAddedShowsInTheFillPopupAndTheSwatchesAreSavedAndKept)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    const fs::path folder = kestotest::ScratchFolder("window-swatch-commands");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    ASSERT_TRUE(doc);
    // Looked up anew on each call, because the panel may be missing until Window > Tools has been
    // chosen. The cast gives null when there is no panel or it is of another type.
    auto tools = [] {
        return std::dynamic_pointer_cast<kestoauth::ToolsPanel>(pellowhost::PanelManager::Instance().GetPanel(273));
    };
    if (!tools() || !tools()->IsPanelVisible())
        ASSERT_TRUE(h.Choose({"Window", "Tools"}));
    std::shared_ptr<kestoauth::ToolsPanel> panel = tools();
    ASSERT_TRUE(panel);
    tarvel::KestoColorSwatchButton* well = panel->GetFillColorButton();
    ASSERT_TRUE(well);
    // Opens the popup and fetches it again each time, so no pointer from an earlier, closed popup
    // is used.
    auto popupCells = [&]() -> tarvel::KestoColorSwatchPopup* {
        well->ShowPopup(true);
        h.Settle();
        return dynamic_cast<tarvel::KestoColorSwatchPopup*>(well->GetPopup());
    };
    tarvel::KestoColorSwatchPopup* popup = popupCells();
    ASSERT_TRUE(popup);
    // Only the growth of this count matters later, as the grid also holds cells that are not solid
    // swatches.
    const int cellsBefore = popup->GetGrid()->GetNumItems();
    popup->CloseSavingChanges(false);
    h.Settle();

    // Four colours none of the document's swatches has.
    const std::vector<uint32_t> table = {0xFF123456u, 0xFF654321u, 0xFF0A0B0Cu, 0xFFC0B0A0u};
    const fs::path act = folder / "four.act";
    // Each colour becomes three bytes, red, green, blue, with alpha dropped: 0xFF123456 is written
    // as 12 34 56, and the whole table is 12 bytes. The comparison below therefore also needs the
    // import to give back an alpha of FF.
    std::vector<uint8_t> bytes;
    for (uint32_t c : table)
        bytes.insert(bytes.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    WriteBytes(act, bytes);
    const std::vector<uint32_t> before = Colours(SwatchesOf(*doc).GetColorList());
    ASSERT_TRUE(h.ChooseWithFiles({"Modify", "Swatches", "Add Colors..."}, {act}));
    // The new colours must follow the old ones in file order, and no swatch already there may move
    // or change.
    std::vector<uint32_t> expected = before;
    expected.insert(expected.end(), table.begin(), table.end());
    EXPECT_EQ(Colours(SwatchesOf(*doc).GetColorList()), expected);
    EXPECT_TRUE(alerts.texts.empty());

    popup = popupCells();
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->GetGrid()->GetNumItems(), cellsBefore + 4);
    // The grab is taken from the popup's own window, not the main one. The picture stays in the
    // scratch folder for looking at when a colour is not found.
    QWidget* shown = QApplication::activePopupWidget();
    ASSERT_TRUE(shown);
    const QImage grab = shown->grab().toImage();
    grab.save(QString::fromStdString((folder / "fill-popup.png").string()));
    for (uint32_t c : table)
        EXPECT_TRUE(ShowsColour(grab, c)) << std::hex << c << " shows in the popup";

    // A click on the first new cell makes it the fill; a rectangle drawn
    // then carries it.
    const int cell = static_cast<int>(before.size()) + 1;
    // One cell comes ahead of the solid swatches, hence the + 1: with 10 swatches before the
    // import, the first new one is cell 11. Checking the cell's colour first keeps a shifted grid
    // from passing as a wrong click.
    ASSERT_EQ(static_cast<CColorDef*>(popup->GetGrid()->GetCellData(cell))->GetRGB().all, table[0]);
    popup->GetGrid()->OnLButtonDown(cell, nubraui::controls::PointF{0, 0});
    h.Settle();
    CColorDef fill;
    theColorManager.GetFillColor(&fill);
    EXPECT_EQ(fill.GetRGB().all, table[0]);
    h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{4000, 3000});
    SHAPE_FILL drawn;
    // The selection is asked first. Only if it gives no fill does the lambda run, trying the
    // selected shapes among the frame's children and then the frame's own shape; the first that
    // answers has filled in drawn.
    ASSERT_TRUE(theColorManager.GetSelectedFill(view, drawn) ||
                [&] {
                    for (CPicObj* o = view->ActiveLayer()->FindFrame(0)->GetFirstChild(); o; o = o->GetNext())
                        if (CPicShape* s = o->GetCPicShapePtr(); s && GetShapeSelectedFill(&s->shape, &drawn, true))
                            return true;
                    return GetShapeSelectedFill(&view->ActiveLayer()->FindFrame(0)->shape, &drawn, true);
                }());
    EXPECT_EQ(drawn.color.all, table[0]);

    // Save Colors..., the first filter: a colour-set file that reads back equal.
    const fs::path saved = folder / "saved";
    // The handler checks the request with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. It answers with a path that has no extension.
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest& request) {
            EXPECT_EQ(kind, nubraui::dialogs::FileDialogKind::kSaveAs);
            EXPECT_EQ(request.title, u"Export Color Swatch");
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths.push_back(saved.u16string());
            result.filterIndex = 0;
            return result;
        });
    ASSERT_TRUE(h.Choose({"Modify", "Swatches", "Save Colors..."}));
    // The handler refers to locals of this test, so the earlier backend is put back as soon as the
    // command is done.
    nubraui::dialogs::SetFileDialogBackend(previous);
    std::vector<uint8_t> written;
    // The dialog answered "saved" and the file is looked for as "saved.clr", so the command has to
    // add the extension of the chosen filter.
    ASSERT_TRUE(swatchfiles::ReadFileBytes(CString::FromUtf8((folder / "saved.clr").string()),
                                           swatchfiles::kMaxColorSetBytes, written));
    swatchfiles::ColorSetFile back;
    std::string error;
    ASSERT_TRUE(swatchfiles::ReadColorSet(written.data(), written.size(), back, error)) << error;
    EXPECT_EQ(Colours(back.solid.get()), Colours(SwatchesOf(*doc).GetColorList()));
    EXPECT_EQ(Colours(back.gradients.get()), Colours(SwatchesOf(*doc).GetSpecialFillList()));

    // A damaged colour-set file: one message naming it, the lists as they were.
    const fs::path damaged = folder / "damaged.clr";
    // The first half of the good file, rounded down, so it begins as a real colour set and then
    // breaks off.
    WriteBytes(damaged, std::vector<uint8_t>(written.begin(), written.begin() + written.size() / 2));
    // The pointers are kept as well as the colours: a failed replace must leave the very same list
    // objects in the document, not equal new ones.
    CColorList* solid = SwatchesOf(*doc).GetColorList();
    CColorList* gradients = SwatchesOf(*doc).GetSpecialFillList();
    const std::vector<uint32_t> kept = Colours(solid);
    ASSERT_TRUE(h.ChooseWithFiles({"Modify", "Swatches", "Replace Colors..."}, {damaged}));
    // Nothing in this test clears the texts, so a count of one also shows that the save and the
    // steps before it raised no message.
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"\"damaged.clr\""), std::u16string::npos);
    EXPECT_EQ(SwatchesOf(*doc).GetColorList(), solid);
    EXPECT_EQ(SwatchesOf(*doc).GetSpecialFillList(), gradients);
    EXPECT_EQ(Colours(solid), kept);

    // Saved as a folder and as a binary file, and opened again: the swatches stay.
    const fs::path asFolder = folder / "kept" / "kept.xks";
    const fs::path asBinary = folder / "kept.ksa";
    // Only the folder form needs a directory made for it; the binary file goes straight into the
    // scratch folder.
    fs::create_directories(asFolder.parent_path());
    ASSERT_TRUE(doc->OnSaveDocument(asFolder.u16string().c_str()));
    ASSERT_TRUE(doc->OnSaveDocument(asBinary.u16string().c_str()));
    for (const fs::path& path : {asFolder, asBinary}) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(h.Open(path));
        CSketchDoc* reopened = h.ActiveStage()->GetSketchView()->GetDocument();
        ASSERT_TRUE(reopened);
        // Guards against comparing the document with itself. The expected colours in kept are
        // copied values, so they do not depend on the first document's lists.
        ASSERT_NE(reopened, doc);
        EXPECT_EQ(Colours(SwatchesOf(*reopened).GetColorList()), kept);
    }
    h.Close();
}
