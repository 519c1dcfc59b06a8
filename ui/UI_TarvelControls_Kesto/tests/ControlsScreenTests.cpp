// The controls on screen (offscreen), in the application's real main
// window, at scale 1 and 2: the registration control with its centre
// point, the open line-style popup with its seven styles, the font popup
// over the fixture fonts, and a picture button asking for the screen's
// density. KESTO_CONTROLS_SHOT=/path/prefix saves the grabs as PNG.
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/UI_TarvelControls_Kesto/ColorPickerDialog.h"
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"
#include "playerengine/AuthorSound.h"
#include "nubraui/controls/ScrollBar.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/KeypressEventEdit.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsScreenFixture.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include "Localization/Localizer.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/QtFront.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppFramework/SketchDocSwatches.h"
#include "revozodod/FileSupport.h"

// The second macro is needed because ## pastes its argument unexpanded. KESTO_WIDEN expands
// KESTO_EXAMPLES_DIR to its string first and KESTO_WIDEN2 then puts the u in front; with a single
// step the result would be the unknown name uKESTO_EXAMPLES_DIR.
#define KESTO_WIDEN2(x) u##x
#define KESTO_WIDEN(x) KESTO_WIDEN2(x)
#define KESTO_EXAMPLES_DIR_U KESTO_WIDEN(KESTO_EXAMPLES_DIR)

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QMouseEvent>
#include <QLineEdit>
#include <QBuffer>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QMainWindow>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvel {
namespace {

// The popup window on screen (the last visible one), or null.
QWidget* ShownPopupWindow()
{
    QWidget* list = nullptr;
    // Compares with the whole of Qt::Popup because that value includes the Qt::Window bit: a plain
    // window shares this bit and would pass a test for nonzero.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup)
            list = top;
    return list;
}

TEST_P(ControlsScreenTest, TheRegistrationControlShowsItsCentrePointBlack)
{
    auto control = std::make_shared<UI_RegistrationControl_Kesto>();
    control->SetFrame({20, 20, 24, 24});
    // The nine cells count from the top left, row by row, so 4 is the centre and 0 the corner
    // clicked below.
    control->SetValue(4);
    QWidget* widget = nubraui::controls::MakeControlWidget(*control, host);
    widget->show();
    const QImage image = Grab(*widget, "registration");
    ASSERT_FALSE(image.isNull());
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), Scale());
    // At takes widget units and multiplies by the image's pixel ratio, so the same points serve
    // both scales: (12, 12) reads pixel (24, 24) at scale 2.
    EXPECT_LT(At(image, 12, 12).lightness(), 60) << "the centre square is black";
    EXPECT_GT(At(image, 4 + 0.5, 12).lightness(), 60) << "the left square is white inside";
    EXPECT_GT(At(image, 3, 3).lightness(), 200) << "white inside the top left square";

    // A press on the top left cell through the widget selects it.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(control->GetValue(), 0);
    // The widget works on the control by reference. The control ends with this test body, while
    // host is deleted only in TearDown, so the widget has to go here rather than with its parent.
    delete widget;
}

TEST_P(ControlsScreenTest, TheOpenLineStylePopupShowsSevenStylesWithVisibleDashes)
{
    auto popup = std::make_shared<UI_LineStylePopup_Kesto>();
    popup->SetFrame({20, 20, 208, 20});
    // The kinds 0 to 5 with a thickness; Hairline and Solid share kind 0 and differ only in
    // thickness, 0 against 40. The order of the table is the order of the rows probed below.
    const struct {
        uint8_t kind;
        int16_t thickness;
        const char* key;
    } styles[] = {{0, 0, "$$$/Line/Hairline=Hairline"}, {0, 40, "$$$/Line/Solid=Solid"},
                  {1, 40, "$$$/Line/Dashed=Dashed"},   {2, 40, "$$$/Line/Dotted=Dotted"},
                  {3, 40, "$$$/Line/Ragged=Ragged"},   {4, 40, "$$$/Line/Stippled=Stippled"},
                  {5, 40, "$$$/Line/Hatched=Hatched"}};
    for (const auto& s : styles) {
        SHAPE_LINE line = testing::MakeLine(s.kind, s.thickness, s.kind == 1 ? 120 : 60, 80);
        popup->AddItem(&line, s.key, false);
    }
    // Chooses Dotted, the fourth entry, so row 3 is the one expected to be highlighted when the
    // list opens.
    popup->SetLineStyle(testing::MakeLine(2, 40, 60, 80));
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(popup->IsPopupShowing());
    QWidget* list = ShownPopupWindow();
    ASSERT_NE(list, nullptr);
    const QImage image = Grab(*list, "linestyles");
    EXPECT_EQ(list->height(), 7 * 20);
    // Row 2 (Dashed): several dashes along the sample; row 1 (Solid): one run.
    EXPECT_GE(DarkRuns(image, 2 * 20 + 10, 70, 198), 3);
    // Each row is 20 high, so y 30 is the middle of row 1. DarkRuns counts the changes from light
    // to dark, so an unbroken line gives exactly 1 however long it is, and a dashed one gives a
    // run for each dash.
    EXPECT_EQ(DarkRuns(image, 1 * 20 + 10, 70, 198), 1);
    // The point (200, 63) lies to the right of the sample and near the row's top edge, so it reads
    // the highlight and not a dot.
    const QColor selected = At(image, 200, 3 * 20 + 3);
    EXPECT_GT(selected.blue(), 150) << "the dotted entry is highlighted";
    EXPECT_LT(selected.red(), 60);
    // Ends the open popup before its widget is deleted.
    popup->PopupWindowClosing(false);
    delete widget;
}

