// The Filters section in the real main window, offscreen: the example's red
// rectangle converted to a movie clip shows the Filters section (grabbed);
// Add > Drop Shadow, Add > Blur and blur X set to 10 (Y follows) are three
// steps that Edit > Undo takes back one by one; saved and reopened, the clip
// keeps its filters.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/GraphicEffect.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/FilterSection.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "mivrel/Collections.h"
#include "shell/App.h"
#include "shell/KsDocument.h"
#include "shell/ResourceManager.h"
#include "shell/WelcomeExample.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"

namespace {

namespace fs = std::filesystem;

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
    std::vector<std::pair<int, float>> out;
    const CObList* list = clip && clip->GetGraphicEffect() ? clip->GetGraphicEffect()->GetFilters() : nullptr;
    if (list)
        for (POSITION p = list->GetHeadPosition(); p;) {
            auto* filter = static_cast<CGraphicEffect*>(list->GetNext(p));
            auto* shadow = dynamic_cast<CDropShadowEffect*>(filter);
            out.push_back({filter->GetEffectID(), shadow ? shadow->GetBlurX() : 0.0f});
        }
    return out;
}

} // namespace

TEST(PIFilterUi, AMovieClipShowsFiltersAndEachFilterEditIsOneStep)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionfiltereditor", 1);
    const fs::path scratch = fs::path(KESTO_TEST_OUTPUT_DIR) / "filter_ui_scratch";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    const fs::path copy = scratch / "Welcome" / "Welcome.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_filter_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show(QSize(1400, 1100));
        auto settle = [&] { h.Settle(); };
        auto settleUntil = [&](const std::function<bool()>& done) {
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
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        CSketchDoc* doc = sketch->GetDocument();
        const int* r = kestopro::kWelcomeRect;
        h.ClickStage(*stage, SPOINT{(r[0] + r[2]) / 2 * 20, (r[1] + r[3]) / 2 * 20});
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        CString name(u"Box");
        ASSERT_TRUE(sketch->DoConvertToSymbol(2, name, 4, kNoParentID, false, nullptr));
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
        ASSERT_TRUE(pitest::GiveDockRoom(h, view));
        auto grab = [&](const char* file) {
            settle();
            view->repaint();
            settle();
            QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            image.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / file).string()));
            return image;
        };
        grab("filters_empty.png");

        auto undoSteps = [&] {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t out = 0;
            HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
            return undo;
        };
        const size_t before = undoSteps().size();
        std::vector<CPicSymbol*> clips = FiUiInstances(sketch);
        ASSERT_EQ(clips.size(), 1u);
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
        tree.OpenRow(tree.GetTopLevelRows()[1].get());
        tree.LayoutRows();
        settle();
        nubraui::controls::UI_MultiColumnTreeRow* blurX = tree.GetTopLevelRows()[1]->GetChildRows()[0].get();
        auto* number = dynamic_cast<tarvel::UI_HotTextNumber_Kesto*>(filters->GetValueControl(blurX));
        ASSERT_TRUE(number);
        const float oldY = dynamic_cast<CBlurEffect*>(
            clip->GetGraphicEffect()->GetFilters()->GetAt(clip->GetGraphicEffect()->GetFilters()->FindIndex(1)))
                               ->GetBlurY();
        const float oldX = FiUiFilters(clip)[1].second;
        filters->ValueNumberChanged(blurX, {number, 0});
        number->SetNumber(10);
        filters->ValueNumberChanged(blurX, {number, 1});
        filters->ValueNumberChanged(blurX, {number, 2});
        settle();
        auto* blur = dynamic_cast<CBlurEffect*>(
            clip->GetGraphicEffect()->GetFilters()->GetAt(clip->GetGraphicEffect()->GetFilters()->FindIndex(1)));
        ASSERT_TRUE(blur);
        EXPECT_EQ(blur->GetBlurX(), 10);
        EXPECT_FLOAT_EQ(blur->GetBlurY(), oldX == 0 ? 10 : oldY * 10 / oldX);
        tree.CloseRow(tree.GetTopLevelRows()[0].get());
        tree.LayoutRows();
        const QImage shot = grab("filters_blur.png");
        // The value column shows the values as text.
        EXPECT_EQ(blurX->GetCellText(1).substr(0, 4), u"10.0");
        EXPECT_GT(shot.width(), 0);

        std::vector<TransactionDescriptor> steps = undoSteps();
        ASSERT_EQ(steps.size(), before + 3);
        EXPECT_EQ(steps[before].GetEditType(), 364);
        EXPECT_EQ(steps[before + 1].GetEditType(), 364);
        EXPECT_EQ(steps[before + 2].GetEditType(), 293);

        QAction* undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        undo->trigger();
        settle();
        ASSERT_EQ(FiUiFilters(clip).size(), 2u);
        EXPECT_EQ(FiUiFilters(clip)[1].second, oldX);
        menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
        settle();
        EXPECT_EQ(FiUiFilters(clip).size(), 1u);
        menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
        settle();
        EXPECT_TRUE(FiUiFilters(clip).empty());
        for (int i = 0; i < 3; ++i) {
            menuItem(QStringLiteral("Edit"), QStringLiteral("Redo"))->trigger();
            settle();
        }
        ASSERT_EQ(FiUiFilters(clip).size(), 2u);
        EXPECT_EQ(FiUiFilters(clip)[1].second, 10);

        ASSERT_TRUE(document->Save());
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
    }
    h.Close();
}
