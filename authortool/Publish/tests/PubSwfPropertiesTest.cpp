// The SWF publish settings against a document: the user's defaults and the
// profile's values with their special defaults, the masked compiler bits,
// the messages Save sends (and defers), the live stage's refresh, the SDK
// record of device targets, and the default passwords in the credential
// store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubSwfProperties.h"
#include "Publish/VayloSdkManager.h"
#include "Publish/tests/SectionTestSupport.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/KestoXKS.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace {

using kestoprocore::KSPreferences;

class SwfSectionTest : public publishtests::SectionFixture {
protected:
    // A section of the document, attached and loaded.
    void Loaded(CPubSwfProperties& section)
    {
        section.Init(&doc);
        section.Load();
    }
};

// The Output panel's lines while it lives.
class OutputLines : public kestoprocore::trace::TraceHandler {
public:
    OutputLines() : m_previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
    ~OutputLines() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& text) override { text_ += text; }
    std::u16string text_;

private:
    kestoprocore::trace::TraceHandler* m_previous;
};

TEST_F(SwfSectionTest, TheScriptVersionDefaultFollowsTheFormatTheDocumentWasOpenedFrom)
{
    struct Case {
        int versionChar;  // the schema character the document was read with
        int format;
        int expected;
    };
    for (const Case& c : {Case{'#', 6, 1}, Case{' ', 5, 1}, Case{'*', 7, 3}, Case{-1, 130, 3}}) {
        SCOPED_TRACE(c.format);
        doc.SetOpenedVersionChar(c.versionChar);
        ASSERT_EQ(doc.GetKsaVersionOpened(), c.format);
        CPubSwfProperties section;
        section.Init(&doc);
        EXPECT_EQ(section.actionScriptVersion, c.expected);
    }
    CPubSwfProperties detached;
    detached.Init(nullptr);
    EXPECT_EQ(detached.actionScriptVersion, 3) << "an old document's default is not the user's";
    // A user's default wins over the format's.
    doc.SetOpenedVersionChar('#');
    KSPreferences::WriteProfileInt(u"VectorDefault", u"ActionScriptVersion", 2);
    CPubSwfProperties withDefault;
    withDefault.Init(&doc);
    EXPECT_EQ(withDefault.actionScriptVersion, 2);
}

TEST_F(SwfSectionTest, MissingVersionsTakeTheOpenedFormatAndScriptPathsStayEmpty)
{
    doc.SetOpenedVersionChar('@');  // format 9
    KSPreferences::WriteProfileString(u"VectorDefault", u"AS3 Package Paths", u"user/src");
    CPubSwfProperties section;
    section.Init(&doc);
    EXPECT_EQ(section.as3PackagePaths, CString(u"user/src"));
    EXPECT_EQ(section.as3ConfigConst, CString(u"CONFIG::KESTO_AUTHORING=\"true\""));
    section.Load();
    EXPECT_EQ(section.version, 9) << "the format version, not the built-in 10";
    EXPECT_EQ(section.actionScriptVersion, 3) << "the document's default for player 9";
    EXPECT_TRUE(section.as3PackagePaths.IsEmpty());
    EXPECT_TRUE(section.as3ConfigConst.IsEmpty());

    // The current format's player, not its format number.
    CSketchDoc current;
    current.AddProfile(CString(u"Default"));
    CPubSwfProperties newest;
    newest.Init(&current);
    newest.Load();
    EXPECT_EQ(newest.version, 13);
    EXPECT_EQ(newest.actionScriptVersion, 3);

    doc.WritePublishProfileInt(u"Vector", u"Version", 7);
    CPubSwfProperties older;
    Loaded(older);
    EXPECT_EQ(older.version, 7);
    EXPECT_EQ(older.actionScriptVersion, 2);
    doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    doc.WritePublishProfileString(u"Vector", u"AS3 Config Const", CString(u"CONFIG::X=1"));
    CPubSwfProperties stored;
    Loaded(stored);
    EXPECT_EQ(stored.actionScriptVersion, 3);
    EXPECT_EQ(stored.as3ConfigConst, CString(u"CONFIG::X=1"));
}

