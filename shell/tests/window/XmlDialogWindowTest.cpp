// A script's XML dialog in the whole main window, offscreen: Commands > Run
// Command... runs a script calling ks.xmlPanelFromString; the dialog shows
// as a window of its outer size with the text box holding "Ball" and the
// OK and Cancel buttons; closing it cancels, as the script's trace says.
#include "shell/tests/window/AppWindowHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QEventLoop>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <fstream>

#include "ASCompiler/PlayerClasses.h"
#include "Dialogs/TargetNavigationControl.h"
#include "TarvelPanels/ConsolePanel.h"
#include "nubraui/webplayer/tests/TestMovies.h"
#include "shell/tests/ShellTestSupport.h"
#include "TestMovie/PlayerInstance.h"
#include "xmlToUI/ItemControls.h"
#include "xmlToUI/SwfControl.h"
#include "xmlToUI/XMLtoUI.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::ConsolePanel;
using kestotest::AppWindowHarness;

// Writes the script to a scratch folder and opens an empty Output panel;
// the script's path, or an empty path when the panel is missing.
fs::path PrepareScript(AppWindowHarness& h, const char* folderName, const std::string& text, ConsolePanel*& panel)
{
    const fs::path script = kestotest::ScratchFolder(folderName) / "dialog.jsks";
    std::ofstream(script, std::ios::binary) << text;
    panel = h.Choose({"Window", "Output"}) ? ConsolePanel::GetInstance() : nullptr;
    if (!panel)
        return {};
    panel->ClearOutput();
    return script;
}

TEST(XmlDialogWindowTest, RunCommandShowsTheScriptsDialog)
{
    AppWindowHarness h{"kesto_shell_commands_tests"};
    ConsolePanel* panel = nullptr;
    const fs::path script = PrepareScript(h, "xml-dialog-window",
        "var r = ks.xmlPanelFromString('<dialog title=\"Ball\" buttons=\"accept,cancel\">"
           "<property id=\"p\" value=\"x\"/><label value=\"Name:\"/>"
           "<textbox id=\"name\" value=\"Ball\" required=\"true\"/><checkbox id=\"c\" label=\"Check\"/>"
           "<menulist id=\"m\"><menuitem label=\"One\" value=\"1\"/><menuitem label=\"Two\"/></menulist></dialog>');\n"
           "ks.trace(r.dismiss + ' ' + r.name);\n", panel);
    ASSERT_TRUE(panel);

    bool seen = false;
    QSize size, expected;
    QStringList edits, buttons;
    QTimer::singleShot(200, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        CRuntimeDialog* running = XMLtoUI::GetInstance()->GetCurrentDialog();
        if (!shown || !running)
            return;
        seen = true;
        size = shown->size();
        expected = QSize(static_cast<int>(running->GetInfo().width), static_cast<int>(running->GetInfo().height));
        for (QLineEdit* edit : shown->findChildren<QLineEdit*>())
            edits << edit->text();
        for (QPushButton* button : shown->findChildren<QPushButton*>())
            if (button->isVisible())
                buttons << button->text();
        shown->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "xml-dialog.png").string()));
        shown->reject();
    });
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    h.Settle();
    ASSERT_TRUE(seen) << "the dialog was not shown";
    EXPECT_EQ(size, expected);
    EXPECT_TRUE(edits.contains(QStringLiteral("Ball"))) << edits.join(",").toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("OK"))) << buttons.join(",").toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancel"))) << buttons.join(",").toStdString();
    EXPECT_EQ(panel->GetOutput(), u"cancel Ball\n");
}

