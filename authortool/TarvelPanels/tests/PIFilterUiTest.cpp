// The Filters section in the real main window, offscreen: the example's red
// rectangle converted to a movie clip shows the Filters section (grabbed);
// Add > Drop Shadow, Add > Blur and blur X set to 10 (Y follows) are three
// steps that Edit > Undo takes back one by one; saved and reopened, the clip
// keeps its filters.
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffect.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/FilterSection.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "mivrel/Collections.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "shell/WelcomeExample.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/drawbot/QtDrawbot.h"
#include "nubraui/ui/QtSubView.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Collects the clip instances that lie directly on the frames of the view's visible layers. A
// frame's children are followed as a sibling chain, so an instance nested inside a group or
// another symbol is not found. The pointers belong to the document: they must not be used once it
// is closed.
std::vector<CPicSymbol*> FiUiInstances(CSketchView* view)
{
    std::vector<CPicSymbol*> list;
    CViewParentIter frames(view, CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicSymbol())
                list.push_back(o->GetCPicSymbolPtr());
    return list;
}

// The kinds and blur X values of a clip's filters.
std::vector<std::pair<int, float>> FiUiFilters(CPicObj* clip)
{
    // A null clip, a clip without an effect object and a clip with an empty list give the same
    // empty result, so callers can test for "no filters" without checking the clip first.
    std::vector<std::pair<int, float>> out;
    const CObList* list = clip && clip->GetGraphicEffect() ? clip->GetGraphicEffect()->GetFilters() : nullptr;
    if (list)
        for (POSITION p = list->GetHeadPosition(); p;) {
            // GetNext returns the entry at p and moves p on, which is why the loop header has no
            // step of its own. Calling it twice in one pass would skip a filter.
            auto* filter = static_cast<CGraphicEffect*>(list->GetNext(p));
            // Blur's X value is read through this cast too: the checks below expect 10 from the
            // Blur entry. A filter that the cast refuses is listed with 0.0, so a zero can mean
            // either no blur or a kind without a blur read here.
            auto* shadow = dynamic_cast<CDropShadowEffect*>(filter);
            out.push_back({filter->GetEffectID(), shadow ? shadow->GetBlurX() : 0.0f});
        }
    return out;
}

} // namespace

