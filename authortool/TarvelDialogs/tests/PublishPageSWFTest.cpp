// The movie and component package pages: the target list and the rules a
// target and script version impose on the movie settings, what saving
// stores, and the package page's availability and output.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CodeView/CodeModel/CodeModelManager.h"
#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Alerts/Alerts.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "Utility/DialogHandler.h"
#include "Stage/tests/StageFixture.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

using tarvel::PublishSettingsMgr;
using tarvel::model::PublishPageFormatsModel;
using tarvel::model::PublishPageSWCModel;
using tarvel::model::PublishPageSWFModel;
using tarvel::dialogs::PublishPageSWFView;

// The shipped-like player libraries: 10 to 13 with scripts 1 to 3, and
// two device targets of player 13.
void AddPlayers()
{
    static const bool added = [] {
        kestotest::AddTestPlayers("swfpage", R"(
            <player id="SwfPage10" name="Kesto Player 10" version="10" asversion="3" minasversion="1"><path builtin="true"/></player>
            <player id="SwfPage12" name="Kesto Player 12" version="12" asversion="3" minasversion="1"><path builtin="true"/></player>
            <player id="SwfPage13" name="Kesto Player 13" version="13" asversion="3" minasversion="1"><path builtin="true"/></player>
            <player id="SwfPageIOS" name="Device iOS 13" version="13" asversion="3" minasversion="3"><path builtin="true"/></player>
            <player id="SwfPageDroid" name="Device Android 13" version="13" asversion="3" minasversion="3"><path builtin="true"/></player>)");
        return true;
    }();
    (void)added;
}

// A document with one profile and the registry's movie, package and
// formats models loaded for it.
struct MoviePage {
    kestopro::App app;
    stagetest::StageDocument d;
    PublishPageSWFModel* movie = nullptr;
    PublishPageSWCModel* swc = nullptr;
    PublishPageFormatsModel* formats = nullptr;
    explicit MoviePage(int version = 13, int script = 3, const char16_t* player = u"")
    {
        AddPlayers();
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        PublishSettingsMgr::Terminate();
        d.doc.SetTitle(CString(u"Intro.ksa"));
        d.doc.EnsurePublishProfile();
        d.doc.WritePublishProfileInt(u"Vector", u"Version", version);
        d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", script);
        d.doc.WritePublishProfileString(u"Vector", u"External Player", CString(player));
        auto* mgr = PublishSettingsMgr::Instance();
        movie = dynamic_cast<PublishPageSWFModel*>(mgr->GetModel(CString(u"PublishSWFSettings")));
        swc = dynamic_cast<PublishPageSWCModel*>(mgr->GetModel(CString(u"PublishSWCSettings")));
        formats = dynamic_cast<PublishPageFormatsModel*>(mgr->GetModel(CString(u"PublishFormatSettings")));
        formats->InitProperties(&d.doc);
        formats->LoadProperties();
        movie->InitProperties(&d.doc);
        movie->LoadProperties();
    }
    ~MoviePage() { PublishSettingsMgr::Terminate(); }
    int Stored(const char16_t* key) { return d.doc.GetPublishProfileInt(u"Vector", key, -7); }
    void Choose(const char16_t* name)
    {
        const int index = tarvel::utils::FindPopupItem(movie->m_playerItems, CString(name));
        ASSERT_GE(index, 0) << CString(name).ToUtf8();
        movie->CurrentPlayerChanged(index);
    }
    std::vector<std::string> Scripts() const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < movie->m_scriptItems.size(); ++i) {
            CString text;
            tarvel::utils::GetPopupItem(movie->m_scriptItems, i, text);
            out.push_back(text.ToUtf8());
        }
        return out;
    }
};