TEST_F(SwfSectionTest, CompilerFlagsSaveTheirMaskedBitsAndMissingBitsReadAsSet)
{
    CPubSwfProperties section;
    Loaded(section);
    EXPECT_EQ(section.as3Flags, 4102);
    section.Save();
    EXPECT_EQ(Stored(u"Vector", u"AS3Flags"), CString(u"4102"));
    EXPECT_EQ(Stored(u"Vector", u"AS3Strict"), CString(u"2"));
    EXPECT_EQ(Stored(u"Vector", u"AS3Coach"), CString(u"4"));
    EXPECT_EQ(Stored(u"Vector", u"AS3AutoDeclare"), CString(u"4096"));

    struct Case {
        std::vector<std::pair<const char16_t*, int>> stored;
        int flags;
    };
    const Case cases[] = {
        {{{u"AS3Flags", 0}, {u"AS3Strict", 0}}, 4100},
        {{{u"AS3Flags", 0}, {u"AS3Strict", 0}, {u"AS3Coach", 0}, {u"AS3AutoDeclare", 0}}, 0},
        {{{u"AS3Flags", 0x10000}, {u"AS3Strict", 0}, {u"AS3Coach", 0}, {u"AS3AutoDeclare", 0}}, 0x10000},
        {{{u"AS3Flags", 0}, {u"AS3Strict", 2}, {u"AS3Coach", 0}, {u"AS3AutoDeclare", 1}}, 4098},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CSketchDoc other;
        other.AddProfile(CString(u"Default"));
        for (const auto& [key, value] : c.stored)
            other.WritePublishProfileInt(u"Vector", key, value);
        CPubSwfProperties loaded;
        loaded.Init(&other);
        loaded.Load();
        EXPECT_EQ(loaded.as3Flags, c.flags);
    }
}

TEST_F(SwfSectionTest, ATargetChangeSendsThePlayerMessageALetterCaseChangeDoesNot)
{
    doc.WritePublishProfileInt(u"Vector", u"Version", 11);
    doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"Tablet11"));
    doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    CPubSwfProperties section;
    Loaded(section);
    messages.Clear();
    section.externalPlayer = CString(u"TABLET11");
    section.Save();
    EXPECT_EQ(messages.playerChanged, 0);
    EXPECT_EQ(Stored(u"Vector", u"External Player"), CString(u"TABLET11"));
    section.externalPlayer = CString(u"Phone11");
    section.Save();
    EXPECT_EQ(messages.playerChanged, 1);
    section.version = 12;
    section.Save();
    EXPECT_EQ(messages.playerChanged, 2);
    section.actionScriptVersion = 2;
    section.Save();
    EXPECT_EQ(messages.playerChanged, 3) << "the script version, not deferred";
    EXPECT_EQ(messages.targets.size(), 4u) << "every save tells the movie target's readers";

    // An invisible document hears nothing of its player.
    doc.SetInvisibleDoc();
    section.actionScriptVersion = 3;
    section.Save();
    EXPECT_EQ(messages.playerChanged, 3);
    // Nor while a document folder is being read or written: no target
    // change, no target message.
    CKestoXKSHandler::m_processingXKSFile = true;
    section.externalPlayer = CString(u"Other");
    section.Save();
    CKestoXKSHandler::m_processingXKSFile = false;
    EXPECT_EQ(messages.targets.size(), 5u);
}

