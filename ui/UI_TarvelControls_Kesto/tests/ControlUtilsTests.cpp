/*
 * Drives the control helpers in utils and the UI_KestoListBox class on control objects built
 * inside each test, with no window shown. A typical test writes through a helper and reads back
 * through the control itself or through the matching getter, so both directions are checked. The
 * two dialog tests put a backend of their own in place of the real one, which records the request
 * and returns a scripted answer. The import dialog test also works through KSPreferences: it
 * stores values before a launch and reads what the launch left there. The list box tests hand
 * selection requests and mouse events straight to a list and then look at geometry, selection and
 * check boxes.
 */
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

#include "Preferences/KSPreferences.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/ui/NodeBuilder.h"
#include "revozodod/Locale.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

using namespace tarvel;
using kestoprocore::KSPreferences;
namespace controls = nubraui::controls;
namespace dialogs = nubraui::dialogs;

TEST(ControlUtils, SetAndReadValuesOfEachControlKind)
{
    controls::UI_ColorSwatchButton swatch;
    // Three different top bytes over the same colour: the helper has to drop them, so alpha reads
    // 1 and the value comes back as plain 0x336699. The channels follow from division by 255: 0x33
    // is 51, giving 0.2; 0x66 is 102, giving 0.4; 0x99 is 153, giving 0.6.
    for (uint32_t top : {0xFF000000u, 0x00000000u, 0x7F000000u}) {
        utils::SetColorValue(swatch, top | 0x336699);
        EXPECT_FLOAT_EQ(swatch.GetColor().red, 0.2f);
        EXPECT_FLOAT_EQ(swatch.GetColor().green, 0.4f);
        EXPECT_FLOAT_EQ(swatch.GetColor().blue, 0.6f);
        EXPECT_FLOAT_EQ(swatch.GetColor().alpha, 1.0f);
        EXPECT_EQ(utils::GetColorValue(swatch), 0x336699u);
    }

    controls::UI_PictureButton button;
    // A picture button holds only up or down here: 2, -1 and 1 all read back as 1.0, and 0 as 0.0.
    // The order matters too, since the 0 in second place has to release a button that is already
    // down.
    for (const auto& [value, down] : {std::pair{2, 1.0}, {0, 0.0}, {-1, 1.0}, {1, 1.0}}) {
        utils::SetValue(button, value);
        EXPECT_EQ(button.GetValue(), down) << value;
    }

    controls::UI_Checkbox box;
    utils::CheckCtrl(box, true);
    EXPECT_EQ(box.GetValue(), 1);
    utils::ToggleCheck(box);
    EXPECT_EQ(box.GetValue(), 0);
    utils::SetValueUnknown(box);
    EXPECT_TRUE(box.IsValueUnknown());
    utils::ToggleCheck(box); // mixed counts as not checked
    EXPECT_EQ(box.GetValue(), 1);

    controls::UI_TextEdit field;
    // Counts notifications from the field. Text set by code is not a user's edit, so the count
    // must still be 0 after two sets, even though the first one changed the text.
    int changes = 0;
    field.NotifyWhenChanged([&](controls::UI_ControlChangedMessage*) { ++changes; });
    utils::SetStringValue(field, CString(u"abc"));
    utils::SetStringValue(field, CString(u"abc")); // set again every time
    CString read;
    utils::GetStringValue(field, read);
    EXPECT_EQ(read.Str(), u"abc");
    EXPECT_EQ(changes, 0);
    utils::SetValueUnknown(field); // empties, not marked mixed
    EXPECT_EQ(field.GetText(), u"");
    EXPECT_FALSE(field.IsUnknown());

    controls::UI_Popup popup;
    for (const char16_t* item : {u"Left", u"Center", u"Right"})
        popup.AddItem(item);
    utils::SetStringValue(popup, CString(u"Right"));
    // Popup indexes start at 0, so the third item is 2, and -1 below stands for no selection.
    EXPECT_EQ(utils::GetPopupIndex(popup), 2);
    utils::GetStringValue(popup, read);
    EXPECT_EQ(read.Str(), u"Right");
    utils::SetValueUnknown(popup); // no item selected, mixed
    EXPECT_EQ(utils::GetPopupIndex(popup), -1);
    EXPECT_TRUE(popup.IsValueUnknown());
    // The variable still holds "Right" from the earlier read, so this also shows that the getter
    // overwrites its output when nothing is selected.
    utils::GetStringValue(popup, read);
    EXPECT_EQ(read.Str(), u"");

    controls::UI_StaticText label;
    // With 1 as the last argument the decimal point follows the locale, so "1.50" shows as "1,50"
    // in French; with 0 the text stays as given.
    revozodod::config::SetCurrentLocaleName("fr_FR");
    utils::SetStringValue(label, CString(u"1.50"), 1);
    EXPECT_EQ(label.GetText(), u"1,50");
    utils::SetStringValue(label, CString(u"1.50"), 0);
    EXPECT_EQ(label.GetText(), u"1.50");
    // Takes the French name away again, as later tests in this process expect a point in their
    // number texts, such as "2.50".
    revozodod::config::SetCurrentLocaleName("");

    controls::UI_View view;
    utils::EnableCtrl(view, false);
    EXPECT_FALSE(utils::IsEnabled(view));
    utils::ShowCtrl(view, false);
    EXPECT_FALSE(view.IsVisible());
}

