// The colour effect, display and 3D sections without a window: the colour
// maths, mixed states and step descriptors of the colour model, its live
// changes (one step per gesture, none for a cancelled one), the blend and
// bitmap edits with their player gates, and the 3D position, angle and
// vanishing point edits with their preview and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "History/EditType.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPISymbolEffects.h"
#include "nubraui/controls/Slider.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

using namespace tarvel;

// A view with no window behind it: the frame selection is a plain list that a test fills itself,
// and the screen rectangle is fixed. SRECT takes left, right, top, bottom, so this one is 800 wide
// and 600 high.
class FxView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// A copy of one undo step's type and descriptor, so a test can read the script arguments without
// holding on to the transaction.
struct FxStep {
    int editType;
    TransactionDescriptor descriptor;
};

// Wires a document, a view and a manager to the three models by hand. The colour and display
// models are refreshed by Select, while the 3D model is refreshed through its controller in the
// tests that use it. Most tests count the steps before an edit and compare afterwards, so setup
// that adds steps has to come before that count.
struct FxFixture : ::testing::Test {
    FxFixture()
    {
        d.doc.SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        // The manager is given no window, so the view and document that the models ask it for are
        // filled in directly.
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        page = d.AddSymbol(1, {1});
        colour.SetManager(&manager);
        display.SetManager(&manager);
        threeD.SetManager(&manager);
    }

    // Places an instance of the shared symbol on the scene. Kind 2 is a movie clip and 0 a
    // graphic; the default is the clip because it takes the colour, display and 3D settings alike.
    CPicSymbol* Place(int kind = 2)
    {
        CPicSymbol* s = d.Place(page);
        s->SetBehavior(kind);
        return s;
    }
    // Replaces the selection in both places that hold it, the objects' own flags and the manager's
    // list, then has the models read it. Changing an instance directly after this leaves the
    // models with the old values until Select or UpdateModel runs again. An empty list deselects
    // everything.
    void Select(const std::vector<CPicSymbol*>& instances)
    {
        // The walk covers the children of the scene's keyframe, so instances left selected by an
        // earlier call lose their flag even when they are not in the new list.
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            o->SetSelected(false);
        manager.GetSelection().objects.clear();
        for (CPicSymbol* s : instances) {
            s->SetSelected(true);
            manager.GetSelection().objects.push_back(s);
        }
        // The 3D model is not refreshed here; a 3D test calls UpdateInspector on its controller
        // after changing the selection.
        colour.UpdateModel();
        display.UpdateModel();
    }
    // The visible undo steps, newest first.
    std::vector<FxStep> Steps() const
    {
        // Follows the undo chain from the current step through m_older, which gives the
        // newest-first order that lets tests take front() as the step just made.
        std::vector<FxStep> steps;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older) {
            // A type that has no entry in the table is kept: only a known type flagged as phantom
            // is skipped, so an unregistered edit still shows up in the counts.
            const EditTypeInfo* info = FindEditTypeInfo(u->m_descriptor.GetEditType());
            if (info && (info->typeFlags & kEditFlagPhantom))
                continue;
            steps.push_back({u->m_descriptor.GetEditType(), u->m_descriptor});
        }
        return steps;
    }
    // Returns the instance's live effect, not a copy. A reference taken before an edit shows the
    // values after it, so a test that compares before with after has to copy the effect first.
    static const ColorTransformExtended& Effect(CPicSymbol* s) { return s->GetColorEffect(); }

    // The document is declared first and so destroyed last, after the view, the manager and the
    // models that point into it. Keep that order when adding members.
    symboltest::SymbolDocument d;
    FxView view;
    PIManager manager{nullptr};
    CDocumentPage* page;
    PIColorStyleModel colour;
    PICompositionModel display;
    PI3DModel threeD;
};

// ---------------------------------------------------------------------------
// Colour effect

TEST(PIColorStyleModelPrefs, ANewModelStartsFromTheColorsDefaults)
{
    PIColorStyleModel model;
    EXPECT_EQ(model.tintPercent, 50);
    EXPECT_EQ(model.tintColor.all, 0xFFFFFFFFu);
    EXPECT_EQ(model.alphaPercent, 100);
    EXPECT_EQ(model.brightnessPercent, 0);
    EXPECT_EQ(model.colorMode, PIColorStyleModel::kNone);
    // Type 1 and property -1 are the resting values, meaning that no edit is waiting. The models
    // return to them after a kind has been chosen, which the step descriptor test checks.
    EXPECT_EQ(model.pendingEditType, 1);
    EXPECT_EQ(model.pendingPropID, -1);
    EXPECT_TRUE(model.layoutChanged);
}

// The result is value * from / to, rounded. From 256 to 100 turns a percent into a multiplier: 33
// gives 84.48, stored as 84. The other way round 84 gives 32.8, shown as 33, so a percent survives
// being stored and read back.
TEST(PIColorStyleMaths, PercentsBecomeMultipliersRoundedHalfAwayFromZeroIn64Bits)
{
    struct Case {
        int value, from, to, expected;
    } cases[] = {
        {50, 256, 100, 128},  {33, 256, 100, 84},   {-50, 256, 100, -128}, {100, 256, 100, 256},
        {128, 100, 256, 50},  {84, 100, 256, 33},   {255, 100, 256, 100},  {-128, 100, 256, -50},
        {0, 256, 100, 0},     {20000000, 256, 100, 51200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CPicSymbol::CalcXFormVal(c.value, c.from, c.to), c.expected);
    }
}

// Brightness and tint scale red, green and blue alike and then add to them. Brightness 33 keeps
// 256 - 84 = 172 and adds 84; a negative brightness lowers the multiplier and adds nothing. Tint
// 50 with red keeps 128 and adds 255 * 50 / 100 = 127.5, rounded to 128, to red alone. Alpha
// leaves the colour terms at 256 and 0 and changes its own multiplier.
TEST_F(FxFixture, EachKindWritesItsTermsWithValuesHeldToTheKindsRange)
{
    // Terms: red multiplier and red, green, blue additions; alpha
    // multiplier.
    struct Case {
        const char* what;
        int kind;
        int value;
        uint32_t tint;
        int ra, rb, gb, bb, aa;
        // The percent kept with the effect is the held one: brightness 150 is stored as 100 and
        // alpha -5 as 0, so the panel never reads back a value outside the kind's range.
        int storedValue;
    } cases[] = {
        {"brightness -100", 1, -100, 0, 0, 0, 0, 0, 256, -100},
        {"brightness 100", 1, 100, 0, 0, 255, 255, 255, 256, 100},
        {"brightness 50", 1, 50, 0, 128, 128, 128, 128, 256, 50},
        {"brightness 33", 1, 33, 0, 172, 84, 84, 84, 256, 33},
        {"brightness 150 held", 1, 150, 0, 0, 255, 255, 255, 256, 100},
        {"tint 50 red", 2, 50, 0xFFFF0000, 128, 128, 0, 0, 256, 50},
        {"tint 0", 2, 0, 0xFF00FF00, 256, 0, 0, 0, 256, 0},
        {"tint 100 white", 2, 100, 0xFFFFFFFF, 0, 255, 255, 255, 256, 100},
        {"tint 120 held", 2, 120, 0xFFFFFFFF, 0, 255, 255, 255, 256, 100},
        {"alpha 0", 4, 0, 0, 256, 0, 0, 0, 0, 0},
        {"alpha 100", 4, 100, 0, 256, 0, 0, 0, 256, 100},
        {"alpha -5 held", 4, -5, 0, 256, 0, 0, 0, 0, 0},
    };
    CPicSymbol* clip = Place();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selecting again reloads the model from the clip, which the previous round left without
        // an effect, so no value carries over from one case to the next.
        Select({clip});
        switch (c.kind) {
        case 1:
            colour.brightnessPercent = static_cast<int16_t>(c.value);
            break;
        case 2:
            colour.tintPercent = static_cast<int16_t>(c.value);
            // The model holds the tint both as a packed colour and as three separate channels.
            // Both are set, so they agree when the effect is written.
            colour.tintColor.all = c.tint;
            colour.tintRed = colour.tintColor.rgb.red;
            colour.tintGreen = colour.tintColor.rgb.green;
            colour.tintBlue = colour.tintColor.rgb.blue;
            break;
        default:
            colour.alphaPercent = static_cast<int16_t>(c.value);
            break;
        }
        // Choosing the kind is what writes the model's current values to the selection; the
        // assignments above change the model alone.
        colour.OnColorEffectChanged(c.kind);
        const ColorTransformExtended& e = Effect(clip);
        EXPECT_EQ(e.m_kind, c.kind);
        EXPECT_EQ(e.ra, c.ra);
        // Green is compared with the red multiplier because brightness, tint and alpha scale the
        // colour channels equally.
        EXPECT_EQ(e.ga, c.ra);
        EXPECT_EQ(e.rb, c.rb);
        EXPECT_EQ(e.gb, c.gb);
        EXPECT_EQ(e.bb, c.bb);
        EXPECT_EQ(e.aa, c.aa);
        EXPECT_EQ(e.m_percent, c.storedValue);
        // Kind 0 takes the effect off again, so the next case is applied to a clip with no effect.
        colour.OnColorEffectChanged(0);
    }
}

