// The Properties panel in the whole window as the stage's selection changes:
// what it shows when its sections take what their models read in the same
// refresh, and when a step's end that refreshed it asks for no refresh
// again, against what it shows asking the document each time.
#include "shell/tests/window/AppWindowHarness.h"

#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPIShape.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Slider.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace propertiespaneltest {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

tarvel::PIPanel* Properties()
{
    return dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
}

tarvel::PropertyInspector* Inspector()
{
    tarvel::PIPanel* properties = Properties();
    return properties ? properties->GetInspector() : nullptr;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// One line per control of a section: its kind, whether it is shown and
// enabled, its text, its value and whether it shows a mixed value.
void AddControls(const nubraui::controls::UI_View& view, const std::string& indent, std::vector<std::string>& out)
{
    using namespace nubraui::controls;
    std::string line = indent + typeid(view).name() + (view.IsVisible() ? " shown" : " hidden") +
                       (view.IsEnabled() ? " enabled" : " disabled");
    if (auto* control = dynamic_cast<const UI_ControlView*>(&view))
        line += " text=\"" + Utf8(control->GetText()) + "\"";
    if (auto* swatch = dynamic_cast<const UI_ColorSwatchButton*>(&view)) {
        const auto& c = swatch->GetValue();
        char rgba[64];
        std::snprintf(rgba, sizeof rgba, " colour=%.4f,%.4f,%.4f,%.4f", c.red, c.green, c.blue, c.alpha);
        line += rgba + std::string(swatch->IsValueUnknown() ? " mixed" : "");
    } else if (auto* interactive = dynamic_cast<const UI_InteractiveControlView*>(&view)) {
        line += " value=" + std::to_string(interactive->GetValue());
    }
    bool mixed = false;
    if (auto* number = dynamic_cast<const UI_HotTextNumber*>(&view))
        mixed = number->IsValueUnknown();
    if (auto* popup = dynamic_cast<const UI_Popup*>(&view))
        mixed = popup->IsValueUnknown();
    if (auto* slider = dynamic_cast<const UI_Slider*>(&view))
        mixed = slider->IsValueUnknown();
    if (auto* edit = dynamic_cast<const UI_TextEdit*>(&view))
        mixed = edit->IsUnknown();
    if (auto* box = dynamic_cast<const UI_Checkbox*>(&view))
        mixed = box->IsValueUnknown();
    if (mixed)
        line += " mixed";
    out.push_back(line);
    for (const UI_ViewP& child : view.GetChildren())
        if (child)
            AddControls(*child, indent + " ", out);
}

// What the panel shows: its selection type, then each section of the header
// and the body in order, open or closed, with its controls.
std::vector<std::string> PanelContents()
{
    std::vector<std::string> out;
    tarvel::PropertyInspector* inspector = Inspector();
    if (!inspector)
        return out;
    out.push_back("type " + std::to_string(inspector->GetSelectionType()));
    for (tarvel::SectionGroup* group : {inspector->GetHeaderGroup(), inspector->GetContentGroup()}) {
        if (!group)
            continue;
        for (const tarvel::PISectionP& section : group->GetLiveSections()) {
            out.push_back("section " + std::to_string(section->GetSectionType()) +
                          (section->GetOpened() ? " open" : " closed"));
            AddControls(*section, " ", out);
        }
    }
    return out;
}

// The lines of two panel contents that differ, first to last.
std::string Differences(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::string out;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "(none)";
        const std::string right = i < b.size() ? b[i] : "(none)";
        if (left != right)
            out += "line " + std::to_string(i) + ":\n  " + left + "\n  " + right + "\n";
    }
    return out;
}

// Puts both of the panel's shortcuts back as the application has them.
struct PanelShortcutsBack {
    ~PanelShortcutsBack()
    {
        tarvel::PropertyInspector::SetSectionsShareModelReads(true);
        tarvel::PIManager::SetSkipsRequestAfterStepRefresh(true);
    }
};

// A copy of an example document, opened with the selection tool in hand.
CSketchView* OpenExample(AppWindowHarness& h, const std::string& name, const std::string& scratch)
{
    const fs::path folder = kestotest::ScratchFolder(scratch);
    fs::remove_all(folder / name);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / name, folder / name, fs::copy_options::recursive);
    if (!h.Open(folder / name / (name + ".xks")))
        return nullptr;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    h.Settle();
    SketchViewPanel* stage = h.ActiveStage();
    return stage ? stage->GetSketchView() : nullptr;
}

void SettlePanel(AppWindowHarness& h)
{
    tarvel::PIPanel* properties = Properties();
    h.SettleUntil([&] { return !properties || !properties->IsSelectionTimerPending(); });
}

// The circle's fill of the Shapes example, well off its stroke.
constexpr SPOINT kCircleFill{430 * 20, 160 * 20};

