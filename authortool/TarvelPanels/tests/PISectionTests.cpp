// The section view and the section bases: sizes, the disclosure picture,
// opening and closing, custom controls of layouts and instance names.
#include <gtest/gtest.h>

#include "TarvelPanels/tests/PiTestSections.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

using namespace tarvel;
using nubraui::ui::MouseEvent;
using nubraui::ui::PointF;

// A true header flag gives a section without title line, label or disclosure button; false gives
// the titled kind. The tests use the result at once, with no BuildChildren call of their own.
std::shared_ptr<pitest::PiTestSection> PiMakeSection(bool header)
{
    return PISection::Make<pitest::PiTestSection>(
        pitest::PiTestSectionSpec{u"piUnit", 24, 5, header, {4}, {}});
}

// The frame adds 1 on each side of the content, and a titled section adds its 20-high title line.
// Content of 100 by 50 therefore needs 102 by 72 with the line (50 + 20 + 2) and 102 by 52 without
// it.
TEST(PISectionView, SizesForContentWithAndWithoutTitleLine)
{
    auto titled = PiMakeSection(false);
    auto headerless = PiMakeSection(true);
    EXPECT_EQ(titled->GetHeaderHeight(), 20);
    EXPECT_EQ(headerless->GetHeaderHeight(), 0);
    // The collapsed height stays 20 although this section has no title line, so it can't be worked
    // out from GetHeaderHeight(), which is 0 here.
    EXPECT_EQ(headerless->GetCollapsedHeight(), 20);
    const PointF a = titled->GetSizeForContentSize({100, 50});
    const PointF b = headerless->GetSizeForContentSize({100, 50});
    EXPECT_EQ(a.x, 102);
    EXPECT_EQ(a.y, 72);
    EXPECT_EQ(b.x, 102);
    EXPECT_EQ(b.y, 52);
    // Code that handles sections of both kinds has to expect null for the label and the button.
    EXPECT_EQ(headerless->GetLabel(), nullptr);
    EXPECT_EQ(headerless->GetDisclosureButton(), nullptr);
    ASSERT_NE(titled->GetLabel(), nullptr);
    EXPECT_EQ(titled->GetLabel()->GetFrame().x, 20);

    // The content view sits inside the frame, under the title line.
    titled->SetFrame({0, 0, 200, 100});
    // The reverse sum from a 200 by 100 frame: the content starts at 1 and at 20 + 1 = 21, and
    // keeps 200 - 2 = 198 by 100 - 20 - 2 = 78.
    const auto content = titled->GetContentView()->GetFrame();
    EXPECT_EQ(content.x, 1);
    EXPECT_EQ(content.y, 21);
    EXPECT_EQ(content.width, 198);
    EXPECT_EQ(content.height, 78);
}

TEST(PISectionView, DisclosurePictureFollowsTheOpenPercentage)
{
    auto section = PiMakeSection(false);
    // The picture changes at each full 25 percent. 24 still gives the first one, 99 gives 99 / 25
    // = 3 full steps and so the fourth, and 100 the fifth. 125 lies past the numbered pictures and
    // gets the name without a number.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "OpenAccordion01"}, {24, "OpenAccordion01"}, {25, "OpenAccordion02"},
        {99, "OpenAccordion04"}, {100, "OpenAccordion05"}, {125, "OpenAccordion"},
    };
    for (const auto& [percentage, icon] : cases) {
        SCOPED_TRACE(percentage);
        section->SetOpenPercentage(percentage);
        EXPECT_EQ(section->GetDisclosureIconName(), icon);
    }
}

