// The ActionScript 3 settings model: the configuration constants' text and
// rows, the source path rows, the library path rows of every kind of entry
// and their changes, the document class checks and the apply.
#include "TarvelDialogs/PackagesSettingsAS3IlskModel.h"

#include <gtest/gtest.h>

#include "AS3SettingsTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Utility/MasterHandlers.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Library/LibraryFolder.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/PersistentData.h"
#include "minizip/ZipArchive.h"
#include "Publish/PubSwfProperties.h"
#include "TarvelDialogs/AS3SettingsTreeControllers.h"

namespace {

using tarvel::alerts::UI_MessageBox;
using tarvel::model::ConfigConstItem;
using tarvel::model::LibPathItem;
using tarvel::model::PackagesSettingsAS3IlskModel;
using tarvel::model::SourcePathItem;

// Comparing as std::string makes a failed expectation print readable UTF-8 text instead of a
// CString's raw bytes.
std::string U8(const CString& text) { return text.ToUtf8(); }

std::string U8(const std::u16string& text) { return CString(text.c_str()).ToUtf8(); }

// A document with one profile and its movie settings.
struct Settings {
    // The application must stay the first member. Members are built in the order they are declared
    // and destroyed in reverse, so it exists before the document and the properties and outlives
    // both.
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    CSketchDoc doc;
    CPubSwfProperties properties;
    Settings()
    {
        // The profile is added before Init and Load run, so the settings are loaded from a
        // document that already has one.
        doc.AddProfile(CString(u"Default"));
        properties.Init(&doc);
        properties.Load();
    }
};

// Flattens the row list into text with two blanks of indent for each ancestor, so one comparison
// checks the order, the labels and the nesting. A row under a failover row, itself under an RSL
// row, has depth 2 and gets four blanks.
std::vector<std::string> Rows(const PackagesSettingsAS3IlskModel& model)
{
    std::vector<std::string> rows;
    for (const LibPathItem* row : model.m_libPathList) {
        int depth = 0;
        for (const LibPathItem* p = row->mParent; p; p = p->mParent)
            ++depth;
        rows.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + U8(row->mLabel));
    }
    return rows;
}

// ---------------------------------------------------------------------------
// Configuration constants

TEST(AS3ConfigConstants, TextsReadAndWriteBack)
{
    // One round trip: the text to read, the name and value pairs expected as rows, and the text
    // expected when the rows are written back. The written text can differ from the input, as in
    // the fourth case, where the missing last ";" is added.
    struct Case {
        const char16_t* text;
        std::vector<std::pair<std::string, std::string>> rows;
        const char16_t* written;
    } cases[] = {
        {u"CONFIG::abc=\"newValue\";", {{"CONFIG::abc", "newValue"}}, u"CONFIG::abc=\"newValue\";"},
        {u"CONFIG::q=\"say &quot;hi&quot; &amp; go\";", {{"CONFIG::q", "say \"hi\" & go"}},
         u"CONFIG::q=\"say &quot;hi&quot; &amp; go\";"},
        {u"CONFIG::e=\"\";", {{"CONFIG::e", ""}}, u"CONFIG::e=\"\";"},
        {u"a.b::c.d=\"1\"", {{"a.b::c.d", "1"}}, u"a.b::c.d=\"1\";"},
        {u"CONFIG::a=\"1\";CONFIG::b=\"2\";", {{"CONFIG::a", "1"}, {"CONFIG::b", "2"}},
         u"CONFIG::a=\"1\";CONFIG::b=\"2\";"},
        // Reading stops at a blank after ";": what follows is kept as it
        // stands and written after the rows, never dropped.
        {u"CONFIG::a=\"1\"; CONFIG::b=\"2\";", {{"CONFIG::a", "1"}}, u"CONFIG::a=\"1\"; CONFIG::b=\"2\";"},
        {u"junk", {}, u"junk"},
        {u"", {}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(CString(c.text)));
        Settings s;
        PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
        // The text replaces whatever the constructor took from the properties, so the case depends
        // on this string only.
        model.m_configConstStr = c.text;
        model.AddConfigConstEntries();
        model.AddConfigConstEntries();  // a second read starts afresh
        std::vector<std::pair<std::string, std::string>> rows;
        for (const ConfigConstItem* row : model.m_configConstList)
            rows.emplace_back(U8(row->mName), U8(row->mValue));
        EXPECT_EQ(rows, c.rows);
        CString out;
        // Written from the rows plus any unread remainder. For "junk" there are no rows, so the
        // output is the remainder alone.
        model.GetConfigConstData(out);
        EXPECT_EQ(U8(out), U8(CString(c.written)));
    }
}

