// The document's publish section without a window: what the popups and
// the class field show with and without a document, the class name checks
// before a name reaches the publish profile, and the target and script
// version choices.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppFramework/DocumentServices.h"
#include "AppFramework/SketchDoc.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "CodeView/CodeModel/tests/RecordingConnection.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "TarvelDialogs/DocumentSetupDialog.h"
#include "Dialogs/CreateClassDialog.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "AppResources/ResourceManager.h"
#include "AppDocuments/TextDocument.h"
#include "TarvelDialogs/PlayerTargetSwitch.h"
#include "Publish/PubSwfProperties.h"
#include "Utility/DialogHandler.h"
#include "TestMovie/PlayerManager.h"
#include "testing/FreshProcess.h"
#include "TestMovie/tests/TestPlayers.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/PlayerClasses.h"
#include "TarvelPanels/PIDocumentPlayerSection.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace {

using namespace tarvel;

// Gives the selection a view with fixed bounds and its own frame selection, so the model can be
// updated without a window.
class PlayerPiTestView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// Sets up a document with one profile and script version 3, then a section whose controls are made
// by hand. Members are built before the constructor body runs, so alerts already records during
// the setup.
struct PlayerPiFixture : ::testing::Test {
    PlayerPiFixture()
    {
        t.doc.SetCurrentPage(&t.scene);
        // The class, the target and the script version are all stored in the current publish
        // profile, so one has to exist and be current before the section is used.
        t.doc.AddProfile(CString(u"Default"));
        t.doc.SetCurrentProfileName(CString(u"Default"));
        t.doc.SetASVersion(3);
        model.SetManager(&manager);
        manager.GetSelection().document = &t.doc;
        manager.GetSelection().view = &view;
        section = PISection::Make<PIDocumentPlayerSection>();
        section->editClassButton = std::make_shared<UI_PictureButtonEnabler_Kesto>();
        section->vayloSettingsButton = std::make_shared<UI_PictureButtonEnabler_Kesto>();
        section->asSettingsButton = std::make_shared<UI_PictureButtonEnabler_Kesto>();
        section->asVersionLabel = std::make_shared<nubraui::controls::UI_StaticText>(u"Script:");
        section->profileNameText = std::make_shared<nubraui::controls::UI_StaticText>();
        section->classField = std::make_shared<UI_TextEdit_Kesto>();
        section->settingsButton = std::make_shared<UI_TextButton_Kesto>();
        section->targetPopup = std::make_shared<nubraui::controls::UI_Popup>();
        section->asVersionPopup = std::make_shared<nubraui::controls::UI_Popup>();
        // The controls are assigned above because this call and ConnectControls work on them.
        // CreateController must come before the first use of controller(), which asks the section
        // for it.
        section->ConfigureControls();
        section->CreateController();
        section->ConnectControls();
        controller()->SetModel(&model);
    }
    // The runners are shared by the whole process, so they are emptied here and nothing set during
    // one test reaches the next.
    ~PlayerPiFixture() override { dialogs::GetDocumentDialogRunners() = {}; }

    PIDocumentPlayerController* controller() const { return section->GetPlayerController(); }
    // The model takes in the selection first and the controller then shows it. In the reverse
    // order the controls would show the state before the change.
    void Refresh()
    {
        model.UpdateModel();
        controller()->UpdateInspector();
    }
    // Reads the profile and not the field, so a test can tell a stored name from one that is
    // merely shown. A missing entry and an empty one both read as empty.
    CString StoredClass() const { return t.doc.GetPublishProfileString(u"Vector", u"DocumentClass", u""); }
    // Types a class name and commits it.
    void TypeClass(const std::u16string& text)
    {
        section->classField->UI_UserEditedText(text);
        section->classField->UI_UserCommitted();
    }

    TimelineDocument t;
    PlayerPiTestView view;
    PIManager manager{nullptr};
    PIDocumentModel model;
    std::shared_ptr<PIDocumentPlayerSection> section;
    RecordingAlerts alerts;
};

