// The Library panel in the real main window, offscreen, at scale 1 and 2:
// Window > Library shows the open document's library under the column
// titles, each row with its kind's icon; F2, typing and Return rename an item
// as one step that undoes, redoes and survives saving and opening again.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "History/Undo.h"
#include "Library/panel/LibraryItemDrop.h"
#include "Library/panel/LibraryItemTree.h"
#include "Utility/MasterHandlers.h"
#include "Library/panel/LibraryPanelModel.h"
#include "nubraui/controls/MultiColumnTree.h"
#include "Library/panel/LibraryPanel.h"
#include "Library/panel/LibraryPanelController.h"
#include "Library/panel/LibrarySelector.h"
#include "Library/panel/LibraryPanelParts.h"
#include "ui/UI_TarvelControls_Kesto/ButtonPlacard.h"
#include "Library/panel/LibraryItemPreview.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "nubraui/QtFront.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "nubraui/ui/QtSubView.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/Input.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "AppResources/Icons.h"
#include "AppDocuments/KsDocument.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "AppFramework/SketchDocModel.h"

namespace {

namespace fs = std::filesystem;
using nubraui::ui::KeyboardEvent;

// The document's library item of that name, as the document looks it up.
CLibraryItem* LibraryScreenItemNamed(CSketchDoc* doc, const char* name)
{
    // The result is null when no item has the name, and the tests lean on that both ways:
    // ASSERT_TRUE before an item is used, EXPECT_FALSE to show that a copy or an old name is gone.
    // Look the name up again after a rename, an undo or a reopen instead of reasoning from a
    // pointer taken earlier.
    return LibraryOf(*doc).LibraryGetHandle(CString(name), 15, nullptr);
}

// The share of the icon's opaque pixels that the grab shows unchanged at
// the icon's place.
double IconPixelsShown(const QImage& grab, const QImage& icon, int x, int y)
{
    // Both images are compared pixel for pixel, so x and y are in the grab's device pixels: the
    // caller multiplies panel coordinates by the scale first. The icon has to lie wholly inside
    // the grab, since QImage::pixel needs a valid position.
    int opaque = 0, same = 0;
    for (int j = 0; j < icon.height(); ++j)
        for (int i = 0; i < icon.width(); ++i) {
            const QRgb p = icon.pixel(i, j);
            // Half-transparent edge pixels mix with whatever colour the row has behind them, so
            // they cannot be compared with the icon's own colour and count neither for nor against
            // it.
            if (qAlpha(p) != 255)
                continue;
            ++opaque;
            const QRgb g = grab.pixel(x + i, y + j);
            // Each channel may be off by 2 for rounding while painting: an icon red of 200 matches
            // a shown 198 to 202, but not 203.
            if (std::abs(qRed(g) - qRed(p)) <= 2 && std::abs(qGreen(g) - qGreen(p)) <= 2 &&
                std::abs(qBlue(g) - qBlue(p)) <= 2)
                ++same;
        }
    // An icon without one opaque pixel gives 0.0. That avoids a division by zero and makes the
    // caller's check fail instead of passing with nothing compared.
    return opaque ? static_cast<double>(same) / opaque : 0.0;
}

// The parameter is the scale as text, because it goes unchanged into QT_SCALE_FACTOR and into the
// names of the saved pictures. Where a number is needed, the tests convert it with atoi.
class LibraryPanelScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryPanelScreen, ShowsTitlesIconsAndRenamesInPlace)
{
    const int scale = std::atoi(GetParam());
    // Qt reads this variable while the application starts up, so it has to be set before the
    // harness is built.
    qputenv("QT_SCALE_FACTOR", GetParam());
    kestotest::MainWindowHarness h("kesto_LibraryPanel_screen_tests", [] { tarvel::RegisterLibraryPanel(); });
    kestopro::App* app = &h.app;
    h.Show(QSize(1400, 900));
    auto settle = [&] { h.Settle(); };
    // The order matters: Bitmap is opened last and so has the active view, while the panel is
    // later put on Tween. The pin, drag and drop checks below need the panel's document and the
    // active one to differ.
    for (const char* example : {"Tween", "Bitmap"}) {
        const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / example / (std::string(example) + ".xks");
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        app->OpenDocument(&file);
        settle();
    }
    ASSERT_TRUE(app->GetActiveSketchView());

