// The runtime SDK dialogs through their layouts: Manage Vaylo SDKs with a
// stand-in Java runtime whose packaging tool prints each SDK's version
// (what Add accepts and refuses, the tool's one argument, a tool that
// hangs, Remove's selection, Cancel after Add and Remove), the version
// comparison, and the component SDK warning's field, folder, caption and
// preference.
#include "TarvelDialogs/VayloSdkDialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AS3SettingsTestSupport.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "Publish/VayloSdkManager.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"

namespace {

namespace fs = std::filesystem;
using namespace nubraui::controls;
using tarvel::VayloSdkManager;
using tarvel::dialogs::VayloSdkManageIlskDialog;

// Looks the control up by ID and casts it to the type the test expects. A missing control and one
// of another type both give null. EXPECT only records the failure and carries on, because ASSERT
// cannot be used in a function that returns a value, so the tests check the pointers with
// ASSERT_TRUE before they click or read.
template <class T>
T* SdkControl(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Reads the whole file byte for byte. A file that cannot be opened gives an empty string, not an
// error, and the Add test depends on that to show that the tool did not run.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates missing parent folders and replaces earlier contents. The stream is a temporary, so it
// is flushed and closed at the end of the statement; the bytes are on disk before the next line
// changes the mode or a process reads the file.
void WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A scratch install folder with the built-in SDK 3.6, a user configuration
// folder, SDK folders, and a Java runtime (JAVA_HOME) whose "java" prints
// the version file beside the packaging tool it is given, after noting the
// tool's path.
class SdkWorld {
public:
    // The process ID keeps test processes running at the same time apart. Worlds within one
    // process share the same path, so only one may exist at a time.
    SdkWorld() : root(fs::temp_directory_path() / ("kesto-sdk-dialog-" + std::to_string(::getpid())))
    {
        // Clears what an earlier run with the same process ID may have left behind, so no old list
        // or SDK folder is loaded.
        fs::remove_all(root);
        // The script uses only its second argument, the tool's path. It writes that path without a
        // newline, so the test can compare it exactly, and takes the path's folder to find
        // "version" and "hang". For ".../ten/lib/vdt.jar" it prints ".../ten/lib/version". With a
        // "hang" file present, exec puts the 20-second sleep in place of the shell, so ending that
        // one process ends the wait.
        WriteAll(root / "jre" / "bin" / "java",
                 "#!/bin/sh\n"
                 "printf '%s' \"$2\" > \"" + (root / "argument").string() + "\"\n"
                 "lib=$(dirname \"$2\")\n"
                 "if [ -f \"$lib/hang\" ]; then exec sleep 20; fi\n"
                 "cat \"$lib/version\"\n");
        ::chmod((root / "jre" / "bin" / "java").c_str(), 0755);
        const char* before = std::getenv("JAVA_HOME");
        // The value is copied at once because setenv below may invalidate the pointer getenv
        // returned.
        m_javaHome = before ? before : "";
        // Tells a variable that was unset from one that was set but empty, so that the destructor
        // can restore either state.
        m_hadJavaHome = before != nullptr;
        ::setenv("JAVA_HOME", (root / "jre").c_str(), 1);
        WriteAll(root / "install" / "Vaylo3.6" / "lib" / "version", "3.6\n");
        fs::create_directories(root / "config");
        manager = std::make_unique<VayloSdkManager>(CString::FromUtf8((root / "install").string()),
                                                    CString::FromUtf8((root / "config").string()));
        // The built-in version is registered before the list is loaded, and its folder was written
        // above, so every test starts with 3.6 as its one row or adds to it.
        manager->AddToBuiltinSdkList(CString(u"3.6"));
        manager->LoadSdkList();
        // Half a second is far below the script's 20-second sleep, so the hanging case ends
        // through the limit and not because the tool finished.
        VayloSdkManageIlskDialog::SetVersionToolLimit(std::chrono::milliseconds(500));
    }
    ~SdkWorld()
    {
        // The limit is static and outlives this object, so the short one must not remain for later
        // tests.
        VayloSdkManageIlskDialog::SetVersionToolLimit(std::chrono::seconds(30));
        if (m_hadJavaHome)
            ::setenv("JAVA_HOME", m_javaHome.c_str(), 1);
        else
            ::unsetenv("JAVA_HOME");
        // The overload that takes an error code is used so that a failed removal does not throw
        // out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // An SDK folder whose tool prints `printed`; without a description
    // file when `described` is false.
    std::string Sdk(const std::string& name, const std::string& printed, bool described = true, bool hangs = false)
    {
        const fs::path folder = root / "sdks" / name;
        // The printed text goes where the script looks for it. The tool's own file is not created;
        // the script needs only the folder in its path.
        WriteAll(folder / "lib" / "version", printed);
        if (hangs)
            WriteAll(folder / "lib" / "hang", "");
        if (described)
            WriteAll(folder / "vaylosdk.xml",
                     "<?xml version=\"1.0\"?>\n<vayloSdk xmlns=\"http://ns.corvane.com/vaylo/sdk/3.7\">"
                     "<applicationNamespaces><versionMap>"
                     "<descriptorNamespace>http://ns.corvane.com/vaylo/application/3.7</descriptorNamespace>"
                     "<swfVersion>20</swfVersion></versionMap></applicationNamespaces></vayloSdk>");
        return folder.string();
    }
    std::string List() const { return ReadAll(root / "config" / "VayloSDK" / "VayloSdkList.xml"); }
    std::string Argument() const { return ReadAll(root / "argument"); }

    fs::path root;
    std::unique_ptr<VayloSdkManager> manager;

private:
    std::string m_javaHome;
    bool m_hadJavaHome = false;
};

// The folder chooser answers with `path` (empty: cancelled) and counts its
// runs and prompts.
struct FolderChooser {
    // Read each time the chooser runs, so a test can change the answer between two clicks while
    // the dialog is open.
    std::u16string path;
    int runs = 0;
    std::vector<std::string> prompts;
    FolderChooser()
    {
        // The backend holds a pointer to this object, so the object must stay in place and outlive
        // each dialog that may open the chooser.
        nubraui::dialogs::SetFolderChooserBackend([this](const nubraui::dialogs::FolderChooserRequest& request) {
            ++runs;
            prompts.push_back(CString(request.message).ToUtf8());
            nubraui::dialogs::FolderChooserResult result;
            result.chosen = !path.empty();
            result.path = path;
            return result;
        });
    }
    // Takes the backend away before its captured pointer becomes invalid.
    ~FolderChooser() { nubraui::dialogs::SetFolderChooserBackend({}); }
};

// Collects the first column of the top-level rows in display order and stops at the first index
// that has no row.
std::vector<std::string> Rows(tarvel::controls::ItemTree& tree)
{
    std::vector<std::string> rows;
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i)
        rows.push_back(CString(tree.GetCellString(tree.GetTopLevelRow(i), 0).c_str()).ToUtf8());
    return rows;
}

TEST(VayloSdkVersions, DottedVersionsCompareAsNumbersPartByPart)
{
    // Parts compare as numbers, so 10.0 is above 3.6 although its text sorts lower, and 03.6
    // equals 3.6. When one version runs out of parts first it is the lower one, even if the extra
    // part is zero: 3.6 is below 3.6.0. An empty version is below 3.6.
    const struct {
        const char16_t* a;
        const char16_t* b;
        int result;
    } cases[] = {
        {u"3.6", u"3.6", 0},          {u"3.6", u"3.6.0", -1},     {u"10.0", u"3.6", 1},   {u"3.5.9", u"3.6", -1},
        {u"03.6", u"3.6", 0},         {u"", u"3.6", -1},          {u"3.6", u"", 1},       {u"33.1.1.444", u"3.6", 1},
        // Parts longer than any integer still compare by their digits.
        {u"99999999999999999999.1", u"99999999999999999998.9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.a).ToUtf8() + " / " + CString(c.b).ToUtf8());
        EXPECT_EQ(VayloSdkManageIlskDialog::CompareSdkVersion(CString(c.a), CString(c.b)), c.result);
    }
    for (const char16_t* good : {u"4.0", u"33.1.1.444"})
        EXPECT_TRUE(VayloSdkManageIlskDialog::IsWellFormedVersion(CString(good)));
    // A version needs at least two parts, each with digits, and nothing else around them.
    // Strictness matters because the version also names a folder under the configuration folder,
    // as the Remove test shows with "10.0"; text such as "3.6/.." would lead to another place.
    for (const char16_t* bad : {u"33", u"", u"3..6", u".3", u"3.", u"3.6/..", u"3.6 ", u"3.6\r"})
        EXPECT_FALSE(VayloSdkManageIlskDialog::IsWellFormedVersion(CString(bad))) << CString(bad).ToUtf8();
}

// Adds the same folder twice in each case. An accepted SDK gives no message the first time and the
// duplicate message the second time; a refused one gives the same refusal twice, which shows that
// the first attempt left nothing in the list.
TEST(VayloSdkManageDialog, AddTakesOnlyANewerWellFormedSdkAndTheToolGetsOneArgument)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    const std::string low = "The version of the target Corvane Vaylo SDK is @0. Only SDK higher than version 3.6 may be added.";
    const std::string noSdk = "The selected folder does not contain a valid Corvane Vaylo SDK.";
    const std::string invalid =
        "The target version of Corvane Vaylo SDK contains invalid data. Replace the SDK with a new copy.";
    const std::string duplicate = "The target version of Corvane Vaylo SDK has already been added.";
    // Puts the version in place of the two characters "@0"; for "3.5.9" the message starts "The
    // version of the target Corvane Vaylo SDK is 3.5.9."
    auto lowFor = [&](const std::string& version) { return low.substr(0, low.find("@0")) + version + low.substr(low.find("@0") + 2); };
    // Acceptance uses the numeric comparison, but the expected rows stand in text order: 10.0 is
    // accepted as higher than 3.6 and yet listed before it. 3.6.0 is accepted because its extra
    // part makes it higher. The hanging SDK would print 41.0, an acceptable version, so only the
    // time limit can cause its refusal. The tool's output ends in a newline that must be gone
    // before the version is checked and shown.
    const struct {
        const char* name;
        std::string printed;
        bool described, hangs;
        std::vector<std::string> messages;  // after the first Add, then a second one of the same folder
        std::vector<std::string> rows;
    } cases[] = {
        {"new", "33.1.1.444\n", true, false, {duplicate}, {"3.6", "33.1.1.444"}},
        {"same as built-in", "3.6\n", true, false, {lowFor("3.6"), lowFor("3.6")}, {"3.6"}},
        {"older", "3.5.9\n", true, false, {lowFor("3.5.9"), lowFor("3.5.9")}, {"3.6"}},
        {"3.6.0", "3.6.0\n", true, false, {duplicate}, {"3.6", "3.6.0"}},
        {"10.0", "10.0\n", true, false, {duplicate}, {"10.0", "3.6"}},
        {"no dot", "33\n", true, false, {invalid, invalid}, {"3.6"}},
        {"no description", "40.0\n", false, false, {noSdk, noSdk}, {"3.6"}},
        {"hangs", "41.0\n", true, true, {noSdk, noSdk}, {"3.6"}},
        {"prints nothing", "", true, false, {noSdk, noSdk}, {"3.6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so an SDK accepted in one case cannot count as a duplicate in
        // the next.
        SdkWorld world;
        const std::string saved = world.List();
        // A folder name a command interpreter would have split or expanded.
        const std::string folder = world.Sdk(std::string("it's \"an\" $HOME sdk ") + c.name, c.printed, c.described, c.hangs);
        FolderChooser chooser;
        chooser.path = CString::FromUtf8(folder).Str();
        as3settingstest::RecordingAlerts alerts;
        std::vector<std::string> rows;
        std::string argument;
        // The script is set up before the dialog call below and runs while the dialog is open.
        // Rows and argument are copied to variables outside it, so they can be checked after the
        // dialog has closed.
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* tree = SdkControl<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE");
            auto* add = SdkControl<UI_PictureButton>(window, "UI_ADD");
            // A failed ASSERT here returns from the lambda only; the test body goes on after the
            // dialog call.
            ASSERT_TRUE(tree && add);
            EXPECT_EQ(Rows(*tree), std::vector<std::string>{"3.6"});
            ::unlink((world.root / "argument").c_str());
            add->Click();
            // Read between the two clicks, so it holds what the first Add passed to the tool.
            argument = world.Argument();
            add->Click();
            EXPECT_TRUE(window.IsEnabled()) << "enabled again after the checks";
            rows = Rows(*tree);
            window.RequestCancel();
        });
        tarvel::dialogs::DoVayloSdkManageIlskDialog(nullptr, world.manager.get());
        EXPECT_EQ(run.Runs(), 1);
        // The chooser opens for both clicks, since a duplicate can only be recognised once a
        // folder has been chosen.
        EXPECT_EQ(chooser.runs, 2);
        EXPECT_EQ(alerts.texts, c.messages);
        EXPECT_EQ(rows, c.rows);
        if (c.described)
            EXPECT_EQ(argument, folder + "/lib/vdt.jar") << "one argument, as it stands";
        else
            EXPECT_EQ(argument, "") << "no tool run without a description file";
        EXPECT_EQ(world.List(), saved) << "Cancel saves nothing";
        ASSERT_EQ(world.manager->GetRecords().size(), 1u) << "and the manager's list is the saved one";
    }
}

TEST(VayloSdkManageDialog, RemoveMovesTheSelectionAndTakesEffectOnlyOnOK)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SdkWorld world;
    const std::string ten = world.Sdk("ten", "10.0\n");
    const std::string eleven = world.Sdk("eleven", "11.0\n");
    // Both SDKs are added, saved and applied through the manager before any dialog opens. The
    // dialog therefore starts with stored SDKs and target files on disk, which Cancel must keep
    // and OK must remove.
    ASSERT_TRUE(world.manager->AddOneSdk(CString(u"10.0"), CString::FromUtf8(ten)));
    ASSERT_TRUE(world.manager->AddOneSdk(CString(u"11.0"), CString::FromUtf8(eleven)));
    ASSERT_TRUE(world.manager->SaveVayloSdks());
    world.manager->ApplyNewSdks(nullptr);
    const fs::path targets = world.root / "config" / "VayloSDK" / "10.0";
    ASSERT_TRUE(fs::is_directory(targets)) << "the added SDK's target files";
    const std::string saved = world.List();

    auto selected = [](tarvel::controls::ItemTree& tree) {
        auto* item = tree.GetSingleSelectedItem();
        return item ? CString(item->GetLabel(0)).ToUtf8() : std::string("none");
    };
    // The order matters: Cancel runs first and must leave all three records in place, because the
    // OK pass starts from the same list and is compared with the same log.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        std::vector<std::string> log;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* tree = SdkControl<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE");
            auto* remove = SdkControl<UI_PictureButton>(window, "UI_REMOVE");
            ASSERT_TRUE(tree && remove);
            // Records one state as text: each row followed by a space, a bar, the selected label,
            // and " remove" if the button is enabled. "open: 10.0 11.0 3.6 | 3.6" thus means three
            // rows, the built-in one selected and Remove disabled.
            auto note = [&](const char* what) {
                std::string rows;
                for (const std::string& row : Rows(*tree))
                    rows += row + " ";
                log.push_back(std::string(what) + ": " + rows + "| " + selected(*tree) +
                              (remove->IsEnabled() ? " remove" : ""));
            };
            note("open");
            tree->SelectRow(tree->GetTopLevelRow(0), true, true);
            note("10.0");
            // The selection passes to the row that moves up into the freed place, here 11.0, so
            // Remove stays enabled and can be clicked again at once.
            remove->Click();
            note("removed 10.0");
            // Now only the built-in 3.6 is left to select, and with it selected the button is
            // disabled.
            remove->Click();
            note("removed 11.0");
            // A click on the disabled button must change neither the rows nor the selection.
            remove->Click();
            note("built-in stays");
            if (confirm)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        tarvel::dialogs::DoVayloSdkManageIlskDialog(nullptr, world.manager.get());
        EXPECT_EQ(log, (std::vector<std::string>{"open: 10.0 11.0 3.6 | 3.6", "10.0: 10.0 11.0 3.6 | 10.0 remove",
                                                 "removed 10.0: 11.0 3.6 | 11.0 remove", "removed 11.0: 3.6 | 3.6",
                                                 "built-in stays: 3.6 | 3.6"}));
        if (!confirm) {
            EXPECT_EQ(world.List(), saved);
            EXPECT_TRUE(fs::is_directory(targets)) << "Cancel keeps what the manager stores";
            EXPECT_EQ(world.manager->GetRecords().size(), 3u);
        } else {
            // After OK both versions are gone from the saved file, the target folder of 10.0 is
            // deleted, and the manager keeps one record, the built-in SDK.
            EXPECT_EQ(world.List().find("10.0"), std::string::npos);
            EXPECT_EQ(world.List().find("11.0"), std::string::npos);
            EXPECT_FALSE(fs::exists(targets));
            EXPECT_EQ(world.manager->GetRecords().size(), 1u);
        }
    }
}