TEST_F(PlayerPiFixture, WithoutADocumentThePopupsHoldTheNullItemAndOnlyTheLabelIsOn)
{
    // The application's players, as a first read of the Players folder
    // gives them (the manager keeps every library it read for the run).
    kestotest::InAFreshProcess([&] {
        manager.GetSelection().document = nullptr;
        manager.GetSelection().view = nullptr;
        // Repeated refreshes must not add up: a refresh that appended its items instead of
        // replacing them would leave three "-" entries.
        for (int i = 0; i < 3; ++i)
            Refresh();
        EXPECT_EQ(section->asVersionPopup->GetItems(), std::vector<std::u16string>{u"-"});
        EXPECT_EQ(section->asVersionPopup->GetValue(), 0);
        // The target popup has no items at all here, unlike the script version popup with its "-".
        EXPECT_TRUE(section->targetPopup->GetItems().empty());
        EXPECT_EQ(section->classField->GetText(), u"");
        EXPECT_EQ(section->profileNameText->GetText(), u"");
        for (nubraui::controls::UI_View* control : std::vector<nubraui::controls::UI_View*>{
                 section->classField.get(), section->profileNameText.get(),
              section->targetPopup.get(), section->asVersionPopup.get(), section->editClassButton.get(),
              section->settingsButton.get(), section->vayloSettingsButton.get(), section->asSettingsButton.get()})
            EXPECT_FALSE(control->IsEnabled());
        EXPECT_TRUE(section->asVersionLabel->IsEnabled());
        // The minimum versions are set on the controls themselves and hold without any document.
        EXPECT_EQ(section->classField->m_minPlayerVersion, 9);
        EXPECT_EQ(section->classField->m_minScriptVersion, 3);
        EXPECT_EQ(section->asSettingsButton->m_minScriptVersion, 2);
        EXPECT_EQ(section->vayloSettingsButton->m_minPlayerVersion, 11);
    });
}

TEST_F(PlayerPiFixture, EveryScriptVersionShowsAsTheOneItemAndChoosingItKeepsVersionThree)
{
    // The popup shows its one item whatever version the document holds, so its text does not tell
    // the document's real version.
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        t.doc.SetASVersion(version);
        Refresh();
        EXPECT_EQ(section->asVersionPopup->GetItems(), std::vector<std::u16string>{u"ActionScript 3.0"});
        EXPECT_EQ(section->asVersionPopup->GetValue(), 0);
    }
    EXPECT_EQ(section->profileNameText->GetText(), u"Default");
    // The only item stands for version 3: choosing it never lowers the
    // version (and so never asks to remove 3D motion).
    t.doc.SetASVersion(2);
    Refresh();
    // The item is already selected when it is chosen, and the choice must still raise the stored
    // version from 2 to 3.
    section->asVersionPopup->UI_UserChose(0);
    EXPECT_EQ(t.doc.GetASVersion(), 3);
    EXPECT_EQ(t.doc.GetPublishProfileInt(u"Vector", u"ActionScriptVersion", 0), 3);
    EXPECT_TRUE(alerts.texts.empty());
}