TEST_F(SwfSectionTest, ADeferredScriptChangeWaitsForBroadcastDeferredWhichSendsEachTime)
{
    CSketchDoc stage;
    stage.AddProfile(CString(u"Default"));
    stage.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    stage.WritePublishProfileInt(u"Vector", u"Version", 10);
    RecordingStagePlayer player;
    struct Redraws : orrin::messaging::Listener<const InvalidateViewMessage&> {
        void ListenToMessage(const InvalidateViewMessage&) override { ++count; }
        int count = 0;
    } redraws;
    redraws.ListenTo(stage.GetInvalidateViewBroadcaster());

    CPubSwfProperties section;
    section.Init(&stage);
    section.Load();
    section.DeferBroadcastPlayerChangedForAS();
    section.actionScriptVersion = 2;
    messages.Clear();
    section.Save();
    EXPECT_EQ(messages.playerChanged, 0);
    EXPECT_TRUE(section.playerChangedPending);

    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        RecordStage(stage).SetPlayer(&player);
        section.BroadcastDeferred();
        EXPECT_EQ(messages.playerChanged, call);
        EXPECT_EQ(stage.GetStagePlayerManager().GetPlayer(false), nullptr) << "released at script version 2";
        EXPECT_EQ(RecordStage(stage).m_playerReleases, call);
        EXPECT_EQ(redraws.count, call);
        EXPECT_TRUE(section.playerChangedPending) << "the mark stays";
    }

    // At script version 3 the stage players stay; without a mark nothing happens.
    section.actionScriptVersion = 3;
    section.Save();
    RecordStage(stage).SetPlayer(&player);
    section.BroadcastDeferred();
    EXPECT_EQ(stage.GetStagePlayerManager().GetPlayer(false), &player);
    EXPECT_EQ(redraws.count, 3);
    CPubSwfProperties unmarked;
    unmarked.Init(&stage);
    unmarked.BroadcastDeferred();
    EXPECT_EQ(redraws.count, 3);
    RecordStage(stage).SetPlayer(nullptr);

    // Deferring with the target changed too still sends at once.
    section.actionScriptVersion = 2;
    section.version = 12;
    messages.Clear();
    section.Save();
    EXPECT_EQ(messages.playerChanged, 1);
}

TEST_F(SwfSectionTest, HiddenLayerMessagesOnlyForAChangeTheTargetMessageEveryTime)
{
    CPubSwfProperties section;
    Loaded(section);
    section.Save();
    messages.Clear();
    section.Save();
    EXPECT_TRUE(messages.invisibleLayers.empty());
    EXPECT_EQ(messages.targets, std::vector<CSketchDoc*>{&doc});
    section.invisibleLayer = false;
    section.Save();
    EXPECT_EQ(messages.invisibleLayers, std::vector<bool>{false});
    EXPECT_EQ(Stored(u"Vector", u"Invisible Layer"), CString(u"0"));

    // The user's default tells of its own change.
    messages.Clear();
    section.SaveDefault();
    EXPECT_EQ(messages.invisibleLayers, std::vector<bool>{false});
    section.SaveDefault();
    EXPECT_EQ(messages.invisibleLayers, std::vector<bool>{false});
    EXPECT_TRUE(messages.targets.empty()) << "SaveDefault sends nothing else";
}

TEST_F(SwfSectionTest, TheLiveStageRefreshesQualityBitmapsAndSymbolsWithHiddenLayers)
{
    ObjectStoreClassInit();
    CSketchDoc stage;
    ASSERT_TRUE(stage.OnNewDocument());
    stage.EnsurePublishProfile();
    auto bitmap = [&stage](int kind) {
        auto* item = new CMediaBits;
        item->Create(&stage, false);
        item->compressionKind = kind;
        // A shared bitmap of another size than the pixels: an update lets it go.
        item->sharedBitmap = new SharedQXBitmap(4, 4);
        item->sharedBitmap->LockBitmap();
        MediaDocument::AddMedia(&stage, item, nullptr);
        return item;
    };
    CMediaBits* followsQuality = bitmap(CMediaBits::kPhotoImported);
    CMediaBits* lossless = bitmap(CMediaBits::kLossless);
    auto symbol = [&stage](bool hidden) {
        auto* page = new CDocumentPage(&stage);
        page->Create(&stage, true);
        auto* layer = new CPicLayer;
        page->GetContent()->AddChild(layer, CPicObj::kLast);
        layer->SetHidden(hidden, false);
        stage.AddSymbol(page, nullptr, false);
        return page;
    };
    CDocumentPage* hiddenSymbol = symbol(true);
    symbol(false);

    CPubSwfProperties section;
    section.Init(&stage);
    section.Load();
    section.Save();
    // Without a live stage nothing is refreshed.
    section.quality = 50;
    section.invisibleLayer = false;
    section.Save();
    EXPECT_NE(followsQuality->sharedBitmap, nullptr);

    RecordingStagePlayer player;
    RecordStage(stage).SetPlayer(&player);
    section.quality = 60;
    section.invisibleLayer = true;
    section.Save();
    EXPECT_EQ(followsQuality->sharedBitmap, nullptr) << "refreshed";
    EXPECT_NE(lossless->sharedBitmap, nullptr) << "its own quality";
    EXPECT_EQ(player.m_dirtySymbols, std::vector<CDocumentPage*>{hiddenSymbol});

    player.m_dirtySymbols.clear();
    section.deblockingFilter = true;
    section.Save();
    EXPECT_TRUE(player.m_dirtySymbols.empty()) << "hidden layers unchanged";
    RecordStage(stage).SetPlayer(nullptr);
    lossless->ReleaseSharedBitmap();
}