// Advanced percents may be negative and become multipliers: 33 is stored as 84 and -50 as -128.
// Amounts are stored as they are, held to -255 through 255, so 300 becomes 255 and -400 becomes
// -255. Selecting the clip again turns 84 back into 33 and -128 back into -50.
TEST_F(FxFixture, AdvancedTermsRoundTripAndOutOfRangeValuesAreHeld)
{
    CPicSymbol* clip = Place();
    Select({clip});
    colour.advRedPercent = 33;
    colour.advGreenPercent = -50;
    colour.advBluePercent = 100;
    colour.advAlphaPercent = 100;
    colour.advRedAmount = 300;
    colour.advBlueAmount = -400;
    colour.OnColorEffectChanged(PIColorStyleModel::kAdvanced);
    const ColorTransformExtended& e = Effect(clip);
    EXPECT_EQ(e.m_kind, 3);
    EXPECT_EQ(e.ra, 84);
    EXPECT_EQ(e.ga, -128);
    EXPECT_EQ(e.rb, 255);
    EXPECT_EQ(e.bb, -255);
    // Without this second selection the checks below would see the numbers typed into the model
    // rather than those read back from the clip; the amount would still be 300.
    Select({clip});
    EXPECT_EQ(colour.colorMode, PIColorStyleModel::kAdvanced);
    EXPECT_EQ(colour.advRedPercent, 33);
    EXPECT_EQ(colour.advGreenPercent, -50);
    EXPECT_EQ(colour.advRedAmount, 255);
}

// One instance is tinted and the other brightened, so there is no kind the two share. While
// mixedMode is set, applying must leave both effects alone, since writing the model's kind would
// wipe out at least one of them. Choosing a kind resolves the mix and writes it to both.
TEST_F(FxFixture, DifferentKindsAreMixedAndWriteNothingUntilAKindIsChosen)
{
    CPicSymbol* a = Place();
    CPicSymbol* b = Place();
    a->SetColorEffectTint(50, SRGB{{0, 0, 255, 255}}, 0);
    b->SetColorEffectBrightness(40, 0);
    Select({a, b});
    EXPECT_TRUE(colour.mixedMode);
    const size_t before = Steps().size();
    // An alpha edit is marked as waiting, so the apply that follows has something to do and it is
    // the mixed kind that stops it.
    colour.pendingEditType = PIColorStyleModel::kEditAlpha;
    colour.ApplySettings(false);
    EXPECT_EQ(Effect(a).m_kind, 2) << "a mixed kind writes nothing";
    EXPECT_EQ(Effect(b).m_kind, 1);
    colour.alphaPercent = 30;
    colour.OnColorEffectChanged(PIColorStyleModel::kAlpha);
    EXPECT_EQ(Effect(a).m_kind, 4);
    EXPECT_EQ(Effect(b).m_kind, 4);
    // 30 * 256 / 100 is 76.8, rounded to 77.
    EXPECT_EQ(Effect(b).aa, 77);
    // The mixed apply and the choice: the choice is the one new step.
    const std::vector<FxStep> steps = Steps();
    ASSERT_GE(steps.size(), before + 1);
    EXPECT_EQ(steps.front().editType, PIColorStyleModel::kEditAlpha);
    // Starts at a value the edit can't produce, so an argument that was not filled in fails the
    // comparison.
    int32_t percent = -1;
    steps.front().descriptor.GetArguments(1, &percent);
    EXPECT_EQ(percent, 30);
}

// Shows the two ways a mixed term is treated. ApplySettings(false) writes the terms the objects
// share and skips those flagged as mixed, so an edit of green doesn't level out red. A live change
// of red writes one red to all three.
TEST_F(FxFixture, AMixedAdvancedTermKeepsEachObjectsOwnUnlessALiveChangeWritesIt)
{
    CPicSymbol* objects[3] = {Place(), Place(), Place()};
    // The third red differs and green is the same for all, so after the selection the red percent
    // is mixed and the green one is not.
    const int red[3] = {256, 256, 128};
    for (int i = 0; i < 3; ++i) {
        ColorTransformExtended e;
        e.ra = static_cast<int16_t>(red[i]);
        e.ga = 200;
        e.CalcFlags();
        e.m_kind = 3;
        objects[i]->SetColorEffect(e);
    }
    Select({objects[0], objects[1], objects[2]});
    EXPECT_TRUE(colour.mixedAdvRedPercent);
    EXPECT_FALSE(colour.mixedAdvGreenPercent);
    colour.advGreenPercent = 60;
    colour.ApplySettings(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(objects[i]->GetColorEffect().ra, red[i]) << i;
        // The new green percent of 60 gives 153.6, stored as 154, on all three objects, while the
        // reds stay 256, 256 and 128.
        EXPECT_EQ(objects[i]->GetColorEffect().ga, 154) << i;
    }
    // A live change clears the mixed flags first: the model's value for all.
    colour.pendingEditType = PIColorStyleModel::kEditAdvancedPercent;
    colour.pendingAdvancedPropID = PIColorStyleModel::kPropRedPercent;
    colour.advRedPercent = 10;
    // The first live call opens the gesture by itself, with no separate begin, and EndLiveDrag
    // closes it and keeps the result. Red 10 becomes 25.6, stored as 26.
    colour.DoLiveDrag(0);
    colour.EndLiveDrag();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(objects[i]->GetColorEffect().ra, 26) << i;
    for (CPicSymbol* s : objects)
        EXPECT_TRUE(s->IsSelected()) << "the live change gives the selection back";
    EXPECT_FALSE(d.scene.GetTransactionDepth());
}

// Alpha, brightness and tint have step types of their own. Advanced and none share type 58, so
// their step must carry the property name and the chosen value to tell them apart. None comes
// right after advanced, so there is a kind for it to take off.
TEST_F(FxFixture, ChoosingAKindIsDescribedByItsStepAndScriptArguments)
{
    struct Case {
        int kind;
        int editType;
        const char16_t* name;
    } cases[] = {
        {PIColorStyleModel::kAdvanced, 58, u"advanced"},
        {PIColorStyleModel::kNone, 58, u"none"},
        {PIColorStyleModel::kAlpha, 49, nullptr},
        {PIColorStyleModel::kBrightness, 50, nullptr},
        {PIColorStyleModel::kTint, 51, nullptr},
    };
    CPicSymbol* clip = Place();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Select({clip});
        const size_t before = Steps().size();
        colour.OnColorEffectChanged(c.kind);
        const std::vector<FxStep> steps = Steps();
        ASSERT_EQ(steps.size(), before + 1);
        EXPECT_EQ(steps.front().editType, c.editType);
        if (c.name) {
            CString property, value;
            steps.front().descriptor.GetArguments(2, &property, &value);
            EXPECT_EQ(property.Str(), u"colorMode");
            EXPECT_EQ(value.Str(), c.name);
        }
        // A finished choice must put the waiting edit back to rest, or the next apply would be
        // recorded under this choice's type and property.
        EXPECT_EQ(colour.pendingEditType, 1);
        EXPECT_EQ(colour.pendingPropID, -1);
    }
}