TEST_F(PlayerPiFixture, ATargetLibraryIsListedAndChoosingItWritesTheProfile)
{
    // The application's players, as a first read of the Players folder
    // gives them (the manager keeps every library it read for the run).
    kestotest::InAFreshProcess([&] {
        // A description without an id is dropped: only the other is listed.
        ASSERT_TRUE(kestotest::AddTestPlayers("tablet-1", R"(<player id="tablet-1" name="Tablet Player" version="11">
            <path builtin="true"/></player><player name="No Identifier"><path builtin="true"/></player>)"));
        // A version other than the player's own, so that the 11 read back below can only have been
        // written by the choice.
        t.doc.WritePublishProfileInt(u"Vector", u"Version", 13);
        Refresh();
        // Only described players are offered: no numbered player of old.
        EXPECT_EQ(section->targetPopup->GetItems(), std::vector<std::u16string>{u"Tablet Player"});
        EXPECT_EQ(section->targetPopup->GetValue(), -1) << "the document targets no library yet";
        EXPECT_TRUE(section->targetPopup->IsEnabled());

        int deviceMenus = 0;
        kestoauth::CodeModelManager* codeModel = kestoauth::CodeModelManager::Instance();
        // The count is compared with its value just before the choice, because the document set up
        // so far may have changed it already.
        const int classPaths = codeModel->GetClassPathChangeCount();
        // The hook captures a local counter by reference, so the hooks are cleared below before
        // that counter goes out of scope.
        GetDocumentPublishHooks().updateDeviceListMenu = [&] { ++deviceMenus; };
        section->targetPopup->UI_UserChose(0);
        // Exactly one class path change and one menu update: a choice that refreshed twice would
        // fail here.
        EXPECT_EQ(codeModel->GetClassPathChangeCount(), classPaths + 1);
        EXPECT_EQ(deviceMenus, 1);
        GetDocumentPublishHooks() = {};
        kestoauth::CodeModelManager::Terminate();
        // The profile keeps the player's id, not the name shown in the popup, and takes the
        // version from the player's description.
        EXPECT_EQ(t.doc.GetPublishProfileString(u"Vector", u"External Player", u"").Str(), u"tablet-1");
        EXPECT_EQ(t.doc.GetPublishProfileInt(u"Vector", u"Version", 0), 11);
        EXPECT_EQ(section->targetPopup->GetValue(), 0) << "the refresh selects the new target";
    });
}

// A target chosen in the section reaches the code model: the new player's
// class definitions go to the service as the project's class path, and a
// player of ActionScript 2.0 alone turns the code hints off.
TEST_F(PlayerPiFixture, ATargetChoiceSendsItsClassPathAndAScriptTwoTargetTurnsTheCodeModelOff)
{
    // Static because the member functions of a local struct cannot use the automatic variables of
    // the function around it.
    static const documentservices::Procs saved = documentservices::GetProcs();
    // A failed ASSERT returns from the test early, and this destructor still puts the procs back
    // and ends the manager. It runs before the fixture's members are destroyed, so the manager
    // ends while the document still exists.
    struct Restore {
        ~Restore()
        {
            documentservices::SetProcs(saved);
            kestoauth::CodeModelManager::Terminate();
        }
    } restore;
    // A copy with one function replaced, so every other service stays as it was.
    documentservices::Procs procs = saved;
    // Knows the one id "defs-1" and answers false for others, so the second player gets no
    // definitions from here. The path names a file, while the class path sent to the service holds
    // its folder: "/players/Defs/playerglobal.swc" becomes "lib:/players/Defs/;".
    procs.findPlayer = [](const CString& id, documentservices::PlayerTarget& out) {
        if (id != CString(u"defs-1"))
            return false;
        out.id = id;
        out.as3DefinitionPath = u"/players/Defs/playerglobal.swc";
        return true;
    };
    documentservices::SetProcs(procs);
    ASSERT_TRUE(kestotest::AddTestPlayers("defs-1", R"(<player id="defs-1" name="Defs Player" version="11"
        asversion="3" minasversion="3"><path builtin="true"/></player>)"));
    ASSERT_TRUE(kestotest::AddTestPlayers("script2-1", R"(<player id="script2-1" name="Script Two Player"
        version="11" asversion="2" minasversion="1"><path builtin="true"/></player>)"));
    // Set before the document becomes active, because the call sent to the service names the
    // project by this path.
    t.doc.SetPathName(u"/w/d.ksa", false);
    kestoauth::CodeModelManager* codeModel = kestoauth::CodeModelManager::Instance();
    auto connection = std::make_unique<codemodeltest::RecordingConnection>();
    // SetConnection takes over ownership, so the plain pointer is kept to read the recorded calls.
    // It is valid until the manager lets the connection go.
    codemodeltest::RecordingConnection* service = connection.get();
    codeModel->SetConnection(std::move(connection));
    codeModel->UpdateActiveDocument(&t.doc);
    ASSERT_TRUE(codeModel->codeModelEnabled);
    // Drops what making the document active has sent, so that the count below covers the target
    // choice alone.
    service->calls.clear();
    Refresh();
    // Looks the player up by name, so the test does not depend on the order of the list. An ASSERT
    // in here leaves the lambda and not the whole test.
    auto choose = [&](const std::u16string& name) {
        const std::vector<std::u16string> items = section->targetPopup->GetItems();
        const auto found = std::find(items.begin(), items.end(), name);
        ASSERT_NE(found, items.end()) << CString(name).ToUtf8();
        section->targetPopup->UI_UserChose(static_cast<int>(found - items.begin()));
    };

    choose(u"Defs Player");
    ASSERT_EQ(service->calls.size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this is a test for a prefix.
    EXPECT_EQ(service->calls[0].rfind("projectChanged(/w/d.ksa,", 0), 0u) << service->calls[0];
    EXPECT_NE(service->calls[0].find("lib:/players/Defs/;"), std::string::npos) << service->calls[0];
    EXPECT_TRUE(codeModel->codeModelEnabled);

    choose(u"Script Two Player");
    // The fixture starts with version 3. The player's asversion of 2 lowers the document to 2, and
    // the code hints go off with it.
    EXPECT_EQ(t.doc.GetASVersion(), 2);
    EXPECT_FALSE(codeModel->codeModelEnabled);
}

TEST_F(PlayerPiFixture, AClassNameIsCheckedThenStoredComposedAndAnEmptyOneRemovesTheClass)
{
    struct Case {
        std::u16string typed;
        bool stored;
    };
    // "Main" has to stay last: the refused cases expect no stored class, and a name stored earlier
    // would still be there. The name with a NUL is given its length, 7, because a plain literal
    // would end at the NUL and pass as "Main".
    const Case cases[] = {
        {u"9Lives", false},       {u"a/b", false},       {u"..\\Main", false}, {u"Ma\"in", false},
        {std::u16string(u"Main\0/x", 7), false},        {u"Ma\tin", false},     {u"Main", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        // Emptied for each case, so that exactly one alert is counted for each refused name.
        alerts.texts.clear();
        TypeClass(c.typed);
        if (c.stored) {
            EXPECT_EQ(StoredClass().Str(), c.typed);
            EXPECT_TRUE(alerts.texts.empty());
        } else {
            EXPECT_TRUE(StoredClass().IsEmpty());
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_NE(alerts.texts[0].find(u"valid identifiers"), std::u16string::npos);
            EXPECT_EQ(section->classField->GetText(), u"") << "the field shows the class before";
        }
        // The guard must be released after a refusal as well as after a stored name, or later
        // edits would find it still set.
        EXPECT_FALSE(controller()->IsEditGuardSet());
    }
}

TEST_F(PlayerPiFixture, TheSameClassChangesNothingAndTheMissingClassWarnsOnce)
{
    int warnings = 0;
    // Counts warning dialogs and answers 1 without showing a window. It keeps the handler it
    // replaces and puts it back at the end of the test, and it counts into the local variable
    // through a reference.
    struct Warnings : kestoprocore::ui::KestoDialogHandler {
        explicit Warnings(int& count) : count(count), previous(kestoprocore::ui::InstallMasterKestoDialogHandler(this)) {}
        ~Warnings() override { kestoprocore::ui::InstallMasterKestoDialogHandler(previous); }
        int DoTarvelWarningDialog(const CString&, const CString&, const CString&, const CString&, unsigned, bool, bool,
                                  bool, const CString&, bool) override
        {
            ++count;
            return 1;
        }
        int& count;
        kestoprocore::ui::KestoDialogHandler* previous;
    } handler(warnings);

    TypeClass(u"Main");
    // The warning does not block the name: a class without a definition is stored all the same.
    EXPECT_EQ(StoredClass().Str(), u"Main");
    EXPECT_EQ(warnings, 1) << "no definition of the class is found";
    TypeClass(u"Main");
    EXPECT_EQ(warnings, 1) << "the same class: nothing";

    // Decomposed letters are checked and stored composed.
    TypeClass(u"Cafe\u0301");
    // The typed name has five code units, an e followed by a combining accent. The stored one has
    // four. It is a new class, so the warning comes a second time.
    EXPECT_EQ(StoredClass().Str(), u"Caf\u00e9");
    EXPECT_EQ(warnings, 2);

    TypeClass(u"");
    EXPECT_TRUE(StoredClass().IsEmpty());
    // Removing the class looks for no definition, so the count stays at 2.
    EXPECT_EQ(warnings, 2);
    Refresh();
    EXPECT_EQ(section->classField->GetText(), u"");
    // A missing class is reported by the warning dialog, not by the alert that refuses a bad name.
    EXPECT_TRUE(alerts.texts.empty());
}

TEST_F(PlayerPiFixture, ADocumentWithoutAProfileGetsItsDefaultProfileForTheClass)
{
    // Removes the profile made by the fixture, which would otherwise take the name and hide the
    // case under test.
    t.doc.DeleteAllProfiles();
    ASSERT_EQ(t.doc.GetTotalProfiles(), 0);
    TypeClass(u"Main");
    EXPECT_EQ(t.doc.GetTotalProfiles(), 1);
    EXPECT_EQ(StoredClass().Str(), u"Main") << "stored, not dropped by a document without a profile";
}

TEST_F(PlayerPiFixture, TheEditButtonNamesANewClassInANewClassDocumentOrOpensTheOneSet)
{
    // The real Create Class dialog: without the external editor a new class
    // is asked for in "CreateClassSimple"; an existing one opens unasked.
    kestopro::App app;
    // The dialog's layout is read from the source resources, so the view ids looked up below are
    // those of the real layout.
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    dialogs::GetBuilderInstalledTest() = [] { return false; };
    int runs = 0;
    // Runs in place of the modal loop: it types a name and requests the default button, as a user
    // would. Each call counts as one dialog shown.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        ++runs;
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(
            nubraui::controls::FindViewByID(window, "UI_CLASSNAME_EDIT"));
        EXPECT_EQ(nubraui::controls::FindViewByID(window, "UI_KESTOBUILDER_RADIO"), nullptr) << "the simple layout";
        ASSERT_NE(field, nullptr);
        field->UI_UserEditedText(u"Stage");
        window.RequestDefault();
    });
    Refresh();
    section->editClassButton->UI_UserChangedValue(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(StoredClass().Str(), u"Stage");
    EXPECT_EQ(section->classField->GetText(), u"Stage");
    // The cast gives null for any other kind of document, so this checks the type as well as that
    // a document became active.
    auto* created = dynamic_cast<kestopro::ASClassDocument*>(app.GetActiveDocument());
    ASSERT_NE(created, nullptr) << "a new class document became current";
    EXPECT_EQ(created->GetClassName(), u"Stage");
    EXPECT_NE(created->GetBuffer().find("class Stage extends MovieClip"), std::string::npos) << created->GetBuffer();
    // The new class exists in its buffer and has not been written to a file.
    EXPECT_FALSE(created->DoIsFileBacked());

    // The driver is still set for this second press, so a dialog shown by mistake would raise runs
    // to 2. It is removed right afterwards because it refers to local variables.
    section->editClassButton->UI_UserChangedValue(1);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    dialogs::GetBuilderInstalledTest() = {};
    EXPECT_EQ(runs, 1) << "editing the class set asks nothing";
    EXPECT_EQ(StoredClass().Str(), u"Stage") << "editing the class stores nothing";
}

TEST(PlayerPiIdentifier, TheClassCheckRefusesPathCharactersQuotesNulAndControlsAndTakesPackagePaths)
{
    // A dot may join the parts of a package path, as in "a.b", but may not come first. Reserved
    // words are not refused, so "class" passes. In the last case the length 9 keeps the text
    // behind the NUL: a check that stopped there would see just "Main" and accept it.
    const std::vector<std::pair<std::u16string, bool>> cases = {
        {u"Main", true},     {u"_Main2", true},   {u"$main", true},  {u"9Lives", false},
        {u"a/b", false},     {u"a\\b", false},  {u"a:b", false},   {u"it's", false},
        {u"\"q\"", false}, {u"Ma\tin", false}, {u"", false},      {u"Caf\u00e9", true},
        {u"\u00c9t\u00e9", true}, {u"a b", false},   {u"class", true},  {u"a.b", true},  {u".a", false},
        {std::u16string(u"Main\0../x", 9), false},
    };
    for (const auto& [text, ok] : cases) {
        SCOPED_TRACE(CString(text).ToUtf8());
        EXPECT_EQ(AuthASC::IsValidIdentifier(CString(text)), ok);
    }
}

TEST(PlayerTargetSwitch, ALibraryABuiltInPlayerOrANameAndTheScriptVersionFollows)
{
    // The application's players, as a first read of the Players folder
    // gives them (the manager keeps every library it read for the run).
    kestotest::InAFreshProcess([&] {
        ASSERT_TRUE(kestotest::AddTestPlayers(
            "tablet-1", R"(<player id="tablet-1" name="Tablet Player" version="11"><path builtin="true"/></player>)"));
        // Holds the name passed in and the script version before, then the external player, player
        // version and script version expected afterwards.
        struct Case {
            const char16_t* name;
            int asBefore;
            const char16_t* external;
            int version;
            int asAfter;
        };
        // A listed name is stored as its id and raises script version 1 to 3. "Kesto Player 9" and
        // "Kesto Player 5" leave the external player empty and take their number as the version,
        // and 5 also lowers the script version to 1. The last two names match no player: they are
        // kept as given with version 10, and the script version stays. "TABLET-1" shows that an id
        // in other letter case is not a match.
        for (const Case& c : {Case{u"Tablet Player", 1, u"tablet-1", 11, 3}, Case{u"Tablet Player", 3, u"tablet-1", 11, 3},
                              Case{u"Kesto Player 9", 3, u"", 9, 3}, Case{u"Kesto Player 5", 3, u"", 5, 1},
                              Case{u"Kesto Player 10", 2, u"Kesto Player 10", 10, 2}, Case{u"TABLET-1", 1, u"TABLET-1", 10, 1}}) {
            SCOPED_TRACE(CString(c.name).ToUtf8());
            // New settings for each case, so that no value is carried over from the player before.
            CPubSwfProperties settings;
            settings.actionScriptVersion = c.asBefore;
            tarvel::dialogs::SwitchToPlayerTarget(&settings, CString(c.name));
            EXPECT_EQ(settings.externalPlayer, CString(c.external));
            EXPECT_EQ(settings.version, c.version);
            EXPECT_EQ(settings.actionScriptVersion, c.asAfter);
        }
        // Null settings must be accepted. There is nothing to compare afterwards, so the check is
        // that the call returns.
        tarvel::dialogs::SwitchToPlayerTarget(nullptr, CString(u"Tablet Player"));
    });
}

} // namespace
