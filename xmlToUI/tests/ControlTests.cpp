// The controls of runtime dialogs on the scripted driver: what each stores
// and which scripts it runs in which order, the factory's choices (the
// standard buttons, the focus order, first selections), radio groups, the
// colour chip, the popup slider, the file chooser and movie paths.
#include <filesystem>
#include <fstream>

#include "Utility/ConfigurationFolders.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "xmlToUI/ItemControls.h"
#include "xmlToUI/RuntimeDialogItem.h"
#include "xmlToUI/tests/XmlDialogTestSupport.h"

namespace {

using namespace nubraui::controls;
using nubraui::dialogs::UI_MessageBox;
using xmltest::DialogTest;

class ControlTest : public DialogTest {
protected:
    // A missing key gives a marker text, so a test can tell a control that stored nothing from one
    // that stored an empty text.
    CString Value(const char16_t* id) const
    {
        const auto it = values.find(CString(id));
        return it == values.end() ? CString(u"<none>") : it->second;
    }
};

TEST_F(ControlTest, BasicControlsStoreTheirValuesAndRunTheirScriptsInOrder)
{
    // The text box is literal and so stores quoted script strings; the menu list has one entry
    // with a value and one without.
    Build(u"<dialog buttons=\"accept,cancel\"><vbox>"
          u"<checkbox id=\"c\" label=\"On\" oncommand=\"c-command\" onchange=\"c-change\"/>"
          u"<menulist id=\"m\" oncommand=\"m-command\"><menuitem label=\"Red\"/><menuitem label=\"Blue\" value=\"b\"/>"
          u"</menulist>"
          u"<textbox id=\"t\" literal=\"true\" onsetfocus=\"t-focus\" onchange=\"t-change\" oncommand=\"t-command\"/>"
          u"<button id=\"go\" label=\"Go\" oncommand=\"go-command\" onchange=\"go-change\"/>"
          u"</vbox></dialog>");
    Run([&](CMainDialogBox& window) {
        auto* box = Control<UI_Checkbox>(window, "c");
        ASSERT_TRUE(box);
        box->Toggle();
        EXPECT_EQ(Value(u"c"), CString(u"true"));
        box->Toggle();
        EXPECT_EQ(Value(u"c"), CString(u"false"));
        // Two toggles give two pairs, each with the command script ahead of the change script.
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"c-command", u"c-change", u"c-command", u"c-change"}));
        scripts.clear();

        // An entry without a value stores its label, one with a value the value.
        auto* menu = Control<UI_Popup>(window, "m");
        ASSERT_TRUE(menu);
        // Nothing has been chosen yet: the first entry was stored when the control was made.
        EXPECT_EQ(Value(u"m"), CString(u"Red"));
        menu->UI_UserChose(1);
        EXPECT_EQ(Value(u"m"), CString(u"b"));
        menu->UI_UserChose(0);
        EXPECT_EQ(Value(u"m"), CString(u"Red"));
        // Removes the menu's command scripts, so the text box's list below starts empty.
        scripts.clear();

        auto* text = Control<CItemTextEdit>(window, "t");
        ASSERT_TRUE(text);
        text->UI_TextEditControlChanged(kChangeValue);
        text->UI_UserEditedText(u"a");
        // Quoting turns the one typed character into three.
        EXPECT_EQ(Value(u"t"), CString(u"\"a\""));
        text->UI_UserEditedText(u"a\"b");
        // The inner quote also gets a backslash, so the three characters a, quote, b are stored as
        // six.
        EXPECT_EQ(Value(u"t"), CString(u"\"a\\\"b\""));
        text->UI_UserCommitted();
        EXPECT_EQ(Value(u"t"), CString(u"\"a\\\"b\""));
        // One focus script comes first, then one change script for each of the two edits, and the
        // commit adds only the command script. The check box above runs its two scripts in the
        // other order.
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"t-focus", u"t-change", u"t-change", u"t-command"}));
        scripts.clear();

        // A button stores nothing.
        const std::map<CString, CString> before = values;
        auto* go = Labelled<UI_TextButton>(window, u"Go");
        ASSERT_TRUE(go);
        // Buttons carry a fixed node id instead of "go", which is why the test finds them by
        // label.
        EXPECT_EQ(go->GetNodeID(), "UI_TextButton");
        go->Click();
        EXPECT_EQ(values, before);
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"go-command", u"go-change"}));
        // Cancelling ends the run without the check for required values that OK makes.
        window.RequestCancel();
    });
}