// The colour section built from controls made in code.
struct FxColorSectionFixture : FxFixture {
    // Controls are made and assigned before ConnectControls, which needs them to be there, and the
    // controller exists only once CreateController has run. The model is set last, when the
    // controller has its controls.
    FxColorSectionFixture()
    {
        section = PISection::Make<PIColorStyleSection>();
        section->modePopup = std::make_shared<UI_Popup_Kesto>();
        // The items stand in the order of the kinds' numbers, so an item's position is the kind
        // itself. The tests depend on this when they pass a kind such as kTint to UI_UserChose.
        for (const char16_t* item : {u"None", u"Brightness", u"Tint", u"Advanced", u"Alpha"})
            section->modePopup->AddItem(item);
        // Ranges in the order of the controller's rows: percents first, one of them running from
        // -100 since brightness is signed, then the three tint channels from 0 to 255.
        const double ranges[6][2] = {{0, 100}, {-100, 100}, {0, 100}, {0, 255}, {0, 255}, {0, 255}};
        for (int row = 0; row < PIColorStyleController::kRowCount; ++row) {
            section->sliders[row] = std::make_shared<nubraui::controls::UI_Slider>();
            section->sliders[row]->SetRange(ranges[row][0], ranges[row][1]);
            section->values[row] = std::make_shared<UI_NumberEdit_Kesto>();
            section->labels[row] = std::make_shared<nubraui::controls::UI_StaticText>();
        }
        for (int cell = 0; cell < 8; ++cell) {
            section->advanced[cell] = std::make_shared<UI_HotTextNumber_Kesto>();
            section->advancedLabels[cell] = std::make_shared<nubraui::controls::UI_StaticText>();
        }
        section->swatch = std::make_shared<KestoColorSwatchButton>(KestoColorSwatchButton::kSwatchSolidsOnly);
        section->percentLabel = std::make_shared<nubraui::controls::UI_StaticText>();
        section->CreateController();
        section->ConnectControls();
        controller = static_cast<PIColorStyleController*>(section->GetController());
        controller->SetModel(&colour);
    }
    // Goes through Select first, because the controller fills the controls from the model and
    // would otherwise show the previous selection.
    void Show(const std::vector<CPicSymbol*>& instances)
    {
        Select(instances);
        controller->UpdateInspector();
    }
    // A slider drag over the values, then its end (or Escape).
    void Drag(int row, const std::vector<double>& values, bool cancel = false)
    {
        nubraui::controls::UI_Slider& s = *section->sliders[row];
        // The phases are 0 for begin, 1 for each value on the way, 2 for the end and 3 for cancel.
        // Setting the slider's value doesn't reach the controller here, so each phase is reported
        // by hand.
        controller->SliderControlChanged(static_cast<PIColorStyleController::Row>(row), 0);
        for (double v : values) {
            s.SetSliderValue(v);
            controller->SliderControlChanged(static_cast<PIColorStyleController::Row>(row), 1);
        }
        controller->SliderControlChanged(static_cast<PIColorStyleController::Row>(row), cancel ? 3 : 2);
    }

    std::shared_ptr<PIColorStyleSection> section;
    PIColorStyleController* controller = nullptr;
};

// Checks the controls for each kind after a choice in the popup. Tint shows its percent row, the
// channel rows and the swatch; advanced shows its own cells instead; none hides all the rows. With
// two different kinds there is no set of controls that fits both, so the popup is unknown and the
// shown kind is -1.
TEST_F(FxColorSectionFixture, EachKindShowsItsControlsAndAMixedKindOnlyThePopup)
{
    CPicSymbol* a = Place();
    CPicSymbol* b = Place();
    Show({a});
    section->modePopup->UI_UserChose(PIColorStyleModel::kTint);
    EXPECT_TRUE(section->sliders[PIColorStyleController::kRowTint]->IsVisible());
    EXPECT_TRUE(section->sliders[PIColorStyleController::kRowRed]->IsVisible());
    EXPECT_TRUE(section->swatch->IsVisible());
    EXPECT_TRUE(section->percentLabel->IsVisible());
    EXPECT_FALSE(section->advanced[0]->IsVisible());
    section->modePopup->UI_UserChose(PIColorStyleModel::kAdvanced);
    EXPECT_TRUE(section->advanced[7]->IsVisible());
    EXPECT_FALSE(section->sliders[PIColorStyleController::kRowTint]->IsVisible());
    EXPECT_FALSE(section->percentLabel->IsVisible());
    section->modePopup->UI_UserChose(PIColorStyleModel::kNone);
    for (int row = 0; row < PIColorStyleController::kRowCount; ++row)
        EXPECT_FALSE(section->sliders[row]->IsVisible()) << row;
    // The effects are set on the instances directly, behind the model's back, so Show has to
    // follow before the section can notice that the kinds differ.
    b->SetColorEffectAlpha(40, 0);
    a->SetColorEffectBrightness(10, 0);
    Show({a, b});
    EXPECT_TRUE(section->modePopup->IsValueUnknown());
    EXPECT_EQ(controller->GetShownKind(), -1);
    EXPECT_FALSE(section->sliders[PIColorStyleController::kRowAlpha]->IsVisible());
    // Any choice from the mixed popup applies, to both.
    section->modePopup->UI_UserChose(PIColorStyleModel::kBrightness);
    EXPECT_EQ(Effect(a).m_kind, 1);
    EXPECT_EQ(Effect(b).m_kind, 1);
}

// Follows one clip through a drag, a cancelled drag and a typed value. The step count shows that
// the values on the way are folded into one step, and the transaction depth that neither ending
// leaves a transaction open.
TEST_F(FxColorSectionFixture, ASliderDragIsOneStepCarryingTheFinalValueAndEscapeLeavesNone)
{
    CPicSymbol* clip = Place();
    Show({clip});
    section->modePopup->UI_UserChose(PIColorStyleModel::kAlpha);
    const size_t before = Steps().size();
    // The fractional values show truncation: 37.9 ends as 37, where rounding would give 38. The
    // three earlier values must leave no trace in the step.
    Drag(PIColorStyleController::kRowAlpha, {90, 70.9, 50, 37.9});
    EXPECT_EQ(Effect(clip).m_percent, 37) << "truncated toward zero";
    std::vector<FxStep> steps = Steps();
    ASSERT_EQ(steps.size(), before + 1);
    EXPECT_EQ(steps.front().editType, PIColorStyleModel::kEditAlpha);
    int32_t percent = -1;
    steps.front().descriptor.GetArguments(1, &percent);
    EXPECT_EQ(percent, 37);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
    EXPECT_TRUE(clip->IsSelected());

    // Escape mid-drag: the clip goes back and no step or transaction stays.
    Show({clip});
    Drag(PIColorStyleController::kRowAlpha, {80, 20}, true);
    EXPECT_EQ(Effect(clip).m_percent, 37);
    // The multiplier is checked along with the percent, so both halves of the effect are known to
    // be back: 37 * 256 / 100 is 94.72, stored as 95.
    EXPECT_EQ(Effect(clip).aa, 95);
    EXPECT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
    EXPECT_FALSE(colour.IsLiveDragActive());
    EXPECT_TRUE(clip->IsSelected());

    // A typed value is a step of its own; -12.7 is stored -12.
    section->modePopup->UI_UserChose(PIColorStyleModel::kBrightness);
    // Typing changes the text alone; the value is applied by the commit. Truncation goes toward
    // zero for negative numbers too, so -12.7 becomes -12 and not -13.
    section->values[PIColorStyleController::kRowBrightness]->UI_UserEditedText(u"-12.7");
    section->values[PIColorStyleController::kRowBrightness]->UI_UserCommitted();
    EXPECT_EQ(Effect(clip).m_kind, 1);
    EXPECT_EQ(Effect(clip).m_percent, -12);
    EXPECT_EQ(Steps().front().editType, PIColorStyleModel::kEditBrightness);
}

// The clip starts with a 50 percent red tint. Live colours are written to it while the popup is
// open, so giving up has to bring back the whole effect, not just the colour. A colour chosen for
// good afterwards is recorded as usual.
TEST_F(FxColorSectionFixture, ATintPopupClosedOnItsFirstColourLeavesNoStepAndTheColoursAsBefore)
{
    CPicSymbol* clip = Place();
    clip->SetColorEffectTint(50, SRGB{{0, 0, 255, 255}}, 0);
    Show({clip});
    const size_t before = Steps().size();
    // Copied by value on purpose: Effect returns the clip's own effect, and a reference would
    // change along with the live colours.
    const ColorTransformExtended was = Effect(clip);
    // Two live colours from the popup, then the popup gives up.
    for (float blue : {1.0f, 0.5f}) {
        section->swatch->SetColor(TarvelColorDef({0, 0, blue, 1}, true));
        controller->LivePopupColorControlChanged();
    }
    // Half blue is about 128 as a channel, and half of that is added at a tint of 50 percent,
    // which gives 64.
    EXPECT_EQ(Effect(clip).bb, 64) << "the live colour shows";
    colour.CancelLiveDrag();
    EXPECT_TRUE(Effect(clip) == was);
    EXPECT_EQ(Steps().size(), before);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);

    // A final colour is one "Instance Tint" step; its alpha is truncated to
    // the alpha byte (the swatch keeps about half as 128 / 255).
    section->swatch->SetColor(TarvelColorDef({0, 1, 0, 0.5f}, true));
    controller->ColorControlChanged();
    // Full green at 50 percent adds 127.5, rounded to 128. The alpha of the chosen colour takes no
    // part in this term.
    EXPECT_EQ(Effect(clip).gb, 128);
    // The expected alpha is worked out from the colour the swatch gives back, as half can't be
    // stored exactly in a byte and the product may fall just below a whole number before it is
    // truncated.
    EXPECT_EQ(colour.tintColor.rgb.alpha,
              static_cast<int>(section->swatch->GetColorDef().ToColorRGBA().alpha * 255.0f));
    EXPECT_LT(colour.tintColor.rgb.alpha, 129);
    ASSERT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(Steps().front().editType, PIColorStyleModel::kEditTint);
}

