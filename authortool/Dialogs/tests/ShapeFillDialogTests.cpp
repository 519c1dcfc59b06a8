// Expand Fill and Soften Fill Edges: the values they open with (from their
// preference sections, in the document's ruler unit), the ranges checked
// on OK with one message and the focus on the failing field, steps taken
// whole, Cancel writing nothing, and an edited preference file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "DialogTestSupport.h"
#include "Dialogs/ShapeFillIlskDialogs.h"
#include "Dialogs/tests/RecordedMessages.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/ui/SubView.h"

namespace {

using namespace sketchviewtest;
using namespace nubraui::controls;
using kestoprocore::KSPreferences;

// The keys at their defaults.
void ForgetShapeFillKeys()
{
    // Distances are stored in twips at 20 to the pixel, so 80 opens as 4 px. An Expand of 0 is the
    // outward mode, which the dialogs show as UI_EXPAND checked. Preferences outlive a single
    // test, so the tests call this before opening a dialog and again when they finish.
    const struct {
        const char16_t* section;
        const char16_t* key;
        int value;
    } keys[] = {{u"Expand Shape", u"Expand", 0}, {u"Expand Shape", u"Distance", 80}, {u"Soften Edges", u"Expand", 0},
                {u"Soften Edges", u"Distance", 80}, {u"Soften Edges", u"Steps", 4}};
    for (const auto& k : keys)
        KSPreferences::WriteProfileInt(k.section, k.key, k.value);
}

// A selected 100 by 100 pixel drawing object, the ruler in `units`.
struct FillStage {
    // Members are built in the order they are declared: the layer needs the document, and the box
    // needs the layer's first frame.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1}, u"art");
    // 4000 - 2000 is 2000 twips a side, which at 20 twips to the pixel makes 100 pixels.
    CPicShape* box = AddDrawingBox(layer->FindFrame(0), SRECT{2000, 4000, 2000, 4000});
    TestSketchView view;
    // The unit numbers are the document's own: in the cases below 5 is px, 2 is pt and 4 is mm.
    explicit FillStage(int units = 5)
    {
        // The unit has to be on the stage before a dialog opens, because the dialog converts its
        // stored twips to the ruler unit when it fills the field.
        StageOf(d.doc).SetUnitType(units);
        layer->SetCurrent();
        d.content->Resolve();
        d.content->CalcUpdate(nullptr);
        view.SetPage(&d.scene);
        // Selected last, once the content is resolved and the view has its page. The fill commands
        // work on this selection, so without it the width checks would have nothing to measure.
        box->Select(true, true);
    }
    int Width() const
    {
        CPicBounds bounds;
        // Measured on the frame's first child and not on `box`, because an edit may put a new
        // object in its place. The result is in twips.
        layer->FindFrame(0)->GetFirstChild()->GetBounds(&bounds);
        return bounds.m_rect.xmax - bounds.m_rect.xmin;
    }
};

// What an opening showed.
struct FillShown {
    // No field can open with -1 here, so a control that is missing or of another type shows up as
    // a failed comparison and not as a crash.
    double distance = -1;
    std::u16string unit;
    double steps = -1;
    double expand = -1, inset = -1;
};

template <class T>
T* FillNode(UI_Dialog& window, const char* name)
{
    // Null both when no view has this ID and when the view is not a T, so callers can test for
    // either with one check.
    return dynamic_cast<T*>(FindViewByID(window, name));
}

FillShown FillRead(UI_Dialog& window)
{
    FillShown shown;
    if (auto* distance = FillNode<UI_NumberEdit>(window, "UI_DISTANCE"))
        shown.distance = distance->GetNumber();
    if (auto* unit = FillNode<UI_StaticText>(window, "UI_DISTANCE_UNIT"))
        shown.unit = unit->GetText();
    if (auto* steps = FillNode<UI_NumberEdit>(window, "UI_STEPS"))
        shown.steps = steps->GetNumber();
    if (auto* expand = FillNode<UI_RadioButton>(window, "UI_EXPAND"))
        shown.expand = expand->GetValue();
    if (auto* inset = FillNode<UI_RadioButton>(window, "UI_INSET"))
        shown.inset = inset->GetValue();
    return shown;
}

// A message box run while the dialog is open: its text kept, OK pressed.
bool FillAnswerBox(UI_Dialog& window, std::vector<std::string>& texts)
{
    // The script of a ScriptedRun can be handed a message box as well as the dialog. The cast
    // tells them apart, and a true result tells the script to leave the dialog's fields alone for
    // this call.
    auto* box = dynamic_cast<tarvel::alerts::UI_MessageBox*>(&window);
    if (!box)
        return false;
    texts.push_back(CString(box->GetText()).ToUtf8());
    alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK)(*box);
    return true;
}

