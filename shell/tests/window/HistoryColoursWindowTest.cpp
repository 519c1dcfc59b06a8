// Colours in the History panel, in the whole main window offscreen: for
// every kind of edit that records a colour (a fill typed into the Color
// panel's hexadecimal field, a stroke the same way, the paint bucket, the
// ink bottle, a text's colour chosen in the Properties panel while it is
// typed, an instance's tint, a layer's colour), the step names the colour
// the user chose, in its row with View > Arguments in Panel and in its
// script, and Replay of the step after Undo gives the same colour on the
// stage again.
#include "shell/tests/window/AppWindowHarness.h"

#include <QImage>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/LayerPropertiesIlskDialog.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/HistoryPanel/HistoryItemTree.h"
#include "TarvelPanels/HistoryPanel/HistoryPanel.h"
#include "TarvelPanels/HistoryPanel/HistoryPanelController.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPIText.h"
#include "TarvelPanels/TarvelPISymbolEffects.h"
#include "TarvelPanels/ColorPanel.h"
#include "shell/tests/window/DrawingSteps.h"
#include "shell/tests/window/FieldsWindowSupport.h"
#include "shell/tests/window/NodeInput.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace historycolours {

using kestotest::AppWindowHarness;
using tarvel::HistoryItemTree;
using tarvel::HistoryPanel;

// The colour every case chooses: green well apart from its red and blue,
// so that exchanging those two shows.
constexpr uint32_t kChosen = 0xFF00CC33;
const char* const kChosenText = "'#00cc33'";

std::string Utf8(const std::u16string& text)
{
    return CString(text).ToUtf8();
}

// The colours of the strokes the edges of the active layer's first keyframe
// use, its own drawing and the objects on it.
std::set<uint32_t> StrokeColours(CSketchView& view)
{
    std::set<uint32_t> colours;
    CPicFrame* frame = view.ActiveLayer() ? view.ActiveLayer()->FindFrame(0) : nullptr;
    std::vector<CPicObj*> todo{frame};
    while (!todo.empty()) {
        CPicObj* object = todo.back();
        todo.pop_back();
        if (!object)
            continue;
        if (auto* shape = dynamic_cast<CPicShape*>(object)) {
            SHAPE* s = &shape->shape;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &s->qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                if (const int index = e->line & styleIndexMask; index > 0 && index <= s->nLines)
                    colours.insert(s->lines[index - 1].fill.color.all);
        }
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            todo.push_back(child);
    }
    return colours;
}

// The stage's colour at a page point (twips), as the screen shows it, as
// 0xAARRGGBB.
uint32_t StageColour(AppWindowHarness& h, SPOINT twips)
{
    SketchViewPanel* stage = h.ActiveStage();
    stage->GetScrollView()->viewport()->update();
    h.Settle();
    const QImage shot = stage->GetScrollView()->viewport()->grab().toImage();
    const QPoint at = AppWindowHarness::ViewportPoint(*stage, twips) * shot.devicePixelRatio();
    return static_cast<uint32_t>(shot.pixel(at));
}