// A picture popup's menu takes the icon menu's layout: items as high as its
// item height, pictures in a column of its width, each item with a custom
// icon showing the item image function's picture.
TEST_P(ControlsScreenTest, APicturePopupsMenuFollowsItsIconMenuLayout)
{
    auto popup = std::make_shared<KestoPicturePopup>();
    popup->SetFrame({20, 60, 40, 24});
    popup->Init();
    // Parameter 0 is the width of the icon column and parameter 1 the height of an item, as the
    // checks for 26 and 24 at the end show.
    popup->SetIconMenuParameter(0, 26);
    popup->SetIconMenuParameter(1, 24);
    // Runs later, when a picture is needed for an item, and reads the name and size that AddImage
    // stored for that index. It can therefore be installed before there are any items.
    popup->SetItemImageFunction([&](UI_PictureSupplyMessage* message, int item) {
        kestopro::IconOptions options(popup->GetIconSize(item), kestopro::kIconNormal);
        message->SetImage(GetIconPicture(popup->GetIconName(item), options));
    });
    for (const char* name : {"Add", "Remove", "Up"}) {
        popup->AddItemWithCustomIcon(CString::FromUtf8(name).Str());
        popup->AddImage(name, kestopro::kIconSm);
    }
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    // These zeros stay if no menu comes up, since the timer's function then returns early, and the
    // checks at the end fail.
    int height = 0, iconColumn = 0, icons = 0, items = 0;
    // Has to be set before DoPopupMenu, which does not return until the menu is closed: the timer
    // fires inside the menu's own event loop, takes the measures and closes it.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        Grab(*menu, "iconmenu");
        for (QAction* action : menu->actions()) {
            ++items;
            // Keeps the tallest item, so one item that grew past the wanted 24 is enough to fail.
            height = std::max(height, menu->actionGeometry(action).height());
            icons += action->icon().isNull() ? 0 : 1;
        }
        iconColumn = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
        menu->close();
    });
    popup->DoPopupMenu(0);
    EXPECT_EQ(items, 3);
    EXPECT_EQ(height, 24);
    EXPECT_EQ(iconColumn, 26);
    EXPECT_EQ(icons, 3) << "each item with its picture";
    delete widget;
}

TEST_P(ControlsScreenTest, TheFontPopupListsTheFixtureFonts)
{
    // The next font test needs this preference on. Each of the two writes it for itself, so
    // neither depends on which ran first.
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", false);
    auto popup = std::make_shared<KestoFontNamePreviewPopup>(260, 1000);
    popup->SetFrame({20, 60, 180, 22});
    // The entry "---" becomes a separator but still takes a row: Courier is row 0, the separator
    // 1, Arial 2 and Georgia 3.
    testing::FillFontPopup(*popup, {u"Courier", u"---", u"Arial", u"Georgia", u"Times", u"Verdana"});
    popup->SetValueString(u"Georgia", false);
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(popup->IsPopupShowing());
    QWidget* list = ShownPopupWindow();
    ASSERT_NE(list, nullptr);
    const QImage image = Grab(*list, "fonts");
    // The Georgia row is highlighted blue; the separator row has its line.
    const double row = popup->GetRowHeight();
    EXPECT_GT(At(image, 150, 3 * row + 3).blue(), 150);
    EXPECT_LT(At(image, 150, 3 * row + 3).red(), 60);
    // Two points in the separator's row: its middle has to be dark and a point near its top light,
    // which tells a thin line from a row that is dark all over.
    EXPECT_LT(At(image, 100, 1 * row + row / 2).lightness(), 100);
    EXPECT_GT(At(image, 100, 1 * row + 3).lightness(), 200);
    popup->PopupWindowClosing(false);
    delete widget;
}

TEST_P(ControlsScreenTest, TheFamilyPopupFilledByTheFontManagerShowsIconsAndSamples)
{
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    auto* manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
    ASSERT_NE(manager, nullptr);
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", true);
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"TextMenuPreviewSize", 1);
    auto popup = std::make_shared<KestoFontNamePreviewPopup>(400, 1000);
    popup->SetFrame({20, 60, 180, 22});
    fontpopups::PopulateFamiliesTarvel(*manager, nullptr, *popup, true, true);
    // Finds the row by its text, since its place depends on the families the manager lists. With
    // -1 for not found and row 0 needed for the selection, the check below asks for more than 0.
    int sans = -1;
    for (int i = 0; i < popup->GetCount(); ++i)
        if (popup->GetItemValueString(i) == u"DejaVu Sans")
            sans = i;
    ASSERT_GT(sans, 0);
    // Selects the first row so that the DejaVu Sans row is not highlighted: the blue searched for
    // below can then come from its icon and not from the highlight.
    popup->SetValue(0);
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(popup->IsPopupShowing());
    QWidget* list = ShownPopupWindow();
    ASSERT_NE(list, nullptr);
    const QImage image = Grab(*list, "fontfamilies");
    const double row = popup->GetRowHeight();
    EXPECT_EQ(row, popup->GetFontMenuData().GetIdealRowSize(1, false));
    // The window is 4 units higher than the menu size worked out from the font data.
    EXPECT_EQ(list->height(), popup->GetFontMenuData().GetMenuSize(1, false) + 4);
    // The DejaVu Sans row: the TrueType icon (blue) after the check mark's
    // room, then the name, then its sample in dark ink.
    const double y = sans * row + row / 2;
    // Looks for one pixel that is strongly blue and weak in red anywhere from x 22 to 41, so the
    // test does not depend on the icon's exact shape.
    bool blue = false;
    for (int x = 22; x < 42; ++x)
        blue |= At(image, x, y).blue() > 150 && At(image, x, y).red() < 100;
    EXPECT_TRUE(blue) << "the type icon";
    // The sample starts after the icon's room, the widest font name and a gap, so the name's own
    // letters cannot be counted as sample ink. At least two dark runs mean separate strokes and
    // not one solid block.
    const int sampleX = 44 + popup->GetMaxFontNameSize(1, false) + 22;
    EXPECT_GE(DarkRuns(image, y, sampleX, sampleX + 60), 2) << "the sample's letters";
    popup->PopupWindowClosing(false);
    delete widget;
}

TEST_P(ControlsScreenTest, APictureButtonAsksForTheScreensDensity)
{
    // Records the icon requests made from here on, so it has to exist before the button gets its
    // image.
    testing::IconRecorder icons;
    auto button = std::make_shared<UI_PictureButton_Kesto>();
    button->SetFrame({20, 100, 24, 24});
    button->SetPictureButtonImage("ToolPen", kestopro::kIconMd);
    QWidget* widget = nubraui::controls::MakeControlWidget(*button, host);
    widget->show();
    // The grab is made for its painting: drawing the button is what makes it ask for its icon at
    // the screen's density.
    Grab(*widget, "picturebutton");
    ASSERT_FALSE(icons.requests.empty());
    // The density travels in the scale, 1 or 2, while the requested size stays kIconMd at both.
    EXPECT_EQ(icons.Last().scale, static_cast<unsigned>(Scale()));
    EXPECT_EQ(icons.Last().size, kestopro::kIconMd);
    delete widget;
}

