// The profile XML reader element by element: where sections are found,
// what a property's text is, the library path and library version lists
// with their URL pairs, folders and link types, the text layout library
// that profiles lose, and native extension packages named on a path.
#include "PublishProfiles/ProfilesParserHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ObjectStore/PersistentData.h"
#include "Publish/ExtensionPackages.h"
#include "PublishProfiles/tests/ProfileTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "minizip/ZipArchive.h"

namespace {

using namespace profiletests;
using ProfilesParserHandlerTest = ProfileFixture;

// A profile list of one profile "P" whose SWF section holds `swf`.
CString ProfileWithSwf(const std::string& swf, const std::string& root = "kesto_profiles")
{
    // `swf` goes into the text unescaped, so a caller can pass nested elements, CDATA and
    // entities, and must escape literal text itself. The profile has no current mark and is still
    // the one the tests read from afterwards, being the last one taken.
    return CString::FromUtf8("<" + root + "><kesto_profile version=\"1.0\" name=\"P\"><PublishKestoProperties>" +
                             swf + "</PublishKestoProperties></kesto_profile></" + root + ">");
}

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

Pairs URLs(const RSLPathInfo& entry)
{
    // Both vectors are read with the index of `rslURLs`, so the entry must hold a policy file URL,
    // if only an empty one, for each library URL. A URL without a policy file gives a pair such as
    // {"B", ""}.
    Pairs pairs;
    for (size_t i = 0; i < entry.rslURLs.size(); ++i)
        pairs.emplace_back(entry.rslURLs[i].Str(), entry.policyFileURLs[i].Str());
    return pairs;
}

template <class Entry>
std::vector<const Entry*> Entries(const Entry* head)
{
    // Works for the library path list and for the imported library list, since it needs only
    // `next` and `prev`. The result points into the document's own list, so it is of use only
    // while that document lives and keeps the list.
    std::vector<const Entry*> out;
    const Entry* previous = nullptr;
    for (const Entry* entry = head; entry; entry = entry->next) {
        EXPECT_EQ(entry->prev, previous) << "the list links both ways";
        previous = entry;
        out.push_back(entry);
    }
    return out;
}

TEST_F(ProfilesParserHandlerTest, SectionsAreFoundInsideUnknownElementsAndUnderAnyRoot)
{
    // The first text puts a section inside an unknown element, the second puts the profile two
    // levels below a root of another name. Both must store the same values.
    const char* const texts[] = {
        "<kesto_profiles><kesto_profile name=\"P\"><wrapper><PublishKestoProperties><Version>14</Version>"
        "<NoSuchVariable>1</NoSuchVariable></PublishKestoProperties></wrapper>"
        "<PublishGifProperties><Loop>0</Loop></PublishGifProperties></kesto_profile></kesto_profiles>",
        "<other><deeper><kesto_profile name=\"P\"><PublishKestoProperties><Version>14</Version>"
        "</PublishKestoProperties><PublishGifProperties><Loop>0</Loop></PublishGifProperties>"
        "</kesto_profile></deeper></other>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CSketchDoc doc;
        ASSERT_TRUE(SetLoaded(doc, CString::FromUtf8(text)));
        EXPECT_EQ(Names(doc), std::vector<std::u16string>{u"P"});
        // The SWF section is called PublishKestoProperties in the XML but its values are stored
        // under "Vector", so a lookup by the element's name would not find them. The GIF section
        // has one name for both.
        EXPECT_EQ(Stored(doc, u"Vector", u"Version"), u"14");
        EXPECT_EQ(Stored(doc, u"PublishGifProperties", u"Loop"), u"0");
        // An element that matches no variable of its section is passed over: it is not stored, and
        // the load still succeeds.
        EXPECT_EQ(Stored(doc, u"Vector", u"NoSuchVariable"), u"(none)");
        // Sections not in the text keep their initial values.
        EXPECT_EQ(Stored(doc, u"Vector", u"Quality"), u"80");
    }
}

TEST_F(ProfilesParserHandlerTest, APropertysTextIsAllTheTextInsideIt)
{
    CSketchDoc doc;
    ASSERT_TRUE(SetLoaded(doc, ProfileWithSwf("<DocumentClass>a<b>b<c>c</c></b>d</DocumentClass>"
                                              "<RSLPreloaderSWF>x&amp;<![CDATA[<y>]]>&#233;</RSLPreloaderSWF>"
                                              "<AS3PackagePaths> kept  </AS3PackagePaths>")));
    // Text before, inside and after nested elements is joined in document order: "a", "b", "c"
    // from the inner element, then "d" after both have closed.
    EXPECT_EQ(Stored(doc, u"Vector", u"DocumentClass"), u"abcd");
    // The value comes in pieces, "x", an entity, a CDATA section and the character reference 233
    // (U+00E9), which must add up to one string.
    EXPECT_EQ(Stored(doc, u"Vector", u"RSLPreloaderSWF"), u"x&<y>\u00e9");
    // The element name has no blanks while the stored key has them: AS3PackagePaths is kept as
    // "AS3 Package Paths".
    EXPECT_EQ(Stored(doc, u"Vector", u"AS3 Package Paths"), u" kept  ") << "no trimming";
}

TEST_F(ProfilesParserHandlerTest, LibraryPathEntriesTakeTheirURLPairsFoldersAndLinkTypes)
{
    CSketchDoc doc;
    // In the first entry P follows A and belongs to it, while B has no policy file before the
    // entry ends and gets an empty one. The other entries vary the path's ending, the linkage word
    // and the default mark.
    ASSERT_TRUE(SetLoaded(doc, ProfileWithSwf(R"(<LibraryPath>
      <library-path-entry><swc-path>a.swc</swc-path><linkage>rsl</linkage>
        <rsl-url>A</rsl-url><policy-file-url>P</policy-file-url><rsl-url>B</rsl-url></library-path-entry>
      <library-path-entry><swc-path>b.swc</swc-path><linkage>external</linkage><rsl-url>C</rsl-url></library-path-entry>
      <library-path-entry><swc-path>c.swc</swc-path><linkage usesDefault="true">merge</linkage></library-path-entry>
      <library-path-entry><swc-path>lib/</swc-path><linkage>rsl</linkage></library-path-entry>
      <library-path-entry><swc-path>x.SWC</swc-path><linkage usesDefault="TRUE">external</linkage></library-path-entry>
      <library-path-entry><linkage>merge</linkage></library-path-entry>
      <library-path-entry><swc-path>d.swc</swc-path><linkage>anything</linkage></library-path-entry>
    </LibraryPath>)")));
    const auto entries = Entries(doc.GetPublishProfileLibraryPathInfo());
    struct Expect {
        const char16_t* path;
        bool folder;
        bool usesDefault;
        // 0 stands for merge, 1 for external and 2 for rsl. The expected number can differ from
        // the word in the text, as for "lib/", which asks for rsl and gets 1.
        int linkType;
        Pairs urls;
    };
    const Expect expects[] = {
        {u"a.swc", false, false, 2, {{u"A", u"P"}, {u"B", u""}}},
        {u"b.swc", false, false, 1, {{u"C", u""}}},  // the trailing URL stays with its entry
        {u"c.swc", false, false, 0, {}},  // no library definition has it: the default mark goes
        {u"lib/", true, false, 1, {}},    // a folder is never a runtime shared library
        {u"x.SWC", true, false, 1, {}},   // the extension compares with its case; "TRUE" is no "true"
        {u"", true, false, 0, {}},        // no path: an empty folder entry
        {u"d.swc", false, false, 0, {}},  // any other linkage merges
    };
    // The loop below indexes the expected table with the list's positions, so a different length
    // has to end the test here.
    ASSERT_EQ(entries.size(), std::size(expects));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i]->swcPath.Str(), expects[i].path);
        EXPECT_EQ(entries[i]->isFolder, expects[i].folder);
        EXPECT_EQ(entries[i]->usesDefaultLinkage, expects[i].usesDefault);
        EXPECT_EQ(entries[i]->linkType, expects[i].linkType);
        EXPECT_EQ(URLs(*entries[i]), expects[i].urls);
    }
    // The list is the store's, and reads back as it was written.
    CString written;
    CPublishProfile::GetXMLStringForLoadedProfiles(&doc, written);
    CSketchDoc again;
    ASSERT_TRUE(SetLoaded(again, written));
    // `entries` still points into `doc`, so `doc` has to outlive this comparison. The second read
    // starts from link types already adjusted by the first, and must leave them as they are.
    const auto reread = Entries(again.GetPublishProfileLibraryPathInfo());
    ASSERT_EQ(reread.size(), entries.size());
    for (size_t i = 0; i < reread.size(); ++i) {
        EXPECT_EQ(reread[i]->swcPath, entries[i]->swcPath);
        EXPECT_EQ(reread[i]->linkType, entries[i]->linkType);
        EXPECT_EQ(URLs(*reread[i]), URLs(*entries[i]));
    }
}

