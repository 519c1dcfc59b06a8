// The profile XML writer and the loading entry points: the list and the
// exported file as they are written (checked by xmllint too), what each load
// mode takes into the store, and what survives a write and a read.
#include "PublishProfiles/PublishProfileXML.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PublishProfiles/tests/ProfileTestSupport.h"
#include "mivrel/Object.h"

namespace {

using namespace profiletests;
using PublishProfileXMLTest = ProfileFixture;

std::string ListOf(CSketchDoc& doc)
{
    // The whole store as one UTF-8 text. Tests also compare two stores by it, since equal texts
    // mean the same names, order, current mark and written values.
    CString text;
    CPublishProfile::GetXMLStringForLoadedProfiles(&doc, text);
    return text.ToUtf8();
}

size_t Count(const std::string& text, const std::string& what)
{
    // Each search goes on after the end of the last match, so overlapping matches count once.
    // `what` must not be empty, because the search would then never move forward.
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

bool XmllintReads(const fs::path& file)
{
    // The quotes hold a path with blanks together as one argument. The result is false as well
    // when xmllint is not installed, so callers ask Have first.
    return std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str()) == 0;
}

TEST_F(PublishProfileXMLTest, TheListStartsWithTheCurrentProfileAndHoldsEverySectionsVariables)
{
    CSketchDoc doc;
    AddNamed(doc, u"Default");
    AddNamed(doc, u"A&B");
    // Adding "A&B" made it the current profile. Going back to "Default" puts the mark on the first
    // element, so a mark that simply followed the last profile would be noticed.
    doc.SetCurrentProfile(CString(u"Default"));
    const std::string xml = ListOf(doc);
    // A reverse search from position 0 can match only at the start of the text, so a result of 0
    // means that the text begins with this.
    EXPECT_EQ(xml.rfind("<kesto_profiles>\n<kesto_profile version=\"1.0\" name=\"Default\" current=\"true\">\n"
                        "  <PublishFormatProperties enabled=\"true\">\n    <defaultNames>1</defaultNames>\n",
                        0),
              0u)
        << xml.substr(0, 300);
    // The second profile has no current attribute, and the ampersand of its name is escaped. That
    // its tag follows the first one's end tag directly shows there is nothing between two
    // profiles.
    EXPECT_NE(xml.find("</kesto_profile>\n<kesto_profile version=\"1.0\" name=\"A&amp;B\">\n"), std::string::npos);
    EXPECT_EQ(Count(xml, "current="), 1u);
    // 34 characters are the two end tags: 16 and a line feed for the profile, 17 for the list.
    EXPECT_EQ(xml.substr(xml.size() - 34), "</kesto_profile>\n</kesto_profiles>") << "no line feed at the end";
    EXPECT_NE(xml.find("    <TopDown></TopDown>\n"), std::string::npos) << "an empty value is a start and end tag";
    EXPECT_EQ(xml.find("PublishProfileProperties"), std::string::npos);

    // Each profile: the seven sections in order, each with one property
    // element per variable of its section.
    struct Section {
        const char* element;
        size_t variables;
    };
    // The table order is the order the sections must have in the text, and the numbers are their
    // variable counts, 133 for a whole profile. A variable added to a section or taken from it
    // changes its number here.
    const Section sections[] = {{"PublishFormatProperties", 28}, {"PublishHtmlProperties", 24},
                                {"PublishKestoProperties", 47},  {"PublishJpegProperties", 7},
                                {"PublishPNGProperties", 4},     {"PublishGifProperties", 8},
                                {"PublishRNWKProperties", 15}};
    // The position only moves forward and is not reset between profiles. The first pass therefore
    // uses up the first profile's sections, the second finds those of the next profile, and a
    // section out of order is not found.
    size_t at = 0;
    for (int profile = 0; profile < 2; ++profile) {
        for (const Section& s : sections) {
            SCOPED_TRACE(s.element);
            const std::string start = std::string("  <") + s.element + " enabled=\"true\">\n";
            const std::string end = std::string("  </") + s.element + ">\n";
            const size_t open = xml.find(start, at);
            ASSERT_NE(open, std::string::npos);
            const size_t close = xml.find(end, open);
            ASSERT_NE(close, std::string::npos);
            // The text between the section's tags. It ends with a line feed, which the line loop
            // below depends on to stop.
            const std::string body = xml.substr(open + start.size(), close - open - start.size());
            // Property lines start with four blanks and an element; the
            // library lists' markup is indented further.
            size_t properties = 0;
            // Each step goes to the character after the next line feed. The last line feed leads
            // to body.size(), which ends the loop.
            for (size_t line = 0; line < body.size(); line = body.find('\n', line) + 1) {
                // An end tag alone on a line at this depth is not counted, so a property whose
                // markup runs over several lines counts once, by its start tag.
                if (body.compare(line, 5, "    <") == 0 && body.compare(line, 6, "    </") != 0)
                    ++properties;
            }
            EXPECT_EQ(properties, s.variables);
            at = close;
        }
    }
    const fs::path file = Scratch() / "list.xml";
    WriteFile(file, xml);
    if (Have("xmllint")) {
        EXPECT_TRUE(XmllintReads(file));
    }

    CSketchDoc empty;
    // A store without profiles still gives a well-formed list, with nothing between its tags.
    EXPECT_EQ(ListOf(empty), "<kesto_profiles>\n</kesto_profiles>");
    EXPECT_TRUE(CPublishProfile::GetXMLStringForCurrentProfile(nullptr, true).IsEmpty());
}

TEST_F(PublishProfileXMLTest, ProfilesOfTheSameNameAreEachWrittenWithTheirOwnValues)
{
    CSketchDoc doc;
    AddNamed(doc, u"Twin");
    // Values go to the current profile, which is the one just added. The order of these calls
    // gives the first twin 11 and the second 12.
    doc.WritePublishProfileInt(u"Vector", u"Version", 11);
    AddNamed(doc, u"Twin");
    doc.WritePublishProfileInt(u"Vector", u"Version", 12);
    const std::string xml = ListOf(doc);
    // The names are the same, so the current mark tells the second element from the first. 11 must
    // stand before it and 12 after it; a writer that looked profiles up by name would write one
    // twin's values twice.
    const size_t second = xml.find("<kesto_profile version=\"1.0\" name=\"Twin\" current=\"true\">");
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(xml.find("<Version>11</Version>"), second);
    EXPECT_GT(xml.find("<Version>12</Version>"), second);
    EXPECT_EQ(Count(xml, "current="), 1u);
    // Writing the list visits each profile in turn and must leave the current one where it was,
    // here the second.
    EXPECT_EQ(doc.GetCurrentIndex(), 1);
}

TEST_F(PublishProfileXMLTest, WhatXmlCannotHoldIsLeftOutAndTheRestReadsBack)
{
    CSketchDoc doc;
    // A parser turns a plain tab or line feed in an attribute into a blank. Both must be written
    // as character references for the name to come back unchanged.
    AddNamed(doc, u"tab\there\nline");
    // U+0001 and an unpaired surrogate are not characters of XML 1.0, so the writer has to leave
    // them out for the text to be readable.
    std::u16string odd = u"a\u0001b";
    // Appended as a number because a string literal cannot name a surrogate with a universal
    // character name.
    odd += static_cast<char16_t>(0xD800);
    odd += u"c\r\nd&<e>";
    doc.WritePublishProfileString(u"Vector", u"DocumentClass", CString(odd));
    const std::string xml = ListOf(doc);
    EXPECT_NE(xml.find("name=\"tab&#9;here&#10;line\""), std::string::npos);
    // "a", U+0001, "b", the surrogate and "c" become "abc". The carriage return is written as a
    // reference, since a parser reads a plain one before a line feed as part of a single line
    // feed; the line feed itself may stand as it is.
    EXPECT_NE(xml.find("<DocumentClass>abc&#13;\nd&amp;&lt;e&gt;</DocumentClass>"), std::string::npos);
    CSketchDoc read;
    ASSERT_TRUE(SetLoaded(read, CString::FromUtf8(xml)));
    EXPECT_EQ(CurrentName(read), u"tab\there\nline");
    EXPECT_EQ(Stored(read, u"Vector", u"DocumentClass"), u"abc\r\nd&<e>");
}

TEST_F(PublishProfileXMLTest, TheExportedFileIsOneProfileAfterTheByteOrderMarkAndTheDeclaration)
{
    CSketchDoc doc;
    AddNamed(doc, u"Mine");
    AddNamed(doc, u"Other");
    // Only the current profile is exported. Choosing the first of two shows that neither the other
    // profile nor the list element gets into the file.
    doc.SetCurrentProfile(CString(u"Mine"));
    const fs::path file = Scratch() / "export" / "Mine.xml";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(CPublishProfile::SaveCurrentProfileXMLToDisk(&doc, Path(file)));
    const std::string bytes = ReadFile(file);
    // The three bytes of the UTF-8 byte order mark come first, then the declaration. The profile
    // has no current mark, unlike the same profile in a list.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<kesto_profile version=\"1.0\" name=\"Mine\">\n", 0),
              0u);
    // 17 characters are the end tag and its line feed. A file ends with a line feed, a list does
    // not.
    EXPECT_EQ(bytes.substr(bytes.size() - 17), "</kesto_profile>\n");
    EXPECT_EQ(Count(bytes, "<kesto_profile "), 1u);
    EXPECT_EQ(bytes.find("current="), std::string::npos);
    EXPECT_EQ(bytes.find("kesto_profiles"), std::string::npos);
    if (Have("xmllint")) {
        EXPECT_TRUE(XmllintReads(file));
    }
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(file.parent_path()))
        left.push_back(item.path().filename().string());
    // The file written beside the target was renamed and not copied, so nothing else remains in
    // the folder.
    EXPECT_EQ(left, std::vector<std::string>{"Mine.xml"});

    // A file that cannot be written leaves the one there as it was.
    const fs::path blocked = file.string() + ".tmp" + std::to_string(::getpid());
    // The save first writes to this name, the target's path with ".tmp" and the process id. A
    // folder of that name stops it, and the folder inside keeps it from being empty and so from
    // being removed easily. The name has to match the one the writer uses, or the save would
    // succeed.
    fs::create_directories(blocked / "in the way");
    // Another profile is current now, so a save that did reach the old file would change its bytes
    // and show in the comparison.
    doc.SetCurrentProfile(CString(u"Other"));
    EXPECT_FALSE(CPublishProfile::SaveCurrentProfileXMLToDisk(&doc, Path(file)));
    EXPECT_EQ(ReadFile(file), bytes);
    // The folder "no" does not exist: the save fails and does not create it.
    EXPECT_FALSE(CPublishProfile::SaveCurrentProfileXMLToDisk(&doc, Path(Scratch() / "no" / "folder.xml")));
    EXPECT_FALSE(CPublishProfile::SaveCurrentProfileXMLToDisk(nullptr, Path(file)));
}