TEST_P(ControlsScreenTest, TheKeyPressFieldRecordsKeysTypedIntoItsWidget)
{
    auto field = std::make_shared<KeypressEventEdit>();
    field->SetFrame({20, 140, 120, 22});
    QWidget* widget = nubraui::controls::MakeControlWidget(*field, host);
    widget->show();
    // The key presses go to the widget, but the field records them only while its own node has the
    // keyboard focus, so the focus change is processed and checked first.
    widget->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->UI_HasKeyboardFocus());
    QTest::keyClick(widget, Qt::Key_Left);
    // The field keeps only the latest key: 1 for the left arrow, then 97, the code of a small a as
    // no Shift is held, then 32 for the space.
    EXPECT_EQ(field->GetKeyCode(), 1);
    EXPECT_EQ(field->GetText(), u"\u2039Left\u203a");
    QTest::keyClick(widget, Qt::Key_A);
    EXPECT_EQ(field->GetKeyCode(), 97);
    QTest::keyClick(widget, Qt::Key_Space);
    EXPECT_EQ(field->GetKeyCode(), 32);
    // The widget takes over the node's text while events are processed, so its text is read only
    // afterwards.
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf16(u"\u2039Space\u203a")) << "the widget shows the key's name";
    // The node with the keyboard focus is remembered outside this test, so the field gives the
    // focus up before it is destroyed.
    field->UI_LoseKeyboardFocus();
    delete widget;
}

// A number field drawn in a dialog: digits typed after a click reach it
// (their key-downs carry no key code of their own), and Tab to a control of
// its own ends the typing with the typed value, as Return would.
TEST_P(ControlsScreenTest, DigitsTypedIntoADrawnNumberFieldReachItAndTabEndsTheTyping)
{
    auto field = std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
    // With this flag a typed number is held to the range when the typing ends; the 150 typed at
    // the end depends on it and on the maximum of 100.
    field->SetFormatFlags(nubraui::controls::UI_HotTextNumber::kFormatClampToRange);
    field->SetWantsKeyboardFocus(true);
    field->SetMaximum(100);
    field->SetDecimalPlaces(2);
    field->SetFrame({20, 140, 80, 20});
    QWidget* widget = nubraui::controls::MakeControlWidget(*field, host);
    // A real Qt button beside the field, so that Tab has somewhere to go and the focus really
    // leaves the field.
    auto* next = new QPushButton(QStringLiteral("OK"), host);
    next->setGeometry(120, 140, 60, 24);
    widget->show();
    next->show();
    QApplication::processEvents();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QApplication::processEvents();
    ASSERT_TRUE(field->UI_HasKeyboardFocus());
    ASSERT_TRUE(field->IsEditingInPlace()) << "a click opens the value";
    QTest::keyClicks(widget, QStringLiteral("37.5"));
    // The bar at the end of the display text is the caret, shown while the value is being edited.
    EXPECT_EQ(field->GetDisplayText(), u"37.5|");
    QTest::keyClick(widget, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(next->hasFocus());
    EXPECT_FALSE(field->IsEditingInPlace());
    EXPECT_FALSE(field->UI_HasKeyboardFocus());
    // The value is taken over on the way out, with no Return pressed.
    EXPECT_DOUBLE_EQ(field->GetNumber(), 37.5);
    // Typed again and left by a click on the button.
    next->clearFocus();
    // The click opens the value again, and what is typed replaces it: the 37.5 left from before
    // does not mix with the 150.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::keyClicks(widget, QStringLiteral("150"));
    // The click moves the focus to the button, which ends the typing just as Tab did; 150 is over
    // the maximum and becomes 100.
    QTest::mouseClick(next, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(field->GetNumber(), 100) << "held to its range";
    delete next;
    delete widget;
}

// The envelope editor in a window: presses on its scroll bar reach it (the
// bar has no window of its own), so the thumb dragged scrolls the view and
// a press on the track pages.
TEST_P(ControlsScreenTest, TheEnvelopeEditorsScrollBarTakesPressesInItsWindow)
{
    // The model keeps a pointer to the sound and the editor one to the model, so they are declared
    // in this order: locals are destroyed in reverse, and each outlives what points to it.
    CAuthorSound sound;
    sound.format = static_cast<uint16_t>(soundformat::k16Bit | 3 << 2);
    sound.nSamples = 441000;
    // Two bytes for each 16-bit sample: 441000 samples need 882000 bytes, the same number that
    // goes into dataLen.
    sound.samples = CSampleBuffer::Create(size_t{sound.nSamples} * 2);
    sound.dataLen = sound.nSamples * 2;
    SndEnvelopeModel model({0, 0, 600, 320});
    model.SetSound(&sound, nullptr);
    model.SetInOut(0, static_cast<int>(sound.nSamples));
    model.SetEnvelope(SoundEnvelope{});
    auto editor = std::make_shared<tarvel::EnvelopeEditor>();
    editor->SetFrame({0, 0, 600, 320});
    editor->SetSndEnvelopeModel(&model);
    QWidget* widget = nubraui::controls::MakeControlWidget(*editor, host);
    widget->show();
    QApplication::processEvents();
    // The bar's frame is in the editor's own units, so the points below are first worked out in
    // the editor's widget and then mapped to the widget that gets the event.
    const nubraui::ui::RectF bar = editor->GetScrollBar()->GetFrame();
    const int y = static_cast<int>(bar.y + bar.height / 2);
    // Ten units in from the bar's left end. The view starts unscrolled, so the thumb is expected
    // there.
    const int from = static_cast<int>(bar.x) + 10;
    // As the window system does: to the widget under the pointer, which
    // keeps the mouse while the button is held.
    const QPoint press(from, y);
    // childAt gives null when no child widget covers the point; the editor's own widget then takes
    // the press.
    QWidget* under = widget->childAt(press) ? widget->childAt(press) : widget;
    const auto at = [&](int x) { return under->mapFrom(widget, QPoint(x, y)); };
    QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, at(from));
    for (int x = from + 20; x <= from + 100; x += 20) {
        // Built by hand so that the left button counts as held during the move, which makes it a
        // drag. The button argument is NoButton because a move changes no button.
        QMouseEvent move(QEvent::MouseMove, QPointF(at(x)), under->mapToGlobal(QPointF(at(x))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(under, &move);
    }
    QTest::mouseRelease(under, Qt::LeftButton, Qt::NoModifier, at(from + 100));
    // Kept as the mark to beat: the press on the track must scroll further than the drag did.
    const int dragged = model.scroll;
    EXPECT_GT(dragged, 0) << "the thumb follows the pointer";
    // Three units before the bar's right end, to the right of the thumb, so the press falls on the
    // track and scrolls forward.
    const QPoint track(static_cast<int>(bar.x + bar.width) - 3, y);
    QWidget* onTrack = widget->childAt(track) ? widget->childAt(track) : widget;
    QTest::mouseClick(onTrack, Qt::LeftButton, Qt::NoModifier, onTrack->mapFrom(widget, track));
    EXPECT_GT(model.scroll, dragged) << "a press on the track pages";
    delete widget;
}

// A multi-line field is a widget that holds line breaks: typed lines reach
// the node, and a text with a line break set on the node shows as two
// lines. The search field shows its magnifying glass and, with text, a
// button that clears it (the clear reaching the node as an edit).
TEST_P(ControlsScreenTest, AMultiLineFieldHoldsLineBreaksAndTheSearchFieldItsMagnifierAndClearButton)
{
    auto description = std::make_shared<UI_MultiLineScrollTextEdit_Kesto>();
    description->SetFrame({20, 140, 160, 60});
    std::vector<int> kinds;
    // Keeps the kind of every change in order; the checks look at the last one, editing while
    // typing and committed after leaving.
    description->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    QWidget* widget = nubraui::controls::MakeControlWidget(*description, host);
    widget->show();
    auto* lines = qobject_cast<QPlainTextEdit*>(widget);
    ASSERT_NE(lines, nullptr) << "not a one-line field";
    widget->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(widget, QStringLiteral("first"));
    // In a one-line field Return would end the typing; here it has to add a line break, which the
    // node holds as "\n".
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClicks(widget, QStringLiteral("second"));
    EXPECT_EQ(description->GetText(), u"first\nsecond");
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), nubraui::controls::kChangeEditing);
    description->SetText(u"one\ntwo");
    // SetText alone changes the node; Changed and the event processing after it bring the text to
    // the widget.
    description->Changed();
    QApplication::processEvents();
    EXPECT_EQ(lines->toPlainText(), QStringLiteral("one\ntwo"));
    // The document counts one block for each line, so 2 shows that the break is a real one and not
    // a character inside a single line.
    EXPECT_EQ(lines->document()->blockCount(), 2);
    // Takes the focus off the field and gives it to host, since the commit is sent when the field
    // loses it.
    widget->clearFocus();
    host->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(kinds.back(), nubraui::controls::kChangeCommitted) << "leaving the field commits it";
    delete widget;

    auto search = std::make_shared<UI_SearchBox_Kesto>(false, false);
    search->SetFrame({20, 210, 180, 24});
    QWidget* box = nubraui::controls::MakeControlWidget(*search, host);
    box->show();
    auto* edit = qobject_cast<QLineEdit*>(box);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isClearButtonEnabled());
    // The glass is an action inside the line edit, found by its object name.
    QAction* magnifier = box->findChild<QAction*>(QStringLiteral("searchMagnifier"));
    ASSERT_NE(magnifier, nullptr);
    EXPECT_FALSE(magnifier->icon().isNull());
    search->SetText(u"ball");
    search->Changed();
    QApplication::processEvents();
    const QImage grab = box->grab().toImage();
    // The glass's ink at the left, beside the text.
    int ink = 0;
    // A background sample from the middle of the top edge, away from glass and text. Pixels in the
    // left part that differ from it count as ink; more than 10 are asked for, so a few stray ones
    // are not enough.
    const QColor base = grab.pixelColor(QPoint(box->width() / 2, 1) * grab.devicePixelRatio());
    for (int y = 4; y < 20; ++y)
        for (int x = 2; x < 20; ++x)
            ink += grab.pixelColor(QPoint(x, y) * grab.devicePixelRatio()) != base;
    EXPECT_GT(ink, 10) << "the magnifying glass is drawn";
    Grab(*box, "searchbox");
    // The clear button empties the field as the user's edit.
    QAction* clear = box->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
    // This is the object name Qt itself gives the clear action of a QLineEdit.
    ASSERT_NE(clear, nullptr) << "the clear button";
    // The action has no place to click, so the test looks for the tool button that carries it as
    // its default action.
    QToolButton* clearButton = nullptr;
    for (QToolButton* button : box->findChildren<QToolButton*>())
        if (button->defaultAction() == clear)
            clearButton = button;
    ASSERT_NE(clearButton, nullptr);
    std::vector<int> heard;
    // Installed only after the text "ball" was set, so the list holds nothing but what the clear
    // button caused. A null message would be noted as -1.
    search->NotifyWhenChanged([&heard](nubraui::controls::UI_ControlChangedMessage* message) {
        heard.push_back(message ? message->kind : -1);
    });
    clearButton->click();
    QApplication::processEvents();
    EXPECT_EQ(search->GetText(), u"");
    // Heard as typing would be, then as the clear button's own change.
    EXPECT_EQ(heard, (std::vector<int>{nubraui::controls::kChangeEditing, nubraui::controls::kChangeValue}));
    delete box;
}

