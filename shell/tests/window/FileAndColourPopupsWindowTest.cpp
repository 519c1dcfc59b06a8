// Two smaller roads of the whole main window, offscreen: File > Open with
// the document's full path typed into the toolkit's file dialog opens it at
// the first click on Open (the name list that the typing shows does not eat
// the click); the colour swatch popups start at the colour their button
// shows.
#include "shell/tests/window/AppWindowHarness.h"

#include <QFileDialog>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/dialogs/QtFileDialogs.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/UI_TarvelControls_Kesto/ColorPickerDialog.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// Runs `drive` on the modal file dialog once it shows.
void WhenTheFileDialogShows(std::function<void(QFileDialog&)> drive)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [drive, attempt] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible())
            drive(*dialog);
        else
            QTimer::singleShot(10, *attempt);
    };
    QTimer::singleShot(0, *attempt);
}

// The toolkit's own file dialogs while it lives.
struct ToolkitFileDialogs {
    ToolkitFileDialogs()
        : files(nubraui::dialogs::SetFileDialogBackend({})), folders(nubraui::dialogs::SetFolderChooserBackend({}))
    {
        nubraui::dialogs::InstallQtFileDialogs();
    }
    ~ToolkitFileDialogs()
    {
        nubraui::dialogs::SetFileDialogBackend(files);
        nubraui::dialogs::SetFolderChooserBackend(folders);
    }
    nubraui::dialogs::FileDialogBackend files;
    nubraui::dialogs::FolderChooserBackend folders;
};

TEST(FileAndColourPopupsWindow, AFullPathTypedIntoTheOpenDialogOpensAtTheFirstClickOnOpen)
{
    const fs::path scratch = kestotest::ScratchFolder("typed-open-path");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    const fs::path document = scratch / "Shapes" / "Shapes.xks";
    AppWindowHarness h("kesto_shell_fields_tests");
    ToolkitFileDialogs dialogs;
    int clicks = 0;
    bool stillOpen = false;
    WhenTheFileDialogShows([&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QPushButton* open = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isVisible() && button->text().contains(QStringLiteral("Open")))
                open = button;
        if (!name || !open) {
            dialog.reject();
            return;
        }
        // Typed into the name field, which has the keyboard, as a user types:
        // the names listed as they come.
        QApplication::setActiveWindow(&dialog);
        name->setFocus(Qt::OtherFocusReason);
        for (const QChar c : QString::fromStdString(document.string())) {
            QTest::keyClicks(name, QString(c));
            QTest::qWait(2);
        }
        QTest::qWait(50);
        // A user's click comes from the window system to where the button
        // is (a popup open then sees it first).
        const auto click = [&] {
            QWindow* window = dialog.windowHandle();
            const QPoint at = open->mapTo(&dialog, open->rect().center());
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        };
        click();
        ++clicks;
        QApplication::processEvents();
        stillOpen = dialog.isVisible();
        if (stillOpen) {
            click();
            QApplication::processEvents();
            if (dialog.isVisible())
                dialog.reject();
        }
    });
    ASSERT_TRUE(h.Choose({"File", "Open..."}));
    h.Settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(stillOpen) << "the first click on Open opens the typed path";
    ASSERT_TRUE(h.app.GetActiveSketchView());
    EXPECT_TRUE(h.Window()->windowTitle().contains(QStringLiteral("Shapes"))) << "Shapes is the open document";
}