void FillType(UI_Dialog& window, const char* name, const char16_t* text)
{
    auto* field = FillNode<UI_NumberEdit>(window, name);
    // A failed ASSERT leaves this helper but not the script that called it. It keeps the next line
    // from using a null field.
    ASSERT_NE(field, nullptr) << name;
    field->UI_UserEditedText(text);
}

TEST(ShapeFillDialogs, TheyOpenWithTheStoredValuesInTheDocumentsUnit)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    // 80 twips is 4 px and also 4 pt, as both units count 20 twips. In millimetres it would be 80
    // / 1440 * 25.4 = 1.411, and the field holds 1.40.
    struct Case {
        int units;
        double distance;
        const char16_t* unit;
    } cases[] = {{5, 4, u"px"}, {2, 4, u"pt"}, {4, 1.40, u"mm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        ForgetShapeFillKeys();
        FillStage s(c.units);
        // Declared outside the inner blocks because the scripts fill them while the dialogs run
        // and the checks read them after both have closed.
        FillShown expand, soften;
        {
            // The block ends this script before the next one is set up, so each dialog is driven
            // by its own.
            dialogtest::ScriptedRun run([&](UI_Dialog& window) {
                expand = FillRead(window);
                window.RequestCancel();
            });
            tarvel::dialogs::DoExpandFillIlskDialog(&s.view);
        }
        {
            dialogtest::ScriptedRun run([&](UI_Dialog& window) {
                soften = FillRead(window);
                window.RequestCancel();
            });
            // 2 is the answer for Cancel; OK answers 1, as the soften test further down shows.
            EXPECT_EQ(tarvel::dialogs::DoSoftenEdgesIlskDialog(&s.d.doc), 2);
        }
        EXPECT_DOUBLE_EQ(expand.distance, c.distance);
        EXPECT_EQ(expand.unit, c.unit);
        // The stored mode 0 checks Expand and leaves Inset clear.
        EXPECT_EQ(expand.expand, 1);
        EXPECT_EQ(expand.inset, 0);
        EXPECT_DOUBLE_EQ(soften.distance, c.distance);
        EXPECT_EQ(soften.unit, c.unit);
        EXPECT_EQ(soften.steps, 4);
        EXPECT_EQ(soften.expand, 1);
        EXPECT_EQ(soften.inset, 0);
    }
}

TEST(ShapeFillDialogs, ExpandFillTakesOneTwipAndAppliesTheChoiceAsOneStep)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ForgetShapeFillKeys();
    FillStage s;
    const int width = s.Width();
    dialogtest::RecordedMessages shown;
    int focusReason = -1;
    bool focused = false;
    int runs = 0;
    // `runs` counts the calls of this script. It must stay at 1, which shows that the refusal went
    // to the recorder and did not open a box that the script would have been given.
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        ++runs;
        // 0.04 pixels is no whole twip: refused, the focus on the field.
        FillType(window, "UI_DISTANCE", u"0.04");
        // A refused OK returns with the dialog still open, so the focus can be read straight away,
        // before the next edit or request moves it.
        window.RequestDefault();
        focusReason = nubraui::ui::UI_SubView::UI_GetFocusReason();
        focused = nubraui::ui::UI_SubView::UI_GetKeyboardFocus() == FindViewByID(window, "UI_DISTANCE");
        EXPECT_FALSE(window.IsClosed());
        FillType(window, "UI_DISTANCE", u"10");
        // Choosing Inset as a user would must also clear Expand, since the two buttons act as one
        // group.
        FillNode<UI_RadioButton>(window, "UI_INSET")->UI_UserChangedValue(1);
        EXPECT_EQ(FillNode<UI_RadioButton>(window, "UI_EXPAND")->GetValue(), 0);
        window.RequestDefault();
    });
    tarvel::dialogs::DoExpandFillIlskDialog(&s.view);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(shown.Texts().size(), 1u);
    EXPECT_EQ(shown.Texts()[0], "Please enter a number between 0.05 and 144 px.");
    EXPECT_EQ(focusReason, 0);
    EXPECT_TRUE(focused);
    // 10 pixels are 200 twips. The outline moves by half of that on each side, 100 + 100, so the
    // width drops from about 2000 to 1800; the margin of 4 allows for rounding in the new outline.
    EXPECT_NEAR(s.Width(), width - 200, 4) << "inset by 10 pixels";
    // The preference holds twips and not the number typed: 10 px is stored as 200, and Inset as
    // mode 1.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Expand Shape", u"Distance", -1), 200);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Expand Shape", u"Expand", -1), 1);
    s.view.HandleEditUndo();
    EXPECT_EQ(s.Width(), width) << "one step";

    // 0.05 pixels is one twip, the least accepted.
    tarvel::model::ExpandFillModel model(&s.view);
    // The model takes twips whatever the ruler unit is. 0.04 px above came to 0.8 of a twip and
    // was refused; a whole 1 passes.
    model.m_distance = 1;
    EXPECT_TRUE(model.ValidateAndApply());

    // An edited preference file: a mode of 2 checks neither button and insets.
    KSPreferences::WriteProfileInt(u"Expand Shape", u"Expand", 2);
    KSPreferences::WriteProfileInt(u"Expand Shape", u"Distance", 80);
    // A fresh stage, so that the shape edited and restored above has no part in this measurement.
    FillStage t;
    FillShown opened;
    dialogtest::ScriptedRun again([&](UI_Dialog& window) {
        opened = FillRead(window);
        // OK is pressed with neither button checked. The width check below shows that a mode other
        // than 0 is applied as an inset, even though the dialog displays no choice.
        window.RequestDefault();
    });
    const int before = t.Width();
    tarvel::dialogs::DoExpandFillIlskDialog(&t.view);
    EXPECT_EQ(opened.expand, 0);
    EXPECT_EQ(opened.inset, 0);
    EXPECT_LT(t.Width(), before);
    ForgetShapeFillKeys();
}