TEST_P(ControlsScreenTest, APicturePopupChoosesFromItsMenu)
{
    testing::IconRecorder icons;
    auto popup = std::make_shared<KestoPicturePopup>();
    popup->Init();
    for (const char* name : {"AlignLeft", "AlignCenter", "AlignRight"}) {
        popup->AddItem(std::u16string(name, name + std::char_traits<char>::length(name)));
        popup->AddImage(name, kestopro::kIconSm);
    }
    // The qualified name calls the SetValue of UI_InteractiveControlView itself and no version
    // from a class derived from it. It comes before the handler is installed, so this first value
    // cannot appear in kinds.
    popup->nubraui::controls::UI_InteractiveControlView::SetValue(0);
    popup->SetFrame({20, 180, 32, 22});
    std::vector<int> kinds;
    popup->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    // Chooses the third item once the menu is up.
    bool menuShown = false;
    // Set before the click because the click returns only once the menu is gone; the choice has to
    // be made from inside the menu's event loop.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuShown = true;
            menu->setActiveAction(menu->actions().at(2));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(menuShown);
    // Action 2 is the third entry, AlignRight, which replaces the starting value 0.
    EXPECT_DOUBLE_EQ(popup->GetValue(), 2);
    EXPECT_EQ(kinds, (std::vector<int>{3}));
    EXPECT_FALSE(popup->IsPopupShowing());
    Grab(*widget, "picturepopup");
    // The last icon request comes from drawing the button's face after the choice, so it names the
    // new item and not AlignLeft.
    EXPECT_EQ(icons.Last().name, "AlignRight") << "the face shows the chosen item's icon";
    delete widget;
}