// The first text object of the active layer's first keyframe.
CPicText* FirstText(CSketchView& view)
{
    CPicFrame* frame = view.ActiveLayer() ? view.ActiveLayer()->FindFrame(0) : nullptr;
    for (CPicObj* child = frame ? frame->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (auto* text = dynamic_cast<CPicText*>(child))
            return text;
    return nullptr;
}

tarvel::PropertyInspector* Inspector()
{
    auto* panel =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    return panel ? panel->GetInspector() : nullptr;
}

// Shows the panel with its Window menu item unless it is shown (the item
// hides a panel on screen).
void ShowPanel(AppWindowHarness& h, pellowhost::ITabType id, const char* item)
{
    if (!pellowhost::PanelManager::Instance().IsPanelShown(id))
        h.Choose({"Window", item});
}

// The colour swatch of the Properties panel's text section.
tarvel::KestoColorSwatchButton* TextColourSwatch()
{
    tarvel::PropertyInspector* inspector = Inspector();
    tarvel::SectionGroup* group = inspector ? inspector->GetContentGroup() : nullptr;
    for (const tarvel::PISectionP& section : group ? group->GetLiveSections() : std::vector<tarvel::PISectionP>{})
        if (auto* font = dynamic_cast<tarvel::PITextFontSection*>(section.get()); font && font->colorSwatch)
            return font->colorSwatch.get();
    return nullptr;
}

// The Color Effect section's model in the Properties panel.
tarvel::PIColorStyleModel* ColourEffect()
{
    tarvel::PropertyInspector* inspector = Inspector();
    if (!inspector)
        return nullptr;
    for (tarvel::SectionGroup* group : {inspector->GetHeaderGroup(), inspector->GetContentGroup()})
        for (const tarvel::PISectionP& section : group ? group->GetLiveSections() : std::vector<tarvel::PISectionP>{})
            if (tarvel::PISectionController* controller = section->GetController())
                if (auto* model = dynamic_cast<tarvel::PIColorStyleModel*>(controller->GetModel()))
                    return model;
    return nullptr;
}

// The newest done step's descriptor (edit type 0 when there is none).
TransactionDescriptor Newest(CSketchView* view)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t base = 0;
    view->GetDocument()->GetUndoDescriptors(undo, redo, base);
    return undo.empty() ? TransactionDescriptor() : undo.back();
}

// A new drawing with a rectangle, selected, and the Color panel showing
// its fill.
struct Drawing {
    explicit Drawing(AppWindowHarness& h)
    {
        // The keys go to the main window again (a case before may have left
        // them with a panel).
        h.Window()->activateWindow();
        QApplication::setActiveWindow(h.Window());
        view = h.NewDrawing();
        if (!view)
            return;
        // Red with a black stroke, whatever the case before chose.
        theColorManager.SetNoneStroke(false);
        theColorManager.SetNoneFill(false);
        theColorManager.SetStrokeColor(false, kestotest::SolidFill(0xFF000000), false);
        theColorManager.SetFillColor(false, kestotest::SolidFill(0xFFFF0000), false);
        h.Settle();
        h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{5000, 3000});
        h.ClickStage(SPOINT{3000, 2000});
        ShowPanel(h, kestoauth::ColorPanel::kPanelID, "Color");
        color = kestotest::ShownPanel<kestoauth::ColorPanel>(kestoauth::ColorPanel::kPanelID);
    }
    CSketchView* view = nullptr;
    kestoauth::ColorPanel* color = nullptr;
};

struct Case {
    const char* name;
    // Makes what the colour goes to; false when it could not.
    std::function<bool(AppWindowHarness&, Drawing&)> prepare;
    // Chooses the colour as the user does.
    std::function<void(AppWindowHarness&, Drawing&)> choose;
    int editType;
    // The colour the edit gives, as the stage has it.
    std::function<uint32_t(AppWindowHarness&, Drawing&)> shown;
    // What a replay of the step changes is the selection: for the tools
    // that paint what they click, the whole drawing is selected first.
    bool selectAllToReplay = false;
};

// The rectangle of Drawing: 1000 to 5000 by 1000 to 3000 twips.
constexpr SPOINT kInside{3000, 2000};

uint32_t Opaque(uint32_t argb)
{
    return argb | 0xFF000000u;
}

// The one fill colour of the drawing, 0 when it has several or none.
uint32_t OnlyFill(CSketchView& view)
{
    const std::set<uint32_t> colours = kestotest::FillColours(view);
    return colours.size() == 1 ? *colours.begin() : 0u;
}

// The one stroke colour of the drawing, 0 when it has several or none.
uint32_t OnlyStroke(CSketchView& view)
{
    const std::set<uint32_t> colours = StrokeColours(view);
    return colours.size() == 1 ? *colours.begin() : 0u;
}