TEST_F(ControlTest, FocusScriptsRunForTheUsersAndDocumentsReasonsOnly)
{
    Build(u"<dialog buttons=\"accept\"><vbox><checkbox id=\"c\" label=\"C\" onsetfocus=\"c-focus\"/>"
          u"<button id=\"b\" label=\"B\" onsetfocus=\"b-focus\"/></vbox></dialog>");
    Run([&](CMainDialogBox& window) {
        auto* box = Control<UI_Checkbox>(window, "c");
        auto* button = Labelled<UI_TextButton>(window, u"B");
        ASSERT_TRUE(box && button);
        // Each row gives a focus reason and whether the check box's and the button's script should
        // run for it. The two differ only for reason 3, where the check box's script runs and the
        // button's doesn't.
        struct Case {
            int reason;
            bool box, button;
        } const cases[] = {{0, true, true}, {1, false, false}, {2, true, true}, {3, true, false}, {4, false, false}};
        for (const Case& c : cases) {
            // Emptied for each reason, so a script left over from the row before can't make up for
            // one that didn't run.
            scripts.clear();
            // The check box gets the focus first, so c-focus is expected ahead of b-focus when
            // both run.
            box->UI_GainKeyboardFocus(c.reason);
            button->UI_GainKeyboardFocus(c.reason);
            std::vector<std::u16string> expected;
            if (c.box)
                expected.push_back(u"c-focus");
            if (c.button)
                expected.push_back(u"b-focus");
            EXPECT_EQ(scripts, expected) << "reason " << c.reason;
        }
        window.RequestCancel();
    });
}

TEST_F(ControlTest, TheFactoryChoosesFocusFirstSelectionsAndStoredFirstValues)
{
    // With OK or Cancel the text box after the check box takes the focus
    // registration; without them the check box does.
    for (const bool withButtons : {true, false}) {
        Build(std::u16string(u"<dialog") + (withButtons ? u" buttons=\"accept,cancel\"" : u"") +
              u"><vbox><checkbox id=\"c\" label=\"C\"/><textbox id=\"t\"/><textbox id=\"u\"/></vbox></dialog>");
        Run([&](CMainDialogBox& window) {
            const auto& order = window.GetFocusOrder();
            // Just one control is registered out of three, so the second text box appears in
            // neither form of the dialog.
            ASSERT_EQ(order.size(), 1u);
            EXPECT_EQ(order[0]->GetNodeID(), withButtons ? "t" : "c");
            window.RequestCancel();
        });
    }

    // Brings the edge cases together: a selection that names no entry, a list box and a menu list
    // without entries, a check mark written in capitals, and a value the caller passes in for the
    // empty list.
    Build(u"<dialog buttons=\"accept,cancel,help\"><vbox>"
          u"<listbox id=\"l\" selected=\"Nowhere\"><listitem label=\"One\" value=\"1\"/><listitem label=\"Two\"/>"
          u"</listbox><listbox id=\"e\"/><menulist id=\"m\"/><checkbox id=\"c\" label=\"C\" checked=\"TRUE\"/>"
          u"</vbox></dialog>",
          {{CString(u"e"), CString(u"kept")}});
    Run([&](CMainDialogBox& window) {
        // OK and Cancel are the window's own; Help is a button of its own.
        EXPECT_TRUE(Labelled<UI_TextButton>(window, u"Help"));
        // Looks for the items' own button class, so the OK button that the window itself provides
        // doesn't count as a match.
        EXPECT_FALSE(Labelled<CItemButton>(window, u"OK"));
        auto* list = Control<UI_ListBox>(window, "l");
        ASSERT_TRUE(list);
        // "Nowhere" matches neither entry, so the first one is selected; its value 1, not its
        // label, is what the map holds further down.
        EXPECT_EQ(list->GetFirstSelected(), 0);
        EXPECT_EQ(Control<UI_ListBox>(window, "e")->GetFirstSelected(), -1);
        window.RequestCancel();
    });
    // Read after the window has closed: cancelling leaves the values stored during the run in the
    // map.
    EXPECT_EQ(Value(u"l"), CString(u"1"));
    // The empty list box selects nothing and leaves the caller's value alone.
    EXPECT_EQ(Value(u"e"), CString(u"kept"));
    // The empty menu list does store, namely an empty text; an untouched key would give the marker
    // text instead.
    EXPECT_EQ(Value(u"m"), CString());
    // The description says TRUE, yet the stored text is the lower-case form.
    EXPECT_EQ(Value(u"c"), CString(u"true"));
    EXPECT_EQ(output.text_.find(u"were not processed"), std::u16string::npos);
}

