// Modify > Convert to Symbol (F8) in the whole main window, offscreen: the
// dialog on screen; Advanced opens the linkage and source options and the
// grown window stays on its screen; Browse... links the one symbol of
// another document, marked to update before publishing, and OK makes the
// symbol with its source in one step that Undo takes back.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/ShownDialogs.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "SketchView/SketchView.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {
namespace symboldialogwindow {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// Finds the first visible widget of type T with exactly this text, or null. Hidden children are
// passed over because findChildren returns them too, and a button in the closed options must not
// count as shown.
template <class T>
T* Shown(QDialog& dialog, const QString& text)
{
    for (T* widget : dialog.findChildren<T*>())
        if (widget->isVisible() && widget->text() == text)
            return widget;
    return nullptr;
}

// Runs the event loop in 10 ms turns until done() holds, for about two seconds at most (200 x 10
// ms). It does not report a timeout, so the caller has to check the condition again afterwards.
void Wait(const std::function<bool()>& done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(10);
}

TEST(SymbolDialogWindow, ConvertLinksASourceSymbolAndTheGrownDialogStaysOnScreen)
{
    const fs::path folder = kestotest::ScratchFolder("symbol-dialog-window");
    // The test works on copies, so the example documents themselves are left alone.
    for (const char* example : {"HelloAS3", "Tween"})
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / example, folder / example, fs::copy_options::recursive);
    const fs::path source = folder / "Tween" / "Tween.xks";
    AppWindowHarness h("kesto_shell_window_tests");
    auto* ks = dynamic_cast<kestopro::KsDocument*>(h.Open(folder / "HelloAS3" / "HelloAS3.xks"));
    CSketchDoc* doc = ks ? ks->GetSketchDoc() : nullptr;
    ASSERT_TRUE(doc);
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    // Answers every file dialog with the source document, whatever its kind. It has to be in place
    // before F8, since Browse... is clicked while the dialog is up.
    auto files = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(source)};
            return result;
        });
    kestotest::ShownDialogs dialogs;
    // Set by the handler below. A failed ASSERT in there leaves only the handler, not the test, so
    // the test body checks seen and name itself.
    bool seen = false;
    QString name;
    // Registered before F8 is pressed; the handler then drives the dialog from its opening to OK.
    dialogs.WhenShown([&](QDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Convert to Symbol"));
        // The proposed name is copied while the dialog exists, as the new symbol is later looked
        // up by it.
        if (auto* field = dialog.findChild<QLineEdit*>())
            name = field->text();
        QScreen* screen = dialog.screen();
        ASSERT_TRUE(screen);
        const QRect area = screen->availableGeometry();
        const int closedHeight = dialog.height();
        // frameGeometry takes in the title bar and borders, and the available area leaves out
        // space the desktop keeps for itself.
        EXPECT_TRUE(area.contains(dialog.frameGeometry())) << "closed";
        auto* advanced = Shown<QToolButton>(dialog, QStringLiteral("Advanced"));
        ASSERT_TRUE(advanced);
        advanced->click();
        Wait([&] { return Shown<QPushButton>(dialog, QStringLiteral("Browse...")) != nullptr; });
        EXPECT_GT(dialog.height(), closedHeight + 100) << "the options opened";
        const QRect opened = dialog.frameGeometry();
        // A window that fits must lie wholly inside the area. One that cannot fit must at least
        // start at its top edge: on an area 800 high, a window of 760 takes the first branch and
        // one of 900 the second.
        if (opened.height() <= area.height())
            EXPECT_TRUE(area.contains(opened)) << "opened: " << opened.top() << "+" << opened.height() << " on "
                                               << area.top() << "+" << area.height();
        else
            EXPECT_EQ(opened.top(), area.top()) << "taller than the screen: its top on screen";
        auto* browse = Shown<QPushButton>(dialog, QStringLiteral("Browse..."));
        ASSERT_TRUE(browse);
        browse->click();
        Wait([&] { return Shown<QLabel>(dialog, QStringLiteral("Tween.xks")) != nullptr; });
        EXPECT_TRUE(Shown<QLabel>(dialog, QStringLiteral("Tween.xks"))) << "the source's file name";
        auto* update = Shown<QCheckBox>(dialog, QStringLiteral("Always update before publishing"));
        ASSERT_TRUE(update);
        EXPECT_TRUE(update->isEnabled());
        // The click toggles the box, and the source is later expected to update, so the box has to
        // start unchecked.
        update->click();
        QTest::qWait(50);
        const QImage grab = dialog.grab().toImage();
        EXPECT_FALSE(grab.isNull());
        // The grab is in device pixels and the dialog's height in logical ones: at a scale of 2, a
        // dialog 300 high gives an image 600 high. Hence at least, not equal.
        EXPECT_GE(grab.height(), dialog.height());
        // Pictures are written only when the variable is set and not empty; a value of "shot"
        // gives shot.png and shot-screen.png.
        if (const char* shot = std::getenv("KESTO_SYMBOL_DIALOG_SHOT"); shot && *shot) {
            grab.save(QString::fromUtf8(shot) + ".png");
            screen->grabWindow(0).save(QString::fromUtf8(shot) + "-screen.png");
        }
        auto* ok = Shown<QPushButton>(dialog, QStringLiteral("OK"));
        ASSERT_TRUE(ok);
        ok->click();
    });
    h.Key(Qt::Key_F8);
    h.Settle();
    nubraui::dialogs::SetFileDialogBackend(files);
    ASSERT_TRUE(seen);
    ASSERT_FALSE(name.isEmpty());
    // Looks the symbol up afresh on each call, so the same check serves before and after Undo.
    // Each missing piece has its own text, which a failure then prints. Only the file name of the
    // source is kept, so the scratch folder's place does not matter.
    const auto linked = [&] {
        CLibraryItem* item = LibraryOf(*doc).LibraryGetHandle(CString(name.toStdU16String().c_str()), 15, nullptr);
        auto* page = dynamic_cast<CDocumentPage*>(item);
        if (!page)
            return std::string("(no symbol)");
        const CLibraryItemSourceInfo* info = page->GetLinkageProps()->GetSourceInfo();
        if (!info || info->GetFilePath().IsEmpty())
            return std::string("(no source)");
        return fs::path(info->GetFilePath().ToUtf8()).filename().string() + " " + info->GetLibraryPath().ToUtf8() +
               (info->GetAutoUpdate() ? " updated before publishing" : "");
    };
    EXPECT_EQ(linked(), "Tween.xks Ball updated before publishing");
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Convert to Symbol");
    // A single Undo must remove the symbol itself; "(no source)" here would mean that only the
    // link had been taken back.
    doc->Undo();
    EXPECT_EQ(linked(), "(no symbol)");
}

} // namespace symboldialogwindow
} // namespace