// A malformed constant gives -1 and leaves the name empty. The cases cover a missing name, a value
// without quotes, an unclosed quote, an empty part on either side of "::", a part starting with a
// digit and a name without "::".
TEST(AS3ConfigConstants, DecodingStopsAtMalformedConstants)
{
    CString name, value;
    for (const char16_t* bad : {u"=\"x\";", u"CONFIG::a=x;", u"CONFIG::a=\"x", u"::a=\"x\";", u"a::=\"x\";",
                                u"CONFIG::1a=\"x\";", u"CONFIGa=\"x\";"}) {
        SCOPED_TRACE(U8(CString(bad)));
        EXPECT_EQ(PackagesSettingsAS3IlskModel::DecodeNameValuePair(CString(bad), name, value, 0), -1);
        EXPECT_TRUE(name.IsEmpty());
    }
    // The result is the index where the next constant starts. N::a="v" fills 0 to 7 and the ";" is
    // at 8, so reading goes on at 9, and a caller can pass that back as the last argument.
    EXPECT_EQ(PackagesSettingsAS3IlskModel::DecodeNameValuePair(CString(u"N::a=\"v\";N::b=\"w\""), name, value, 0), 9);
    EXPECT_EQ(U8(name), "N::a");
    EXPECT_EQ(U8(value), "v");
    CString encoded;
    // Encoding appends to the string it is given, so the two calls build one list. A name without
    // a namespace gets CONFIG, whether it is typed as "x" or as "::y", and the markup characters
    // in the value are escaped.
    PackagesSettingsAS3IlskModel::EncodeNameValuePair(encoded, CString(u"x"), CString(u"<&>"));
    PackagesSettingsAS3IlskModel::EncodeNameValuePair(encoded, CString(u"::y"), CString());
    EXPECT_EQ(U8(encoded), "CONFIG::x=\"&lt;&amp;&gt;\";CONFIG::y=\"\";");
}

