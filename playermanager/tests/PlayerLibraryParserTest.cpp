// Player library description files: what each element fills, which
// descriptions are complete, duplicates, the running platform's paths,
// languages, features, presets, and players nested where they should not be.
#include "playermanager/PlayerLibraryParser.h"

#include <gtest/gtest.h>

#include "AppFramework/EncoderPreset.h"
#include "Publish/VayloSdkManager.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "Utility/Language.h"

namespace {

using kestotest::AddTestPlayers;

// One manager serves all reads of a test, so players from successive reads accumulate and
// duplicates across files can be checked.
struct Reader {
    PlayerManager manager;
    PlayerLibrary* Read(const std::string& id, const std::string& players)
    {
        return AddTestPlayers(id, players, &manager);
    }
    // The ids in list order. The first is the empty id of the library that stands at the front of
    // the manager's list before any described player.
    std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (PlayerLibrary* library : manager.GetPlayerLibraries())
            ids.push_back(library->m_id.ToUtf8());
        return ids;
    }
};

TEST(PlayerLibraryParserTest, APlayersAttributesAndPaths)
{
    Reader r;
    PlayerLibrary* builtIn = r.Read("b", R"(<player id="b" name="Built In"><path builtin="true"/></player>)");
    ASSERT_TRUE(builtIn);
    EXPECT_TRUE(builtIn->m_builtIn);
    EXPECT_TRUE(builtIn->m_path.IsEmpty());
    // The element gives none of the three version attributes, so these are the parser's defaults.
    EXPECT_EQ(builtIn->m_version, 130);
    EXPECT_EQ(builtIn->m_asVersion, 3);
    EXPECT_EQ(builtIn->m_minASVersion, 3);

    // "kept" tells whether the player should be in the manager at all; "path" is compared only for
    // kept ones. P1 and P2 capture no text, so they end with an empty path and no built-in mark
    // and are dropped. P4 captures "p4.so", which the later built-in element clears.
    const struct {
        const char* what;
        const char* name;
        std::string inside;
        bool kept;
        const char* path;
    } cases[] = {
        {"the platform token in small letters is not this system's", "P1",
         R"(<path platform="linux">lower.so</path>)", false, ""},
        {"another system's path only", "P2", R"(<path platform="MAC">mac.bundle</path>)", false, ""},
        {"two paths for this system are joined", "P3",
         R"(<path platform="LINUX">dir/</path><path platform="LINUX">p3.so</path>)", true, "dir/p3.so"},
        {"built-in after a path: the path is dropped", "P4", R"(<path platform="LINUX">p4.so</path><path builtin="true"/>)",
         true, ""},
        {"a path after built-in is ignored", "P5", R"(<path builtin="true"/><path platform="LINUX">p5.so</path>)", true,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives "idP3" for "P3", so every case has its own id and name and none is dropped as a
        // duplicate of an earlier one in the shared manager.
        const std::string id = std::string("id") + c.name;
        r.Read(id, "<player id=\"" + id + "\" name=\"" + c.name + "\">" + c.inside + "</player>");
        PlayerLibrary* library = r.manager.GetPlayerLibraryByName(CString::FromUtf8(c.name));
        ASSERT_EQ(library != nullptr, c.kept);
        if (library) {
            EXPECT_EQ(library->m_path.ToUtf8(), c.path);
        }
    }
    // Without an id or a name a description is incomplete.
    r.Read("none", R"(<player name="Nameless id"><path builtin="true"/></player><player id="noname"><path builtin="true"/></player>)");
    // Each is looked up by the one value it does have, as the other is missing.
    EXPECT_FALSE(r.manager.GetPlayerLibraryByName(CString(u"Nameless id")));
    EXPECT_FALSE(r.manager.GetPlayerLibraryByID(CString(u"noname")));
}

TEST(PlayerLibraryParserTest, NamesLanguagesAndTheLastOneReadWins)
{
    // Language elements are matched against this locale, so the test sets it rather than rely on
    // the machine's.
    LangPicker::GetInstance().SetUILocale(CString(u"en_US"));
    Reader r;
    PlayerLibrary* library = r.Read("l", R"(<player id="l" name="Attribute"><path builtin="true"/>
        <name>Element</name><language id="en"><name>English</name><description>In English</description></language>
        <language id="EN"><description>Upper case applies too</description></language>
        <language id="en_GB"><name>British</name></language><language id="fr"><name>Francais</name></language>
        <language><description>Always</description></language></player>)");
    ASSERT_TRUE(library);
    // The name goes from "Attribute" to "Element" to "English"; the en_GB and fr elements do not
    // match en_US and are skipped with their contents.
    EXPECT_EQ(library->m_name, CString(u"English"));
    // Three descriptions apply in turn: the one for "en", the one for "EN", and last the one in
    // the language element without an id, which applies in any locale.
    EXPECT_EQ(library->m_description, CString(u"Always"));
    // The language before the name element: the element, read last, wins.
    PlayerLibrary* reversed = r.Read("r", R"(<player id="r" name="Attribute 2"><path builtin="true"/>
        <language id="en"><name>English 2</name></language><name>Element 2</name></player>)");
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->m_name, CString(u"Element 2"));
}