// For a table of selections (a drawing's part lifted by a drag held still,
// a symbol instance, a text, drawing parts with an instance), the panel
// refreshed with its sections taking what their models read shows, control
// by control, what it shows with each section asking the document itself.
TEST(PropertiesPanelWindow, SectionsTakingWhatTheirModelsReadShowWhatAskingTheDocumentShows)
{
    kestotest::ScriptedAlertHandler alerts;
    PanelShortcutsBack back;
    struct Case {
        const char* name;
        const char* example;
        // Makes the selection; true when it holds a drag, released after.
        std::function<bool(AppWindowHarness&, CSketchView*)> select;
        int type;
    };
    const Case cases[] = {
        {"a drawing's part lifted", "Shapes",
         [](AppWindowHarness& h, CSketchView*) {
             SketchViewPanel* stage = h.ActiveStage();
             h.ClickStage(kCircleFill);
             QWidget* viewport = stage->GetScrollView()->viewport();
             const QPoint at = AppWindowHarness::ViewportPoint(*stage, kCircleFill);
             QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
             h.Settle();
             const QPoint to = at + QPoint(-30, 12);
             QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
             QApplication::sendEvent(viewport, &move);
             h.Settle();
             return true;
         },
         tarvel::kSelectionTypeShape},
        {"a symbol instance", "Tween",
         [](AppWindowHarness& h, CSketchView*) {
             h.Choose({"Edit", "Select All"});
             return false;
         },
         tarvel::kSelectionTypeGraphic},
        {"a text", "Text",
         [](AppWindowHarness& h, CSketchView*) {
             h.Choose({"Edit", "Select All"});
             return false;
         },
         tarvel::kSelectionTypeText},
        {"drawing parts and an instance", "Tween",
         [](AppWindowHarness& h, CSketchView*) {
             h.Draw(Qt::Key_R, SPOINT{40 * 20, 40 * 20}, SPOINT{90 * 20, 80 * 20});
             CKestoToolManager* tools = CKestoToolManager::GetInstance();
             tools->DoSetTool(tools->Gesture());
             h.Settle();
             h.Choose({"Edit", "Select All"});
             return false;
         },
         tarvel::kSelectionTypeMixed},
    };
    AppWindowHarness h("kesto_shell_window_tests");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSketchView* view = OpenExample(h, c.example, "window-properties-share");
        ASSERT_TRUE(view);
        const bool dragging = c.select(h, view);
        SettlePanel(h);
        tarvel::PropertyInspector* inspector = Inspector();
        ASSERT_TRUE(inspector);
        EXPECT_EQ(inspector->GetSelectionType(), c.type);
        std::vector<std::string> shown[2];
        for (const bool share : {true, false}) {
            tarvel::PropertyInspector::SetSectionsShareModelReads(share);
            const std::uint64_t refreshes = inspector->Refreshes();
            Properties()->DirtySelection(true);
            h.Settle();
            EXPECT_EQ(inspector->Refreshes(), refreshes + 1);
            shown[share] = PanelContents();
        }
        tarvel::PropertyInspector::SetSectionsShareModelReads(true);
        // Sections with controls of their own, not only the header.
        EXPECT_GT(shown[true].size(), 20u);
        EXPECT_EQ(shown[true], shown[false]) << Differences(shown[true], shown[false]);
        if (dragging) {
            SketchViewPanel* stage = h.ActiveStage();
            QWidget* viewport = stage->GetScrollView()->viewport();
            const QPoint at = AppWindowHarness::ViewportPoint(*stage, kCircleFill);
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
            h.Settle();
        }
        h.app.CloseAllOpenDocuments(false);
        h.Settle();
    }
}

