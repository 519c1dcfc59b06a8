// The position and size section in the real main window, offscreen: a
// click on the example's red rectangle shows its X, Y, W and H in pixels;
// the size rules of typed widths and heights; a typed width moves the
// rectangle's right edge on the stage as one "Scale" step that Edit > Undo
// takes back; a typed X is one "Move" step.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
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
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/QtFront.h"
#include "nubraui/ui/QtSubView.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "shell/WelcomeExample.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"

namespace {

namespace fs = std::filesystem;

void PosType(tarvel::UI_HotTextNumber_Kesto& field, const std::string& text)
{
    using nubraui::ui::KeyboardEvent;
    for (char c : text)
        field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, static_cast<char16_t>(c), 0, true));
    field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
}

// The symbol instances of the view's page at its frame.
std::vector<CPicSymbol*> PosSymbolInstances(CSketchView* view)
{
    std::vector<CPicSymbol*> list;
    CViewParentIter frames(view, CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicSymbol())
                list.push_back(o->GetCPicSymbolPtr());
    return list;
}

} // namespace

TEST(PIPositionUi, TheRectangleShowsItsBoundsAndTypedValuesMoveAndSizeItAsOneStep)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionpiSymbolPosition", 1);
    tarvel::SetUniformScaleLocked(false);
    std::vector<std::string> messages;
    tarvel::PIPositionModel::SetMessageFunction([&](const char* key) { messages.emplace_back(key); });

    kestotest::MainWindowHarness h("kesto_TarvelPanels_position_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show();
        auto settle = [&] { h.Settle(); };
        // The first item of `menu` whose text starts with `prefix`.
        auto menuItem = [&](const QString& menu, const QString& prefix) {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        };
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);

        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        QWidget* viewport = stage->GetScrollView()->viewport();
        auto device = [&](int px, int py) {
            MATRIX m;
            sketch->DocToDevice(&m, false, true);
            const SPOINT in{px * 20, py * 20};
            SPOINT out;
            MatrixTransformPoint(&m, &in, &out);
            return QPoint(out.x, out.y);
        };
        const int* r = kestopro::kWelcomeRect;
        auto click = [&](int px, int py) { h.ClickStage(*stage, SPOINT{px * 20, py * 20}); };
        click((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);

        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeShape);
        auto section = std::dynamic_pointer_cast<tarvel::PIPositionSection>(
            inspector->AcquireInspectorSection(tarvel::PIPositionSection::kSectionType));
        ASSERT_TRUE(section);
        ASSERT_TRUE(section->IsInserted());
        tarvel::PIPositionModel* model = section->GetPositionController()->GetPositionModel();
        ASSERT_TRUE(model);
        auto shown = [&] {
            return std::vector<std::u16string>{section->xField->GetDisplayText(), section->yField->GetDisplayText(),
                                               section->widthField->GetDisplayText(),
                                               section->heightField->GetDisplayText()};
        };
        EXPECT_EQ(shown(), (std::vector<std::u16string>{u"100.00", u"100.00", u"100.00", u"50.00"}));
        EXPECT_TRUE(section->widthField->IsVisible());
        EXPECT_TRUE(section->lockButton->IsVisible());

        // The stage grab of the whole window, saved for a look.
        auto grabStage = [&] {
            viewport->repaint();
            settle();
            return viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        auto isRed = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        EXPECT_FALSE(isRed(grabStage().pixelColor(device(240, 125)))) << "the background before";

        CSketchDoc* doc = sketch->GetDocument();
        ASSERT_TRUE(doc);
        auto undoSteps = [&] {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t out = 0;
            HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
            return undo;
        };
        const size_t before = undoSteps().size();

        // W 150 and Return: one "Scale" step of (1.5, 1.0); red where the
        // background was.
        PosType(*section->widthField, "150");
        settle();
        EXPECT_EQ(shown(), (std::vector<std::u16string>{u"100.00", u"100.00", u"150.00", u"50.00"}));
        const QImage wide = grabStage();
        wide.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "position_stage.png").string()));
        EXPECT_TRUE(isRed(wide.pixelColor(device(240, 125)))) << "the widened rectangle";
        std::vector<TransactionDescriptor> steps = undoSteps();
        ASSERT_EQ(steps.size(), before + 1);
        EXPECT_EQ(steps.back().GetEditType(), tarvel::PIPositionModel::kEditScaleWidth);
        {
            double sx = 0, sy = 0;
            steps.back().GetArguments(2, &sx, &sy);
            EXPECT_DOUBLE_EQ(sx, 1.5);
            EXPECT_DOUBLE_EQ(sy, 1.0);
        }
        // Retyping the shown value records nothing.
        PosType(*section->widthField, "150");
        settle();
        EXPECT_EQ(undoSteps().size(), before + 1);

        // Edit > Undo takes it back.
        QAction* undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        undo->trigger();
        settle();
        inspector->UpdateInspector();
        EXPECT_EQ(shown(), (std::vector<std::u16string>{u"100.00", u"100.00", u"100.00", u"50.00"}));
        EXPECT_FALSE(isRed(grabStage().pixelColor(device(240, 125)))) << "after undo";

        // Width and height rules, typed one after another.
        struct SizeCase {
            const char* field;
            const char* typed;
            int64_t width, height; // twips after the edit
            bool refused;
        };
        const SizeCase cases[] = {
            {"W", "0", 20, 1000, false},
            {"W", "-5", 20, 1000, false},
            {"W", "0.5", 20, 1000, false},
            {"H", "0", 2000, 20, false},
            {"W", "500000", 2000, 1000, true},
        };
        for (const SizeCase& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + c.typed);
            messages.clear();
            // Each case starts from 100 x 50.
            PosType(*section->widthField, "100");
            PosType(*section->heightField, "50");
            settle();
            PosType(*(c.field[0] == 'W' ? section->widthField : section->heightField), c.typed);
            settle();
            const SRECT& cur = model->current;
            EXPECT_EQ(int64_t{cur.xmax} - cur.xmin, c.width);
            EXPECT_EQ(int64_t{cur.ymax} - cur.ymin, c.height);
            EXPECT_EQ(messages.size(), c.refused ? 1u : 0u);
        }
        PosType(*section->widthField, "100");
        PosType(*section->heightField, "50");
        settle();

        // Values no twips can hold are refused as they come, before the
        // one-pixel minimum could take them: no step, no change.
        for (const bool isWidth : {true, false})
            for (const double bad : {std::nan(""), -std::numeric_limits<double>::infinity(), -1e12,
                                     std::numeric_limits<double>::infinity()}) {
                SCOPED_TRACE(std::string(isWidth ? "W " : "H ") + std::to_string(bad));
                messages.clear();
                const size_t stepsBefore = undoSteps().size();
                model->commit = true;
                model->startValue = isWidth ? 100 : 50;
                if (isWidth)
                    model->OnWidthEditChanged(bad);
                else
                    model->OnHeightEditChanged(bad);
                model->commit = false;
                settle();
                EXPECT_EQ(messages.size(), 1u);
                EXPECT_EQ(undoSteps().size(), stepsBefore);
                EXPECT_EQ(int64_t{model->current.xmax} - model->current.xmin, 2000);
                EXPECT_EQ(int64_t{model->current.ymax} - model->current.ymin, 1000);
                EXPECT_EQ(model->width, 100);
                EXPECT_EQ(model->height, 50);
            }

        // The lock: 200 wide gives 100 high.
        tarvel::SetUniformScaleLocked(true);
        PosType(*section->widthField, "200");
        settle();
        EXPECT_EQ(shown(), (std::vector<std::u16string>{u"100.00", u"100.00", u"200.00", u"100.00"}));
        tarvel::SetUniformScaleLocked(false);
        undo->trigger();
        settle();
        inspector->UpdateInspector();

        // X typed 10 px further: one "Move" of (200, 0) twips.
        const size_t beforeMove = undoSteps().size();
        PosType(*section->xField, "110");
        settle();
        steps = undoSteps();
        ASSERT_EQ(steps.size(), beforeMove + 1);
        EXPECT_EQ(steps.back().GetEditType(), tarvel::PIPositionModel::kEditMoveX);
        {
            SPOINT moved{0, 0};
            steps.back().GetArguments(1, &moved);
            EXPECT_EQ(moved.x, 200);
            EXPECT_EQ(moved.y, 0);
        }
        EXPECT_EQ(model->current.xmin, 2200);

        undo->trigger();
        settle();
        inspector->UpdateInspector();

        // A locked scrub 100 -> 150 -> 200 leaves one "Scale" step of (2, 1)
        // and a height in proportion; undo gives 100 x 50.
        tarvel::SetUniformScaleLocked(true);
        const size_t beforeScrub = undoSteps().size();
        auto scrub = [&](int action, float x) {
            section->widthField->UI_DoMouseEvent(
                nullptr, nubraui::ui::MouseEvent(action, 1, 1, nubraui::ui::PointF{x, 5}, 0));
        };
        scrub(nubraui::ui::MouseEvent::kPress, 0);
        scrub(nubraui::ui::MouseEvent::kMove, 50);
        EXPECT_EQ(undoSteps().size(), beforeScrub) << "a live step records nothing";
        scrub(nubraui::ui::MouseEvent::kMove, 100);
        scrub(nubraui::ui::MouseEvent::kRelease, 100);
        settle();
        tarvel::SetUniformScaleLocked(false);
        steps = undoSteps();
        ASSERT_EQ(steps.size(), beforeScrub + 1);
        EXPECT_EQ(steps.back().GetEditType(), tarvel::PIPositionModel::kEditScaleWidth);
        {
            double sx = 0, sy = 0;
            steps.back().GetArguments(2, &sx, &sy);
            EXPECT_DOUBLE_EQ(sx, 2.0);
            EXPECT_DOUBLE_EQ(sy, 1.0);
        }
        EXPECT_EQ(shown(), (std::vector<std::u16string>{u"100.00", u"100.00", u"200.00", u"100.00"}));
        undo->trigger();
        settle();
        inspector->UpdateInspector();
        // The live steps and their undoing may leave the corner a twip off;
        // the size is the one before the scrub.
        EXPECT_EQ(shown()[2], u"100.00");
        EXPECT_EQ(shown()[3], u"50.00");

        // Nothing selected: the nine controls are hidden.
        click(520, 30);
        inspector->UpdateInspector();
        EXPECT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeDocument);
        for (const auto& control : std::vector<nubraui::controls::UI_View*>{
                 section->widthField.get(), section->heightField.get(), section->xField.get(), section->yField.get(),
                 section->widthLabel.get(), section->heightLabel.get(), section->xLabel.get(), section->yLabel.get(),
                 section->lockButton.get()})
            EXPECT_TRUE(!section->IsInserted() || !control->IsVisible());

        h.Close();
    }
    tarvel::PIPositionModel::SetMessageFunction(nullptr);
    pellowhost::PanelFactory::RegisterPanelClass(tarvel::PIPanel::kID, nullptr);
    ::unsetenv("KESTO_RESOURCES_DIR");
}