// Advanced cells share step types, so the descriptor must name the term that was changed as well
// as its value. The amount is a channel value rather than a percent: 64 goes into the red addition
// unconverted.
TEST_F(FxColorSectionFixture, AnAdvancedScrubIsOneStepNamingItsProperty)
{
    CPicSymbol* clip = Place();
    Show({clip});
    section->modePopup->UI_UserChose(PIColorStyleModel::kAdvanced);
    const size_t before = Steps().size();
    UI_HotTextNumber_Kesto& field = *section->advanced[3];  // red addition
    controller->AdvancedControlChanged(3, 0);
    for (double v : {10.0, 40.0, 64.0}) {
        field.SetNumber(v);
        controller->AdvancedControlChanged(3, 1);
    }
    controller->AdvancedControlChanged(3, 2);
    EXPECT_EQ(Effect(clip).rb, 64);
    const std::vector<FxStep> steps = Steps();
    ASSERT_EQ(steps.size(), before + 1);
    EXPECT_EQ(steps.front().editType, PIColorStyleModel::kEditAdvancedAmount);
    CString name;
    int32_t value = 0;
    steps.front().descriptor.GetArguments(2, &name, &value);
    EXPECT_EQ(name.Str(), u"colorRedAmount");
    EXPECT_EQ(value, 64);
}

// When another control takes the keyboard focus, the scrub can't be finished by its field any
// more, so the live change is cancelled: the clip, the number in the field and the step count
// return to where they were. The second scrub shows that nothing of the first is left to disturb
// it.
TEST_F(FxColorSectionFixture, TheFocusLeavingAnAdvancedScrubGivesItsLiveStepUp)
{
    CPicSymbol* clip = Place();
    Show({clip});
    section->modePopup->UI_UserChose(PIColorStyleModel::kAdvanced);
    const size_t before = Steps().size();
    UI_HotTextNumber_Kesto& field = *section->advanced[3];  // red addition
    UI_HotTextNumber_Kesto other;
    // The second field has to want the focus, so that it can take it from the one being scrubbed.
    other.SetWantsKeyboardFocus(true);
    field.UI_GainKeyboardFocus(2);
    // The field reports the begin of the scrub to the controller itself, as it does the end; only
    // the value in between is passed on by hand.
    field.StartScrubbing();
    field.SetNumber(64);
    controller->AdvancedControlChanged(3, UI_HotTextNumber_Kesto::kPhaseContinue);
    EXPECT_EQ(Effect(clip).rb, 64);
    EXPECT_TRUE(colour.IsLiveDragActive());
    other.UI_GainKeyboardFocus(2);
    EXPECT_FALSE(field.IsBeingScrubbed());
    EXPECT_FALSE(colour.IsLiveDragActive());
    EXPECT_EQ(Effect(clip).rb, 0);
    EXPECT_EQ(field.GetNumber(), 0) << "the field shows the value before the scrub";
    EXPECT_EQ(Steps().size(), before);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
    // A scrub after it is one step again.
    field.UI_GainKeyboardFocus(2);
    field.StartScrubbing();
    field.SetNumber(20);
    controller->AdvancedControlChanged(3, UI_HotTextNumber_Kesto::kPhaseContinue);
    field.FinishScrubbing();
    EXPECT_EQ(Effect(clip).rb, 20);
    EXPECT_EQ(Steps().size(), before + 1);
}

// The end of the drag never arrives, because the section is deactivated after a live value. The
// controller has to cancel the change then, or the clip would keep 10 percent with a transaction
// left open.
TEST_F(FxColorSectionFixture, DeactivatingMidGestureAbortsTheLiveStep)
{
    CPicSymbol* clip = Place();
    Show({clip});
    section->modePopup->UI_UserChose(PIColorStyleModel::kAlpha);
    const size_t before = Steps().size();
    const int was = Effect(clip).m_percent;
    // If the clip already had 10 percent, the checks for its return below would pass without
    // anything having been undone.
    ASSERT_NE(was, 10);
    controller->SliderControlChanged(PIColorStyleController::kRowAlpha, 0);
    section->sliders[PIColorStyleController::kRowAlpha]->SetSliderValue(10);
    controller->SliderControlChanged(PIColorStyleController::kRowAlpha, 1);
    EXPECT_EQ(Effect(clip).m_percent, 10);
    controller->SetActivated(false);
    EXPECT_EQ(Effect(clip).m_percent, was);
    EXPECT_EQ(Steps().size(), before);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
}

// In a motion tween the colour at a frame belongs to the tween and not to the instance. The model
// must therefore read and write at the current frame, and leave the instance's own effect as it
// was at the start of the span.
TEST_F(FxFixture, AnInstanceInAMotionTweenShowsAndTakesTheTweensColourAtTheCurrentFrame)
{
    CPicSymbol* clip = Place();
    // Eleven frames, numbered 0 to 10, put frame 5 exactly in the middle, where a fade from 100 to
    // 0 reads 50.
    d.key->SetDuration(11);
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, selection));
    ASSERT_TRUE(clip->BelongsToNewAnimationSpan());

    // Alpha 0 chosen at the span's last frame goes into the tween there.
    d.content->SetCurrentFrame(10);
    Select({clip});
    const size_t before = Steps().size();
    colour.alphaPercent = 0;
    colour.OnColorEffectChanged(PIColorStyleModel::kAlpha);
    ASSERT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(Steps().front().editType, PIColorStyleModel::kEditAlpha);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
    ASSERT_TRUE(d.key->HasColorChanges());
    EXPECT_EQ(clip->GetColorEffect().aa, 256) << "the span's first frame keeps full alpha";

    // The section reads the tween's effect at whichever frame is current.
    struct Case {
        int frame;
        int alpha;
    } cases[] = {{10, 0}, {5, 50}, {0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        d.content->SetCurrentFrame(c.frame);
        colour.UpdateModel();
        EXPECT_EQ(colour.colorMode, PIColorStyleModel::kAlpha);
        // A tolerance of one percent allows for the rounding on the way through the multiplier.
        EXPECT_NEAR(colour.alphaPercent, c.alpha, 1);
        EXPECT_NEAR(colour.desiredAlphaPercent, c.alpha, 1);
    }

    // A slider drag at a between frame is one step into the tween; undone,
    // the fade is as before.
    d.content->SetCurrentFrame(5);
    colour.UpdateModel();
    const size_t beforeDrag = Steps().size();
    // Both values are applied at frame 5 within one gesture, so the step counted below must stand
    // for the last one, 90.
    for (int16_t value : {80, 90}) {
        colour.alphaPercent = value;
        colour.DoLiveDrag(0);
    }
    colour.EndLiveDrag();
    EXPECT_EQ(Steps().size(), beforeDrag + 1);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
    colour.UpdateModel();
    EXPECT_NEAR(colour.alphaPercent, 90, 1);
    d.content->SetCurrentFrame(10);
    colour.UpdateModel();
    EXPECT_NEAR(colour.alphaPercent, 0, 1) << "the later keyframe stays";
    // The first undo takes back the drag, so frame 5 reads 50 again while the fade is still there.
    // The second takes back the choice of alpha, and with it the tween's last colour change.
    d.doc.Undo();
    d.content->SetCurrentFrame(5);
    colour.UpdateModel();
    EXPECT_NEAR(colour.alphaPercent, 50, 1);
    d.doc.Undo();
    EXPECT_FALSE(d.key->HasColorChanges());
}

// ---------------------------------------------------------------------------
// Display

TEST(PIDisplayTables, BlendPositionsAndModesConvertBothWays)
{
    EXPECT_EQ(blendModeDeftoUI[3], 5);
    for (int divider : {1, 3, 6, 9, 12, 16})
        EXPECT_EQ(blendModeUItoDef[divider], 0) << divider;
    for (int position = 0; position < 20; ++position) {
        if (blendModeUItoDef[position] != 0) {
            EXPECT_EQ(blendModeDeftoUI[blendModeUItoDef[position]], position) << position;
        }
    }
    // Mode values 0 and 15 are shown at position 0, the one for normal, so the popup has an item
    // to show for them too.
    EXPECT_EQ(blendModeDeftoUI[0], 0);
    EXPECT_EQ(blendModeDeftoUI[15], 0);
}

