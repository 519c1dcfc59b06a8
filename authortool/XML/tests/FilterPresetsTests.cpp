/*
 * Checks presets against real files in scratch configuration folders, and the colour and stop
 * readers directly on text. Most cases write a file, by SavePreset or by hand, then build a
 * manager or reload one so that the file is listed, load it, and compare the filters with what the
 * text should give. The order matters, because a manager finds only the titles present at its last
 * listing. Loaded lists are owned by FilterList, which frees the filters too.
 */
#include "XML/FilterPresets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "Utility/ConfigurationFolders.h"
#include "XMLParser/LibXML2ParseHandler.h"
#include "mivrel/Collections.h"

namespace fs = std::filesystem;

namespace {

// LoadPreset hands over a list with its filters, so tests wrap the result at once and a failed
// ASSERT that leaves the test early still frees them.
struct ListDeleter {
    void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};
using FilterList = std::unique_ptr<CObList, ListDeleter>;

// Each case gets its own application and home folders in its scratch folder,
// and the application's parser.
class FilterPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        // Without the variable the case ends here, before a null pointer can reach fs::path.
        ASSERT_TRUE(root);
        m_root = fs::path(root) / "homes";
        // Must come before any manager or Folder call, since both work out their folders from the
        // configuration paths.
        setenv("KESTO_HOME_ROOT", m_root.c_str(), 1);
        kestopro::InitParserFactory();
    }
    void TearDown() override { unsetenv("KESTO_HOME_ROOT"); }

    static fs::path Folder(SketchUtilities::ConfigPathType kind)
    {
        // Uses the same key text as the manager, so both resolve to the same "Filters" folder.
        return fs::path(SketchUtilities::GetConfigurationPath("$$$/private/IDS_FILTERS_DIR=Filters", true, kind).ToUtf8());
    }
    static std::string Read(const fs::path& path)
    {
        // Binary mode keeps the byte-order mark and line ends as they are, for exact comparison. A
        // file that can't be opened reads as empty text.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const fs::path& path, const std::string& text)
    {
        // An ofstream creates no folders, so the parent must exist already. The file is closed on
        // return, complete before a manager reads it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Loads a file of the given filter lines through a fresh manager.
    static FilterList LoadLines(const std::string& body, const char* rootVersion = "1.0")
    {
        // Written before the manager is built, because its constructor does the listing. There is
        // no byte-order mark here, so loading is also shown to work without one.
        Write(Folder(SketchUtilities::kLocalData) / "probe.xml",
              std::string("<?xml version=\"1.0\"?>\n<kesto_preset version=\"") + rootVersion + "\">\n" + body +
                  "</kesto_preset>\n");
        CPresetManager manager;
        // The list outlives the manager that made it, as the caller owns it.
        return FilterList(manager.LoadPreset(CString(u"probe")));
    }

    fs::path m_root;
};

CGraphicEffect* At(const FilterList& list, int i)
{
    return GetGraphicEffectAt(list.get(), i);
}

} // namespace

TEST_F(FilterPresets, ADefaultBlurSavesExactlyAndLoadsEqual)
{
    CPresetManager manager;
    FilterList list(new CObList(10));
    list->AddTail(NewGraphicEffect(kBlurEffectID));
    ASSERT_TRUE(manager.SavePreset(CString(u"Soft"), list.get()));
    // Compares every byte, so a change in attribute order, decimals, the tab or the line ends
    // fails here.
    EXPECT_EQ(Read(Folder(SketchUtilities::kLocalData) / "Soft.xml"),
              "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<kesto_preset version=\"1.0\">\n"
              "\t<filter name=\"Blur\" enabled=\"true\" blurX=\"4.00000\" blurY=\"4.00000\" quality=\"low\"/>\n"
              "</kesto_preset>\n");
    // Not listed until the list is read again.
    EXPECT_EQ(manager.LoadPreset(CString(u"Soft")), nullptr);
    manager.ReloadPresets();
    ASSERT_EQ(manager.GetPresetNames().size(), 1u);
    FilterList back(manager.LoadPreset(CString(u"Soft")));
    ASSERT_TRUE(back);
    // The member is the very pointer returned, not a second list, so only `back` may free it.
    EXPECT_EQ(manager.m_loadedList, back.get());
    EXPECT_TRUE(IsGraphicEffectListEqual(back.get(), list.get()));

    // An empty or null list writes the header and the end tag only.
    ASSERT_TRUE(manager.SavePreset(CString(u"Nothing"), nullptr));
    EXPECT_EQ(Read(Folder(SketchUtilities::kLocalData) / "Nothing.xml"),
              "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<kesto_preset version=\"1.0\">\n</kesto_preset>\n");
}

