// The SWF settings as profile variables: the 47 property elements a default
// section writes (checked by an independent XML reader too), the text forms
// of the special variables, the password form, and the library path lists
// that reading builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Publish/PubSwfProperties.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "Publish/tests/SectionTestSupport.h"

namespace {

using SwfVariablesTest = publishtests::SectionFixture;

// The section element the profile writer makes of a section, and the
// number of its property elements (lines of four blanks and a start tag;
// the library lists' markup is indented further).
CString SectionElement(CBaseProperties& section, int& elements)
{
    CString out;
    CPublishProfile::WritePropsXML(&section, out);
    const std::string text = out.ToUtf8();
    elements = 0;
    for (size_t line = 0; line < text.size(); line = text.find('\n', line) + 1)
        if (text.compare(line, 5, "    <") == 0 && text.compare(line, 6, "    </") != 0)
            ++elements;
    return out;
}

std::map<std::u16string, std::u16string> Values(CPubSwfProperties& section)
{
    std::list<CString> names;
    section.GetVariablesList(names);
    std::map<std::u16string, std::u16string> values;
    for (const CString& name : names) {
        CString value;
        signed char markup = 0;
        section.GetVariable(name, value, markup);
        values[name.Str()] = value.Str();
    }
    return values;
}

std::vector<std::pair<std::u16string, int>> Entries(const LibraryPathInfo* list)
{
    std::vector<std::pair<std::u16string, int>> entries;
    for (const LibraryPathInfo* entry = list; entry; entry = entry->next) {
        if (entry->next) {
            EXPECT_EQ(entry->next->prev, entry);
        }
        entries.emplace_back(entry->swcPath.Str(), entry->linkType);
    }
    return entries;
}

TEST_F(SwfVariablesTest, ADefaultSectionWritesFortySevenElements)
{
    CPubSwfProperties section;
    section.Init(&doc);
    int elements = 0;
    const CString xml = SectionElement(section, elements);
    EXPECT_EQ(elements, 47);
    auto values = Values(section);
    EXPECT_EQ(values.count(u"AS3LibraryPaths"), 0u);
    EXPECT_EQ(values.count(u"AS3ExternalLibraryPaths"), 0u);
    const std::map<std::u16string, std::u16string> expected = {
        {u"TopDown", u""},           {u"FireFox", u""},           {u"AS3Optimize", u"1"},
        {u"AS3Dialect", u"AS3"},     {u"AS3Strict", u"2"},        {u"AS3Coach", u"4"},
        {u"AS3AutoDeclare", u"4096"}, {u"AS3Flags", u"4102"},     {u"DefaultLibraryLinkage", u"rsl"},
        {u"RSLPreloaderMethod", u"wrap"}, {u"Quality", u"80"},    {u"CompressMovie", u"1"},
        {u"Version", u"10"},         {u"ActionScriptVersion", u"3"}, {u"DebuggingPassword", u""},
        {u"LibraryPath", u"\n    "}, {u"LibraryVersions", u"\n    "}, {u"DeviceSound", u"0"},
        {u"AS3ConfigConst", u"CONFIG::KESTO_AUTHORING=\"true\""},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(values[name], value) << CString(name).ToUtf8();
    std::list<CString> names;
    section.GetVariablesList(names);
    EXPECT_EQ(names.front(), CString(u"TopDown"));
    EXPECT_EQ(names.back(), CString(u"TelemetryPassword"));
    CString value;
    signed char markup = 0;
    EXPECT_EQ(section.GetVariable(CString(u"LibraryPath"), value, markup), 1);
    EXPECT_EQ(markup, 1);
    EXPECT_EQ(section.GetVariable(CString(u"AS3LibraryPaths"), value, markup), 0);
    EXPECT_EQ(section.GetVariable(CString(u"AS3ExternalLibraryPaths"), value, markup), 0);

    // An independent reader takes the element (its configuration constant's
    // quotation marks are written as entities).
    EXPECT_NE(xml.Find(u"<AS3ConfigConst>CONFIG::KESTO_AUTHORING=&quot;true&quot;</AS3ConfigConst>"), -1);
    const std::filesystem::path file = std::filesystem::path(std::getenv("KESTO_TEST_ROOT")) / "section.xml";
    std::ofstream(file) << xml.ToUtf8();
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
}

TEST_F(SwfVariablesTest, PasswordsTravelAsHexadecimalUtf8)
{
    struct Case {
        const char16_t* password;
        const char16_t* stored;
    };
    for (const Case& c : {Case{u"abc", u"v1::616263"}, Case{u"\u00e9", u"v1::c3a9"}, Case{u"", u""},
                          Case{u"\u20ac uro", u"v1::e282ac2075726f"}}) {
        SCOPED_TRACE(CString(c.stored).ToUtf8());
        EXPECT_EQ(CPubSwfProperties::EncodePassword(CString(c.password)), CString(c.stored));
        EXPECT_EQ(CPubSwfProperties::DecodePassword(CString(c.stored)), CString(c.password));
    }
    struct Read {
        const char16_t* stored;
        const char16_t* password;
    };
    for (const Read& r : {Read{u"xyz", u"xyz"}, Read{u"v1::", u""}, Read{u"v1::616", u""}, Read{u" v1::61", u" v1::61"},
                          Read{u"v1::61zz62", u"a"}, Read{u"v1::610062", u"a"}, Read{u"v1::4A4b", u"JK"},
                          Read{u"v1::ff", u"\ufffd"}, Read{u"v1::e282", u"\ufffd"}}) {
        SCOPED_TRACE(CString(r.stored).ToUtf8());
        EXPECT_EQ(CPubSwfProperties::DecodePassword(CString(r.stored)), CString(r.password));
    }

    CPubSwfProperties section;
    section.Init(&doc);
    section.debuggingPassword = CString(u"d\u00e9bug");
    section.telemetryPassword = CString(u"abc");
    auto values = Values(section);
    EXPECT_EQ(values[u"DebuggingPassword"], u"v1::64c3a9627567");
    EXPECT_EQ(values[u"TelemetryPassword"], u"v1::616263");
    CPubSwfProperties read;
    read.Init(&doc);
    EXPECT_EQ(read.SetVariable(CString(u"DebuggingPassword"), CString(u"v1::64c3a9627567"), nullptr, 0), 1);
    EXPECT_EQ(read.SetVariable(CString(u"TelemetryPassword"), CString(u"plain"), nullptr, 0), 1);
    EXPECT_EQ(read.debuggingPassword, CString(u"d\u00e9bug"));
    EXPECT_EQ(read.telemetryPassword, CString(u"plain"));
}

TEST_F(SwfVariablesTest, SpecialVariablesReadTheirOwnForms)
{
    CPubSwfProperties section;
    section.Init(&doc);
    struct Case {
        const char16_t* name;
        const char16_t* value;
    };
    auto set = [&section](const char16_t* name, const char16_t* value) {
        EXPECT_EQ(section.SetVariable(CString(name), CString(value), nullptr, 0), 1) << CString(name).ToUtf8();
    };
    set(u"AS3Dialect", u"as3");
    EXPECT_FALSE(section.useAS3Namespace) << "only AS3 exactly";
    set(u"AS3Dialect", u"AS3");
    EXPECT_TRUE(section.useAS3Namespace);
    set(u"AS3Flags", u"0");
    EXPECT_EQ(section.as3Flags, 4102) << "the bits already set stay";
    set(u"AS3Flags", u"16384");
    EXPECT_EQ(section.as3Flags, 4102 | 16384);
    set(u"AS3Flags", u"1");
    EXPECT_EQ(section.as3Flags, 4103) << "bits above 8191 are not kept";
    set(u"AS3Strict", u"0");
    set(u"AS3AutoDeclare", u"0");
    EXPECT_EQ(section.as3Flags, 5);
    set(u"AS3Coach", u"1");
    set(u"AS3Strict", u"7");
    EXPECT_EQ(section.as3Flags, 7);
    set(u"RSLPreloaderMethod", u"event");
    EXPECT_EQ(section.rslPreloaderMethod, 1);
    set(u"RSLPreloaderMethod", u"Event");
    EXPECT_EQ(section.rslPreloaderMethod, 0);
    set(u"PackagePaths", u"a&amp;b;&lt;c&gt;");
    EXPECT_EQ(section.packagePaths, CString(u"a&b;<c>"));
    set(u"AS3ConfigConst", u"CONFIG::A=&quot;x&quot;&amp;amp;");
    EXPECT_EQ(section.as3ConfigConst, CString(u"CONFIG::A=\"x\"&amp;")) << "decoded once";
    set(u"DocumentClass", u"a&amp;b");
    EXPECT_EQ(section.documentClass, CString(u"a&amp;b")) << "other texts are taken as they are";
    set(u"TopDown", u"1");
    set(u"AS3Optimize", u"0");
    set(u"DeviceSound", u"1");
    EXPECT_TRUE(section.deviceSound);
    set(u"Quality", u"55");
    EXPECT_EQ(section.quality, 55);
    for (const char16_t* refused : {u"LibraryPath", u"LibraryVersions", u"Omit Trace Actions", u"quality"})
        EXPECT_EQ(section.SetVariable(CString(refused), CString(u"1"), nullptr, 0), 0) << CString(refused).ToUtf8();
}

TEST_F(SwfVariablesTest, ReadPathListsBelongToTheSectionUntilSaveHandsThemOver)
{
    LibraryPathInfo* documentList =
        LibraryPathInfo::CreateListFromPathString(CString(u"old.swc;shared"), 2, true, nullptr);
    documentList->usesDefaultLinkage = false;  // its own linkage
    doc.SetPublishProfileLibraryPathInfo(documentList);
    const auto documentEntries = Entries(documentList);

    CPubSwfProperties section;
    section.Init(&doc);
    section.Load();
    ASSERT_EQ(section.libraryPaths, documentList);
    section.SetVariable(CString(u"AS3LibraryPaths"), CString(u" a.swc ;;b "), nullptr, 0);
    EXPECT_TRUE(section.ownsLibraryPaths);
    EXPECT_NE(section.libraryPaths, documentList);
    EXPECT_EQ(Entries(doc.GetPublishProfileLibraryPathInfo()), documentEntries) << "the document's list untouched";
    section.SetVariable(CString(u"AS3ExternalLibraryPaths"), CString(u"ext.SWC"), nullptr, 0);
    section.SetVariable(CString(u"AS3LibraryPaths"), CString(u" ; "), nullptr, 0);
    const std::vector<std::pair<std::u16string, int>> built = {
        {u"a.swc", 0}, {u"b", 0}, {u"old.swc", 2}, {u"shared", 1}, {u"ext.SWC", 1}};
    EXPECT_EQ(Entries(section.libraryPaths), built);

    // "merge" re-links the entries that follow the default linkage only.
    for (LibraryPathInfo* entry = section.libraryPaths; entry; entry = entry->next)
        entry->usesDefaultLinkage = entry->swcPath == CString(u"b") || entry->swcPath == CString(u"shared");
    section.SetVariable(CString(u"DefaultLibraryLinkage"), CString(u"merge"), nullptr, 0);
    EXPECT_EQ(section.defaultLibraryLinkage, 1);
    const std::vector<std::pair<std::u16string, int>> merged = {
        {u"a.swc", 0}, {u"b", 0}, {u"old.swc", 2}, {u"shared", 0}, {u"ext.SWC", 1}};
    EXPECT_EQ(Entries(section.libraryPaths), merged);
    section.SetVariable(CString(u"DefaultLibraryLinkage"), CString(u"Merge"), nullptr, 0);
    EXPECT_EQ(section.defaultLibraryLinkage, 0);
    EXPECT_EQ(Entries(section.libraryPaths)[1].second, 2);

    CString xml;
    signed char markup = 0;
    section.GetVariable(CString(u"LibraryPath"), xml, markup);
    EXPECT_NE(xml.Find(u"<swc-path>ext.SWC</swc-path>\n        <linkage>external</linkage>"), -1);
    EXPECT_NE(xml.Find(u"<swc-path>b</swc-path>\n        <linkage usesDefault=\"true\">rsl</linkage>"), -1);

    section.Save();
    EXPECT_FALSE(section.ownsLibraryPaths);
    EXPECT_EQ(doc.GetPublishProfileLibraryPathInfo(), section.libraryPaths) << "handed over to the store";
    CPubSwfProperties again;
    again.Init(&doc);
    again.Load();
    EXPECT_EQ(Entries(again.libraryPaths).size(), 5u);
}

TEST_F(SwfVariablesTest, AListReadIntoAFreshSectionBecomesTheWholeList)
{
    CPubSwfProperties section;
    section.Init(&doc);
    section.SetVariable(CString(u"AS3ExternalLibraryPaths"), CString(u"x.swc;y"), nullptr, 0);
    const std::vector<std::pair<std::u16string, int>> built = {{u"x.swc", 1}, {u"y", 1}};
    EXPECT_EQ(Entries(section.libraryPaths), built);
    EXPECT_TRUE(section.ownsLibraryPaths);
    auto* rsl = new GlobalRSLPathInfo(CString(u"a&b.swc"));
    rsl->majorVersion = 4;
    section.importedRSLs = rsl;
    section.ownsImportedRSLs = true;
    CString xml;
    signed char markup = 0;
    section.GetVariable(CString(u"LibraryVersions"), xml, markup);
    EXPECT_EQ(markup, 1);
    EXPECT_EQ(xml, CString(u"\n      <library-version>\n        <swc-path>a&amp;b.swc</swc-path>\n"
                           u"        <feature majorVersion=\"4\" minorVersion=\"0\" build=\"0\"/>\n"
                           u"      </library-version>\n    "));
    // Destroyed unsaved: the section frees what it owns.
}

}  // namespace