TEST_F(PublishProfileXMLTest, AListReadIntoAnEmptyStoreRecreatesNamesOrderTheCurrentProfileAndEverySection)
{
    CSketchDoc doc;
    for (const char16_t* name : {u"First", u"Second", u"Third"})
        AddNamed(doc, name);
    // The middle profile is current, so a reader that always picked the first or the last one
    // would fail. The working set below also loads from this profile and saves into it.
    doc.SetCurrentProfile(CString(u"Second"));
    {
        // Values off the initial ones in every section, through the sections.
        CPublishProfile profile;
        // Init gives the sections their document, so it comes before Load. Load comes before the
        // changes, because Save writes every variable and has to keep the stored value of those
        // not touched here.
        profile.Init(&doc);
        profile.Load();
        profile.formats.enabled[CPubFormatsProperties::kHtml] = false;
        profile.formats.defaultNames = false;
        profile.formats.defaultName[CPubFormatsProperties::kSwf] = false;
        profile.formats.fileName[CPubFormatsProperties::kSwf] = u"out/movie.swf";
        profile.html.SetVariable(u"Quality", u"2", nullptr, 0);
        profile.swf.version = 13;
        profile.swf.debuggingPassword = u"abc";
        profile.swf.documentClass = u"Main";
        // Entries that match no library definition keep no default mark
        // when the profile is read (its libraries are brought up to date),
        // so none is written here.
        profile.swf.libraryPaths = LibraryPathInfo::CreateListFromPathString(u"lib/a&<b.swc;src", 2, false, nullptr);
        profile.swf.ownsLibraryPaths = true;
        profile.jpeg.quality = u"50";
        profile.png.smooth = false;
        profile.gif.animated = true;
        profile.rnwk.speed512K = true;
        profile.Save();
    }
    const std::string written = ListOf(doc);
    // The password is written as "v1::" and its bytes in hexadecimal: "abc" is 61 62 63. The next
    // check makes sure that it does not stand in the text as typed.
    EXPECT_NE(written.find("<DebuggingPassword>v1::616263</DebuggingPassword>"), std::string::npos);
    EXPECT_EQ(written.find(">abc<"), std::string::npos);
    // The library path is markup, so its tags must stay as they are while the path inside them is
    // escaped. Escaping the whole value once more would spoil the tags.
    EXPECT_NE(written.find("      <library-path-entry>\n        <swc-path>lib/a&amp;&lt;b.swc</swc-path>\n"
                           "        <linkage>rsl</linkage>\n      </library-path-entry>\n"),
              std::string::npos);
    if (Have("xmllint")) {
        WriteFile(Scratch() / "with-libraries.xml", written);
        EXPECT_TRUE(XmllintReads(Scratch() / "with-libraries.xml"));
    }

    CSketchDoc read;
    ASSERT_TRUE(SetLoaded(read, CString::FromUtf8(written)));
    EXPECT_EQ(Names(read), (std::vector<std::u16string>{u"First", u"Second", u"Third"}));
    EXPECT_EQ(CurrentName(read), u"Second");
    // The reader turns the hexadecimal form back, so the store holds the password itself.
    EXPECT_EQ(Stored(read, u"Vector", u"Debugging Password"), u"abc");
    EXPECT_EQ(Stored(read, u"Vector", u"Version"), u"13");
    EXPECT_EQ(Stored(read, u"PublishFormatProperties", u"kestoFileName"), u"out/movie.swf");
    const LibraryPathInfo* paths = read.GetPublishProfileLibraryPathInfo();
    ASSERT_TRUE(paths && paths->next);
    EXPECT_EQ(paths->swcPath, CString(u"lib/a&<b.swc")) << "the special characters come back";
    EXPECT_EQ(paths->linkType, 2);
    EXPECT_EQ(paths->next->swcPath, CString(u"src"));
    // Compares the whole text, so a variable lost or changed in any section shows up even without
    // a check of its own.
    EXPECT_EQ(ListOf(read), written) << "every section's values came back";
}

