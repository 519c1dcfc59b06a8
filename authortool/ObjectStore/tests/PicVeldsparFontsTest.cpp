// The fonts of rich text containers: the document's map from rich text font
// keys to PostScript names, the look-ups both ways, the usable fonts, the
// redraw of every container after a font changed, and the map checked
// against the installed fonts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TestDocument.h"
#include "TestMovie/tests/TestPlayers.h"
#include "XKS/XKSNullHandler.h"

namespace picveldsparfontstest {

#define REQUIRE_FONTS(fonts) \
    if (!(fonts).Complete()) \
    GTEST_SKIP() << "font file not installed: " << (fonts).Missing().front()

class PicVeldsparFontsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    FontaroFontManager* Manager() { return static_cast<FontaroFontManager*>(fonts.Manager()); }
    CDocumentModel::VeldsparFontMap& Map() { return t.doc.GetVeldsparFontMap(); }
    CString PS(const FRFontRef& font) { return font ? CString::FromUtf8(font->GetFontName()) : CString(); }

    fonttest::ManagedFonts fonts;
    // The player outlives the document, whose containers leave it.
    RecordingStagePlayer player;
    TestDocument t;
};

TEST_F(PicVeldsparFontsTest, RegisteringStoresThePostScriptNameUnderTheStyleKey)
{
    REQUIRE_FONTS(fonts);
    FontaroFontManager* m = Manager();
    struct Case {
        const char16_t* family;
        bool bold, italic;
        const char16_t* given;
        const char16_t* key;
        const char16_t* stored;
        bool answer;
    };
    const Case cases[] = {
        // No device font: the family with the style words.
        {u"Optima", true, true, u"", u"3Optima", u"Optima BoldItalic", true},
        {u"Optima", false, true, u"", u"1Optima", u"Optima Italic", true},
        {u"Optima", false, false, u"", u"0Optima", u"Optima", true},
        // The device font's own name.
        {u"DejaVu Sans", true, false, u"", u"2DejaVu Sans", u"DejaVuSans-Bold", true},
        // A given name is stored even when it is not installed.
        {u"Gill", false, false, u"GillSans-Light", u"0Gill", u"GillSans-Light", false},
        {u"DejaVu Serif", true, false, u"DejaVuSerif-Bold", u"2DejaVu Serif", u"DejaVuSerif-Bold", true},
    };
    for (const Case& c : cases) {
        CString psName(c.given);
        EXPECT_EQ(m->RegisterVeldsparFont(t.doc.GetSketchDoc(), psName, c.family, c.bold, c.italic), c.answer)
            << CString(c.key).ToUtf8();
        EXPECT_EQ(psName, CString(c.stored));
        ASSERT_TRUE(Map().count(c.key)) << CString(c.key).ToUtf8();
        EXPECT_EQ(Map()[c.key].psName, CString(c.stored));
        EXPECT_TRUE(Map()[c.key].registered);
    }
    // Registering again replaces the entry.
    CString again(u"Optima-ExtraBlack");
    m->RegisterVeldsparFont(t.doc.GetSketchDoc(), again, u"Optima", true, true);
    EXPECT_EQ(Map()[u"3Optima"].psName, CString(u"Optima-ExtraBlack"));
    CString none;
    EXPECT_FALSE(m->RegisterVeldsparFont(nullptr, none, u"Optima", false, false));
}