TEST_F(ProfilesParserHandlerTest, LibraryVersionsTakeTheirFeaturesAndLoseTheTextLayoutLibrary)
{
    CSketchDoc doc;
    // The text library's path stands twice in the library path, first as rsl and later as merge,
    // with core.swc between them. That shows which of the two entries goes when the library is
    // dropped from the versions.
    ASSERT_TRUE(SetLoaded(doc, ProfileWithSwf(R"(
      <LibraryPath>
        <library-path-entry><swc-path>$(AppConfig)/libs/text.swc</swc-path><linkage>rsl</linkage></library-path-entry>
        <library-path-entry><swc-path>core.swc</swc-path><linkage>rsl</linkage></library-path-entry>
        <library-path-entry><swc-path>$(AppConfig)/libs/text.swc</swc-path><linkage>merge</linkage></library-path-entry>
      </LibraryPath>
      <LibraryVersions>
        <library-version><swc-path>core.swc</swc-path>
          <feature name="core" descriptiveName="Core" majorVersion="4" minorVersion="6" build="23201"/>
          <rsl-url>http://example.com/core.swz</rsl-url><policy-file-url>http://example.com/crossdomain.xml</policy-file-url>
        </library-version>
        <library-version><swc-path>$(AppConfig)/libs/text.swc</swc-path><feature name="veldsparText" majorVersion="2"/></library-version>
        <library-version><swc-path>$(AppConfig)/libs/other.swc</swc-path><feature majorVersion="x"/></library-version>
      </LibraryVersions>)")));
    const auto imported = Entries(doc.GetPublishProfileImportedRSLs());
    // Three library versions are read and two are kept: the one with the feature "veldsparText"
    // goes, while other.swc from the same folder stays.
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0]->featureName, CString(u"core"));
    EXPECT_EQ(imported[0]->descriptiveName, CString(u"Core"));
    EXPECT_EQ(imported[0]->majorVersion, 4);
    EXPECT_EQ(imported[0]->minorVersion, 6);
    EXPECT_EQ(imported[0]->build, 23201);
    EXPECT_EQ(URLs(*imported[0]), (Pairs{{u"http://example.com/core.swz", u"http://example.com/crossdomain.xml"}}));
    EXPECT_EQ(imported[1]->swcPath, CString(u"$(AppConfig)/libs/other.swc"));
    EXPECT_TRUE(imported[1]->featureName.IsEmpty());
    // The text gives "x" as the major version, which is no number and reads as 0. The minimum
    // player version is 9 although the text names none.
    EXPECT_EQ(imported[1]->majorVersion, 0);
    EXPECT_EQ(imported[1]->minimumPlayerVersion, 9);
    const CString appConfig = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig);
    // Find gives 0 only when the folder stands at the very start, so the macro was replaced there.
    // `swcPath` keeps the macro as written; only the resolved path has it expanded.
    EXPECT_EQ(imported[1]->resolvedSwcPath.Find(appConfig), 0) << "the macro expanded";

    // Only the first library path entry of the removed library's path goes.
    const auto paths = Entries(doc.GetPublishProfileLibraryPathInfo());
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->swcPath, CString(u"core.swc"));
    EXPECT_EQ(paths[1]->swcPath, CString(u"$(AppConfig)/libs/text.swc"));
    // Link type 0 identifies the remaining entry as the later one, with merge linkage; the first,
    // with rsl, would not give 0.
    EXPECT_EQ(paths[1]->linkType, 0);
}