// Positions and modes are different numbers: position 0 writes mode 1, and position 5 writes mode
// 3. The first argument is the position shown before and the second the one chosen.
TEST_F(FxFixture, MixedBlendModesShowUnknownAndNormalIsWrittenToBothInOneStep)
{
    CPicSymbol* a = Place();
    CPicSymbol* b = Place();
    a->SetBlendMode(3);
    b->SetBlendMode(4);
    Select({a, b});
    EXPECT_TRUE(display.blendMixed);
    const size_t before = Steps().size();
    // The old position -1 stands for an unknown popup. Since it differs from 0, choosing normal
    // counts as a change and is written to both instances.
    EXPECT_TRUE(display.OnBlendModeChanged(-1, 0));
    EXPECT_EQ(a->GetBlendMode(), 1);
    EXPECT_EQ(b->GetBlendMode(), 1);
    std::vector<FxStep> steps = Steps();
    ASSERT_EQ(steps.size(), before + 1);
    EXPECT_EQ(steps.front().editType, PICompositionModel::kEditBlendMode);
    CString name;
    steps.front().descriptor.GetArguments(1, &name);
    EXPECT_EQ(name.Str(), u"normal");
    // The position shown again: nothing.
    Select({a, b});
    // Old and new position are the same, so the call succeeds without writing or recording
    // anything.
    EXPECT_TRUE(display.OnBlendModeChanged(0, 0));
    EXPECT_EQ(Steps().size(), before + 1);
    // Multiply for both.
    EXPECT_TRUE(display.OnBlendModeChanged(0, 5));
    EXPECT_EQ(a->GetBlendMode(), 3);
    EXPECT_EQ(Steps().size(), before + 2);
}

struct FxDisplaySectionFixture : FxFixture {
    FxDisplaySectionFixture()
    {
        // Sets the preferred matte before a test reads it, so the expected colour doesn't depend
        // on what the preferences held earlier.
        kestoprocore::KSPreferences::WriteProfileInt(u"ExportAsBitmap", u"BackgroundColor", 0x336699);
        // The player version is stored in the current publish profile, so the tests need a profile
        // in place before they write one.
        d.doc.AddProfile(CString(u"Default"));
        d.doc.SetCurrentProfileName(CString(u"Default"));
        section = PISection::Make<PISymbolCompositionSection>();
        section->blendPopup = std::make_shared<UI_Popup_Kesto>();
        // The popup gets an item for each table position, dividers included, so that item
        // positions and table positions agree. The texts don't matter to the tests.
        for (int i = 0; i < 20; ++i)
            section->blendPopup->AddItem(blendModeUItoDef[i] ? u"mode" : u"-");
        section->bitmapModePopup = std::make_shared<UI_Popup_Kesto>();
        for (const char16_t* item : {u"None", u"Cache", u"Export"})
            section->bitmapModePopup->AddItem(item);
        section->bitmapSizePopup = std::make_shared<UI_Popup_Kesto>();
        for (const char16_t* item : {u"Transparent", u"Opaque"})
            section->bitmapSizePopup->AddItem(item);
        section->matteSwatch = std::make_shared<KestoColorSwatchButton>(0);
        section->renderText = std::make_shared<nubraui::controls::UI_StaticText>();
        section->visibleBox = std::make_shared<UI_Checkbox_Kesto>();
        // Each control serves as its own gate for the player version, so it is handed itself as
        // the view to control. The cast across to UI_SubView is needed because the gate type is a
        // separate base of the control.
        for (CPlayerVersionUIEnable* part :
             {static_cast<CPlayerVersionUIEnable*>(section->blendPopup.get()),
              static_cast<CPlayerVersionUIEnable*>(section->bitmapModePopup.get()),
              static_cast<CPlayerVersionUIEnable*>(section->bitmapSizePopup.get()),
              static_cast<CPlayerVersionUIEnable*>(section->visibleBox.get())})
            part->SetControlSubView(dynamic_cast<nubraui::ui::UI_SubView*>(part), nullptr);
        // A minimum of 0 sets no lower limit for the two bitmap popups, so the refusal tested at
        // player 7 does not come from this setting.
        section->bitmapModePopup->m_minPlayerVersion = 0;
        section->bitmapSizePopup->m_minPlayerVersion = 0;
        section->visibleBox->m_minPlayerVersion = 11;
        section->CreateController();
        section->ConnectControls();
        controller = static_cast<PISymbolCompositionController*>(section->GetController());
        controller->SetModel(&display);
    }
    void Show(const std::vector<CPicSymbol*>& instances)
    {
        Select(instances);
        controller->UpdateInspector();
    }
    std::shared_ptr<PISymbolCompositionSection> section;
    PISymbolCompositionController* controller = nullptr;
};

// Mode 3 is shown at position 5. With modes 3 and 4 selected together the popup is unknown and the
// remembered position becomes -1, so that choosing position 0 is still seen as a change and
// written to both.
TEST_F(FxDisplaySectionFixture, TheBlendPopupShowsTheModeAndUnknownWhenMixed)
{
    CPicSymbol* a = Place();
    CPicSymbol* b = Place();
    a->SetBlendMode(3);
    Show({a});
    EXPECT_EQ(section->blendPopup->GetValue(), 5);
    EXPECT_EQ(controller->GetRememberedBlendPosition(), 5);
    b->SetBlendMode(4);
    Show({a, b});
    EXPECT_TRUE(section->blendPopup->IsValueUnknown());
    EXPECT_EQ(controller->GetRememberedBlendPosition(), -1);
    const size_t before = Steps().size();
    section->blendPopup->UI_UserChose(0);
    EXPECT_EQ(a->GetBlendMode(), 1);
    EXPECT_EQ(b->GetBlendMode(), 1);
    EXPECT_EQ(Steps().size(), before + 1);
}

// Walks one clip through three player versions. The version limits what may be set and what is
// shown, and lowering it must not rewrite what the clip has stored.
TEST_F(FxDisplaySectionFixture, OpaqueTakesThePreferredMatteAndCacheNeedsPlayer8)
{
    CPicSymbol* clip = Place();
    d.doc.WritePublishProfileInt(u"Vector", u"Version", 11);
    Show({clip});
    section->bitmapModePopup->UI_UserChose(1);
    EXPECT_TRUE(clip->GetCacheAsBitmap());
    Show({clip});
    EXPECT_EQ(Steps().front().editType, PICompositionModel::kEditBitmapRenderMode);
    section->bitmapSizePopup->UI_UserChose(1);
    EXPECT_FALSE(clip->Get32BitsFlag()) << "opaque";
    // The preference holds 0x336699 without alpha; the clip's matte gets the same colour with full
    // alpha.
    EXPECT_EQ(clip->GetMatteColor().all, 0xFF336699u);
    EXPECT_EQ(Steps().front().editType, PICompositionModel::kEditBitmapBackground);

    // At player 10 an opaque cache shows transparent (nothing written).
    d.doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    Show({clip});
    EXPECT_EQ(section->bitmapSizePopup->GetValue(), 0);
    // The popup shows transparent at this version, yet the clip's flag must still say opaque:
    // updating the inspector is no edit.
    EXPECT_FALSE(clip->Get32BitsFlag());

    // At player 7 cache as bitmap is refused: nothing changes.
    section->bitmapModePopup->UI_UserChose(0);
    // Caching is turned off before the version drops to 7, so the clip starts without it and the
    // refused choice below can be told from a setting that was already there.
    EXPECT_FALSE(clip->GetCacheAsBitmap());
    d.doc.WritePublishProfileInt(u"Vector", u"Version", 7);
    Show({clip});
    const size_t before = Steps().size();
    section->bitmapModePopup->UI_UserChose(1);
    EXPECT_FALSE(clip->GetCacheAsBitmap());
    EXPECT_EQ(Steps().size(), before);
    // After the refusal the popup must return to the clip's actual mode, as the user's choice had
    // already moved it to item 1.
    EXPECT_EQ(section->bitmapModePopup->GetValue(), 0);
}