TEST_F(FilterPresets, EveryKindRoundTrips)
{
    FilterList list(new CObList(10));
    for (int kind : {0, 1, 2, 3, 4, 6, 7}) {
        CGraphicEffect* e = NewGraphicEffect(kind);
        if (CDropShadowEffect* d = e->GetCDropShadowEffectPtr()) {
            // The values differ from the defaults, so one lost on the way shows up. Fractions such
            // as 12.5 and 3.25 are exact in binary and survive five decimals, which allows plain
            // equality below.
            d->SetBlurX(12.5f);
            d->SetBlurY(3.25f);
            d->SetStrength(350);
            d->SetQuality(2);
            d->SetDistance(-7.5f);
            d->SetKnockout(true);
            SRGB c;
            // Alpha is the top byte, then red, green and blue: this is the value "#11223380" reads
            // as.
            c.all = 0x80112233;
            d->SetColor(c);
        }
        if (CAdjustColorEffect* a = e->GetCAdjustColorEffectPtr()) {
            a->SetBrightness(-10.5f);
            a->SetContrast(33);
            a->SetSaturation(-45.25f);
            a->SetHue(120);
        }
        list->AddTail(e);
    }
    CPresetManager manager;
    ASSERT_TRUE(manager.SavePreset(CString(u"All"), list.get()));
    manager.ReloadPresets();
    FilterList back(manager.LoadPreset(CString(u"All")));
    ASSERT_TRUE(back);
    // Asserted before the loop so that each index below exists in the loaded list.
    ASSERT_EQ(back->GetCount(), 7);
    for (int i = 0; i < 7; ++i) {
        CGraphicEffect* original = At(list, i);
        CGraphicEffect* read = At(back, i);
        SCOPED_TRACE(original->GetEffectID());
        EXPECT_EQ(read->GetEffectID(), original->GetEffectID());
        if (const CDropShadowEffect* d = original->GetCDropShadowEffectPtr()) {
            // Each kind writes the attributes it uses.
            const int kind = original->GetEffectID();
            // Blur and glow leave out some attributes, so those come back as constructor defaults,
            // not as the values set above.
            const bool blur = kind == kBlurEffectID, glow = kind == kGlowEffectID;
            const CDropShadowEffect* r = read->GetCDropShadowEffectPtr();
            EXPECT_EQ(r->GetBlurX(), 12.5f);
            EXPECT_EQ(r->GetBlurY(), 3.25f);
            EXPECT_EQ(r->GetQuality(), 2);
            // A blur line carries no strength: the 350 set above is lost and the default 100
            // returns.
            EXPECT_EQ(r->GetStrength(), blur ? 100 : 350);
            EXPECT_EQ(r->GetDistance(), blur || glow ? 4.0f : d->GetDistance());
            // The angle goes from radians to degrees in text and back, so it is compared within a
            // tolerance.
            EXPECT_NEAR(r->GetAngle(), d->GetAngle(), 1e-6);
            // Knockout was set on every kind here, but ParseBlur doesn't read it, so only the blur
            // comes back without it.
            EXPECT_EQ(r->GetKnockout(), !blur);
        }
        // The shadow colour is written by the kinds that have one.
        if (original->GetEffectID() == 0 || original->GetEffectID() == 2 || original->GetEffectID() == 3) {
            EXPECT_EQ(read->GetCDropShadowEffectPtr()->GetColor().all, 0x80112233u);
        }
        if (const CAdjustColorEffect* r = read->GetCAdjustColorEffectPtr()) {
            EXPECT_EQ(r->GetBrightness(), -10.5f);
            EXPECT_EQ(r->GetSaturation(), -45.25f);
            EXPECT_EQ(r->GetHue(), 120.0f);
        }
        if (const CGradientGlowEffect* g = original->GetCGradientGlowEffectPtr()) {
            const CGradientGlowEffect* r = read->GetCGradientGlowEffectPtr();
            // Equal counts are required first, since the loop indexes both gradients.
            ASSERT_EQ(r->GetStopCount(), g->GetStopCount());
            for (int s = 0; s < g->GetStopCount(); ++s) {
                EXPECT_EQ(r->GetPosition(s), g->GetPosition(s));
                EXPECT_EQ(r->GetGradientColor(s).all, g->GetGradientColor(s).all);
            }
            EXPECT_EQ(r->GetTypeIndex(), g->GetTypeIndex());
        }
    }
}