// The controls on screen: the text box, the checked box, the menu's
// "Fast", the colour chip's swatch; picking Slow and OK gives speed 1.
TEST(XmlDialogWindowTest, TheControlsShowTheirValuesAndTheChosenEntryComesBack)
{
    AppWindowHarness h{"kesto_shell_commands_tests"};
    ConsolePanel* panel = nullptr;
    const fs::path script = PrepareScript(h, "xml-dialog-controls",
        "var r = ks.xmlPanelFromString('<dialog title=\"Ball\" buttons=\"accept,cancel\"><vbox>"
           "<textbox id=\"name\" value=\"Ball\"/><checkbox id=\"c\" label=\"Bounce\" checked=\"true\"/>"
           "<menulist id=\"speed\"><menuitem label=\"Slow\" value=\"1\"/>"
           "<menuitem label=\"Fast\" value=\"2\" selected=\"true\"/></menulist>"
           "<colorchip id=\"colour\" color=\"#336699\"/>"
           "<radiogroup id=\"size\"><radio label=\"Small\"/><radio label=\"Large\"/></radiogroup>"
           "<listbox id=\"l\"><listitem label=\"One\"/><listitem label=\"Two\"/></listbox>"
           "<popupslider id=\"alpha\" minvalue=\"0\" maxvalue=\"100\" value=\"40\"/>"
           "<choosefile id=\"file\" value=\"/tmp/a.swf\"/></vbox></dialog>');\n"
           "ks.trace(r.dismiss + ' ' + r.speed + ' ' + r.colour);\n", panel);
    ASSERT_TRUE(panel);

    bool seen = false;
    QStringList edits, combos;
    bool checked = false;
    int swatchPixels = 0;
    bool sliderShown = false;
    QTimer::singleShot(200, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        CRuntimeDialog* running = XMLtoUI::GetInstance()->GetCurrentDialog();
        if (!shown || !running)
            return;
        seen = true;
        for (QLineEdit* edit : shown->findChildren<QLineEdit*>())
            edits << edit->text();
        for (QCheckBox* box : shown->findChildren<QCheckBox*>())
            checked = checked || box->isChecked();
        for (QComboBox* combo : shown->findChildren<QComboBox*>())
            combos << combo->currentText();
        const QImage image = shown->grab().toImage();
        image.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "xml-dialog-controls.png").string()));
        // The swatch's pixels.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).name() == QStringLiteral("#336699"))
                    ++swatchPixels;
        // The popup slider's button opens its slider in a popup window.
        DLGITEMCLASS itemClass;
        if (auto* slider = dynamic_cast<CPopupSliderCtrl*>(running->GetDlgItem(CString(u"alpha"), itemClass))) {
            slider->GetSlider()->Press();
            QWidget* popup = QApplication::activePopupWidget();
            sliderShown = popup && popup->isVisible() && popup->width() > 16;
            slider->GetSlider()->OpenSlider(false);
        }
        // Slow, then OK.
        for (QComboBox* combo : shown->findChildren<QComboBox*>()) {
            const int slow = combo->findText(QStringLiteral("Slow"));
            if (slow >= 0) {
                combo->setCurrentIndex(slow);
                emit combo->activated(slow);
            }
        }
        for (QPushButton* button : shown->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("OK")) {
                button->click();
                break;
            }
    });
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    h.Settle();
    ASSERT_TRUE(seen) << "the dialog was not shown";
    EXPECT_TRUE(edits.contains(QStringLiteral("Ball"))) << edits.join(",").toStdString();
    EXPECT_TRUE(edits.contains(QStringLiteral("#336699"))) << edits.join(",").toStdString();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(combos.contains(QStringLiteral("Fast"))) << combos.join(",").toStdString();
    EXPECT_GT(swatchPixels, 40);
    EXPECT_TRUE(sliderShown);
    EXPECT_EQ(panel->GetOutput(), u"accept 1 #336699\n");
}

