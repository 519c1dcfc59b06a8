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
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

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

// The widgets that have drawn themselves since it was made, and whether
// each modal window shown meanwhile had drawn itself when the first of the
// application's calls queued as it came on screen ran (its wait runs them),
// or when it went, should the user answer it first.
class PaintedWidgets : public QObject {
public:
    explicit PaintedWidgets(AppWindowHarness& h) : m_h(h) { QApplication::instance()->installEventFilter(this); }
    ~PaintedWidgets() override { QApplication::instance()->removeEventFilter(this); }
    // Whether the window or a widget in it has drawn itself.
    bool InWindow(const QWidget& window) const
    {
        for (const QObject* painted : m_painted)
            if (painted->isWidgetType() && static_cast<const QWidget*>(painted)->window() == &window)
                return true;
        return false;
    }
    // For each modal window shown, whether it had drawn itself then.
    std::vector<bool> drawnWhenWaiting;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted.insert(watched);
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = qobject_cast<QDialog*>(watched);
            if (window && window->isModal()) {
                const QPointer<QDialog> shown(window);
                const std::size_t index = drawnWhenWaiting.size();
                drawnWhenWaiting.push_back(false);
                m_closedDrawn.push_back(false);
                m_windows.push_back(window);
                // A user who answers it first has seen it drawn or not.
                m_h.app.PostToEventLoop([this, shown, index] {
                    drawnWhenWaiting[index] = shown ? InWindow(*shown) : m_closedDrawn[index];
                });
            }
        }
        if (event->type() == QEvent::Hide)
            for (std::size_t i = 0; i < m_windows.size(); ++i)
                if (m_windows[i] == watched)
                    m_closedDrawn[i] = InWindow(*m_windows[i]);
        return false;
    }

private:
    AppWindowHarness& m_h;
    std::set<QObject*> m_painted;
    std::vector<QWidget*> m_windows;  // the modal windows shown, in order
    std::vector<bool> m_closedDrawn;  // whether each had drawn itself when it went
};

// Runs `user` on the modal dialog once it is on screen and drawn, as a user
// answers what the screen shows.
void WhenDrawn(kestotest::ShownDialogs& dialogs, const PaintedWidgets& painted, std::function<void(QDialog&)> user)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&dialogs, &painted, poll, user] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialogs.current || !painted.InWindow(*dialog))
            return;
        poll->stop();
        poll->deleteLater();
        user(*dialog);
    });
    poll->start();
}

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
        PaintedWidgets painted(h);
        bool shown = false;
        QString title;
        std::u16string text;
        WhenDrawn(dialogs, painted, [&](QDialog& window) {
            shown = true;
            title = window.windowTitle();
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
        ASSERT_EQ(painted.drawnWhenWaiting.size(), 1u) << "one box";
        EXPECT_TRUE(painted.drawnWhenWaiting[0]) << "drawn before it waits";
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
        PaintedWidgets painted(h);
        bool shown = false, listShown = false, listDrawn = false;
        WhenDrawn(dialogs, painted, [&](QDialog& window) {
            shown = true;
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
        ASSERT_EQ(painted.drawnWhenWaiting.size(), 1u);
        EXPECT_TRUE(painted.drawnWhenWaiting[0]) << "the dialog";
        ASSERT_TRUE(listShown);
        EXPECT_TRUE(listDrawn) << "its type list";
    }
}

} // namespace