TEST_F(FilterPresets, ValuesThatDoNotRead)
{
    // A line without "enabled" is disabled; unknown qualities are low.
    FilterList a = LoadLines("\t<filter name=\"Blur\" blurX=\"300\" blurY=\"x\" quality=\"HIGH\"/>\n"
                             "\t<filter name=\"Glow\" enabled=\"true\" quality=\"medium\" color=\"#abc\"/>\n"
                             "\t<filter name=\"DropShadow\" enabled=\"True\" color=\"#FFFFFFFF\" strength=\"30000\"/>\n"
                             "\t<filter name=\"Bevel\" enabled=\"true\" type=\"full\"/>\n"
                             "\t<filter name=\"Bevel\" enabled=\"true\" type=\"outer\"/>\n"
                             "\t<filter name=\"GradientGlow\" enabled=\"true\" colors=\"[#ff000080:0], [#00ff00:200]\"/>\n"
                             "\t<filter name=\"GradientGlow\" enabled=\"true\" colors=\"[#ff000080:0], [#00ff00:256]\"/>\n"
                             "\t<filter name=\"GradientBevel\" enabled=\"true\" colors=\"[#ff000080 0]\"/>\n"
                             "\t<filter name=\"Shadow\" enabled=\"true\"/>\n");
    ASSERT_TRUE(a);
    // Nine lines give eight filters: "Shadow" is not a known name and is skipped without
    // disturbing the rest.
    ASSERT_EQ(a->GetCount(), 8);
    const CDropShadowEffect* blur = At(a, 0)->GetCDropShadowEffectPtr();
    EXPECT_FALSE(blur->IsEnabled());
    EXPECT_EQ(blur->GetBlurX(), 4.0f);  // refused by the setter
    EXPECT_EQ(blur->GetBlurY(), 4.0f);  // unreadable
    EXPECT_EQ(blur->GetQuality(), 1);
    // "#abc" has three digits after the "#", neither six nor eight, so the glow keeps its own
    // colour.
    const CDropShadowEffect* glow = At(a, 1)->GetCDropShadowEffectPtr();
    EXPECT_EQ(glow->GetQuality(), 2);
    EXPECT_EQ(glow->GetColor().all, 0xFFFF0000u);  // five digits: the constructor's red
    const CDropShadowEffect* shadow = At(a, 2)->GetCDropShadowEffectPtr();
    // "True" with a capital is not "true", so the filter is off.
    EXPECT_FALSE(shadow->IsEnabled());
    EXPECT_EQ(shadow->GetColor().all, 0xFFFFFFFFu);
    // 30000 reads as an integer, but the setter doesn't take it and the default stays.
    EXPECT_EQ(shadow->GetStrength(), 100);
    // With both flags from ReadType, full gives index 2 and outer gives 1.
    EXPECT_EQ(At(a, 3)->GetCBevelEffectPtr()->GetTypeIndex(), 2);
    EXPECT_EQ(At(a, 4)->GetCBevelEffectPtr()->GetTypeIndex(), 1);
    const CGradientGlowEffect* two = At(a, 5)->GetCGradientGlowEffectPtr();
    ASSERT_EQ(two->GetStopCount(), 2);
    // The text puts alpha last and the packed value puts it first: "#ff000080" becomes 0x80FF0000.
    EXPECT_EQ(two->GetGradientColor(0).all, 0x80FF0000u);
    EXPECT_EQ(two->GetGradientColor(1).all, 0xFF00FF00u);  // six digits: opaque
    EXPECT_EQ(two->GetPosition(1), 200);
    // A ratio of 256, a stop without its ":": the kind's default gradient.
    const CGradientGlowEffect* fallback = At(a, 6)->GetCGradientGlowEffectPtr();
    EXPECT_EQ(fallback->GetStopCount(), 2);
    EXPECT_EQ(fallback->GetPosition(1), 255);
    // The first stop had read and been stored before the second failed. Finding the default's
    // colour here, not the red, shows that the gradient was replaced as a whole.
    EXPECT_EQ(fallback->GetGradientColor(0).all, 0x00FFFFFFu);
    const CGradientGlowEffect* bevelFallback = At(a, 7)->GetCGradientGlowEffectPtr();
    // Three stops with the middle one at 128, unlike the glow's two: the fallback is made from the
    // filter's own kind.
    EXPECT_EQ(bevelFallback->GetStopCount(), 3);
    EXPECT_EQ(bevelFallback->GetPosition(1), 128);

    // Sixteen stops load the first fifteen.
    std::string stops;
    // Ratios run 0, 10, up to 150, all within 255, so only the number of stops is put to the test.
    for (int i = 0; i < 16; ++i)
        stops += (i ? ", " : "") + std::string("[#000000ff:") + std::to_string(i * 10) + "]";
    FilterList many = LoadLines("<filter name=\"GradientGlow\" enabled=\"true\" colors=\"" + stops + "\"/>\n");
    ASSERT_EQ(many->GetCount(), 1);
    EXPECT_EQ(At(many, 0)->GetCGradientGlowEffectPtr()->GetStopCount(), 15);
    // Index 14 is the fifteenth stop, with ratio 14 * 10 = 140; the one at 150 is dropped.
    EXPECT_EQ(At(many, 0)->GetCGradientGlowEffectPtr()->GetPosition(14), 140);
}