TEST_F(ControlTest, ClassesWithoutControlsAreReportedAndTheDialogStillRuns)
{
    for (const char16_t* element :
         {u"<statusbarpanel id=\"s\"/>", u"<expression id=\"x\"/>", u"<expressionmenu id=\"x\"/>",
          u"<actiontext id=\"x\"/>"}) {
        // Cleared for each element, so the warning for one can't satisfy the check for the next.
        output.text_.clear();
        // The text box gives the dialog a control that can be made, next to the one that can't.
        Build(std::u16string(u"<dialog buttons=\"accept\"><vbox><textbox id=\"t\"/>") + element +
              u"</vbox></dialog>");
        // The checks on the window sit in a callback; without this flag a dialog that never opened
        // would go unnoticed.
        bool shown = false;
        Run([&](CMainDialogBox& window) {
            shown = true;
            window.RequestCancel();
        });
        EXPECT_TRUE(shown) << CString(element).ToUtf8();
        EXPECT_NE(output.text_.find(u"[Warning] One or more controls in the xml file were not processed..."),
                  std::u16string::npos);
    }
}

TEST_F(ControlTest, ListsAndMenusRefilledByAScriptStoreTheNewEntriesValues)
{
    Build(u"<dialog buttons=\"accept\"><vbox><listbox id=\"l\"><listitem label=\"Old\"/></listbox>"
          u"<menulist id=\"m\"><menuitem label=\"Old\"/></menulist></vbox></dialog>");
    Run([&](CMainDialogBox& window) {
        // The refill takes pointers, so the two elements are locals that outlast every call using
        // them.
        CControlItemElement a{CString(u"New A"), CString(u"a")}, b{CString(u"New B"), CString(u"b")};
        std::vector<CControlItemElement*> entries{&a, &b};
        for (const char16_t* id : {u"l", u"m"}) {
            // A refill selects the first new entry and stores its value at once, so the map holds
            // "a" without any choice by the user.
            dialog->SetControlItemElementsByControlStringID(CString(id), entries);
            EXPECT_EQ(Value(id), CString(u"a"));
        }
        auto* list = Control<UI_ListBox>(window, "l");
        // Two entries, not three: the refill replaces "Old" and doesn't append to it.
        ASSERT_EQ(list->GetItemCount(), 2u);
        list->SelectItem(1, true, true);
        // Selecting from code is followed by a direct call of the handler, standing in for the
        // user's click. The cast relies on the list box having been made as a CItemListBox.
        static_cast<CItemListBox*>(list)->ListBoxSelectionChanged();
        EXPECT_EQ(Value(u"l"), CString(u"b"));
        Control<UI_Popup>(window, "m")->UI_UserChose(1);
        EXPECT_EQ(Value(u"m"), CString(u"b"));
        window.RequestCancel();
    });
}