TEST(PISectionView, TitleLineClicksToggleAndReportOnce)
{
    // The section starts closed, so the first accepted click has to open it. Two counters keep the
    // change callback and the finished callback apart, which shows that each runs once per real
    // change.
    auto section = PiMakeSection(false);
    section->SetFrame({0, 0, 200, 80});
    int changed = 0;
    int finished = 0;
    bool modifierSeen = false;
    section->NotifyWhenOpenStateChanged(std::make_shared<ui::SectionView::OpenStateCallback>(
        [&](ui::SectionView*, bool, bool modifier) {
            ++changed;
            modifierSeen = modifier;
        }));
    section->NotifyWhenOpenStateChangeFinished(
        std::make_shared<ui::SectionView::OpenStateCallback>([&](ui::SectionView*, bool, bool) { ++finished; }));
    ASSERT_FALSE(section->GetOpened());

    // Just below the title line: nothing.
    EXPECT_FALSE(section->UI_DoMouseEvent(section.get(), MouseEvent(MouseEvent::kPress, 1, 1, {150, 20}, 0)));
    // The title line covers y 0 to 19, so a press at y 20 is the first one past it. It is returned
    // as not handled and no callback runs.
    EXPECT_EQ(changed, 0);
    // On it (away from the triangle and the label): opens, with Alt noted.
    EXPECT_TRUE(section->UI_DoMouseEvent(section.get(),
                                         MouseEvent(MouseEvent::kPress, 1, 1, {150, 5}, nubraui::ui::kModOption)));
    EXPECT_TRUE(section->GetOpened());
    // The button's value follows the state of the section even though the click went to the title
    // line and not to the button.
    EXPECT_EQ(section->GetDisclosureButton()->GetValue(), 1);
    EXPECT_EQ(changed, 1);
    // The finished callback has already run when the mouse call returns; the test neither waits
    // nor pumps events for it.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(modifierSeen);
    // The state it has: no callback.
    section->SetOpened(true);
    // Setting the state the section already has is no change, so the counter stays at 1. Listeners
    // may rely on a real switch behind each call.
    EXPECT_EQ(changed, 1);
    // The triangle closes it.
    section->GetDisclosureButton()->Click();
    // A click on the button takes the same route as one on the title line: the state flips and
    // both callbacks run a second time.
    EXPECT_FALSE(section->GetOpened());
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(finished, 2);
}

TEST(PISectionView, AClosedInspectorSectionHidesItsContentAPISectionKeepsIt)
{
    // This section is made directly and not through PISection::Make, so its children are built by
    // hand before it is opened or closed.
    auto plain = std::make_shared<InspectorSection>(u"Plain", false);
    plain->BuildChildren();
    // Opening comes first so that the close after it is a real change; a call that sets the
    // present state may do nothing.
    plain->SetOpened(true);
    plain->SetOpened(false);
    EXPECT_FALSE(plain->GetContentView()->IsVisible());
    // The node ID is the name given to the constructor, here in narrow characters.
    EXPECT_EQ(plain->GetNodeID(), "Plain");

    auto kept = PiMakeSection(false);
    kept->SetOpened(true);
    kept->SetOpened(false);
    // Same open and close as above, other result: the content view of a PISection is still visible
    // afterwards, so its visibility can't be used to tell whether the section is open.
    EXPECT_TRUE(kept->GetContentView()->IsVisible());
}

TEST(PISectionView, CustomControlsOfLayoutsAndTheCheckBoxForOtherNames)
{
    // Pairs a control name with a check of the class made for it.
    struct Case {
        const char16_t* name;
        std::function<bool(nubraui::controls::UI_View*)> is;
    };
    // Builds a class check from a typed null pointer. The pointer only carries the type T and is
    // never read.
    auto of = [](auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        // The cast also accepts classes derived from T, so a case proves that the control can be
        // used as T, not that it is exactly T.
        return [](nubraui::controls::UI_View* view) { return dynamic_cast<T*>(view) != nullptr; };
    };
    // The first eight names give their own class. The last two give a check box: names are matched
    // with their case, so ui_popup_kesto is as unknown as Anything, and an unknown name still
    // yields a control and not null.
    const std::vector<Case> cases = {
        {u"UI_Checkbox_Kesto", of(static_cast<UI_Checkbox_Kesto*>(nullptr))},
        {u"UI_AutoGhostTextEdit_Kesto", of(static_cast<UI_AutoGhostTextEdit_Kesto*>(nullptr))},
        {u"UI_Popup_Kesto", of(static_cast<UI_Popup_Kesto*>(nullptr))},
        {u"KestoPicturePopup", of(static_cast<KestoPicturePopup*>(nullptr))},
        {u"UI_PictureButton_Kesto", of(static_cast<UI_PictureButton_Kesto*>(nullptr))},
        {u"UI_TextEdit_Kesto", of(static_cast<UI_TextEdit_Kesto*>(nullptr))},
        {u"KestoColorSwatchButton", of(static_cast<KestoColorSwatchButton*>(nullptr))},
        {u"UI_HotTextNumber_Kesto", of(static_cast<UI_HotTextNumber_Kesto*>(nullptr))},
        {u"ui_popup_kesto", of(static_cast<UI_Checkbox_Kesto*>(nullptr))},
        {u"Anything", of(static_cast<UI_Checkbox_Kesto*>(nullptr))},
    };
    for (const Case& c : cases) {
        // The trace text is narrow, so the UTF-16 name is converted; a failure then tells which
        // name it belongs to.
        SCOPED_TRACE(revozodod::utility::UTF16to8(c.name));
        auto control = PISection::InstantiateCustomControl(c.name);
        ASSERT_TRUE(control);
        EXPECT_TRUE(c.is(control.get()));
    }
}