// Numbers that are no distance (not a number, infinite, or too large for
// a count of twips) are refused on OK like any other out-of-range value:
// one message, nothing stored, nothing applied.
TEST(ShapeFillDialogs, NumbersBeyondTwipsAreRefused)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    // The last number is the smallest whole pixel count that overflows: 107374183 * 20 =
    // 2147483660, just past the largest 32-bit int, 2147483647. The others cannot be turned into
    // an int at all, or are far outside its range.
    const char16_t* const texts[] = {u"nan", u"inf", u"-inf", u"1e300", u"-1e300", u"107374183"};
    for (const char16_t* text : texts) {
        SCOPED_TRACE(CString(text).ToUtf8());
        ForgetShapeFillKeys();
        FillStage s;
        const int width = s.Width();
        dialogtest::RecordedMessages shown;
        std::vector<std::string> boxes;
        bool stayed = false;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            // If the refusal arrives as a box, the script is called again for it while the outer
            // call is still inside RequestDefault. Returning here keeps that inner call from
            // typing into a box.
            if (FillAnswerBox(window, boxes))
                return;
            FillType(window, "UI_DISTANCE", text);
            window.RequestDefault();
            // Read before the cancel below, which closes the dialog and would hide a wrongly
            // accepted value.
            stayed = !window.IsClosed();
            window.RequestCancel();
        });
        tarvel::dialogs::DoExpandFillIlskDialog(&s.view);
        EXPECT_TRUE(stayed);
        // The refusal may come through the script or through the recorder. The sum asks for
        // exactly one message without fixing the route.
        EXPECT_EQ(boxes.size() + shown.Texts().size(), 1u);
        EXPECT_EQ(s.Width(), width);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Expand Shape", u"Distance", -1), 80);

        std::vector<std::string> softenBoxes;
        bool softenStayed = false;
        dialogtest::ScriptedRun soften([&](UI_Dialog& window) {
            if (FillAnswerBox(window, softenBoxes))
                return;
            // The steps still hold their valid default of 4, so this OK can fail on the distance
            // alone.
            FillType(window, "UI_DISTANCE", text);
            window.RequestDefault();
            softenStayed = !window.IsClosed();
            // A valid distance goes back in first, so that the second OK can fail on the steps
            // alone.
            FillType(window, "UI_DISTANCE", u"4");
            FillType(window, "UI_STEPS", text);
            window.RequestDefault();
            softenStayed = softenStayed && !window.IsClosed();
            window.RequestCancel();
        });
        EXPECT_EQ(tarvel::dialogs::DoSoftenEdgesIlskDialog(&s.d.doc), 2);
        EXPECT_TRUE(softenStayed);
        // Both keys still hold the defaults written at the top of the loop, so neither refused OK
        // stored a value, nor did the final Cancel.
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Distance", -1), 80);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Steps", -1), 4);
    }
    ForgetShapeFillKeys();
}