TEST_F(PicVeldsparFontsTest, LookUpsGoThroughTheMapFirstThenTheInstalledFonts)
{
    REQUIRE_FONTS(fonts);
    FontaroFontManager* m = Manager();
    CSketchDoc* doc = t.doc.GetSketchDoc();
    Map()[u"1Fancy"] = {u"Fancy-Slanted", true};
    Map()[u"0Fancy"] = {u"Fancy-Roman", true};

    CString psName;
    EXPECT_TRUE(m->FindPSNameForVeldsparFont(doc, psName, u"Fancy", false, true));
    EXPECT_EQ(psName, CString(u"Fancy-Slanted"));
    EXPECT_TRUE(m->FindPSNameForVeldsparFont(doc, psName, u"DejaVu Sans", true, false));
    EXPECT_EQ(psName, CString(u"DejaVuSans-Bold"));
    EXPECT_FALSE(m->FindPSNameForVeldsparFont(doc, psName, u"Fancy", true, false));
    EXPECT_TRUE(psName.IsEmpty());
    EXPECT_FALSE(m->FindPSNameForVeldsparFont(nullptr, psName, u"Fancy", false, true));

    // A key beginning with "1" is italic and not bold.
    CString family;
    bool bold = true, italic = false;
    EXPECT_TRUE(m->FindVeldsparFontFromPSName(doc, u"Fancy-Slanted", family, bold, italic));
    EXPECT_EQ(family, CString(u"Fancy"));
    EXPECT_FALSE(bold);
    EXPECT_TRUE(italic);
    // Not in the map: the installed font's device description.
    EXPECT_TRUE(m->FindVeldsparFontFromPSName(doc, u"DejaVuSerif-Bold", family, bold, italic));
    EXPECT_EQ(family, CString(u"DejaVu Serif"));
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_FALSE(m->FindVeldsparFontFromPSName(doc, u"Nowhere-Regular", family, bold, italic));
    EXPECT_FALSE(m->FindVeldsparFontFromPSName(nullptr, u"Fancy-Slanted", family, bold, italic));
}

TEST_F(PicVeldsparFontsTest, KeysNameRegisteredGenericAndInstalledFontsAndOnlyUsableOnesPass)
{
    REQUIRE_FONTS(fonts);
    FontaroFontManager* m = Manager();
    CString name;
    bool bold = true, italic = true;
    const uint32_t registered = m->RegisterFontName(u"Headline*");
    EXPECT_TRUE(m->GetVeldsparInfoFromKey(registered, name, bold, italic));
    EXPECT_EQ(name, CString(u"Headline*"));
    EXPECT_FALSE(bold);
    EXPECT_FALSE(italic);
    EXPECT_TRUE(m->GetVeldsparInfoFromKey(m->GetSansKey(), name, bold, italic));
    EXPECT_EQ(name, CString(u"_sans"));
    const uint32_t boldKey = m->GetFontMenuID(m->LookupFont(u"DejaVuSans-Bold"));
    EXPECT_TRUE(m->GetVeldsparInfoFromKey(boldKey, name, bold, italic));
    EXPECT_EQ(name, CString(u"DejaVu Sans"));
    EXPECT_TRUE(bold);
    EXPECT_FALSE(m->GetVeldsparInfoFromKey(0, name, bold, italic));

    EXPECT_TRUE(m->OKToUseFontForVeldspar(boldKey));
    EXPECT_FALSE(m->OKToUseFontForVeldspar(0));
    // The full test runs only for the call: the permissive one stays.
    const FRFontRef font = m->LookupFont(u"DejaVuSans-Bold");
    EXPECT_TRUE(m->OKToUseFont(font));
}

TEST_F(PicVeldsparFontsTest, ARedrawRendersEveryContainerAgainOnTheDocumentsOwnPlayer)
{
    REQUIRE_FONTS(fonts);
    FontaroFontManager* m = Manager();
    const SRECT box{0, 1000, 0, 500};
    auto* first = new CPicVeldsparText(&box, CString(), false);
    auto* second = new CPicVeldsparText(&box, CString(), false);
    t.keyframe->AddChild(first);
    t.keyframe->AddChild(second);
    t.doc.SetFirstPage(&t.docPage);

    // Without a player nothing is made for the redraw.
    m->ReplaceBadVeldsparFontReferences(t.doc.GetSketchDoc());
    EXPECT_TRUE(player.m_forceRendered.empty());

    RecordStage(t.doc).SetPlayer(&player);
    player.SetKeepAllRenderedCPicASObj(false);
    m->ReplaceBadVeldsparFontReferences(t.doc.GetSketchDoc());
    EXPECT_EQ(player.m_veldsparInitializations, 1);
    EXPECT_EQ(player.m_forceRendered, (std::vector<CPicASObj*>{first, second}));
    EXPECT_FALSE(player.GetKeepAllRenderedCPicASObj()) << "the setting comes back";

    // Renaming a font item changes nothing in a document that cannot use
    // rich text.
    t.doc.SetStagePlayer(&player);
    player.m_forceRendered.clear();
    t.doc.SetASVersion(2);
    ASSERT_FALSE(t.doc.CanUseVeldsparText());
    m->RenameFontSymbolInVeldspar(t.doc.GetSketchDoc(), u"Body", u"Text");
    EXPECT_EQ(player.m_fontMappingResets, 0);
    EXPECT_TRUE(player.m_forceRendered.empty());
    t.doc.SetStagePlayer(nullptr);
    t.doc.SetFirstPage(nullptr);
}