TEST(ControlUtils, NumberAsShownIsRoundedToTheFieldsPlaces)
{
    // The last argument of GetNumberValue picks the reading: 0 gives the number as typed, 1 gives
    // it rounded to the field's two places. The half in 0.125 goes up to 0.13, and -3.14159
    // becomes -3.14.
    controls::UI_NumberEdit field;
    field.SetDecimalPlaces(2);
    const struct {
        const char16_t* text;
        double raw, shown;
    } cases[] = {{u"1.999", 1.999, 2.0}, {u"0.125", 0.125, 0.13}, {u"-3.14159", -3.14159, -3.14}, {u"12", 12, 12}};
    for (const auto& c : cases) {
        field.SetText(c.text);
        EXPECT_DOUBLE_EQ(utils::GetNumberValue(field, 0), c.raw);
        EXPECT_DOUBLE_EQ(utils::GetNumberValue(field, 1), c.shown);
    }
    // Setting a number writes it with all its places, so 2.5 fills up to "2.50".
    utils::SetNumberValue(field, 2.5);
    EXPECT_EQ(field.GetText(), u"2.50");
}

TEST(ControlUtils, ANumberFieldsInlineUnitFollowsTheNumberAndIsNoPartOfIt)
{
    controls::UI_NumberEdit field;
    field.SetDecimalPlaces(2);
    field.SetUnitLabel(u"px");
    utils::SetNumberValue(field, 10);
    EXPECT_EQ(field.GetText(), u"10.00 px");
    // The unit is optional when typed, and so is the space before it; spaces around the whole are
    // ignored. Refused are a unit alone, another unit, nan, inf, 1e13, a lone minus and an empty
    // text.
    const struct {
        const char16_t* text;
        bool number;
        double typed;
    } cases[] = {
        {u"25 px", true, 25},     {u"25px", true, 25},   {u" 7.5 px ", true, 7.5}, {u"-3", true, -3},
        {u"px", false, 0},        {u"25 in", false, 0},  {u"nan px", false, 0},       {u"inf", false, 0},
        {u"1e13 px", false, 0},   {u"-", false, 0},      {u"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        field.SetText(c.text);
        // A marker that no row of the table types. When the text is refused, the output must still
        // hold it, so a caller can keep its old number by ignoring the false result.
        double value = -99;
        EXPECT_EQ(utils::GetTypedNumber(field, 2, value), c.number);
        EXPECT_DOUBLE_EQ(value, c.number ? c.typed : -99) << "a text that is no number leaves the value";
        if (c.number)
            EXPECT_DOUBLE_EQ(utils::GetNumberValue(field, 1), c.typed);
    }
}

// A number field's minimum: none until set, so a negative number is one;
// set, a smaller number is written and read, typed or set, as the minimum.
TEST(ControlUtils, ANumberFieldHoldsNothingBelowItsMinimum)
{
    struct Case {
        const char* name;
        bool setMinimum;
        double minimum;
        const char16_t* typed;
        double read;
    };
    const Case cases[] = {
        {"no minimum", false, 0, u"-3.5", -3.5},
        {"minimum 0, below it", true, 0, u"-3.5", 0},
        {"minimum 0, above it", true, 0, u"2.25", 2.25},
        {"the Move Guide's minimum", true, -1e100, u"-10.4", -10.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controls::UI_NumberEdit field;
        field.SetDecimalPlaces(2);
        // The first case leaves the field as built, which shows that a field without a minimum
        // takes -3.5; its 0 in the table is not used.
        if (c.setMinimum)
            field.SetMinimum(c.minimum);
        field.SetText(c.typed);
        // No case expects 99, so a call that returned true without writing the number would fail
        // on the next check.
        double typed = 99;
        ASSERT_TRUE(utils::GetTypedNumber(field, 2, typed));
        EXPECT_DOUBLE_EQ(typed, c.read) << "typed";
        EXPECT_DOUBLE_EQ(field.GetNumber(), c.read) << "read";
        // A number set by code meets the same limit as a typed one: -7 stays -7 with no minimum
        // and with -1e100, and becomes 0 in the two cases whose minimum is 0.
        field.SetNumber(-7);
        EXPECT_DOUBLE_EQ(field.GetNumber(), c.setMinimum && c.minimum > -7 ? c.minimum : -7) << "set";
    }
}

TEST(ControlUtils, PopupItemListsFindTextIgnoringCase)
{
    // Items that differ only in case are kept apart, although the search ignores case: "Layer" is
    // item 1, "LAYER" item 2, and the popup filled below gets all four.
    utils::PopupItems items;
    for (const char16_t* text : {u"Normal", u"Layer", u"LAYER", u"Multiply"})
        utils::AddPopupItem(items, CString(text));
    EXPECT_EQ(utils::FindPopupItem(items, CString(u"layer")), 1); // the first of the two
    EXPECT_EQ(utils::FindPopupItem(items, CString(u"multiply")), 3);
    EXPECT_EQ(utils::FindPopupItem(items, CString(u"Screen")), -1);
    CString text;
    utils::GetPopupItem(items, 3, text);
    EXPECT_EQ(text.Str(), u"Multiply");
    controls::UI_Popup popup;
    utils::InitializePopup(popup, items);
    EXPECT_EQ(popup.GetItems().size(), 4u);
    utils::ClearPopup(popup);
    EXPECT_TRUE(popup.GetItems().empty());
}

TEST(ControlUtils, IconsGoOnlyToControlsOfTheRightType)
{
    nubraui::ui::UI_NodeBuilder builder("<layout/>");
    // The helpers look a control up by its ID in this map and cast it to the wanted type. The
    // builder's layout is empty, so what they find comes from here.
    utils::ControlsByID ids;
    ids["lock"] = std::make_shared<UI_PictureButton_Kesto>();
    ids["image"] = std::make_shared<UI_StaticImage_Kesto>();
    ids["text"] = std::make_shared<controls::UI_StaticText>();
    auto button = utils::InitPictureButtonKesto(builder, ids, "lock", "PI_Lock", kestopro::kIconSm);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetImageBaseName(), "PI_Lock");
    EXPECT_EQ(button->GetIconSize(), kestopro::kIconSm);
    auto image = utils::InitStaticImageKesto(builder, ids, "image", "PI_Warning", kestopro::kIconSm);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetImageName(), "PI_Warning");
    // An ID with a control of another type gives null, as does an ID that is not in the map. The
    // picture button under "lock" is refused as a static image in the same way.
    EXPECT_FALSE(utils::InitPictureButtonKesto(builder, ids, "text", "x", kestopro::kIconSm));
    EXPECT_FALSE(utils::InitStaticImageKesto(builder, ids, "lock", "x", kestopro::kIconSm));
    EXPECT_FALSE(utils::InitPictureButtonKesto(builder, ids, "missing", "x", kestopro::kIconSm));
}

