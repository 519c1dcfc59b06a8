// The timeline's Layer Properties dialog over a stage: one layer's values
// shown and applied as one undoable step, Cancel changing nothing, several
// layers with their mixed values left alone and a chosen type given only
// to the layers that can take it; the colour swatch; the dialogs the
// timeline reaches through the interface they register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SketchView/tests/SketchViewFixture.h"
#include "DialogTestSupport.h"
#include "Alerts/Alerts.h"
#include "Dialogs/LayerPropertiesIlskDialog.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "Timeline/TimelineDialogHost.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace {

using namespace nubraui::controls;
using namespace sketchviewtest;
using tarvel::KestoColorSwatchButton;
using tarvel::model::LayerPropertiesDialogModel;

// A swatch colour as 0xRRGGBB.
uint32_t Rgb(const KestoColorSwatchButton& swatch)
{
    const nubraui::drawbot::ColorRGBA& c = swatch.GetColor();
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    return byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

template <class T> T* Control(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

UI_RadioButton* TypeButton(UI_Dialog& window, int type)
{
    static const char* const names[] = {"ID_LayerProperties_LayerNormal", "ID_LayerProperties_LayerGuide",
                                        "ID_LayerProperties_LayerGuided", "ID_LayerProperties_LayerMask",
                                        "ID_LayerProperties_LayerMasked", "ID_LayerProperties_LayerFolder"};
    return Control<UI_RadioButton>(window, names[type]);
}

// The six type buttons as text: per button "s" selected, "e" enabled,
// "h" hidden, "-" otherwise, in type order.
std::string TypeButtons(UI_Dialog& window)
{
    std::string text;
    for (int type = 0; type < 6; ++type) {
        UI_RadioButton* button = TypeButton(window, type);
        if (!button)
            return "missing";
        if (!text.empty())
            text += ' ';
        text += button->GetValue() == 1 ? 's' : '-';
        text += button->IsEnabled() ? 'e' : '-';
        text += button->IsVisible() ? '-' : 'h';
    }
    return text;
}

// A stage of three layers in the page's order A, B, C (C the top one).
struct LayerStage {
    StageDocument d;
    CPicLayer* a = d.AddLayer({3}, u"A");
    CPicLayer* b = d.AddLayer({3}, u"B");
    CPicLayer* c = d.AddLayer({3}, u"C");
    TestSketchView view;
    LayerStage()
    {
        a->SetCurrent();
        view.SetPage(&d.scene);
    }
};

TEST(LayerPropertiesDialog, OneLayersValuesAreShownAndOKAppliesThemAsOneStep)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    LayerStage s;
    s.b->SetLayerColor(0xFF4F80FF);
    s.b->SetLocked(true, false);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* name = Control<UI_TextEdit>(window, "ID_LayerProperties_Name");
        auto* colour = Control<KestoColorSwatchButton>(window, "ID_LayerProperties_LayerColor");
        auto* visible = Control<UI_Checkbox>(window, "ID_LayerProperties_Visible");
        auto* locked = Control<UI_Checkbox>(window, "ID_LayerProperties_Locked");
        auto* outline = Control<UI_Checkbox>(window, "ID_LayerProperties_Viewasoutlines");
        auto* type = TypeButton(window, CPicLayer::normalLayerIndex);
        auto* height = Control<UI_Popup>(window, "ID_LayerProperties_LayerHeight");
        ASSERT_TRUE(name && colour && visible && locked && outline && type && height);
        EXPECT_EQ(name->GetText(), u"B");
        EXPECT_TRUE(name->IsEnabled());
        EXPECT_EQ(Rgb(*colour), 0x4F80FFu);
        EXPECT_FALSE(colour->IsValueUnknown());
        EXPECT_EQ(visible->GetValue(), 1);
        EXPECT_EQ(locked->GetValue(), 1);
        EXPECT_EQ(outline->GetValue(), 0);
        EXPECT_EQ(type->GetValue(), 1);
        EXPECT_EQ(height->GetValue(), 0);
        name->UI_UserEditedText(u"Background");
        // A colour taken from the swatch's popup.
        colour->SetColor(nubraui::drawbot::ColorRGBA{0.0f, 1.0f, 0.0f, 1.0f});
        colour->SendChangedMessage();
        visible->Toggle();
        locked->Toggle();
        outline->Toggle();
        TypeButton(window, CPicLayer::guideLayerIndex)->UI_UserChangedValue(1);
        EXPECT_EQ(type->GetValue(), 0) << "one type button at a time";
        height->UI_UserChose(1);
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(&s.view, s.b), 1);
    EXPECT_EQ(run.Runs(), 1);
    EXPECT_EQ(s.b->GetName().ToUtf8(), "Background");
    EXPECT_EQ(s.b->GetLayerColor(), 0xFF00FF00u);
    EXPECT_TRUE(s.b->IsHidden());
    EXPECT_FALSE(s.b->IsLayerLocked());
    EXPECT_NE(s.b->OutlineViewMode(), 0);
    EXPECT_TRUE(s.b->IsGuide());
    EXPECT_EQ(s.b->GetHeightMultiplier(), 2);
    // One step takes all of it back.
    s.view.HandleEditUndo();
    EXPECT_EQ(s.b->GetName().ToUtf8(), "B");
    EXPECT_EQ(s.b->GetLayerColor(), 0xFF4F80FFu);
    EXPECT_FALSE(s.b->IsHidden());
    EXPECT_TRUE(s.b->IsLayerLocked());
    EXPECT_EQ(s.b->OutlineViewMode(), 0);
    EXPECT_FALSE(s.b->IsGuide());
    EXPECT_EQ(s.b->GetHeightMultiplier(), 1);
}

