// A session that ends in a crash while a document has unsaved changes made
// a moment before (far less than the auto-recovery interval): the program
// itself runs the edit and is killed; the next start, the whole main window,
// offers the recovery copy, which holds the edit, and the document's own
// file is as it was. A user's session of edits spread over time, ended by a
// crash: the copy follows every edit, and the next start offers the last.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include <QDialog>
#include <QDockWidget>
#include <QEvent>

#include "JavaScript/Interp/JSInterp.h"
#include "Utility/MasterHandlers.h"
#include "XmlCodeView/UCFPackagingUtils.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string RecoveryFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A recovery copy listed in the list file that exists.
std::optional<fs::path> RecoveryListedCopy(const fs::path& list)
{
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && fs::exists(line))
            return fs::path(line);
    return std::nullopt;
}

// The result of a script run on the active document, as text.
std::string RecoveryScript(const char16_t* script)
{
    CString result;
    JSInterp::ExecuteScript(JSInterp::GetInstance()->GetFirstScope(), script, CString(u"step.jsks"), 1, CString(),
                            &result);
    return result.ToUtf8();
}

// Whether a recovery copy listed in the list file holds the text in its
// document (a package's or a folder's DOMDocument.xml).
bool ListedCopyHolds(const fs::path& list, const std::u16string& text)
{
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        const fs::path copy = line;
        // A copy is listed as it begins to be written.
        std::error_code error;
        if (!fs::exists(copy, error))
            continue;
        CString document;
        const bool read =
            copy.extension() == ".xks"
                ? UCFPackagingUtils::ReadXMLFile(CString::FromUtf8((copy.parent_path() / "DOMDocument.xml").string()),
                                                 document)
                : UCFPackagingUtils::ExtractFileFromPackageToString(CString::FromUtf8(line), CString(u"DOMDocument.xml"),
                                                                    document);
        if (read && document.Find(text.c_str()) >= 0)
            return true;
    }
    return false;
}

int RecoveryFrameCount()
{
    CString result;
    JSInterp::ExecuteScript(JSInterp::GetInstance()->GetFirstScope(), u"ks.getDocumentDOM().getTimeline().frameCount",
                            CString(u"count.jsks"), 1, CString(), &result);
    return std::stoi(result.ToUtf8());
}

} // namespace

TEST(RecoveryWindow, AnEditCutShortByACrashIsOfferedAtTheNextStart)
{
    const fs::path folder = kestotest::ScratchFolder("recovery");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    const fs::path document = folder / "Welcome" / "Welcome.xks";
    const std::string before = RecoveryFileText(folder / "Welcome" / "DOMDocument.xml");
    std::ofstream(folder / "edit.jsks") << "ks.getDocumentDOM().getTimeline().insertFrames(7);\n";
    // The program keeps the edit unsaved and runs on, as a user would.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(config);
    const fs::path list = fs::path(config) / "KestoPro" / "en_US" / "Configuration" / "AutoRecoverFilenames.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("DISPLAY");
        const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execl(KESTO_PROGRAM, KESTO_PROGRAM, "-AlwaysRunJSKS", document.c_str(), "edit.jsks", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::optional<fs::path> copy;
    for (int i = 0; i < 900 && !copy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            FAIL() << "the program ended by itself: " << RecoveryFileText(folder / "out.txt");
        copy = RecoveryListedCopy(list);
    }
    // The crash: nothing is asked, nothing is saved.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(copy) << "no recovery copy was written: " << RecoveryFileText(folder / "out.txt");
    EXPECT_EQ(*copy, folder / "RECOVER_Welcome" / "RECOVER_Welcome.xks");
    EXPECT_EQ(RecoveryFileText(folder / "Welcome" / "DOMDocument.xml"), before) << "the document's own file is as it was";

    // The next start offers the copy; Yes opens it with the edit in it.
    kestotest::ScriptedAlertHandler alerts;
    alerts.answers = {alertstyle::kAnswerYes};
    kestotest::AppWindowHarness h("kesto_shell_window_tests");
    h.SettleUntil([&] { return !h.app.GetDocuments().empty(); });
    ASSERT_FALSE(alerts.texts.empty());
    EXPECT_EQ(alerts.texts[0], u"1 auto-recover file has been detected from a previous Kesto Professional session.  "
                               u"Would you like to open this file?\n\n  " +
                                   copy->u16string() + u"\n");
    ASSERT_EQ(h.app.GetDocuments().size(), 1u);
    CSketchDoc* recovered = h.app.GetActiveSketchDoc();
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->GetPathName().Str(), copy->u16string());
    const int recoveredFrames = RecoveryFrameCount();
    revozodod::filesupport::File original(document.u16string());
    h.app.OpenDocument(&original);
    h.Settle();
    EXPECT_EQ(recoveredFrames, RecoveryFrameCount() + 7);
    h.Close();
}