// The element names each font of the text with the PostScript name the
// document's map gives it, else the device font's.
class FontNames : public wadr::CXKSNullHandler
{
public:
    QELTErrorPtr addVeldsparFont(CStr name, CStr psName, bool bold, bool italic) override
    {
        names.push_back(std::string(name) + (bold ? " bold" : "") + (italic ? " italic" : "") + " = " + psName);
        return nullptr;
    }
    std::vector<std::string> names;
};

TEST_F(PicVeldsparFontsTest, TheElementNamesItsFontsByTheirPostScriptNames)
{
    REQUIRE_FONTS(fonts);
    const SRECT box{0, 1000, 0, 500};
    auto* text = new CPicVeldsparText(&box, CString(), false);
    t.keyframe->AddChild(text);
    text->PrepareForPlayer(&player);
    player.InitializeVeldspar(true);
    player.m_answers["getFontString"] = player.Atom("string 0,5,Fancy,1,0,12;5,9,DejaVu Sans,1,0;9,12,Nowhere,0,1");
    player.m_answers["getLength"] = player.IntToAtom(12);
    Map()[u"2Fancy"] = {u"Fancy-Heavy", true};
    FontNames writer;
    text->WriteXKS(&writer, nullptr, 0);
    EXPECT_EQ(writer.names, (std::vector<std::string>{"Fancy bold = Fancy-Heavy", "DejaVu Sans bold = DejaVuSans-Bold",
                                                      "Nowhere italic = "}));
}

TEST_F(PicVeldsparFontsTest, AScanMapsMissingFontsAndClearsInstalledOnes)
{
    REQUIRE_FONTS(fonts);
    FontaroFontManager* m = Manager();
    CFontMap* missing = CFontMap::GetInstance();
    ASSERT_NE(missing, nullptr);
    auto* item = new CFontElem;
    item->CreateQuietly(&t.doc);
    item->SetLabel(u"Body", false);

    Map()[u"2DejaVu Sans"] = {CString(), false};            // found as a device font
    Map()[u"0DejaVu Serif"] = {u"DejaVuSerif", true};       // installed
    Map()[u"0_\u660E\u671D"] = {u"MinchoPro-Regular", true};  // a Japanese generic name
    Map()[u"0Runic"] = {u"Runic-Regular", true};            // missing
    Map()[u"0Tengwar"] = {u"Tengwar-Annatar", true};        // missing, already mapped
    Map()[u"0Body"] = {u"Body-Regular", true};              // a font item of the document
    Map()[u"0_sans"] = {u"SansPS", true};                   // a generic name
    Map()[u"0Nothing"] = {CString(), true};                 // names no font at all
    missing->AddFont(u"DejaVuSerif", u"_serif", 0);
    missing->AddFont(u"Tengwar-Annatar", u"DejaVu Sans", 0);
    t.doc.SetHasMissingFonts(false);

    m->ScanVeldsparFonts(t.doc.GetSketchDoc());
    EXPECT_EQ(Map()[u"2DejaVu Sans"].psName, CString(u"DejaVuSans-Bold"));
    EXPECT_TRUE(missing->GetEntries().at(u"DejaVuSerif").deleted) << "an installed font is no longer missing";
    EXPECT_TRUE(t.doc.HasMissingFonts());
    ASSERT_TRUE(missing->GetEntries().count(u"Runic-Regular"));
    const MAPPED_FONT_INFO& runic = missing->GetEntries().at(u"Runic-Regular");
    EXPECT_EQ(runic.substitute, missing->GetSystemChosenFontString());
    EXPECT_TRUE(runic.used);
    EXPECT_TRUE(runic.listed);
    EXPECT_FALSE(missing->GetEntries().count(u"MinchoPro-Regular")) << "generic names are never missing";
    const MAPPED_FONT_INFO& tengwar = missing->GetEntries().at(u"Tengwar-Annatar");
    EXPECT_EQ(tengwar.substitute, CString(u"DejaVu Sans")) << "a mapping already there is kept";
    EXPECT_TRUE(tengwar.used);
    EXPECT_TRUE(tengwar.listed);
    EXPECT_FALSE(missing->GetEntries().count(u"Body-Regular"));
    EXPECT_FALSE(missing->GetEntries().count(u"SansPS"));
    EXPECT_FALSE(missing->GetEntries().count(CString())) << "no mapping for an empty name";
}