TEST_F(FilterPresets, VersionsAndElementNames)
{
    // The root's version reads as 0: nothing loads.
    FilterList none = LoadLines("\t<filter name=\"Blur\" enabled=\"true\"/>\n", "0.9");
    // The list exists but is empty: a null result is kept for a preset that can't be found, not
    // for one that holds nothing usable.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetCount(), 0);
    // Other elements with a known name load too, nested ones included.
    FilterList nested = LoadLines("<group><item name=\"Glow\" enabled=\"true\"/></group>\n");
    // The group has no "name" and adds nothing; the item counts through its attribute, although
    // its element is not called "filter".
    ASSERT_EQ(nested->GetCount(), 1);
    EXPECT_EQ(At(nested, 0)->GetEffectID(), kGlowEffectID);
    // A malformed file keeps what was read before the fault.
    Write(Folder(SketchUtilities::kLocalData) / "broken.xml",
          "<kesto_preset version=\"1\"><filter name=\"Blur\" enabled=\"true\"/><filter name=");
    CPresetManager manager;
    FilterList broken(manager.LoadPreset(CString(u"broken")));
    ASSERT_TRUE(broken);
    // The text breaks off inside the second filter's tag, so only the first start tag was ever
    // reported.
    EXPECT_EQ(broken->GetCount(), 1);
    EXPECT_EQ(manager.LoadPreset(CString()), nullptr);
    EXPECT_EQ(manager.LoadPreset(CString(u"missing")), nullptr);
}

TEST_F(FilterPresets, TitlesCannotLeaveTheFolder)
{
    CPresetManager manager;
    FilterList list(new CObList(10));
    // Covers each ground for refusal except the NUL: both kinds of separator, the two dot names
    // and the empty title.
    for (const char16_t* title : {u"../escape", u"a/b", u"..", u".", u"", u"back\\slash"}) {
        SCOPED_TRACE(CString(title).ToUtf8());
        EXPECT_FALSE(manager.SavePreset(CString(title), list.get()));
    }
    // This is where "../escape" would have landed had it been joined to the folder.
    EXPECT_FALSE(fs::exists(Folder(SketchUtilities::kLocalData).parent_path() / "escape.xml"));
    EXPECT_TRUE(manager.SavePreset(CString(u"fine name"), list.get()));
}