// Records the file dialog's request and answers a scripted result.
struct ImportDialogScript {
    dialogs::FileDialogRequest seen;
    dialogs::FileDialogResult answer;
    // The backend in force before, kept so that the destructor can put it back even when a failed
    // ASSERT leaves the test early.
    dialogs::FileDialogBackend previous;
    ImportDialogScript()
    {
        // The callback holds this object's address, so the object must stay where it was built for
        // as long as the backend is installed. Each call overwrites seen, which therefore shows
        // the latest request only, and returns whatever answer holds at that moment.
        previous = dialogs::SetFileDialogBackend([this](dialogs::FileDialogKind, const dialogs::FileDialogRequest& r) {
            seen = r;
            return answer;
        });
    }
    ~ImportDialogScript() { dialogs::SetFileDialogBackend(previous); }
};

TEST(ControlUtils, LaunchDialogAddsTheCatchAllFiltersAndKeepsTheImportPreferences)
{
    // The script's answer is still the default one, which the first launch below treats as
    // cancelled.
    ImportDialogScript script;
    const auto folder = std::filesystem::temp_directory_path() / "kesto-import-dir";
    // Raises no error when the folder is already there from an earlier run.
    std::filesystem::create_directories(folder);
    KSPreferences::WriteProfileString(u"Import", u"Import Dir", u"/no/such/folder");
    KSPreferences::WriteProfileInt(u"Import", u"Import Image Format", 3); // 3 filters: out of range

    std::vector<utils::FileDialogFilterInfo> filters;
    utils::addSpecificsToFileFilter(filters, CStringZ(u"JPEG Image"), CString(u"jpg;jpeg"));
    utils::addSpecificsToFileFilter(filters, CStringZ(u"PNG Image"), CString(u"png"));
    // The last argument selects the preference that keeps the filter index: 1 goes with "Import
    // Image Format", 2 with "Import Sound Format", and 7 with "Import Format". The empty extension
    // list is why only "All Files" is added to the two filters.
    utils::ImportFileDialog cancelled = utils::LaunchDialog(CStringZ(u"Import"), filters, CString(), false, 1);
    ASSERT_EQ(script.seen.filters.size(), 3u); // no "All Formats" without its extensions
    EXPECT_EQ(script.seen.filters[2].description, u"All Files (*.*)");
    EXPECT_EQ(script.seen.filters[2].extension, u"*");
    EXPECT_EQ(script.seen.filterIndex, 1); // the caller's last filter
    EXPECT_EQ(script.seen.initialFolder, u""); // a missing folder is not offered
    EXPECT_EQ(cancelled.GetResult(), 0);
    // A cancelled dialog must leave the stored folder alone, even one that does not exist.
    EXPECT_EQ(KSPreferences::GetProfileString(u"Import", u"Import Dir", u"").Str(), u"/no/such/folder");

    KSPreferences::WriteProfileString(u"Import", u"Import Dir", folder.u16string().c_str());
    KSPreferences::WriteProfileInt(u"Import", u"Import Sound Format", 0);
    // An accepted answer with one file and filter 2. The folder "sub" is not created, since only
    // its path is needed: the folder stored afterwards is the file's parent.
    script.answer = {true, {(folder / "sub" / "a.wav").u16string()}, 2};
    utils::ImportFileDialog chosen = utils::LaunchDialog(CStringZ(u"Import"), filters, CString(u"jpg;png"), false, 2);
    ASSERT_EQ(script.seen.filters.size(), 4u);
    EXPECT_EQ(script.seen.filters[2].description, u"All Formats");
    EXPECT_EQ(script.seen.filterIndex, 0); // the stored index
    EXPECT_EQ(script.seen.initialFolder, folder.u16string());
    EXPECT_EQ(chosen.GetResult(), 1);
    EXPECT_EQ(chosen.GetChosenFiles().size(), 1u);
    EXPECT_EQ(KSPreferences::GetProfileString(u"Import", u"Import Dir", u"").Str(), (folder / "sub").u16string());
    // The chosen filter 2 replaces the stored 0, so the next launch of this kind would start with
    // it.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Import", u"Import Sound Format", -1), 2);

    KSPreferences::WriteProfileInt(u"Import", u"Import Format", -1); // negative: ignored
    utils::LaunchDialog(CStringZ(u"Import"), filters, CString(u"jpg;png"), false, 7);
    // Without a usable stored index the choice falls on the entry just before "All Files": 2 of
    // four filters here, and 1 of three in the first launch.
    EXPECT_EQ(script.seen.filterIndex, 2); // "All Formats"
}

