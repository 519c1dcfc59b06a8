// A session that ends in a crash while a document has unsaved changes made
// a moment before (far less than the auto-recovery interval): the program
// itself runs the edit and is killed; the next start, the whole main window,
// offers the recovery copy, which holds the edit, and the document's own
// file is as it was.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "JavaScript/Interp/JSInterp.h"
#include "Utility/MasterHandlers.h"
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