// The menu of a popup of icons shows each item with its icon.
TEST_P(ControlsScreenTest, APicturePopupsMenuItemsCarryTheirIcons)
{
    std::vector<std::string> asked;
    // Replaces the icon source with one that notes each name asked for and draws a plain square,
    // so the test needs no icon files. The previous source is kept for the end.
    IconSource previous = SetIconSource([&](const std::string& name, const kestopro::IconOptions&) {
        asked.push_back(name);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(name == "AlignRight" ? Qt::red : Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // UI_Picture takes encoded image bytes and not pixels, so the square is written as PNG
        // into memory and those bytes are copied into the picture.
        image.save(&buffer, "PNG");
        auto picture = std::make_shared<nubraui::controls::UI_Picture>();
        picture->name = name;
        picture->bytes = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        return nubraui::controls::UI_PictureP(picture);
    });
    auto popup = std::make_shared<KestoPicturePopup>();
    popup->Init();
    for (const char* name : {"AlignLeft", "AlignCenter", "AlignRight"}) {
        popup->AddItem(std::u16string(name, name + std::char_traits<char>::length(name)));
        popup->AddImage(name, kestopro::kIconSm);
    }
    popup->nubraui::controls::UI_InteractiveControlView::SetValue(0);
    popup->SetFrame({20, 180, 32, 22});
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    std::vector<bool> withIcons;
    // This time the menu is only looked at: each item's icon is noted and the menu is closed
    // without a choice.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                withIcons.push_back(!action->icon().isNull());
            menu->close();
        }
    });
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(withIcons, (std::vector<bool>{true, true, true}));
    for (const char* name : {"AlignLeft", "AlignCenter", "AlignRight"})
        EXPECT_NE(std::find(asked.begin(), asked.end(), name), asked.end()) << name;
    // A plain picture popup's items have none.
    EXPECT_FALSE(nubraui::controls::UI_PicturePopup().GetItemPicture(0, 1));
    // Items run from 0 to 2, so 3 is one past the end and must give no picture.
    EXPECT_FALSE(popup->GetItemPicture(3, 1)) << "outside the items";
    delete widget;
    // The test's source writes to the local list asked, so it is taken out before that list ends.
    SetIconSource(std::move(previous));
}

TEST_P(ControlsScreenTest, ThePickersModeRadioButtonsAreOneGroupOnScreen)
{
    auto picker = std::make_shared<kestopro::UI_ColorPickerControlsContainer_Kesto>(
        nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, kestopro::kPickerHue, 255, false, nullptr);
    picker->SetFrame({0, 0, 240, 220});
    int calls = 0;
    // Counts colour changes. Switching the mode only changes how the same colour is shown, so this
    // has to be 0 after the clicks.
    picker->InstallColorChangedFunction(std::make_shared<std::function<void()>>([&] { ++calls; }));
    QWidget* widget = nubraui::controls::MakeControlWidget(*picker, host);
    widget->show();
    QApplication::processEvents();
    QRadioButton* green = nullptr;
    QRadioButton* hue = nullptr;
    // The radio buttons are found by their labels; green and hue stand for any two of the group.
    for (QRadioButton* radio : widget->findChildren<QRadioButton*>()) {
        if (radio->text() == "G:")
            green = radio;
        if (radio->text() == "H:")
            hue = radio;
    }
    ASSERT_TRUE(green && hue);
    EXPECT_TRUE(hue->isChecked());
    QTest::mouseClick(green, Qt::LeftButton);
    QApplication::processEvents();
    // Checks the model side as well: the square must now work in green mode, not just the button
    // look pressed.
    EXPECT_EQ(picker->GetSquareView().GetMode(), kestopro::kPickerGreen);
    EXPECT_TRUE(green->isChecked());
    EXPECT_FALSE(hue->isChecked());
    QTest::mouseClick(green, Qt::LeftButton); // the one on stays on
    QApplication::processEvents();
    EXPECT_TRUE(green->isChecked());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Grab(*widget, "picker").isNull());

    // The square on screen shows the raster drawbot's pixels.
    auto* square = dynamic_cast<QWidget*>(picker->GetSquareView().UI_GetPeer());
    ASSERT_NE(square, nullptr);
    const QImage shown = Grab(*square, "picker-square");
    // Draws the same node a second time, into memory, as the reference for what the widget shows.
    nubraui::drawbot::RasterDrawbot raster(114, 114);
    picker->GetSquareView().UI_Draw(raster);
    for (int y = 4; y < 110; y += 15)
        for (int x = 4; x < 110; x += 15) {
            const uint32_t want = raster.Pixel(x, y);
            // The quarter keeps the reading on the pixel's first device pixel at both scales: at
            // scale 2, x 4.25 becomes 8.5 and is cut to 8. The step of 15 from 4 to 109 gives 8
            // points each way, 64 in all.
            EXPECT_EQ(At(shown, x + 0.25, y + 0.25).rgb(), QColor::fromRgb(want).rgb()) << x << "," << y;
        }
    delete widget;
}