// W 150 is saved and read back; the lock set with its button is on after the
// preferences are written and read again; a symbol instance shows its registration point and
// keeps it at its relative place when its width doubles; a 3D instance
// cannot be moved by X and Y.
TEST(PIPositionUi, AWidthIsSavedTheLockIsKeptAndASymbolShowsItsRegistrationPoint)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionpiSymbolPosition", 1);
    tarvel::SetUniformScaleLocked(false);
    tarvel::PIPositionModel::SetMessageFunction([](const char*) {});
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("position_ui_scratch");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    const fs::path copy = scratch / "Welcome" / "Welcome.xks";
    const int* r = kestopro::kWelcomeRect;

    // One application's run: the panel shown, the document open, the
    // rectangle (its centre at `centreX`) clicked; answers the section.
    struct PosRun {
        kestotest::MainWindowHarness h{"kesto_TarvelPanels_position_ui_tests"};
        std::shared_ptr<tarvel::PIPanel> panel;
        SketchViewPanel* stage = nullptr;
        std::shared_ptr<tarvel::PIPositionSection> section;
        kestopro::BaseDocument* document = nullptr;

        void Start()
        {
            kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionpiSymbolPosition", 1);
            tarvel::RegisterPropertiesPanel();
            h.Show();
            panel = pitest::ShowPropertiesPanel(h);
        }
        bool OpenAndClick(const fs::path& path, int centreX, int centreY)
        {
            document = h.Open(path);
            CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
            stage = h.ActiveStage();
            if (!panel || !document || !stage) {
                ADD_FAILURE() << "panel " << !!panel << " document " << !!document << " stage " << !!stage;
                return false;
            }
            h.ClickStage(*stage, SPOINT{centreX * 20, centreY * 20});
            // The panel follows a new selection after its short timer.
            for (int i = 0; i < 100; ++i) {
                panel->GetInspector()->UpdateInspector();
                section = std::dynamic_pointer_cast<tarvel::PIPositionSection>(
                    panel->GetInspector()->AcquireInspectorSection(tarvel::PIPositionSection::kSectionType));
                if (section && section->IsInserted())
                    break;
                QThread::msleep(10);
                h.Settle();
            }
            if (!section || !section->IsInserted())
                ADD_FAILURE() << "no position section for selection type "
                              << panel->GetInspector()->GetSelectionType();
            return section && section->IsInserted();
        }
        std::vector<std::u16string> Shown() const
        {
            return {section->xField->GetDisplayText(), section->yField->GetDisplayText(),
                    section->widthField->GetDisplayText(), section->heightField->GetDisplayText()};
        }
        QAction* MenuItem(const QString& menu, const QString& prefix)
        {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        }
    };

    {
        PosRun run;
        run.Start();
        ASSERT_TRUE(run.OpenAndClick(copy, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2));
        PosType(*run.section->widthField, "150");
        run.h.Settle();
        for (const char* command : {"Undo", "Redo"}) {
            QAction* item = run.MenuItem(QStringLiteral("Edit"), QString::fromLatin1(command));
            ASSERT_TRUE(item) << command;
            item->trigger();
            run.h.Settle();
        }
        run.panel->GetInspector()->UpdateInspector();
        EXPECT_EQ(run.Shown(), (std::vector<std::u16string>{u"100.00", u"100.00", u"150.00", u"50.00"}));
        ASSERT_TRUE(run.document->Save());
        ASSERT_TRUE(run.h.app.CloseSpecificDocument(run.document, true));
        run.h.Settle();

        // Reopened: the rectangle is 150 wide (its centre moved to 175).
        ASSERT_TRUE(run.OpenAndClick(copy, 175, 125));
        EXPECT_EQ(run.Shown(), (std::vector<std::u16string>{u"100.00", u"100.00", u"150.00", u"50.00"}));

        // The lock, toggled by its button, is read back from the preferences
        // files when the application starts again (they are written and read).
        run.section->lockButton->Click();
        run.h.Settle();
        EXPECT_TRUE(tarvel::UniformScaleLocked());
        EXPECT_EQ(run.section->lockButton->GetValue(), 1);
        ASSERT_TRUE(kestoprocore::TerminatePreferences());
        ASSERT_TRUE(kestoprocore::InitPreferences());
        run.section->lockButton->SetValue(0);
        run.panel->GetInspector()->UpdateInspector();
        EXPECT_TRUE(tarvel::UniformScaleLocked());
        EXPECT_EQ(run.section->lockButton->GetValue(), 1);

        // A movie clip with its registration point in the middle: X and Y
        // show that point, W and H the bounds.
        TarvelSketchView* sketch = run.stage->GetSketchView();
        CString name(u"Box");
        ASSERT_TRUE(sketch->DoConvertToSymbol(2, name, 4, kNoParentID, false, nullptr));
        for (int i = 0; i < 100 && run.panel->GetInspector()->GetSelectionType() != tarvel::kSelectionTypeMovieClip;
             ++i) {
            QThread::msleep(10);
            run.h.Settle();
        }
        ASSERT_EQ(run.panel->GetInspector()->GetSelectionType(), tarvel::kSelectionTypeMovieClip);
        run.section = std::dynamic_pointer_cast<tarvel::PIPositionSection>(
            run.panel->GetInspector()->AcquireInspectorSection(tarvel::PIPositionSection::kSectionType));
        ASSERT_TRUE(run.section && run.section->IsInserted());
        run.panel->GetInspector()->UpdateInspector();
        const std::vector<CPicSymbol*> instances = PosSymbolInstances(sketch);
        ASSERT_EQ(instances.size(), 1u);
        CPicSymbol* instance = instances[0];
        MATRIX m;
        instance->GetMatrix(&m);
        EXPECT_EQ(m.tx, 175 * 20);
        EXPECT_EQ(m.ty, 125 * 20);
        EXPECT_EQ(run.Shown(), (std::vector<std::u16string>{u"175.00", u"125.00", u"150.00", u"50.00"}));

        // Twice as wide (the lock doubles the height too): the registration
        // point stays in the middle, where it was.
        PosType(*run.section->widthField, "300");
        run.h.Settle();
        run.panel->GetInspector()->UpdateInspector();
        SRECT frame;
        instance->GetFrame(&frame, sketch->ActiveFrame());
        instance->GetMatrix(&m);
        EXPECT_EQ(int64_t{frame.xmax} - frame.xmin, 300 * 20);
        EXPECT_EQ(int64_t{frame.ymax} - frame.ymin, 100 * 20);
        EXPECT_NEAR(m.tx, 175 * 20, 1);
        EXPECT_NEAR(m.ty, 125 * 20, 1);
        EXPECT_NEAR((m.tx - frame.xmin) / double(frame.xmax - frame.xmin), 0.5, 0.001);
        EXPECT_NEAR((m.ty - frame.ymin) / double(frame.ymax - frame.ymin), 0.5, 0.001);
        EXPECT_EQ(run.Shown(), (std::vector<std::u16string>{u"175.00", u"125.00", u"300.00", u"100.00"}));

        // A 3D instance: X and Y cannot move it; W and H still size it.
        EXPECT_TRUE(run.section->xField->IsEnabled());
        Matrix3D turned;
        turned.rotateAxis(1, 0.5f);
        instance->SetMatrix3D(turned, false);
        run.panel->GetInspector()->UpdateInspector();
        EXPECT_FALSE(run.section->xField->IsEnabled());
        EXPECT_FALSE(run.section->yField->IsEnabled());
        EXPECT_TRUE(run.section->widthField->IsEnabled());
        EXPECT_TRUE(run.section->heightField->IsEnabled());
        run.h.Close();
    }

    tarvel::SetUniformScaleLocked(false);
    tarvel::PIPositionModel::SetMessageFunction(nullptr);
    pellowhost::PanelFactory::RegisterPanelClass(tarvel::PIPanel::kID, nullptr);
    ::unsetenv("KESTO_RESOURCES_DIR");
}
