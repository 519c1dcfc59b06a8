// The controls on screen (offscreen), in the application's real main
// window, at scale 1 and 2: the registration control with its centre
// point, the open line-style popup with its seven styles, the font popup
// over the fixture fonts, and a picture button asking for the screen's
// density. KESTO_CONTROLS_SHOT=/path/prefix saves the grabs as PNG.
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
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
#include "shell/App.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QMainWindow>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvel {
namespace {

TEST_P(ControlsScreenTest, TheRegistrationControlShowsItsCentrePointBlack)
{
    auto control = std::make_shared<UI_RegistrationControl_Kesto>();
    control->SetFrame({20, 20, 24, 24});
    control->SetValue(4);
    QWidget* widget = nubraui::controls::MakeControlWidget(*control, host);
    widget->show();
    const QImage image = Grab(*widget, "registration");
    ASSERT_FALSE(image.isNull());
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), Scale());
    EXPECT_LT(At(image, 12, 12).lightness(), 60) << "the centre square is black";
    EXPECT_GT(At(image, 4 + 0.5, 12).lightness(), 60) << "the left square is white inside";
    EXPECT_GT(At(image, 3, 3).lightness(), 200) << "white inside the top left square";

    // A press on the top left cell through the widget selects it.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(control->GetValue(), 0);
    delete widget;
}

TEST_P(ControlsScreenTest, TheOpenLineStylePopupShowsSevenStylesWithVisibleDashes)
{
    auto popup = std::make_shared<UI_LineStylePopup_Kesto>();
    popup->SetFrame({20, 20, 208, 20});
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
    popup->SetLineStyle(testing::MakeLine(2, 40, 60, 80));
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(popup->IsPopupShowing());
    QWidget* list = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup)
            list = top;
    }
    ASSERT_NE(list, nullptr);
    const QImage image = Grab(*list, "linestyles");
    EXPECT_EQ(list->height(), 7 * 20);
    // Row 2 (Dashed): several dashes along the sample; row 1 (Solid): one run.
    EXPECT_GE(DarkRuns(image, 2 * 20 + 10, 70, 198), 3);
    EXPECT_EQ(DarkRuns(image, 1 * 20 + 10, 70, 198), 1);
    const QColor selected = At(image, 200, 3 * 20 + 3);
    EXPECT_GT(selected.blue(), 150) << "the dotted entry is highlighted";
    EXPECT_LT(selected.red(), 60);
    popup->PopupWindowClosing(false);
    delete widget;
}

TEST_P(ControlsScreenTest, TheFontPopupListsTheFixtureFonts)
{
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", false);
    auto popup = std::make_shared<KestoFontNamePreviewPopup>(260, 1000);
    popup->SetFrame({20, 60, 180, 22});
    testing::FillFontPopup(*popup, {u"Courier", u"---", u"Arial", u"Georgia", u"Times", u"Verdana"});
    popup->SetValueString(u"Georgia", false);
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(popup->IsPopupShowing());
    QWidget* list = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup)
            list = top;
    }
    ASSERT_NE(list, nullptr);
    const QImage image = Grab(*list, "fonts");
    // The Georgia row is highlighted blue; the separator row has its line.
    const double row = popup->GetRowHeight();
    EXPECT_GT(At(image, 150, 3 * row + 3).blue(), 150);
    EXPECT_LT(At(image, 150, 3 * row + 3).red(), 60);
    EXPECT_LT(At(image, 100, 1 * row + row / 2).lightness(), 100);
    EXPECT_GT(At(image, 100, 1 * row + 3).lightness(), 200);
    popup->PopupWindowClosing(false);
    delete widget;
}

TEST_P(ControlsScreenTest, APictureButtonAsksForTheScreensDensity)
{
    testing::IconRecorder icons;
    auto button = std::make_shared<UI_PictureButton_Kesto>();
    button->SetFrame({20, 100, 24, 24});
    button->SetPictureButtonImage("ToolPen", kestopro::kIconMd);
    QWidget* widget = nubraui::controls::MakeControlWidget(*button, host);
    widget->show();
    Grab(*widget, "picturebutton");
    ASSERT_FALSE(icons.requests.empty());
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
    widget->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->UI_HasKeyboardFocus());
    QTest::keyClick(widget, Qt::Key_Left);
    EXPECT_EQ(field->GetKeyCode(), 1);
    EXPECT_EQ(field->GetText(), u"\u2039Left\u203a");
    QTest::keyClick(widget, Qt::Key_A);
    EXPECT_EQ(field->GetKeyCode(), 97);
    QTest::keyClick(widget, Qt::Key_Space);
    EXPECT_EQ(field->GetKeyCode(), 32);
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf16(u"\u2039Space\u203a")) << "the widget shows the key's name";
    field->UI_LoseKeyboardFocus();
    delete widget;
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
    popup->nubraui::controls::UI_InteractiveControlView::SetValue(0);
    popup->SetFrame({20, 180, 32, 22});
    std::vector<int> kinds;
    popup->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    QWidget* widget = nubraui::controls::MakeControlWidget(*popup, host);
    widget->show();
    // Chooses the third item once the menu is up.
    bool menuShown = false;
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuShown = true;
            menu->setActiveAction(menu->actions().at(2));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(menuShown);
    EXPECT_DOUBLE_EQ(popup->GetValue(), 2);
    EXPECT_EQ(kinds, (std::vector<int>{3}));
    EXPECT_FALSE(popup->IsPopupShowing());
    Grab(*widget, "picturepopup");
    EXPECT_EQ(icons.Last().name, "AlignRight") << "the face shows the chosen item's icon";
    delete widget;
}

TEST_P(ControlsScreenTest, ThePickersModeRadioButtonsAreOneGroupOnScreen)
{
    auto picker = std::make_shared<kestopro::UI_ColorPickerControlsContainer_Kesto>(
        nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, kestopro::kPickerHue, 255, false, nullptr);
    picker->SetFrame({0, 0, 240, 220});
    int calls = 0;
    picker->InstallColorChangedFunction(std::make_shared<std::function<void()>>([&] { ++calls; }));
    QWidget* widget = nubraui::controls::MakeControlWidget(*picker, host);
    widget->show();
    QApplication::processEvents();
    QRadioButton* green = nullptr;
    QRadioButton* hue = nullptr;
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
    EXPECT_EQ(picker->GetSquareView().GetMode(), kestopro::kPickerGreen);
    EXPECT_TRUE(green->isChecked());
    EXPECT_FALSE(hue->isChecked());
    QTest::mouseClick(green, Qt::LeftButton); // the one on stays on
    QApplication::processEvents();
    EXPECT_TRUE(green->isChecked());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Grab(*widget, "picker").isNull());
    delete widget;
}

INSTANTIATE_TEST_SUITE_P(Scales, ControlsScreenTest, ::testing::Values("", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "Scale2" : "Scale1");
                         });

} // namespace
} // namespace tarvel
