// The missing-font map: reading "missfont.map", the entries and their marks,
// marking missing fonts by language, and writing the file safely.
#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Checks the map from missing font names to substitutes, both in memory and as a file. The file
// helpers work on the bytes of "missfont.map" in the user's configuration folder, and ManagedFonts
// brings up a manager that reads this file at its start and saves the map when it is destroyed. A
// test therefore writes its file before constructing ManagedFonts, and uses an inner block where
// it needs the save at the end. The map itself is one shared instance. The macro skips by
// returning, so it belongs directly in a test body.
#define REQUIRE_FONTS(fonts) \
    if (!(fonts).Complete()) \
    GTEST_SKIP() << "font file not installed: " << (fonts).Missing().front()

fs::path MapPath()
{
    // The file name is appended without a separator, so the folder path has to end with its own.
    return fs::path((SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"missfont.map").ToUtf8());
}

void WriteMap(const std::string& bytes)
{
    // Binary mode keeps "\r" and "\n" as given. The temporary stream closes at the end of the
    // statement, so the bytes are in the file when the function returns.
    std::ofstream(MapPath(), std::ios::binary) << bytes;
}

std::string ReadMap()
{
    std::ifstream in(MapPath(), std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing map and an empty one
    // look alike here.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Answers the product language the test asks for.
class LanguageLocalizer : public Localizer {
public:
    // Installs itself as the current localizer and remembers the one before. Instances must end in
    // the reverse order of their creation, or the wrong one is put back.
    explicit LanguageLocalizer(std::u16string language) : m_language(std::move(language))
    {
        m_previous = SetLocalizer(this);
    }
    ~LanguageLocalizer() override { SetLocalizer(m_previous); }
    std::optional<std::u16string> Lookup(std::string_view key) const override
    {
        if (key == "$$$/IDS_LANGUAGE_ID")
            return m_language;
        // Other keys get no answer, so that only the product language is changed by this class.
        return std::nullopt;
    }

private:
    std::u16string m_language;
    const Localizer* m_previous = nullptr;
};

TEST(FontMap, ReadsTheLinesWhoseFontsResolve)
{
    const std::string longName(257, 'L');
    // Written before the manager exists, since the map is read when it starts. The lines mix
    // "\r\n", "\n" and a lone "\r" as line ends, and the last line has none.
    WriteMap("\xEF\xBB\xBF"
             "Foo,Arial\r\n"
             "\n\r\n"
             "Bar,System Default Font,0\n"
             "Baz,sYSTEM dEFAULT fONT\n"
             "DejaVuSans,Arial,0\n"
             "Qux,NoSuchFont,0\n"
             "NoComma\n"
             "Quux,DejaVuSerif-Bold, -3x\n" +
             longName + ",Arial,0\n"
             "Zed,_sans,129,extra\r"
             "Last,Helvetica,300");
    fonttest::ManagedFonts fonts;
    REQUIRE_FONTS(fonts);
    FontaroFontManagerBase* manager = fonts.Manager();
    CFontMap* map = CFontMap::GetInstance();

    struct Case {
        const char16_t* name;
        const char16_t* substitute;
        const char16_t* font;  // the font the key stands for
        uint8_t charSet;
    };
    // The number is kept in eight bits: 300 becomes 300 - 256 = 44, and "-3x" is read as -3 and
    // becomes 253. A fourth field, as in Zed's line, is ignored.
    const Case expected[] = {
        {u"Foo", u"Arial", u"NimbusSans-Regular", 0},
        {u"Last", u"Helvetica", u"NimbusSans-Regular", 44},
        {u"Quux", u"DejaVuSerif-Bold", u"DejaVuSerif-Bold", 253},
        {u"Zed", u"_sans", u"_sans", 129},
    };
    // The exact count proves the other lines were dropped: a system default substitute in either
    // letter case, a name that is itself installed, a substitute that does not resolve, a line
    // without a comma and a name of 257 characters.
    ASSERT_EQ(map->GetEntries().size(), std::size(expected));
    for (const Case& c : expected) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        auto it = map->GetEntries().find(c.name);
        ASSERT_NE(it, map->GetEntries().end());
        EXPECT_EQ(it->second.substitute, CString(c.substitute));
        // The substitute text stays as written, while the key belongs to the font it resolves to:
        // "Arial" is kept, with the key of NimbusSans-Regular.
        EXPECT_EQ(it->second.key, manager->GetFontMenuID(manager->LookupFont(c.font)));
        EXPECT_EQ(it->second.charSet, c.charSet);
        EXPECT_FALSE(it->second.deleted || it->second.listed || it->second.used);
    }
}

TEST(FontMap, AFileOfFewerThanFourBytesIsEmpty)
{
    // Three bytes are too few even though they form a full entry; one more byte makes it count.
    EXPECT_TRUE(CFontMap::ParseMapText("a,b").empty());
    EXPECT_EQ(CFontMap::ParseMapText("a,bc").size(), 1u);
    // Four bytes pass the length test, but after the byte order mark only an empty line is left.
    EXPECT_TRUE(CFontMap::ParseMapText("\xEF\xBB\xBF\n").empty());
    // The parser accepts a plus sign and an empty name; -1 wraps to 255. Whether fonts resolve is
    // not its concern.
    const auto lines = CFontMap::ParseMapText("x,y,+7\n,z,-1");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].charSet, 7);
    EXPECT_EQ(lines[1].name, CString());
    EXPECT_EQ(lines[1].charSet, 255);
}