TEST(PlyxSdkWarningDialog, TheFieldEnablesOKTheFolderEndsInASlashAndOKStoresIt)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    using kestoprocore::KSPreferences;
    // Reads the stored preference when constructed, so it must be declared before the loop
    // overwrites it. The destructor writes it back on every way out of the test, a failed ASSERT
    // included.
    struct Restore {
        CString before = KSPreferences::GetProfileString(u"ActionsInspector", u"Plyx SDK Path", u"");
        ~Restore() { KSPreferences::WriteProfileString(u"ActionsInspector", u"Plyx SDK Path", before.Str().c_str()); }
    } restore;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        // Cleared in each pass; otherwise the Cancel pass would open with the folder that the OK
        // pass stored, and its first log entry would not be empty.
        KSPreferences::WriteProfileString(u"ActionsInspector", u"Plyx SDK Path", u"");
        // The path has spaces and no slash at its end, so the slash expected in the field must
        // come from the dialog.
        const fs::path chosen = fs::temp_directory_path() / "kesto plyx sdk";
        fs::create_directories(chosen);
        FolderChooser chooser;
        std::vector<std::string> log;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* field = SdkControl<UI_TextEdit>(window, "UI_PLYXSDK_EDIT");
            auto* ok = SdkControl<UI_TextButton>(window, "UI_OK");
            auto* browse = SdkControl<UI_PictureButton>(window, "UI_PLYXSDK_BROWSE_BTN");
            auto* text = SdkControl<UI_StaticText>(window, "IDS_PLYX_SDK_WARNING_DIALOG_FORMAT");
            ASSERT_TRUE(field && ok && browse && text);
            // Records the field's text and adds " ok" if the OK button is enabled, so each step
            // shows that the button follows whether the field is empty.
            auto note = [&](const char* what) {
                log.push_back(std::string(what) + ": " + CString(field->GetText()).ToUtf8() + (ok->IsEnabled() ? " ok" : ""));
            };
            // The caption and tooltip are built from the arguments of the call below: "library
            // path" ends the caption, and the last argument appears in quotes in the tooltip. The
            // first argument is the component named in the warning text.
            EXPECT_EQ(CString(ok->GetText()).ToUtf8(), "Update library path");
            EXPECT_EQ(CString(ok->GetToolTip()).ToUtf8(), "Add '/sdk/frameworks/libs' to KSA library path");
            EXPECT_NE(CString(text->GetText()).ToUtf8().find("requires the Plyx SDK:\n\nText Layout Framework\n"),
                      std::string::npos);
            EXPECT_FALSE(SdkControl<UI_TextEdit>(window, "UI_EDIT_tmp")->IsVisible());
            note("open");
            field->UI_UserEditedText(u"x");
            note("typed");
            field->UI_UserEditedText(u"");
            note("emptied");
            // The chooser's path is still empty, so it answers as cancelled, and the field must
            // stay empty with OK disabled.
            browse->Click();
            note("cancelled chooser");
            chooser.path = CString::FromUtf8(chosen.string()).Str();
            browse->Click();
            note("chosen");
            // OK is as wide as its caption and ends where the layout put
            // it, beside Cancel.
            const RectF frame = ok->GetFrame();
            const RectF cancel = SdkControl<UI_TextButton>(window, "UI_CANCEL")->GetFrame();
            EXPECT_FLOAT_EQ(frame.width, std::ceil(ok->GetPreferredSize().width));
            EXPECT_LE(frame.x + frame.width, cancel.x);
            // Together with the check above, this bounds the gap between the buttons: if OK ends
            // at 200, Cancel must start at 200 or later but before 212.
            EXPECT_LT(cancel.x - (frame.x + frame.width), 12.0f);
            if (confirm)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        const int answer = tarvel::dialogs::DoPlyxSDKWarningIlskDialog(
            CString(u"Text Layout Framework"), CString(u"library path"), CString(u"library path"),
            CString(u"/sdk/frameworks/libs"));
        // The dialog answers 1 for OK and 2 for Cancel.
        EXPECT_EQ(answer, confirm ? 1 : 2);
        const std::string folder = chosen.string() + "/";
        EXPECT_EQ(log, (std::vector<std::string>{"open: ", "typed: x ok", "emptied: ", "cancelled chooser: ",
                                                 "chosen: " + folder + " ok"}));
        // The field holds the chosen folder in both passes, so the empty value after Cancel shows
        // that the preference is written on OK and not when a folder is chosen.
        EXPECT_EQ(KSPreferences::GetProfileString(u"ActionsInspector", u"Plyx SDK Path", u"").ToUtf8(),
                  confirm ? folder : "");
    }
}

} // namespace
