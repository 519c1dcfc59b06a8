// The message boxes of the whole main window, offscreen, shown as the
// program shows them: each is titled with the application's name and has
// drawn itself by the time it waits for the user, as have Convert to
// Symbol and its type list at each opening.
#include "shell/tests/window/AppWindowHarness.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppDocuments/KsDocument.h"
#include "AppFramework/SketchDocLibrary.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageHold.h"
#include "nubraui/dialogs/MessageBox.h"
#include "shell/AlertHandlers.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ShownDialogs.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// The widgets that have drawn themselves since it was made.
class PaintedWidgets : public QObject {
public:
    PaintedWidgets() { QApplication::instance()->installEventFilter(this); }
    ~PaintedWidgets() override { QApplication::instance()->removeEventFilter(this); }
    // Whether the window or a widget in it has drawn itself.
    bool InWindow(const QWidget& window) const
    {
        for (const QObject* painted : m_painted)
            if (painted->isWidgetType() && static_cast<const QWidget*>(painted)->window() == &window)
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted.insert(watched);
        return false;
    }

private:
    std::set<QObject*> m_painted;
};

TEST(MessageBoxesWindow, EachBoxIsTitledWithTheApplicationsNameAndHasDrawnItselfWhenItWaits)
{
    const fs::path folder = kestotest::ScratchFolder("message-boxes-window");
    const fs::path fixture =
        fs::path(KESTO_EXAMPLES_DIR).parent_path() / "shell" / "tests" / "fixtures" / "damaged-library-item";
    fs::copy(fixture, folder / "halflib", fs::copy_options::recursive);
    std::ofstream(folder / "cut.ksa", std::ios::binary) << "PK\x03\x04 cut short";
    AppWindowHarness h("kesto_shell_fields_tests");
    kestotest::ShownDialogs dialogs;
    // The program's own handlers put the boxes on screen.
    struct ApplicationHandlers {
        kestopro::KsAlertHandler alerts;
        kestopro::KsKestoDialogHandler questions;
        kestoprocore::alerts::AlertHandler* previousAlerts = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
        kestoprocore::ui::KestoDialogHandler* previousQuestions =
            kestoprocore::ui::InstallMasterKestoDialogHandler(&questions);
        ~ApplicationHandlers()
        {
            kestoprocore::ui::InstallMasterKestoDialogHandler(previousQuestions);
            kestoprocore::alerts::InstallMasterAlertHandler(previousAlerts);
        }
    } handlers;
    struct Case {
        const char* name;
        const char16_t* text;  // the start of the box's text
        std::function<void()> show;
    };
    const Case cases[] = {
        {"the save question of a modified drawing", u"Save changes to",
         [&] {
             ASSERT_TRUE(h.NewDrawing());
             h.Draw(Qt::Key_R, {2000, 2000}, {5000, 4000});
             h.Key(Qt::Key_W, Qt::ControlModifier);
         }},
        {"the error of a damaged document", u"An error occurred opening file",
         [&] { ASSERT_TRUE(h.ChooseWithFiles({"File", "Open..."}, {folder / "cut.ksa"})); }},
        {"the error of a symbol that cannot be read", u"Could not open this scene or item",
         [&] {
             auto* opened = dynamic_cast<kestopro::KsDocument*>(h.Open(folder / "halflib" / "halflib.xks"));
             ASSERT_TRUE(opened);
             CLibraryItem* ball =
                 LibraryOf(*opened->GetSketchDoc()).LibraryGetHandle(CString(u"Ball"), 15, nullptr);
             ASSERT_TRUE(ball && ball->IsLibraryDocumentPage());
             CDocumentPageHold held(static_cast<CDocumentPage*>(ball));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedWidgets painted;
        bool shown = false;
        bool drawn = false;
        QString title;
        std::u16string text;
        dialogs.WhenShown([&](QDialog& window) {
            shown = true;
            title = window.windowTitle();
            drawn = painted.InWindow(window);
            if (auto* box = dynamic_cast<nubraui::dialogs::UI_MessageBox*>(dialogs.current)) {
                text = box->GetText();
                box->RequestCancel();
            } else {
                dialogs.current->RequestCancel();
            }
        });
        c.show();
        h.Settle();
        ASSERT_TRUE(shown);
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << QString::fromStdU16String(text).toStdString();
        EXPECT_EQ(title, QStringLiteral("Kesto Pro")) << "titled with the application's name";
        EXPECT_TRUE(drawn) << "drawn before it waits";
    }
}

} // namespace

namespace {

// Convert to Symbol opened twice, its type list opened each time: the
// dialog and the list have drawn themselves when they wait.
TEST(MessageBoxesWindow, ConvertToSymbolAndItsTypeListHaveDrawnThemselvesAtEachOpening)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    kestotest::ShownDialogs dialogs;
    ASSERT_TRUE(h.NewDrawing());
    h.Draw(Qt::Key_R, {2000, 2000}, {5000, 4000});
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
        PaintedWidgets painted;
        bool shown = false, dialogDrawn = false, listShown = false, listDrawn = false;
        dialogs.WhenShown([&](QDialog& window) {
            shown = true;
            dialogDrawn = painted.InWindow(window);
            if (auto* types = window.findChild<QComboBox*>()) {
                types->showPopup();
                QWidget* list = types->view() ? types->view()->window() : nullptr;
                for (int i = 0; i < 50 && list && !list->isVisible(); ++i)
                    QTest::qWait(10);
                listShown = list && list->isVisible();
                QTest::qWait(20);
                listDrawn = list && painted.InWindow(*list);
                types->hidePopup();
            }
            dialogs.current->RequestCancel();
        });
        // The main window active again after the last dialog, as the window
        // manager makes it.
        QApplication::setActiveWindow(h.Window());
        h.Settle();
        h.Key(Qt::Key_F8);
        h.Settle();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(dialogDrawn) << "the dialog";
        ASSERT_TRUE(listShown);
        EXPECT_TRUE(listDrawn) << "its type list";
    }
}

} // namespace