TEST_F(PublishProfileXMLTest, ADocumentFolderSavedAndOpenedAgainKeepsEverySection)
{
    CSketchDoc doc;
    // A new document takes its first profile from the default profile file if there is one. The
    // next check makes sure that the store is empty, so that the profiles added below are the only
    // ones.
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.GetTotalProfiles(), 0) << "no default profile file in a fresh home";
    AddNamed(doc, u"Default");
    AddNamed(doc, u"Web");
    {
        CPublishProfile profile;
        profile.Init(&doc);
        profile.Load();
        profile.formats.enabled[CPubFormatsProperties::kPng] = true;
        profile.html.SetVariable(u"WindowMode", u"2", nullptr, 0);
        profile.swf.quality = 42;
        // Letters outside ASCII show that the password comes back whole from its encoded form.
        profile.swf.telemetryPassword = u"t\u00e9l\u00e9";
        profile.jpeg.progressive = true;
        profile.png.SetBitDepth(0);
        profile.gif.loop = false;
        profile.rnwk.exportSMIL = false;
        profile.Save();
    }
    // The current profile is now another one than the profile with the changed values. The opened
    // document has to keep the two apart: which profile is marked and what each one holds.
    doc.SetCurrentProfile(CString(u"Default"));
    const fs::path path = Scratch() / "saved" / "Doc" / "Doc.xks";
    fs::create_directories(path.parent_path());
    // Set before writing, so that the document is saved as a folder with the profile list in
    // PublishSettings.xml beside the .xks file.
    doc.SetFolderFormat(true);
    ASSERT_TRUE(doc.WriteXKS(Path(path)));
    if (Have("xmllint")) {
        EXPECT_TRUE(XmllintReads(path.parent_path() / "PublishSettings.xml"));
    }
    CSketchDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path(path).GetString()));
    EXPECT_EQ(Names(opened), Names(doc));
    EXPECT_EQ(CurrentName(opened), u"Default");
    // Stored values are read from the current profile, which is "Default" after opening, so the
    // changed one has to be chosen first.
    opened.SetCurrentProfile(CString(u"Web"));
    EXPECT_EQ(Stored(opened, u"Vector", u"Quality"), u"42");
    EXPECT_EQ(Stored(opened, u"Vector", u"TelemetryPassword"), u"t\u00e9l\u00e9");
    EXPECT_EQ(Stored(opened, u"PublishHtmlProperties", u"WindowMode"), u"2");
    opened.SetCurrentProfile(CString(u"Default"));
    // Every section reads back as it was written (the output names follow
    // the title, which the opened document takes from its file).
    doc.SetTitle(opened.GetTitle());
    EXPECT_EQ(ListOf(opened), ListOf(doc));
}