TEST(AS3ConfigConstants, RenamesKeepTheOldNameWhenInvalidAndRowsFollowTheSelection)
{
    Settings s;
    PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
    // With no selected row there is nothing to rename, so the call reports false.
    EXPECT_FALSE(model.ModifyConfigConstName(CString(u"abc")));
    // An empty name is replaced by the default CONFIG::CONFIG_CONST, so a new row always has a
    // valid name to start from.
    model.AddConfigConstItem(CString(), CString(u"v"));
    ASSERT_EQ(model.m_configConstList.size(), 1u);
    EXPECT_EQ(U8(model.m_configConstList[0]->mName), "CONFIG::CONFIG_CONST");
    EXPECT_EQ(model.m_selConfigConstItem, nullptr) << "appended with nothing selected";
    // Adding with nothing selected left the selection empty, and the renames below work on the
    // selected row only.
    model.UpdateSelConfigItem(model.m_configConstList[0]);

    // The typed name, the name the row had before, and the name expected afterwards. An invalid
    // entry falls back to the old name, or to the default when the old name is empty, as the two
    // "a b" cases show.
    struct Case {
        const char16_t* typed;
        const char* old;
        const char* after;
    } cases[] = {
        {u"abc", "CONFIG::old", "CONFIG::abc"},   {u"ns::n", "CONFIG::old", "ns::n"},
        {u"::x", "CONFIG::old", "CONFIG::old"},   {u"x::", "CONFIG::old", "CONFIG::old"},
        {u"a b", "CONFIG::old", "CONFIG::old"},   {u"a b", "", "CONFIG::CONFIG_CONST"},
        {u"a.b", "CONFIG::old", "CONFIG::a.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(CString(c.typed)));
        // The old name is set directly on the row, so no case depends on what the one before it
        // left behind.
        model.m_selConfigConstItem->mName = CString::FromUtf8(c.old);
        // The result is true even when the typed name is refused. It tells that a row was
        // selected, not that the new name was taken.
        EXPECT_TRUE(model.ModifyConfigConstName(CString(c.typed)));
        EXPECT_EQ(U8(model.m_selConfigConstItem->mName), c.after);
    }

    // Adding after the selected row selects the new one; deleting selects
    // the row that followed, or the new last.
    model.AddConfigConstItem(CString(), CString(u"second"));
    // Row 0 was selected, so the new row goes in right after it at index 1 and takes the
    // selection.
    EXPECT_EQ(model.m_selConfigConstItem, model.m_configConstList[1]);
    model.UpdateSelConfigItem(model.m_configConstList[0]);
    EXPECT_TRUE(model.DeleteConfigConstItem());
    // With row 0 gone, the row that was at index 1 slides to index 0 and is the selected one. The
    // value "second" below proves it is the right row.
    EXPECT_EQ(model.m_selConfigConstItem, model.m_configConstList[0]);
    EXPECT_EQ(U8(model.m_selConfigConstItem->mValue), "second");
    EXPECT_TRUE(model.DeleteConfigConstItem());
    // The last row has no neighbour to select, so the selection must become null rather than keep
    // pointing at the deleted row. The two calls below then refuse to act.
    EXPECT_EQ(model.m_selConfigConstItem, nullptr);
    EXPECT_FALSE(model.DeleteConfigConstItem());
    EXPECT_FALSE(model.ModifyConfigConstValue(CString(u"x")));

    const ConfigConstItem row(CString(u"CONFIG::n"), CString(u"v"));
    EXPECT_EQ(U8(row.GetLabel(0)), "CONFIG::n");
    EXPECT_EQ(U8(row.GetLabel(1)), "v");
    // Column 0 is the name and column 1 the value; any other column asked for here falls back to
    // the name.
    EXPECT_EQ(U8(row.GetLabel(2)), "CONFIG::n");
}

// ---------------------------------------------------------------------------
// Source path

TEST(AS3SourcePath, RowsAreTrimmedPiecesAndDeletingMovesTheSelection)
{
    Settings s;
    PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
    // Split at ";" this gives " a ", " ", "b" and " ". The two blank pieces make no row, which
    // leaves "a" and "b".
    model.m_sourcePathStr = u" a ; ;b; ";
    model.AddSourcePathEntries();
    ASSERT_EQ(model.m_sourcePathList.size(), 2u);
    EXPECT_EQ(U8(model.m_sourcePathList[0]->mLabel), "a");
    // A source path row has one text, so even an odd column number such as 7 returns the label.
    EXPECT_EQ(U8(model.m_sourcePathList[1]->GetLabel(7)), "b");
    // Unlike a blank piece in the text that is read, a blank row added by hand stays in the list.
    // It is dropped only when the text is written, so the list now has four rows.
    model.AddSourcePathItem(CString(u"   "));
    model.AddSourcePathItem(CString(u" c "));
    CString text;
    model.GetSourcePathData(text);
    EXPECT_EQ(U8(text), "a;b;c") << "a blank row is left out";

    model.UpdateSelectedItem(model.m_sourcePathList[0]);
    // The first row cannot go up and the last cannot go down. Both calls report false and leave
    // the order alone.
    EXPECT_FALSE(model.MoveUpSelection());
    model.UpdateSelectedItem(model.m_sourcePathList[3]);
    EXPECT_FALSE(model.MoveDownSelection());
    EXPECT_TRUE(model.MoveUpSelection());
    // The row object itself moved from index 3 to index 2 and is still selected; the blank row is
    // now last.
    EXPECT_EQ(model.m_sourcePathList[2], model.m_selSourcePathItem);

    model.UpdateSelectedItem(model.m_sourcePathList[1]);
    EXPECT_TRUE(model.DeleteSourcePathItem());  // b; then "c", "   " remain after a
    model.UpdateSelectedItem(model.m_sourcePathList.back());
    EXPECT_TRUE(model.DeleteSourcePathItem());
    // The deleted row was the last, so there is no following row and the selection steps back to
    // "c".
    EXPECT_EQ(model.m_selSourcePathItem, model.m_sourcePathList.back()) << "the new last row";
    while (!model.m_sourcePathList.empty()) {
        // The row to delete is chosen afresh on each pass, so the loop does not rely on where the
        // delete before it left the selection.
        model.UpdateSelectedItem(model.m_sourcePathList.front());
        EXPECT_TRUE(model.DeleteSourcePathItem());
    }
    EXPECT_EQ(model.m_selSourcePathItem, nullptr);
    EXPECT_FALSE(model.ModifySourcePathItem(CString(u"x")));
}

// ---------------------------------------------------------------------------
// Library path

TEST(AS3LibraryPath, LabelsNameTheFileAndItsFolder)
{
    // A file shows its name and then its folder, with "." when the path has no folder part. An
    // entry marked as a folder shows its path unchanged, including the closing slash.
    struct Case {
        const char16_t* path;
        bool folder;
        const char* label;
    } cases[] = {{u"/p/q/lib.swc", false, "lib.swc - /p/q"}, {u"lib.swc", false, "lib.swc - ."},
                 {u"/p/libs/", true, "/p/libs/"}};
    for (const Case& c : cases) {
        LibraryPathInfo entry{CString(c.path)};
        entry.isFolder = c.folder;
        EXPECT_EQ(U8(PackagesSettingsAS3IlskModel::FormatLabel(&entry)), c.label);
    }
}


TEST(AS3LibraryPath, EveryKindOfEntryShowsItsRows)
{
    // Registers a library definition for this path with two URL pairs and the feature name "tlf".
    // The feature row expected below comes from here, while the URL rows come from the entry
    // itself.
    as3settingstest::KnownLibrary known(
        u"/known/textLayout.swc",
        {{u"http://cdn.example.com/tl.swz", u"http://cdn.example.com/crossdomain.xml"}, {u"tl.swz", u""}}, u"tlf");
    Settings s;
    PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
    model.AddEntry(CString(u"/libs/merged.swc"));
    LibraryPathInfo* rsl = new LibraryPathInfo(CString(u"/known/textLayout.swc"));
    rsl->linkType = 2;
    rsl->usesDefaultLinkage = true;
    rsl->AddURLs(u"first.swz", u"");
    rsl->AddURLs(u"", u"policy.xml");
    LibraryPathInfo* last = model.m_libPathInfo;
    // The entry is linked in by hand, so both directions have to be set. The model has no rows for
    // it until AddLibPathEntries runs.
    last->next = rsl;
    rsl->prev = last;
    // AddEntry returns the index of the new entry's top row. merged.swc has rows 0 to 3, so this
    // one starts at 4; it takes two rows, a label and an error, so the next starts at 6 and the
    // one after at 8. The entry linked by hand has no rows yet and does not count.
    EXPECT_EQ(model.AddEntry(CString(u"/missing/ext.xve")), 4);
    EXPECT_EQ(model.AddEntry(CString(u" /libs/folder ")), 6);
    EXPECT_EQ(model.AddEntry(CString(u"/libs/readme.txt/")), 8) << "a path of any other kind is a folder";
    // Rebuilds the rows from the entry list, which brings in the entry linked by hand and shifts
    // the later rows. ext.xve moves from row 4 to row 11, so the indexes below hold only after
    // this call.
    model.AddLibPathEntries();
    EXPECT_EQ(Rows(model), (std::vector<std::string>{
                               "merged.swc - /libs",
                               "  Link Type: Merged into code",
                               "  RSL URL: (n/a)",
                               "  Policy File URL: (n/a)",
                               "textLayout.swc - /known",
                               "  Feature: tlf",
                               "  Link Type: Uses default (Runtime shared library)",
                               "  RSL URL: first.swz",
                               "  Policy File URL: (None)",
                               "    Failover RSL URL: (None)",
                               "    Policy File URL: policy.xml",
                               "ext.xve - /missing",
                               "  Invalid Native Extension (XVE) file.",
                               "/libs/folder",
                               "  Link Type: Merged into code",
                               "/libs/readme.txt/",
                               "  Link Type: Merged into code",
                           }));
    EXPECT_EQ(model.m_libPathList[11]->mType, tarvel::model::kAS3ItemXVE);
    EXPECT_EQ(model.m_libPathList[12]->mType, tarvel::model::kAS3ItemError);
    EXPECT_EQ(model.m_libPathList[9]->mType, tarvel::model::kAS3ItemFailoverRSLURL);
    // The second URL pair hangs under the first RSL row, not under the entry. That is why its
    // policy row is indented as deep as the failover row itself.
    EXPECT_EQ(model.m_libPathList[9]->mParent, model.m_libPathList[7]) << "under the first RSL row";
    EXPECT_EQ(model.m_libPathInfo->next->next->linkType, 1) << "a native extension is external";

    // An RSL without URLs shows the None texts.
    LibraryPathInfo bare(CString(u"/b.swc"));
    bare.linkType = 2;
    CStringZ url, policy;
    // Index 0 succeeds even without URLs, so an RSL has its first pair of rows. Index 1 fails,
    // which tells a caller that there are no further pairs.
    EXPECT_TRUE(PackagesSettingsAS3IlskModel::FormatRSLAndPolicyURL(&bare, 0, url, policy));
    EXPECT_EQ(U8(url), "RSL URL: (None)");
    EXPECT_FALSE(PackagesSettingsAS3IlskModel::FormatRSLAndPolicyURL(&bare, 1, url, policy));
    EXPECT_EQ(Settings().doc.GetPersistentData(), nullptr) << "listing records nothing in a document";
}

TEST(AS3LibraryPath, RenamingFollowsTheApplicationsDefinitions)
{
    as3settingstest::KnownLibrary known(
        u"/known/textLayout.swc",
        {{u"http://cdn.example.com/tl.swz", u"http://cdn.example.com/crossdomain.xml"}, {u"tl.swz", u""}}, u"tlf");
    Settings s;
    PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
    model.m_defaultLibraryLinkage = 0;  // the default link type is then a runtime shared library
    model.AddEntry(CString(u"/libs/own.swc"));
    LibraryPathInfo* entry = model.m_libPathInfo;
    // A URL of its own is set first, so the checks below show that the rename replaces the URLs
    // rather than adding to them.
    entry->AddURLs(u"custom.swz", u"");
    model.UpdateSelLibPathItem(model.m_libPathList[0]);
    // The trailing blank does not stop the path from matching the known library, although the
    // label keeps it.
    EXPECT_TRUE(model.SetEntry(0, CString(u"/known/textLayout.swc ")));
    EXPECT_TRUE(entry->usesDefaultLinkage);
    EXPECT_EQ(entry->linkType, 2);
    // The two URLs are those of the definition; custom.swz is gone.
    ASSERT_EQ(entry->GetURLsCount(), 2);
    EXPECT_EQ(U8(entry->rslURLs[0]), "http://cdn.example.com/tl.swz");
    EXPECT_EQ(U8(entry->policyFileURLs[0]), "http://cdn.example.com/crossdomain.xml");
    EXPECT_EQ(U8(model.m_selLibPathItem->mLabel), "/known/textLayout.swc ") << "the row shows the path as typed";

    // Leaving the known path must also drop what came with it. The default linkage is switched
    // off, the URLs are cleared and link type 2 falls to 1, or the new file would keep another
    // library's URLs.
    EXPECT_TRUE(model.SetEntry(0, CString(u"/libs/other.swc")));
    EXPECT_FALSE(entry->usesDefaultLinkage);
    EXPECT_EQ(entry->linkType, 1) << "no longer a runtime shared library";
    EXPECT_EQ(entry->GetURLsCount(), 0);

    EXPECT_TRUE(model.SetEntry(0, CString(u"/libs/folder")));
    // A path without a file extension makes the entry a folder. The link type stays 1 from the
    // step before, so the rebuilt row reads External.
    EXPECT_TRUE(entry->isFolder);
    model.AddLibPathEntries();
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"/libs/folder", "  Link Type: External"}));
    // Row 0 still exists, yet the change is refused, because SetEntry needs a selected row.
    model.m_selLibPathItem = nullptr;
    EXPECT_FALSE(model.SetEntry(0, CString(u"x.swc")));
}

