// Message boxes and progress windows on screen (offscreen) over the
// application's real main window: File > Revert on a modified copy of the
// welcome example asks with a box without a title, the caution icon,
// Revert and Cancel; a progress window shows its percentage and Cancel and
// holds the application's posted calls while it pumps.
#include "Alerts/Alerts.h"
#include "Dialogs/TarvelProgressDialog.h"

#include "DialogScreenSupport.h"

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "nubraui/QtFront.h"
#include "nubraui/controls/QtControls.h"
#include "orrin/Commands.h"
#include "revozodod/FileSupport.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

using dialogscreen::WhenModal;

// Only visible buttons are listed, in the order findChildren walks the object tree. That order
// comes from the parenting, not the position on screen, so a comparison with a whole list checks
// the tree order and that no further button is showing.
QStringList ButtonTexts(const QWidget& window)
{
    QStringList texts;
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->isVisible())
            texts << button->text();
    }
    return texts;
}

// The text must match exactly and visibility is not considered. Null comes back when no button has
// the text, so a caller that goes on to click must know the button exists or test for it first.
QPushButton* ButtonOf(const QWidget& window, const QString& text)
{
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

class AlertScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override
    {
        Start();
        // The lambda takes a plain pointer to the front instead of capturing the fixture. The
        // pointer must stay good for as long as the source is installed.
        nubraui::QtFront* qtFront = front.get();
        tarvel::sketch_controller::SetPlatformWindowSource(
            [qtFront]() -> void* { return qtFront->GetMainWindow(); });
    }
    void TearDown() override
    {
        // The installed source still holds the raw front pointer, so it is removed before Stop and
        // cannot be asked for a window during or after the shutdown.
        tarvel::sketch_controller::SetPlatformWindowSource(nullptr);
        Stop();
    }
};

TEST_F(AlertScreenTest, RevertAsksWithoutATitleAndCancelKeepsTheEdit)
{
    const fs::path folder = fs::temp_directory_path() / "kesto_alert_revert";
    // A run that stopped at a failed ASSERT never reaches the cleanup at the end, so leftovers are
    // cleared first. Working on a copy keeps the shared example unchanged.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    revozodod::filesupport::File file((folder / "Welcome" / "Welcome.xks").u16string());
    auto* document = dynamic_cast<kestopro::KsDocument*>(app->OpenDocument(&file));
    ASSERT_TRUE(document);
    const std::string saved = XKSDocumentDump(document->GetSketchDoc());
    auto* layer = new CPicLayer;
    PagesOf(*document->GetSketchDoc()).GetFirstPage()->GetContent()->AddChild(layer, CPicObj::kLast);
    layer->Create();
    // The layer went in directly, not through a command, so the document is marked modified by
    // hand. The test then does not depend on AddChild or Create doing it.
    DocumentOf(*document->GetSketchDoc()).SetModifiedFlag(true);
    const std::string edited = XKSDocumentDump(document->GetSketchDoc());
    // If the dump did not show the new layer, the comparisons after Cancel and after Revert could
    // not tell the two states apart.
    ASSERT_NE(edited, saved);

    const int revert = app->CommandID("File.Revert");
    ASSERT_NE(revert, 0);
    bool seen = false;
    // The callback has to be registered before the command runs, because HandleCommand returns
    // only after the box has been answered. The flag shows that a box really came up; without it
    // the checks inside could be skipped unnoticed.
    WhenModal([&](QDialog& dialog) {
        seen = true;
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.windowTitle(), QString());
        EXPECT_EQ(ButtonTexts(dialog), (QStringList{"Revert", "Cancel"}));
        bool icon = false;
        bool message = false;
        // The icon and the message may sit in different labels, so each flag gathers over all of
        // them and no label is expected to carry both.
        for (auto* label : dialog.findChildren<QLabel*>()) {
            icon = icon || !label->pixmap().isNull();
            message = message || label->text().startsWith("Revert to the last saved version");
        }
        EXPECT_TRUE(icon);
        EXPECT_TRUE(message);
        const QImage grab = dialog.grab().toImage();
        EXPECT_FALSE(grab.isNull());
        if (const char* shot = std::getenv("KESTO_ALERT_SHOT"); shot && *shot)
            grab.save(QString::fromUtf8(shot) + "-revert.png");
        QTest::mouseClick(ButtonOf(dialog, "Cancel"), Qt::LeftButton);
    });
    EXPECT_TRUE(orrin::uisupport::CommandRouter::Get().HandleCommand(revert));
    EXPECT_TRUE(seen);
    // After Cancel the very same document object must still be active. This is an ASSERT because
    // the next line reads through the old pointer.
    ASSERT_EQ(app->GetActiveDocument(), document);
    EXPECT_EQ(XKSDocumentDump(document->GetSketchDoc()), edited);

    // Reset, or the first box would satisfy the check for the second one.
    seen = false;
    WhenModal([&](QDialog& dialog) {
        seen = true;
        QTest::mouseClick(ButtonOf(dialog, "Revert"), Qt::LeftButton);
    });
    EXPECT_TRUE(orrin::uisupport::CommandRouter::Get().HandleCommand(revert));
    EXPECT_TRUE(seen);
    // Reverting may put another object in the document's place, so the active document is fetched
    // anew and the old pointer is not used from here on.
    auto* reverted = dynamic_cast<kestopro::KsDocument*>(app->GetActiveDocument());
    ASSERT_TRUE(reverted);
    EXPECT_EQ(XKSDocumentDump(reverted->GetSketchDoc()), saved);
    EXPECT_FALSE(reverted->DoIsDirty());
    app->CloseAllOpenDocuments(false);
    fs::remove_all(folder);
}