// One file dialog at a time: with the Open dialog up, Ctrl+O in it, Ctrl+O
// sent to the main window and File > Open chosen again open nothing more;
// then a full path typed into its name field and Return (the name list
// showing) open the document.
TEST(FileAndColourPopupsWindow, WithTheOpenDialogUpNoOtherOpensAndATypedPathWithReturnOpensIt)
{
    const fs::path scratch = kestotest::ScratchFolder("one-open-dialog");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    const fs::path document = scratch / "Shapes" / "Shapes.xks";
    AppWindowHarness h("kesto_shell_fields_tests");
    ToolkitFileDialogs dialogs;
    // Any file dialog over the first is counted and closed.
    QPointer<QFileDialog> first;
    int others = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* other = qobject_cast<QFileDialog*>(top); other && other != first && other->isVisible()) {
                ++others;
                other->reject();
            }
    });
    bool stillOpen = true;
    WhenTheFileDialogShows([&](QFileDialog& dialog) {
        first = &dialog;
        watch.start(5);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            dialog.reject();
            return;
        }
        QApplication::setActiveWindow(&dialog);
        name->setFocus(Qt::OtherFocusReason);
        const auto settle = [] {
            for (int i = 0; i < 5; ++i)
                QTest::qWait(10);
        };
        QTest::keyClick(name, Qt::Key_O, Qt::ControlModifier);
        settle();
        QTest::keyClick(h.Window(), Qt::Key_O, Qt::ControlModifier);
        settle();
        if (QAction* open = h.MenuItem({"File", "Open..."}))
            open->trigger();
        settle();
        // Typed as a user types, the names listed as they come, then Return.
        for (const QChar c : QString::fromStdString(document.string())) {
            QTest::keyClicks(name, QString(c));
            QTest::qWait(2);
        }
        QTest::qWait(50);
        QWidget* list = name->completer() ? name->completer()->popup() : nullptr;
        QTest::keyClick(list && list->isVisible() ? list : static_cast<QWidget*>(name), Qt::Key_Return);
        QApplication::processEvents();
        stillOpen = dialog.isVisible();
        if (stillOpen)
            dialog.reject();
    });
    ASSERT_TRUE(h.Choose({"File", "Open..."}));
    h.Settle();
    watch.stop();
    EXPECT_EQ(others, 0) << "no second file dialog";
    EXPECT_FALSE(stillOpen) << "Return opens the typed path";
    ASSERT_TRUE(h.app.GetActiveSketchView());
    EXPECT_TRUE(h.Window()->windowTitle().contains(QStringLiteral("Shapes"))) << "Shapes is the open document";
    EXPECT_EQ(h.app.GetDocuments().size(), 1u);
}

// Window > Color Picker... starts at the colour the tools draw with: the
// fill's, or the stroke's while the stroke is chosen; OK gives that one the
// picked colour.
TEST(FileAndColourPopupsWindow, TheColorPickerStartsAtTheToolsCurrentColour)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    ASSERT_TRUE(h.NewDrawing());
    CColorManager& colours = theColorManager;
    colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0.4f, 0.8f, 1}, true), false);
    colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0.2f, 0.6f, 0.2f, 1}, true), false);
    kestotest::ShownDialogs dialogs;
    struct Case {
        const char* what;
        bool stroke;
        nubraui::drawbot::ColorRGBA expected;
    };
    for (const Case& c : {Case{"the fill", false, {0, 0.4f, 0.8f, 1}}, Case{"the stroke", true, {0.2f, 0.6f, 0.2f, 1}}}) {
        SCOPED_TRACE(c.what);
        if (c.stroke)
            colours.SetStrokeFocus();
        else
            colours.SetFillFocus();
        nubraui::drawbot::ColorRGBA shown{-1, -1, -1, -1};
        dialogs.WhenShown([&](QDialog&) {
            if (auto* picker = dynamic_cast<kestopro::ColorPickerDialog_Kesto*>(dialogs.current))
                shown = picker->GetColorRGB();
            dialogs.current->RequestCancel();
        });
        ASSERT_TRUE(h.Choose({"Window", "Color Picker..."}));
        EXPECT_NEAR(shown.red, c.expected.red, 0.01);
        EXPECT_NEAR(shown.green, c.expected.green, 0.01);
        EXPECT_NEAR(shown.blue, c.expected.blue, 0.01);
    }
    colours.SetFillFocus();
}

} // namespace