    QAction* item = h.FindMenuItem(QStringLiteral("Window"),
                                   [](QAction* a) { return a->text() == QStringLiteral("Library"); });
    ASSERT_TRUE(item);
    // The panel manager is one shared instance, so the panel may be there already. The menu entry
    // is triggered just when it is missing.
    if (!pellowhost::PanelManager::Instance().GetPanel(tarvel::LibraryPanel::kID))
        item->trigger();
    settle();
    // The cast gives null both for a missing panel and for one of another type, and the assertion
    // below stops the test in either case.
    auto* panel = dynamic_cast<tarvel::LibraryPanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::LibraryPanel::kID).get());
    ASSERT_TRUE(panel);
    QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    tarvel::LibraryItemTree* tree = panel->GetTree();
    // Narrow columns, so that the five titles fit the panel.
    const uint32_t ids[6] = {tree->GetNameColumnID(), tree->GetLinkageColumnID(), tree->GetUseCountColumnID(),
                             tree->GetDateColumnID(), tree->GetTypeColumnID(), tree->GetHeaderRow()->GetColumnAt(5)};
    // These widths go with ids entry by entry, so the two arrays must keep the same order and
    // length. Taken as given, they start the five titled columns at 0, 96, 146, 180 and 236, and
    // the sixth, which is taken by its position in the header, at 280.
    const float widths[6] = {96, 50, 34, 56, 44, 10};
    tree->InitTreeState(ids, widths, tree->GetNameColumnID(), true);

    struct Shown {
        const char* document;
        const char* item;
        const char* icon;
    };
    // Bitmap comes first and Tween second so that the panel is left showing Tween. The blocks
    // after this loop take Tween from panel->GetDocument() and depend on it.
    for (const Shown& shown : {Shown{"Bitmap", "Bitmap 1", "Image"}, Shown{"Tween", "Ball", "GraphicSymbol"}}) {
        SCOPED_TRACE(shown.item);
        // The documents' tabs: the last opened is active; the other is
        // shown by asking the panel for its document.
        std::vector<kestopro::BaseDocument*> open;
        app->GetAllOpenDocuments(open);
        // The document is recognised by what its library holds, not by its title. This works
        // because the two item names occur in one example each; if both documents had the item,
        // the later one in the list would win.
        CSketchDoc* doc = nullptr;
        for (kestopro::BaseDocument* base : open)
            if (auto* ks = dynamic_cast<kestopro::KsDocument*>(base))
                if (CSketchDoc* sketch = ks->GetSketchDoc(); sketch && LibraryScreenItemNamed(sketch, shown.item))
                    doc = sketch;
        ASSERT_TRUE(doc);
        panel->ShowDocument(doc);
        settle();
        CLibraryItem* libraryItem = LibraryScreenItemNamed(doc, shown.item);
        auto* row = tree->GetTreeRow(libraryItem);
        ASSERT_TRUE(row);
        // The grab is in device pixels while the panel reports its geometry in logical ones, so
        // positions below are multiplied by scale before they index the image. The fixed format
        // lets the channels be compared directly with the icon's.
        const QImage grab = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The picture is for looking at and its result is not checked. Document and scale are both
        // in the name, so the runs do not overwrite each other's files.
        grab.save(QString::fromStdString(
            (fs::path(KESTO_TEST_OUTPUT_DIR) / ("library-" + std::string(shown.document) + "@" + GetParam() + ".png"))
                .string()));
        // Every title has ink in its column of the header.
        float left = 0;
        for (uint32_t c = 0; c < 5; ++c) {
            const float width = tree->GetColumnWidth(c);
            int ink = 0;
            const int top = static_cast<int>(panel->GetTreeTop() - tarvel::LibraryPanel::kHeaderHeight);
            // The header's background colour is sampled 2 pixels in from the column's right edge
            // and 2 below the header's top, outside the box scanned for the title. For the third
            // column, with left at 146 and width 34, that is x 178.
            const QRgb background = grab.pixel(static_cast<int>((left + width - 2) * scale), (top + 2) * scale);
            // The scanned box leaves out 4 pixels at the left and 14 at the right of the column,
            // and takes 12 rows of the header. The narrowest column, 34 wide, still leaves 34 - 4
            // - 14 = 16 pixels, so 16 by 12 at scale 1 and 32 by 24 device pixels at scale 2.
            for (int y = (top + 4) * scale; y < (top + 16) * scale; ++y)
                for (int x = static_cast<int>((left + 4) * scale); x < static_cast<int>((left + width - 14) * scale); ++x)
                    ink += grab.pixel(x, y) != background;
            EXPECT_GT(ink, 10) << "title of column " << c;
            left += width;
        }
        // The row's icon, as the resources have it, sits at the left of the
        // name cell, on the bottom of the row.
        kestopro::IconOptions options(kestopro::kIconSm, kestopro::kIconNormal);
        // The icon is asked for at the scale of the window, so that one pixel of it answers to one
        // device pixel of the grab. Without this the comparison at scale 2 would set a small icon
        // against an enlarged one.
        options.SetScaleFactor(static_cast<unsigned>(scale));
        auto icon = kestopro::IconProvider::Get().GetIcon(shown.icon, options);
        ASSERT_TRUE(icon);
        const QImage iconImage = QImage::fromData(icon->bytes.data(), static_cast<int>(icon->bytes.size()))
                                     .convertToFormat(QImage::Format_ARGB32);
        const auto cell = row->GetCellRect(0);
        // The icon's height is turned back into logical pixels before it is taken from the row's
        // bottom. With a tree top of 200, a first row 20 high and an icon of 32 pixels at scale 2,
        // the top is 200 + 0 + 20 - 16 = 204. The scroll offset is left out, so this holds only
        // while the list is at its top.
        const float iconTop = panel->GetTreeTop() + cell.y + cell.height -
                              static_cast<float>(iconImage.height()) / scale;
        EXPECT_GT(IconPixelsShown(grab, iconImage, static_cast<int>(cell.x * scale), static_cast<int>(iconTop * scale)),
                  0.9);
        // The selector names the document, the info text counts its items.
        EXPECT_EQ(panel->GetSelectorText(), std::u16string(shown.document, shown.document + std::strlen(shown.document)) + u".xks");
        EXPECT_EQ(panel->GetInfoText(), u"1 item");
    }
    {
        // Each document keeps its own search: "al" typed into Tween's, an
        // empty one on Bitmap, and "al" again back on Tween.
        CSketchDoc* tween = panel->GetDocument();
        CSketchDoc* bitmap = nullptr;
        kestopro::BaseDocument* bitmapBase = nullptr;
        std::vector<kestopro::BaseDocument*> open;
        app->GetAllOpenDocuments(open);
        for (kestopro::BaseDocument* base : open)
            if (auto* ks = dynamic_cast<kestopro::KsDocument*>(base); ks && ks->GetSketchDoc() != tween) {
                bitmap = ks->GetSketchDoc();
                bitmapBase = base;
            }
        ASSERT_TRUE(bitmap);
        // Ten pixels below the search field's top lies inside it, and the press and release there
        // give it the focus. The characters sent below go to whichever part of the panel has the
        // focus.
        const float searchY = panel->GetSearchTop() + 10;
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, {60, searchY}, 0));
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, {60, searchY}, 0));
        // Counted after the click, so that the difference below comes from the two keystrokes
        // alone.
        const int rebuilds = panel->GetRebuildCount();
        for (char16_t c : std::u16string(u"al"))
            panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kChar, c, 0, true));
        EXPECT_EQ(panel->GetSearchText(), u"al");
        EXPECT_EQ(panel->GetRebuildCount(), rebuilds + 2) << "each keystroke filters again";
        // "al" is found in the middle of "Ball", so the one item stays. The info text changes its
        // wording from "1 item" to "1 item found" as soon as there is a search.
        EXPECT_EQ(panel->GetInfoText(), u"1 item found");
        panel->ShowDocument(bitmap);
        EXPECT_EQ(panel->GetSearchText(), u"");
        EXPECT_EQ(panel->GetInfoText(), u"1 item");
        panel->ShowDocument(tween);
        EXPECT_EQ(panel->GetSearchText(), u"al");
        EXPECT_EQ(tree->NumItemsInTree(), 1);
        const QImage searched = view->grab().toImage();
        searched.save(QString::fromStdString(
            (fs::path(KESTO_TEST_OUTPUT_DIR) / ("library-search@" + std::string(GetParam()) + ".png")).string()));
        // A search that matches nothing empties the tree.
        panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kChar, u'q', 0, true));
        EXPECT_EQ(tree->NumItemsInTree(), 0);
        EXPECT_EQ(panel->GetInfoText(), u"0 items found");
        // Keys without a character are sent as kPress with a key code and 0 for the character,
        // whereas typed text is sent as kChar. Escape clears the search text and brings the row
        // back.
        panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyEscape, false));
        EXPECT_EQ(panel->GetSearchText(), u"");
        EXPECT_EQ(tree->NumItemsInTree(), 1);
        // The pin keeps the panel on Tween while Bitmap becomes active.
        panel->SetPinned(true);
        // The message is handed straight to the panel's listener, which tests the panel's answer
        // to it without a change of tabs. Pinned, the panel must stay where it is.
        kestopro::DocumentViewActivationChangedMessage activated(&bitmapBase->GetView());
        panel->GetCommands()->ListenToMessage(activated);
        EXPECT_EQ(panel->GetDocument(), tween);
        // Dropping the pin moves the panel at once to the active view's document, which is
        // Bitmap's here. That is why Tween has to be shown again before the next block.
        panel->SetPinned(false);
        EXPECT_EQ(panel->GetDocument(), app->GetActiveSketchView()->GetDocument());
        panel->ShowDocument(tween);
    }
    {
        // Closing only hides the first Library panel; it snaps to 256 by 500.
        EXPECT_FALSE(panel->ObliterateWhenClosed());
        EXPECT_FALSE(panel->SaveStateWhenObliterated());
        std::vector<nubraui::ui::PointF> sizes;
        panel->DoGetSnapSizes(sizes);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].x, 256);
        EXPECT_EQ(sizes[0].y, 500);
        // 100 pixels taller, the panel keeps the preview pane's height and
        // gives the tree the 100 pixels.
        const nubraui::ui::RectF local = panel->UI_GetLocalRectF();
        const float preview = panel->GetPreviewHeight();
        ASSERT_GT(preview, 0);
        const float treeTop = panel->GetTreeTop();
        panel->UI_SetSize(local.width, local.height + 100);
        EXPECT_EQ(panel->GetPreviewHeight(), preview);
        EXPECT_EQ(panel->GetTreeTop(), treeTop);
        panel->UI_SetSize(local.width, local.height);
        // Dragging the divider 30 pixels down grows the pane by 30.
        const float divider = tarvel::LibraryPanel::kSelectorHeight + preview + 2;
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, {100, divider}, 0));
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kMove, 1, 0, {100, divider + 30}, 0));
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, {100, divider + 30}, 0));
        EXPECT_EQ(panel->GetPreviewHeight(), preview + 30);
        // The old height is put back because the tree's top depends on it, and the clicks below
        // are measured from there.
        panel->SetPreviewHeight(preview);
        // Command F goes to the search field.
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                              {300, panel->GetTreeTop() + 100}, 0));
        ASSERT_FALSE(panel->IsSearchFocused());
        panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kPress, u'f', 3, false, false,
                                                       nubraui::ui::kModCommand));
        EXPECT_TRUE(panel->IsSearchFocused());
        // With the tree focused, a plain letter stays in the panel.
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                              {300, panel->GetTreeTop() + 200}, 0));
        // True means that the panel has used the key. The search text staying empty shows that the
        // letter went to the tree and not into the field.
        EXPECT_TRUE(panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kChar, u'x', 0, true)));
        EXPECT_EQ(panel->GetSearchText(), u"");
        // Tab and keys held with Control or Command reach the application.
        EXPECT_FALSE(panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kPress, u'\t', nubraui::ui::kKeyTab, false)));
        for (uint8_t modifier : {uint8_t(nubraui::ui::kModControl), uint8_t(nubraui::ui::kModCommand)}) {
            SCOPED_TRACE(int(modifier));
            EXPECT_FALSE(panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kPress, u'q', 12, false, false, modifier)));
        }
        // The options menu: 24 entries and 6 separators; New Folder is on.
        pellowhost::FlyoutMenu menu;
        panel->PopulateFlyoutMenu(menu);
        // The vector holds separators as well as commands, so 24 + 6 gives 30. Positions 25 and
        // 26, which are checked further down for the folder commands, count the separators too,
        // and adding an entry before them shifts both.
        ASSERT_EQ(menu.items.size(), 30u);
        EXPECT_EQ(menu.items[1].text, u"New Folder");
        EXPECT_EQ(menu.items[1].command, tarvel::LibraryPanel::kNewFolderCommand);
        EXPECT_EQ(menu.items[0].command, tarvel::LibraryPanel::kNewSymbolCommand);
        EXPECT_TRUE(menu.items.back().text.empty());
    }

    {
        // Dragging Tween's "Ball" from the tree onto Bitmap's stage (the
        // active view) places an instance of it there in one step, and the
        // symbol is copied into Bitmap's library. The drag loop is scripted:
        // it hands what the drag carries to the stage view's drop.
        CSketchDoc* tween = panel->GetDocument();
        CLibraryItem* ballItem = LibraryScreenItemNamed(tween, "Ball");
        ASSERT_TRUE(ballItem);
        // The drop goes to the active sketch view through its UI_SubView side, so Bitmap must
        // still be active. The two assertions below make sure that the target is another document
        // and has no "Ball" yet, as the copy could not be told from an item that was already
        // there.
        auto* stage = dynamic_cast<nubraui::ui::UI_SubView*>(app->GetActiveSketchView());
        ASSERT_TRUE(stage);
        CSketchDoc* target = app->GetActiveSketchView()->GetDocument();
        ASSERT_NE(target, tween);
        ASSERT_FALSE(LibraryScreenItemNamed(target, "Ball"));
        // Stands in for the system's drag loop, which would wait for a real mouse. The panel fills
        // it through PutAsBytes, and DoDragAndDrop passes the collected data to the target in one
        // go and returns. It owns neither the target nor the counter, so both must outlive the
        // drag.
        class ScriptedLibraryDrag : public nubraui::controls::OutgoingDrag {
        public:
            // A drag of this application, as the toolkit's own drags are.
            explicit ScriptedLibraryDrag(nubraui::ui::UI_SubView* target, int* dropped)
                : m_target(target), m_dropped(dropped)
            {
                m_data.fromThisApplication = true;
            }
            void PutAsBytes(const std::string& type, const std::vector<uint8_t>& bytes) override { m_data.data[type] = bytes; }
            void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::ui::PointF) override {}
            int DoDragAndDrop(int allowed) override
            {
                // The count goes up before the drop is tried, so a refused drop is counted as
                // well. The count therefore shows that one drag ran, and the target's history
                // shows whether it worked.
                ++*m_dropped;
                return m_target->UI_DoDrop({300, 200}, m_data) ? allowed : nubraui::controls::kDropOperationNone;
            }

        private:
            nubraui::ui::UI_SubView* m_target;
            int* m_dropped;
            nubraui::ui::UI_SubView::DropData m_data;
        };
        int drops = 0;
        // The previous factory is kept and put back after the gesture. This lambda refers to
        // locals of the block, so it must not stay installed when the block ends.
        auto previous = nubraui::controls::SetDragFactory([&](const nubraui::ui::MouseEvent&) {
            return std::make_unique<ScriptedLibraryDrag>(stage, &drops);
        });
        // Comparing this with the m_older of the newest step after the drag proves that exactly
        // one step was added. After two steps, m_older would be the first of the two, and with
        // none the newest step would still be this one.
        CUndoTransaction* beforeDrag = HistoryOf(*target).GetCurrentUndo();
        auto* ballRow = tree->GetTreeRow(ballItem);
        ASSERT_TRUE(ballRow);
        const auto rowCell = ballRow->GetCellRect(0);
        // Cell rectangles are measured in the list's content, so the tree's top is added and the
        // scroll taken off to get a panel position. With a tree top of 200, a cell at 20 that is
        // 18 high and a scroll of 5, y is 200 + 20 + 9 - 5 = 224.
        const nubraui::ui::PointF at{rowCell.x + 40, panel->GetTreeTop() + rowCell.y + rowCell.height * 0.5f - panel->GetScroll()};
        // Selecting is a step of Tween's; the drag adds none there.
        tree->SelectAndRevealItem(ballItem);
        // Read after the row is selected, because that selection is itself a step in Tween's
        // history. Taken earlier, it would make the later comparison fail although the drag left
        // Tween alone.
        CUndoTransaction* tweenBefore = HistoryOf(*tween).GetCurrentUndo();
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, at, 0));
        // The move of 20 by 10 pixels is far enough from the press to count as a drag and not a
        // click. The scripted loop runs inside the panel's mouse handling, so the drop has
        // happened by the time these three calls are done.
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kMove, 1, 0, {at.x + 20, at.y + 10}, 0));
        panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, {at.x + 20, at.y + 10}, 0));
        nubraui::controls::SetDragFactory(previous);
        EXPECT_EQ(drops, 1);
        ASSERT_TRUE(HistoryOf(*target).GetCurrentUndo());
        EXPECT_EQ(HistoryOf(*target).GetCurrentUndo()->m_older, beforeDrag);
        EXPECT_EQ(HistoryOf(*tween).GetCurrentUndo(), tweenBefore);
        CLibraryItem* copied = LibraryScreenItemNamed(target, "Ball");
        ASSERT_TRUE(copied);
        // The copy in the library alone would leave the use count at 0. A count of 1 shows that
        // the drop also placed an instance on the stage.
        CString uses;
        copied->GetUsageStringForLibrary(uses);
        EXPECT_EQ(uses, CString(u"1"));
        // A single undo has to take back both the instance and the copied symbol, which confirms
        // that they belong to one step. It also leaves Bitmap without "Ball" again.
        HistoryOf(*target).Undo();
        settle();
        EXPECT_FALSE(LibraryScreenItemNamed(target, "Ball"));
    }

    // F2 on the selected "Ball", typing, Return: one rename step.
    CSketchDoc* doc = panel->GetDocument();
    CLibraryItem* ball = LibraryScreenItemNamed(doc, "Ball");
    ASSERT_TRUE(ball);
    tree->SelectAndRevealItem(ball);
    // Taken after the selection, which adds a step of its own, so that the rename is measured from
    // the right place.
    CUndoTransaction* before = HistoryOf(*doc).GetCurrentUndo();
    panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::controls::UI_MultiColumnTree_Kesto::kKeyF2, false));
    ASSERT_TRUE(tree->GetEditRow());
    // The typed text becomes the whole name. The lookup of "Ball2" below would fail if the editor
    // opened with the caret behind the old name, since the result would then be "BallBall2".
    for (char16_t c : std::u16string(u"Ball2"))
        panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kChar, c, 0, true));
    panel->UI_DoKeyboardEvent(panel, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
    EXPECT_FALSE(tree->GetEditRow());
    // Counted after Return has closed the editor but before the pending events run. The comparison
    // below therefore covers the refresh that follows the rename, which must update the row and
    // not build the list again.
    const int rebuildsBeforeRename = panel->GetRebuildCount();
    settle();
    ASSERT_TRUE(HistoryOf(*doc).GetCurrentUndo());
    EXPECT_EQ(HistoryOf(*doc).GetCurrentUndo()->m_older, before);
    EXPECT_EQ(HistoryOf(*doc).GetCurrentUndo()->GetDescriptor().GetEditType(), 240);
    EXPECT_TRUE(LibraryScreenItemNamed(doc, "Ball2"));
    EXPECT_EQ(panel->GetRebuildCount(), rebuildsBeforeRename) << "a rename keeps the rows";
    HistoryOf(*doc).Undo();
    EXPECT_TRUE(LibraryScreenItemNamed(doc, "Ball"));
    HistoryOf(*doc).Redo();
    settle();
    ASSERT_TRUE(LibraryScreenItemNamed(doc, "Ball2"));
    EXPECT_TRUE(tree->GetTreeRow(LibraryScreenItemNamed(doc, "Ball2")));
    {
        // A new folder and a move into it rebuild the rows; a refresh that
        // finds the same items under the same folders does not.
        int rebuilds = panel->GetRebuildCount();
        panel->DoFlyoutMenuCommand(tarvel::LibraryPanel::kNewFolderCommand);
        EXPECT_EQ(panel->GetRebuildCount(), ++rebuilds);
        EXPECT_EQ(panel->GetInfoText(), u"2 items");
        std::vector<CLibraryItem*> all;
        // The library holds two items here, the renamed symbol and the new folder. The assertion
        // makes sure that this call lists one of them, which is then used as the folder.
        LibraryOf(*doc).BuildLibraryItemList(all, 1);
        ASSERT_EQ(all.size(), 1u);
        CLibraryItem* folder = all.front();
        CLibraryItem* ball2 = LibraryScreenItemNamed(doc, "Ball2");
        // The parent is changed on the item itself, and Sync then compares the library with the
        // rows. The first Sync finds "Ball2" under another folder and rebuilds. The second finds
        // nothing changed and must leave the rows, with their state, in place.
        ball2->SetParentID(folder->GetID());
        panel->Sync();
        EXPECT_EQ(panel->GetRebuildCount(), ++rebuilds);
        panel->Sync();
        EXPECT_EQ(panel->GetRebuildCount(), rebuilds);
        // Expand Folder and Collapse Folder follow the selected folder's row.
        tree->DeselectAllRows(false);
        tree->SelectItems(TVectorOfLibraryItems(folder), false, true);
        // The command runs only when the row is not yet in the wanted state. The first round thus
        // fixes the starting point whether a new folder begins open or closed, and the next two
        // test expanding and then collapsing.
        for (bool open : {false, true, false}) {
            SCOPED_TRACE(open);
            if (tree->GetTreeRow(folder)->IsOpen() != open)
                panel->DoFlyoutMenuCommand(open ? tarvel::LibraryPanel::kExpandFolderCommand
                                                : tarvel::LibraryPanel::kCollapseFolderCommand);
            EXPECT_EQ(tree->GetTreeRow(folder)->IsOpen(), open);
            EXPECT_EQ(folder->IsExpanded() != 0, open);
            pellowhost::FlyoutMenu folderMenu;
            panel->PopulateFlyoutMenu(folderMenu);
            // An entry that is off carries command 0. An open folder can only be collapsed and a
            // closed one only expanded, so exactly one of the two positions has its command in
            // each round.
            EXPECT_EQ(folderMenu.items[25].command, open ? 0u : tarvel::LibraryPanel::kExpandFolderCommand);
            EXPECT_EQ(folderMenu.items[26].command, open ? tarvel::LibraryPanel::kCollapseFolderCommand : 0u);
        }
        // The selector's tip: the shown document's file.
        EXPECT_EQ(panel->UI_GetToolTipAt({20, 10}), DocumentOf(*panel->GetDocument()).GetPathName().GetString());
    }

    // Saved as XKS and opened again, the library keeps the new name.
    const fs::path saved = fs::path(std::getenv("KESTO_TEST_ROOT")) / ("Renamed" + std::string(GetParam())) / "Renamed.xks";
    fs::create_directories(saved.parent_path());
    ASSERT_TRUE(DocumentOf(*doc).OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
    // Closing before opening again makes sure that the names below come from the file and not from
    // the document in memory. The document and item pointers taken above belong to the closed
    // documents and must not be used after this line.
    app->CloseAllOpenDocuments(false);
    settle();
    revozodod::filesupport::File again(revozodod::utility::UTF8to16(saved.string()));
    app->OpenDocument(&again);
    settle();
    ASSERT_TRUE(app->GetActiveSketchView());
    CSketchDoc* reopened = app->GetActiveSketchView()->GetDocument();
    EXPECT_TRUE(LibraryScreenItemNamed(reopened, "Ball2"));
    EXPECT_FALSE(LibraryScreenItemNamed(reopened, "Ball"));
    // Two items, "Ball2" and the folder it was moved into, so the folder was saved along with the
    // new name.
    EXPECT_EQ(panel->GetInfoText(), u"2 items");
    {
        // A rebuild keeps the place the list was scrolled to.
        for (int i = 0; i < 60; ++i)
            tarvel::LibraryPanelModel::MakeNewFolder(reopened, kNoParentID);
        panel->Sync();
        panel->SetScroll(200);
        ASSERT_EQ(panel->GetScroll(), 200);
        // Making the folder and calling Sync must together give one rebuild. If there were none,
        // the unchanged scroll offset would say nothing about rebuilding.
        const int rebuilds = panel->GetRebuildCount();
        tarvel::LibraryPanelModel::MakeNewFolder(reopened, kNoParentID);
        panel->Sync();
        EXPECT_EQ(panel->GetRebuildCount(), rebuilds + 1);
        EXPECT_EQ(panel->GetScroll(), 200);
    }
    // ShowDocument was not called after the file was opened again. The panel, no longer pinned,
    // came to the new document by itself.
    EXPECT_EQ(panel->GetDocument(), reopened);

    // With no document, the document's entries of the options menu are off.
    app->CloseAllOpenDocuments(false);
    settle();
    EXPECT_FALSE(panel->GetDocument());
    EXPECT_EQ(panel->GetInfoText(), u"Empty library");
    pellowhost::FlyoutMenu empty;
    panel->PopulateFlyoutMenu(empty);
    // The check runs over the whole menu, separators included, because an entry that is off has
    // command 0. With no document open, not a single command may be left.
    for (const auto& entry : empty.items)
        EXPECT_EQ(entry.command, 0u);

    CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
    h.Close();
}

// Answers every message box with OK and keeps its text.
class LibraryScreenAlerts : public kestoprocore::alerts::AlertHandler {
public:
    LibraryScreenAlerts() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~LibraryScreenAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    // The texts in the order in which they came. An empty list is itself a result: it shows that
    // duplicating below the limit raises no message.
    std::vector<std::u16string> shown;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(text);
        return 1;
    }

private:
    AlertHandler* m_previous = nullptr;
};