TEST_P(ControlsScreenTest, TheColorPickerDialogFollowsADragInItsSquareAndReturnsTheColourOnOk)
{
    kestopro::ColorRGBA colour{1, 0, 0, 1};
    std::u16string draggedHex;
    bool ran = false;
    // The dialog below blocks until it is closed, so everything that happens in it is done from
    // this timer, set beforehand.
    QTimer::singleShot(100, [&] {
        ran = true;
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        // The focused mode button leads to the picker.
        auto* node = dynamic_cast<nubraui::controls::UI_View*>(nubraui::ui::UI_SubView::UI_GetKeyboardFocus());
        kestopro::UI_ColorPickerControlsContainer_Kesto* picker = nullptr;
        // Climbs from the focused node through its parents until one is the picker.
        for (; node && !picker; node = node->GetParentView())
            picker = dynamic_cast<kestopro::UI_ColorPickerControlsContainer_Kesto*>(node);
        ASSERT_NE(picker, nullptr);
        // The fields start from the colour passed in: full red is 255 and ff0000.
        EXPECT_EQ(picker->FindChildAs<nubraui::controls::UI_HotTextNumber>("HotText_Red")->GetDisplayText(), u"255");
        EXPECT_EQ(picker->FindChildAs<nubraui::controls::UI_TextEdit>("Hex")->GetText(), u"ff0000");
        const QImage before = Grab(*window, "picker-dialog");
        EXPECT_FALSE(before.isNull());
        auto* square = dynamic_cast<QWidget*>(picker->GetSquareView().UI_GetPeer());
        auto* slider = dynamic_cast<QWidget*>(picker->GetSliderView().UI_GetPeer());
        ASSERT_TRUE(square && slider);
        EXPECT_TRUE(square->isVisible() && slider->isVisible());
        QTest::mousePress(square, Qt::LeftButton, {}, QPoint(20, 20));
        // The release point is the one that counts: the colour read next belongs to (60, 80), not
        // to the press at (20, 20).
        QTest::mouseMove(square, QPoint(60, 80));
        QTest::mouseRelease(square, Qt::LeftButton, {}, QPoint(60, 80));
        QApplication::processEvents();
        // Kept so that the colour returned after OK can be compared with what the dialog showed
        // last.
        draggedHex = picker->FindChildAs<nubraui::controls::UI_TextEdit>("Hex")->GetText();
        EXPECT_NE(draggedHex, u"ff0000");
        EXPECT_NE(picker->FindChildAs<nubraui::controls::UI_HotTextNumber>("HotText_Green")->GetDisplayText(), u"0");
        Grab(*window, "picker-dialog-dragged");
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == "OK")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    // True only when the dialog is left with OK; the chosen colour is then written back into the
    // variable passed in.
    ASSERT_TRUE(kestopro::RunColorPickerDialog(colour));
    EXPECT_TRUE(ran);
    // The application's mark for an open picker has to be cleared once the dialog is gone.
    EXPECT_FALSE(app->pickerDialogOpen);
    char hex[8];
    // Turns the channels back into hex, rounding to the nearest of 0 to 255 so that a value like
    // 0.4 gives 66 and not 65. Six digits and the final null fit in the eight characters.
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", static_cast<int>(std::lround(colour.red * 255)),
                  static_cast<int>(std::lround(colour.green * 255)), static_cast<int>(std::lround(colour.blue * 255)));
    EXPECT_EQ(std::u16string(hex, hex + 6), draggedHex);
}

TEST_P(ControlsScreenTest, TheSwatchButtonsPopupPreviewsHoveredSwatchesAndCommitsAClickedOne)
{
    using nubraui::controls::ColorPickerSwatchView;
    using nubraui::controls::ColorSwatchPopup;
    // The swatch list comes from a callback shared by all swatch views. This one turns the default
    // set, three bytes for each colour, into channels from 0 to 1.
    ColorPickerSwatchView::InstallSwatchListCallback(
        std::make_shared<std::function<void(std::vector<nubraui::drawbot::ColorRGBA>&)>>(
            [](std::vector<nubraui::drawbot::ColorRGBA>& colors) {
                const auto& set = nubraui::controls::defaultSwatchSet;
                for (size_t i = 0; i < set.size(); i += 3)
                    colors.push_back({set[i] / 255.0f, set[i + 1] / 255.0f, set[i + 2] / 255.0f, 1});
            }));
    auto button = std::make_shared<nubraui::controls::UI_ColorSwatchButton>(2);
    button->SetFrame({20, 20, 40, 20});
    // Starts as pure blue, so the later checks for red 1 and blue 0 both need a real change.
    button->SetColor({0, 0, 1, 1});
    int changes = 0;
    button->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage*) { ++changes; });
    QWidget* widget = nubraui::controls::MakeControlWidget(*button, host);
    widget->show();
    QApplication::processEvents();
    // The press alone opens the popup; no release is needed.
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(10, 10));
    QApplication::processEvents();
    ColorSwatchPopup& popup = ColorSwatchPopup::Shared();
    ASSERT_TRUE(popup.IsShown());
    QWidget* shown = QApplication::activePopupWidget();
    ASSERT_NE(shown, nullptr);
    // The popup's top edge sits at the button's top plus its height of 20.
    EXPECT_EQ(shown->geometry().top(), widget->mapToGlobal(QPoint(0, 0)).y() + 20) << "under the button";
    EXPECT_EQ(shown->width(), 303);
    auto* grid = dynamic_cast<QWidget*>(popup.GetSwatchView().UI_GetPeer());
    ASSERT_NE(grid, nullptr);
    // Red is swatch 6 x 21 + 1.
    const QPoint red(1 + 14 + 6, 1 + 6 * 14 + 6);
    // The cells are 14 apart, so red, in column 1 of row 6, is entered at (21, 91). The pointer
    // first stops one row higher, so that the second move really enters a new swatch.
    QTest::mouseMove(grid, red - QPoint(0, 14));
    QTest::mouseMove(grid, red);
    QApplication::processEvents();
    EXPECT_EQ(popup.GetColorField().GetText(), u"#FF0000");
    // Hovering fills the popup's field and sample but sends no change; only the click below does,
    // and exactly one.
    EXPECT_EQ(changes, 0);
    const QImage image = Grab(*shown, "swatch-popup");
    EXPECT_EQ(At(image, 10, 10).rgb(), QColor(255, 0, 0).rgb()) << "the sample previews the hovered red";
    QTest::mouseClick(grid, Qt::LeftButton, {}, red);
    QApplication::processEvents();
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(button->GetColor().red, 1);
    EXPECT_EQ(button->GetColor().blue, 0);
    EXPECT_EQ(At(Grab(*widget, "swatch-button"), 20, 10).rgb(), QColor(255, 0, 0).rgb());
    // The callback outlives the test unless it is taken out here.
    ColorPickerSwatchView::InstallSwatchListCallback(nullptr);
    delete widget;
}

TEST_P(ControlsScreenTest, TheOverlayReadsTheColourOfAShownWindowAndNothingOffTheScreens)
{
    // A window of its own and not a child of host, without a frame, so its whole area has the
    // known colour.
    QWidget painted;
    painted.setWindowFlags(Qt::FramelessWindowHint);
    painted.setAutoFillBackground(true);
    QPalette fill = painted.palette();
    fill.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    painted.setPalette(fill);
    painted.setGeometry(300, 200, 60, 40);
    painted.show();
    painted.raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painted));
    QApplication::processEvents();
    nubraui::drawbot::ColorRGBA colour{};
    // A point far off every screen gives false, and the colour reads as opaque black, so a caller
    // that ignores the result still has a defined colour.
    EXPECT_FALSE(UOverlayWindow::GetDisplayPixelColor(-30000, -30000, colour));
    EXPECT_EQ(colour.red + colour.green + colour.blue, 0);
    EXPECT_EQ(colour.alpha, 1);
    // The offscreen platform composes its windows for a grab without the
    // scale factor: region grabs at scale 2 read other pixels.
    if (Scale() != 1.0)
        return;
    // The middle of the 60 by 40 window, turned into screen coordinates, which the overlay
    // function works in.
    const QPoint centre = painted.mapToGlobal(QPoint(30, 20));
    ASSERT_TRUE(UOverlayWindow::GetDisplayPixelColor(static_cast<float>(centre.x()), static_cast<float>(centre.y()),
                                                     colour));
    // The channels come back between 0 and 1, so they are scaled and rounded before the comparison
    // with the painted bytes.
    EXPECT_EQ(std::lround(colour.red * 255), 0x33);
    EXPECT_EQ(std::lround(colour.green * 255), 0x66);
    EXPECT_EQ(std::lround(colour.blue * 255), 0x99);
}