TEST_F(SwfSectionTest, DeviceTargetsRecordTheirSdkByExactName)
{
    // Every name is an installed target here; the document's SDK folder is
    // recorded only for the device and desktop runtime ones.
    std::vector<std::pair<CSketchDoc*, CString>> calls;
    CString target;
    tarvel::VayloSdkManager::PlayerTargets targets;
    targets.list = [&target] { return std::vector<tarvel::VayloSdkManager::PlayerTarget>{{target, false, {}}}; };
    auto previousTargets = tarvel::VayloSdkManager::SetPlayerTargets(targets);
    tarvel::VayloSdkManager::DocumentAccess access;
    access.setSdkPath = [&calls](CSketchDoc* d, const CString& folder) { calls.emplace_back(d, folder); };
    auto previousAccess = tarvel::VayloSdkManager::SetDocumentAccess(access);
    struct Case {
        const char16_t* player;
        bool records;
    };
    for (const Case& c : {Case{u"my-android-device", true}, Case{u"Android", false}, Case{u"CorvaneVaylo4", true},
                          Case{u"corvanevaylo4", false}, Case{u"YKX2", true}, Case{u"Desktop", false}}) {
        SCOPED_TRACE(CString(c.player).ToUtf8());
        calls.clear();
        target = c.player;
        CPubSwfProperties section;
        Loaded(section);
        section.externalPlayer = CString(c.player);
        section.Save();
        ASSERT_EQ(calls.size(), c.records ? 1u : 0u);
        if (c.records) {
            EXPECT_EQ(calls[0].first, &doc);
            EXPECT_EQ(calls[0].second, CString()) << "a target of no added SDK has no SDK folder";
        }
    }
    tarvel::VayloSdkManager::SetPlayerTargets(previousTargets);
    tarvel::VayloSdkManager::SetDocumentAccess(previousAccess);
}

TEST_F(SwfSectionTest, SavingWritesEveryKeyAndLoadingReadsItBack)
{
    CPubSwfProperties section;
    Loaded(section);
    section.report = true;
    section.quality = 33;
    section.streamCompress = 3;
    section.debuggingPermitted = true;
    section.debuggingPassword = CString(u"p\u00e4ss");
    section.packagePaths = CString(u"classes;more");
    section.compressionType = 1;
    section.documentClass = CString(u"Main");
    section.hardwareAcceleration = 2;
    section.telemetryPassword = CString(u"t");
    section.rslPreloaderMethod = 1;
    section.scriptStuckDelay = 30;
    section.Save();
    EXPECT_EQ(Stored(u"Vector", u"Debugging Password"), CString(u"p\u00e4ss")) << "the profile's stored form";
    EXPECT_EQ(Stored(u"Vector", u"Omit Trace Actions"), CString(u"0"));
    EXPECT_EQ(Stored(u"Vector", u"RSLPreloaderSWF"),
              CString(u"$(AppConfig)/ActionScript 3.0/rsls/loader_animation.swf"));
    CPubSwfProperties again;
    Loaded(again);
    EXPECT_TRUE(again.report);
    EXPECT_EQ(again.quality, 33);
    EXPECT_EQ(again.streamCompress, 3);
    EXPECT_TRUE(again.debuggingPermitted);
    EXPECT_EQ(again.debuggingPassword, CString(u"p\u00e4ss"));
    EXPECT_EQ(again.packagePaths, CString(u"classes;more"));
    EXPECT_EQ(again.compressionType, 1);
    EXPECT_EQ(again.documentClass, CString(u"Main"));
    EXPECT_EQ(again.hardwareAcceleration, 2);
    EXPECT_EQ(again.telemetryPassword, CString(u"t"));
    EXPECT_EQ(again.rslPreloaderMethod, 1);
    EXPECT_EQ(again.scriptStuckDelay, 30);
}