// The user's session of the case below, run by it as a program of its own
// (the case's own home): Ctrl+N, a rectangle drawn, moved with the arrow
// keys, filled, an oval drawn; each step ends by naming the layer after
// it, and the session waits (the event loop running) until a recovery copy
// holds that name before the next step. It writes what it saw, then runs
// on until the crash.
TEST(RecoveryWindow, DISABLED_ASessionOfEditsThatACrashEnds)
{
    const char* session = std::getenv("KESTO_RECOVERY_SESSION");
    if (!session)
        GTEST_SKIP() << "the session of RecoveryWindow.ACrashLosesOnlyTheLastMomentsOfASession";
    // The home of the case that runs the session.
    for (const char* name : {"KESTO_TEST_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        if (const char* value = std::getenv(("KESTO_RECOVERY_" + std::string(name)).c_str()))
            setenv(name, value, 1);
    std::ofstream log(fs::path(session) / "session.txt");
    kestotest::AppWindowHarness h("kesto_shell_window_tests");
    h.Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(h.ActiveStage());
    const std::vector<std::function<void()>> steps = {
        [&] { h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{3000, 2600}); },
        [&] {
            h.ClickStage(SPOINT{2000, 1800});
            for (int i = 0; i < 5; ++i)
                h.Key(Qt::Key_Right);
        },
        [&] { RecoveryScript(u"var d = ks.getDocumentDOM(); d.selectAll(); d.setFillColor('#00cc33');"); },
        [&] { h.Draw(Qt::Key_O, SPOINT{5000, 3000}, SPOINT{7000, 4400}); },
    };
    const fs::path list = revozodod::utility::UTF16to8(kestopro::App::GetAutoRecoverListPath());
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        const std::u16string name = u"Step " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        RecoveryScript((u"ks.getDocumentDOM().getTimeline().layers[0].name = '" + name + u"';").c_str());
        h.Settle();
        bool held = false;
        for (int turn = 0; turn < 1200 && !held; ++turn) {
            QThread::msleep(50);
            h.Settle();
            held = ListedCopyHolds(list, u"name=\"" + name + u"\"");
        }
        log << (i + 1) << (held ? " held" : " missing") << std::endl;
    }
    log << "done" << std::endl;
    for (int turn = 0; turn < 12000; ++turn) {
        QThread::msleep(50);
        h.Settle();
    }
}