TEST(LayerPropertiesDialog, CancelOrNoLayerChangesNothing)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    LayerStage s;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        Control<UI_TextEdit>(window, "ID_LayerProperties_Name")->UI_UserEditedText(u"Other");
        Control<UI_Checkbox>(window, "ID_LayerProperties_Visible")->Toggle();
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(&s.view, s.a), 2);
    EXPECT_EQ(s.a->GetName().ToUtf8(), "A");
    EXPECT_FALSE(s.a->IsHidden());
    EXPECT_EQ(run.Runs(), 1);
    EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(&s.view, nullptr), 2);
    EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(nullptr, s.a), 2);
    EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(&s.view, std::vector<CPicLayer*>{}), 2);
    EXPECT_EQ(run.Runs(), 1) << "nothing shown without a view or a layer";
}

// Several layers: what differs shows mixed, the name cannot be edited; OK
// sets only what was changed or was common, and a chosen masked type goes
// only to the layer whose next layer is a mask.
TEST(LayerPropertiesDialog, SeveralLayersKeepTheirMixedValuesAndTakeATypeOnlyWhereItFits)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    LayerStage s;
    s.c->SetLayerUIType(CPicLayer::maskLayerIndex, false);
    ASSERT_TRUE(s.c->IsClipper());
    s.a->SetLocked(true, false);
    s.a->SetLayerColor(0xFF112233);
    s.b->SetLayerColor(0xFF445566);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* name = Control<UI_TextEdit>(window, "ID_LayerProperties_Name");
        auto* locked = Control<UI_Checkbox>(window, "ID_LayerProperties_Locked");
        auto* visible = Control<UI_Checkbox>(window, "ID_LayerProperties_Visible");
        auto* colour = Control<KestoColorSwatchButton>(window, "ID_LayerProperties_LayerColor");
        auto* type = TypeButton(window, CPicLayer::normalLayerIndex);
        ASSERT_TRUE(name && locked && visible && colour && type);
        EXPECT_FALSE(name->IsEnabled());
        EXPECT_TRUE(locked->IsValueUnknown()) << "A is locked, B is not";
        EXPECT_EQ(visible->GetValue(), 1);
        EXPECT_TRUE(colour->IsValueUnknown()) << "the colours differ";
        EXPECT_EQ(type->GetValue(), 1) << "both are normal";
        visible->Toggle();
        TypeButton(window, CPicLayer::maskedLayerIndex)->UI_UserChangedValue(1);
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(&s.view, std::vector<CPicLayer*>{s.a, s.b}), 1);
    EXPECT_TRUE(s.a->IsHidden());
    EXPECT_TRUE(s.b->IsHidden());
    EXPECT_TRUE(s.a->IsLayerLocked()) << "the mixed lock is left alone";
    EXPECT_FALSE(s.b->IsLayerLocked());
    EXPECT_EQ(s.a->GetLayerColor(), 0xFF112233u);
    EXPECT_EQ(s.b->GetLayerColor(), 0xFF445566u);
    EXPECT_FALSE(s.a->IsAttachedToMask()) << "A's next layer is B, no mask";
    EXPECT_TRUE(s.b->IsAttachedToMask()) << "B's next layer is the mask C";
    EXPECT_EQ(s.a->GetName().ToUtf8(), "A");
    s.view.HandleEditUndo();
    EXPECT_FALSE(s.a->IsHidden());
    EXPECT_FALSE(s.b->IsHidden());
    EXPECT_FALSE(s.b->IsAttachedToMask());
}

// An object that holds 3D content (a 3D-rotated instance, say).
struct ThreeDShape : CPicShape {
    bool Has3DInside(bool, bool) override { return true; }
};