TEST_F(ControlTest, RadioGroupsKeepOneOnAndStoreItsValueOrLabel)
{
    Build(u"<dialog buttons=\"accept\"><vbox>"
          u"<radiogroup id=\"size\" oncommand=\"size-command\" onchange=\"size-change\">"
          u"<radio label=\"Small\"/><radio label=\"Large\"/></radiogroup>"
          u"<radiogroup id=\"speed\"><radio label=\"Slow\" value=\"1\"/>"
          u"<radio label=\"Fast\" value=\"2\" selected=\"true\"/></radiogroup>"
          u"</vbox></dialog>");
    Run([&](CMainDialogBox& window) {
        // Joining runs no script; the first joined is on and stored (the
        // selected radio of the second group was chosen, which ran its
        // group's empty scripts).
        EXPECT_TRUE(scripts.empty());
        // No radio of this group is marked as selected, so the first one is on. Its label is
        // stored because it has no value, whereas "Fast" in the other group stores its value 2.
        EXPECT_EQ(Value(u"size"), CString(u"Small"));
        EXPECT_EQ(Value(u"speed"), CString(u"2"));
        auto* small = Labelled<UI_RadioButton>(window, u"Small");
        auto* large = Labelled<UI_RadioButton>(window, u"Large");
        ASSERT_TRUE(small && large);
        EXPECT_EQ(small->GetValue(), 1);
        // A click stores, then runs oncommand and onchange.
        onScript = [&](CRuntimeDialog&, const std::u16string& script) {
            // Checked while the script runs, because a look at the map after the click couldn't
            // show whether the storing came before the command.
            if (script == u"size-command") {
                EXPECT_EQ(Value(u"size"), CString(u"Large"));
            }
        };
        large->UI_UserChangedValue(1);
        // Nobody clicked "Small"; the group turned it off when "Large" came on.
        EXPECT_EQ(small->GetValue(), 0);
        EXPECT_EQ(large->GetValue(), 1);
        // Two radios changed, but the group's scripts ran only once: the one that went off adds
        // none.
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"size-command", u"size-change"}));
        // A script sets the group by label, exactly.
        XMLtoUI::GetInstance()->SetParameter(CString(u"speed"), CString(u"Slow"));
        EXPECT_EQ(Labelled<UI_RadioButton>(window, u"Slow")->GetValue(), 1);
        // Setting the group from a script stores the text as given, here the label, and not the
        // value 1 that belongs to it.
        EXPECT_EQ(Value(u"speed"), CString(u"Slow"));
        window.RequestCancel();
    });
}

TEST_F(ControlTest, RadioGroupsFindTheirRadiosByLabelOnceEach)
{
    std::map<CString, CString> none;
    CRadioButtonGroup first(false, nullptr, none), second(false, nullptr, none);
    // Two groups hold the same label, as when two radio groups of a dialog both offer a "Same"
    // radio.
    first.AddLabelToGroup(CString(u"Same"));
    second.AddLabelToGroup(CString(u"Same"));
    Build(u"<dialog><textbox id=\"t\"/></dialog>");
    dialog->AddRadioGroup(&first);
    dialog->AddRadioGroup(&second);
    // Each lookup uses up the label in the group it finds, and ignores case. "SAME" therefore
    // takes it from the first group, the next lookup gets the second group, and a third finds
    // nothing. Radios with equal labels thus go to their groups in the order the groups were
    // added.
    EXPECT_EQ(dialog->GetRadioButtonGroupByLabel(CString(u"SAME")), &first);
    EXPECT_FALSE(first.ContainsLabel(CString(u"same")));
    EXPECT_EQ(dialog->GetRadioButtonGroupByLabel(CString(u"Same")), &second);
    EXPECT_EQ(dialog->GetRadioButtonGroupByLabel(CString(u"Same")), nullptr);
    // Values by exact label only.
    CRadioButtonGroup valued(false, nullptr, {{CString(u"A"), CString(u"1")}});
    EXPECT_EQ(valued.GetValueFromLabel(CString(u"A")), CString(u"1"));
    // Here case does matter: "a" isn't "A", and a label without a value is returned unchanged.
    EXPECT_EQ(valued.GetValueFromLabel(CString(u"a")), CString(u"a"));
}

