// The symbol instance header in the real main window, offscreen: the
// example's red rectangle converted to a movie clip symbol shows the kind
// icon and "Movie Clip"; a name typed into the panel is one step; choosing
// Graphic hides the name and shows the graphic options; Edit > Undo twice
// gives back the unnamed movie clip, Redo twice the graphic, which is
// still a graphic after saving and reopening.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPISymbol.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/QtFront.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "shell/WelcomeExample.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"

namespace {

namespace fs = std::filesystem;

// The symbol instances of the view's page at its frame.
std::vector<CPicSymbol*> SymUiInstances(CSketchView* view)
{
    // The list is built afresh at each call. The test calls this again after each edit, undo and
    // redo instead of keeping pointers from before the change, because a history step may replace
    // the objects on the page.
    std::vector<CPicSymbol*> list;
    CViewParentIter frames(view, CViewParentIter::kVisibleLayers);
    // Visits the visible layers' frames and looks at their direct children, not deeper. A symbol
    // inside a group or inside another symbol would not be counted, so the size checks of 1 below
    // are about instances placed straight in a frame.
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicSymbol())
                list.push_back(o->GetCPicSymbolPtr());
    return list;
}

} // namespace

// One long scenario: each stage starts from the document state the previous one left (converted,
// named, made a graphic, undone, redone, saved), so the stages cannot be reordered or run alone.
// Conditions that later lines depend on are ASSERTs, the others EXPECTs.
TEST(PISymbolUi, AConvertedRectangleShowsItsKindTakesANameAndBecomesAGraphicThatIsSaved)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    // Written before the window exists, so that a value left by an earlier run does not decide how
    // the graphic section comes up when it is checked further down.
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionpiSymbolGraphicInteraction",
                                                 1);
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("symbol_ui_scratch");
    // The test saves over the document it opens, so it works on a copy and the example folder
    // stays as it was. The same path is opened again at the end.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    const fs::path copy = scratch / "Welcome" / "Welcome.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_symbol_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        // The block around this part bounds the life of the shared pointers to the panel and its
        // sections: they are released before the window is closed after it.
        h.Show(QSize(1400, 1100));
        auto settle = [&] { h.Settle(); };
        // The panel follows a selection change after its short timer.
        auto settleUntil = [&](const std::function<bool()>& done) {
            // Polls at most 100 times with 10 ms between, so about a second plus the time spent
            // settling. It gives up without reporting anything, which is why callers assert the
            // awaited condition again afterwards.
            for (int i = 0; i < 100 && !done(); ++i) {
                QThread::msleep(10);
                settle();
            }
        };
        auto menuItem = [&](const QString& menu, const QString& prefix) {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        };
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);

        kestopro::BaseDocument* document = h.Open(copy);
        ASSERT_TRUE(document);
        // The tool is set explicitly, so the click below does not depend on which tool happened to
        // be current. The assert on the shape selection type shows that the click really selected
        // the rectangle.
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        CSketchDoc* doc = sketch->GetDocument();
        const int* r = kestopro::kWelcomeRect;
        // The middle of the rectangle, worked out in whole pixels and then turned into twips at 20
        // to the pixel. Edges at 100 and 301 would give 200 and then 4000.
        h.ClickStage(*stage, SPOINT{(r[0] + r[2]) / 2 * 20, (r[1] + r[3]) / 2 * 20});
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeShape);

        CString name(u"Box");
        // The 2 is the behaviour number of a movie clip, the value GetBehavior() gives again after
        // the undos; a graphic is 0. The kind popup numbers its entries the other way round: Movie
        // Clip is entry 0 and Graphic is entry 2.
        ASSERT_TRUE(sketch->DoConvertToSymbol(2, name, 4, kNoParentID, false, nullptr));
        settleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeMovieClip; });
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeMovieClip);
        auto header = std::dynamic_pointer_cast<tarvel::PISymbolHeaderSection>(
            inspector->AcquireInspectorSection(tarvel::PISymbolHeaderSection::kSectionType));
        ASSERT_TRUE(header);
        ASSERT_TRUE(header->IsInserted());
        EXPECT_EQ(header->kindPopup->GetValue(), 0);
        EXPECT_EQ(header->kindPopup->GetItems()[0], u"Movie Clip");
        EXPECT_EQ(header->proxyButton->GetImageBaseName(), "MovieClipSymbol");
        EXPECT_EQ(header->symbolNameButton->GetText(), u"Box");
        EXPECT_TRUE(header->nameField->IsVisible());
        // Two names are in play: "Box" is the library symbol's name, while the instance on the
        // stage starts without one.
        EXPECT_TRUE(header->nameField->GetValue().empty());

        // The panel's grab: the kind icon is drawn (ink on the panel's
        // ground), and so is the popup's face.
        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        QDockWidget* dock = pitest::GiveDockRoom(h, view);
        ASSERT_TRUE(dock);
        // Events are settled before and after the repaint so that pending layout and painting are
        // in the picture. The saved file is for looking at; the colour checks use the returned
        // image, whose fixed pixel format makes the values comparable.
        auto grab = [&](const char* file) {
            settle();
            view->repaint();
            settle();
            QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            image.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / file).string()));
            return image;
        };
        auto distinctColours = [](const QImage& image, const nubraui::ui::RectF& rect) {
            // The frame is in logical units but the image is in device pixels, so both edges are
            // scaled. At a ratio of 2, a frame at x 10 of width 20 covers columns 20 to 59. The
            // frame must lie inside the grabbed widget.
            const double pr = image.devicePixelRatio();
            std::vector<QRgb> seen;
            for (int y = static_cast<int>(rect.y * pr); y < static_cast<int>((rect.y + rect.height) * pr); ++y)
                for (int x = static_cast<int>(rect.x * pr); x < static_cast<int>((rect.x + rect.width) * pr); ++x) {
                    const QRgb c = image.pixel(x, y);
                    if (std::find(seen.begin(), seen.end(), c) == seen.end())
                        seen.push_back(c);
                }
            return seen.size();
        };
        const QImage shot = grab("symbol_header.png");
        // The icon needs at least three colours and the popup at least four, so a control painted
        // as a flat area with a plain edge does not pass.
        EXPECT_GT(distinctColours(shot, header->proxyButton->GetRootFrame()), 2u) << "the icon";
        EXPECT_GT(distinctColours(shot, header->kindPopup->GetRootFrame()), 3u) << "the popup's text";

        // Gives the undoable steps with the newest at the back, the order that the checks on
        // back() rely on. The list in PITextTests.cpp runs the other way.
        auto undoSteps = [&] {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t out = 0;
            HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
            return undo;
        };
        // The conversion has already left history behind, so later counts are taken relative to
        // this one.
        const size_t before = undoSteps().size();

        // "box" typed into the name field through the panel.
        using nubraui::ui::KeyboardEvent;
        using nubraui::ui::MouseEvent;
        // The press puts the focus in the name field. The keys then go to the panel, not to the
        // field, so the panel's own routing to the focused control is exercised too. Return
        // commits the text: three typed letters must add one step, not three.
        header->nameField->UI_DoMouseEvent(header->nameField.get(), MouseEvent(MouseEvent::kPress, 1, 1, {4, 4}, 0));
        for (char16_t c : std::u16string(u"box"))
            panel->UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, c, 0, true));
        panel->UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
        settle();
        ASSERT_EQ(SymUiInstances(sketch).size(), 1u);
        EXPECT_EQ(SymUiInstances(sketch)[0]->GetInstanceName().Str(), u"box");
        std::vector<TransactionDescriptor> steps = undoSteps();
        ASSERT_EQ(steps.size(), before + 1);
        EXPECT_EQ(steps.back().GetEditType(), tarvel::PISymbolModel::kEditSetInstanceName);
        grab("symbol_header_named.png");

        // Graphic: the name goes, the graphic options come.
        header->kindPopup->UI_UserChose(2);
        settleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeGraphic; });
        ASSERT_EQ(SymUiInstances(sketch).size(), 1u);
        EXPECT_EQ(SymUiInstances(sketch)[0]->GetBehavior(), 0);
        ASSERT_EQ(undoSteps().size(), before + 2);
        EXPECT_EQ(undoSteps().back().GetEditType(), tarvel::PISymbolModel::kEditSetInstanceProperty);
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeGraphic);
        // Asked for again after the selection type changed, so the checks do not assume that the
        // earlier section object is still the one in the panel.
        header = std::dynamic_pointer_cast<tarvel::PISymbolHeaderSection>(
            inspector->AcquireInspectorSection(tarvel::PISymbolHeaderSection::kSectionType));
        ASSERT_TRUE(header);
        EXPECT_FALSE(header->nameField->IsVisible());
        EXPECT_EQ(header->kindPopup->GetValue(), 2);
        auto options = std::dynamic_pointer_cast<tarvel::PISymbolGraphicInteractionSection>(
            inspector->AcquireInspectorSection(tarvel::PISymbolGraphicInteractionSection::kSectionType));
        ASSERT_TRUE(options);
        ASSERT_TRUE(options->IsInserted());
        EXPECT_EQ(options->loopPopup->GetValue(), 0);
        EXPECT_EQ(options->firstFrameField->GetNumber(), 1);
        grab("symbol_graphic.png");

        QAction* undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        // The first undo takes back the change to Graphic and leaves a movie clip named "box"; the
        // second takes back the name. The menu item is looked up again before each trigger, since
        // the menu may have changed in between.
        undo->trigger();
        settle();
        undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        undo->trigger();
        settle();
        ASSERT_EQ(SymUiInstances(sketch).size(), 1u);
        EXPECT_EQ(SymUiInstances(sketch)[0]->GetBehavior(), 2);
        EXPECT_TRUE(SymUiInstances(sketch)[0]->GetInstanceName().IsEmpty());
        // Redo runs the same two steps forward: first the name, then the change to Graphic, which
        // ends at behaviour 0.
        for (int i = 0; i < 2; ++i) {
            QAction* redo = menuItem(QStringLiteral("Edit"), QStringLiteral("Redo"));
            ASSERT_TRUE(redo);
            redo->trigger();
            settle();
        }
        ASSERT_EQ(SymUiInstances(sketch).size(), 1u);
        EXPECT_EQ(SymUiInstances(sketch)[0]->GetBehavior(), 0);

        ASSERT_TRUE(document->Save());
        // Closed before it is opened again, so the last checks see what was written to disk and
        // not the document still in memory. The earlier document, stage and view pointers must not
        // be used from here on.
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        settle();
        kestopro::BaseDocument* reopened = h.Open(copy);
        ASSERT_TRUE(reopened);
        settle();
        SketchViewPanel* again = h.ActiveStage();
        ASSERT_TRUE(again);
        const std::vector<CPicSymbol*> read = SymUiInstances(again->GetSketchView());
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->GetBehavior(), 0);
    }
    h.Close();
}