// The circle's fill of the Shapes example dragged: the lift's step ends
// with the selection broadcast that refreshes the panel once; as the panel
// asks for no second refresh, the X and Y of the first move stay shown
// while the mouse holds still, and later moves show what the panel shows
// refreshed again. The released move, undone and redone, shows the fill's
// X and Y before and after it either way.
TEST(PropertiesPanelWindow, ALiftsStepRefreshesThePanelOnceAndItShowsWhatASecondRefreshShows)
{
    kestotest::ScriptedAlertHandler alerts;
    PanelShortcutsBack back;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = OpenExample(h, "Shapes", "window-properties-lift");
    ASSERT_TRUE(view);
    SketchViewPanel* stage = h.ActiveStage();
    QWidget* viewport = stage->GetScrollView()->viewport();
    const QPoint at = AppWindowHarness::ViewportPoint(*stage, kCircleFill);
    auto moveTo = [&](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        h.Settle();
    };
    auto position = [&] {
        auto section = std::dynamic_pointer_cast<tarvel::PIPositionSection>(
            Inspector()->AcquireInspectorSection(tarvel::PIPositionSection::kSectionType));
        return section && section->xField && section->yField
                   ? std::pair<double, double>{section->xField->GetNumber(), section->yField->GetNumber()}
                   : std::pair<double, double>{-1e9, -1e9};
    };
    const std::vector<QPoint> path{{-6, 3}, {-30, 12}, {-50, 20}};
    std::vector<std::vector<std::string>> shown[2];
    std::pair<double, double> before[2], moved[2], undone[2], redone[2];
    for (const bool skips : {true, false}) {
        SCOPED_TRACE(skips ? "no second refresh" : "refreshed again");
        tarvel::PIManager::SetSkipsRequestAfterStepRefresh(skips);
        h.ClickStage(kCircleFill);
        SettlePanel(h);
        tarvel::PropertyInspector* inspector = Inspector();
        ASSERT_TRUE(inspector);
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeShape);
        before[skips] = position();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        h.Settle();
        const std::uint64_t steps = CDocumentPage::EndedSteps();
        const std::uint64_t refreshes = inspector->Refreshes();
        moveTo(at + path[0]);
        // The lift is a step of its own, whose end refreshed the panel.
        EXPECT_GT(CDocumentPage::EndedSteps(), steps);
        EXPECT_GE(inspector->Refreshes(), refreshes + 1);
        // The X and Y of the part where the move has it.
        const std::pair<double, double> live = position();
        EXPECT_NE(live, before[skips]);
        if (skips) {
            EXPECT_FALSE(Properties()->IsSelectionTimerPending());
        }
        SettlePanel(h);
        EXPECT_EQ(inspector->Refreshes(), refreshes + (skips ? 1 : 2));
        // Held still, the panel keeps showing them (refreshed again, it
        // showed where the lifted part was until the next move).
        if (skips) {
            EXPECT_EQ(position(), live);
        }
        for (size_t i = 1; i < path.size(); ++i) {
            moveTo(at + path[i]);
            SettlePanel(h);
            shown[skips].push_back(PanelContents());
        }
        EXPECT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeShape);
        // Released away from the start: the move is recorded.
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + path.back());
        h.Settle();
        SettlePanel(h);
        moved[skips] = position();
        view->HandleEditUndo();
        h.Settle();
        SettlePanel(h);
        undone[skips] = position();
        view->HandleEditRedo();
        h.Settle();
        SettlePanel(h);
        redone[skips] = position();
        // Back as the document opened for the other way.
        view->HandleEditUndo();
        h.Settle();
        h.ClickStage(SPOINT{530 * 20, 380 * 20});
        SettlePanel(h);
    }
    ASSERT_EQ(shown[true].size(), path.size() - 1);
    ASSERT_EQ(shown[false].size(), path.size() - 1);
    for (size_t i = 0; i < shown[true].size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i + 1));
        EXPECT_GT(shown[true][i].size(), 20u);
        EXPECT_EQ(shown[true][i], shown[false][i]) << Differences(shown[true][i], shown[false][i]);
    }
    for (const bool skips : {true, false}) {
        SCOPED_TRACE(skips ? "no second refresh" : "refreshed again");
        // The fill moved by the drag, left and down.
        EXPECT_LT(moved[skips].first, before[skips].first - 10);
        EXPECT_GT(moved[skips].second, before[skips].second + 5);
        EXPECT_EQ(undone[skips], before[skips]);
        EXPECT_EQ(redone[skips], moved[skips]);
    }
    EXPECT_EQ(moved[true], moved[false]);
}

// The fill and stroke section asked outside a refresh (as a refused
// stroke size has it show its settings again) after the selection changed
// while the panel stood still: it shows the paint of the selection now, not
// what its model read in the refresh before, as it does asking the
// document itself.
TEST(PropertiesPanelWindow, TheFillSectionAskedOutsideARefreshShowsThePaintSelectedNow)
{
    kestotest::ScriptedAlertHandler alerts;
    PanelShortcutsBack back;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = OpenExample(h, "Shapes", "window-properties-outside");
    ASSERT_TRUE(view);
    tarvel::PropertyInspector* inspector = Inspector();
    ASSERT_TRUE(inspector);
    auto fillShown = [&] {
        auto section = std::dynamic_pointer_cast<tarvel::PIShapeDrawingSection>(
            inspector->AcquireInspectorSection(tarvel::PIShapeDrawingSection::kSectionType));
        auto* controller = section ? dynamic_cast<tarvel::PIShapeDrawingController*>(section->GetController()) : nullptr;
        if (!controller || !section->fillColor)
            return std::string("none");
        controller->PutSettingsToUI();
        const auto& c = section->fillColor->GetValue();
        char rgba[64];
        std::snprintf(rgba, sizeof rgba, "%.4f,%.4f,%.4f,%.4f", c.red, c.green, c.blue, c.alpha);
        return std::string(rgba);
    };
    h.ClickStage(kCircleFill);
    SettlePanel(h);
    ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeShape);
    const std::string circle = fillShown();
    // The bar's fill selected while the panel holds still.
    inspector->SetUpdatesSuspended(true);
    const std::uint64_t refreshes = inspector->Refreshes();
    h.ClickStage(SPOINT{270 * 20, 300 * 20});
    SettlePanel(h);
    EXPECT_EQ(inspector->Refreshes(), refreshes);
    std::string bar[2];
    for (const bool share : {true, false}) {
        tarvel::PropertyInspector::SetSectionsShareModelReads(share);
        bar[share] = fillShown();
    }
    inspector->SetUpdatesSuspended(false);
    EXPECT_NE(bar[false], circle);
    EXPECT_EQ(bar[true], bar[false]);
}

} // namespace propertiespaneltest