TEST(ControlUtils, BrowseForFolderEndsTheFolderWithASlash)
{
    dialogs::FolderChooserRequest seen;
    dialogs::FolderChooserResult answer{true, u"/home/user/Exports"};
    // Both locals are captured by reference, so a new value given to answer further down changes
    // what the next call returns.
    const auto previous = dialogs::SetFolderChooserBackend([&](const dialogs::FolderChooserRequest& request) {
        seen = request;
        return answer;
    });
    CString result(u"untouched");
    // The texts have the form key=default; the part after the equals sign is what reaches the
    // dialog as title and message.
    ASSERT_TRUE(utils::BrowseForFolder(nullptr, "$$$/IDS_TEST_TITLE=Choose a Folder", "$$$/IDS_TEST_PROMPT=Save in:",
                                       CString(u"/home/user"), result));
    EXPECT_EQ(result.Str(), u"/home/user/Exports/");
    EXPECT_EQ(seen.title, u"Choose a Folder");
    EXPECT_EQ(seen.message, u"Save in:");
    EXPECT_EQ(seen.initialFolder, u"/home/user");
    EXPECT_EQ(seen.options, 4u);
    answer = {};
    result = CString(u"untouched");
    // This overload takes no prompt, so the message is empty. The chooser now answers as
    // cancelled, and the caller's string must stay as it was.
    EXPECT_FALSE(utils::BrowseForFolder(nullptr, "$$$/IDS_TEST_TITLE=Choose a Folder", CString(u"/"), result));
    EXPECT_EQ(result.Str(), u"untouched");
    EXPECT_EQ(seen.message, u"");
    dialogs::SetFolderChooserBackend(previous);
}