// SRGB lists its bytes as blue, green, red, alpha, so 30, 20, 10 in hex reads as 0x102030. The
// alpha of 0 passed in is replaced by full alpha on the clip, while the preference keeps the
// colour without alpha.
TEST_F(FxDisplaySectionFixture, AMatteColourIsStoredOpaqueAndRemembered)
{
    CPicSymbol* clip = Place();
    Show({clip});
    display.OnMatteColorChanged(SRGB{{0x30, 0x20, 0x10, 0x00}});
    EXPECT_EQ(clip->GetMatteColor().all, 0xFF102030u);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"ExportAsBitmap", u"BackgroundColor", 0), 0x102030);
    const size_t before = Steps().size();
    display.OnVisible(false);
    EXPECT_FALSE(clip->GetVisible());
    ASSERT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(Steps().front().editType, PICompositionModel::kEditVisible);
}

// ---------------------------------------------------------------------------
// Which selections show the sections

struct FxSelectionFixture : FxFixture {
    // The sections find the view through a function shared by the whole program, so it is pointed
    // at this fixture's view.
    FxSelectionFixture()
    {
        SetEffectsActiveViewFunction([this] { return &view; });
    }
    // The function captures this fixture, so it must be cleared before the fixture goes away;
    // otherwise a later test would call into a destroyed object.
    ~FxSelectionFixture() override { SetEffectsActiveViewFunction({}); }
    // A box object (no effect part) on the scene's keyframe.
    CPicObj* PlaceBox()
    {
        auto* box = new symboltest::Box("plain", SRECT{0, 100, 0, 100});
        d.key->AddChild(box, CPicObj::kLast);
        return box;
    }
    // Takes objects of any type, unlike Select, and doesn't refresh the models: the sections'
    // support checks are asked directly here.
    void SelectObjects(const std::vector<CPicObj*>& objects)
    {
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            o->SetSelected(false);
        manager.GetSelection().objects = objects;
        for (CPicObj* o : objects)
            o->SetSelected(true);
    }
    PIColorStyleSection colourSection;
    PISymbolCompositionSection displaySection;
    PISymbol3DPositionSection threeDSection;
};

// A single type is accepted or refused by its number, before anything has been selected. For a
// mixed type the number says too little, so the selected objects decide, and one object that can't
// take the effect is enough to refuse the section.
TEST_F(FxSelectionFixture, MixedSelectionsShowASectionOnlyWhenEveryObjectTakesIt)
{
    CPicSymbol* clip = Place(2);
    CPicSymbol* graphic = Place(0);
    CPicObj* box = PlaceBox();
    // Kinds accepted outright and refused.
    EXPECT_TRUE(colourSection.SectionSupportsSelectionType(kSelectionTypeGraphic));
    // The display section refuses the graphic type here, yet accepts a graphic next to a clip
    // further down, since the mixed types are decided by the objects.
    EXPECT_FALSE(displaySection.SectionSupportsSelectionType(kSelectionTypeGraphic));
    EXPECT_FALSE(threeDSection.SectionSupportsSelectionType(kSelectionTypeButton));
    EXPECT_FALSE(colourSection.SectionSupportsSelectionType(27));
    EXPECT_FALSE(displaySection.SectionSupportsSelectionType(27));
    // A clip and a graphic: both take display settings.
    SelectObjects({clip, graphic});
    EXPECT_TRUE(displaySection.SectionSupportsSelectionType(kSelectionTypeMixedSymbols));
    EXPECT_TRUE(colourSection.SectionSupportsSelectionType(kSelectionTypeMixed));
    EXPECT_TRUE(threeDSection.SectionSupportsSelectionType(kSelectionTypeMixed));
    // With an object that has no effect part none is offered.
    SelectObjects({clip, box});
    EXPECT_FALSE(displaySection.SectionSupportsSelectionType(kSelectionTypeMixed));
    EXPECT_FALSE(colourSection.SectionSupportsSelectionType(kSelectionTypeMixed));
    EXPECT_FALSE(threeDSection.SectionSupportsSelectionType(kSelectionTypeMixed));
}

// The same clip and the same selection type are asked about before and after the keyframe becomes
// a classic tween, so the changed answer comes from the frame and not from the object.
TEST_F(FxSelectionFixture, AClassicTweenHidesThe3DSectionAndDisablesExport)
{
    CPicSymbol* clip = Place(2);
    SelectObjects({clip});
    EXPECT_TRUE(threeDSection.SectionSupportsSelectionType(kSelectionTypeMovieClip));
    d.key->SetKeyMode(CPicFrame::kClassicTween);
    // The frame is also put into the view's frame selection, which the sections can reach through
    // the function the fixture has set.
    view.frames.AddItem(CFrameSelection(static_cast<CPicLayer*>(d.key->GetParent()), 0, 1));
    EXPECT_FALSE(threeDSection.SectionSupportsSelectionType(kSelectionTypeMovieClip));
    EXPECT_FALSE(clip->SupportsExportAsBitmap());
    // The display section's export item is disabled for it.
    auto section = PISection::Make<PISymbolCompositionSection>();
    section->bitmapModePopup = std::make_shared<UI_Popup_Kesto>();
    for (const char16_t* item : {u"None", u"Cache", u"Export"})
        section->bitmapModePopup->AddItem(item);
    section->bitmapSizePopup = std::make_shared<UI_Popup_Kesto>();
    section->CreateController();
    section->ConnectControls();
    auto* controller = static_cast<PISymbolCompositionController*>(section->GetController());
    controller->SetModel(&display);
    Select({clip});
    controller->UpdateInspector();
    EXPECT_TRUE(section->bitmapModePopup->IsItemDisabled(2));
    EXPECT_FALSE(section->bitmapModePopup->IsItemDisabled(1));
    // Calls the model directly, past the disabled item, to show that the edit itself refuses
    // export and doesn't rely on the popup.
    display.OnBitmapModeChanged(2);
    EXPECT_FALSE(clip->GetExportAsBitmap()) << "export is refused in a tween";
}

// ---------------------------------------------------------------------------
// 3D

struct Fx3DFixture : FxFixture {
    // The fields show pixels while the document stores twips, 20 to a pixel. The stage is 11000 by
    // 8000 twips, or 550 by 400 pixels, and the clip at 2000, 1000 is shown at 100, 50.
    Fx3DFixture()
    {
        d.doc.SetUnitType(5);  // pixels
        d.doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
        clip = Place();
        clip->SetMatrix(&at);
        Select({clip});
        section = PISection::Make<PISymbol3DPositionSection>();
        for (auto& field : section->fields)
            field = std::make_shared<UI_HotTextNumber_Kesto>();
        section->widthField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->heightField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->resetButton = std::make_shared<UI_TextButton_Kesto>();
        section->CreateController();
        section->ConnectControls();
        controller = static_cast<PISymbol3DPositionController*>(section->GetController());
        controller->SetModel(&threeD);
        // Fills the fields and the 3D model from the selected clip, so that each test starts from
        // the shown position.
        controller->UpdateInspector();
    }
    UI_HotTextNumber_Kesto& Field(int i) { return *section->fields[i]; }
    // The clip's own stored position in twips, read afresh on each call; expected values are
    // therefore 20 times those in the fields.
    SPOINT3D Position()
    {
        SPOINT3D p{0, 0, 0};
        clip->Get3DPosition(p);
        return p;
    }
    // Scrubs through the values and finishes. SetNumber doesn't report to the controller, so each
    // value is passed on as phase 1.
    void Scrub(int field, const std::vector<double>& values)
    {
        // The field reports the scrub's begin and end itself.
        const auto f = static_cast<PISymbol3DPositionController::Field>(field);
        Field(field).StartScrubbing();
        for (double v : values) {
            Field(field).SetNumber(v);
            controller->EditChanged(f, {section->fields[field].get(), 1});
        }
        Field(field).FinishScrubbing();
    }

    MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
    CPicSymbol* clip;
    std::shared_ptr<PISymbol3DPositionSection> section;
    PISymbol3DPositionController* controller = nullptr;
};

// Each preview has to be worked out from the position before the scrub. From 2000, a field value
// of 110 gives 2200; adding its 10 pixels to the 2100 already previewed would give 2300. The end
// then keeps the last preview as the one step, and its undo returns to the original position
// rather than to a preview.
TEST_F(Fx3DFixture, ScrubbingXPreviewsAndEndsInOneTranslationStep)
{
    EXPECT_EQ(Field(PISymbol3DPositionController::kX).GetNumber(), 100);
    EXPECT_EQ(Field(PISymbol3DPositionController::kY).GetNumber(), 50);
    const size_t before = Steps().size();
    const auto x = PISymbol3DPositionController::kX;
    Field(x).StartScrubbing();
    Field(x).SetNumber(105);
    controller->EditChanged(x, {section->fields[x].get(), 1});
    EXPECT_EQ(Position().x, 2100) << "previewed";
    EXPECT_EQ(Steps().size(), before) << "a preview makes no step";
    Field(x).SetNumber(110);
    controller->EditChanged(x, {section->fields[x].get(), 1});
    EXPECT_EQ(Position().x, 2200) << "each preview starts from the original";
    Field(x).FinishScrubbing();
    EXPECT_EQ(Position().x, 2200);
    const std::vector<FxStep> steps = Steps();
    ASSERT_EQ(steps.size(), before + 1);
    EXPECT_EQ(steps.front().editType, PI3DModel::kEdit3DTranslation);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
    d.doc.Undo();
    EXPECT_EQ(Position().x, 2000);
}