TEST_F(ProfilesParserHandlerTest, TheProfileMarkedCurrentLastBecomesCurrent)
{
    CSketchDoc doc;
    // The mark compares with its case, so "TRUE" on A does not count. B has the only valid mark
    // and stays current although C is read after it.
    ASSERT_TRUE(SetLoaded(doc, u"<kesto_profiles><kesto_profile name=\"A\" current=\"TRUE\"/>"
                               u"<kesto_profile name=\"B\" current=\"true\"/><kesto_profile name=\"C\"/>"
                               u"</kesto_profiles>"));
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    EXPECT_EQ(CurrentName(doc), u"B");
    CSketchDoc none;
    ASSERT_TRUE(SetLoaded(none, u"<kesto_profiles><kesto_profile name=\"A\"/><kesto_profile name=\"B\"/>"
                                u"</kesto_profiles>"));
    EXPECT_EQ(CurrentName(none), u"B") << "the last one taken";
}

// A native extension package with its descriptor, written below `folder`.
fs::path MakePackage(const fs::path& folder, const std::string& name, const std::string& id)
{
    // The files to pack are laid out in a folder beside the package, named "Vibrate.xve.content"
    // for a package "Vibrate.xve".
    const fs::path content = folder / (name + ".content");
    WriteFile(content / "META-INF" / "XVE" / "extension.xml",
              "<extension><id>" + id + "</id><platforms><platform name=\"iPhone-ARM\"/></platforms></extension>");
    WriteFile(content / "library.swf", "FWS");
    const fs::path package = folder / name;
    // Names in the archive are taken relative to this folder, which puts META-INF and library.swf
    // at the archive's top level. With longer names library.swf would not be directly in the
    // unpacked package's folder.
    const revozodod::filesupport::Dir base(Path(content).Str());
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a path.
    EXPECT_TRUE(CZipArchive::Zip({revozodod::filesupport::File(Path(content / "META-INF" / "XVE" / "extension.xml").Str()),
                                  revozodod::filesupport::File(Path(content / "library.swf").Str())},
                                 revozodod::filesupport::File(Path(package).Str()), &base));
    return package;
}