// A "kesto" element: its player view is a widget of the dialog at the
// element's place and size, and the player's window is that widget (a
// player that lays its own page over the view plays there).
TEST(XmlDialogWindowTest, AMoviesViewIsAWidgetOfTheDialogAndThePlayersWindow)
{
    AppWindowHarness h{"kesto_shell_commands_tests"};
    ConsolePanel* panel = nullptr;
    // In a folder of its own: the script's folder is made anew.
    const fs::path movie = kestotest::ScratchFolder("xml-dialog-movie-file") / "movie.swf";
    // One frame of a 300 by 200 stage.
    const unsigned char bytes[] = {'F',  'W',  'S',  10,   0x1d, 0,    0,    0,    0x70, 0x00,
                                   0x0b, 0xb8, 0x00, 0x00, 0x7d, 0x00, 0x00, 0x18, 0x01, 0x00,
                                   0x43, 0x02, 0x33, 0x66, 0x99, 0x40, 0x00, 0x00, 0x00};
    std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    const fs::path script = PrepareScript(h, "xml-dialog-movie",
        "var r = ks.xmlPanelFromString('<dialog title=\"Movie\" buttons=\"accept,cancel\"><vbox>"
           "<kesto id=\"m\" src=\"" + movie.string() + "\" width=\"300\" height=\"200\"/>"
           "<textbox id=\"t\" value=\"Ball\"/></vbox></dialog>');\n"
           "ks.trace(r.dismiss + ' ' + r.t);\n", panel);
    ASSERT_TRUE(panel);

    bool seen = false;
    QSize size;
    bool playerWindowIsTheWidget = false, accepted = false;
    QTimer::singleShot(200, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        CRuntimeDialog* running = XMLtoUI::GetInstance()->GetCurrentDialog();
        if (!shown || !running)
            return;
        seen = true;
        CSwfControl* control = nullptr;
        for (const auto& child : running->GetWindow()->GetContent()->GetChildren())
            if (auto* found = dynamic_cast<CSwfControl*>(child.get()))
                control = found;
        PlayerInstance* instance = control && control->GetPlayerView() ? control->GetPlayerView()->GetPlayerInstance() : nullptr;
        if (!instance) {
            shown->reject();
            return;
        }
        auto* widget = static_cast<QWidget*>(instance->GetWindowHandle());
        playerWindowIsTheWidget = widget && shown->isAncestorOf(widget) && widget->isVisible();
        if (widget)
            size = widget->size();
        // The movie accepts the dialog, as OK does.
        accepted = instance->GetAcceptHandler() && instance->GetAcceptHandler()();
        if (!accepted)
            shown->reject();
    });
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    h.Settle();
    ASSERT_TRUE(seen) << "the dialog was not shown";
    EXPECT_TRUE(playerWindowIsTheWidget);
    EXPECT_EQ(size, QSize(300, 200));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(panel->GetOutput(), u"accept Ball\n") << "the movie loaded: no control was left out";
}

// A "targetlist" element: the path field shows the root's path in the
// clear, the relative button is on; Absolute then OK gives the absolute
// path back.
TEST(XmlDialogWindowTest, ATargetListShowsTheRootsPathAndAbsoluteComesBack)
{
    AppWindowHarness h{"kesto_shell_commands_tests"};
    ConsolePanel* panel = nullptr;
    const fs::path script = PrepareScript(h, "xml-dialog-targets",
        "var r = ks.xmlPanelFromString('<dialog title=\"Target\" buttons=\"accept,cancel\"><vbox>"
           "<targetlist id=\"t\" pathtype=\"relative\"/></vbox></dialog>');\n"
           "ks.trace(r.dismiss + ' ' + r.t);\n", panel);
    ASSERT_TRUE(panel);

    bool seen = false;
    QStringList edits, radios;
    QTimer::singleShot(200, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        seen = true;
        for (QLineEdit* edit : shown->findChildren<QLineEdit*>())
            if (edit->echoMode() == QLineEdit::Normal)
                edits << edit->text();
        for (QRadioButton* radio : shown->findChildren<QRadioButton*>())
            radios << radio->text() + (radio->isChecked() ? QStringLiteral("*") : QString());
        shown->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "xml-dialog-targets.png").string()));
        for (QRadioButton* radio : shown->findChildren<QRadioButton*>())
            if (radio->text() == QStringLiteral("Absolute"))
                radio->click();
        for (QPushButton* button : shown->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("OK")) {
                button->click();
                break;
            }
    });
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    h.Settle();
    ASSERT_TRUE(seen) << "the dialog was not shown";
    EXPECT_TRUE(edits.contains(QStringLiteral("this"))) << edits.join(",").toStdString();
    EXPECT_TRUE(radios.contains(QStringLiteral("Relative*"))) << radios.join(",").toStdString();
    EXPECT_TRUE(radios.contains(QStringLiteral("Absolute"))) << radios.join(",").toStdString();
    EXPECT_EQ(panel->GetOutput(), u"accept Object(root)\n");
}

