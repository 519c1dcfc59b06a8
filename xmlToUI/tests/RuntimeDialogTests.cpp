// The runtime dialog run on the scripted driver: results, validation on
// OK, values set by scripts, ends from scripts (nested too), and dialogs
// that no one can answer.
#include "xmlToUI/tests/XmlDialogTestSupport.h"

namespace {

using namespace nubraui::controls;
using nubraui::dialogs::UI_MessageBox;
using xmltest::DialogTest;

class RuntimeDialogTest : public DialogTest {};

// Form shared by several tests. The box "title" has no requiredname and must be named by the label
// before it, while "named" brings its own. "Blue" has no value, so its label serves as one. The
// box "literal" stores its text as a quoted script string.
const char16_t* const kForm =
    u"<dialog title=\"Form\" buttons=\"accept,cancel\"><vbox>"
    u"<label value=\"Title:\"/><textbox id=\"title\" required=\"true\"/>"
    u"<textbox id=\"named\" required=\"true\" requiredname=\"Name\"/>"
    u"<checkbox id=\"check\" label=\"On\"/>"
    u"<menulist id=\"menu\"><menuitem label=\"Red\" value=\"r\"/><menuitem label=\"Blue\"/></menulist>"
    u"<textbox id=\"literal\" literal=\"true\"/><label id=\"caption\" value=\"c\"/>"
    u"</vbox></dialog>";

// The result 3 is kept apart from 1 for OK and 2 for cancel. It is the same for an empty dialog,
// for an element that makes no control and for text that is not XML, and the driver is not called
// in these cases.
TEST_F(RuntimeDialogTest, WithoutControlsNothingShowsAndTheResultIsThree)
{
    for (const char16_t* xml : {u"<dialog/>", u"<dialog><statusbarpanel id=\"s\"/></dialog>", u"not xml at all"}) {
        Build(xml);
        bool shown = false;
        EXPECT_EQ(Run([&](CMainDialogBox&) { shown = true; }), 3);
        EXPECT_FALSE(shown);
        EXPECT_FALSE(dialog->GetWindow());
    }
}

// Each press of OK reports one missing value and stops there. The first press finds "title" empty;
// once that is filled, the second press gets as far as "named". Only the cancel closes the window.
TEST_F(RuntimeDialogTest, ARequiredBoxWithoutValueKeepsTheDialogOpenOnOK)
{
    Build(kForm);
    int presses = 0;
    const int result = Run([&](CMainDialogBox& window) {
        window.GetSpecificButton(UI_MessageBox::kButtonOK)->Click();
        // The count proves that the callback ran, and ran once. Without it, a run that skipped the
        // callback would leave the checks inside it silently unmade.
        ++presses;
        // A failing ASSERT leaves only the callback, not the test, which then goes on with the
        // checks after Run.
        ASSERT_FALSE(window.IsClosed());
        Control<UI_TextEdit>(window, "title")->UI_UserEditedText(u"T");
        window.GetSpecificButton(UI_MessageBox::kButtonOK)->Click();
        ASSERT_FALSE(window.IsClosed());
        window.GetSpecificButton(UI_MessageBox::kButtonCancel)->Click();
    });
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(result, 2);
    // Two presses, two messages: a press doesn't report all empty boxes at once.
    ASSERT_EQ(alerts.boxes.size(), 2u);
    // The label before the box names it; then the required name.
    EXPECT_EQ(alerts.boxes[0].text, u"Please enter a value for \"Title:\"");
    EXPECT_EQ(alerts.boxes[1].text, u"Please enter a value for Name");
    // Cancelled: the values stored before the cancel come back.
    EXPECT_EQ(values.at(CString(u"title")), CString(u"T"));
}

TEST_F(RuntimeDialogTest, ValuesStoredByTheControlsComeBackAfterOK)
{
    Build(kForm);
    const int result = Run([&](CMainDialogBox& window) {
        Control<UI_TextEdit>(window, "title")->UI_UserEditedText(u"T");
        Control<UI_TextEdit>(window, "named")->UI_UserEditedText(u"N");
        Control<UI_Checkbox>(window, "check")->Toggle();
        // Index 1 is the second entry, "Blue". It has no value attribute, so the stored value is
        // the label itself.
        Control<UI_Popup>(window, "menu")->UI_UserChose(1);
        Control<UI_TextEdit>(window, "literal")->UI_UserEditedText(u"say \"hi\"");
        // This takes the same way as OK, validation included, which is why both required boxes are
        // filled first.
        window.RequestDefault();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(alerts.boxes.empty());
    // The literal box is stored with its quotes escaped and a pair of quotes around it: the 8
    // characters of say "hi" become 12. The label "caption" has no entry, and the comparison of
    // whole maps would show one.
    const std::map<CString, CString> expected = {
        {CString(u"check"), CString(u"true")},  {CString(u"literal"), CString(u"\"say \\\"hi\\\"\"")},
        {CString(u"menu"), CString(u"Blue")},   {CString(u"named"), CString(u"N")},
        {CString(u"title"), CString(u"T")},
    };
    EXPECT_EQ(values, expected);
}

// A value set from a script goes to two places, the map and the control. The two need not agree
// afterwards: the map takes the text as given, and the control shows what it can make of it.
TEST_F(RuntimeDialogTest, ScriptsSetValuesAndShowThemInTheControls)
{
    Build(kForm);
    XMLtoUI& entry = *XMLtoUI::GetInstance();
    // Before the run there is no window: nothing happens.
    EXPECT_FALSE(entry.SetParameter(CString(u"caption"), CString(u"x")));
    // Without a window the call changes nothing, not even the map: the check box still has the
    // empty value it was read with.
    dialog->UpdateWindowControl(CString(u"check"), CString(u"true"));
    EXPECT_EQ(values.at(CString(u"check")), CString());
    Run([&](CMainDialogBox& window) {
        // The comparison with "true" ignores case, so "TRUE" ticks the box. The map keeps the
        // spelling of the caller.
        EXPECT_TRUE(entry.SetParameter(CString(u"check"), CString(u"TRUE")));
        EXPECT_EQ(Control<UI_Checkbox>(window, "check")->GetValue(), 1);
        EXPECT_EQ(values.at(CString(u"check")), CString(u"TRUE"));
        // A text other than "true" unticks the box. It is not an error, and the call still answers
        // true.
        EXPECT_TRUE(entry.SetParameter(CString(u"check"), CString(u"yes")));
        EXPECT_EQ(Control<UI_Checkbox>(window, "check")->GetValue(), 0);

        // The choice is moved to "Blue" first, so that index 0 after the next call shows a real
        // change and not the starting state.
        Control<UI_Popup>(window, "menu")->UI_UserChose(1);
        // "Green" is not among the entries. The popup falls back to its first entry, but the map
        // keeps "Green", so the stored value can be one the control doesn't offer.
        EXPECT_TRUE(entry.SetParameter(CString(u"menu"), CString(u"Green")));
        EXPECT_EQ(Control<UI_Popup>(window, "menu")->GetValue(), 0);
        EXPECT_EQ(values.at(CString(u"menu")), CString(u"Green"));

        // The caller passes plain text. The box shows it unchanged, and the map gets the quoted
        // form, so a"b is stored as "a\"b" with its outer quotes.
        EXPECT_TRUE(entry.SetParameter(CString(u"literal"), CString(u"a\"b")));
        EXPECT_EQ(Control<UI_TextEdit>(window, "literal")->GetText(), u"a\"b");
        EXPECT_EQ(values.at(CString(u"literal")), CString(u"\"a\\\"b\""));

        CString value;
        EXPECT_FALSE(entry.GetParameter(CString(u"caption"), value)) << "a label has no value";
        EXPECT_FALSE(entry.SetParameter(CString(u"caption"), CString(u"x")));
        // An id that is not in the map is refused and not added, so a misspelt id leaves no stray
        // entry in the result.
        EXPECT_FALSE(dialog->UpdateControlMap(CString(u"unknown"), CString(u"x")));
        EXPECT_FALSE(values.count(CString(u"unknown")));

        EXPECT_TRUE(entry.GetControlItemEnabled(CString(u"title")));
        EXPECT_TRUE(entry.SetControlItemEnabled(CString(u"title"), false));
        EXPECT_FALSE(entry.GetControlItemEnabled(CString(u"title")));
        EXPECT_TRUE(entry.SetControlItemVisible(CString(u"named"), false));
        EXPECT_FALSE(entry.GetControlItemVisible(CString(u"named")));

        // The new entries are passed as pointers to these locals, which stay alive through the
        // calls below.
        CControlItemElement blue{CString(u"Blue"), CString(u"b")};
        CControlItemElement black{CString(u"Black"), CString(u"k")};
        // The list is replaced, not extended, and keeps the order given. The value of the new
        // first entry is stored at once, so "k" takes the place of the earlier "Green".
        EXPECT_TRUE(entry.SetControlItemElements(CString(u"menu"), {&black, &blue}));
        EXPECT_EQ(Control<UI_Popup>(window, "menu")->GetItems(), (std::vector<std::u16string>{u"Black", u"Blue"}));
        EXPECT_EQ(values.at(CString(u"menu")), CString(u"k"));
        CControlItemElement read;
        EXPECT_TRUE(entry.GetControlItemElement(CString(u"menu"), read));
        // Reading back gives the id of the control as the label, not the label "Black" of the
        // entry. Just the value, "k", comes from the entry.
        EXPECT_EQ(read.label, CString(u"menu"));
        EXPECT_EQ(read.value, CString(u"k"));
        window.RequestCancel();
    });
}

TEST_F(RuntimeDialogTest, EndingFromAScriptGivesItsResultAndNestedEndsTheInner)
{
    XMLtoUI& entry = *XMLtoUI::GetInstance();
    EXPECT_FALSE(entry.Accept()) << "no dialog is open";
    EXPECT_FALSE(entry.Cancel());
    // The box has the value "v", so the required check lets code 1 pass.
    for (const unsigned code : {1u, 2u}) {
        Build(u"<dialog buttons=\"accept,cancel\"><textbox id=\"t\" value=\"v\" required=\"true\"/></dialog>");
        EXPECT_EQ(Run([&](CMainDialogBox&) { EXPECT_TRUE(dialog->EndDialog(code)); }), static_cast<int>(code));
    }

    Build(u"<dialog buttons=\"accept,cancel\"><textbox id=\"outer\"/></dialog>");
    // No run gives -1, so the check after the run can tell whether the inner dialog was run at
    // all.
    int inner = -1;
    bool outerStillOpen = false;
    const int outer = Run([&](CMainDialogBox& outerWindow) {
        {
            // The inner dialog lives in a block of its own, and it is gone before the outer one is
            // checked to be the current dialog again.
            std::map<CString, CString> innerValues;
            CRuntimeDialog nested(CString(u"<dialog buttons=\"accept\"><textbox id=\"inner\"/></dialog>"),
                                  innerValues, nullptr, nullptr, true);
            // The driver belongs to UI_Dialog as a whole, not to one dialog, so the inner run
            // needs its own before RunModal.
            UI_Dialog::SetScriptedModalDriver([&](UI_Dialog&) {
                EXPECT_EQ(entry.GetCurrentDialog(), &nested);
                // Accept goes to the current dialog, which is the innermost one; the outer dialog
                // must not notice it.
                EXPECT_TRUE(entry.Accept());
            });
            inner = nested.RunModal();
        }
        // The state is read before the Cancel below, which closes the outer window.
        outerStillOpen = !outerWindow.IsClosed();
        EXPECT_EQ(entry.GetCurrentDialog(), dialog.get());
        EXPECT_TRUE(entry.Cancel());
    });
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(outerStillOpen);
    EXPECT_EQ(outer, 2);
}

TEST_F(RuntimeDialogTest, AnAcceptThatValidationRefusesIsNoAccept)
{
    Build(u"<dialog buttons=\"accept,cancel\"><textbox id=\"t\" required=\"true\" requiredname=\"T\"/></dialog>");
    const int result = Run([&](CMainDialogBox& window) {
        // The answer true says that there was an open dialog to ask, not that it has closed. A
        // script that needs to know must not take it for an accepted dialog.
        EXPECT_TRUE(XMLtoUI::GetInstance()->Accept());
        EXPECT_FALSE(window.IsClosed());
        window.RequestCancel();
    });
    EXPECT_EQ(result, 2);
    // The refused Accept showed its message, and the cancel, which doesn't validate, added none.
    ASSERT_EQ(alerts.boxes.size(), 1u);
}

// With nobody to answer, the run ends as a cancel, even though this dialog has no cancel button.
// An accept must come from a driver or a script.
TEST_F(RuntimeDialogTest, ADialogNoOneCanAnswerIsCancelledNeverAccepted)
{
    Build(u"<dialog title=\"Ask\" buttons=\"accept\"><textbox id=\"t\" value=\"v\"/></dialog>");
    // No presenter and no driver.
    EXPECT_EQ(dialog->RunModal(), 2);
    // The note in the output carries the dialog's title, so that a log tells which dialog was
    // given up.
    EXPECT_NE(output.text_.find(u"The dialog \"Ask\" was cancelled: no one can answer it."), std::u16string::npos)
        << CString(output.text_).ToUtf8();

    // Unattended: the driver still answers (a test's), a screen would not.
    nubraui::controls::UI_Dialog::SetUnattended(true);
    Build(u"<dialog title=\"Ask\" buttons=\"accept\"><textbox id=\"t\" value=\"v\"/></dialog>");
    // Unattended running doesn't switch the scripted driver off: its accept still counts and gives
    // 1.
    EXPECT_EQ(Run([](CMainDialogBox& window) { window.RequestDefault(); }), 1);

    // A creation script that accepts ends the dialog before it shows.
    onScript = [](CRuntimeDialog&, const std::u16string& script) {
        if (script == u"accept")
            XMLtoUI::GetInstance()->Accept();
    };
    // The creation script runs inside RunModal, while the controls are being made. The 1 below
    // therefore comes from the script, with no driver involved.
    Build(u"<dialog title=\"Ask\" buttons=\"accept\"><textbox id=\"t\" value=\"v\" oncreate=\"accept\"/></dialog>");
    EXPECT_EQ(dialog->RunModal(), 1);
}

// The places worked out by the layout must arrive unchanged at the window: each check sets the
// frame of a control against its layout item or against the dialog's info.
TEST_F(RuntimeDialogTest, TheWindowHoldsTheControlsAtTheirPlaces)
{
    Build(u"<dialog title=\"Place\" buttons=\"accept,cancel,help\"><label value=\"Name:\"/>"
          u"<textbox id=\"name\" value=\"Ball\"/><listbox id=\"l\"/></dialog>");
    Run([&](CMainDialogBox& window) {
        EXPECT_EQ(window.UI_GetTitle(), u"Place");
        EXPECT_EQ(window.GetFrame().width, static_cast<float>(dialog->GetInfo().width));
        EXPECT_EQ(window.GetFrame().height, static_cast<float>(dialog->GetInfo().height));
        // The window type has a message view of its own, which must stay hidden behind the
        // controls of the description.
        EXPECT_FALSE(window.GetMessageView()->IsVisible());
        auto* name = Control<UI_TextEdit>(window, "name");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetText(), u"Ball");
        const LayoutItem* item = Item(CString(u"name"));
        EXPECT_EQ(name->GetFrame().x, item->x);
        EXPECT_EQ(name->GetFrame().y, item->y);
        // The window's own OK stands where the standard OK was laid out;
        // Help is a button of its own.
        const LayoutItem* ok = ItemOfControlId(1);
        EXPECT_EQ(window.GetSpecificButton(UI_MessageBox::kButtonOK)->GetFrame().x, ok->x);
        EXPECT_TRUE(Labelled<UI_TextButton>(window, u"Help"));
        // A listbox without entries still gets its control.
        EXPECT_TRUE(Control<nubraui::controls::UI_ListBox>(window, "l"));
        window.RequestCancel();
    });
    // The output is searched for the message about controls that were left out; npos means that it
    // was not written.
    EXPECT_EQ(output.text_.find(u"One or more controls in the xml file were not processed"), std::u16string::npos);
}

}  // namespace

namespace {

// A dialog without standard buttons shows no button of the window's; its
// own scripts end it.
TEST_F(RuntimeDialogTest, ADialogWithoutStandardButtonsShowsNoneOfTheWindows)
{
    // This stands in for the script host: the text "done" has no meaning but the one given here.
    onScript = [](CRuntimeDialog&, const std::u16string& script) {
        if (script == u"done")
            XMLtoUI::GetInstance()->Accept();
    };
    Build(u"<dialog><button id=\"go\" label=\"Go\" oncommand=\"done\"/></dialog>");
    const int result = Run([&](CMainDialogBox& window) {
        for (auto* button : window.GetButtonViews())
            EXPECT_FALSE(button->IsVisible());
        auto* go = Labelled<nubraui::controls::UI_TextButton>(window, u"Go");
        ASSERT_TRUE(go);
        // The click hands the oncommand text to onScript, which accepts the dialog, and so the run
        // ends with 1.
        go->Click();
    });
    EXPECT_EQ(result, 1);
}

}  // namespace