TEST(AS3LibraryPath, EntriesMoveAndGoWithAllTheirRows)
{
    Settings s;
    PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
    model.AddEntry(CString(u"/a"));
    model.AddEntry(CString(u"/b.swc"));
    model.AddEntry(CString(u"/c"));
    // Returns the labels of the top rows and, as a last element, the paths in the order of the
    // linked list. One comparison thus shows that the rows and the entries moved together.
    auto tops = [&] {
        std::vector<std::string> names;
        for (const LibPathItem* row : model.m_libPathList)
            if (!row->mParent)
                names.push_back(U8(row->mLabel));
        std::string order;
        for (LibraryPathInfo* e = model.m_libPathInfo; e; e = e->next)
            order += U8(e->swcPath) + " ";
        names.push_back(order);
        return names;
    };
    model.UpdateSelLibPathItem(model.m_libPathList[0]);
    // The entry is already first, so the call changes nothing.
    model.MoveUpEntry();
    EXPECT_EQ(tops(), (std::vector<std::string>{"/a", "b.swc - ", "/c", "/a /b.swc /c "}));
    model.MoveDownEntry();
    EXPECT_EQ(tops(), (std::vector<std::string>{"b.swc - ", "/a", "/c", "/b.swc /a /c "}));
    EXPECT_EQ(U8(model.m_selLibPathItem->mLabel), "/a") << "the moved entry stays selected";
    model.MoveDownEntry();
    // The first of these two moves puts /a last and the second finds it there, so it has no
    // effect.
    model.MoveDownEntry();
    EXPECT_EQ(tops(), (std::vector<std::string>{"b.swc - ", "/c", "/a", "/b.swc /c /a "}));
    model.UpdateSelLibPathItem(model.m_libPathList[0]);
    // For the entry at the top the move up does nothing and the move down swaps it with /c.
    model.MoveUpEntry();
    model.MoveDownEntry();
    EXPECT_EQ(tops(), (std::vector<std::string>{"/c", "b.swc - ", "/a", "/c /b.swc /a "}));
    // Each folder has two rows and b.swc has four: /c is at 0 and 1, b.swc at 2 to 5, and /a at 6
    // and 7. The row numbers deleted below come from this layout.
    ASSERT_EQ(model.m_libPathList.size(), 8u) << "every row moved with its entry";

    // Deleting the last entry selects the entry before it; the only one
    // leaves nothing.
    model.DeleteEntry(6);
    EXPECT_EQ(model.m_selLibPathItem, model.m_libPathList[2]);
    model.DeleteEntry(2);
    EXPECT_EQ(model.m_selLibPathItem, model.m_libPathList[0]);
    model.DeleteEntry(0);
    EXPECT_TRUE(model.m_libPathList.empty());
    EXPECT_EQ(model.m_selLibPathItem, nullptr);
    EXPECT_EQ(model.m_libPathInfo, nullptr);
    // Deleting from an empty list must be harmless, as must the null item passed below.
    model.DeleteEntry(0);
    std::vector<LibPathItem*> out;
    EXPECT_FALSE(model.DumpItemAndChildren(nullptr, out));
}