// Which type buttons one layer's dialog offers, by the layer's type and
// the layer above it; several layers are offered every type.
TEST(LayerPropertiesDialog, TheTypeButtonsOfferWhatTheLayerCanBecome)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char* what;
        int above;       // the type of C, above B; -1 leaves it normal
        int own;         // B's type
        bool threeD;     // B holds 3D content
        const char* buttons;
    };
    const Case cases[] = {
        // Guided is possible but its button hidden: the single form cannot
        // make a layer guided.
        {"normal under a guide", CPicLayer::guideLayerIndex, CPicLayer::normalLayerIndex, false,
         "se- -e- -eh -e- --- -e-"},
        {"normal under a mask", CPicLayer::maskLayerIndex, CPicLayer::normalLayerIndex, false,
         "se- -e- --h -e- -e- -e-"},
        {"normal under a normal layer", -1, CPicLayer::normalLayerIndex, false, "se- -e- --h -e- --- -e-"},
        {"a guide", -1, CPicLayer::guideLayerIndex, false, "-e- se- --h --- --- ---"},
        {"a folder", -1, CPicLayer::folderLayerIndex, false, "-e- --- --h --- --- se-"},
        {"a mask holding 3D", -1, CPicLayer::maskLayerIndex, true, "-e- --- --h s-- --- ---"},
        {"normal holding 3D", -1, CPicLayer::normalLayerIndex, true, "se- -e- --h --- --- -e-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerStage s;
        if (c.above >= 0)
            s.c->SetLayerUIType(c.above, false);
        s.b->SetLayerUIType(c.own, false);
        ASSERT_EQ(s.b->GetLayerUIType(), c.own);
        if (c.threeD)
            s.b->FindFrame(0)->AddChild(new ThreeDShape);
        std::string shown;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            shown = TypeButtons(window);
            window.RequestCancel();
        });
        EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(&s.view, s.b), 2);
        EXPECT_EQ(shown, c.buttons);
    }

    // Several layers of different types: none selected, all offered; OK
    // without a choice keeps each layer's type.
    LayerStage s;
    s.b->SetLayerUIType(CPicLayer::guideLayerIndex, false);
    std::string shown;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        shown = TypeButtons(window);
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(&s.view, std::vector<CPicLayer*>{s.a, s.b}), 1);
    EXPECT_EQ(shown, "-e- -e- -e- -e- -e- -e-");
    EXPECT_EQ(s.a->GetLayerUIType(), CPicLayer::normalLayerIndex);
    EXPECT_EQ(s.b->GetLayerUIType(), CPicLayer::guideLayerIndex);
}

// A name is at most 60 characters: the 61st is not taken.
TEST(LayerPropertiesDialog, ANameTakesNoSixtyFirstCharacter)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    LayerStage s;
    const std::u16string sixty(60, u'n');
    std::u16string shown;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* name = Control<UI_TextEdit>(window, "ID_LayerProperties_Name");
        ASSERT_TRUE(name);
        name->UI_UserEditedText(sixty);
        name->UI_UserEditedText(sixty + u"x");
        shown = name->GetText();
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoLayerPropertiesDialog(&s.view, s.a), 1);
    EXPECT_EQ(shown, sixty);
    EXPECT_EQ(s.a->GetName().ToUtf8(), std::string(60, 'n'));
}

// The application registers the dialogs the timeline opens: the layer
// properties, Paste Motion Special and the preset name (a name that is no
// file name keeps the dialog open).
TEST(LayerPropertiesDialog, TheTimelineReachesTheseDialogs)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    namespace td = tarvel::dialogs;
    td::TimelineDialogHost* saved = td::GetTimelineDialogHost();
    td::SetTimelineDialogHost(nullptr);
    td::InstallTimelineDialogs();
    td::TimelineDialogHost* host = td::GetTimelineDialogHost();
    ASSERT_NE(host, nullptr);

    LayerStage s;
    std::vector<std::string> shown;
    int typed = 0;
    int refusals = 0;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        if (auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "ID_LayerProperties_Name"))) {
            shown.push_back(CString(name->GetText()).ToUtf8());
            window.RequestCancel();
            return;
        }
        if (FindViewByID(window, "ID_PASTEPROPSSKEW")) {
            shown.push_back("paste special");
            window.RequestCancel();
            return;
        }
        if (dynamic_cast<tarvel::alerts::UI_MessageBox*>(&window)) {
            // The refusal.
            ++refusals;
            window.RequestDefault();
            return;
        }
        auto* field = Control<UI_TextEdit>(window, "UI_INPUT_TEXT");
        ASSERT_TRUE(field);
        // A name with a separator is refused and the dialog stays; then a
        // good one closes it.
        field->UI_UserEditedText(u"bad/name");
        window.RequestDefault();
        ++typed;
        EXPECT_FALSE(window.IsClosed()) << "refused";
        field->UI_UserEditedText(u"Bounce");
        window.RequestDefault();
    });
    host->LayerProperties(&s.view, s.c);
    host->LayerProperties(&s.view, std::vector<CPicLayer*>{s.a, s.b});
    uint32_t mask = 0xFFFFFFFFu;
    EXPECT_EQ(host->PasteMotionPropsSpecial(false, false, mask), 2);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(shown, (std::vector<std::string>{"C", "", "paste special"}));
    EXPECT_EQ(host->PresetName(CString()).ToUtf8(), "Bounce");
    EXPECT_EQ(typed, 1);
    EXPECT_EQ(refusals, 1);
    td::SetTimelineDialogHost(saved);
}

} // namespace