TEST(PublishPageSWFModel, OnlyDescribedPlayersAreOfferedAndAnOlderTargetOpensOnTheDefaultWithScript3)
{
    // A profile naming a numbered player by "Version" alone (0 names Kesto
    // Player 130): none of them is offered, the last library whose name
    // begins with "Kesto" stands in, with ActionScript 3.0 alone.
    struct Case {
        int version, script;
    };
    for (const Case c : {Case{0, 3}, Case{5, 1}, Case{8, 2}, Case{9, 2}}) {
        SCOPED_TRACE(c.version);
        MoviePage page(c.version, c.script);
        ASSERT_FALSE(page.movie->m_playerItems.empty());
        for (size_t i = 0; i < page.movie->m_playerItems.size(); ++i) {
            CString name;
            tarvel::utils::GetPopupItem(page.movie->m_playerItems, i, name);
            EXPECT_TRUE(PlayerManager::Instance()->GetPlayerLibraryByName(name)) << name.ToUtf8() << " is described";
        }
        EXPECT_EQ(page.movie->m_currentPlayer, page.movie->m_defaultPlayer);
        CString name;
        tarvel::utils::GetPopupItem(page.movie->m_playerItems, static_cast<size_t>(page.movie->m_defaultPlayer), name);
        EXPECT_EQ(name.Str().compare(0, 5, u"Kesto"), 0);
        EXPECT_EQ(page.movie->m_currentPlayerName, name);
        EXPECT_EQ(page.Scripts(), std::vector<std::string>{"ActionScript 3.0"});
        EXPECT_EQ(page.movie->m_scriptVersion, 3);
        page.movie->SaveProperties();
        EXPECT_GE(page.Stored(u"Version"), 10);
        EXPECT_EQ(page.Stored(u"ActionScriptVersion"), 3);
    }

    CString versionName;
    int version = 0;
    PublishPageSWFModel::GetVersionAndPlayerName(CString(u"Kesto Player 130"), version, versionName);
    EXPECT_EQ(version, 130);
    PublishPageSWFModel::GetVersionAndPlayerName(CString(u"Kesto Player"), version, versionName);
    EXPECT_EQ(version, 0) << "no digits";
    PublishPageSWFModel::GetVersionAndPlayerName(CString(u"Somebody's Player"), version, versionName);
    EXPECT_EQ(version, 130);
}

TEST(PublishPageSWFModel, CompressionTypeNeedsPlayer13OnTheDesktop)
{
    struct Case {
        const char16_t* target;
        int type;
    };
    for (const Case c : {Case{u"Kesto Player 13", 1}, Case{u"Kesto Player 12", 0}, Case{u"Device iOS 13", 0},
                         Case{u"Device Android 13", 0}}) {
        SCOPED_TRACE(CString(c.target).ToUtf8());
        MoviePage page(13, 3, u"SwfPage13");
        page.movie->GetProperties()->compressionType = 1;
        page.Choose(c.target);
        EXPECT_EQ(page.movie->GetProperties()->compressionType, c.type);
        EXPECT_EQ(page.Stored(u"Compression Type"), c.type) << "a chosen target is stored at once";
    }
}

TEST(PublishPageSWFModel, AProfileOfPlayer5TurnsNothingOffOnTheTargetItOpensOn)
{
    // Player 5 ran script 1 alone, without compression; the page opens such
    // a profile on a described player, which runs all of it.
    MoviePage page(5, 1);
    auto& s = *page.movie->GetProperties();
    s.deblockingFilter = true;
    s.scriptStuckDelay = 40;
    page.movie->CurrentPlayerChanged(page.movie->m_currentPlayer);
    EXPECT_GE(page.Stored(u"Version"), 10);
    EXPECT_EQ(page.Stored(u"ActionScriptVersion"), 3);
    EXPECT_TRUE(page.movie->m_compressEnabled);
    EXPECT_TRUE(page.movie->m_scriptChoiceEnabled);
    EXPECT_TRUE(page.movie->m_scriptLimitEnabled);
    EXPECT_EQ(s.scriptStuckDelay, 40);
}