// Over a document with instances the tree lists its clips and buttons, with
// an icon for each kind; choosing one gives its relative path, Absolute then
// OK the absolute one.
TEST(XmlDialogWindowTest, ATargetListListsTheDocumentsInstancesAndGivesAChosenOnesPath)
{
    AppWindowHarness h{"kesto_shell_commands_tests"};
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Media" / "Media.xks"));
    ConsolePanel* panel = nullptr;
    const fs::path script = PrepareScript(h, "xml-dialog-target-rows",
        "var r = ks.xmlPanelFromString('<dialog title=\"Target\" buttons=\"accept,cancel\"><vbox>"
           "<targetlist id=\"t\" pathtype=\"relative\"/></vbox></dialog>');\n"
           "ks.trace(r.dismiss + ' ' + r.t);\n", panel);
    ASSERT_TRUE(panel);

    bool seen = false;
    QStringList rows, edits, iconless;
    QTimer::singleShot(200, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        CRuntimeDialog* running = XMLtoUI::GetInstance()->GetCurrentDialog();
        if (!shown || !running)
            return;
        seen = true;
        DLGITEMCLASS itemClass;
        auto* list = dynamic_cast<tarvel::controls::CTargetNavigationControl*>(
            running->GetDlgItem(CString(u"t"), itemClass));
        if (list) {
            tarvel::model::TargetItem* car = nullptr;
            for (tarvel::model::TargetItem* item : list->GetModel()->GetItems()) {
                rows << QString::fromStdU16String(item->GetLabel(0));
                if (item->GetLabel(0) == u"car")
                    car = item;
            }
            if (car)
                list->GetTree()->SelectRow(list->GetTree()->GetRow(car), true, true);
        }
        // Every kind of row has its icon among the application's images.
        tarvel::dialogs::TargetTreeController controller(nullptr, nullptr);
        controller.InitializePngIcon();
        using tarvel::model::CTargetRec;
        for (CTargetRec::Kind kind : {CTargetRec::kRoot, CTargetRec::kMovieClip, CTargetRec::kButton,
                                      CTargetRec::kScreen, CTargetRec::kText, CTargetRec::kVideo,
                                      CTargetRec::kCompiledClip}) {
            CTargetRec record(CString(u"x"), kind);
            tarvel::model::TargetItem item(nullptr, &record);
            if (!controller.GetPngForTreeItem(&item, 0))
                iconless << QString::number(kind);
        }
        for (QLineEdit* edit : shown->findChildren<QLineEdit*>())
            if (edit->echoMode() == QLineEdit::Normal)
                edits << edit->text();
        shown->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "xml-dialog-target-rows.png").string()));
        for (QRadioButton* radio : shown->findChildren<QRadioButton*>())
            if (radio->text() == QStringLiteral("Absolute"))
                radio->click();
        for (QPushButton* button : shown->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("OK")) {
                button->click();
                break;
            }
    });
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    h.Settle();
    ASSERT_TRUE(seen) << "the dialog was not shown";
    EXPECT_TRUE(rows.contains(QStringLiteral("root"))) << rows.join(",").toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("car"))) << rows.join(",").toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("sign"))) << rows.join(",").toStdString();
    EXPECT_TRUE(edits.contains(QStringLiteral("this.car"))) << edits.join(",").toStdString();
    EXPECT_TRUE(iconless.isEmpty()) << "kinds without an icon: " << iconless.join(",").toStdString();
    EXPECT_EQ(panel->GetOutput(), u"accept Object(root).car\n");
}