TEST(RecoveryWindow, ACrashLosesOnlyTheLastMomentsOfASession)
{
    const fs::path folder = kestotest::ScratchFolder("session");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("KESTO_RECOVERY_SESSION", folder.c_str(), 1);
        for (const char* name : {"KESTO_TEST_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            if (const char* value = std::getenv(name))
                setenv(("KESTO_RECOVERY_" + std::string(name)).c_str(), value, 1);
        const int out = open((folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=RecoveryWindow.DISABLED_ASessionOfEditsThatACrashEnds",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    bool done = false;
    for (int i = 0; i < 3600 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            FAIL() << "the session ended by itself: " << RecoveryFileText(folder / "out.txt");
        done = RecoveryFileText(folder / "session.txt").find("done") != std::string::npos;
    }
    // The crash: nothing is asked, nothing is saved.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(done) << RecoveryFileText(folder / "out.txt");
    EXPECT_EQ(RecoveryFileText(folder / "session.txt"), "1 held\n2 held\n3 held\n4 held\ndone\n")
        << "each step's copy came a moment after it";

    // The next start offers the copy; Yes opens it with the last step in it.
    kestotest::ScriptedAlertHandler alerts;
    alerts.answers = {alertstyle::kAnswerYes};
    kestotest::AppWindowHarness h("kesto_shell_window_tests");
    h.SettleUntil([&] { return !h.app.GetDocuments().empty(); });
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].rfind(u"1 auto-recover file has been detected", 0), 0u)
        << revozodod::utility::UTF16to8(alerts.texts[0]);
    ASSERT_EQ(h.app.GetDocuments().size(), 1u);
    EXPECT_EQ(RecoveryScript(u"ks.getDocumentDOM().getTimeline().layers[0].name"), "Step 4");
    EXPECT_NE(RecoveryScript(u"ks.getDocumentDOM().getTimeline().layers[0].frames[0].elements.length"), "0");
    const std::string recovered = CString(h.app.GetActiveSketchDoc()->GetPathName()).ToUtf8();
    CString text;
    ASSERT_TRUE(UCFPackagingUtils::ExtractFileFromPackageToString(CString::FromUtf8(recovered), CString(u"DOMDocument.xml"),
                                                                  text));
    EXPECT_GE(text.Find(u"#00CC33"), 0) << "the fill";
    h.Close();
}

// The question of the start is a box in front of the floating panels a
// workspace brings back (History, left floating), however late they come on
// screen: a panel that comes out while the box waits (Align) is raised with
// the others, and the box over them.
TEST(RecoveryWindow, TheStartsQuestionStaysInFrontOfTheFloatingPanels)
{
    {
        kestotest::AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(h.Choose({"Window", "History"}));
        h.Close();
    }
    const fs::path folder = kestotest::ScratchFolder("question");
    const fs::path copy = kestotest::MakeDrawingDocument(folder / "RECOVER_Kept" / "RECOVER_Kept.xks");
    std::ofstream(revozodod::utility::UTF16to8(kestopro::App::GetAutoRecoverListPath()), std::ios::binary)
        << copy.string() << "\n";

    // The box the start shows, in the window, while the user looks at it
    // (the start asks before the harness is made: the window is found).
    struct Question : kestoprocore::alerts::AlertHandler, QObject {
        // What came to the front while the box waited, in turn.
        std::vector<std::string> raised;
        int questions = 0;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::ZOrderChange)
                raised.push_back(qobject_cast<QDialog*>(object) ? "box" : "panel");
            return false;
        }
        static void Turn()
        {
            for (int i = 0; i < 100; ++i) {
                QThread::msleep(10);
                QApplication::processEvents();
            }
        }
        int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override
        {
            ++questions;
            QMainWindow* window = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<QMainWindow*>(top))
                    window = main;
            if (!window)
                return alertstyle::kAnswerNo;
            QDialog dialog(window);
            dialog.setModal(true);
            dialog.installEventFilter(this);
            dialog.show();
            for (QDockWidget* pane : window->findChildren<QDockWidget*>())
                pane->installEventFilter(this);
            Turn();
            raised.clear();
            // A panel comes out while the box waits.
            for (QAction* menu : window->menuBar()->actions())
                if (menu->menu() && menu->menu()->title() == QStringLiteral("Window")) {
                    Q_EMIT menu->menu()->aboutToShow();
                    for (QAction* item : menu->menu()->actions())
                        if (item->text() == QStringLiteral("Align"))
                            item->trigger();
                }
            for (QDockWidget* pane : window->findChildren<QDockWidget*>())
                pane->installEventFilter(this);
            Turn();
            for (QDockWidget* pane : window->findChildren<QDockWidget*>())
                pane->removeEventFilter(this);
            dialog.removeEventFilter(this);
            return alertstyle::kAnswerNo;
        }
    } question;
    kestoprocore::alerts::AlertHandler* previous = kestoprocore::alerts::InstallMasterAlertHandler(&question);
    {
        kestotest::AppWindowHarness h("kesto_shell_window_tests");
        h.SettleUntil([&] { return question.questions > 0; });
        kestoprocore::alerts::InstallMasterAlertHandler(previous);
        ASSERT_EQ(question.questions, 1);
        ASSERT_GE(question.raised.size(), 2u) << "the floating panels came to the front";
        EXPECT_EQ(question.raised.back(), "box") << "and the box over them";
        EXPECT_FALSE(fs::exists(copy)) << "No lets the copy go";
        h.Close();
    }
}

// File > Open Recent lists the documents the user opened or saved: not
// the recovery copy the start opened, nor the movie Test Movie made of an
// untitled drawing.
TEST(RecoveryWindow, OpenRecentListsOnlyWhatTheUserOpenedOrSaved)
{
    const fs::path folder = kestotest::ScratchFolder("recent");
    const fs::path copy = kestotest::MakeDrawingDocument(folder / "RECOVER_Kept.ksa");
    const fs::path own = kestotest::MakeDrawingDocument(folder / "Own.ksa");
    std::ofstream(revozodod::utility::UTF16to8(kestopro::App::GetAutoRecoverListPath()), std::ios::binary)
        << copy.string() << "\n";
    kestotest::ScriptedAlertHandler alerts;
    alerts.answers = {alertstyle::kAnswerYes};
    kestotest::AppWindowHarness h("kesto_shell_window_tests");
    h.SettleUntil([&] { return !h.app.GetDocuments().empty(); });
    ASSERT_TRUE(h.app.GetBaseDocumentIfOpen(revozodod::filesupport::File(copy.u16string())));
    ASSERT_TRUE(h.Open(own));
    h.Key(Qt::Key_N, Qt::ControlModifier);
    h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{3000, 2600});
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    auto movieOpen = [&] {
        for (const auto& document : h.app.GetDocuments())
            if (static_cast<kestopro::BaseDocument*>(document.get())->IsSwfDocument())
                return true;
        return false;
    };
    for (int i = 0; i < 30 && !movieOpen(); ++i)
        h.SettleUntil(movieOpen);
    ASSERT_TRUE(movieOpen()) << "Test Movie played the untitled drawing";
    QAction* recent = h.MenuItem({"File", "Open Recent"});
    ASSERT_TRUE(recent && recent->menu());
    Q_EMIT recent->menu()->aboutToShow();
    std::vector<std::string> listed;
    for (QAction* item : recent->menu()->actions())
        if (!item->isSeparator())
            listed.push_back(item->text().toStdString());
    EXPECT_EQ(listed, std::vector<std::string>{own.string()});
    h.Close();
}

