// A launch script's XML dialog, end to end: kestopro -AlwaysRunJSKS
// --quit-after-load on a copy of the Welcome example, the script calling
// ks.xmlPanelFromString. A test's driver answers the dialog; without one
// nobody does, and the dialog is cancelled unless its own script ends it. A
// refused description fails the script and the run.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestotest::U16;
using nubraui::controls::UI_Dialog;

// Runs each script in a fresh application and compares what it wrote to standard error, where
// ks.trace lines and dialog errors both arrive, along with the exit status. A test installs a
// modal driver before calling Launch, or leaves none to see what happens when nobody answers. The
// presenter and driver are static state of UI_Dialog, so the fixture sets them aside for each test
// and puts them back afterwards.
class XmlDialogAppTest : public kestotest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Each setter returns what it replaces. Starting from null for both means a test has only
        // the driver it installs itself.
        m_presenter = UI_Dialog::SetPresenter(nullptr);
        m_driver = UI_Dialog::SetScriptedModalDriver(nullptr);
        m_folder = kestotest::ScratchFolder("xmldialog");
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", m_folder / "Welcome", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        // Also drops the driver a test installed, so it cannot answer a dialog of a later test.
        UI_Dialog::SetScriptedModalDriver(m_driver);
        UI_Dialog::SetPresenter(m_presenter);
        AppFixture::TearDown();
    }

    // Runs the launch script on a fresh application; its standard error.
    std::string Launch(const std::string& script, int* exitStatus)
    {
        const fs::path file = m_folder / "dialog.jsks";
        // The temporary stream is closed at the end of this statement, so the script is fully on
        // disk before the application reads it.
        std::ofstream(file, std::ios::binary) << script;
        kestopro::App launched;
        launched.SetUIFront(&front);
        std::ostringstream launchReport;
        // The application's own report goes to a stream of its own and is not part of the returned
        // text.
        launched.SetReportStream(&launchReport);
        launched.Initialize();
        std::ostringstream errors;
        // Standard error is redirected for the length of the run only. The old buffer must go back
        // before errors is destroyed, or later output would be written to a dead buffer.
        std::streambuf* previous = std::cerr.rdbuf(errors.rdbuf());
        launched.ProcessCommandLineParamsAndRunEventLoop({u"kestopro", u"-AlwaysRunJSKS", u"--quit-after-load",
                                                           U16(m_folder / "Welcome" / "Welcome.xks"), U16(file)});
        std::cerr.rdbuf(previous);
        *exitStatus = launched.GetExitStatus();
        // Comes after the buffer is restored and the status is read, so nothing written during
        // shutdown reaches the result.
        launched.TerminateApplication();
        return errors.str();
    }

    fs::path m_folder;
    UI_Dialog::Presenter* m_presenter = nullptr;
    UI_Dialog::ScriptedDriver m_driver;
};

// The oncreate text goes unchanged into a double-quoted attribute inside a single-quoted script
// string, so it must hold neither kind of quote; callers write &quot; instead. Empty text leaves
// the attribute out. The script traces the dismissal, the name and the property on a line each,
// then the checkbox and menu together.
std::string FormScript(const std::string& oncreate)
{
    return "var r = ks.xmlPanelFromString('<dialog title=\"Ball\" buttons=\"accept,cancel\">"
           "<property id=\"p\" value=\"x\"/><label value=\"Name:\"/>"
           "<textbox id=\"name\" value=\"Ball\" required=\"true\"" +
           (oncreate.empty() ? std::string() : " oncreate=\"" + oncreate + "\"") +
           "/><checkbox id=\"c\" label=\"Check\"/>"
           "<menulist id=\"m\"><menuitem label=\"One\" value=\"1\"/><menuitem label=\"Two\"/></menulist></dialog>');\n"
           "ks.trace(r.dismiss); ks.trace(r.name); ks.trace(r.p); ks.trace(r.c + ',' + r.m);\n";
}