TEST(FontMap, EntriesAndTheirMarks)
{
    fonttest::ManagedFonts fonts;
    REQUIRE_FONTS(fonts);
    CFontMap* map = CFontMap::GetInstance();
    // AddFont leaves the entry listed but not used; AddDummyEntry does the opposite and takes its
    // key as given, without looking up a font.
    map->AddFont(u"Gill Sans", u"DejaVuSerif", 2);
    map->AddDummyEntry(u"Optima", u"_serif", 77);
    CString substitute = u"unchanged";
    uint32_t key = 5;
    // An unknown name leaves both outputs alone, unlike a deleted one further down.
    EXPECT_FALSE(map->GetMappedFont(u"Futura", substitute, key));
    EXPECT_EQ(substitute, CString(u"unchanged"));
    EXPECT_EQ(key, 5u);
    EXPECT_TRUE(map->GetMappedFont(u"Gill Sans", substitute, key));
    EXPECT_EQ(substitute, CString(u"DejaVuSerif"));
    EXPECT_NE(key, 0u);
    EXPECT_TRUE(map->GetMappedFontIfNotExistingSymbol(u"Gill Sans", substitute, key, nullptr));

    const MAPPED_FONT_INFO& gill = map->GetEntries().at(u"Gill Sans");
    EXPECT_TRUE(gill.listed);
    EXPECT_FALSE(gill.used);
    const MAPPED_FONT_INFO& optima = map->GetEntries().at(u"Optima");
    EXPECT_EQ(optima.key, 77u);
    EXPECT_TRUE(optima.used);
    EXPECT_FALSE(optima.listed);

    std::vector<FRMissingData> list;
    // Only entries marked as used are collected, so Gill Sans is left out until SetFontUsed marks
    // it.
    EXPECT_EQ(map->CollectMappedFonts(nullptr, list), 1);
    EXPECT_EQ(list.at(0).name, CString(u"Optima"));
    EXPECT_TRUE(map->SetFontUsed(u"Gill Sans", true));
    // Overwriting keeps the used mark.
    map->AddFont(u"Gill Sans", u"DejaVuSans", 0);
    EXPECT_TRUE(map->GetEntries().at(u"Gill Sans").used);

    EXPECT_TRUE(map->DeleteFont(u"Gill Sans"));
    // The result alone tells whether the mapping holds. For a deleted entry the outputs are filled
    // although the answer is false.
    EXPECT_FALSE(map->GetMappedFont(u"Gill Sans", substitute, key));
    EXPECT_EQ(substitute, CString(u"DejaVuSans"));  // the outputs are filled all the same
    list.clear();
    // Gill Sans is used by now, but its deleted mark keeps it out, so the count is still 1.
    EXPECT_EQ(map->CollectMappedFonts(nullptr, list), 1);
    map->UndeleteAllFonts();
    EXPECT_TRUE(map->GetMappedFont(u"Gill Sans", substitute, key));
    EXPECT_TRUE(map->SetMappedFont(u"Gill Sans", u"_sans", 9));
    // SetMappedFont and SetFontListed change existing entries only; they do not create one for
    // Futura.
    EXPECT_FALSE(map->SetMappedFont(u"Futura", u"_sans", 9));
    EXPECT_FALSE(map->SetFontListed(u"Futura", true));
    map->SetAllMappingListed(true);
    EXPECT_EQ(map->GetNumListed(), 2);
    map->Clear();
    EXPECT_EQ(map->GetNumListed(), 0);
}