// What a scripted drag saw: the target's answers to each move, the drop's.
struct LibraryScreenDragSeen {
    std::vector<bool> moves;
    bool dropped = false;
    bool containerDuringDrag = false;
    int imageWidth = 0;
};

// A drag loop that moves over a panel at each point, then drops at the
// last.
class LibraryScreenDragOver : public nubraui::controls::OutgoingDrag {
public:
    LibraryScreenDragOver(tarvel::LibraryPanel* target, std::vector<nubraui::ui::PointF> points,
                          LibraryScreenDragSeen& seen)
        : m_target(target), m_points(std::move(points)), m_seen(seen)
    {
    }
    void PutAsBytes(const std::string& type, const std::vector<uint8_t>& bytes) override { m_data.data[type] = bytes; }
    void SetDragImage(const nubraui::drawbot::BufferImageP& image, nubraui::ui::PointF) override
    {
        // A null image is noted as width 0, which the later check for a smallest width turns into
        // a failure.
        m_seen.imageWidth = image ? image->Width() : 0;
    }
    int DoDragAndDrop(int allowed) override
    {
        // Has to be read inside the loop: the container exists while the drag is under way and is
        // gone afterwards, which the test checks once the gesture is over.
        m_seen.containerDuringDrag = tarvel::GetDragContainer() != nullptr;
        for (const nubraui::ui::PointF& point : m_points)
            m_seen.moves.push_back(m_target->UI_DoDragMove(point, m_data));
        // The drop is tried whatever the moves answered, so its result is separate from theirs.
        // The return value tells the source panel whether the operation was carried out or
        // refused.
        m_seen.dropped = m_target->UI_DoDrop(m_points.back(), m_data);
        return m_seen.dropped ? allowed : nubraui::controls::kDropOperationNone;
    }

private:
    tarvel::LibraryPanel* m_target;
    std::vector<nubraui::ui::PointF> m_points;
    LibraryScreenDragSeen& m_seen;
    nubraui::ui::UI_SubView::DropData m_data;
};