TEST_F(ControlTest, TheColourChipStoresTypedTextsAndSwatchPicks)
{
    Build(u"<dialog buttons=\"accept\"><vbox><colorchip id=\"k\" color=\"#ff0000\" oncommand=\"k-command\" "
          u"onchange=\"k-change\"/></vbox></dialog>");
    Run([&](CMainDialogBox& window) {
        auto* chip = Control<CColorPickerControl>(window, "k");
        ASSERT_TRUE(chip);
        // The colour from the description is in the map as soon as the control exists.
        EXPECT_EQ(Value(u"k"), CString(u"#ff0000"));
        const LayoutItem* item = Item(CString(u"k"));
        const RectF field = chip->GetTextEdit()->GetFrame(), swatch = chip->GetSwatch()->GetFrame();
        EXPECT_EQ(field.x, item->x);
        // The swatch takes the last 18 units and the field ends 3 units before it. In an item 100
        // wide the field covers 0 to 79 and the swatch 82 to 100.
        EXPECT_EQ(field.width, item->width - 21);
        EXPECT_EQ(swatch.x, item->x + item->width - 18);
        EXPECT_EQ(swatch.width, 18);
        EXPECT_EQ(swatch.height, item->height);

        chip->GetTextEdit()->UI_UserEditedText(u"#336699");
        chip->GetTextEdit()->UI_UserCommitted();
        EXPECT_EQ(Value(u"k"), CString(u"#336699"));
        EXPECT_EQ(chip->GetCurrentColorString(), CString(u"#336699"));
        // Typing runs onchange, the commit oncommand.
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"k-change", u"k-command"}));
        // Emptied so that the list after the swatch pick shows only what the pick ran.
        scripts.clear();

        // Setting the colour is followed by an explicit change message, which plays the part of
        // the user's pick. Full green reaches both the map and the text field as #00ff00.
        chip->GetSwatch()->SetColor({0, 1, 0, 1});
        chip->GetSwatch()->SendChangedMessage();
        EXPECT_EQ(Value(u"k"), CString(u"#00ff00"));
        EXPECT_EQ(chip->GetTextEdit()->GetText(), u"#00ff00");
        // A pick is a single finished step, so both scripts run, the command first; with typed
        // text the change script came first.
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"k-command", u"k-change"}));

        // A script's colour shows in both parts.
        XMLtoUI::GetInstance()->SetParameter(CString(u"k"), CString(u"#0000ff"));
        EXPECT_EQ(chip->GetCurrentColorString(), CString(u"#0000ff"));
        window.RequestCancel();
    });
}

TEST_F(ControlTest, ColourTextsLoseOnlyALeadingHash)
{
    // Pairs a text with the colour reported for it. A missing hash is no error, an empty text is
    // black, and capitals come back in lower case. Reading stops at the first character that isn't
    // a hex digit, so "#12zz" leaves 12, which lands in the last two digits.
    struct Case {
        const char16_t* text;
        const char16_t* colour;
    } const cases[] = {
        {u"#336699", u"#336699"}, {u"ff0000", u"#ff0000"}, {u"0000ff", u"#0000ff"},
        {u"", u"#000000"},        {u"#ABCDEF", u"#abcdef"}, {u"#12zz", u"#000012"},
    };
    for (const Case& c : cases) {
        // Needs no dialog: setting a default colour and reading it back work without an owner.
        CColorPickerControl chip(nullptr);
        chip.SetDefaultColor(CString(c.text));
        EXPECT_EQ(chip.GetCurrentColorString(), CString(c.colour)) << CString(c.text).ToUtf8();
    }
}

TEST_F(ControlTest, ThePopupSliderUpdatesLiveAndStoresOnlyTheEnd)
{
    Build(u"<dialog buttons=\"accept\"><vbox><popupslider id=\"p\" minvalue=\"0\" maxvalue=\"100\" value=\"40\" "
          u"oncommand=\"p-command\" onchange=\"p-change\"/></vbox></dialog>");
    Run([&](CMainDialogBox& window) {
        auto* control = Control<CPopupSliderCtrl>(window, "p");
        ASSERT_TRUE(control);
        // The description says 40; the control stores it with two decimals.
        EXPECT_EQ(Value(u"p"), CString(u"40.00"));
        const LayoutItem* item = Item(CString(u"p"));
        // The slider part takes the last 16 units, and 19 less for the number field leaves a gap
        // of 3.
        EXPECT_EQ(control->GetNumberEdit()->GetFrame().width, item->width - 19);
        EXPECT_EQ(control->GetSlider()->GetFrame().x, item->x + item->width - 16);

        UI_Slider& slider = *control->GetSlider()->GetSlider();
        // With a width of 108 and a margin of 4 at either end, the range 0 to 100 covers 100
        // units, so one unit is one step: a drag to 4 + 50 gives 50.00 and one to 4 + 75 gives
        // 75.00.
        slider.SetFrame({0, 0, 108, 22});
        onScript = [&](CRuntimeDialog&, const std::u16string& script) {
            if (script == u"p-command") {
                EXPECT_EQ(Value(u"p"), CString(u"40.00"));  // stored after oncommand
            }
        };
        control->GetSlider()->Press();
        slider.BeginDrag(4 + 50);
        EXPECT_EQ(control->GetNumberEdit()->GetText(), u"50.00");
        // While the drag lasts only the number field follows; the map keeps the old value.
        EXPECT_EQ(Value(u"p"), CString(u"40.00"));
        slider.DragTo(4 + 75);
        EXPECT_EQ(control->GetNumberEdit()->GetText(), u"75.00");
        slider.EndDrag();
        // Ending the drag stores the last position, and it closes the popup as well.
        EXPECT_EQ(Value(u"p"), CString(u"75.00"));
        EXPECT_FALSE(control->GetSlider()->IsSliderOpen());
        // The command script is the last to run, so no change script follows the final storing.
        EXPECT_EQ(scripts.back(), u"p-command");
        window.RequestCancel();
    });
}

class ChooseFileTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The process id in the name keeps test runs that go on at the same time out of each
        // other's folders.
        m_folder = std::filesystem::temp_directory_path() / ("kesto-choosefile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder / "sub");
        m_xml = m_folder / "dialog.xml";
        // Replaces the file dialog with one that answers at once: a non-empty `answer` is the
        // chosen path, an empty one a cancelled dialog. The kind is recorded in both cases.
        m_previous = nubraui::dialogs::SetFileDialogBackend(
            [this](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest&) {
                kinds.push_back(kind);
                nubraui::dialogs::FileDialogResult result;
                if (!answer.empty()) {
                    result.chosen = true;
                    result.paths.push_back(answer);
                }
                return result;
            });
    }
    void TearDown() override
    {
        // The replacement captures this fixture, so the former backend has to be back before the
        // fixture goes away.
        nubraui::dialogs::SetFileDialogBackend(m_previous);
        // With an error code the removal reports a failure instead of throwing, so leftovers in
        // the folder can't fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        ControlTest::TearDown();
    }
    // Builds from a description file in the folder.
    void BuildFile(const std::u16string& xml)
    {
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement, before the dialog reads it.
        std::ofstream(m_xml) << CString(xml).ToUtf8();
        // The last argument is false because the first is a file's path here, not the
        // description's text. That gives the dialog a folder to which chosen paths can be
        // relative.
        dialog = std::make_unique<CRuntimeDialog>(CString(m_xml.u16string()), values, nullptr, nullptr, false);
    }

    std::filesystem::path m_folder, m_xml;
    std::u16string answer;
    std::vector<nubraui::dialogs::FileDialogKind> kinds;

private:
    nubraui::dialogs::FileDialogBackend m_previous;
};

TEST_F(ChooseFileTest, RelativeModeStoresPathsBelowTheDescriptionsFolderElseFileURIs)
{
    const std::u16string folder = m_folder.u16string();
    // The second case is a neighbouring folder whose name merely starts with this folder's name:
    // beside /tmp/k it would be /tmp/kc. Comparing only the leading characters would wrongly take
    // it as lying below.
    struct Case {
        std::u16string chosen;
        std::u16string stored;
    } const cases[] = {
        {folder + u"/sub/f.swf", u"sub/f.swf"},
        {folder + u"c/f.swf", u"file://" + folder + u"c/f.swf"},
        {u"/elsewhere/f.swf", u"file:///elsewhere/f.swf"},
    };
    for (const Case& c : cases) {
        // Emptied so that the stored path must come from this case's choice.
        values.clear();
        BuildFile(u"<dialog buttons=\"accept\"><vbox><choosefile id=\"f\" pathtype=\"relative\" "
                  u"oncommand=\"f-command\" onchange=\"f-change\"/></vbox></dialog>");
        answer = c.chosen;
        scripts.clear();
        Run([&](CMainDialogBox& window) {
            auto* browse = Labelled<UI_TextButton>(window, u"Browse");
            ASSERT_TRUE(browse);
            browse->Click();
            window.RequestCancel();
        });
        EXPECT_EQ(Value(u"f"), CString(c.stored)) << CString(c.chosen).ToUtf8();
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"f-command", u"f-change"}));
    }
    // Without a type in the description the control asks for a file to open.
    EXPECT_EQ(kinds.back(), nubraui::dialogs::FileDialogKind::kOpen);
}