const Case kCases[] = {
    {"fill typed into the Color panel's hexadecimal field", [](AppWindowHarness&, Drawing&) { return true; },
     [](AppWindowHarness& h, Drawing& d) {
         auto* hex = d.color->colorPicker->FindChildAs<nubraui::controls::UI_TextEdit>("Hex");
         ASSERT_TRUE(hex);
         ASSERT_TRUE(kestotest::TypeIntoTextField(hex, "00cc33", kestotest::Ending::kReturn, h.Window()));
         h.Settle();
     },
     170, [](AppWindowHarness&, Drawing& d) { return OnlyFill(*d.view); }},
    {"stroke typed into the Color panel's hexadecimal field",
     [](AppWindowHarness& h, Drawing& d) {
         // The whole rectangle, its stroke with its fill.
         h.Key(Qt::Key_A, Qt::ControlModifier);
         const bool clicked = kestotest::ClickNode(d.color->strokeIcon.get());
         h.Settle();
         return clicked;
     },
     [](AppWindowHarness& h, Drawing& d) {
         auto* hex = d.color->colorPicker->FindChildAs<nubraui::controls::UI_TextEdit>("Hex");
         ASSERT_TRUE(hex);
         ASSERT_TRUE(kestotest::TypeIntoTextField(hex, "00cc33", kestotest::Ending::kReturn, h.Window()));
         h.Settle();
     },
     95, [](AppWindowHarness&, Drawing& d) { return OnlyStroke(*d.view); }},
    {"paint bucket",
     [](AppWindowHarness& h, Drawing&) {
         // A click on the pasteboard selects nothing and gives the stage
         // the keys.
         h.ClickStage(SPOINT{-2000, -2000});
         theColorManager.SetFillColor(false, kestotest::SolidFill(kChosen), false);
         h.Key(Qt::Key_K);
         return true;
     },
     [](AppWindowHarness& h, Drawing&) {
         h.ClickStage(kInside);
         h.Key(Qt::Key_V);
     },
     170, [](AppWindowHarness&, Drawing& d) { return OnlyFill(*d.view); }, true},
    {"ink bottle",
     [](AppWindowHarness& h, Drawing&) {
         // A click on the pasteboard selects nothing and gives the stage
         // the keys.
         h.ClickStage(SPOINT{-2000, -2000});
         theColorManager.SetStrokeColor(false, kestotest::SolidFill(kChosen), false);
         h.Key(Qt::Key_S);
         return true;
     },
     [](AppWindowHarness& h, Drawing&) {
         h.ClickStage(kInside);
         h.Key(Qt::Key_V);
     },
     159, [](AppWindowHarness&, Drawing& d) { return OnlyStroke(*d.view); }, true},
    {"text colour chosen in the Properties panel while the text is typed",
     [](AppWindowHarness& h, Drawing& d) {
         h.ClickStage(SPOINT{-2000, -2000});
         h.Key(Qt::Key_T);
         h.ClickStage(SPOINT{1000, 5000});
         h.Type(QStringLiteral("Words"));
         h.Key(Qt::Key_A, Qt::ControlModifier);
         ShowPanel(h, tarvel::PIPanel::kID, "Properties");
         h.SettleUntil([] { return TextColourSwatch() != nullptr; });
         return d.view->ActiveText() != nullptr && FirstText(*d.view) != nullptr;
     },
     [](AppWindowHarness& h, Drawing&) {
         auto* swatch = TextColourSwatch();
         ASSERT_TRUE(swatch);
         swatch->SetColor(nubraui::drawbot::ColorRGBA{0.0f, 0xCC / 255.0f, 0x33 / 255.0f, 1.0f});
         swatch->SendChangedMessage();
         h.Settle();
     },
     170,
     [](AppWindowHarness&, Drawing& d) -> uint32_t {
         CPicText* text = FirstText(*d.view);
         return text ? Opaque(text->StyleOf(0).color.all) : 0u;
     }},
    {"instance tint",
     [](AppWindowHarness& h, Drawing& d) {
         kestotest::SymbolDialogAnswer symbols(u"Box");
         h.ClickStage(kInside);
         h.Key(Qt::Key_F8);
         ShowPanel(h, tarvel::PIPanel::kID, "Properties");
         h.SettleUntil([] { return ColourEffect() != nullptr; });
         return ColourEffect() != nullptr && d.view->GetSelectedStageObjects().size() == 1;
     },
     [](AppWindowHarness& h, Drawing&) {
         tarvel::PIColorStyleModel* effect = ColourEffect();
         ASSERT_TRUE(effect);
         SRGB colour;
         colour.all = kChosen;
         effect->SetXFormMode(tarvel::PIColorStyleModel::kTint, 100, colour);
         effect->pendingEditType = tarvel::PIColorStyleModel::kEditTint;
         effect->ApplySettings(false);
         h.Settle();
     },
     51, [](AppWindowHarness& h, Drawing&) { return StageColour(h, kInside); }},
    {"layer colour in Layer Properties",
     [](AppWindowHarness&, Drawing& d) { return d.view->ActiveLayer() != nullptr; },
     [](AppWindowHarness& h, Drawing& d) {
         kestotest::ShownDialogs dialogs;
         dialogs.WhenShown([&](QDialog&) {
             auto* swatch = dialogs.Control<tarvel::KestoColorSwatchButton>("ID_LayerProperties_LayerColor");
             if (!swatch) {
                 ADD_FAILURE() << "not Layer Properties";
                 return dialogs.current->RequestCancel();
             }
             swatch->SetColor(nubraui::drawbot::ColorRGBA{0.0f, 0xCC / 255.0f, 0x33 / 255.0f, 1.0f});
             swatch->SendChangedMessage();
             dialogs.current->RequestDefault();
         });
         EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(d.view, d.view->ActiveLayer()), 1);
         h.Settle();
     },
     133, [](AppWindowHarness&, Drawing& d) { return Opaque(d.view->ActiveLayer()->GetLayerColor()); }},
};