// While the swatch popup is open the main window's shortcuts still work,
// except for keys typed into one of the popup's text fields.
TEST_P(ControlsScreenTest, TheSwatchPopupPassesKeysItDoesNotTakeToTheMainWindow)
{
    QMainWindow* main = front->GetMainWindow();
    auto* shortcut = new QAction(QStringLiteral("Popup key test"), main);
    // A combination made up for this test, so that the count shows only this action being
    // triggered.
    shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    main->addAction(shortcut);
    int triggered = 0;
    QObject::connect(shortcut, &QAction::triggered, shortcut, [&triggered] { ++triggered; });
    auto button = std::make_shared<tarvel::KestoColorSwatchButton>(0);
    button->SetFrame({20, 20, 40, 20});
    QWidget* widget = nubraui::controls::MakeControlWidget(*button, host);
    widget->show();
    QApplication::processEvents();
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(10, 10));
    QApplication::processEvents();
    ASSERT_NE(button->GetPopup(), nullptr);
    QWidget* shown = QApplication::activePopupWidget();
    ASSERT_NE(shown, nullptr);
    // Keys go to whatever has the focus inside the popup. If the focus is elsewhere, the popup
    // window itself gets them, as it would while it holds the keyboard.
    QWidget* focused = QApplication::focusWidget() && shown->isAncestorOf(QApplication::focusWidget())
                           ? QApplication::focusWidget()
                           : shown;
    // A focused line edit would keep the key for itself, and the first check is about keys the
    // popup does not take.
    ASSERT_EQ(qobject_cast<QLineEdit*>(focused), nullptr);
    QTest::keyClick(focused, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(triggered, 1);
    // A key no action has stays unused.
    QTest::keyClick(focused, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    // Still 1 from the first key: the J combination reached no action.
    EXPECT_EQ(triggered, 1);
    // Typed into a text field of the popup, the key stays there.
    auto* field = new QLineEdit(shown);
    field->show();
    field->setFocus();
    QApplication::processEvents();
    // Makes sure the popup sends keys to the new field; otherwise an unchanged count would prove
    // nothing.
    ASSERT_EQ(shown->focusWidget(), field);
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(triggered, 1);
    delete field;
    // The popup may be gone already, so its pointer is asked for again and checked before use.
    if (button->GetPopup())
        button->GetPopup()->UI_Hide(true);
    QApplication::processEvents();
    delete widget;
    // The main window belongs to the fixture, so the test removes the action it added to it.
    delete shortcut;
}

TEST_P(ControlsScreenTest, TheColourWellsPopupReportsHoversLiveRevertsOnEscapeAndCommitsSwatchesAndTheColorPicker)
{
    // Over the Welcome document: its swatches fill the popup.
    revozodod::filesupport::File welcome(std::u16string(KESTO_EXAMPLES_DIR_U u"/Welcome/Welcome.xks"));
    ASSERT_NE(app->OpenDocument(&welcome), nullptr);
    auto* document = dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument());
    ASSERT_NE(document, nullptr);
    ASSERT_NE(SwatchesOf(*document->GetSketchDoc()).GetColorList(), nullptr);
    // The number of swatches in the document. The grid must show at least these and may show more,
    // hence the comparison with "greater or equal".
    const int documentSwatches = SwatchesOf(*document->GetSketchDoc()).GetColorList()->GetCount();
    auto button = std::make_shared<tarvel::KestoColorSwatchButton>(tarvel::KestoColorSwatchButton::kSwatchAllowNone);
    button->SetFrame({20, 20, 40, 20});
    button->SetColor(nubraui::drawbot::ColorRGBA{0, 0, 1, 1});
    int live = 0, changes = 0;
    // Two separate reports: live follows the pointer while the popup is open, while changes counts
    // the committed choices.
    button->InstallNotifyLiveColorChangedFunction(std::make_shared<std::function<void()>>([&] { ++live; }));
    button->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage*) { ++changes; });
    QWidget* widget = nubraui::controls::MakeControlWidget(*button, host);
    widget->show();
    QApplication::processEvents();
    // Opens the popup and returns the one now in use. The pointer has to be fetched again after
    // each opening, because a closed popup is destroyed shortly afterwards.
    auto open = [&]() -> tarvel::KestoColorSwatchPopup* {
        QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(10, 10));
        QApplication::processEvents();
        return dynamic_cast<tarvel::KestoColorSwatchPopup*>(button->GetPopup());
    };
    tarvel::KestoColorSwatchPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsShown());
    EXPECT_GE(popup->GetGrid()->GetNumItems(), documentSwatches);
    EXPECT_GT(documentSwatches, 0);
    QWidget* shown = QApplication::activePopupWidget();
    ASSERT_NE(shown, nullptr);
    Grab(*shown, "kesto-swatch-popup");
    // Red: the first pure red swatch of the list.
    int red = 0;
    // The grid's items count from 1, which leaves 0 free to mean not found. The loop stops at the
    // first match.
    for (int i = 1; i <= popup->GetGrid()->GetNumItems() && !red; ++i)
        if (TarvelColorDef::ToColorRGBA(*static_cast<CColorDef*>(popup->GetGrid()->GetCellData(i))).red == 1 &&
            TarvelColorDef::ToColorRGBA(*static_cast<CColorDef*>(popup->GetGrid()->GetCellData(i))).green == 0 &&
            TarvelColorDef::ToColorRGBA(*static_cast<CColorDef*>(popup->GetGrid()->GetCellData(i))).blue == 0)
            red = i;
    ASSERT_GT(red, 0);
    auto* grid = dynamic_cast<QWidget*>(popup->GetGrid()->UI_GetPeer());
    ASSERT_NE(grid, nullptr);
    const nubraui::controls::RectF cell = popup->GetGrid()->GetCellRect(red);
    const QPoint at(static_cast<int>(cell.x + 7), static_cast<int>(cell.y + 7));
    // Comes in from the cell above, 15 units higher, so the move onto red is a change of cell.
    QTest::mouseMove(grid, at - QPoint(0, 15));
    QTest::mouseMove(grid, at);
    QApplication::processEvents();
    EXPECT_GT(live, 0);
    EXPECT_EQ(button->GetColor().red, 1) << "hovering red reports red live";
    // Goes to the widget with the focus, or to the popup when there is none.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key_Escape);
    QApplication::processEvents();
    // The live red was only a preview: Escape brings back the blue the button had before the popup
    // opened.
    EXPECT_EQ(button->GetColor().blue, 1) << "Escape reverts";
    EXPECT_EQ(button->GetColor().red, 0);

    popup = open();
    ASSERT_NE(popup, nullptr);
    // The new popup has a new grid, so its widget is fetched again. The point found for red still
    // fits, as both popups list the same swatches.
    grid = dynamic_cast<QWidget*>(popup->GetGrid()->UI_GetPeer());
    // Cleared so that the 1 expected below belongs to the click alone.
    changes = 0;
    QTest::mouseMove(grid, at);
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(button->GetColor().red, 1);
    EXPECT_EQ(At(Grab(*widget, "kesto-swatch-button"), 20, 10).rgb(), QColor(255, 0, 0).rgb());

    // A closed popup goes 0.1 s later, its window with it; the next click opens a new one.
    QTest::qWait(250);
    // Counts the popup windows still visible after the wait, to show that no closed one stays on
    // screen.
    int popupWindows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        popupWindows += (top->windowFlags() & Qt::Popup) == Qt::Popup && top->isVisible();
    EXPECT_EQ(popupWindows, 0);
    // The colour wheel opens the Color Picker; OK commits its colour.
    popup = open();
    ASSERT_NE(popup, nullptr);
    // With no presenter and a scripted driver in its place, the modal dialog runs without a
    // window, and the driver plays the user's part.
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([](nubraui::controls::UI_Dialog& dialog) {
        // Casts to references, so a dialog or picker of another type would throw here instead of
        // giving null.
        auto& picker = dynamic_cast<kestopro::UI_ColorPickerControlsContainer_Kesto&>(
            dynamic_cast<kestopro::ColorPickerDialog_Kesto&>(dialog).GetPicker());
        // Works on a copy of the model, which ModelUpdate then takes over as a whole. Raising
        // green to 1 on the red committed before gives yellow, so the button ends with red 1 and
        // green 1.
        kestopro::ColorPickerModel candidate = picker.GetConstModel();
        candidate.green = 1;
        picker.ModelUpdate(candidate);
        nubraui::controls::FindMarkedButton(dialog, true)->Click();
    });
    changes = 0;
    // Calls the colour wheel's handler directly; it returns when the dialog has been closed, so
    // the change can be checked right after.
    popup->ColorButtonChanged();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(button->GetColor().green, 1);
    EXPECT_EQ(button->GetColor().red, 1);
    delete widget;
}