TEST_F(XmlDialogAppTest, TheDriverTypesAndAnswersTheLaunchScriptsDialog)
{
    // Called while the dialog waits for an answer: it edits the field as a user would, then takes
    // the default button, which the script sees as "accept".
    UI_Dialog::SetScriptedModalDriver([](UI_Dialog& window) {
        auto* name = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "name"));
        ASSERT_TRUE(name);
        name->UI_UserEditedText(u"Box");
        window.RequestDefault();
    });
    int status = -1;
    std::string errors = Launch(FormScript(""), &status);
    // The property comes back as given, the untouched checkbox as false, and the menu as 1, the
    // value of its first item, though no item was marked selected.
    EXPECT_NE(errors.find("accept\nBox\nx\nfalse,1\n"), std::string::npos) << errors;
    EXPECT_EQ(status, 0);

    // A cancelled dialog still returns its values; the name is the initial "Ball", as this driver
    // types nothing.
    UI_Dialog::SetScriptedModalDriver([](UI_Dialog& window) { window.RequestCancel(); });
    errors = Launch(FormScript(""), &status);
    EXPECT_NE(errors.find("cancel\nBall\nx\nfalse,1\n"), std::string::npos) << errors;
}

TEST_F(XmlDialogAppTest, WithoutADriverOnlyTheDialogsOwnScriptAcceptsIt)
{
    int status = -1;
    // The XML parser turns each &quot; into a plain quote before the handler runs, so the handler
    // sets the name and then accepts with no driver present.
    std::string errors = Launch(FormScript("ks.xmlui.set(&quot;name&quot;, &quot;Box&quot;); ks.xmlui.accept()"), &status);
    EXPECT_NE(errors.find("accept\nBox\n"), std::string::npos) << errors;
    EXPECT_EQ(status, 0);

    // Cancelling for want of an answer is reported but is no failure: the script goes on to its
    // traces and the status stays 0.
    errors = Launch(FormScript(""), &status);
    EXPECT_NE(errors.find("The dialog \"Ball\" was cancelled: no one can answer it."), std::string::npos) << errors;
    EXPECT_NE(errors.find("cancel\nBall\n"), std::string::npos) << errors;
    EXPECT_EQ(status, 0);
}

// Every kind of control at once; the file chooser's oncreate accepts.
TEST_F(XmlDialogAppTest, ADialogOfEveryControlGivesEachValueBack)
{
    int status = -1;
    const std::string errors = Launch(
        "var r = ks.xmlPanelFromString('<dialog title=\"All\" buttons=\"accept,cancel\"><vbox>"
        "<textbox id=\"name\" value=\"Ball\"/><checkbox id=\"c\" label=\"Check\" checked=\"true\"/>"
        "<menulist id=\"speed\"><menuitem label=\"Slow\" value=\"1\"/>"
        "<menuitem label=\"Fast\" value=\"2\" selected=\"true\"/></menulist>"
        "<colorchip id=\"colour\" color=\"#336699\"/>"
        "<radiogroup id=\"size\"><radio label=\"Small\"/><radio label=\"Large\" selected=\"true\"/></radiogroup>"
        "<listbox id=\"l\"><listitem label=\"One\" value=\"1\"/><listitem label=\"Two\" value=\"2\"/></listbox>"
        "<popupslider id=\"alpha\" minvalue=\"0\" maxvalue=\"100\" value=\"40\"/>"
        "<choosefile id=\"file\" value=\"/tmp/a.swf\" oncreate=\"ks.xmlui.accept()\"/>"
        "</vbox></dialog>');\n"
        "ks.trace([r.dismiss, r.name, r.c, r.speed, r.colour, r.size, r.l, r.alpha, r.file].join(','));\n",
        &status);
    // The menu gives the selected item's value, 2, while the radio button without a value gives
    // its label, Large. The list with nothing selected gives its first value, 1, and the slider's
    // 40 comes back with two decimals.
    EXPECT_NE(errors.find("accept,Ball,true,2,#336699,Large,1,40.00,/tmp/a.swf\n"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("were not processed"), std::string::npos) << errors;
    EXPECT_EQ(status, 0);
}

TEST_F(XmlDialogAppTest, ARefusedDescriptionFailsTheScriptAndTheRun)
{
    int status = -1;
    const std::string errors = Launch(
        "ks.xmlPanelFromString('<!DOCTYPE d [<!ENTITY a \"x\">]><dialog buttons=\"accept\">"
        "<script>ks.trace(\"leading\")</script><label value=\"&a;\"/></dialog>');\nks.trace('after');\n",
        &status);
    EXPECT_NE(errors.find("Creation of Dialog Box Control Failed."), std::string::npos) << errors;
    EXPECT_NE(errors.find("The dialog description was refused: the text declares a document type (line 1)."),
              std::string::npos)
        << errors;
    // Neither trace may appear: the description is refused before its own script element runs, and
    // the launch script stops at the failed call.
    EXPECT_EQ(errors.find("leading"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("after"), std::string::npos) << errors;
    EXPECT_EQ(status, 1);
}

}  // namespace