TEST(PlayerLibraryParserTest, FeaturesStagePresetsAndPublishObjects)
{
    Reader r;
    // The SDK list is shared by the whole process and may already hold entries, so the test
    // measures growth from this count.
    const std::size_t builtins = tarvel::VayloSdkManager::GetInstance()->GetBuiltinSdkVersions().size();
    PlayerLibrary* library = r.Read("f", R"(<player id="f" name="F"><path builtin="true"/>
        <feature name="deviceSound" supported="force"/><feature name="alpha" supported="TRUE"/>
        <feature name="blend" supported=""/><feature name="deviceVideo" supported="true" importWarningSizeLimitMB="0"/>
        <feature name="mobileAuthoringApp" supported="true" appSpec="com.example.app"/>
        <stagesize width="9000" height="-5"/>
        <encodingPresets><preset uuid="u1" name="High" default="true" ext="mp4"/><preset name="No uuid"/>
          <preset uuid="u2" name="Low" default="yes"/></encodingPresets>
        <publishobject><publishobject2 id="obj" version="1.5" intversion="15"/></publishobject>
        <playerDefinitionPath as2="as2/classes" as3=""/>
        <custom><feature name="hidden" supported="true"/><name>Custom name</name></custom></player>
        <player id="v" name="V"><path builtinvaylo="true"/><path builtin="true"/><publishobject2 id="x" version="3.6"/>
        <publishobject2 version="3.7"/></player>)");
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->m_forceDeviceSound);
    // "force" both sets the separate m_forceDeviceSound flag and records the feature as supported.
    EXPECT_EQ(library->GetFeatureSupport(CString(u"deviceSound")), 1);
    EXPECT_EQ(library->GetFeatureSupport(CString(u"alpha")), 0) << "only \"true\" exactly";
    // 2 is the answer for a feature with no record, as distinct from 0, recorded as not supported.
    EXPECT_EQ(library->GetFeatureSupport(CString(u"blend")), 2) << "an empty answer records nothing";
    EXPECT_EQ(library->GetFeatureSupport(CString(u"hidden")), 2) << "custom is skipped whole";
    // The name inside the custom element must not replace the attribute's.
    EXPECT_EQ(library->m_name, CString(u"F"));
    // The file gives a limit of 0, and only limits above 0 are stored.
    EXPECT_EQ(library->m_importWarningSizeLimitMB, 0);
    EXPECT_EQ(library->m_mobileAuthoringAppSpec, CString(u"com.example.app"));
    // Stage sizes are held within 0 to 8192: the width 9000 becomes 8192 and the height -5 becomes
    // 0.
    EXPECT_EQ(library->m_stageWidth, 8192);
    EXPECT_EQ(library->m_stageHeight, 0);
    // Three presets are listed, but the one without a uuid is skipped.
    ASSERT_EQ(library->m_encoderPresets.size(), 2u);
    EXPECT_TRUE(library->m_encoderPresets[0]->IsDefault());
    // "yes" does not count as true for the default attribute.
    EXPECT_FALSE(library->m_encoderPresets[1]->IsDefault());
    EXPECT_EQ(library->GetDefaultEncoderPresetUUID(), CString(u"u1"));
    EXPECT_EQ(library->m_publishObject2ID, CString(u"obj"));
    EXPECT_EQ(library->m_publishObject2IntVersion, CString(u"15"));
    EXPECT_EQ(library->m_as2PlayerDefinitionPath, CString(u"as2/classes"));
    EXPECT_TRUE(library->m_as3PlayerDefinitionPath.IsEmpty());
    const std::vector<CString>& registered = tarvel::VayloSdkManager::GetInstance()->GetBuiltinSdkVersions();
    // Player F has no builtinvaylo path, so its version 1.5 is not registered. In player V the
    // path sets the pending flag, version 3.6 uses it up, and 3.7 finds it cleared.
    ASSERT_EQ(registered.size(), builtins + 1) << "only the first publish object after builtinvaylo";
    EXPECT_EQ(registered.back(), CString(u"3.6"));
    EXPECT_EQ(tarvel::VayloSdkManager::GetInstance()->GetBuiltinFolderName(), CString(u"Vaylo3.6"));
}

TEST(PlayerLibraryParserTest, DuplicatesAndNestedPlayers)
{
    Reader r;
    r.Read("d", R"(<player id="one" name="One"><path builtin="true"/></player>
        <player id="one" name="Other"><path builtin="true"/></player>
        <player id="two" name="One"><path builtin="true"/></player>
        <player id="outer" name="Outer"><player id="inner" name="Inner"><path builtin="true"/></player><path builtin="true"/></player>
        <player id="keeps" name="Keeps"><name><player id="inName" name="In Name"><path builtin="true"/></player></name>
          <path builtin="true"/></player>
        <other><player id="deep" name="Deep"><path platform="LINUX">deep.so</path></player></other>)");
    // The second "one" is refused for its id and "two" for its name. "outer" is lost because the
    // player directly inside it takes over the reading, while "keeps" survives a player nested in
    // its name element. "inName" precedes "keeps" because players are entered when their elements
    // end, and "deep" shows that an unknown parent element does not hide a player.
    EXPECT_EQ(r.Ids(), (std::vector<std::string>{"", "one", "inner", "inName", "keeps", "deep"}));
    EXPECT_EQ(r.manager.GetPlayerLibraryByID(CString(u"one"))->m_name, CString(u"One"));
    r.Read("d2", R"(<player id="one" name="Again"><path builtin="true"/></player>)");
    // Six counts the front library with the empty id and the five players from the first file.
    EXPECT_EQ(r.Ids().size(), 6u) << "a second file adds nothing known";
}

TEST(PlayerLibraryParserTest, AFileCutShortKeepsThePlayersEndedBefore)
{
    Reader r;
    // The text stops inside the second player's name attribute, so that player never reaches an
    // end tag. The first was entered at its own end tag and stays, although the document as a
    // whole is not well formed.
    r.Read("cut", R"(<player id="done" name="Done"><path builtin="true"/></player><player id="half" name="H)");
    EXPECT_EQ(r.Ids(), (std::vector<std::string>{"", "done"}));
}

} // namespace
