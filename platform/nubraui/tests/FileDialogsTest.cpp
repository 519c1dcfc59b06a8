/*
 * Tests the save, open and folder dialogs in two ways: with lambda backends that record the
 * request and return a prepared answer, and with real Qt dialogs driven from timer callbacks. A
 * call that shows a Qt dialog returns only when the dialog closes, so WhenTheDialogShows has to be
 * called before it and its callback has to close the dialog. The backends are shared by the whole
 * process, so a test that changes one of the file dialogs ends by setting the previous one or an
 * empty one. Tests that need files get a fresh folder from DialogScratch.
 */
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/dialogs/QtFileDialogs.h"
#include "nubraui/ui/SubView.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <functional>
#include <string>

using namespace nubraui::dialogs;

namespace {

const FileFilter kKsa{u"Kesto Document (*.ksa)", u"ksa"};
const FileFilter kXks{u"Kesto Uncompressed Document (*.xks)", u"xks"};

// Deletes and recreates the folder, so each test needs a name of its own. A file left from an
// earlier run could bring up a replace question that the save test doesn't answer.
std::filesystem::path DialogScratch(const char* name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    auto folder = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
                  "nubraui-dialogs" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs `drive` on the modal file dialog once it shows.
void WhenTheDialogShows(std::function<void(QFileDialog&)> drive)
{
    // Looks for the dialog every 10 ms until it is the active modal widget. The timers fire inside
    // the dialog's own event loop, which is how the callback runs while the test waits in the
    // dialog call.
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [drive, attempt] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            drive(*dialog);
        else
            QTimer::singleShot(10, *attempt);
    };
    QTimer::singleShot(0, *attempt);
}

TEST(FileDialogs, WithoutABackendEveryDialogIsCancelled)
{
    // Setting a backend returns the one it replaces, which is put back at the end.
    const FileDialogBackend previous = SetFileDialogBackend({});
    EXPECT_FALSE(OS_FileSaveAsDialog({u"t", {kKsa}, 0, u"a", u""}).chosen);
    EXPECT_FALSE(OS_FileOpenDialog({}).chosen);
    SetFileDialogBackend(previous);
}

using FileDialogFilterPair = std::pair<FileFilter, FileFilter>;

TEST(FileDialogs, IndexesAreClampedAndSaveNamesGetTheFiltersExtensionUnlessTheyEndInAnOfferedOne)
{
    FileDialogRequest seen;
    FileDialogResult answer;
    // Holds seen and answer by reference, so one backend serves all cases: each sets answer before
    // its call and reads seen after it.
    SetFileDialogBackend([&](FileDialogKind, const FileDialogRequest& request) {
        seen = request;
        return answer;
    });
    // A case gives the requested index, the index the backend should see, the path and index it
    // answers, and the path and index the caller should get. Requested 7 becomes 1, the last
    // filter, and -3 becomes 0. "Doc.txt" has no offered extension, so ".ksa" is added behind it.
    // ".xks" alone is a name without an extension and becomes ".xks.ksa". In "/f.xks/Doc" the dot
    // belongs to the folder, and the answered index 9 is clamped to 1, which adds ".xks".
    const struct {
        int requestIndex;
        int seenIndex;
        std::u16string chosen;
        int answerIndex;
        std::u16string path;
        int resultIndex;
    } cases[] = {
        {7, 1, u"/f/Doc", 1, u"/f/Doc.xks", 1},
        {-3, 0, u"/f/Doc", 0, u"/f/Doc.ksa", 0},
        {0, 0, u"/f/Doc.ksa", 0, u"/f/Doc.ksa", 0},
        // A typed extension of an offered type chooses that type.
        {1, 1, u"/f/Doc.ksa", 1, u"/f/Doc.ksa", 0},
        {0, 0, u"/f/movie1.xks", 0, u"/f/movie1.xks", 1},
        {0, 0, u"/f/Doc.txt", 0, u"/f/Doc.txt.ksa", 0},
        {0, 0, u"/f/.xks", 0, u"/f/.xks.ksa", 0},
        {0, 0, u"/f.xks/Doc", 9, u"/f.xks/Doc.xks", 1},
    };
    for (const auto& c : cases) {
        answer = {true, {c.chosen}, c.answerIndex};
        const FileDialogResult result = OS_FileSaveAsDialog({u"Save As", {kKsa, kXks}, c.requestIndex, u"Doc", u""});
        EXPECT_EQ(seen.filterIndex, c.seenIndex);
        ASSERT_TRUE(result.chosen);
        EXPECT_EQ(result.paths, std::vector<std::u16string>{c.path});
        EXPECT_EQ(result.filterIndex, c.resultIndex);
        EXPECT_EQ(result.extensionAdded, c.path != c.chosen) << "told only when it added one";
    }
    // Two types of one extension: the selected one stays selected; a typed
    // extension counts in either case.
    const FileDialogFilterPair gifs = {{u"GIF Sequence", u"gif"}, {u"Animated GIF", u"gif"}};
    // The typed "gif" matches both types; taking the first match would turn a selected 1 into 0.
    for (int selected : {0, 1}) {
        answer = {true, {u"/f/anim.gif"}, selected};
        EXPECT_EQ(OS_FileSaveAsDialog({u"Export", {gifs.first, gifs.second}, selected, u"anim", u""}).filterIndex,
                  selected);
    }
    answer = {true, {u"/f/Doc.XKS"}, 0};
    const FileDialogResult upper = OS_FileSaveAsDialog({u"Save As", {kKsa, kXks}, 0, u"Doc", u""});
    // The upper-case extension counts as the second type's, so the path keeps its spelling,
    // nothing is added and the index moves from 0 to 1.
    EXPECT_EQ(upper.paths, std::vector<std::u16string>{u"/f/Doc.XKS"});
    EXPECT_EQ(upper.filterIndex, 1);
    // A filter of every file, or of several types, adds no extension.
    for (const std::u16string& extension : {std::u16string(u"*"), std::u16string(u"jpg;jpeg")}) {
        answer = {true, {u"/f/Doc"}, 0};
        const FileDialogResult bare = OS_FileSaveAsDialog({u"Save As", {{u"Files", extension}}, 0, u"Doc", u""});
        EXPECT_EQ(bare.paths, std::vector<std::u16string>{u"/f/Doc"});
        EXPECT_FALSE(bare.extensionAdded);
    }
    answer = {true, {}, 0}; // chosen without a path counts as cancelled
    EXPECT_FALSE(OS_FileSaveAsDialog({u"Save As", {kKsa}, 0, u"Doc", u""}).chosen);
    SetFileDialogBackend({});
    // A description without patterns gets them from the extension list; one that brings its own,
    // as below, isn't given a second set.
    EXPECT_EQ(FilterText({u"Kesto Document", u"ksa"}), u"Kesto Document (*.ksa)");
    EXPECT_EQ(FilterText(kXks), kXks.description);
    EXPECT_EQ(FilterText({u"JPEG Image", u"jpg;jpeg"}), u"JPEG Image (*.jpg *.jpeg)");
    EXPECT_EQ(FilterText({u"Everything", u"*"}), u"Everything (*)");
    // A description's own patterns, separated as the toolkit reads them.
    EXPECT_EQ(FilterText({u"Video (*.flv;*.f4v)", u"flv;f4v"}), u"Video (*.flv *.f4v)");
    EXPECT_EQ(FilterText({u"AIFF Sound (*.aif,*.aiff)", u"aif;aiff"}), u"AIFF Sound (*.aif *.aiff)");
    // The description's own pattern wins here too: "*.*" stays, although the extension alone would
    // give "*".
    EXPECT_EQ(FilterText({u"All Files (*.*)", u"*"}), u"All Files (*.*)");
}

TEST(FolderChooser, AnswersTheBackendsFolderWithoutTrailingSlashOrNothing)
{
    FolderChooserRequest seen;
    FolderChooserResult answer;
    // Empties the backend for the first check and keeps the previous one for the end of the test.
    const FolderChooserBackend previous = SetFolderChooserBackend({});
    OS_FolderChooserDialog none(4);
    EXPECT_EQ(none.RunModal(), 0); // no backend: cancelled
    SetFolderChooserBackend([&](const FolderChooserRequest& request) {
        seen = request;
        return answer;
    });
    // Trailing slashes go, except for the root, which would be left empty. A chosen but empty path
    // counts as cancelled, and a cancelled answer gives no path even when the backend filled one
    // in.
    const struct {
        FolderChooserResult answer;
        int result;
        std::u16string path;
    } cases[] = {
        {{true, u"/home/a/Pictures"}, 1, u"/home/a/Pictures"},
        {{true, u"/home/a/Pictures//"}, 1, u"/home/a/Pictures"},
        {{true, u"/"}, 1, u"/"},
        {{true, u""}, 0, u""},
        {{false, u"/home/a"}, 0, u""},
    };
    for (const auto& c : cases) {
        answer = c.answer;
        OS_FolderChooserDialog dialog(4);
        dialog.SetTitle(u"Choose");
        dialog.SetMessage(u"Where to");
        dialog.SetInitialFolder(u"/start");
        EXPECT_EQ(dialog.RunModal(), c.result);
        EXPECT_EQ(dialog.GetFolderPath(), c.path);
        EXPECT_EQ(seen.title, u"Choose");
        EXPECT_EQ(seen.message, u"Where to");
        EXPECT_EQ(seen.initialFolder, u"/start");
        // The number given to the constructor reaches the backend unchanged as the options.
        EXPECT_EQ(seen.options, 4u);
    }
    SetFolderChooserBackend(previous);
}

// A sub-view shown in a widget of its own.
class ShownInWidget : public nubraui::ui::SubViewPeer {
public:
    explicit ShownInWidget(QWidget* widget) : m_widget(widget) {}
    void PeerInvalidate(const nubraui::ui::RectF*) override {}
    void PeerUpdateNow() override {}
    void PeerInstallTimer(int, double, bool) override {}
    void PeerRemoveTimer(int) override {}
    void PeerGainKeyboardFocus() override {}
    bool PeerIsShown() const override { return true; }
    nubraui::ui::PointF PeerGlobalToLocal(nubraui::ui::PointF global) const override { return global; }
    nubraui::ui::PointF PeerGlobalMousePosition() const override { return {}; }
    void* PeerPlatformWindow() const override { return m_widget; }

private:
    QWidget* m_widget;
};

// A dialog given its parent opens over the parent's window; without one
// (or with a parent not on screen) over the active window.
TEST(QtFileDialogs, ADialogOpensOverTheWindowOfItsParent)
{
    InstallQtFileDialogs();
    // Never the active window.
    QWidget host;
    nubraui::ui::UI_SubView view;
    ShownInWidget peer(&host);
    // A null entry in the last field means that the active window is expected.
    const struct {
        const char* what;
        bool withParent;
        bool onScreen;
        QWidget* over;
    } cases[] = {
        {"a parent on screen", true, true, &host},
        {"a parent not on screen", true, false, nullptr},
        {"no parent", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A view without a peer counts as not on screen.
        view.UI_SetPeer(c.onScreen ? &peer : nullptr);
        // Starts as the host, so the cases without a usable parent can't pass on an untouched
        // value.
        QWidget* over = &host;
        bool shown = false;
        WhenTheDialogShows([&](QFileDialog& dialog) {
            shown = true;
            over = dialog.parentWidget();
            dialog.reject();
        });
        FileDialogRequest request{u"Open", {kKsa}};
        request.parent = c.withParent ? &view : nullptr;
        EXPECT_FALSE(OS_FileOpenDialog(request).chosen);
        EXPECT_TRUE(shown);
        EXPECT_EQ(over, c.over ? c.over : QApplication::activeWindow());
        EXPECT_NE(QApplication::activeWindow(), &host);
    }
    // The peer is declared after the view and destroyed before it, so the view has to let go of it
    // first.
    view.UI_SetPeer(nullptr);
    SetFileDialogBackend({});
}

TEST(QtFileDialogs, SaveAsShowsTheFiltersFolderAndNameAndAnswersTheChoice)
{
    InstallQtFileDialogs();
    const auto folder = DialogScratch("save");
    const QString qFolder = QString::fromStdString(folder.string());
    QStringList filters;
    QString selectedFilter, directory, suggested;
    // Reads what the dialog shows at the start before it selects anything, since selecting a file
    // changes those values.
    WhenTheDialogShows([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        selectedFilter = dialog.selectedNameFilter();
        directory = dialog.directory().absolutePath();
        suggested = dialog.selectedFiles().value(0);
        dialog.selectFile(qFolder + "/Chosen");
        // QFileDialog makes accept protected, while QDialog has it public; the call is virtual and
        // still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    const FileDialogResult result =
        OS_FileSaveAsDialog({u"Save As", {kKsa, kXks}, 1, u"Untitled-1", folder.u16string()});
    EXPECT_EQ(filters, (QStringList{"Kesto Document (*.ksa)", "Kesto Uncompressed Document (*.xks)"}));
    EXPECT_EQ(selectedFilter, "Kesto Uncompressed Document (*.xks)");
    EXPECT_EQ(directory, qFolder);
    // The name shows with the selected type's extension.
    EXPECT_TRUE(suggested.endsWith("Untitled-1.xks")) << suggested.toStdString();
    ASSERT_TRUE(result.chosen);
    EXPECT_EQ(result.filterIndex, 1);
    // The name was selected without an extension; the second filter, requested with index 1,
    // supplies ".xks".
    EXPECT_EQ(result.paths, std::vector<std::u16string>{(folder / "Chosen.xks").u16string()});

    WhenTheDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(OS_FileSaveAsDialog({u"Save As", {kKsa, kXks}, 0, u"x", folder.u16string()}).chosen);
    SetFileDialogBackend({});
}

// A name typed without its extension is asked about as the file that will be
// written: the dialog adds the type's extension before its replace question.
TEST(QtFileDialogs, SaveAsAsksAboutReplacingTheFileWithTheTypesExtension)
{
    InstallQtFileDialogs();
    const auto folder = DialogScratch("replace");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // dialog opens.
    std::ofstream(folder / "Chosen.xks") << "x";
    const QString qFolder = QString::fromStdString(folder.string());
    // Nothing here writes to the chosen path, so the file still exists in the second round and the
    // question comes again.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        QString asked;
        bool stillOpen = false;
        WhenTheDialogShows([&](QFileDialog& dialog) {
            // The question is a second modal box that opens inside accept, and accept doesn't
            // return until it is answered. The code that answers it is therefore queued before
            // accept is called.
            auto answer = std::make_shared<std::function<void()>>();
            *answer = [&, answer] {
                // While the file dialog is still the active modal widget the cast gives null, and
                // the search goes on 10 ms later.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    asked = box->text();
                    // Without the wanted button the box is rejected, so that the test fails
                    // instead of waiting forever.
                    if (QAbstractButton* button = box->button(replace ? QMessageBox::Yes : QMessageBox::No))
                        button->click();
                    else
                        box->reject();
                } else {
                    QTimer::singleShot(10, *answer);
                }
            };
            QTimer::singleShot(0, *answer);
            dialog.selectFile(qFolder + "/Chosen");
            static_cast<QDialog&>(dialog).accept();
            // After No the file dialog stays open and has to be rejected, or the save call would
            // never return; after Yes it has closed by itself.
            stillOpen = dialog.isVisible();
            if (stillOpen)
                dialog.reject();
        });
        const FileDialogResult result =
            OS_FileSaveAsDialog({u"Save As", {kKsa, kXks}, 1, u"Untitled-1", folder.u16string()});
        EXPECT_TRUE(asked.contains("Chosen.xks")) << asked.toStdString();
        EXPECT_EQ(stillOpen, !replace);
        EXPECT_EQ(result.chosen, replace);
        if (replace) {
            EXPECT_EQ(result.paths, std::vector<std::u16string>{(folder / "Chosen.xks").u16string()});
            // The dialog had already put the extension on the name, so the path came back complete
            // and nothing was left to add.
            EXPECT_FALSE(result.extensionAdded);
        }
    }

    // Another type picked in the dialog gives its own extension.
    WhenTheDialogShows([&](QFileDialog& dialog) {
        // Finds the type list by the object name it has in Qt's own dialog; a native dialog has no
        // such child. Without it the dialog is rejected, so that the save call returns.
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        EXPECT_NE(types, nullptr);
        if (!types) {
            dialog.reject();
            return;
        }
        // What a pick from the list sends.
        types->setCurrentIndex(0);
        // Setting the index from code emits neither of these signals, which Qt sends only for a
        // user's pick, so they are emitted by hand.
        emit types->activated(0);
        emit types->textActivated(types->itemText(0));
        dialog.selectFile(qFolder + "/Chosen");
        static_cast<QDialog&>(dialog).accept();
    });
    const FileDialogResult other =
        OS_FileSaveAsDialog({u"Save As", {kKsa, kXks}, 1, u"Untitled-1", folder.u16string()});
    ASSERT_TRUE(other.chosen);
    // The request asked for type 1 and the pick changed it to 0. No replace question comes, since
    // the folder holds only "Chosen.xks".
    EXPECT_EQ(other.filterIndex, 0);
    EXPECT_EQ(other.paths, std::vector<std::u16string>{(folder / "Chosen.ksa").u16string()});
    SetFileDialogBackend({});
}

TEST(QtFileDialogs, OpenAnswersSeveralExistingFiles)
{
    InstallQtFileDialogs();
    const auto folder = DialogScratch("open");
    // The files have to exist, because a dialog in the ExistingFiles mode accepts no others.
    for (const char* name : {"a.ksa", "b.ksa"})
        std::ofstream(folder / name) << "x";
    const QString qFolder = QString::fromStdString(folder.string());
    WhenTheDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        // Several files are given as quoted names with a blank between them, the form in which the
        // name field holds a multiple selection.
        dialog.selectFile("\"a.ksa\" \"b.ksa\"");
        static_cast<QDialog&>(dialog).accept();
    });
    const FileDialogResult result = OS_FileOpenDialog({u"Open", {kKsa, kXks}, 0, u"", folder.u16string()});
    ASSERT_TRUE(result.chosen);
    EXPECT_EQ(result.paths, (std::vector<std::u16string>{(folder / "a.ksa").u16string(), (folder / "b.ksa").u16string()}));
    SetFileDialogBackend({});
}