TEST_F(SwfSectionTest, DefaultPasswordsLiveInTheCredentialStoreNeverInThePreferences)
{
    CPubSwfProperties section;
    Loaded(section);
    section.debuggingPassword = CString(u"debug");
    section.telemetryPassword = CString(u"tele");
    section.quality = 70;
    OutputLines output;
    section.SaveDefault();
    EXPECT_TRUE(output.text_.empty());
    EXPECT_EQ(secrets.Lookup(u"VectorDefault", u"Debugging Password"), std::u16string(u"debug"));
    EXPECT_EQ(secrets.Lookup(u"VectorDefault", u"TelemetryPassword"), std::u16string(u"tele"));
    kestoprocore::PrefsSection* prefs = KSPreferences::GetInstanceBySection(u"VectorDefault");
    EXPECT_FALSE(prefs->m_propList.HasKey("Debugging Password"));
    EXPECT_FALSE(prefs->m_propList.HasKey("TelemetryPassword"));
    EXPECT_EQ(KSPreferences::GetProfileInt(u"VectorDefault", u"Quality", 0), 70);
    CPubSwfProperties fresh;
    fresh.Init(&doc);
    EXPECT_EQ(fresh.debuggingPassword, CString(u"debug"));
    EXPECT_EQ(fresh.telemetryPassword, CString(u"tele"));

    // A value kept in the preferences before is read while the store has
    // none, and goes from the preferences at the next make-default.
    secrets.secrets.clear();
    KSPreferences::WriteProfileString(u"VectorDefault", u"Debugging Password", u"older");
    CPubSwfProperties older;
    older.Init(&doc);
    EXPECT_EQ(older.debuggingPassword, CString(u"older"));
    EXPECT_TRUE(older.telemetryPassword.IsEmpty());
    older.SaveDefault();
    EXPECT_FALSE(prefs->m_propList.HasKey("Debugging Password"));
    EXPECT_EQ(secrets.Lookup(u"VectorDefault", u"Debugging Password"), std::u16string(u"older"));

    // Without a secret service: not kept, and the Output panel says so.
    secrets.available = false;
    section.SaveDefault();
    EXPECT_NE(output.text_.find(u"not kept"), std::u16string::npos);
    EXPECT_FALSE(prefs->m_propList.HasKey("Debugging Password"));
    secrets.available = true;
    EXPECT_EQ(secrets.Lookup(u"VectorDefault", u"Debugging Password"), std::u16string(u"older"));

    // Empty passwords are forgotten, with nothing to say.
    output.text_.clear();
    section.debuggingPassword.Empty();
    section.telemetryPassword.Empty();
    section.SaveDefault();
    EXPECT_TRUE(output.text_.empty());
    EXPECT_FALSE(secrets.Lookup(u"VectorDefault", u"Debugging Password"));
}

TEST_F(SwfSectionTest, ScriptPathsForTheCompilerComeFromTheStore)
{
    doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString(u"src"));
    auto* list = LibraryPathInfo::CreateListFromPathString(CString(u"libs"), 0, true, nullptr);
    doc.SetPublishProfileLibraryPathInfo(list);
    CString paths(u"x"), constants(u"x");
    LibraryPathInfo* given = nullptr;
    bool owned = true;
    CPubSwfProperties::GetClasspathsForDocument(&doc, &paths, &given, &owned, &constants);
    EXPECT_EQ(paths, CString(u"src"));
    EXPECT_EQ(given, list);
    EXPECT_FALSE(owned);
    EXPECT_TRUE(constants.IsEmpty());
    CPubSwfProperties::GetClasspathsForDocument(&doc, nullptr, nullptr, nullptr, nullptr);
    CPubSwfProperties::GetClasspathsForDocument(nullptr, &paths, &given, &owned, &constants);

    CPubSwfProperties section;
    Loaded(section);
    EXPECT_EQ(section.libraryPaths, list);
    EXPECT_FALSE(section.ownsLibraryPaths);
    section.Save();
    EXPECT_EQ(doc.GetPublishProfileLibraryPathInfo(), list) << "a list the section does not own stays the store's";
}

}  // namespace