// A depth equal to the stored one is no change. NaN, infinity and 500000 pixels can't be stored:
// the last is 10000000 twips, beyond the 8388607 that a signed 24-bit value can reach.
TEST_F(Fx3DFixture, AnUnchangedOrRefusedPositionRecordsNothing)
{
    const size_t before = Steps().size();
    Scrub(PISymbol3DPositionController::kZ, {0});
    EXPECT_EQ(Steps().size(), before);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 500000.0}) {
        SCOPED_TRACE(bad);
        // The valid 10 is previewed first, so the refusal that follows also has to take a visible
        // preview back and close the interaction.
        Scrub(PISymbol3DPositionController::kZ, {10, bad});
        EXPECT_EQ(Position().z, 0);
        EXPECT_EQ(Steps().size(), before);
        EXPECT_FALSE(threeD.HasInteraction());
    }
    // A refused value shows the stored one again.
    Field(PISymbol3DPositionController::kZ).SetNumber(std::numeric_limits<double>::quiet_NaN());
    // Phase 2 without a begin is how a typed value arrives, so the refusal is checked outside a
    // scrub too.
    controller->EditChanged(PISymbol3DPositionController::kZ,
                            {section->fields[PISymbol3DPositionController::kZ].get(), 2});
    EXPECT_EQ(Field(PISymbol3DPositionController::kZ).GetNumber(), 0);
    EXPECT_EQ(Field(PISymbol3DPositionController::kAngle).GetNumber(), d.doc.GetViewAngle3D());
    // Z 100 is stored.
    Scrub(PISymbol3DPositionController::kZ, {100});
    EXPECT_EQ(Position().z, 2000);
    EXPECT_EQ(Steps().size(), before + 1);
}

// The scrub is left without an end. The preview has moved the clip itself, to 130 * 20 = 2600, so
// deactivating must put it back to 2000 without recording anything.
TEST_F(Fx3DFixture, APanelClosedMidScrubTakesThePreviewBack)
{
    const size_t before = Steps().size();
    const auto x = PISymbol3DPositionController::kX;
    Field(x).StartScrubbing();
    Field(x).SetNumber(130);
    controller->EditChanged(x, {section->fields[x].get(), 1});
    EXPECT_EQ(Position().x, 2600);
    EXPECT_TRUE(threeD.HasInteraction());
    controller->SetActivated(false);
    EXPECT_EQ(Position().x, 2000);
    EXPECT_FALSE(threeD.HasInteraction());
    EXPECT_EQ(Steps().size(), before);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
}

// Uses real mouse events rather than direct calls, to cover the case in which the button is still
// down when the focus leaves. The moves that arrive afterwards must not start the scrub again.
TEST_F(Fx3DFixture, TheFocusLeavingAScrubTakesThePreviewBackAndRecordsNothing)
{
    using nubraui::ui::MouseEvent;
    const auto x = PISymbol3DPositionController::kX;
    UI_HotTextNumber_Kesto& field = Field(x);
    // The field needs a size for the mouse points to fall inside it.
    field.SetFrame({0, 0, 60, 16});
    UI_HotTextNumber_Kesto other;
    other.SetWantsKeyboardFocus(true);
    const size_t before = Steps().size();
    // A mouse scrub: press, then moves far enough to scrub.
    field.UI_DoMouseEvent(nullptr, MouseEvent(MouseEvent::kPress, 1, 1, {10, 8}, 0));
    // The press must give the field the focus first, as losing it is what ends the scrub below.
    ASSERT_TRUE(field.UI_HasKeyboardFocus());
    field.UI_DoMouseEvent(nullptr, MouseEvent(MouseEvent::kMove, 1, 1, {30, 8}, 0));
    field.UI_DoMouseEvent(nullptr, MouseEvent(MouseEvent::kMove, 1, 1, {40, 8}, 0));
    ASSERT_TRUE(field.IsBeingScrubbed());
    // Only a difference is checked, so the test doesn't depend on how far a mouse move changes the
    // number.
    EXPECT_NE(Position().x, 2000) << "previewed";
    EXPECT_TRUE(threeD.HasInteraction());
    other.UI_GainKeyboardFocus(2);
    EXPECT_FALSE(field.IsBeingScrubbed());
    EXPECT_EQ(Position().x, 2000);
    EXPECT_FALSE(threeD.HasInteraction());
    EXPECT_EQ(field.GetNumber(), 100);
    // The mouse still held and released afterwards changes nothing.
    field.UI_DoMouseEvent(nullptr, MouseEvent(MouseEvent::kMove, 1, 1, {60, 8}, 0));
    field.UI_DoMouseEvent(nullptr, MouseEvent(MouseEvent::kRelease, 1, 1, {60, 8}, 0));
    EXPECT_EQ(Position().x, 2000);
    EXPECT_EQ(Steps().size(), before);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
}

// The limit is checked on the value in twips: 500000 pixels either way is 10000000 twips, past the
// signed 24-bit range. The direct calls pass the position, the angle and then the vanishing point,
// with one value that isn't finite in each, and must return false.
TEST_F(Fx3DFixture, AVanishingPointBeyond24BitsOfTwipsIsRefused)
{
    const SPOINT was = d.doc.GetVanishingPoint();
    const size_t before = Steps().size();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(threeD.Apply3DTransform(100, 50, 0, 55, inf, 100, true, false, true));
    EXPECT_FALSE(threeD.Apply3DTransform(100, 50, 0, 55, 100, nan, true, false, true));
    EXPECT_FALSE(threeD.Apply3DTransform(nan, 50, 0, 55, 100, 100, true, false, false));
    for (double bad : {500000.0, -500000.0}) {
        Field(PISymbol3DPositionController::kVanishX).SetNumber(bad);
        controller->EditChanged(PISymbol3DPositionController::kVanishX,
                                {section->fields[PISymbol3DPositionController::kVanishX].get(), 2});
        EXPECT_EQ(d.doc.GetVanishingPoint().x, was.x) << bad;
    }
    EXPECT_EQ(Steps().size(), before);
    // Dividing by 20.0 turns twips into the pixels of the field. The refused number must not stay
    // on display.
    EXPECT_EQ(Field(PISymbol3DPositionController::kVanishX).GetNumber(), was.x / 20.0) << "the stored point shows again";
}

// The typed number is cut to whole pixels before it is converted: 275.6 becomes 275 and then 5500
// twips, where converting first would give 5512. Unlike a position scrub, a scrub of the point
// changes the view's guide and leaves the document alone until the end.
TEST_F(Fx3DFixture, TheVanishingPointIsTruncatedToUnitsAndResetPutsItMidStage)
{
    const size_t before = Steps().size();
    Field(PISymbol3DPositionController::kVanishX).SetNumber(275.6);
    Field(PISymbol3DPositionController::kVanishY).SetNumber(100);
    // Reporting a change of one coordinate takes both fields, so the 100 entered for the other is
    // stored in the same step.
    controller->EditChanged(PISymbol3DPositionController::kVanishX,
                            {section->fields[PISymbol3DPositionController::kVanishX].get(), 2});
    EXPECT_EQ(d.doc.GetVanishingPoint().x, 5500);
    EXPECT_EQ(d.doc.GetVanishingPoint().y, 2000);
    ASSERT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(Steps().front().editType, PI3DModel::kEdit3DVanishPoint);
    Matrix3D m;
    clip->GetMatrix3D(&m);
    EXPECT_TRUE(m.isIdentity()) << "no object moves";

    // Scrubbed, the point shows as the view's guide until the end.
    Scrub(PISymbol3DPositionController::kVanishY, {150});
    EXPECT_FALSE(view.HasVanishingPointGuide());
    EXPECT_EQ(d.doc.GetVanishingPoint().y, 3000);
    {
        const auto vy = PISymbol3DPositionController::kVanishY;
        Field(vy).StartScrubbing();
        Field(vy).SetNumber(120);
        controller->EditChanged(vy, {section->fields[vy].get(), 1});
        EXPECT_TRUE(view.HasVanishingPointGuide());
        EXPECT_EQ(view.GetVanishingPointGuide().y, 2400);
        EXPECT_EQ(d.doc.GetVanishingPoint().y, 3000) << "a preview leaves the document";
        Field(vy).FinishScrubbing();
        EXPECT_FALSE(view.HasVanishingPointGuide());
        EXPECT_EQ(d.doc.GetVanishingPoint().y, 2400);
    }
    const size_t scrubbed = Steps().size();
    // Moves the point away directly, without a step, so that the reset has something to change.
    // The middle of the stage is 11000 / 2 and 8000 / 2 twips, shown as 275 and 200.
    d.doc.SetVanishingPoint(SPOINT{0, 0});
    controller->ResetControlChanged();
    EXPECT_EQ(d.doc.GetVanishingPoint().x, 5500);
    EXPECT_EQ(d.doc.GetVanishingPoint().y, 4000);
    EXPECT_EQ(Field(PISymbol3DPositionController::kVanishX).GetNumber(), 275);
    EXPECT_EQ(Field(PISymbol3DPositionController::kVanishY).GetNumber(), 200);
    EXPECT_EQ(Steps().size(), scrubbed + 1);
    // Three steps up to here: the typed point and the two scrubs.
    EXPECT_EQ(scrubbed, before + 3);
    EXPECT_EQ(Steps().front().editType, PI3DModel::kEdit3DVanishPoint);
}