TEST(PISectionView, ResizingToNoHeightChangesNothing)
{
    auto section = PiMakeSection(false);
    // Gives the section a known height of 40, so that a height taken over from the loop would
    // show.
    section->SetOriginalContentSize({100, 40});
    // Zero and a negative height are both ignored: the original content height is still 40 after
    // each.
    for (int height : {0, -5}) {
        section->ResizeToHeight(height);
        EXPECT_EQ(section->GetOriginalContentSize().y, 40);
    }
}

TEST(PIInstanceNames, RefusedNamesAreReportedAndTheFieldRestored)
{
    // Collects the texts that would otherwise come up in a message box, which lets the test run
    // without a user.
    std::vector<std::u16string> shown;
    PISectionController::SetMessageBoxFunction([&](const std::u16string& text) { shown.push_back(text); });
    auto section = PiMakeSection(false);
    // The controller gets a bare pointer to the section, so the section is declared first and
    // outlives it.
    pitest::PiTestController controller(section.get(), 0);
    pitest::PiTestModel model(5);
    model.SetInstanceName(CString(u"before"));
    UI_AutoGhostTextEdit_Kesto field;

    // The message is just the beginning of the expected text, so a case need not repeat the whole
    // sentence.
    struct Case {
        const char16_t* name;
        const char16_t* message;  // empty: accepted
    };
    // Each refused name breaks a different rule: a digit first, a space inside, a reserved word.
    // For gotoAndPlay only the common first sentence is compared, so the reason given after it is
    // left open.
    const std::vector<Case> cases = {
        {u"1abc", u"'1abc' is not a valid instance name.  Please enter an identifier that begins"},
        {u"a b", u"'a b' is not a valid instance name.  Please enter an identifier that contains"},
        {u"class", u"'class' is not a valid instance name.  Please enter an identifier that is not a reserved"},
        {u"gotoAndPlay", u"'gotoAndPlay' is not a valid instance name."},
        {u"ball_1", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(c.name));
        shown.clear();
        // The field now shows the new name while the model still holds "before". The call below
        // has to settle this difference one way or the other.
        field.SetText(c.name);
        const bool accepted = controller.OnInstanceNameEditDone(CString(), &model, &field, CString());
        if (std::u16string(c.message).empty()) {
            EXPECT_TRUE(accepted);
            // An accepted name is written to the model by the call itself, without a message.
            EXPECT_EQ(model.GetInstanceName().Str(), c.name);
            EXPECT_TRUE(shown.empty());
        } else {
            EXPECT_FALSE(accepted);
            // Exactly one message per refusal. The check ends the test on failure because the next
            // line reads the first entry.
            ASSERT_EQ(shown.size(), 1u);
            // With a start position of 0, rfind can only match at the very beginning, so this is a
            // test for a prefix.
            EXPECT_EQ(shown[0].rfind(c.message, 0), 0u);
            // The last argument is empty, so the field gets the model's present name back, and the
            // model is left as it was.
            EXPECT_EQ(field.GetText(), u"before");
            EXPECT_EQ(model.GetInstanceName().Str(), u"before");
        }
        // Puts the starting name back, since an accepted case such as ball_1 has replaced it.
        model.SetInstanceName(CString(u"before"));
    }
    // The grey prompt counts as the empty name, which is accepted.
    field.SetText(u"");
    EXPECT_TRUE(controller.OnInstanceNameEditDone(CString(), &model, &field, CString()));
    // The empty name really reaches the model and clears "before"; it is not treated as a refusal.
    EXPECT_EQ(model.GetInstanceName().GetLength(), 0);
    // A fallback name is what a refusal puts back.
    model.SetInstanceName(CString(u"before"));
    field.SetText(u"9");
    EXPECT_FALSE(controller.OnInstanceNameEditDone(CString(), &model, &field, CString(u"fallback")));
    // The model still holds "before", so the fallback name wins over it when one is passed.
    EXPECT_EQ(field.GetText(), u"fallback");
    // The message function is set through a static call and holds a reference to the local list,
    // so it is taken away before that list goes.
    PISectionController::SetMessageBoxFunction(nullptr);
}