TEST_F(PublishProfileXMLTest, TheListReplacesASameNamedProfileWhileAFileLoadAddsASecond)
{
    CSketchDoc source;
    AddNamed(source, u"Shared");
    source.WritePublishProfileInt(u"Vector", u"Version", 12);
    const std::string list = ListOf(source);
    const fs::path file = Scratch() / "shared.xml";
    ASSERT_TRUE(CPublishProfile::SaveCurrentProfileXMLToDisk(&source, Path(file)));

    CSketchDoc doc;
    AddNamed(doc, u"Shared");
    AddNamed(doc, u"Mine");
    ASSERT_TRUE(SetLoaded(doc, CString::FromUtf8(list)));
    // The store held Shared, then Mine. The old Shared is removed and the one from the list is
    // added at the end, so a replaced profile changes its place.
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"Mine", u"Shared"}));
    // The profile read is marked current in the list and becomes current here too, so 12 is its
    // value and not that of Mine.
    EXPECT_EQ(Stored(doc, u"Vector", u"Version"), u"12");

    const CString path = Path(file);
    ASSERT_TRUE(CPublishProfile::LoadFromDisk(&doc, &path));
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"Mine", u"Shared", u"Shared"}));
    // The file load adds its profile at the end beside the one of the same name and makes it
    // current. Only the index can tell the two apart.
    EXPECT_EQ(doc.GetCurrentIndex(), 2);
}