TEST_P(LibraryPanelScreen, SecondPanelsTakeDropsAndDuplicateToTheLimit)
{
    qputenv("QT_SCALE_FACTOR", GetParam());
    kestotest::MainWindowHarness h("kesto_LibraryPanel_screen_tests", [] { tarvel::RegisterLibraryPanel(); });
    kestopro::App* app = &h.app;
    h.Show(QSize(1400, 900));
    CSketchDoc* docs[2] = {};
    int opened = 0;
    for (const char* example : {"Tween", "Bitmap"}) {
        const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / example / (std::string(example) + ".xks");
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        app->OpenDocument(&file);
        h.Settle();
        ASSERT_TRUE(app->GetActiveSketchView());
        // Read after the events have settled, when the view of the document just opened is the
        // active one. docs[0] is therefore Tween and docs[1] is Bitmap, and Bitmap stays active.
        docs[opened++] = app->GetActiveSketchView()->GetDocument();
    }
    CSketchDoc* tween = docs[0];
    CSketchDoc* bitmap = docs[1];
    auto& manager = pellowhost::PanelManager::Instance();
    if (!manager.GetPanel(tarvel::LibraryPanel::kID))
        manager.ShowPanel(tarvel::LibraryPanel::kID, pellowhost::PanelManager::kShow, false);
    h.Settle();
    auto* first = dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(tarvel::LibraryPanel::kID).get());
    ASSERT_TRUE(first);
    first->ShowDocument(tween);
    // The pin keeps this panel on Tween although Bitmap is active, so that it can be the target
    // while the second panel serves as the source.
    first->SetPinned(true);

    // The selector's Duplicate button opens panel 257.
    const nubraui::ui::RectF button = first->GetDuplicateButtonRect();
    // The button's rectangle is in panel coordinates, so its centre can be used for the click as
    // it is. A button at x 200 with a width of 20 is pressed at 210.
    const nubraui::ui::PointF click{button.x + button.width * 0.5f, button.y + button.height * 0.5f};
    first->UI_DoMouseEvent(first, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, click, 0));
    first->UI_DoMouseEvent(first, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, click, 0));
    h.Settle();
    auto* second = dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(tarvel::LibraryPanel::kID + 1).get());
    ASSERT_TRUE(second);
    // Fails only if the first panel is still pinned and yet shows another document, that is, if
    // duplicating moved a pinned panel.
    EXPECT_FALSE(first->IsPinned() && first->GetDocument() != tween);
    second->ShowDocument(bitmap);
    second->Sync();
    first->Sync();
    h.Settle();
    for (tarvel::LibraryPanel* panel : {first, second})
        if (QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget()))
            view->grab().save(QString::fromStdString(
                (fs::path(KESTO_TEST_OUTPUT_DIR) /
                 ("library-panel" + std::to_string(panel->GetID()) + "@" + GetParam() + ".png"))
                    .string()));

    // "Bitmap 1" dragged from the second panel over the first, pinned on
    // Tween, and dropped there: copied into Tween's library as one step.
    CLibraryItem* picture = LibraryScreenItemNamed(bitmap, "Bitmap 1");
    ASSERT_TRUE(picture);
    // The name must be missing from Tween beforehand, or finding it after the drop would not prove
    // that anything was copied.
    ASSERT_FALSE(LibraryScreenItemNamed(tween, "Bitmap 1"));
    second->GetTree()->SelectAndRevealItem(picture);
    const auto* row = second->GetTree()->GetTreeRow(picture);
    ASSERT_TRUE(row);
    const auto cell = row->GetCellRect(0);
    const nubraui::ui::PointF at{cell.x + 40,
                                 second->GetTreeTop() + cell.y + cell.height * 0.5f - second->GetScroll()};
    // Sixty pixels down is well away from the top edge, where the checks further below find that
    // 10 and 19 pixels still scroll the rows.
    const float middle = first->GetTreeTop() + 60;
    LibraryScreenDragSeen seen;
    int drags = 0;
    auto previous = nubraui::controls::SetDragFactory([&](const nubraui::ui::MouseEvent&) {
        ++drags;
        // Two points 4 pixels apart give two moves, which is why two answers are expected below.
        // The drop is made at the second.
        return std::make_unique<LibraryScreenDragOver>(
            first, std::vector<nubraui::ui::PointF>{{60, middle}, {60, middle + 4}}, seen);
    });
    CUndoTransaction* before = HistoryOf(*tween).GetCurrentUndo();
    // The mouse events go to the second panel, which starts the drag, while the drag object
    // reports its moves and the drop to the first. No pointer has to travel between the two.
    second->UI_DoMouseEvent(second, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, at, 0));
    second->UI_DoMouseEvent(second, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kMove, 1, 0, {at.x + 20, at.y + 10}, 0));
    second->UI_DoMouseEvent(second, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, {at.x + 20, at.y + 10}, 0));
    nubraui::controls::SetDragFactory(previous);
    ASSERT_EQ(drags, 1);
    EXPECT_TRUE(seen.containerDuringDrag);
    // At least 12 pixels at scale 1 and 24 at scale 2, so an icon drawn for scale 1 and less than
    // 24 pixels wide would fail in the second run.
    EXPECT_GE(seen.imageWidth, 12 * std::atoi(GetParam())) << "the item's icon, at the scale, is the drag image";
    EXPECT_EQ(seen.moves, (std::vector<bool>{true, true}));
    EXPECT_TRUE(seen.dropped);
    EXPECT_FALSE(tarvel::GetDragContainer());
    CLibraryItem* copy = LibraryScreenItemNamed(tween, "Bitmap 1");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(LibraryScreenItemNamed(bitmap, "Bitmap 1")) << "a copy, not a move";
    ASSERT_TRUE(HistoryOf(*tween).GetCurrentUndo());
    EXPECT_EQ(HistoryOf(*tween).GetCurrentUndo()->m_older, before);
    EXPECT_EQ(HistoryOf(*tween).GetCurrentUndo()->GetDescriptor().GetEditType(), 205);
    // The copy is in the document already, and Sync gives the panel its row, which is looked up by
    // the item's pointer.
    first->Sync();
    EXPECT_TRUE(first->GetTree()->GetTreeRow(copy));

    // Editing an item of a document in the background brings it to the
    // front; a symbol is then edited on the stage.
    CLibraryItem* ball = LibraryScreenItemNamed(tween, "Ball");
    ASSERT_TRUE(ball);
    EXPECT_FALSE(tarvel::LibraryItemCanBeEdited(nullptr));
    EXPECT_TRUE(tarvel::LibraryItemCanBeEdited(ball));
    ASSERT_NE(app->GetActiveSketchView()->GetDocument(), tween);
    // False does not mean that nothing happened. For an item of a background document this call
    // brings the document to the front, which is checked after the events have settled.
    EXPECT_FALSE(tarvel::EditLibraryItem(ball));
    h.Settle();
    ASSERT_TRUE(app->GetActiveSketchView());
    EXPECT_EQ(app->GetActiveSketchView()->GetDocument(), tween);

    // Dragging over the first panel's rows near their top edge scrolls them
    // every 0.05 seconds; the middle does not; leaving ends it.
    for (int i = 0; i < 60; ++i)
        tarvel::LibraryPanelModel::MakeNewFolder(tween, kNoParentID);
    first->Sync();
    first->SetScroll(200);
    ASSERT_EQ(first->GetScroll(), 200);
    nubraui::ui::UI_SubView::DropData files;
    // The path need not exist. These checks send moves with it, and the one drop goes to a
    // disabled panel, which refuses it.
    files.files = {u"/nonexistent/picture.png"};
    EXPECT_TRUE(first->UI_DoDragMove({60, first->GetTreeTop() + 10}, files));
    EXPECT_DOUBLE_EQ(first->UI_GetTimerInterval(tarvel::LibraryPanel::kDropScrollTimer), 0.05);
    // The timer is fired by hand, so the result does not depend on real time. At 10 pixels below
    // the top one tick takes the scroll from 200 to 190, and at 19 pixels the next takes it from
    // 190 to 185, so the step is larger nearer the edge.
    first->UI_FireTimer(tarvel::LibraryPanel::kDropScrollTimer);
    EXPECT_EQ(first->GetScroll(), 190);
    first->UI_DoDragMove({60, first->GetTreeTop() + 19}, files);
    first->UI_FireTimer(tarvel::LibraryPanel::kDropScrollTimer);
    EXPECT_EQ(first->GetScroll(), 185);
    // The rows reach from the tree's top down to the strip of buttons, and this is halfway
    // between. With a top of 200, a panel height of 600 and a strip of 30 it is (200 + 570) / 2 =
    // 385. The assertion below keeps it out of the edge zone even in a low panel.
    const float treeMiddle =
        (first->GetTreeTop() + first->UI_GetLocalRectF().height - tarvel::LibraryPanel::kButtonsHeight) * 0.5f;
    ASSERT_GT(treeMiddle, first->GetTreeTop() + 40);
    first->UI_DoDragMove({60, treeMiddle}, files);
    first->UI_FireTimer(tarvel::LibraryPanel::kDropScrollTimer);
    EXPECT_EQ(first->GetScroll(), 185);
    // The folder under the pointer is the drop's target, outlined.
    CLibraryItem* under = first->ItemAt({60, treeMiddle});
    // With sixty folders in the list, the row in the middle is expected to be one. The assertion
    // makes sure of it, as an item that cannot hold others would not show what is meant here.
    ASSERT_TRUE(under && under->CanBeParent());
    EXPECT_EQ(first->GetDropSupport()->GetDropTarget(), under);
    h.Settle();
    if (QWidget* view = h.panels->GetPresenter().ViewOf(first->GetHostWidget()))
        view->grab().save(QString::fromStdString(
            (fs::path(KESTO_TEST_OUTPUT_DIR) / ("library-dragover@" + std::string(GetParam()) + ".png")).string()));
    first->UI_DoDragLeave();
    // A negative interval stands for a timer that is not running.
    EXPECT_LT(first->UI_GetTimerInterval(tarvel::LibraryPanel::kDropScrollTimer), 0);
    EXPECT_FALSE(first->GetDropSupport()->GetDropTarget());
    // A greyed panel (a script's view is active) takes no drop.
    first->SetDisabled(true);
    // The three entry points are tried separately because a drag loop may call any of them. Each
    // has to refuse by itself, as this drag does not ask UI_AcceptsDrop before it moves or drops.
    EXPECT_FALSE(first->UI_AcceptsDrop(files));
    EXPECT_FALSE(first->UI_DoDragMove({60, treeMiddle}, files));
    EXPECT_FALSE(first->UI_DoDrop({60, treeMiddle}, files));
    first->SetDisabled(false);

    // Up to ten panels; 264 closed again is the one Duplicate opens; with
    // all ten open the limit message shows and nothing opens.
    LibraryScreenAlerts alerts;
    // Two panels are open, so eight more make ten and use up the ids from kID to kLastID. The
    // empty optional below confirms that none is left.
    for (int i = 0; i < 8; ++i)
        first->GetToolbar()->CloneButtonChanged();
    h.Settle();
    for (pellowhost::ITabType id = tarvel::LibraryPanel::kID; id <= tarvel::LibraryPanel::kLastID; ++id)
        EXPECT_TRUE(dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(id).get())) << id;
    EXPECT_FALSE(tarvel::GetUnusedLibraryPanelID());
    manager.ClosePanel(manager.GetPanel(264).get());
    h.Settle();
    EXPECT_EQ(tarvel::GetUnusedLibraryPanelID(), std::optional<pellowhost::ITabType>(264));
    first->GetToolbar()->CloneButtonChanged();
    h.Settle();
    ASSERT_TRUE(manager.GetPanel(264));
    // A panel can still be known to the manager while it is closed, since closing may just hide
    // it, so finding it is not enough and its state is checked too.
    EXPECT_FALSE(manager.GetPanel(264)->IsPanelClosed());
    // Checked before the next call, so that the single message counted afterwards can only come
    // from the attempt made with ten panels open.
    EXPECT_TRUE(alerts.shown.empty());
    first->GetToolbar()->CloneButtonChanged();
    h.Settle();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(CString(alerts.shown[0].c_str()).ToUtf8().find("The limit of"), std::string::npos);
    EXPECT_FALSE(manager.GetPanel(1024));

    app->CloseAllOpenDocuments(false);
    h.Settle();
    h.Close();
}