// A folder that takes no new file, put back as it was at the end: no
// writing for its owner, and for the superuser (whom no mode stops) the
// file system's immutable mark where it has one.
class FolderTakingNoFile {
public:
    explicit FolderTakingNoFile(const fs::path& folder) : m_folder(folder)
    {
        fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        if (geteuid() == 0)
            SetImmutable(true);
    }
    ~FolderTakingNoFile()
    {
        if (m_immutable)
            SetImmutable(false);
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add);
    }
    // The system's error number for a new file in the folder, 0 when it took one.
    int Refusal() const
    {
        const fs::path probe = m_folder / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            fs::remove(probe);
            return 0;
        }
        return errno;
    }

private:
    void SetImmutable(bool on)
    {
        const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                m_immutable = on;
        }
        ::close(fd);
    }

    fs::path m_folder;
    bool m_immutable = false;
};

// A save that fails says so once, in one box naming the user's file and
// the system's reason (never a recovery copy the user did not ask for),
// and the file there stays as it was: the document's own folder taking no
// file (its recovery copies go to the configuration folder meanwhile,
// without a word), Save As into a folder that is a file, and into a
// folder that does not exist.
TEST(RecoveryWindow, ASaveThatFailsSaysOnceWhyNamingTheUsersFile)
{
    const fs::path folder = kestotest::ScratchFolder("unsaved");
    const fs::path own = kestotest::MakeDrawingDocument(folder / "ro" / "ro.ksa");
    const std::string before = RecoveryFileText(own);
    kestotest::MakeFile(folder / "file.txt");
    kestotest::ScriptedAlertHandler alerts;
    kestotest::AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(own));
    h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{3000, 2600});
    const fs::path list = revozodod::utility::UTF16to8(kestopro::App::GetAutoRecoverListPath());
    auto dirty = [&] { return h.app.GetActiveSketchDoc() && h.app.GetActiveSketchDoc()->IsModified(); };

    FolderTakingNoFile readOnly(own.parent_path());
    const int refusal = readOnly.Refusal();
    if (refusal == 0)
        GTEST_SKIP() << "the folder cannot be made to refuse files here";
    const struct {
        const char* name;
        fs::path target;  // empty: File > Save
        int error;
    } cases[] = {
        {"its own read-only folder", fs::path(), refusal},
        {"a folder that is a file", folder / "file.txt" / "x.ksa", ENOTDIR},
        {"a folder that does not exist", folder / "none" / "x.ksa", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An edit: its recovery copy comes in the configuration folder.
        RecoveryScript(
            (u"ks.getDocumentDOM().getTimeline().layers[0].name = '" + CString::FromUtf8(c.name).Str() + u"';").c_str());
        const std::u16string marker = u"name=\"" + CString::FromUtf8(c.name).Str() + u"\"";
        for (int i = 0; i < 1200 && !ListedCopyHolds(list, marker); ++i) {
            QThread::msleep(50);
            h.Settle();
        }
        EXPECT_TRUE(ListedCopyHolds(list, marker)) << "the copy follows the edit";
        alerts.texts.clear();
        if (c.target.empty())
            h.Key(Qt::Key_S, Qt::ControlModifier);
        else
            ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {c.target}));
        ASSERT_EQ(alerts.texts.size(), 1u) << "one box";
        const std::string text = revozodod::utility::UTF16to8(alerts.texts[0]);
        EXPECT_NE(text.find("\"" + (c.target.empty() ? own : c.target).string() + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(std::strerror(c.error)), std::string::npos) << text;
        EXPECT_EQ(text.find("RECOVER_"), std::string::npos) << text;
        EXPECT_TRUE(dirty());
        EXPECT_EQ(RecoveryFileText(own), before) << "the file there stays as it was";
        EXPECT_FALSE(fs::exists(c.target));
    }
    h.Close();
}