namespace fs = std::filesystem;

// The scratch folder is under KESTO_TEST_ROOT when that is set, otherwise under the test
// framework's temporary folder. The string from TempDir lives until the full expression ends, so
// the path has copied its text by then.
fs::path Scratch()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return fs::path(root ? root : ::testing::TempDir().c_str()) / "as3settings";
}

// A native extension package with a descriptor of the id and platforms.
CString MakePackage(const fs::path& path, const std::string& id)
{
    const fs::path content = path.string() + ".content";
    fs::create_directories(content / "META-INF" / "XVE");
    // The stream is a temporary and closes at the end of the statement. The file is therefore
    // complete on disk before it is packed; a named stream would still be open at that point.
    std::ofstream(content / "library.swf", std::ios::binary) << "FWS";
    std::ofstream(content / "META-INF" / "XVE" / "extension.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><extension><id>" << id
        << "</id><platforms><platform name=\"iPhone-ARM\"/><platform name=\"Android-ARM\"/></platforms></extension>";
    std::vector<revozodod::filesupport::File> files;
    files.emplace_back(CString::FromUtf8((content / "library.swf").string()).Str());
    files.emplace_back(CString::FromUtf8((content / "META-INF" / "XVE" / "extension.xml").string()).Str());
    // Both file names start with this folder, which is passed to Zip as their base.
    const revozodod::filesupport::Dir base(CString::FromUtf8(content.string()).Str());
    EXPECT_TRUE(CZipArchive::Zip(files, revozodod::filesupport::File(CString::FromUtf8(path.string()).Str()), &base));
    return CString::FromUtf8(path.string());
}

// A document that has recorded nothing can have no persistent data at all, so the pointer is
// checked before the item is looked up.
bool HasItem(const CSketchDoc& doc, const char16_t* name)
{
    return doc.GetPersistentData() && doc.GetPersistentData()->GetDataItem(CString(name));
}

TEST(AS3LibraryPath, NativeExtensionsShowTheirIdAndReachTheDocumentOnlyOnOK)
{
    fs::create_directories(Scratch());
    const CString vibrate = MakePackage(Scratch() / "Vibrate.xve", "com.example.vibrate");
    const CString camera = MakePackage(Scratch() / "Camera.xve", "com.example.camera");
    Settings s;
    {
        // The model goes out of scope without ValidateAndApply, which is what Cancel amounts to.
        // The checks inside and after the block show that neither listing nor destroying it writes
        // to the document.
        PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
        model.AddEntry(vibrate);
        // AddEntry builds the rows at once, so no AddLibPathEntries call is needed. The platforms
        // of the descriptor are joined with ";" in their own order.
        EXPECT_EQ(Rows(model), (std::vector<std::string>{"Vibrate.xve - " + U8(vibrate.Left(vibrate.ReverseFind(u'/'))),
                                                         "  Extension ID: com.example.vibrate",
                                                         "  Supported Target: iPhone-ARM;Android-ARM"}));
        EXPECT_EQ(model.m_libPathList[1]->mType, tarvel::model::kAS3ItemExtensionID);
        EXPECT_EQ(model.m_libPathList[2]->mType, tarvel::model::kAS3ItemSupportedTarget);
        EXPECT_FALSE(HasItem(s.doc, u"xve.id.Vibrate.xve")) << "listing records nothing";
    }
    EXPECT_FALSE(HasItem(s.doc, u"xve.id.Vibrate.xve")) << "Cancel records nothing";

    PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
    model.AddEntry(vibrate);
    model.AddEntry(camera);
    EXPECT_TRUE(model.ValidateAndApply());
    // The item is named after the package's file name, not after the extension id inside it.
    EXPECT_TRUE(HasItem(s.doc, u"xve.id.Vibrate.xve"));
    EXPECT_TRUE(HasItem(s.doc, u"xve.id.Camera.xve"));

    // Taking a package off the list or renaming it away reaches the
    // document with the next OK only.
    PackagesSettingsAS3IlskModel again(&s.properties, &s.doc);
    // A new model has the entries from the properties but no rows yet. They must be listed before
    // an entry can be deleted or selected by its row.
    again.AddLibPathEntries();
    again.DeleteEntry(0);
    // Deleting Vibrate moved Camera up, so row 0 is now Camera and the rename below applies to it.
    again.UpdateSelLibPathItem(again.m_libPathList[0]);
    EXPECT_TRUE(again.SetEntry(0, CString(u"/libs/plain.swc")));
    EXPECT_TRUE(HasItem(s.doc, u"xve.id.Vibrate.xve"));
    EXPECT_TRUE(HasItem(s.doc, u"xve.id.Camera.xve"));
    EXPECT_TRUE(again.ValidateAndApply());
    EXPECT_FALSE(HasItem(s.doc, u"xve.id.Vibrate.xve"));
    EXPECT_FALSE(HasItem(s.doc, u"xve.id.Camera.xve"));
}

TEST(AS3LibraryPath, RowIconsFollowTheRowKind)
{
    tarvel::dialogs::SourcePathTreeController source(nullptr);
    // Both a null item and a row of the wrong class, tried further down, give no icon instead of
    // being read as a library row.
    EXPECT_EQ(source.GetPngForTreeItem(nullptr, 0), nullptr) << "no icon name, no icon";
    EXPECT_STREQ(tarvel::model::GetImageName(tarvel::model::kAS3ItemSWC), "SwcFile");
    EXPECT_STREQ(tarvel::model::GetImageName(tarvel::model::kAS3ItemFailoverRSLURL), "WebAlert");
    // An unknown kind gives an empty string, not null, so the result can be used as text without a
    // check.
    EXPECT_STREQ(tarvel::model::GetImageName(99), "");
    tarvel::dialogs::LibPathTreeController library(nullptr, nullptr);
    SourcePathItem notALibraryRow;
    EXPECT_EQ(library.GetPngForTreeItem(&notALibraryRow, 0), nullptr);
}

// ---------------------------------------------------------------------------
// Document class and the apply

TEST(AS3DocumentClass, NamesAreCheckedAgainstTheLibraryAndTheIdentifierRule)
{
    Settings s;
    CLibraryFolder* folder = s.doc.MakeLibraryFolder(CString(u"Hero folder"));
    ASSERT_NE(folder, nullptr);
    // This class name is now taken in the library, which makes "game.Hero" a duplicate in the
    // cases below.
    folder->GetLinkageProps()->SetClassname(CString(u"game.Hero"));
    // The name, whether it passes, and the beginning of the alert expected. An empty message means
    // no alert may appear; an empty name is valid, since a document class is optional.
    struct Case {
        const char16_t* name;
        bool valid;
        const char* message;
    } cases[] = {
        {u"", true, ""},
        {u"com.acme.Main", true, ""},
        {u"game.Hero", false, "You must specify a unique class name"},
        {u"a b", false, "Class names must be valid identifiers"},
        {u"1a", false, "Class names must be valid identifiers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(CString(c.name)));
        as3settingstest::RecordingAlerts alerts;
        PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
        model.m_documentClass = c.name;
        EXPECT_EQ(model.ValidateClassIdentifier(), c.valid);
        if (*c.message) {
            ASSERT_EQ(alerts.texts.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and the rest of the alert text may vary.
            EXPECT_EQ(alerts.texts[0].rfind(c.message, 0), 0u) << alerts.texts[0];
        } else {
            EXPECT_TRUE(alerts.texts.empty());
        }
    }
    // Without a document there is no library to check against, so validation fails even though the
    // properties are there.
    PackagesSettingsAS3IlskModel noDocument(&s.properties, nullptr);
    EXPECT_FALSE(noDocument.ValidateClassIdentifier());
}

TEST(AS3DocumentClass, TheApplyWritesEverySettingOnlyOnOK)
{
    Settings s;
    // These stored values differ from the ones in the properties, so a write to the profile can be
    // told apart from a write to the properties.
    s.doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString(u"saved/path"));
    s.doc.WritePublishProfileString(u"Vector", u"DocumentClass", CString(u"Before"));
    s.properties.as3Flags = 0x1F07;
    s.properties.as3ExportFrame = 3;
    s.properties.useAS3Namespace = false;
    s.properties.as3PackagePaths = u" src ;lib";
    s.properties.as3ConfigConst = u"CONFIG::a=\"1\";";
    s.properties.documentClass = u"Main";
    // The properties take ownership of their list before it is replaced with one created here.
    s.properties.OwnLibraryPaths();
    s.properties.libraryPaths = LibraryPathInfo::CreateListFromPathString(CString(u"/l/a.swc"), 0, false, nullptr);

    {
        // Cancel: nothing reaches the properties or the document, and the
        // class look-up's source path switch is undone unmodified.
        PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
        // Dialect 1 goes with useAS3Namespace being false. The apply further down sets dialect 0
        // and expects the flag to become true.
        EXPECT_EQ(model.m_dialect, 1);
        EXPECT_TRUE(model.m_strictMode && model.m_warningsMode && model.m_autoDeclare);
        model.AddSourcePathEntries();
        model.AddLibPathEntries();
        model.m_documentClass = u"Changed";
        as3settingstest::RecordingAlerts alerts;
        EXPECT_TRUE(model.ValidateClassIdentifier());
        CString location;
        bool inSWC = false;
        // The flag is cleared just before the look-up, since the writes above may have set it. The
        // later check then speaks of the look-up alone.
        s.doc.SetModifiedFlag(false, false);
        // The result is true although no definition is found. The alert is what tells the user, so
        // the return value must not be read as "found".
        EXPECT_TRUE(model.FindClassDefinition(model.m_documentClass, location, inSWC, true));
        ASSERT_EQ(alerts.texts.size(), 1u) << "the check button tells what it found";
        EXPECT_EQ(alerts.texts[0].rfind("A definition for the document class could not be found", 0), 0u);
        EXPECT_EQ(U8(s.doc.GetPublishProfileString(u"Vector", u"AS3 Package Paths", u"")), "saved/path");
        EXPECT_FALSE(s.doc.IsModified()) << "the look-up marks nothing modified";
        EXPECT_EQ(U8(s.doc.GetPublishProfileString(u"Vector", u"DocumentClass", u"")), "Before")
            << "the class name waits for OK";
    }
    EXPECT_EQ(U8(s.properties.documentClass), "Main");
    EXPECT_EQ(s.properties.as3Flags, 0x1F07);
    EXPECT_EQ(U8(s.properties.libraryPaths->swcPath), "/l/a.swc");

    PackagesSettingsAS3IlskModel model(&s.properties, &s.doc);
    model.AddSourcePathEntries();
    model.AddConfigConstEntries();
    model.AddConfigConstItem(CString(), CString(u"x&y"));
    model.m_documentClass = u"com.acme.Main";
    // Frame 0 is out of range and is written as 1, as the check after the apply shows.
    model.m_exportFrame = 0;
    model.m_dialect = 0;
    model.AddEntry(CString(u"/l/b.swc"));
    // The look-up warning is answered with Cancel: the apply goes on.
    alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonCancel));
    EXPECT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(U8(model.m_lastWarnedClass), "com.acme.Main");
    // 0x1F07 becomes 0x1006: the bits of 0x0F01 are cleared and 0x1000, 0x4 and 0x2 remain.
    EXPECT_EQ(s.properties.as3Flags, 0x1006) << "only the three option bits survive";
    EXPECT_EQ(s.properties.as3ExportFrame, 1);
    EXPECT_TRUE(s.properties.useAS3Namespace);
    EXPECT_EQ(U8(s.properties.as3PackagePaths), "src;lib");
    // The constant added without a name is written under the default name, and its "&" is escaped.
    EXPECT_EQ(U8(s.properties.as3ConfigConst), "CONFIG::a=\"1\";CONFIG::CONFIG_CONST=\"x&amp;y\";");
    EXPECT_EQ(U8(s.properties.documentClass), "com.acme.Main");
    EXPECT_TRUE(s.properties.ownsLibraryPaths);
    // The list is handed over, not copied: both sides hold the same pointer and the model gives up
    // its ownership, so the list is not freed twice.
    ASSERT_EQ(s.properties.libraryPaths, model.m_libPathInfo);
    EXPECT_FALSE(model.m_ownsLibPathInfo);
    EXPECT_EQ(U8(s.properties.libraryPaths->next->swcPath), "/l/b.swc");
    EXPECT_EQ(U8(s.doc.GetPublishProfileString(u"Vector", u"DocumentClass", u"")), "com.acme.Main");
    // The new source path went to the properties only. The profile string is back at its old value
    // after the look-up borrowed it.
    EXPECT_EQ(U8(s.doc.GetPublishProfileString(u"Vector", u"AS3 Package Paths", u"")), "saved/path");

    // The same class again warns no more.
    EXPECT_TRUE(model.ValidateAndApply());
    // The count is still 1, because the model remembers the class it last warned about.
    EXPECT_EQ(boxes.seen.size(), 1u);
    // A rejected name writes nothing and tells the dialog.
    model.m_documentClass = u"not valid";
    EXPECT_FALSE(model.ValidateAndApply());
    EXPECT_TRUE(model.m_classNameRejected);
    // The name is checked before anything is written, so the properties keep the class from the
    // last successful apply.
    EXPECT_EQ(U8(s.properties.documentClass), "com.acme.Main");
}

} // namespace