// With nothing selected the answer of IsSelection3D follows its argument, true for true and false
// for false, while the count is 0 and the selected object is null.
TEST(PIModelSelection, ThreeDimensionalSelectionsOfAnEmptySelection)
{
    PIManager manager(nullptr);
    pitest::PiTestModel model(5);
    model.SetManager(&manager);
    EXPECT_TRUE(model.IsSelection3D(true));
    EXPECT_FALSE(model.IsSelection3D(false));
    EXPECT_EQ(model.SelectionCount(), 0);
    EXPECT_EQ(model.GetSelectedObj(), nullptr);
}

} // namespace

namespace {

// The controller's helper compares first and leaves equal text alone, which keeps the user's
// selection. The helper in utils writes without comparing.
TEST(PIControlHelpers, TextFieldsAreSetOnlyWhenTheirTextDiffers)
{
    using tarvel::PISectionController;
    nubraui::controls::UI_TextEdit field;
    field.SetText(u"Symbol 1");
    field.SetSelection(0, 3);
    PISectionController::SetStringValue(field, CString(u"Symbol 1")); // the shown text: untouched
    // The selection from 0 to 3 is still there. A rewrite would have moved the caret to 8, the
    // length of "Symbol 1", as the next call shows.
    EXPECT_EQ(field.GetSelectionEnd(), 3);
    tarvel::utils::SetStringValue(field, CString(u"Symbol 1")); // always set: the caret goes to the end
    EXPECT_EQ(field.GetSelectionStart(), 8);
    PISectionController::SetStringValue(field, CString(u"Symbol 2"));
    EXPECT_EQ(field.GetText(), u"Symbol 2");

    tarvel::UI_AutoGhostTextEdit_Kesto name;
    PISectionController::SetStringValue(name, CString(u"hero"));
    EXPECT_EQ(name.GetValue(), u"hero");
    name.SetSelection(0, 2);
    PISectionController::SetStringValue(name, CString(u"hero"));
    // The ghost text field follows the same rule: a second "hero" leaves the selection at 0 to 2.
    EXPECT_EQ(name.GetSelectionEnd(), 2);
}

// Each kind of control has its own sign for differing values, so a caller can't test one common
// value. The controls get a known value first where the change to the mixed state has to be
// visible.
TEST(PIControlHelpers, EachControlKindShowsTheMixedState)
{
    using tarvel::PISectionController;
    nubraui::controls::UI_TextEdit text;
    text.SetText(u"12");
    PISectionController::SetValueUnknown(text);
    EXPECT_EQ(text.GetText(), u"");
    // A plain text field is only emptied. Its own unknown flag stays false, so empty text is the
    // sole sign.
    EXPECT_FALSE(text.IsUnknown());

    tarvel::UI_Popup_Kesto popup;
    tarvel::KestoPicturePopup pictures;
    // The casts give the list one element type, which lets both popups be filled by the same loop.
    // Entry 1 is chosen so that both -1 and 0 count as a change.
    for (nubraui::controls::UI_Popup* p : {static_cast<nubraui::controls::UI_Popup*>(&popup),
                                           static_cast<nubraui::controls::UI_Popup*>(&pictures)}) {
        p->AddItem(u"a");
        p->AddItem(u"b");
        p->SetValue(1);
    }
    PISectionController::SetValueUnknown(popup);
    EXPECT_EQ(popup.GetValue(), -1);
    EXPECT_TRUE(popup.IsValueUnknown());
    PISectionController::SetValueUnknown(pictures);
    // Unlike the plain popup with its -1, the picture popup falls back to entry 0. Only the flag
    // tells mixed from a chosen first entry.
    EXPECT_EQ(pictures.GetValue(), 0);
    EXPECT_TRUE(pictures.IsValueUnknown());

    tarvel::UI_LineStylePopup_Kesto lines;
    SHAPE_LINE solid{}, dashed{};
    lines.AddItem(&solid, "$$$/test/Solid=Solid", true);
    lines.AddItem(&dashed, "$$$/test/Dashed=Dashed", true);
    lines.SetValue(1);
    PISectionController::SetValueUnknown(lines);
    // The line style popup acts like the picture popup: value 0 together with the flag.
    EXPECT_EQ(lines.GetValue(), 0);
    EXPECT_TRUE(lines.IsValueUnknown());

    tarvel::KestoFontStylePreviewPopup styles(200, 400);
    uint32_t id = 1;
    for (const char16_t* style : {u"Regular", u"Bold", u"Italic"})
        styles.AddFontInfo(CFontInfo::GetFontInfoInstance(id++, CString(style), true));
    styles.UpdateItemHeight();
    // The ids start again at 1 so that each string gets the id of its font info: Regular 1, Bold
    // 2, Italic 3.
    id = 1;
    for (const char16_t* style : {u"Regular", u"Bold", u"Italic"})
        styles.AddString(CString(style), id++);
    styles.AddItemsDone();
    styles.SetupState();
    PISectionController::SetStringValue(styles, CString(u"Italic"));
    CString style;
    PISectionController::GetStringValue(styles, style);
    EXPECT_EQ(style.Str(), u"Italic");
    // The entry is found by its text; Italic was added third and so has index 2.
    EXPECT_EQ(styles.GetCurSel(), 2);
    PISectionController::SetValueUnknown(styles); // mixed, no entry chosen
    EXPECT_TRUE(styles.IsValueUnknown());
    EXPECT_EQ(styles.GetCurSel(), -1);

    tarvel::UI_Checkbox_Kesto box;
    box.SetValue(1);
    PISectionController::SetValueUnknown(box);
    EXPECT_TRUE(box.IsValueUnknown());
    tarvel::UI_HotTextNumber_Kesto number;
    PISectionController::SetValueUnknown(number);
    EXPECT_TRUE(number.IsValueUnknown());
    PISectionController::SetNumberValue(&number, 0); // a known value again, even when equal
    EXPECT_FALSE(number.IsValueUnknown());
    tarvel::UI_PictureButton_Kesto button;
    button.SetValue(1);
    PISectionController::SetValueUnknown(button);
    // The button simply goes from 1 to 0, so a mixed button has the same value as one that is off.
    EXPECT_EQ(button.GetValue(), 0);
}

// The controller's helpers change the control and also record the wish of the section as its base
// state. Those in utils change only the control, so a temporary change can't overwrite what the
// section asked for.
TEST(PIControlHelpers, OnlyTheControllersHelpersRecordThePlayerBaseState)
{
    using tarvel::PISectionController;
    tarvel::UI_HotTextNumber_Kesto field;
    PISectionController::EnableCtrl(&field, false);
    PISectionController::ShowCtrl(&field, false);
    EXPECT_FALSE(field.GetBaseEnableState());
    EXPECT_FALSE(field.GetBaseVisibleState());
    EXPECT_FALSE(field.IsEnabled());
    tarvel::utils::EnableCtrl(field, true);
    tarvel::utils::ShowCtrl(field, true);
    // The control itself is on and visible again, so current state and base state now differ.
    EXPECT_TRUE(field.IsEnabled());
    EXPECT_TRUE(field.IsVisible());
    EXPECT_FALSE(field.GetBaseEnableState()); // the section still wants it off
    EXPECT_FALSE(field.GetBaseVisibleState());
    PISectionController::EnableCtrl(nullptr, true); // nothing for none
}

} // namespace