TEST(QtFileDialogs, FolderChooserShowsFoldersOnlyAndAnswersTheChosenFolder)
{
    InstallQtFileDialogs();
    const auto folder = DialogScratch("folder");
    std::filesystem::create_directories(folder / "Inner");
    const QString qFolder = QString::fromStdString(folder.string());
    QString directory;
    bool foldersOnly = false;
    WhenTheDialogShows([&](QFileDialog& dialog) {
        directory = dialog.directory().absolutePath();
        // Both are needed: the Directory mode makes the answer a folder, and ShowDirsOnly keeps
        // files out of the list.
        foldersOnly = dialog.fileMode() == QFileDialog::Directory && dialog.testOption(QFileDialog::ShowDirsOnly);
        dialog.selectFile(qFolder + "/Inner");
        static_cast<QDialog&>(dialog).accept();
    });
    OS_FolderChooserDialog chooser(4);
    chooser.SetTitle(u"Choose a Folder");
    chooser.SetInitialFolder(folder.u16string());
    // RunModal gives 1 for a chosen folder and 0 for a cancelled dialog, and the path is read from
    // the chooser afterwards.
    ASSERT_EQ(chooser.RunModal(), 1);
    EXPECT_EQ(directory, qFolder);
    EXPECT_TRUE(foldersOnly);
    EXPECT_EQ(chooser.GetFolderPath(), (folder / "Inner").u16string());

    WhenTheDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    OS_FolderChooserDialog cancelled(4);
    EXPECT_EQ(cancelled.RunModal(), 0);
    SetFileDialogBackend({});
    // InstallQtFileDialogs also serves the folder chooser, so this backend is emptied as well.
    SetFolderChooserBackend({});
}

} // namespace