TEST_F(PicVeldsparFontsTest, KeysFollowThePlatformsFamilyAndStyleOfTheirFont)
{
    REQUIRE_FONTS(fonts);
    FontaroFontManager* m = Manager();
    std::map<CString, CString> replacements{{u"stale", u"stale"}};
    EXPECT_FALSE(m->GetPlatformVeldsparFontReferenceReplacements(t.doc.GetSketchDoc(), replacements));
    EXPECT_TRUE(replacements.empty());

    // Regular keys naming bold faces; the later old key wins the new key.
    Map()[u"0Bold Serif"] = {u"DejaVuSerif-Bold", true};
    Map()[u"0DejaVu Serif Bold"] = {u"DejaVuSerif-Bold", false};
    Map()[u"2DejaVu Sans"] = {u"DejaVuSans-Bold", true};  // already the platform's
    Map()[u"0Missing"] = {u"Missing-Regular", true};
    EXPECT_TRUE(m->GetPlatformVeldsparFontReferenceReplacements(t.doc.GetSketchDoc(), replacements));
    EXPECT_EQ(replacements, (std::map<CString, CString>{{u"0Bold Serif", u"2DejaVu Serif"},
                                                         {u"0DejaVu Serif Bold", u"2DejaVu Serif"}}));
    EXPECT_EQ(Map().size(), 3u);
    ASSERT_TRUE(Map().count(u"2DejaVu Serif"));
    EXPECT_EQ(Map()[u"2DejaVu Serif"].psName, CString(u"DejaVuSerif-Bold"));
    EXPECT_FALSE(Map()[u"2DejaVu Serif"].registered);
    EXPECT_TRUE(Map().count(u"0Missing"));
}

// Once the live stage's movie has loaded, keys this platform describes
// otherwise are rewritten and the containers drawn again, in documents that
// can use rich text only.
TEST_F(PicVeldsparFontsTest, AfterTheMovieLoadsStaleKeysAreRewrittenAndTheTextDrawnAgain)
{
    REQUIRE_FONTS(fonts);
    FontaroFontManager* m = Manager();
    const SRECT box{0, 1000, 0, 500};
    auto* text = new CPicVeldsparText(&box, CString(), false);
    t.keyframe->AddChild(text);
    t.doc.SetFirstPage(&t.docPage);
    RecordStage(t.doc).SetPlayer(&player);
    struct Case {
        const char* name;
        int asVersion;
        const char16_t* key;
        bool rewritten;
        const char16_t* keyAfter;
    };
    const Case cases[] = {
        {"a regular key naming a bold face", 3, u"0Bold Serif", true, u"2DejaVu Serif"},
        {"already the platform's key", 3, u"2DejaVu Sans", false, u"2DejaVu Sans"},
        {"a document without rich text", 2, u"0Bold Serif", false, u"0Bold Serif"},
    };
    // A player that shows rich text.
    ASSERT_TRUE(kestotest::AddTestPlayers("RichTextPlayer", R"(<player id="RichTextPlayer" name="Rich Text Player"
        version="10"><path builtin="true"/><feature name="veldspar" supported="true"/></player>)"));
    t.doc.EnsurePublishProfile();
    t.doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"RichTextPlayer"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map().clear();
        Map()[c.key] = {c.key[1] == u'B' ? u"DejaVuSerif-Bold" : u"DejaVuSans-Bold", true};
        t.doc.SetASVersion(c.asVersion);
        ASSERT_EQ(t.doc.CanUseVeldsparText(), c.asVersion == 3);
        player.m_forceRendered.clear();
        EXPECT_EQ(m->ReplacePlatformVeldsparFontReferences(t.doc.GetSketchDoc()), c.rewritten);
        ASSERT_EQ(Map().size(), 1u);
        EXPECT_TRUE(Map().count(c.keyAfter));
        EXPECT_EQ(player.m_forceRendered, c.rewritten ? std::vector<CPicASObj*>{text} : std::vector<CPicASObj*>{});
    }
    EXPECT_FALSE(m->ReplacePlatformVeldsparFontReferences(nullptr));
    t.doc.WritePublishProfileString(u"Vector", u"External Player", CString());
    t.doc.SetFirstPage(nullptr);
}