TEST(PublishPageSWFModel, AScript2DocumentShowsScript3AndSavesItAndTheCodeModelHearsOfIt)
{
    // A described player is offered ActionScript 3.0 alone, whatever its
    // description's lowest version: its movie is published as 3.0.
    {
        MoviePage described(10, 2, u"SwfPage10");
        EXPECT_EQ(described.Scripts(), std::vector<std::string>{"ActionScript 3.0"});
        EXPECT_EQ(described.movie->m_scriptVersion, 3);
        described.movie->SaveProperties();
        EXPECT_EQ(described.Stored(u"ActionScriptVersion"), 3);
    }
    // A numbered player of an older document with script 2 is shown as
    // what it is published as: a described player and ActionScript 3.0.
    MoviePage page(9, 2);
    EXPECT_EQ(page.Scripts(), std::vector<std::string>{"ActionScript 3.0"});
    EXPECT_EQ(page.movie->m_currentScript, 0);
    EXPECT_EQ(page.movie->m_scriptVersion, 3);
    // Without a code model the notice makes none (nor its service).
    kestoauth::CodeModelManager::Terminate();
    page.movie->SaveProperties();
    EXPECT_EQ(kestoauth::CodeModelManager::PeekInstance(), nullptr);
    kestoauth::CodeModelManager* codeModel = kestoauth::CodeModelManager::Instance();
    const int notices = codeModel->GetClassPathChangeCount();
    page.movie->SaveProperties();
    EXPECT_EQ(page.Stored(u"ActionScriptVersion"), 3);
    page.movie->RevertProperties();
    EXPECT_EQ(codeModel->GetClassPathChangeCount(), notices + 2) << "saving and reverting tell the code model";
    page.movie->CurrentScriptChanged(0);
    EXPECT_EQ(page.Stored(u"ActionScriptVersion"), 3);
}

TEST(PublishPageSWFModel, TheModelsScriptVersionSurvivesTheTargetsClamp)
{
    // A script 1 document moved to a target that takes 3 only: the list
    // falls back to its last entry and saving stores that.
    MoviePage page(10, 1, u"SwfPage10");
    page.Choose(u"Device iOS 13");
    EXPECT_EQ(page.Scripts(), std::vector<std::string>{"ActionScript 3.0"});
    EXPECT_EQ(page.movie->m_scriptVersion, 3);
    EXPECT_EQ(page.Stored(u"ActionScriptVersion"), 3);
    EXPECT_EQ(page.Stored(u"Version"), 13);

    // The switch itself clamps to the library's range; saving then writes
    // the model's own choice.
    CPubSwfProperties settings;
    settings.actionScriptVersion = 1;
    PublishPageSWFView::SwitchToPlayerTarget(&settings, CString(u"Device Android 13"));
    EXPECT_EQ(settings.actionScriptVersion, 3);
    EXPECT_EQ(settings.externalPlayer.ToUtf8(), "SwfPageDroid");
}

TEST(PublishPageSWFModel, ThePasswordFollowsProtectAndAScript2ProfileCountsAsScript3)
{
    struct Case {
        int script;
        bool protect, debug;
        bool enabled;
    };
    // A script 2 profile is shown as script 3: debugging alone no longer
    // asks for the password.
    for (const Case c : {Case{3, false, true, false}, Case{2, false, true, false}, Case{3, true, false, true},
                         Case{3, true, true, true}, Case{2, false, false, false}, Case{2, true, false, true}}) {
        SCOPED_TRACE(c.script * 100 + c.protect * 10 + c.debug);
        MoviePage page(9, c.script);
        auto& s = *page.movie->GetProperties();
        s.debuggingPassword = CString(u"secret");
        s.protect = c.protect;
        s.debuggingPermitted = c.debug;
        page.movie->ApplyPasswordRule();
        EXPECT_EQ(page.movie->m_passwordEnabled, c.enabled);
        EXPECT_EQ(s.debuggingPassword.ToUtf8(), c.enabled ? "secret" : "");
    }
}

TEST(PublishPageSWCModel, TheScript3PageFollowsTargetAndScript)
{
    MoviePage page(10, 3, u"SwfPage10");
    auto* info = page.swc->GetPageInfo();
    EXPECT_TRUE(info->IsEnabled()) << "script 3 on player 6 and later";
    EXPECT_FALSE(page.formats->IsIncluded(5)) << "the output stays off until ticked";

    // Every offered target runs script 3: the output stays as ticked.
    page.formats->SetIncluded(5, true);
    for (const char16_t* target : {u"Kesto Player 12", u"Device iOS 13", u"Kesto Player 10"}) {
        SCOPED_TRACE(CString(target).ToUtf8());
        page.Choose(target);
        page.movie->CurrentScriptChanged(0);
        EXPECT_TRUE(info->IsEnabled());
        EXPECT_TRUE(page.formats->IsIncluded(5));
    }
}