// Makes a single event with the given action, so a whole click takes two calls at the same point,
// a press and then a release.
nubraui::ui::MouseEvent ListClickAt(float x, float y, int action)
{
    return nubraui::ui::MouseEvent(action, 1, 1, {x, y}, 0);
}

// A horizontal list puts its items side by side at their own widths; with
// wrapping it starts a new row at its right edge and follows its width.
TEST(KestoListBox, HorizontalListsLayTheirItemsSideBySideAndWrapAtTheEdge)
{
    struct Case {
        bool wrap;
        float width;
        std::vector<std::pair<float, float>> places;  // each item's left and top
        float contentHeight;
    };
    // Three items of 50 by 18. At width 120 the third would end at 150, so it wraps to y 18 and
    // the content is 36 high. Without wrapping it stays at x 100. Width 200 holds all three in one
    // row. Width 40 is less than one item, yet a row still takes one: 3 x 18 = 54.
    const std::vector<Case> cases = {
        {true, 120, {{0, 0}, {50, 0}, {0, 18}}, 36},
        {false, 120, {{0, 0}, {50, 0}, {100, 0}}, 18},
        {true, 200, {{0, 0}, {50, 0}, {100, 0}}, 18},
        {true, 40, {{0, 0}, {0, 18}, {0, 36}}, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wrap) + " " + std::to_string(c.width));
        UI_KestoListBox list(true, false, c.wrap);
        EXPECT_TRUE(list.IsHorizontal());
        EXPECT_EQ(list.WrapsItems(), c.wrap);
        list.SetFrame({0, 0, 120, 60});
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            auto item = list.CreateKestoListBoxItem(name, false, false);
            item->SetLocalRect({0, 0, 50, UI_KestoListBox::kDefaultRowHeight});
            list.AppendItem(item);
        }
        // The items went in at width 120; changing the width afterwards makes the list lay them
        // out anew, which an arrangement fixed at insertion would fail.
        list.SetFrame({0, 0, c.width, 60});
        for (size_t i = 0; i < c.places.size(); ++i) {
            const auto rect = list.GetItemRect(i);
            EXPECT_EQ(rect.x, c.places[i].first) << i;
            EXPECT_EQ(rect.y, c.places[i].second) << i;
            EXPECT_EQ(rect.width, 50) << i;
            // A point inside the item finds it.
            if (rect.x + 5 < c.width) {
                EXPECT_EQ(list.ItemAt({rect.x + 5, rect.y + 5}), static_cast<long>(i));
            }
        }
        EXPECT_EQ(list.GetContentHeight(), c.contentHeight);
    }
    // Where no item lies nothing is found; a vertical list ignores wrapping.
    UI_KestoListBox wrapped(true, false, true);
    wrapped.SetFrame({0, 0, 120, 60});
    auto item = wrapped.CreateKestoListBoxItem(u"a", false, false);
    item->SetLocalRect({0, 0, 50, 18});
    wrapped.AppendItem(item);
    // The only item ends at x 50, so x 80 lies in its row but beside it.
    EXPECT_EQ(wrapped.ItemAt({80, 5}), -1);
    UI_KestoListBox down(false, true, true);
    EXPECT_FALSE(down.IsHorizontal());
    EXPECT_FALSE(down.WrapsItems());
    EXPECT_TRUE(down.UsesCheckboxes());
}