TEST_F(PublishProfileXMLTest, AFileLoadTakesTheFirstProfileAndANameQueryNamesTheLastNamedOne)
{
    const std::string text =
        "<kesto_profiles>"
        "<kesto_profile name=\"One\"><PublishKestoProperties><Version>11</Version></PublishKestoProperties>"
        "</kesto_profile>"
        "<kesto_profile name=\"Three\"><PublishKestoProperties><Version>13</Version></PublishKestoProperties>"
        "</kesto_profile>"
        "<kesto_profile name=\"\"/>"
        "</kesto_profiles>";
    const fs::path file = Scratch() / "three.xml";
    WriteFile(file, text);
    const CString path = Path(file);

    CSketchDoc doc;
    // A file with a whole list is accepted here too. The first profile alone is taken, with the
    // value 11 and not 13.
    ASSERT_TRUE(CPublishProfile::LoadFromDisk(&doc, &path));
    EXPECT_EQ(Names(doc), std::vector<std::u16string>{u"One"});
    EXPECT_EQ(Stored(doc, u"Vector", u"Version"), u"11");

    CString name;
    ASSERT_TRUE(CPublishProfile::GetProfileNameFromXML(&doc, path, name));
    // The last element has an empty name and is passed over, so the last name found is "Three".
    EXPECT_EQ(name, CString(u"Three"));
    ASSERT_TRUE(CPublishProfile::GetProfileNameFromXMLString(&doc, CString::FromUtf8(text), name));
    EXPECT_EQ(name, CString(u"Three"));
    EXPECT_EQ(Names(doc), std::vector<std::u16string>{u"One"}) << "a name query takes nothing";

    CSketchDoc fromText;
    ASSERT_TRUE(CPublishProfile::LoadFromXMLString(&fromText, CString::FromUtf8(text)));
    EXPECT_EQ(Names(fromText), std::vector<std::u16string>{u"One"});
}