TEST(FontMap, MarkingAMissingJapaneseGenericNameDependsOnTheProductLanguage)
{
    fonttest::ManagedFonts fonts;
    REQUIRE_FONTS(fonts);
    CFontMap* map = CFontMap::GetInstance();
    struct Case {
        const char16_t* language;
        const char16_t* name;
        CString substitute;
    };
    // The three Japanese generic names get a Latin generic font unless the product language is
    // Japanese. In that case, and for an ordinary name, the system's choice is used.
    const Case cases[] = {
        {u"English", u"_\u660E\u671D", u"_serif"},
        {u"English", u"_\u30B4\u30B7\u30C3\u30AF", u"_sans"},
        {u"French", u"_\u7B49\u5E45", u"_typewriter"},
        {u"Japanese", u"_\u660E\u671D", map->GetSystemChosenFontString()},
        {u"English", u"Gill Sans", map->GetSystemChosenFontString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.language).ToUtf8());
        // Must be in place before MarkMissingFont asks for the language; it ends with each pass,
        // which puts the former localizer back.
        LanguageLocalizer language(c.language);
        map->Clear();
        map->MarkMissingFont(c.name);
        const MAPPED_FONT_INFO& info = map->GetEntries().at(c.name);
        EXPECT_EQ(info.substitute, c.substitute);
        EXPECT_TRUE(info.used && info.listed);
    }
    EXPECT_EQ(map->GetSystemChosenFontString(), CString(u"System Default Font"));
    // A deleted entry comes back with its substitute.
    map->AddFont(u"Futura", u"DejaVuSans", 0);
    map->DeleteFont(u"Futura");
    map->MarkMissingFont(u"Futura");
    // The entry now has the system's choice and no longer the DejaVuSans given to AddFont.
    EXPECT_EQ(map->GetEntries().at(u"Futura").substitute, CString(map->GetSystemChosenFontString()));
    EXPECT_FALSE(map->GetEntries().at(u"Futura").deleted);
}

TEST(FontMap, WritingLeavesOutDeletedEntriesAndNamesThatBreakALine)
{
    {
        fonttest::ManagedFonts fonts;
        REQUIRE_FONTS(fonts);
        CFontMap* map = CFontMap::GetInstance();
        map->AddFont(u"Zapf", u"DejaVuSans", 0);
        map->AddFont(u"Gill Sans", u"Helvetica", 1);
        map->AddFont(u"Comma, Inc", u"DejaVuSans", 0);
        map->AddFont(u"Two\nLines", u"DejaVuSans", 0);
        map->AddFont(u"Carriage\rReturn", u"DejaVuSans", 0);
        map->AddFont(u"Bad Substitute", u"Dejavu,Sans", 0);
        // Written whole, its line would read back as "Quux" in place of
        // DejaVuSerif: a mapping nobody made.
        map->AddFont(u"Quux,DejaVuSerif", u"DejaVuSans", 0);
        map->AddFont(u"Gone", u"DejaVuSans", 0);
        map->AddFont(u"\u00C9l\u00E9gante", u"DejaVuSerif", 200);
        map->DeleteFont(u"Gone");
        // The deleted entry still counts until the map is saved, so nine additions give nine.
        EXPECT_EQ(map->GetNumListed(), 9);
        EXPECT_TRUE(map->SaveToFile());
        EXPECT_EQ(map->GetNumListed(), 8);  // the deleted entry left the map
        EXPECT_EQ(map->GetEntries().count(u"Comma, Inc"), 1u);  // kept in memory
        // Of the eight entries left, five have a comma or a line break in the name or the
        // substitute and are passed over. The other three come out ordered by name, with the
        // accented capital after "Z".
        EXPECT_EQ(ReadMap(), "\xEF\xBB\xBF"
                             "Gill Sans,Helvetica,1\n"
                             "Zapf,DejaVuSans,0\n"
                             "\xC3\x89l\xC3\xA9gante,DejaVuSerif,200\n");
        // A leftover working file would have the map's name with a further suffix.
        for (const auto& entry : fs::directory_iterator(MapPath().parent_path()))
            EXPECT_EQ(entry.path().filename().string().rfind("missfont.map.", 0), std::string::npos);
        // Not saved by hand: it reaches the file only through the save at the end of this block.
        map->AddFont(u"Futura", u"DejaVuSans", 0);
    }
    // Deleting the application's manager saves the map; a new one reads it.
    EXPECT_NE(ReadMap().find("Futura,DejaVuSans,0\n"), std::string::npos);
    fonttest::ManagedFonts again;
    CFontMap* map = CFontMap::GetInstance();
    // The three lines written above and Futura; the five passed-over names existed in memory only.
    EXPECT_EQ(map->GetEntries().size(), 4u);
    EXPECT_EQ(map->GetEntries().at(u"\u00C9l\u00E9gante").charSet, 200);
    EXPECT_EQ(map->GetEntries().count(u"Quux"), 0u) << "no mapping comes back under part of a name";
}