TEST(ShapeFillDialogs, SoftenChecksStepsFirstThenTheDistanceAndStoresOnlyOnOk)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ForgetShapeFillKeys();
    FillStage s;
    dialogtest::RecordedMessages shown;
    std::vector<std::string> boxes;
    // Copies of the messages seen up to each OK. They add up, so the second copy holds the first
    // message as well.
    std::vector<std::string> afterFirst, afterSecond;
    bool stepsFocused = false, distanceFocused = false;
    int reason = -1;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        if (FillAnswerBox(window, boxes))
            return;
        // Both fields are wrong at once. One message about the steps shows that the check stops
        // there and does not go on to the distance.
        FillType(window, "UI_STEPS", u"0");
        FillType(window, "UI_DISTANCE", u"0");
        window.RequestDefault();
        afterFirst = boxes;
        for (const std::string& text : shown.Texts())
            afterFirst.push_back(text);
        stepsFocused = nubraui::ui::UI_SubView::UI_GetKeyboardFocus() == FindViewByID(window, "UI_STEPS");
        reason = nubraui::ui::UI_SubView::UI_GetFocusReason();
        // 2.5 is accepted as 2 steps, which lets the check reach the distance. 0.95 px is 19
        // twips, one below the minimum of 20.
        FillType(window, "UI_STEPS", u"2.5");
        FillType(window, "UI_DISTANCE", u"0.95");
        window.RequestDefault();
        afterSecond = boxes;
        for (const std::string& text : shown.Texts())
            afterSecond.push_back(text);
        distanceFocused = nubraui::ui::UI_SubView::UI_GetKeyboardFocus() == FindViewByID(window, "UI_DISTANCE");
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Steps", -1), 4) << "nothing stored yet";
        // 1 px is 20 twips, the smallest distance Soften accepts, so this third OK goes through.
        FillType(window, "UI_DISTANCE", u"1");
        FillNode<UI_RadioButton>(window, "UI_EXPAND")->UI_UserChangedValue(1);
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoSoftenEdgesIlskDialog(&s.d.doc), 1);
    ASSERT_EQ(afterFirst.size(), 1u);
    EXPECT_EQ(afterFirst[0], "Please enter a number between 1 and 50.");
    EXPECT_TRUE(stepsFocused);
    // Soften gives the focus with reason 3, where a refusal in Expand Fill gives it with 0.
    EXPECT_EQ(reason, 3);
    ASSERT_EQ(afterSecond.size(), 2u);
    EXPECT_EQ(afterSecond[1], "Please enter a number between 1 and 144 px.");
    EXPECT_TRUE(distanceFocused);
    EXPECT_EQ(boxes.size() + shown.Texts().size(), 2u);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Steps", -1), 2) << "2.5 steps are 2";
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Distance", -1), 20);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Expand", -1), 0) << "the mode of Expand";
    // The view's softening reads the stored mode the same way: it grows.
    const int width = s.Width();
    // Uses the values just stored, 2 steps over 20 twips in mode 0, without opening a dialog. The
    // return of 1 and the wider shape show that they were read and applied.
    EXPECT_EQ(s.view.SoftenFillEdgesFromPreferences(), 1);
    EXPECT_GT(s.Width(), width);
    s.view.HandleEditUndo();
    EXPECT_EQ(s.Width(), width);

    // Cancel after changes writes nothing.
    dialogtest::ScriptedRun cancel([&](UI_Dialog& window) {
        // These are valid values that OK would have stored as 9 steps, 240 twips and mode 1, so
        // the unchanged keys below are due to Cancel.
        FillType(window, "UI_STEPS", u"9");
        FillType(window, "UI_DISTANCE", u"12");
        FillNode<UI_RadioButton>(window, "UI_INSET")->UI_UserChangedValue(1);
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoSoftenEdgesIlskDialog(&s.d.doc), 2);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Steps", -1), 2);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Distance", -1), 20);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Soften Edges", u"Expand", -1), 0);

    // An edited preference file: a mode of 2 shows Inset.
    KSPreferences::WriteProfileInt(u"Soften Edges", u"Expand", 2);
    FillShown opened;
    dialogtest::ScriptedRun edited([&](UI_Dialog& window) {
        opened = FillRead(window);
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoSoftenEdgesIlskDialog(&s.d.doc), 2);
    EXPECT_EQ(opened.expand, 0);
    EXPECT_EQ(opened.inset, 1);
    ForgetShapeFillKeys();
}

} // namespace