TEST_F(ProfilesParserHandlerTest, PackagesOnTheLibraryPathAreRecordedExceptByANameQuery)
{
    // The package has to exist on disk before the text is read, since the read takes the id out of
    // its descriptor.
    const fs::path package = MakePackage(Scratch() / "packages", "Vibrate.xve", "com.example.vibrate");
    const CString text =
        ProfileWithSwf("<LibraryPath><library-path-entry><swc-path>" + package.string() +
                       "</swc-path><linkage>external</linkage></library-path-entry></LibraryPath>");
    CSketchDoc asked;
    CString name;
    ASSERT_TRUE(CPublishProfile::GetProfileNameFromXMLString(&asked, text, name));
    EXPECT_EQ(name, CString(u"P"));
    // A null pointer shows more than a missing item: the query did not even create the document's
    // persistent data.
    EXPECT_EQ(asked.GetPersistentData(), nullptr) << "asking a file's name changes nothing";

    CSketchDoc doc;
    ASSERT_TRUE(SetLoaded(doc, text));
    const LibraryPathInfo* entry = doc.GetPublishProfileLibraryPathInfo();
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->isFolder);
    ASSERT_TRUE(doc.GetPersistentData());
    // The key is "xve.id." followed by the package's file name, and the value is the id from its
    // descriptor. The cast gives null for a missing item as well as for one of another type, and
    // the next check catches both.
    const auto* id = dynamic_cast<const CStringPersistentData*>(
        doc.GetPersistentData()->GetDataItem(CString(u"xve.id.Vibrate.xve")));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->GetValue(), CString(u"com.example.vibrate"));
    // A package unpacks into a subfolder that carries its whole file name, extension included.
    const fs::path unpacked = fs::path(ExtensionUnpackFolder(false).ToUtf8()) / "Vibrate.xve";
    EXPECT_TRUE(fs::is_regular_file(unpacked / "library.swf"));

    // Closing the document takes the package out of the unpack folder.
    doc.OnCloseDocument(false);
    EXPECT_FALSE(fs::exists(unpacked));
    EXPECT_EQ(doc.GetPersistentData()->GetDataItem(CString(u"xve.id.Vibrate.xve")), nullptr);
}

}  // namespace