// Values outside the range are refused, not moved to its nearest end: after 180 the angle is still
// the old one and not 179. NaN is listed because it fails every ordered comparison, so a check has
// to be written to catch it.
TEST_F(Fx3DFixture, TheAngleChangesOnlyTheDocumentAndIsHeldTo1To179)
{
    const size_t before = Steps().size();
    const double was = d.doc.GetViewAngle3D();
    for (double bad : {0.0, 180.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        Field(PISymbol3DPositionController::kAngle).SetNumber(bad);
        controller->EditChanged(PISymbol3DPositionController::kAngle,
                                {section->fields[PISymbol3DPositionController::kAngle].get(), 2});
        EXPECT_EQ(d.doc.GetViewAngle3D(), was) << bad;
    }
    EXPECT_EQ(Steps().size(), before);
    Field(PISymbol3DPositionController::kAngle).SetNumber(80);
    controller->EditChanged(PISymbol3DPositionController::kAngle,
                            {section->fields[PISymbol3DPositionController::kAngle].get(), 2});
    EXPECT_EQ(d.doc.GetViewAngle3D(), 80);
    ASSERT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(Steps().front().editType, PI3DModel::kEdit3DViewAngle);
    Matrix3D m;
    clip->GetMatrix3D(&m);
    // The angle belongs to the document, so the clip must not have been given a 3D matrix by the
    // edit.
    EXPECT_TRUE(m.isIdentity());
    // The angle shown again: no step.
    controller->EditChanged(PISymbol3DPositionController::kAngle,
                            {section->fields[PISymbol3DPositionController::kAngle].get(), 2});
    EXPECT_EQ(Steps().size(), before + 1);
    d.doc.Undo();
    EXPECT_EQ(d.doc.GetViewAngle3D(), was);
}

// Fields 0 to 2 are the position and need an object. Fields 3 to 5 are the angle and the vanishing
// point, which belong to the document and stay usable with nothing selected.
TEST_F(Fx3DFixture, WithoutA3DObjectThePositionIsDisabledAndTheViewStaysEditable)
{
    EXPECT_TRUE(Field(PISymbol3DPositionController::kX).IsEnabled());
    Select({});
    controller->UpdateInspector();
    for (int f : {0, 1, 2})
        EXPECT_FALSE(Field(f).IsEnabled()) << f;
    for (int f : {3, 4, 5})
        EXPECT_TRUE(Field(f).IsEnabled()) << f;
    EXPECT_FALSE(section->widthField->IsEnabled());
}

// A live stage that notes the 3D state of each object whose matrix it is
// shown during a preview.
class Fx3DStatePlayer : public RecordingStagePlayer {
public:
    // The state has to be noted during the call, since the preview sets it back right after
    // showing the matrix and a later look would find 0. The base class is called first and keeps
    // the matrix itself.
    void UpdateTransform3D(CPicObj* object, const Matrix3D& matrix) override
    {
        RecordingStagePlayer::UpdateTransform3D(object, matrix);
        if (ThreeDInstance* threeD = object->GetThreeDInstance())
            states.push_back(threeD->Get3DState());
    }
    std::vector<int> states;
};

// The tween places the instance at the current frame, so the preview can't simply move the
// instance as it does without a tween. The frame's placement is sent to the stage player, the
// instance gets its own matrix back, and only the finished scrub writes to the tween.
TEST_F(Fx3DFixture, ATweenedInstancePreviewsItsFramesPlacementAndItsStepGoesIntoTheTween)
{
    VersionsOf(d.doc).SetASVersionCache(3);
    Fx3DStatePlayer player;
    PlayersOf(d.doc).SetStagePlayer(&player);
    view.SetStagePlayer(&player);
    // Ten frames, 0 to 9, so frame 9 is the last one of the span.
    d.key->SetDuration(10);
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, selection));
    d.key->ConvertMotionObject2Dto3D(false);
    KestoMotion::CKestoAnimationCore* motion = d.key->GetAnimationCore();
    ASSERT_NE(motion, nullptr);
    // Gives the tween a depth of 90 pixels at its last frame. The motion's x and y of 0 are
    // offsets from where the instance stands, which is why the X field still shows 100.
    motion->SetPosition(d.key->MotionTimeOfFrame(9), 0, 0, 90);
    // The motion was changed directly, so the frames have to be worked out again before the
    // section reads them.
    d.key->RecalculateMotionObjectFrames(true);
    d.content->SetCurrentFrame(9);
    Select({clip});
    controller->UpdateInspector();
    const auto z = PISymbol3DPositionController::kZ;
    EXPECT_NEAR(Field(z).GetNumber(), 90, 0.5) << "the tween's depth at the frame";
    EXPECT_NEAR(Field(PISymbol3DPositionController::kX).GetNumber(), 100, 0.5);

    Matrix3D own;
    clip->GetMatrix3D(&own);
    const size_t before = Steps().size();
    Field(z).StartScrubbing();
    Field(z).SetNumber(100);
    controller->EditChanged(z, {section->fields[z].get(), 1});
    // Shown at the frame's depth moved by 10 pixels, while marked as previewed.
    ASSERT_EQ(player.m_transforms3D.count(clip), 1u);
    // Elements 12 and 14 of the matrix are its x and z translation, here in pixels: the x of 100
    // is kept and the depth is the scrubbed 100.
    EXPECT_NEAR(player.m_transforms3D[clip].m[14], 100, 0.5);
    EXPECT_NEAR(player.m_transforms3D[clip].m[12], 100, 0.5);
    ASSERT_FALSE(player.states.empty());
    EXPECT_EQ(player.states.back(), 4);
    // Then the tween's target has its own matrix back at once.
    EXPECT_EQ(clip->Get3DState(), 0);
    Matrix3D after;
    clip->GetMatrix3D(&after);
    // Compared with the matrix saved before the scrub, because the tween plays on this instance
    // and a preview left in it would be added to every frame.
    EXPECT_TRUE(after.nearEqual(own));
    EXPECT_EQ(Steps().size(), before);

    Field(z).FinishScrubbing();
    ASSERT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(Steps().front().editType, PI3DModel::kEdit3DTranslation);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
    double px = 0, py = 0, pz = 0;
    // The motion is fetched from the keyframe again after the commit, and once more after the
    // undo, as either may leave the keyframe with another one and the old pointer stale.
    motion = d.key->GetAnimationCore();
    motion->Get3DPosition(d.key->MotionTimeOfFrame(9), px, py, pz);
    EXPECT_NEAR(pz, 100, 0.5) << "the move went into the tween at the frame";
    motion->Get3DPosition(d.key->MotionTimeOfFrame(0), px, py, pz);
    EXPECT_NEAR(pz, 0, 0.5) << "the span still starts where it did";
    d.doc.Undo();
    motion = d.key->GetAnimationCore();
    motion->Get3DPosition(d.key->MotionTimeOfFrame(9), px, py, pz);
    EXPECT_NEAR(pz, 90, 0.5);
    // The player is a local variable and goes away before the fixture does, so both the document
    // and the view must let go of it here.
    PlayersOf(d.doc).SetStagePlayer(nullptr);
    view.SetStagePlayer(nullptr);
}

} // namespace