TEST_F(PicVeldsparFontsTest, TheGothicKeyStreamsTheGothicLayoutFont)
{
    REQUIRE_FONTS(fonts);
    FontaroFontManager* m = Manager();
    ASSERT_TRUE(m->GetGothicLayoutFont());
    const FRFontRef generic = m->GetFontStyleRefFromMenuID(m->GetGothicKey());
    ASSERT_TRUE(generic);
    ASSERT_NE(generic, m->GetGothicLayoutFont());
    const uint16_t codes[] = {u'A', 0x3042};
    std::vector<uint8_t> streamed;
    const std::string answer = m->StreamForLayout(m->GetGothicKey(), streamed, codes, 2);
    // The layout font's own answer, data or reason.
    std::vector<uint8_t> direct;
    std::string error;
    const bool ok = m->GetGothicLayoutFont()->StreamForLayout(U"A\u3042", direct, error);
    EXPECT_EQ(answer, ok ? std::string() : error);
    EXPECT_EQ(streamed, direct);
    EXPECT_EQ(m->StreamForLayout(0, streamed, codes, 2), "the font is not installed");
    EXPECT_TRUE(streamed.empty());
}

} // namespace picveldsparfontstest

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/TextStyle.h"

namespace picveldsparfontstest {

// A face ending in "*" names a font registered under that name: found, the
// style takes its key; not found, the style keeps its font and the answer
// is false. A face without the mark is never taken for a registered one,
// nor a name registered without it for a face with it.
TEST_F(PicVeldsparFontsTest, ARegisteredFaceGivesItsKeyAndAnUnknownOneIsRefused)
{
    FontaroFontManagerBase* m = fonts.Manager();
    const uint32_t heading = m->RegisterFontName(u"Heading*");
    const uint32_t plain = m->RegisterFontName(u"Plain");
    ASSERT_NE(heading, 0u);
    ASSERT_NE(plain, 0u);
    constexpr uint32_t kBefore = 0xBEEF;
    struct Case {
        const char16_t* face;
        bool answer;
        uint32_t key;  // 0: any key but the registered one
    };
    const Case cases[] = {
        {u"Heading*", true, heading},
        {u"Heading**", false, kBefore},
        {u"Title*", false, kBefore},
        {u"*", false, kBefore},
        {u"Plain*", false, kBefore},
        {u"Heading", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.face).ToUtf8());
        CTextStyle style;
        style.fontKey = kBefore;
        style.bold = 1;
        style.italic = 1;
        EXPECT_EQ(VeldsparFontReferenceToStyle(CString(c.face), true, true, &style), c.answer);
        if (c.key != 0) {
            EXPECT_EQ(style.StyleGetFontKey(), c.key);
        } else {
            EXPECT_NE(style.StyleGetFontKey(), heading);
        }
        EXPECT_EQ(style.bold, 0);
        EXPECT_EQ(style.italic, 0);
    }
    EXPECT_FALSE(VeldsparFontReferenceToStyle(CString(u"Heading*"), false, false, nullptr));

    // Through a conversion: the run's registered face is the text's font.
    std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(CString(
        u"<DOMStaticText top=\"0\" left=\"0\" width=\"50\" height=\"50\"><textRuns><DOMTextRun>"
        u"<characters>ab</characters><textAttrs><DOMTextAttrs face=\"Heading*\"/></textAttrs></DOMTextRun>"
        u"</textRuns></DOMStaticText>")));
    EXPECT_EQ(text->StyleOf(0).StyleGetFontKey(), heading);
}

} // namespace picveldsparfontstest