// Time stands still unless the test adds to it, so what the progress window does cannot depend on
// how fast the machine runs.
class StepClock : public tarvel::dialogs::ProgressClock {
public:
    std::int64_t NowMicroseconds() override { return now; }
    std::int64_t now = 0;
};

TEST_F(AlertScreenTest, AProgressWindowShowsItsPercentageAndHoldsTheApplicationsCalls)
{
    StepClock clock;
    tarvel::dialogs::ProgressClock* previous = tarvel::dialogs::SetProgressClock(&clock);
    bool posted = false;
    {
        // The window lives in an inner scope, so that its closing is a definite point between the
        // two checks of the posted call.
        tarvel::dialogs::TarvelProgressDialog indicator(u"Exporting", 0x11);
        QWidget* window = nullptr;
        // The window is looked for among Qt's top-level widgets, as a visible QDialog; the
        // application's main window does not pass the cast.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(top) && top->isVisible())
                window = top;
        }
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Exporting"));
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        auto percentage = [window] {
            for (auto* label : window->findChildren<QLabel*>()) {
                if (label->text().endsWith('%'))
                    return label->text();
            }
            return QString();
        };
        EXPECT_EQ(percentage(), QStringLiteral("0%"));
        EXPECT_EQ(ButtonTexts(*window), QStringList{"Cancel"});
        indicator.SetPos(50);
        EXPECT_EQ(percentage(), QStringLiteral("50%"));
        if (const char* shot = std::getenv("KESTO_ALERT_SHOT"); shot && *shot)
            window->grab().save(QString::fromUtf8(shot) + "-progress.png");

        // A click on Cancel reaches the work at its next check; a call the
        // application posted meanwhile waits for the window to close.
        front->Post([&posted] { posted = true; });
        QPushButton* cancel = ButtonOf(*window, "Cancel");
        ASSERT_TRUE(cancel);
        // The click is queued, not made here, so it arrives only when events are next pumped. That
        // makes CheckCancelButton itself deliver it, as it would a user's click during long work.
        QMetaObject::invokeMethod(
            cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); }, Qt::QueuedConnection);
        // Moves the clock on by 200000 microseconds, a fifth of a second; otherwise the check
        // would see no time passed since the window opened.
        clock.now += 200000;
        EXPECT_TRUE(indicator.CheckCancelButton());
        EXPECT_FALSE(posted);
    }
    // Closing the window does not run the held call on the spot; it takes the event loop, which is
    // given two passes before the result is checked.
    EXPECT_FALSE(posted);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted);
    tarvel::dialogs::SetProgressClock(previous);
}

} // namespace