// On screen the layout's selector, count, search field and buttons are
// widgets of their own over the panel: typing in the field filters the
// tree, a press on the placard's New Folder button makes a folder, and the
// panel no longer draws those parts itself.
TEST_P(LibraryPanelScreen, TheLayoutsControlsAreWidgetsThatFilterAndRunTheButtons)
{
    qputenv("QT_SCALE_FACTOR", GetParam());
    // Installed before the harness builds the window, so that the panel's controls get widgets
    // from the start. The setting is shared by the whole process, which is why the last lines of
    // the test take it back. The first two tests run without it and send their events to the panel
    // directly.
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_LibraryPanel_screen_tests", [] { tarvel::RegisterLibraryPanel(); });
    kestopro::App* app = &h.app;
    h.Show(QSize(1400, 900));
    const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks";
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    app->OpenDocument(&file);
    h.Settle();
    ASSERT_TRUE(app->GetActiveSketchView());
    auto& manager = pellowhost::PanelManager::Instance();
    if (!manager.GetPanel(tarvel::LibraryPanel::kID))
        manager.ShowPanel(tarvel::LibraryPanel::kID, pellowhost::PanelManager::kShow, false);
    h.Settle();
    auto* panel = dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(tarvel::LibraryPanel::kID).get());
    ASSERT_TRUE(panel);
    QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    panel->ShowDocument(app->GetActiveSketchView()->GetDocument());
    h.Settle();

    // Each control is a widget at its place in the panel.
    using Host = nubraui::controls::UI_ControlHost;
    ASSERT_TRUE(panel->GetFilterEdit() && panel->GetInfoTextControl() && panel->GetPlacard() && panel->GetToolbar());
    // The controls have different types, and a braced list in a range-based for needs one common
    // type, hence the casts to the base class.
    for (const nubraui::controls::UI_View* control :
         {static_cast<const nubraui::controls::UI_View*>(panel->GetFilterEdit()),
          static_cast<const nubraui::controls::UI_View*>(panel->GetInfoTextControl()),
          static_cast<const nubraui::controls::UI_View*>(panel->GetPlacard()),
          static_cast<const nubraui::controls::UI_View*>(panel->GetToolbar())})
        EXPECT_TRUE(Host::IsShownAsWidget(control)) << control->GetNodeID();
    // The field is found by its placeholder among all the line edits below the view, at any depth.
    QLineEdit* field = nullptr;
    for (QLineEdit* edit : view->findChildren<QLineEdit*>())
        if (edit->placeholderText() == QStringLiteral("Search"))
            field = edit;
    ASSERT_TRUE(field);
    const QPoint fieldAt = field->mapTo(view, QPoint(0, 0));
    EXPECT_NEAR(fieldAt.y(), panel->GetSearchTop() + 2, 1);
    bool countShown = false;
    for (QLabel* label : view->findChildren<QLabel*>())
        countShown = countShown || label->text() == QStringLiteral("1 item");
    EXPECT_TRUE(countShown);
    bool titleShown = false;
    for (QComboBox* box : view->findChildren<QComboBox*>())
        titleShown = titleShown || box->currentText() == QStringLiteral("Tween.xks");
    EXPECT_TRUE(titleShown);

    // The preview pane is the layout's, a widget between the selector and
    // the divider.
    ASSERT_TRUE(panel->GetPreviewView());
    EXPECT_TRUE(Host::IsShownAsWidget(panel->GetPreviewView()));
    EXPECT_EQ(panel->GetPreviewView()->GetRootFrame().y, tarvel::LibraryPanel::kSelectorHeight);
    EXPECT_EQ(panel->GetPreviewView()->GetFrame().height, panel->GetPreviewHeight());
    // The tree scrolls in a view of its own below the column titles, with
    // the placard at the left end of its horizontal scroll bar; a press on
    // a row there selects it.
    EXPECT_TRUE(Host::IsShownAsWidget(panel->GetTree()));
    auto* treeView =
        dynamic_cast<nubraui::controls::QtTreeScrollView*>(view->findChild<QWidget*>(QStringLiteral("treeScrollView")));
    ASSERT_TRUE(treeView);
    EXPECT_EQ(treeView->Tree(), panel->GetTree());
    EXPECT_NEAR(treeView->mapTo(view, QPoint(0, 0)).y(), panel->GetTreeTop(), 1);
    ASSERT_TRUE(treeView->InlineViewWidget());
    EXPECT_TRUE(treeView->InlineViewWidget()->isVisible());
    EXPECT_EQ(treeView->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    CLibraryItem* ball = LibraryScreenItemNamed(panel->GetDocument(), "Ball");
    ASSERT_TRUE(ball);
    // Here the cell's rectangle is used as it is: the tree has a view of its own that begins below
    // the column titles and is not scrolled yet. Neither the tree's top nor a scroll offset comes
    // in, unlike in the clicks sent to the panel in the first test.
    const nubraui::ui::RectF cell = panel->GetTree()->GetTreeRow(ball)->GetCellRect(0);
    const QPointF onRow(cell.x + 60, cell.y + cell.height * 0.5f);
    QMouseEvent rowDown(QEvent::MouseButtonPress, onRow, treeView->viewport()->mapToGlobal(onRow), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    // A scroll area gets the mouse events for its content through its viewport, so that is where
    // they are sent. In the release, the button is named as the one that changed while the set of
    // held buttons is already empty.
    QApplication::sendEvent(treeView->viewport(), &rowDown);
    QMouseEvent rowUp(QEvent::MouseButtonRelease, onRow, treeView->viewport()->mapToGlobal(onRow), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(treeView->viewport(), &rowUp);
    h.Settle();
    EXPECT_EQ(panel->GetTree()->GetSingleSelectedItem(), ball);
    EXPECT_EQ(panel->GetPreview()->GetItem(), ball) << "the selected item is previewed";

    // Typing in the field filters.
    field->setFocus();
    // A line edit inserts the text carried by the event, so the key code alone would not be
    // enough. Two events make "zz", which matches nothing in Tween.
    for (const char* key : {"z", "z"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(field, &press);
    }
    h.Settle();
    EXPECT_EQ(panel->GetSearchText(), u"zz");
    EXPECT_EQ(panel->GetTree()->NumItemsInTree(), 0);
    EXPECT_EQ(panel->GetInfoTextControl()->GetText(), u"0 items found");
    field->clear();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field, &erase);
    // Sets the panel's own search text to empty, so the full list is back whatever the field
    // reported about being cleared by code and a Backspace with nothing to delete.
    panel->SetSearchText({});
    h.Settle();
    EXPECT_EQ(panel->GetTree()->NumItemsInTree(), 1);

    // The placard's widget runs New Folder.
    const nubraui::ui::RectF placard = panel->GetPlacard()->GetFrame();
    QWidget* placardWidget = nullptr;
    // The placard's widget is recognised by its place, which must equal the layout's frame cut
    // down to whole pixels. A hidden widget of the same size is passed over, and of several
    // matches the last is taken.
    for (QWidget* widget : view->findChildren<QWidget*>())
        if (widget->geometry() == QRect(static_cast<int>(placard.x), static_cast<int>(placard.y),
                                        static_cast<int>(placard.width), static_cast<int>(placard.height)) &&
            widget->isVisible())
            placardWidget = widget;
    ASSERT_TRUE(placardWidget);
    const nubraui::ui::RectF folderButton = panel->GetButtonRect(tarvel::LibraryPanel::kNewFolderButton);
    // The button's rectangle is in panel coordinates and the event needs those of the placard's
    // widget, so the placard's corner is taken off. For a button at x 40, 20 wide, in a placard at
    // x 10, the click is at 40 - 10 + 10 = 40.
    const QPointF at(folderButton.x - placard.x + folderButton.width * 0.5f,
                     folderButton.y - placard.y + folderButton.height * 0.5f);
    QMouseEvent down(QEvent::MouseButtonPress, at, placardWidget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(placardWidget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, placardWidget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(placardWidget, &up);
    h.Settle();
    EXPECT_TRUE(LibraryScreenItemNamed(panel->GetDocument(), "untitled folder 1"));
    EXPECT_EQ(panel->GetInfoTextControl()->GetText(), u"2 items");

    const QImage shown = view->grab().toImage();
    shown.save(QString::fromStdString(
        (fs::path(KESTO_TEST_OUTPUT_DIR) / ("library-widgets@" + std::string(GetParam()) + ".png")).string()));

    // A rebuild of the rows keeps where the tree's own view is scrolled to.
    for (int i = 0; i < 40; ++i)
        tarvel::LibraryPanelModel::MakeNewFolder(panel->GetDocument(), kNoParentID);
    panel->Sync();
    h.Settle();
    // The offset moves the content, so -120 pushes the rows up and the visible part begins at
    // +120. The assertion also shows that forty folders are enough to scroll that far.
    panel->GetTree()->OffsetScroll(0, -120);
    ASSERT_EQ(panel->GetTree()->GetViewedContentRectF().y, 120);
    const int rebuilds = panel->GetRebuildCount();
    tarvel::LibraryPanelModel::MakeNewFolder(panel->GetDocument(), kNoParentID);
    panel->Sync();
    h.Settle();
    EXPECT_EQ(panel->GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(panel->GetTree()->GetViewedContentRectF().y, 120);
    app->CloseAllOpenDocuments(false);
    h.Settle();
    h.Close();
    // Both settings outlive the window, so they are cleared for whichever test runs next in the
    // same process. Left in place, they would make its panel use widgets too.
    Host::SetPresenter({});
    nubraui::ui::QtScrollView::SetContentShownHook({});
}

// The widget showing a node of the layout (null when it has none).
QWidget* LibraryScreenWidgetOf(const nubraui::controls::UI_View* node)
{
    // Null also comes back when the node's peer is missing or is no QWidget, so callers check the
    // result before they use it.
    return node ? dynamic_cast<QWidget*>(node->GetViewPeer()) : nullptr;
}

// The shipped layout's preview pane holds Play, Stop and the not-available
// text: the pane takes them, they are widgets over it where the pane drew
// its own, and a click on Play plays a symbol of three frames, after which
// only Stop can be pressed.
TEST_P(LibraryPanelScreen, ThePreviewPanesLayoutButtonsAreWidgetsThatPlayAndStop)
{
    qputenv("QT_SCALE_FACTOR", GetParam());
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_LibraryPanel_screen_tests", [] { tarvel::RegisterLibraryPanel(); });
    kestopro::App* app = &h.app;
    h.Show(QSize(1400, 900));
    const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks";
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    app->OpenDocument(&file);
    h.Settle();
    ASSERT_TRUE(app->GetActiveSketchView());
    CSketchDoc* doc = app->GetActiveSketchView()->GetDocument();
    auto& manager = pellowhost::PanelManager::Instance();
    if (!manager.GetPanel(tarvel::LibraryPanel::kID))
        manager.ShowPanel(tarvel::LibraryPanel::kID, pellowhost::PanelManager::kShow, false);
    h.Settle();
    auto* panel = dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(tarvel::LibraryPanel::kID).get());
    ASSERT_TRUE(panel);
    QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    panel->ShowDocument(doc);
    h.Settle();

    // The pane took the layout's three controls, which sit in it.
    tarvel::LibraryItemPreview* preview = panel->GetPreview();
    ASSERT_TRUE(panel->GetPreviewView());
    nubraui::controls::UI_PictureButton* play = preview->GetPlayButtonControl();
    nubraui::controls::UI_PictureButton* stop = preview->GetStopButtonControl();
    nubraui::controls::UI_StaticText* text = preview->GetNotAvailableControl();
    ASSERT_TRUE(play && stop && text);
    EXPECT_EQ(play->GetNodeID(), "PreviewPlay");
    EXPECT_EQ(stop->GetNodeID(), "PreviewStop");
    EXPECT_EQ(text->GetNodeID(), "PreviewNotAvailable");
    EXPECT_EQ(play->GetImageBaseName(), "PreviewPlayButton");
    EXPECT_EQ(stop->GetImageBaseName(), "PreviewStopButton");
    for (const nubraui::controls::UI_View* control : {static_cast<const nubraui::controls::UI_View*>(play),
                                                      static_cast<const nubraui::controls::UI_View*>(stop),
                                                      static_cast<const nubraui::controls::UI_View*>(text)}) {
        SCOPED_TRACE(control->GetNodeID());
        EXPECT_EQ(control->GetParentView(), panel->GetPreviewView());
        ASSERT_TRUE(LibraryScreenWidgetOf(control));
        // The nesting is checked twice, in the layout and among the widgets. A button that belongs
        // to the pane in the layout but to the panel's widget on screen would not move or hide
        // with the pane.
        EXPECT_EQ(LibraryScreenWidgetOf(control)->parentWidget(), LibraryScreenWidgetOf(panel->GetPreviewView()));
    }

    auto* three = new CDocumentPage(ModelOf(doc));
    three->Create(ModelOf(doc), true);
    three->SetLabel(u"Three");
    PagesOf(*doc).AddSymbol(three, nullptr, true);
    // The symbol's length comes from this: the first frame of its first layer lasts for three,
    // which gives frames 0, 1 and 2. The line relies on the new page's content beginning with a
    // CPicLayer, as the cast is used without a check.
    dynamic_cast<CPicLayer*>(three->GetContent()->GetFirstChild())->FindFrame(0)->SetDuration(3);
    CLibraryFolder* folder = LibraryOf(*doc).MakeLibraryFolder(CString::FromUtf8("Box"));
    panel->Sync();
    // Previews the item directly, without selecting its row in the tree.
    panel->GetCommands()->PreviewThis(three);
    h.Settle();
    QWidget* pane = LibraryScreenWidgetOf(panel->GetPreviewView());
    // The picture is thrown away. The grab is made for the painting it forces, so that the pane
    // has drawn the new item before the states of its controls are checked.
    pane->grab();
    QWidget* playWidget = LibraryScreenWidgetOf(play);
    QWidget* stopWidget = LibraryScreenWidgetOf(stop);
    ASSERT_TRUE(playWidget && stopWidget);
    EXPECT_TRUE(playWidget->isVisible() && stopWidget->isVisible());
    EXPECT_TRUE(playWidget->isEnabled());
    EXPECT_FALSE(stopWidget->isEnabled());
    EXPECT_FALSE(LibraryScreenWidgetOf(text)->isVisible());
    // Where the pane drew its own, whatever the pane's height.
    for (const float height : {panel->GetPreviewHeight(), 150.0f}) {
        SCOPED_TRACE(height);
        panel->SetPreviewHeight(height);
        h.Settle();
        const auto rect = panel->GetPreviewRect();
        // The two functions work in the pane's own coordinates, so they get a rectangle of its
        // size that starts at 0, 0. The pane's corner is added again afterwards: a pane top of 40
        // and a button top of 5 put the widget at 45 in the view.
        const tarvel::LibraryItemPreview::RectF size{0, 0, rect.right - rect.left, rect.bottom - rect.top};
        const auto playAt = tarvel::LibraryItemPreview::PlayButtonRect(size);
        const auto stopAt = tarvel::LibraryItemPreview::StopButtonRect(size);
        EXPECT_EQ(playWidget->mapTo(view, QPoint(0, 0)),
                  QPoint(static_cast<int>(rect.left + playAt.left), static_cast<int>(rect.top + playAt.top)));
        EXPECT_EQ(stopWidget->mapTo(view, QPoint(0, 0)),
                  QPoint(static_cast<int>(rect.left + stopAt.left), static_cast<int>(rect.top + stopAt.top)));
        EXPECT_EQ(playWidget->size(), QSize(static_cast<int>(playAt.right - playAt.left),
                                            static_cast<int>(playAt.bottom - playAt.top)));
    }

    // A click on Play's widget plays; Stop's is the one to press then.
    const auto click = [](QWidget* widget) {
        const QPointF middle(widget->width() * 0.5, widget->height() * 0.5);
        QMouseEvent down(QEvent::MouseButtonPress, middle, widget->mapToGlobal(middle), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, middle, widget->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
    };
    click(playWidget);
    EXPECT_TRUE(preview->IsPreviewPlaying());
    EXPECT_EQ(preview->GetItem(), three);
    EXPECT_FALSE(playWidget->isEnabled());
    EXPECT_TRUE(stopWidget->isEnabled());
    // The tick is given by hand. No events are processed since the click, so no timer of the
    // preview's own can advance the frame as well, and it is exactly 1.
    preview->TimerTick();
    EXPECT_EQ(preview->GetFrame(), 1);
    click(stopWidget);
    EXPECT_FALSE(preview->IsPreviewPlaying());
    // Stopping goes back to the first frame and does not stay where the playing had got to.
    EXPECT_EQ(preview->GetFrame(), 0);
    EXPECT_TRUE(playWidget->isEnabled());
    // Greyed with the panel (another kind of view is active), Play takes
    // no click.
    panel->SetGrayForView(true);
    h.Settle();
    EXPECT_FALSE(playWidget->isEnabled());
    // Qt does not pass mouse presses on to a disabled widget, so the click that started the symbol
    // before must do nothing now.
    click(playWidget);
    EXPECT_FALSE(preview->IsPreviewPlaying());
    panel->SetGrayForView(false);
    h.Settle();
    EXPECT_TRUE(playWidget->isEnabled());

    // A folder: the text, in the middle of the pane, and no buttons.
    panel->GetCommands()->PreviewThis(folder);
    h.Settle();
    pane->grab();
    QWidget* textWidget = LibraryScreenWidgetOf(text);
    EXPECT_TRUE(textWidget->isVisible());
    EXPECT_FALSE(playWidget->isVisible() || stopWidget->isVisible());
    const QRect textAt(textWidget->mapTo(pane, QPoint(0, 0)), textWidget->size());
    // Two pixels of play allow for the halves lost when odd sizes are divided and the text's place
    // is rounded.
    EXPECT_NEAR(textAt.center().x(), pane->width() / 2, 2);
    EXPECT_NEAR(textAt.center().y(), pane->height() / 2, 2);
    EXPECT_EQ(dynamic_cast<QLabel*>(textWidget)->text(), QStringLiteral("Preview not available"));
    // In the pane's grey, readable on its light background in the dark
    // interface too.
    EXPECT_EQ(textWidget->palette().color(QPalette::WindowText).rgb(), QColor::fromRgbF(0.35f, 0.35f, 0.35f).rgb());
    const QImage textShown = pane->grab().toImage();
    int darkest = 255;
    // Looks for the darkest pixel of the whole pane, since the edges of letters are lighter than
    // their cores. One pixel in the full text colour is enough to pass.
    for (int y = 0; y < textShown.height(); ++y)
        for (int x = 0; x < textShown.width(); ++x)
            darkest = std::min(darkest, qGray(textShown.pixel(x, y)));
    EXPECT_LT(darkest, 0x80) << "the text is dark on the pane";

    app->CloseAllOpenDocuments(false);
    h.Settle();
    h.Close();
    nubraui::controls::UI_ControlHost::SetPresenter({});
    nubraui::ui::QtScrollView::SetContentShownHook({});
}

// Each of the four tests runs once for each value. The values stay text because the fixture takes
// a const char*.
INSTANTIATE_TEST_SUITE_P(Scales, LibraryPanelScreen, ::testing::Values("1", "2"));

} // namespace