// A movie in a dialog, played by the web player, works the dialog through
// ExternalInterface as a script would: on its last frame it reads the text
// box (xmlui.get), sets it to what it read with "!" after it (xmlui.set) and
// accepts the dialog (xmlui.accept). Before that, calls the page makes with
// any other key (for every movie the page could name) are refused and
// change nothing.
TEST(XmlDialogWindowTest, AMovieWorksItsDialogThroughTheWebPlayerAndAnotherKeyIsRefused)
{
    AppWindowHarness h{"kesto_shell_commands_tests"};
    ConsolePanel* panel = nullptr;
    // In a folder of its own: the script's folder is made anew.
    const fs::path movie = kestotest::ScratchFolder("xml-dialog-xmlui-movie") / "xmlui.swf";
    // The ExternalInterface class, then ExternalInterface.call(...) of the
    // arguments pushed before (the last first) and their count.
    auto number = [](int n) {
        std::string push("\x96\x05\x00\x07", 4);
        for (int i = 0; i < 4; ++i)
            push += static_cast<char>((n >> (8 * i)) & 0xFF);
        return push;
    };
    // The class stands under the player runtime's package root, which the
    // build reads from the player's class library.
    const std::string externalInterface = kestotest::Push(playerclasses::RuntimeRoot().ToUtf8()) + "\x1c" +
                                          kestotest::Push("external") + "\x4e" +
                                          kestotest::Push("ExternalInterface") + "\x4e";
    auto call = [&](int count) { return number(count) + externalInterface + kestotest::Push("call") + "\x52"; };
    const int frames = 18;
    const std::string bytes = kestotest::Movie(frames, [&](int frame) {
        if (frame != frames)
            return std::string();
        return kestotest::Push("t") + kestotest::Push("xmlui.get") + call(2) +  // the text box's value
               kestotest::Push("!") + "\x47" +                                  // with "!" after it
               kestotest::Push("t") + kestotest::Push("xmlui.set") + call(3) + "\x17" +
               kestotest::Push("xmlui.accept") + call(1) + "\x17";
    });
    std::ofstream(movie, std::ios::binary) << bytes;
    const fs::path script = PrepareScript(h, "xml-dialog-xmlui",
        "var r = ks.xmlPanelFromString('<dialog title=\"Movie\" buttons=\"accept,cancel\"><vbox>"
           "<kesto id=\"m\" src=\"" + movie.string() + "\" width=\"200\" height=\"200\"/>"
           "<textbox id=\"t\" value=\"Ball\"/></vbox></dialog>');\n"
           "ks.trace(r.dismiss + ' ' + r.t);\n", panel);
    ASSERT_TRUE(panel);

    bool seen = false;
    QString probed;
    QTimer::singleShot(200, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!shown || !XMLtoUI::GetInstance()->GetCurrentDialog())
            return;
        seen = true;
        QWebEngineView* view = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* found = qobject_cast<QWebEngineView*>(widget); found && found->isVisible())
                view = found;
        if (!view) {
            probed = QStringLiteral("no page");
            return;
        }
        // Every movie the page could name, with a key that is not the
        // dialog's: each call is refused (no answer, or ok false).
        const QString probe = QStringLiteral(
            "(function () { var out = []; for (var m = 0; m < 64; ++m) {"
            " var r = new XMLHttpRequest();"
            " r.open('GET', 'kesto://player/dialog/' + m + '/0123456789abcdef0123456789abcdef/set?name=t&value=Hacked', false);"
            " try { r.send(); out.push(r.status === 200 && JSON.parse(r.responseText).ok ? 'ok' : 'no'); }"
            " catch (e) { out.push('no'); } } return out.indexOf('ok') < 0 ? 'refused' : 'answered'; })()");
        QEventLoop wait;
        view->page()->runJavaScript(probe, [&](const QVariant& result) {
            probed = result.toString();
            wait.quit();
        });
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        wait.exec();
    });
    // The movie closes the dialog itself; a dialog still open after that
    // long is cancelled, so the run ends.
    QTimer::singleShot(20000, [] {
        if (auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            shown->reject();
    });
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    h.Settle();
    ASSERT_TRUE(seen) << "the dialog was not shown";
    EXPECT_EQ(probed.toStdString(), "refused");
    EXPECT_EQ(panel->GetOutput(), u"accept Ball!\n");
}

}  // namespace