TEST_F(PublishProfileXMLTest, TextsThatTakeNothing)
{
    struct Case {
        const char* label;
        const char* text;
        std::vector<std::u16string> names;  // the store afterwards
    };
    // Each text makes the load fail, but the names left in the store differ: an error in the
    // middle does not take back what was already added.
    const Case cases[] = {
        {"empty", "", {}},
        {"no profile", "<kesto_profiles></kesto_profiles>", {}},
        {"every name empty", "<kesto_profiles><kesto_profile name=\"\"/><kesto_profile name=\"\"/></kesto_profiles>", {}},
        {"an external entity",
         "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><kesto_profiles>&e;</kesto_profiles>",
         {}},
        // The completed profile stays; the one cut short stays empty,
        // nameless and current.
        {"broken after a profile",
         "<kesto_profiles><kesto_profile name=\"A\"><PublishKestoProperties><Version>12</Version>"
         "</PublishKestoProperties></kesto_profile><kesto_profile name=\"B\"><Pub",
         {u"A", u"Default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CSketchDoc doc;
        // The first four texts take no profile. The last one has taken a profile and fails all the
        // same, because its text ends in the middle of a tag.
        EXPECT_FALSE(SetLoaded(doc, CString::FromUtf8(c.text)));
        EXPECT_EQ(Names(doc), c.names);
        if (!c.names.empty()) {
            // The profile that was cut short is the second one and stays current. Its name in the
            // list is "Default" and not "B", as the name from the text had not been given to it
            // yet.
            EXPECT_EQ(doc.GetCurrentIndex(), 1);
            // The values of the finished profile can be read only after it is made current again.
            doc.SetCurrentProfile(CString(u"A"));
            EXPECT_EQ(Stored(doc, u"Vector", u"Version"), u"12");
        }
        CString name(u"kept");
        // A failed query must leave the caller's string alone, so it starts with a value that no
        // text contains. The last text also fails here, although its first profile is complete and
        // named.
        EXPECT_EQ(CPublishProfile::GetProfileNameFromXMLString(&doc, CString::FromUtf8(c.text), name),
                  false);
        EXPECT_EQ(name, CString(u"kept"));
    }
    RSLPathInfoUpgradeWarning* warnings = nullptr;
    // A null document is refused by both loads, even with a text that holds a usable profile.
    EXPECT_FALSE(CPublishProfile::SetLoadedProfiles(nullptr, u"<kesto_profile name=\"A\"/>", warnings));
    EXPECT_FALSE(CPublishProfile::LoadFromXMLString(nullptr, u"<kesto_profile name=\"A\"/>"));

    // A missing file is refused before any parse.
    CSketchDoc doc;
    const CString missing = Path(Scratch() / "missing.xml");
    EXPECT_FALSE(CPublishProfile::LoadFromDisk(&doc, &missing));
    // A null path means the default profile file, which this test has not written.
    EXPECT_FALSE(CPublishProfile::LoadFromDisk(&doc, nullptr)) << "no default profile file in a fresh home";
    CString name;
    EXPECT_FALSE(CPublishProfile::GetProfileNameFromXML(&doc, missing, name));
    EXPECT_FALSE(CPublishProfile::GetProfileNameFromXML(&doc, nullptr, name));
    EXPECT_EQ(doc.GetTotalProfiles(), 0);
}

TEST_F(PublishProfileXMLTest, TheDefaultProfileFileGivesANewDocumentItsFirstProfile)
{
    CSketchDoc source;
    AddNamed(source, u"House style");
    // 55 differs from the initial quality of 80, so the value in the new document can only have
    // come from the file.
    source.WritePublishProfileInt(u"Vector", u"Quality", 55);
    // The call returns true only when it creates a folder, so this also checks that the
    // configuration folder had no such subfolder before.
    ASSERT_TRUE(fs::create_directories(fs::path(CPublishProfile::DefaultProfilePath().ToUtf8()).parent_path()));
    ASSERT_TRUE(CPublishProfile::SaveCurrentProfileXMLToDisk(&source, CPublishProfile::DefaultProfilePath()));
    CSketchDoc doc;
    // The new document reads the default profile file by itself; no load is called here.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(Names(doc), std::vector<std::u16string>{u"House style"});
    EXPECT_EQ(Stored(doc, u"Vector", u"Quality"), u"55");
}

TEST_F(PublishProfileXMLTest, ProfilesWrittenBeforeTheSectionsWroteThemReadBackWithTheirValues)
{
    // The earlier form: the stored values of a section as its property
    // elements, named after the variables; passwords in their profile form
    // or as they stood.
    const char16_t* text =
        u"<kesto_profiles>\n<kesto_profile version=\"1.0\" name=\"Default\" current=\"true\">\n"
        u"  <PublishFormatProperties enabled=\"true\">\n    <html>0</html>\n  </PublishFormatProperties>\n"
        u"  <PublishHtmlProperties enabled=\"true\">\n  </PublishHtmlProperties>\n"
        u"  <PublishKestoProperties enabled=\"true\">\n    <CompressMovie>0</CompressMovie>\n"
        u"    <DebuggingPassword>xyz</DebuggingPassword>\n    <ExternalPlayer>&lt;none&gt;</ExternalPlayer>\n"
        u"    <TelemetryPassword>v1::c3a9</TelemetryPassword>\n    <Version>10</Version>\n"
        u"  </PublishKestoProperties>\n</kesto_profile>\n</kesto_profiles>";
    // A section may hold just some of its variables, or none like the HTML one here. Reading does
    // not need the full set that the present writer puts out.
    CSketchDoc doc;
    ASSERT_TRUE(SetLoaded(doc, CString(text)));
    EXPECT_EQ(Names(doc), std::vector<std::u16string>{u"Default"});
    // The element names have no blanks, but the value must arrive under the key with the blank,
    // where the section looks for it.
    EXPECT_EQ(Stored(doc, u"Vector", u"Compress Movie"), u"0");
    EXPECT_EQ(Stored(doc, u"Vector", u"Version"), u"10");
    EXPECT_EQ(Stored(doc, u"Vector", u"External Player"), u"<none>");
    // Without the "v1::" in front, a password is taken literally.
    EXPECT_EQ(Stored(doc, u"Vector", u"Debugging Password"), u"xyz");
    // With "v1::" in front the rest is hexadecimal: c3 a9 are the two UTF-8 bytes of U+00E9.
    EXPECT_EQ(Stored(doc, u"Vector", u"TelemetryPassword"), u"\u00e9");
    EXPECT_EQ(Stored(doc, u"PublishFormatProperties", u"html"), u"0");
}

// Tells a visit made as a publish profile from one that ends in the general case. A type without
// its own visit would raise `others` and leave `seen` null.
struct Visits : ksadocmodel::IVisitor {
    void VisitCPublishProfile(CPublishProfile* profile) override { seen = profile; }
    void VisitDefault(ksadocmodel::IAcceptVisitor*) override { ++others; }
    CPublishProfile* seen = nullptr;
    int others = 0;
};

TEST_F(PublishProfileXMLTest, TheWorkingSetIsAPublishProfileToVisitorsAndTheClassLibrary)
{
    // Registers the class first, since the lookup by name below finds only registered classes.
    PublishProfilesClassInit();
    // The registered name has the length in front, as in the type names of the Itanium C++ ABI:
    // CPublishProfile has 15 letters. The plain name is in m_lpszClassName.
    const CRuntimeClass* type = CRuntimeClass::FromName("15CPublishProfile");
    ASSERT_EQ(type, RUNTIME_CLASS(CPublishProfile));
    EXPECT_STREQ(type->m_lpszClassName, "CPublishProfile");
    EXPECT_EQ(type->m_wSchema, CRuntimeClass::kNoSchema) << "not serialisable";
    // The created object belongs to the caller, so it is held here until the end of the test.
    std::unique_ptr<CObject> made(type->CreateObject());
    auto* profile = dynamic_cast<CPublishProfile*>(made.get());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetRuntimeClass(), RUNTIME_CLASS(CPublishProfile));
    EXPECT_EQ(profile->GetCPublishProfilePtr(), profile);
    // Asking for another type than the object's own gives null. The line after does the same
    // through the const overload, which is why it casts.
    EXPECT_EQ(profile->GetCSketchDocPtr(), nullptr);
    EXPECT_EQ(static_cast<const CPublishProfile*>(profile)->GetCPicObjPtr(), nullptr);
    Visits visits;
    profile->Accept(visits);
    EXPECT_EQ(visits.seen, profile);
    EXPECT_EQ(visits.others, 0);
}

}  // namespace