TEST(KestoListBox, SingleSelectionLeavesOneRowAndRowClicksToggleTheirBox)
{
    UI_KestoListBox list;
    // Five rows of 18 make 90, more than the 36 visible, so selecting a far row has to scroll.
    list.SetFrame({0, 0, 120, 36}); // two rows shown
    std::vector<UI_KestoListBoxItemP> items;
    for (int i = 0; i < 5; ++i) {
        // The last argument is true for rows 0, 2 and 4: those turn their box on a click anywhere
        // in the row, the others only on the box itself.
        items.push_back(list.CreateKestoListBoxItem(u"Layer " + std::u16string(1, u'1' + i), true, i % 2 == 0));
        EXPECT_EQ(items.back()->GetLocalRect().height, UI_KestoListBox::kDefaultRowHeight);
        list.AppendItem(items.back());
    }
    int changes = 0;
    list.SetSelectionChangedCallback([&](unsigned) { ++changes; });
    // The second request replaces the first, and each one reports a change, hence 2.
    list.ItemRequestsSelectionChange(items[1].get(), 0, false);
    list.ItemRequestsSelectionChange(items[4].get(), 0, false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.GetFirstSelected(), 4);
    EXPECT_EQ(list.GetLastSelectedIndex(), 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(list.IsItemSelected(i));
    EXPECT_EQ(list.GetScrollPosition(), 5 * 18 - 36); // the row scrolled into view

    // Besides testing the way back, this brings the scroll position to 0, which the clicks below
    // rely on: y 9 is then the middle of row 0 and y 27 that of row 1.
    list.ItemRequestsSelectionChange(items[0].get(), 0, false);
    EXPECT_EQ(list.GetScrollPosition(), 0);
    // Row 0 toggles on a row click, row 1 only on its box; each turn is
    // reported with the box's new state in place.
    std::vector<std::pair<size_t, bool>> turned;
    list.SetCheckboxChangedCallback([&](size_t index) { turned.emplace_back(index, items[index]->IsChecked()); });
    for (int action : {nubraui::ui::MouseEvent::kPress, nubraui::ui::MouseEvent::kRelease})
        list.UI_DoMouseEvent(&list, ListClickAt(80, 9, action));
    EXPECT_TRUE(items[0]->IsChecked());
    for (int action : {nubraui::ui::MouseEvent::kPress, nubraui::ui::MouseEvent::kRelease})
        list.UI_DoMouseEvent(&list, ListClickAt(80, 27, action));
    EXPECT_FALSE(items[1]->IsChecked());
    EXPECT_EQ(list.GetFirstSelected(), 1);
    for (int action : {nubraui::ui::MouseEvent::kPress, nubraui::ui::MouseEvent::kRelease})
        list.UI_DoMouseEvent(&list, ListClickAt(10, 27, action));
    EXPECT_TRUE(items[1]->IsChecked());
    // The click on row 1 at x 80 moved the selection but turned no box, so it left no entry.
    EXPECT_EQ(turned, (std::vector<std::pair<size_t, bool>>{{0, true}, {1, true}}));
    // Selecting on mouse up: the press alone changes nothing.
    list.SetSelectableOnMouseUp(true);
    list.UI_DoMouseEvent(&list, ListClickAt(80, 9, nubraui::ui::MouseEvent::kPress));
    EXPECT_TRUE(items[0]->IsChecked());
    EXPECT_EQ(list.GetFirstSelected(), 1);
    // The release does both jobs at once: it selects row 0 and turns its box, checked since the
    // first click, off again.
    list.UI_DoMouseEvent(&list, ListClickAt(80, 9, nubraui::ui::MouseEvent::kRelease));
    EXPECT_FALSE(items[0]->IsChecked());
    EXPECT_EQ(list.GetFirstSelected(), 0);

    UI_KestoListBox many(true);
    many.SetFrame({0, 0, 40, 100});
    auto a = many.CreateKestoListBoxItem(u"a", false, false);
    auto b = many.CreateKestoListBoxItem(u"a much longer layer name", false, false);
    many.AppendItem(a);
    many.AppendItem(b);
    // Unlike the list above, this one keeps the first row selected when the second is requested.
    many.ItemRequestsSelectionChange(a.get(), 0, false);
    many.ItemRequestsSelectionChange(b.get(), 0, false);
    EXPECT_TRUE(many.IsItemSelected(0) && many.IsItemSelected(1));
    // Measures the widest item and gives that width to both, even beyond the frame's 40, so the
    // short "a" is as wide as the long name.
    const float widest = many.AutoLayoutItems();
    EXPECT_GT(widest, 40);
    EXPECT_EQ(a->GetLocalRect().width, widest);
    EXPECT_EQ(b->GetLocalRect().width, widest);
}

} // namespace