// One long case whose stages build on each other: the undo stage needs exactly the three edits
// before it, the reopened stage needs the redone filters to have been saved, and the gradient
// stage needs Drop Shadow and Blur back in their first order so that the glow lands at index 2.
TEST(PIFilterUi, AMovieClipShowsFiltersAndEachFilterEditIsOneStep)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionfiltereditor", 1);
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("filter_ui_scratch");
    // The case saves the document later, so it works on a copy and leaves the example folder as it
    // was. Without an overwrite option fs::copy throws if a file already exists, so the scratch
    // folder must not hold an earlier copy.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    const fs::path copy = scratch / "Welcome" / "Welcome.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_filter_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show(QSize(1400, 1100));
        auto settle = [&] { h.Settle(); };
        // Waits for at most 100 rounds of 10 ms plus the settling time, about a second or more.
        // Running out of rounds is not reported here, so a caller has to check the condition
        // itself afterwards.
        auto settleUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 100 && !done(); ++i) {
                QThread::msleep(10);
                settle();
            }
        };
        // Matches by the start of the text, so an Undo or Redo item is found whatever follows that
        // word in the menu.
        auto menuItem = [&](const QString& menu, const QString& prefix) {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        };
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);
        kestopro::BaseDocument* document = h.Open(copy);
        ASSERT_TRUE(document);
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        CSketchDoc* doc = sketch->GetDocument();
        const int* r = kestopro::kWelcomeRect;
        // Clicks the middle of the rectangle. The halving is done in whole numbers before the
        // scaling by 20: edges at 10 and 25 give 17 * 20 = 340, not 350. The small shift does no
        // harm as long as the point stays inside the shape.
        h.ClickStage(*stage, SPOINT{(r[0] + r[2]) / 2 * 20, (r[1] + r[3]) / 2 * 20});
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        CString name(u"Box");
        ASSERT_TRUE(sketch->DoConvertToSymbol(2, name, 4, kNoParentID, false, nullptr));
        // The conversion has to leave the new clip selected, and the inspector learns of the
        // selection through events, hence the wait before its type is checked.
        settleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeMovieClip; });
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeMovieClip);
        auto filters = std::dynamic_pointer_cast<tarvel::FilterSection>(
            inspector->AcquireInspectorSection(tarvel::FilterSection::kSectionType));
        ASSERT_TRUE(filters);
        ASSERT_TRUE(filters->IsInserted());
        ASSERT_TRUE(filters->GetTree());
        ASSERT_TRUE(filters->GetAddPopup());

        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        // The clicks further down are aimed at real pixels and fail if their point lies outside
        // the viewport, so the panel needs enough height for the opened filter rows.
        ASSERT_TRUE(pitest::GiveDockRoom(h, view));
        // Pending events are run before the repaint, so the layout is current, and again after it.
        // The picture is written out for a person to look at; no check compares it with a stored
        // one.
        auto grab = [&](const char* file) {
            settle();
            view->repaint();
            settle();
            QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            image.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / file).string()));
            return image;
        };
        grab("filters_empty.png");

        // Reads the undo list of the first document through doc, so this lambda must not be called
        // after that document is closed. The reopened document gets a counter of its own further
        // down.
        auto undoSteps = [&] {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t out = 0;
            HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
            return undo;
        };
        // Opening and converting may already have left steps, so later counts are taken relative
        // to this one.
        const size_t before = undoSteps().size();
        std::vector<CPicSymbol*> clips = FiUiInstances(sketch);
        ASSERT_EQ(clips.size(), 1u);
        // This one pointer is read again after the undos and redos, so the checks rely on filter
        // edits changing the instance in place rather than replacing it.
        CPicSymbol* clip = clips[0];

        // Add > Drop Shadow, Add > Blur.
        filters->GetAddPopup()->UI_UserChose(0);
        settle();
        filters->GetAddPopup()->UI_UserChose(1);
        settle();
        ASSERT_EQ(FiUiFilters(clip).size(), 2u);
        EXPECT_EQ(FiUiFilters(clip)[0].first, kDropShadowEffectID);
        EXPECT_EQ(FiUiFilters(clip)[1].first, kBlurEffectID);

        // Blur X to 10 through its number field; Y follows.
        auto& tree = *filters->GetTree();
        ASSERT_EQ(tree.GetTopLevelRows().size(), 2u);
        // The row is opened and laid out before its child rows and their value controls are used.
        tree.OpenRow(tree.GetTopLevelRows()[1].get());
        tree.LayoutRows();
        settle();
        nubraui::controls::UI_MultiColumnTreeRow* blurX = tree.GetTopLevelRows()[1]->GetChildRows()[0].get();
        auto* number = dynamic_cast<tarvel::UI_HotTextNumber_Kesto*>(filters->GetValueControl(blurX));
        ASSERT_TRUE(number);
        // Both old values are taken before the edit, because the expected Y depends on their
        // ratio. FindIndex turns the zero-based index 1, the second filter, into the POSITION that
        // GetAt needs.
        const float oldY = dynamic_cast<CBlurEffect*>(
            clip->GetGraphicEffect()->GetFilters()->GetAt(clip->GetGraphicEffect()->GetFilters()->FindIndex(1)))
                               ->GetBlurY();
        const float oldX = FiUiFilters(clip)[1].second;
        // The three calls play one edit of the field: 0 before the number changes, 1 with the new
        // number in place, 2 to finish. Together they have to leave a single undo step, which the
        // count of before + 3 checks.
        filters->ValueNumberChanged(blurX, {number, 0});
        number->SetNumber(10);
        filters->ValueNumberChanged(blurX, {number, 1});
        filters->ValueNumberChanged(blurX, {number, 2});
        settle();
        auto* blur = dynamic_cast<CBlurEffect*>(
            clip->GetGraphicEffect()->GetFilters()->GetAt(clip->GetGraphicEffect()->GetFilters()->FindIndex(1)));
        ASSERT_TRUE(blur);
        EXPECT_EQ(blur->GetBlurX(), 10);
        // Y keeps its proportion to X: an old pair of X 5 and Y 8 would become 10 and 8 * 10 / 5 =
        // 16. With an old X of 0 there is no ratio to keep, so Y takes the new value itself.
        EXPECT_FLOAT_EQ(blur->GetBlurY(), oldX == 0 ? 10 : oldY * 10 / oldX);
        // Blur's own row stays open, since blurX is still read after this layout.
        tree.CloseRow(tree.GetTopLevelRows()[0].get());
        tree.LayoutRows();
        const QImage shot = grab("filters_blur.png");
        // The value column shows the values as text.
        EXPECT_EQ(blurX->GetCellText(1).substr(0, 4), u"10.0");
        EXPECT_GT(shot.width(), 0);

        std::vector<TransactionDescriptor> steps = undoSteps();
        // Fatal on purpose, because the three lines below index into the list. The newest step is
        // last: the two additions share one edit type and the value change has another.
        ASSERT_EQ(steps.size(), before + 3);
        EXPECT_EQ(steps[before].GetEditType(), 364);
        EXPECT_EQ(steps[before + 1].GetEditType(), 364);
        EXPECT_EQ(steps[before + 2].GetEditType(), 293);

        QAction* undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        undo->trigger();
        settle();
        // The first undo takes back the blur value alone: both filters are still there and X has
        // its old value. The next two remove Blur and then Drop Shadow.
        ASSERT_EQ(FiUiFilters(clip).size(), 2u);
        EXPECT_EQ(FiUiFilters(clip)[1].second, oldX);
        menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
        settle();
        EXPECT_EQ(FiUiFilters(clip).size(), 1u);
        menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
        settle();
        EXPECT_TRUE(FiUiFilters(clip).empty());
        // Redoing the three steps proves that they can be replayed, and also sets up the state
        // that is saved next: two filters with blur X at 10.
        for (int i = 0; i < 3; ++i) {
            menuItem(QStringLiteral("Edit"), QStringLiteral("Redo"))->trigger();
            settle();
        }
        ASSERT_EQ(FiUiFilters(clip).size(), 2u);
        EXPECT_EQ(FiUiFilters(clip)[1].second, 10);

        ASSERT_TRUE(document->Save());
        // From here on document, sketch, doc, clip and blur belong to a closed document. What
        // follows fetches its objects again from the newly opened one.
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        settle();
        ASSERT_TRUE(h.Open(copy));
        settle();
        SketchViewPanel* again = h.ActiveStage();
        ASSERT_TRUE(again);
        const std::vector<CPicSymbol*> read = FiUiInstances(again->GetSketchView());
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(FiUiFilters(read[0]).size(), 2u);
        EXPECT_EQ(FiUiFilters(read[0])[0].first, kDropShadowEffectID);
        EXPECT_EQ(FiUiFilters(read[0])[1].second, 10);

        // The value controls are widgets over their cells, used with the
        // mouse and the keys: a click on blur X, 12 and Return; a click on
        // the blur's eye; a click on a gradient glow's swatch opens its
        // popup, whose gradient becomes the filter's.
        SketchViewPanel* reopened = h.ActiveStage();
        // The clip took the rectangle's place on the stage, so the same point selects it in the
        // reopened document.
        h.ClickStage(*reopened, SPOINT{(r[0] + r[2]) / 2 * 20, (r[1] + r[3]) / 2 * 20});
        settleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeMovieClip; });
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeMovieClip);
        CSketchDoc* readDoc = reopened->GetSketchView()->GetDocument();
        // Index 0 is valid here because the same stage was just found to hold exactly one
        // instance.
        CPicSymbol* box = FiUiInstances(reopened->GetSketchView())[0];
        // The section and its tree are asked for again instead of assuming that those from before
        // the close are still the ones on show.
        filters = std::dynamic_pointer_cast<tarvel::FilterSection>(
            inspector->AcquireInspectorSection(tarvel::FilterSection::kSectionType));
        ASSERT_TRUE(filters && filters->GetTree());
        auto& shown = *filters->GetTree();
        ASSERT_EQ(shown.GetTopLevelRows().size(), 2u);
        shown.OpenRow(shown.GetTopLevelRows()[1].get());
        shown.LayoutRows();
        settle();
        // The panel's widget, where the inspector is drawn and gets the mouse.
        nubraui::ui::QtScrollView* surface = nullptr;
        // (The scroll views have no meta-object of their own: Qt's cast would
        // take any scroll area for one.)
        for (auto* area : view->findChildren<QAbstractScrollArea*>())
            if (auto* each = dynamic_cast<nubraui::ui::QtScrollView*>(area);
                each && each->Content() == static_cast<nubraui::ui::UI_SubView*>(panel.get()))
                surface = each;
        // Mouse and key events are sent to this widget or its viewport, so without it nothing
        // below could reach the inspector.
        ASSERT_TRUE(surface);
        // A row's value control (the first of its cell) and the viewport
        // point over its middle.
        const auto valueControl = [&](nubraui::controls::UI_MultiColumnTreeRow* row) {
            return row ? filters->GetValueControl(row) : nullptr;
        };
        // Goes from the control's global rectangle to viewport coordinates, so the position of the
        // dock and of the window is accounted for. The middle is cut to whole pixels: x 10 and
        // width 25 give 22.
        const auto pointOver = [&](nubraui::controls::UI_View* control) {
            const nubraui::controls::RectF g = nubraui::controls::GetGlobalRect(*control);
            return surface->viewport()->mapFromGlobal(
                QPoint(static_cast<int>(g.x + g.width / 2), static_cast<int>(g.y + g.height / 2)));
        };
        const auto stepCount = [&] {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t out = 0;
            HistoryOf(*readDoc).GetUndoDescriptors(undo, redo, out);
            return undo.size();
        };
        // A fatal assertion inside a lambda leaves the lambda alone, not the test. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE. The viewport check makes a control
        // that is out of view fail here, with its coordinates, rather than as an edit that did not
        // happen.
        const auto click = [&](nubraui::controls::UI_View* control) {
            ASSERT_TRUE(control);
            const QPoint at = pointOver(control);
            ASSERT_TRUE(surface->viewport()->rect().contains(at)) << at.x() << ", " << at.y();
            h.Click(surface->viewport(), at);
        };
        nubraui::controls::UI_MultiColumnTreeRow* x = shown.GetTopLevelRows()[1]->GetChildRows()[0].get();
        nubraui::controls::UI_View* field = valueControl(x);
        ASSERT_TRUE(field);
        {
            // Drawn over its cell: the panel's pixels there are the field's.
            const nubraui::controls::RectF cell = x->GetCellRect(1);
            // The cell's rectangle is relative to the tree while the field's is global, so the
            // tree's origin is added before comparing. With the tree at 100 and a cell at 120 that
            // is 80 wide, the field must lie between 220 and 300.
            const nubraui::controls::RectF g = nubraui::controls::GetGlobalRect(*field);
            const nubraui::controls::RectF tree = nubraui::controls::GetGlobalRect(shown);
            EXPECT_GE(g.x, tree.x + cell.x);
            EXPECT_LE(g.x + g.width, tree.x + cell.x + cell.width);
        }
        size_t atStart = stepCount();
        ASSERT_NO_FATAL_FAILURE(click(field));
        // The codes of Qt's digit keys equal the characters' codes, so QChar(key) gives the typed
        // text. Return is sent without text and commits the entry. The result has to be 12, so the
        // digits must replace the 10 that the field showed.
        for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_Return}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QString() : QString(QChar(key)));
            QApplication::sendEvent(surface, &press);
        }
        settle();
        // The filter is looked up again after an edit, so the check does not depend on the edit
        // keeping the same effect object.
        auto* typed = dynamic_cast<CBlurEffect*>(
            box->GetGraphicEffect()->GetFilters()->GetAt(box->GetGraphicEffect()->GetFilters()->FindIndex(1)));
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->GetBlurX(), 12);
        EXPECT_EQ(stepCount(), atStart + 1);
        grab("filters_widgets.png");

        // The blur's eye switches it off, one step.
        atStart = stepCount();
        // For a filter's own row the value control is the eye, whereas for its child rows it is
        // the number field or swatch. Switching off keeps the filter in the list and changes just
        // its enabled state.
        ASSERT_NO_FATAL_FAILURE(click(valueControl(shown.GetTopLevelRows()[1].get())));
        typed = dynamic_cast<CBlurEffect*>(
            box->GetGraphicEffect()->GetFilters()->GetAt(box->GetGraphicEffect()->GetFilters()->FindIndex(1)));
        ASSERT_TRUE(typed);
        EXPECT_FALSE(typed->IsEnabled());
        EXPECT_EQ(stepCount(), atStart + 1);

        // A click on a filter's name gives the tree the keyboard focus; Tab
        // moves it on to a value control in the tree's rows.
        {
            // Keys reach the widget with Qt's focus (a window without a
            // window manager is not made active by a click).
            surface->window()->activateWindow();
            surface->setFocus(Qt::MouseFocusReason);
            settle();
            // Column 0 holds the name and the value controls sit over column 1, so this click
            // lands on the row itself.
            const nubraui::controls::RectF name = shown.GetTopLevelRows()[0]->GetCellRect(0);
            const nubraui::controls::RectF tree = nubraui::controls::GetGlobalRect(shown);
            h.Click(surface->viewport(), surface->viewport()->mapFromGlobal(QPoint(
                                             static_cast<int>(tree.x + name.x + name.width / 2),
                                             static_cast<int>(tree.y + name.y + name.height / 2))));
            settle();
            EXPECT_TRUE(shown.UI_HasKeyboardFocus());
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QApplication::sendEvent(surface, &tab);
            settle();
            // This is the focus kept by the nubraui views, apart from Qt's widget focus that was
            // set above.
            nubraui::ui::UI_SubView* focus = nubraui::ui::UI_SubView::UI_GetKeyboardFocus();
            EXPECT_NE(focus, static_cast<nubraui::ui::UI_SubView*>(&shown));
            bool inTree = false;
            // Climbs from the focused view to the root, looking for the tree's content view. If
            // nothing has the focus the loop does not run and the check below fails, as it should.
            for (nubraui::ui::UI_SubView* v = focus; v; v = v->UI_GetParent())
                inTree = inTree || v == static_cast<nubraui::ui::UI_SubView*>(shown.GetContentView());
            EXPECT_TRUE(inTree) << "the focus went to a control in the tree's rows";
            grab("filters_focus.png");

            // A dragged filter shows the closed hand, read from the icons.
            const nubraui::drawbot::BufferImageP hand = shown.DragReorderGetImageForRow(shown.GetTopLevelRows()[0].get());
            ASSERT_TRUE(hand);
            EXPECT_EQ(hand->Width(), 22);
            EXPECT_EQ(hand->Height(), 22);
            // The pixels are checked when the image can be read as a QImage; otherwise the size
            // checks above stand alone. The corner must be fully transparent, so the hand has no
            // box around it.
            if (const QImage* pixels = nubraui::drawbot::ImageOf(*hand)) {
                EXPECT_EQ(qAlpha(pixels->pixel(0, 0)), 0);
                EXPECT_EQ(pixels->pixel(11, 14), qRgba(255, 255, 255, 255)) << "the palm";
                pixels->save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "filters_drag_hand.png").string()));
            }
        }

        // The first filter dragged into the empty space below the last row
        // becomes the last, one step: the drag's events go where Qt sends
        // them, to the widget under that point.
        {
            // One flag per filter, true for Blur. With two filters that is enough to tell their
            // order: {false, true} is Drop Shadow first, {true, false} is Blur first.
            const auto kindsOf = [&] {
                std::vector<bool> blur;
                const CObList* list = box->GetGraphicEffect()->GetFilters();
                for (int i = 0; i < list->GetCount(); ++i)
                    blur.push_back(dynamic_cast<CBlurEffect*>(list->GetAt(list->FindIndex(i))) != nullptr);
                return blur;
            };
            ASSERT_EQ(kindsOf(), (std::vector<bool>{false, true}));
            const nubraui::controls::RectF tree = nubraui::controls::GetGlobalRect(shown);
            // The last opened row is the bottom row on show, which here is a child of the open
            // Blur row rather than a filter. The drop point lies 12 below its lower edge: a tree
            // at y 50 with that row at 180 and 20 high gives 50 + 180 + 20 + 12 = 262.
            const nubraui::controls::RectF last = shown.GetOpenedRows().back()->GetCellRect(0);
            const QPoint global(static_cast<int>(tree.x + last.x + 30),
                                static_cast<int>(tree.y + last.y + last.height + 12));
            ASSERT_LT(global.y(), static_cast<int>(tree.y + tree.height)) << "the tree reaches below its last row";
            QWidget* window = surface->window();
            // childAt works in window coordinates and returns the innermost visible child. Taking
            // the target from it, instead of using the surface directly, also tests that the empty
            // space belongs to a widget that handles drops.
            QWidget* under = window->childAt(window->mapFromGlobal(global));
            ASSERT_TRUE(under);
            // Takes the place of a system drag, which would wait for a real pointer. It collects
            // the data the tree puts in and then sends enter, move and drop straight to the
            // target, so the whole drag is over when DoDragAndDrop returns.
            struct Dropper : nubraui::controls::OutgoingDrag {
                void PutAsBytes(const std::string& mime, const std::vector<uint8_t>& bytes) override
                {
                    data.setData(QString::fromStdString(mime),
                                 QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size())));
                }
                void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::controls::PointF) override {}
                int DoDragAndDrop(int allowed) override
                {
                    const QPoint at = target->mapFromGlobal(point);
                    // The order matters: a widget must see the enter before it is offered moves
                    // and the drop. The events keep a pointer to data, which is why the data is a
                    // member that outlives them.
                    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(target, &enter);
                    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(target, &move);
                    // Read after the move and before the drop, because it is the answer to the
                    // move that tells whether this point takes the drag.
                    accepted = move.isAccepted();
                    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(target, &drop);
                    return allowed;
                }
                QMimeData data;
                QWidget* target = nullptr;
                QPoint point;
                // A reference to the test's own variable, since the drag object is handed over to
                // the tree and may be gone by the time the answer is checked.
                bool& accepted;
                explicit Dropper(bool& a) : accepted(a) {}
            };
            bool accepted = false;
            // The factory is shared by the whole process. The former one is kept so that it can be
            // put back right after the drag.
            auto previous = nubraui::controls::SetDragFactory([&](const nubraui::ui::MouseEvent&) {
                auto d = std::make_unique<Dropper>(accepted);
                d->target = under;
                d->point = global;
                return d;
            });
            atStart = stepCount();
            // The drag carries the selected rows, so the first filter has to be selected before
            // the drag is started.
            shown.SelectRow(shown.GetTopLevelRows()[0].get(), true, true);
            EXPECT_TRUE(shown.OnSelectedRowsBeingDragged(nubraui::ui::MouseEvent(3, 1, 1, {30, 5}, 0)));
            nubraui::controls::SetDragFactory(std::move(previous));
            settle();
            EXPECT_TRUE(accepted) << "the space below the last row takes the drag";
            EXPECT_EQ(kindsOf(), (std::vector<bool>{true, false}));
            EXPECT_EQ(stepCount(), atStart + 1);
            // Put back for what follows.
            menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
            settle();
            ASSERT_EQ(kindsOf(), (std::vector<bool>{false, true}));
        }

        // A gradient glow below the other two: its gradient row, past the
        // tree's layout height, takes the click, and its swatch opens the
        // gradient editor on screen (as the application installs it).
        nubraui::controls::InstallQtDialogPresenter();
        tarvel::InstallGradientEditorPopup();
        const std::vector<std::u16string>& items = filters->GetAddPopup()->GetItems();
        // Finds the entry by its label, so the test does not depend on where Gradient Glow stands
        // in the menu.
        const auto item = [&](const std::u16string& name) {
            const auto at = std::find(items.begin(), items.end(), name);
            EXPECT_NE(at, items.end());
            return static_cast<size_t>(at - items.begin());
        };
        filters->GetAddPopup()->UI_UserChose(item(u"Gradient Glow"));
        settle();
        ASSERT_EQ(shown.GetTopLevelRows().size(), 3u);
        shown.OpenRow(shown.GetTopLevelRows()[2].get());
        shown.LayoutRows();
        settle();
        nubraui::controls::UI_MultiColumnTreeRow* gradientRow = nullptr;
        // The child row is found by the text of its name column, so other rows of the filter may
        // be added or moved without breaking the test.
        for (const auto& child : shown.GetTopLevelRows()[2]->GetChildRows())
            if (child->GetCellText(0) == u"Gradient")
                gradientRow = child.get();
        ASSERT_TRUE(gradientRow);
        EXPECT_GT(gradientRow->GetCellRect(1).y, 200) << "below the tree's layout height";
        settle();
        // The cast also checks that the row's control is a colour swatch button; its popup is read
        // from it after the click.
        auto* swatch = dynamic_cast<tarvel::KestoColorSwatchButton*>(filters->GetValueControl(gradientRow));
        ASSERT_TRUE(swatch);
        ASSERT_NO_FATAL_FAILURE(click(valueControl(gradientRow)));
        auto* popup = dynamic_cast<tarvel::GradientEditorPopup*>(swatch->GetPopup());
        ASSERT_TRUE(popup) << "the click opened the gradient editor";
        QWidget* popupWindow = nullptr;
        // The editor's popup is a separate top-level window, not a child of the main window, so it
        // is searched for by type. At this point one visible popup is expected.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() == Qt::Popup)
                popupWindow = top;
        ASSERT_TRUE(popupWindow);
        EXPECT_TRUE(popupWindow->isVisible());
        EXPECT_EQ(popupWindow->width(), 269);
        // Reads the filter at index 2 as position and colour pairs, the same form that is built
        // from the editor below, so both can be compared whole. If that filter is not a gradient
        // glow the list comes back empty.
        const auto glowStops = [&] {
            const CObList* list = box->GetGraphicEffect()->GetFilters();
            auto* glow = dynamic_cast<CGradientGlowEffect*>(list->GetAt(list->FindIndex(2)));
            std::vector<std::pair<int, uint32_t>> out;
            for (int i = 0; glow && i < glow->GetStopCount(); ++i)
                out.emplace_back(glow->GetPosition(i), glow->GetGradientColor(i).all);
            return out;
        };
        const auto stopsBefore = glowStops();
        ASSERT_EQ(popup->GetEditor().GetStopCount(), static_cast<int>(stopsBefore.size()))
            << "the editor shows the glow's stops";
        popupWindow->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "filters_gradient_popup.png").string()));
        // A click on the bar where no stop is adds one there: one step.
        atStart = stepCount();
        {
            // A third along the bar: x 10 and width 240 give 90. The point has to fall between the
            // first two stops, as the comparisons below expect the new stop at index 1 with
            // neighbours on both sides.
            const nubraui::controls::RectF bar = popup->GetEditor().GetBarRect();
            const QPoint at(static_cast<int>(bar.x + bar.width / 3), static_cast<int>(bar.y + bar.height / 2));
            // childAt returns null where the popup window has no child, and then the window itself
            // takes the click. mapFrom turns the point into the chosen widget's own coordinates.
            QWidget* target = popupWindow->childAt(at) ? popupWindow->childAt(at) : popupWindow;
            h.Click(target, target->mapFrom(popupWindow, at));
            const auto after = glowStops();
            ASSERT_EQ(after.size(), stopsBefore.size() + 1);
            const tarvel::GradientEditor& editor = popup->GetEditor();
            // Inside this block shown is the list of the editor's stops and hides the filter tree
            // of the same name.
            std::vector<std::pair<int, uint32_t>> shown;
            for (int i = 0; i < editor.GetStopCount(); ++i)
                shown.emplace_back(editor.GetStopRatio(i), editor.GetStopColor(i).all);
            EXPECT_EQ(after, shown) << "the glow takes the editor's stops";
            EXPECT_GT(after[1].first, after[0].first);
            EXPECT_LT(after[1].first, after[2].first);
            EXPECT_EQ(stepCount(), atStart + 1);
        }
        popupWindow->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "filters_gradient_popup_stop.png").string()));
        // A click on the new stop's marker opens its colour popup over the
        // editor, which stays; a swatch chosen there colours the stop and
        // the glow in one more step.
        {
            tarvel::GradientEditor& editor = popup->GetEditor();
            const int active = editor.GetActiveIndex();
            // Adding the stop must also have made it the active one, and the steps below work on
            // that stop through this index.
            ASSERT_EQ(active, 1);
            const nubraui::controls::RectF marker = editor.MarkerRect(editor.GetStopRatio(active));
            const QPoint at(static_cast<int>(marker.x + marker.width / 2), static_cast<int>(marker.y + marker.height - 3));
            QWidget* target = popupWindow->childAt(at) ? popupWindow->childAt(at) : popupWindow;
            h.Click(target, target->mapFrom(popupWindow, at));
            auto* stopPopup = dynamic_cast<tarvel::KestoColorSwatchPopup*>(editor.GetBulbs()[active]->GetPopup());
            ASSERT_TRUE(stopPopup) << "the marker's colour popup";
            EXPECT_TRUE(stopPopup->IsShown());
            EXPECT_TRUE(editor.IsStopColorBeingEdited());
            QWidget* stopWindow = nullptr;
            // Two popups are open now, so the editor's own window is left out of the search.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowType() == Qt::Popup && top != popupWindow)
                    stopWindow = top;
            ASSERT_TRUE(stopWindow);
            EXPECT_TRUE(popupWindow->isVisible()) << "the editor stays under it";
            stopWindow->grab().toImage().save(QString::fromStdString(
                (fs::path(KESTO_TEST_OUTPUT_DIR) / "filters_gradient_stop_colour.png").string()));
            const uint32_t before = editor.GetStopColor(active).all;
            atStart = stepCount();
            // Both rectangles are global, and their difference gives the grid's place inside the
            // popup window, which is what the click needs. A grid at 312 in a popup at 300 gives
            // 12 + 7 = 19, a point just inside the grid's top left corner.
            const nubraui::controls::RectF grid = nubraui::controls::GetGlobalRect(*stopPopup->GetGrid());
            const nubraui::controls::RectF placed = stopPopup->UI_GetGlobalStructureRect();
            const QPoint cell(static_cast<int>(grid.x - placed.x + 7), static_cast<int>(grid.y - placed.y + 7));
            h.Click(stopWindow, cell);
            settle();
            EXPECT_FALSE(stopWindow->isVisible()) << "the swatch chosen closes the stop's popup";
            EXPECT_TRUE(popupWindow->isVisible());
            // This relies on the swatch under the click having another colour than the stop had;
            // with equal colours nothing would change and the check would fail.
            EXPECT_NE(editor.GetStopColor(active).all, before);
            EXPECT_EQ(glowStops()[1].second, editor.GetStopColor(active).all);
            EXPECT_EQ(stepCount(), atStart + 1);
        }
        // Dragging the new stop along the bar moves it in the glow at each
        // step, and the whole drag is one step.
        {
            tarvel::GradientEditor& editor = popup->GetEditor();
            const int active = editor.GetActiveIndex();
            const int ratioBefore = editor.GetStopRatio(active);
            const nubraui::controls::RectF marker = editor.MarkerRect(ratioBefore);
            const QPoint at(static_cast<int>(marker.x + marker.width / 2), static_cast<int>(marker.y + marker.height - 3));
            QWidget* target = popupWindow->childAt(at) ? popupWindow->childAt(at) : popupWindow;
            // Sends a mouse event at an offset from the press point. The buttons argument tells
            // which buttons are still held, so the release passes NoButton while the press and the
            // moves pass the left one.
            const auto send = [&](QEvent::Type type, int dx, Qt::MouseButtons buttons) {
                const QPointF local = target->mapFrom(popupWindow, at + QPoint(dx, 0));
                QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
                QApplication::sendEvent(target, &event);
            };
            atStart = stepCount();
            send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
            for (int dx : {8, 16, 24})
                send(QEvent::MouseMove, dx, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, 24, Qt::NoButton);
            settle();
            // The active index is read again after the drag, so the check still follows the same
            // stop if its place in the order has changed.
            EXPECT_GT(editor.GetStopRatio(editor.GetActiveIndex()), ratioBefore) << "the stop went right";
            std::vector<std::pair<int, uint32_t>> shown;
            for (int i = 0; i < editor.GetStopCount(); ++i)
                shown.emplace_back(editor.GetStopRatio(i), editor.GetStopColor(i).all);
            EXPECT_EQ(glowStops(), shown);
            EXPECT_EQ(stepCount(), atStart + 1) << "one step for the drag";
        }
        // A press outside the popup hides it and lets the swatch go of it.
        {
            // While a popup is open Qt delivers outside presses to it with coordinates beyond its
            // rectangle. A press at -20, -20 sent to the popup window imitates that.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(-20, -20), popupWindow->mapToGlobal(QPointF(-20, -20)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(popupWindow, &press);
            settle();
        }
        EXPECT_FALSE(popupWindow->isVisible());
        // The swatch may let go of its popup some time after the window is hidden, so this is
        // waited for instead of being checked once.
        settleUntil([&] { return swatch->GetPopup() == nullptr; });
        EXPECT_EQ(swatch->GetPopup(), nullptr);
        EXPECT_EQ(glowStops().size(), stopsBefore.size() + 1) << "the glow keeps the new stop";
        // The popup factory is static and would outlast this window, so it is emptied again for
        // whatever runs later in the same process.
        tarvel::KestoColorSwatchButton::SetGradientPopupFactory({});
        grab("filters_gradient.png");
    }
    // Called after the inner block has ended, so the test's own references to the panel and the
    // Filters section are released before the window closes.
    h.Close();
}