TEST(HistoryColoursWindow, EachColouredStepNamesTheColourChosenAndItsReplayGivesItAgain)
{
    const int modeBefore = kestoprocore::KSPreferences::GetProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, 0);
    AppWindowHarness h("kesto_shell_history_tests");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Drawing d(h);
        ASSERT_TRUE(d.view && d.color && d.color->colorPicker);
        ASSERT_TRUE(c.prepare(h, d));
        const uint32_t before = c.shown(h, d);
        ASSERT_NE(before, kChosen) << "the colour is there already";

        c.choose(h, d);
        const TransactionDescriptor step = Newest(d.view);
        ASSERT_EQ(step.GetEditType(), c.editType);
        const std::string script = CString(step.GetJavascript()).ToUtf8();
        EXPECT_NE(script.find(kChosenText), std::string::npos) << script;
        EXPECT_EQ(c.shown(h, d), kChosen);

        // History with View > Arguments in Panel names it.
        ShowPanel(h, HistoryPanel::kPanelID, "History");
        HistoryPanel* panel = HistoryPanel::FindFirst();
        ASSERT_TRUE(panel && panel->GetStepList());
        HistoryItemTree* list = panel->GetStepList().get();
        panel->DoFlyoutMenuCommand(tarvel::kHistoryViewArgumentsInPanel);
        h.Settle();
        const unsigned row = static_cast<unsigned>(list->RowCount() - 1);
        const std::string shownRow = Utf8(list->RowText(row));
        EXPECT_NE(shownRow.find(kChosenText), std::string::npos) << shownRow;

        // Undone, the colour goes; the step replayed from the panel brings
        // it back, as a step of its own.
        ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
        EXPECT_EQ(c.shown(h, d), before) << "undone";
        if (c.selectAllToReplay) {
            // Selecting is a step that takes the undone one from the list:
            // its script runs as the panel's Replay runs it.
            h.ClickStage(SPOINT{-2000, -2000});
            h.Key(Qt::Key_A, Qt::ControlModifier);
            ASSERT_TRUE(CSketchView::ExecuteTransactionDescriptor(step, d.view->GetPage()));
        } else {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t base = 0;
            d.view->GetDocument()->GetUndoDescriptors(undo, redo, base);
            ASSERT_FALSE(redo.empty());
            ASSERT_EQ(redo.front().GetEditType(), c.editType) << "the step undone is the next to redo";
            list->DeselectAllRows(true);
            list->SelectRow(list->RowAt(undo.size()), true, true);
            ASSERT_TRUE(panel->GetReplayButton()->IsEnabled());
            panel->GetReplayButton()->Click();
        }
        h.Settle();
        EXPECT_EQ(c.shown(h, d), kChosen) << "replayed";
    }
    h.Close();
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, modeBefore);
}

} // namespace historycolours