// The reader throws away a file over its cap whole, so the writer stops at
// the cap: a map of many long names still reads back at the next start.
TEST(FontMap, AWrittenMapStaysWithinTheReadersCap)
{
    // Names of 240 characters (the longest a font has is 256): 70,000 of
    // them make more than the cap.
    constexpr int kEntries = 70000;
    {
        fonttest::ManagedFonts fonts;
        REQUIRE_FONTS(fonts);
        CFontMap* map = CFontMap::GetInstance();
        for (int i = 0; i < kEntries; ++i) {
            // 232 letters and eight digits make 240 characters, and the digits make each name
            // different. With ",DejaVuSans,0" and the line end, a line takes 254 bytes, about 17.8
            // million for the whole map.
            std::u16string name(232, u'a' + static_cast<char16_t>(i % 26));
            name += revozodod::utility::UTF8to16(std::to_string(10000000 + i));
            map->AddFont(CString(name), u"DejaVuSans", 0);
        }
        // A name longer than any font's is not written: the reader drops it.
        map->AddFont(CString(std::u16string(300, u'z')), u"DejaVuSans", 0);
        EXPECT_TRUE(map->SaveToFile());
        EXPECT_LE(fs::file_size(MapPath()), CFontMap::kMaxFileSize);
        // Stopping at the cap affects the file alone. The count is the 70,000 names and the one of
        // 300 characters.
        EXPECT_EQ(map->GetEntries().size(), static_cast<size_t>(kEntries) + 1) << "every entry stays in memory";
        EXPECT_EQ(ReadMap().find(std::string(300, 'z')), std::string::npos);
    }
    const size_t written = fs::file_size(MapPath());
    // A line takes 254 bytes, so with less than 300 bytes to spare the writer stopped for want of
    // room and not early.
    EXPECT_GT(written, CFontMap::kMaxFileSize - 300) << "as many lines as fit";
    fonttest::ManagedFonts again;
    const size_t read = CFontMap::GetInstance()->GetEntries().size();
    // An oversized file would give no entries, so a large count shows it was accepted; staying
    // below 70,000 shows that some lines were left out.
    EXPECT_GT(read, 60000u) << "the file is read at the next start";
    EXPECT_LT(read, static_cast<size_t>(kEntries));
    fs::remove(MapPath());
}

TEST(FontMap, AFailedWriteIsReportedAndLeavesWhatWasThere)
{
    fonttest::ManagedFonts fonts(fontaro::testing::kFourFaceFamily);
    REQUIRE_FONTS(fonts);
    CFontMap* map = CFontMap::GetInstance();
    map->AddFont(u"Zapf", u"DejaVuSans", 0);
    // A folder where the file should be: the rename over it fails.
    fs::create_directories(MapPath() / "keep");
    EXPECT_FALSE(map->SaveToFile());
    EXPECT_TRUE(fs::is_directory(MapPath() / "keep"));
    // The working file has to be cleared away after a failed rename too.
    for (const auto& entry : fs::directory_iterator(MapPath().parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("missfont.map.", 0), std::string::npos);
    fs::remove_all(MapPath());
}

}  // namespace