TEST(PublishPageSWCModel, ExportSwcTicksTheOutputAndSavingWritesTheTickBack)
{
    MoviePage exported(10, 3, u"SwfPage10");
    exported.d.doc.WritePublishProfileInt(u"Vector", u"Export Swc", 1);
    exported.movie->LoadProperties();
    EXPECT_TRUE(exported.formats->IsIncluded(5));
    exported.formats->SetIncluded(5, false);
    exported.movie->SaveProperties();
    EXPECT_EQ(exported.Stored(u"Export Swc"), 0);
}

// Answers the 3D warnings with a fixed button and counts them.
class WarningAnswer : public kestoprocore::ui::KestoDialogHandler {
public:
    explicit WarningAnswer(int answer)
        : m_answer(answer), m_previous(kestoprocore::ui::InstallMasterKestoDialogHandler(this))
    {
    }
    ~WarningAnswer() override { kestoprocore::ui::InstallMasterKestoDialogHandler(m_previous); }
    int DoTarvelWarningDialog(const CString&, const CString& text, const CString&, const CString&, unsigned, bool,
                              bool, bool, const CString&, bool) override
    {
        texts.push_back(text.ToUtf8());
        return m_answer;
    }
    std::vector<std::string> texts;

private:
    int m_answer;
    kestoprocore::ui::KestoDialogHandler* m_previous;
};

// A player 13 page whose document is on the active stage view.
struct ActiveMoviePage {
    MoviePage page{13, 3, u"SwfPage13"};
    sketchviewtest::TestSketchView view;
    applicationviews::testsupport::FakeApplicationViews<> fakeViews{[this]() -> CSketchView* { return &view; }};
    ActiveMoviePage() { view.SetPage(&page.d.scene); }
};

// No offered target is older than player 10: choosing any of them asks
// nothing and leaves 3D tweens and new-format font symbols as they are.
TEST(PublishPageSWFModel, NoOfferedTargetTakes3DMotionOrNewFormatFontsAway)
{
    ActiveMoviePage active;
    MoviePage& page = active.page;
    sketchviewtest::TestSketchView& view = active.view;
    // A movie clip tweened in 3D.
    CPicFrame* frame = page.d.AddLayer({10})->FindFrame(0);
    auto* clip = new CPicSymbol(false);
    frame->AddChild(clip);
    clip->SetBehavior(2);
    frame->GetParent()->GetCPicLayerPtr()->SetAnimationType(1);
    int last = 0;
    CFrameSelection span;
    ASSERT_TRUE(frame->CreateNewMotionObject(nullptr, last, span));
    frame->ConvertMotionObject2Dto3D(false);
    ASSERT_TRUE(view.Has3DMotionInside());
    auto* font = new CFontElem;
    font->CreateQuietly(&page.d.doc);
    font->SetLabel(u"Body", false);
    font->SetDefineFont4Symbol(true);
    ASSERT_TRUE(CFontElem::AnyDF4(&page.d.doc));

    WarningAnswer warnings(1);
    for (size_t i = 0; i < page.movie->m_playerItems.size(); ++i) {
        CString name;
        tarvel::utils::GetPopupItem(page.movie->m_playerItems, i, name);
        SCOPED_TRACE(name.ToUtf8());
        page.movie->CurrentPlayerChanged(static_cast<int>(i));
        EXPECT_EQ(page.movie->m_currentPlayerName, name);
        EXPECT_GE(page.Stored(u"Version"), 10);
    }
    EXPECT_TRUE(warnings.texts.empty());
    EXPECT_TRUE(view.Has3DMotionInside());
    EXPECT_TRUE(CFontElem::AnyDF4(&page.d.doc));
}

} // namespace