TEST_F(FilterPresets, AFailedSaveLeavesThePresetAndSaysSo)
{
    CPresetManager manager;
    const fs::path folder = Folder(SketchUtilities::kLocalData);
    // Something that is not a file stands where the preset would go.
    fs::create_directories(folder / "Blocked.xml");
    FilterList list(new CObList(10));
    list->AddTail(NewGraphicEffect(kBlurEffectID));
    // A file can't take the place of a folder, so the last step of the save fails and SavePreset
    // must report it.
    EXPECT_FALSE(manager.SavePreset(CString(u"Blocked"), list.get()));
    EXPECT_TRUE(fs::is_directory(folder / "Blocked.xml"));
    // The failed save must also clear up its temporary file.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(FilterPresets, OverwritingAsksAboutTheFileASaveReplaces)
{
    const fs::path shipped = Folder(SketchUtilities::kAppConfig);
    const fs::path local = Folder(SketchUtilities::kLocalData);
    Write(shipped / "Glow.xml", "<kesto_preset version=\"1\"><filter name=\"Glow\" enabled=\"true\"/></kesto_preset>");
    CPresetManager manager;
    CString path;
    // Only the shipped folder holds the file, yet the answer is true, while `path` names the local
    // file, which doesn't exist yet.
    EXPECT_TRUE(manager.DoesPresetFileExist(CString(u"Glow.xml"), path));
    EXPECT_EQ(path.ToUtf8(), (local / "Glow.xml").string());
    // The caller deletes that path before saving: the shipped file stays.
    fs::remove(path.ToUtf8());
    // Removing a path that doesn't exist is no error for fs::remove, so the call above changes
    // nothing.
    EXPECT_TRUE(fs::exists(shipped / "Glow.xml"));
    EXPECT_FALSE(manager.DoesPresetFileExist(CString(u"Other.xml"), path));

    // With both files, loading reads the local one.
    Write(local / "Glow.xml", "<kesto_preset version=\"1\"><filter name=\"Blur\" enabled=\"true\"/></kesto_preset>");
    // The local file was written after the listing, so the title must be resolved again.
    manager.ReloadPresets();
    FilterList loaded(manager.LoadPreset(CString(u"Glow")));
    ASSERT_EQ(loaded->GetCount(), 1);
    // The two files hold different kinds, so the kind loaded tells which file was read.
    EXPECT_EQ(At(loaded, 0)->GetEffectID(), kBlurEffectID);
}

TEST_F(FilterPresets, RenamingAndDeleting)
{
    const fs::path shipped = Folder(SketchUtilities::kAppConfig);
    const fs::path local = Folder(SketchUtilities::kLocalData);
    Write(shipped / "A.xml", "<kesto_preset version=\"1\"/>");
    Write(local / "C.xml", "<kesto_preset version=\"1\"/>");
    CPresetManager manager;
    // Titles from both folders come in one sorted list, without the extension.
    EXPECT_EQ(manager.GetPresetNames(), (std::vector<CString>{CString(u"A"), CString(u"C")}));
    // One pair goes through, A to B. The others are skipped in turn: equal names, a new name with
    // a separator, and an old name that isn't listed.
    manager.RenamePresets({CString(u"A"), CString(u"C"), CString(u"C"), CString(u"Z")},
                          {CString(u"B"), CString(u"C"), CString(u"../up"), CString(u"Y")});
    EXPECT_TRUE(fs::exists(shipped / "B.xml"));  // in the folder that held A
    EXPECT_FALSE(fs::exists(shipped / "A.xml"));
    EXPECT_TRUE(fs::exists(local / "C.xml"));
    EXPECT_FALSE(fs::exists(local.parent_path() / "up.xml"));
    manager.ReloadPresets();
    // The unlisted title is passed over without an error.
    manager.DeletePresets({CString(u"C"), CString(u"nothing")});
    EXPECT_FALSE(fs::exists(local / "C.xml"));
    EXPECT_TRUE(fs::exists(shipped / "B.xml"));
}

TEST(FilterPresetText, ColoursAndStops)
{
    struct Case {
        const char* text;
        bool reads;
        uint32_t color;
    };
    // Six or eight digits read, in either case and after leading text; a missing "#", five or
    // seven digits, a non-hex digit and empty text do not.
    const Case cases[] = {
        {"#11223344", true, 0x44112233u}, {"#AABBCC", true, 0xFFAABBCCu},  {"x#ffffffff", true, 0xFFFFFFFFu},
        {"#FFFFFFFF", true, 0xFFFFFFFFu}, {"11223344", false, 0},          {"#1122334", false, 0},
        {"#12345", false, 0},             {"#12345g", false, 0},           {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SRGB color;
        // A recognisable starting value, so that a failed read can be shown to leave the colour
        // untouched.
        color.all = 0x01020304;
        EXPECT_EQ(ConvertColorStrToSRGB(CString(c.text), color), c.reads);
        EXPECT_EQ(color.all, c.reads ? c.color : 0x01020304u);
    }
    CGradientGlowEffect g;
    // Cleared because stops are added to the present count, and the constructor supplies some.
    g.SetStopCount(0);
    // A single stop without a comma is a full list, and its leading spaces are trimmed.
    EXPECT_TRUE(CPresetManager::ConvertColorStrToGradient(CString("  [#000000ff:5]"), &g));
    EXPECT_EQ(g.GetStopCount(), 1);
    EXPECT_FALSE(CPresetManager::ParseColorPositionStr(1, CString("#000000ff:5"), &g));
    // -1 reads as an integer, so it is the range check that turns it away.
    EXPECT_FALSE(CPresetManager::ParseColorPositionStr(1, CString("[#000000ff:-1]"), &g));
    // Two characters are too few, and the length check comes before any character is looked at.
    EXPECT_FALSE(CPresetManager::ParseColorPositionStr(1, CString("[]"), &g));
}