TEST_F(ChooseFileTest, QuotingCancelAndTypedPaths)
{
    // A description given as text stores relative choices as file URIs.
    Build(u"<dialog buttons=\"accept\"><vbox><choosefile id=\"f\" pathtype=\"relative\"/>"
          u"<choosefile id=\"q\" literal=\"true\" type=\"save\" value=\"start\" oncommand=\"q-command\"/>"
          u"</vbox></dialog>");
    // An empty text and not the marker: the key exists once the dialog is built, but the value
    // "start" isn't in it yet.
    EXPECT_EQ(Value(u"q"), CString());  // stored when the control is made
    Run([&](CMainDialogBox& window) {
        // The starting value goes in without quotes although the control is literal; the paths
        // chosen and typed below are quoted.
        EXPECT_EQ(Value(u"q"), CString(u"start"));
        answer = u"/x/a.swf";
        window.GetContent();
        std::vector<UI_TextButton*> browse;
        // Both buttons read "Browse" and have no id to tell them apart, so they are collected in
        // the order of the content's children: the first belongs to f, the second to q.
        for (const auto& child : window.GetContent()->GetChildren())
            if (auto* button = dynamic_cast<UI_TextButton*>(child.get()); button && button->GetText() == u"Browse")
                browse.push_back(button);
        ASSERT_EQ(browse.size(), 2u);
        browse[0]->Click();
        EXPECT_EQ(Value(u"f"), CString(u"file:///x/a.swf"));

        answer = u"/x/say \"hi\".swf";
        browse[1]->Click();
        // The type "save" makes the same button ask for a file to save to.
        EXPECT_EQ(kinds.back(), nubraui::dialogs::FileDialogKind::kSaveAs);
        // The chosen path contains quotes itself, so they are escaped inside the added pair.
        EXPECT_EQ(Value(u"q"), CString(u"\"/x/say \\\"hi\\\".swf\""));

        // Cancel changes nothing and runs nothing.
        answer.clear();
        scripts.clear();
        browse[1]->Click();
        EXPECT_EQ(Value(u"q"), CString(u"\"/x/say \\\"hi\\\".swf\""));
        EXPECT_TRUE(scripts.empty());

        // A typed path is stored as typed, after oncommand.
        UI_TextEdit* field = nullptr;
        // The field is found by its text, which also shows that a choice appears in the field in
        // the same quoted form as in the map.
        for (const auto& child : window.GetContent()->GetChildren())
            if (auto* edit = dynamic_cast<UI_TextEdit*>(child.get()); edit && edit->GetText() == u"\"/x/say \\\"hi\\\".swf\"")
                field = edit;
        ASSERT_TRUE(field);
        field->UI_UserEditedText(u"typed.swf");
        field->UI_UserCommitted();
        // Typed text gets the quotes of a literal control, but it isn't turned into a file URI or
        // completed with a folder.
        EXPECT_EQ(Value(u"q"), CString(u"\"typed.swf\""));
        // The edit and the commit together run the command script once.
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"q-command"}));
        window.RequestCancel();
    });
}

TEST_F(ControlTest, MoviePathsTakeTheirMacrosOnlyAtTheStart)
{
    // The folder ends in a slash and the macro is followed by one as well; the expected path has a
    // single slash, so the join must not double it.
    SketchUtilities::SetPlyxSDKPathProvider([] { return CString(u"/opt/sdk/"); });
    // Asked for at run time because the folder depends on the machine. It ends in a separator, as
    // the expected path is formed by simply appending the file name.
    const CString user = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true);
    // A relative path replaces the file name of the base, so "movie.swf" beside
    // /work/dialogs/d.xml becomes /work/dialogs/movie.swf; an absolute path ignores the base.
    struct Case {
        const char16_t* src;
        const char16_t* base;
        CString expected;
    } const cases[] = {
        {u"$(PlyxSDK)/x.swf", u"", CString(u"/opt/sdk/x.swf")},
        {u"movie.swf", u"/work/dialogs/d.xml", CString(u"/work/dialogs/movie.swf")},
        {u"/abs/m.swf", u"/work/dialogs/d.xml", CString(u"/abs/m.swf")},
        {u"$(UserConfig)/m.swf", u"", user + u"m.swf"},
        // A macro inside the path is an ordinary name.
        {u"a/$(PlyxSDK)/x.swf", u"/w/d.xml", CString(u"/w/a/$(PlyxSDK)/x.swf")},
    };
    // Compared as UTF-8, so a mismatch prints as readable text.
    for (const Case& c : cases)
        EXPECT_EQ(CRuntimeDialogItem::ResolveMoviePath(CString(c.src), CString(c.base)).ToUtf8(), c.expected.ToUtf8())
            << CString(c.src).ToUtf8();
    // The provider is shared by the whole program, so it is taken out again to keep this folder
    // from reaching other tests.
    SketchUtilities::SetPlyxSDKPathProvider(nullptr);
}

}  // namespace