TEST_P(ControlsScreenTest, MouseFilterNodesSeeTheEventsOfEveryControlFirst)
{
    struct Filter : nubraui::ui::UI_SubView {
        bool UI_DoPreMouseEvent(nubraui::ui::UI_Node* target, const nubraui::ui::MouseEvent& event) override
        {
            // Notes presses only, so the click below leaves one entry although its release passes
            // the filter too.
            if (event.GetAction() == nubraui::ui::MouseEvent::kPress)
                presses.push_back(target);
            // True stops the event here, and the control that was its target does not get it.
            return consume;
        }
        std::vector<nubraui::ui::UI_Node*> presses;
        bool consume = false;
    } filter;
    filter.UI_RegisterMouseFilter(true);
    auto button = std::make_shared<nubraui::controls::UI_ColorSwatchButton>(0);
    button->SetFrame({10, 10, 40, 20});
    QWidget* widget = nubraui::controls::MakeControlWidget(*button, host);
    widget->show();
    QApplication::processEvents();
    filter.consume = true;
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_EQ(filter.presses.size(), 1u);
    // The filter learns which control was meant: the button's node and not the widget or the
    // filter itself.
    EXPECT_EQ(filter.presses[0], static_cast<nubraui::ui::UI_Node*>(button.get()));
    // The same kind of press opens this popup in the swatch button test, so a closed popup shows
    // that the event was held back.
    EXPECT_FALSE(nubraui::controls::ColorSwatchPopup::Shared().IsShown()) << "consumed by the filter";
    // Takes the filter off the list before it goes out of scope, so that later mouse events do not
    // reach a destroyed object.
    filter.UI_RegisterMouseFilter(false);
    delete widget;
}

// The swatch popup's hex field on screen is drawn again for every new
// colour, also when the saturation (its number) stays the same.
TEST_P(ControlsScreenTest, TheHexFieldIsDrawnAgainForEveryNewColour)
{
    struct HexFieldDrawCounter : UI_HotTextColor_Kesto {
        void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override
        {
            // Counts the drawing and then leaves it to the real field, so the widget looks and
            // behaves as usual.
            ++draws;
            UI_HotTextColor_Kesto::UI_Draw(drawbot);
        }
        int draws = 0;
    };
    auto field = std::make_shared<HexFieldDrawCounter>();
    field->SetFrame({20, 20, 60, 19});
    field->SetValue(0x000099);
    QWidget* widget = nubraui::controls::MakeControlWidget(*field, host);
    widget->show();
    Grab(*widget, "hex-field");
    // From the starting 0x000099 to green and on to blue the colours are all fully saturated, so a
    // field that compared only that number would not be redrawn; grey then changes the saturation
    // to 0.
    for (const double colour : {double{0x00FF00}, double{0x0000FF}, double{0x808080}}) {
        SCOPED_TRACE(colour);
        // Clears the count before each colour, so drawings from the grab above or the colour
        // before are not counted.
        field->draws = 0;
        field->SetValue(colour);
        // Lets the waiting repaint run. No grab is taken here, because a grab paints by itself and
        // would hide a missing update.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_GT(field->draws, 0);
    }
    delete widget;
}

// Runs each test of the fixture twice: with the empty parameter QT_SCALE_FACTOR is unset, with "2"
// it is set to 2.
INSTANTIATE_TEST_SUITE_P(Scales, ControlsScreenTest, ::testing::Values("", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Names the two runs. The first character decides: the empty text
                             // starts with its final null and gives Scale1, so the name does not
                             // end up blank.
                             return std::string(*info.param ? "Scale2" : "Scale1");
                         });

} // namespace
} // namespace tarvel
