// The formats section: stored and default output names and how they become
// complete paths for a document (saved, a document folder, never saved),
// the folder checks before writing, saving with extensions, the user's
// defaults, copies and the variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>

#include "Preferences/KSPreferences.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/tests/SectionTestSupport.h"

namespace {

using kestoprocore::KSPreferences;
using F = CPubFormatsProperties;
// Runs the formats section against a document's publish profile and compares the names, flags and
// paths that come out. Keys are written to the profile first, then Init ties a section to the
// document, Load reads the keys and BuildCompleteFileNames turns the names into full paths; Save
// goes the other way. A section holds its own names and flags, so a changed key shows only after
// another Load, and the tests mostly use a new section for that. Some tests also write the user's
// preferences or real folders on disk.
constexpr const char16_t* kSection = u"PublishFormatProperties";

// Adds two helpers to the shared section fixture: StoreName prepares the profile and Complete
// takes a section through its loading steps. StoreName has to come first, because Complete reads
// the profile as it is at that moment.
class FormatsTest : public publishtests::SectionFixture {
protected:
    // A formats section of the document, loaded and completed.
    void Complete(F& formats, const char16_t* htmlExtension = nullptr)
    {
        formats.Init(&doc);
        // A null pointer leaves the section's own extension alone, while an empty string is a real
        // setting that gives a page name without an extension. It has to be set before the names
        // are completed, since the default page name is built from it.
        if (htmlExtension)
            formats.htmlExtension = CString(htmlExtension);
        formats.Load();
        formats.BuildCompleteFileNames();
    }
    // Stores a name of an output, its default name off.
    void StoreName(const char16_t* output, const char16_t* name)
    {
        // Both the section's flag and the output's own flag are turned off, because a stored name
        // is ignored while the defaults apply. For the output "kesto" the keys are
        // "kestoDefaultName" and "kestoFileName".
        doc.WritePublishProfileInt(kSection, u"defaultNames", 0);
        doc.WritePublishProfileInt(kSection, (std::u16string(output) + u"DefaultName").c_str(), 0);
        doc.WritePublishProfileString(kSection, (std::u16string(output) + u"FileName").c_str(), CString(name));
    }
};

TEST_F(FormatsTest, StoredNamesResolveAgainstTheDocumentsFolder)
{
    doc.SetPathName(u"/w/a/m.ksa", false);
    struct Case {
        const char16_t* stored;
        const char16_t* complete;
    };
    // Leading dots are resolved against /w/a/: one "../" gives /w/, two reach the root, and a
    // third has nowhere to go, so the name becomes empty. Dots further inside, as in
    // "sub/../m.swf", stay as written. The "?" is dropped from the name.
    const Case cases[] = {
        {u"../out/m.swf", u"/w/out/m.swf"}, {u"./m.swf", u"/w/a/m.swf"},   {u"/x/m.swf", u"/x/m.swf"},
        {u"sub/m.swf", u"/w/a/sub/m.swf"},  {u"../../../m.swf", u""},    {u"../../m.swf", u"/m.swf"},      {u"sub/../m.swf", u"/w/a/sub/../m.swf"},
        {u"m?.swf", u"/w/a/m.swf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.stored).ToUtf8());
        StoreName(u"kesto", c.stored);
        F formats;
        Complete(formats);
        EXPECT_EQ(formats.fileName[F::kSwf], CString(c.complete));
    }
    // A classic colon path is converted first (names read from a profile
    // never hold a colon; the live stage completes its own names).
    CString colon(u"Disk:out:m.swf");
    // The name is passed in and rewritten in place. Without a leading colon the first part becomes
    // a folder at the root, so "Disk:out:m.swf" gives /Disk/out/m.swf; with one, the name is
    // relative to the folder given.
    F::BuildOneCompleteFileName(CString(u"/w/a/m.ksa"), CString(u"/w/a/"), colon, false);
    EXPECT_EQ(colon, CString(u"/Disk/out/m.swf"));
    CString relativeColon(u":out:m.swf");
    F::BuildOneCompleteFileName(CString(u"/w/a/m.ksa"), CString(u"/w/a/"), relativeColon, false);
    EXPECT_EQ(relativeColon, CString(u"/w/a/out/m.swf"));
}

TEST_F(FormatsTest, DefaultNamesTakeTheTitleWithoutItsLastExtension)
{
    doc.SetPathName(u"/w/a/Movie.final.ksa", false);
    // The default name flags are not touched here, so this stored name must have no effect on the
    // result.
    doc.WritePublishProfileString(kSection, u"kestoFileName", CString(u"ignored.swf"));
    F formats;
    Complete(formats);
    EXPECT_EQ(formats.fileName[F::kSwf], CString(u"/w/a/Movie.final.swf"));
    EXPECT_EQ(formats.fileName[F::kHtml], CString(u"/w/a/Movie.final.html"));
    EXPECT_EQ(formats.fileName[F::kProjectorWin], CString(u"/w/a/Movie.final.exe"));
    EXPECT_EQ(formats.fileName[F::kProjectorMac], CString(u"/w/a/Movie.final.app"));
    EXPECT_EQ(formats.fileName[F::kGif], CString(u"/w/a/Movie.final.gif"));
    EXPECT_EQ(formats.fileName[F::kJpeg], CString(u"/w/a/Movie.final.jpg"));
    EXPECT_EQ(formats.fileName[F::kPng], CString(u"/w/a/Movie.final.png"));
    EXPECT_EQ(formats.fileName[F::kRnwk], CString(u"/w/a/Movie.final.smil"));
    EXPECT_EQ(formats.fileName[F::kSwc], CString(u"/w/a/Movie.final.swc"));

    struct Case {
        const char16_t* path;
        const char16_t* htmlExtension;
        const char16_t* swf;
        const char16_t* html;
    };
    // A dot at the start of a title does not begin an extension, so ".hidden" stays whole and gets
    // ".swf" added. The page extension works with or without its dot: "htm" gives "Movie.htm". An
    // empty one adds no dot either, leaving "Movie".
    for (const Case& c : {Case{u"/w/a/.hidden", u".html", u"/w/a/.hidden.swf", u"/w/a/.hidden.html"},
                          Case{u"/w/a/Movie.ksa", u"htm", u"/w/a/Movie.swf", u"/w/a/Movie.htm"},
                          Case{u"/w/a/Movie.ksa", u"", u"/w/a/Movie.swf", u"/w/a/Movie"}}) {
        SCOPED_TRACE(CString(c.path).ToUtf8() + " " + CString(c.htmlExtension).ToUtf8());
        doc.SetPathName(c.path, false);
        F named;
        Complete(named, c.htmlExtension);
        EXPECT_EQ(named.fileName[F::kSwf], CString(c.swf));
        EXPECT_EQ(named.fileName[F::kHtml], CString(c.html));
    }
}

TEST_F(FormatsTest, ADocumentFolderPutsNamesBesideItAndAnUnsavedDocumentInTheTemporaryFolder)
{
    doc.SetPathName(u"/u/W/Movie/Movie.xks", false);
    // With this flag the folder /u/W/Movie/ stands for the document itself, so outputs go to its
    // parent /u/W/ and not next to Movie.xks.
    doc.SetOpenedAsXKSFolder(true);
    F formats;
    Complete(formats);
    EXPECT_EQ(formats.fileName[F::kSwf], CString(u"/u/W/Movie.swf"));
    StoreName(u"kesto", u"out/m.swf");
    F stored;
    Complete(stored);
    EXPECT_EQ(stored.fileName[F::kSwf], CString(u"/u/W/out/m.swf"));
    StoreName(u"kesto", u"./m.swf");
    F relative;
    Complete(relative);
    EXPECT_EQ(relative.fileName[F::kSwf], CString(u"/u/W/m.swf")) << "as the name without its current folder";
    CString documentPath, folder;
    // Fills both output arguments: the document's path, here the document folder with a closing
    // slash, and the folder against which names are resolved.
    F::GetDocumentFolder(doc, documentPath, folder);
    EXPECT_EQ(documentPath, CString(u"/u/W/Movie/"));
    EXPECT_EQ(folder, CString(u"/u/W/"));

    // This document has a title but no path, so the title supplies the file name and the temporary
    // folder supplies the place.
    CSketchDoc unsaved;
    unsaved.AddProfile(CString(u"Default"));
    unsaved.SetTitle(CString(u"Untitled-1"));
    std::string temporary = std::filesystem::temp_directory_path().string();
    // The system may return the temporary folder with or without a closing slash, while the folder
    // compared below ends with one.
    if (temporary.back() != '/')
        temporary += '/';
    F::GetDocumentFolder(unsaved, documentPath, folder);
    EXPECT_EQ(folder, CString::FromUtf8(temporary));
    EXPECT_EQ(documentPath, CString::FromUtf8(temporary + "Untitled-1"));
    // The steps are written out because Complete would tie the section to the fixture's document
    // instead of the unsaved one.
    F fresh;
    fresh.Init(&unsaved);
    fresh.Load();
    fresh.BuildCompleteFileNames();
    EXPECT_EQ(fresh.fileName[F::kSwf], CString::FromUtf8(temporary + "Untitled-1.swf"));
}

TEST_F(FormatsTest, AnEmptyComponentNameFollowsTheMovieName)
{
    doc.SetPathName(u"/w/a/m.ksa", false);
    StoreName(u"kesto", u"swfs/myswf.swf");
    doc.WritePublishProfileInt(kSection, u"swcDefaultName", 0);
    F formats;
    formats.Init(&doc);
    formats.Load();
    // Load derives the name by replacing every "swf" in the movie's name, in the folder and the
    // file as well as the extension: "swfs/myswf.swf" becomes "swcs/myswc.swc". A stored component
    // name, as below, is taken unchanged.
    EXPECT_EQ(formats.fileName[F::kSwc], CString(u"swcs/myswc.swc"));
    doc.WritePublishProfileString(kSection, u"swcFileName", CString(u"own.swc"));
    F own;
    own.Init(&doc);
    own.Load();
    EXPECT_EQ(own.fileName[F::kSwc], CString(u"own.swc"));
}

TEST_F(FormatsTest, TheRnwkEntryIsNeverEnabledByAProfileNorChecked)
{
    doc.WritePublishProfileInt(kSection, u"rnwk", 1);
    doc.WritePublishProfileInt(kSection, u"gif", 1);
    F formats;
    formats.Init(&doc);
    formats.Load();
    // The stored 1 is ignored for rnwk but obeyed for gif. The movie is enabled although no key
    // was stored for it.
    EXPECT_FALSE(formats.enabled[F::kRnwk]);
    EXPECT_TRUE(formats.enabled[F::kGif]);
    EXPECT_TRUE(formats.enabled[F::kSwf]);
    formats.enabled[F::kRnwk] = true;
    // The copy was never given a document by Init, so its document pointer can only come from the
    // assignment. Its rnwk flag stays false although the source was just set to true.
    F copy;
    copy = formats;
    EXPECT_FALSE(copy.enabled[F::kRnwk]) << "a copy keeps its own rnwk flag";
    EXPECT_TRUE(copy.enabled[F::kGif]);
    EXPECT_EQ(copy.document, &doc);
    // Save and the variables carry it.
    formats.Save();
    EXPECT_EQ(Stored(kSection, u"rnwk"), CString(u"1"));

    // KESTO_TEST_ROOT must be set in the environment, because a path cannot be built from a null
    // pointer.
    const std::filesystem::path root(std::getenv("KESTO_TEST_ROOT"));
    std::filesystem::create_directories(root / "there");
    const CString there = CString::FromUtf8((root / "there").string()) + u"/";
    const CString missing = CString::FromUtf8((root / "missing").string()) + u"/";
    for (CString& name : formats.fileName)
        name = there + u"out";
    // Two outputs now point to a folder that does not exist. The png output is disabled and rnwk
    // is skipped even though its flag is true, so neither counts; the enabled gif output further
    // down does. Only folders matter, as no output file is ever created here.
    formats.fileName[F::kRnwk] = missing + u"m.smil";
    formats.fileName[F::kPng] = missing + u"m.png";
    EXPECT_FALSE(formats.InvalidFilePathExists()) << "only disabled outputs and the rnwk entry are missing";
    formats.fileName[F::kGif] = missing + u"m.gif";
    EXPECT_TRUE(formats.InvalidFilePathExists());
    EXPECT_TRUE(F::ValidFilePath(there + u"m.swf"));
    EXPECT_FALSE(F::ValidFilePath(missing + u"m.swf"));
    EXPECT_FALSE(F::ValidFilePath(CString())) << "an empty name has no folder";
}

TEST_F(FormatsTest, SaveCompletesTheMoviePageAndComponentWithTheirExtensions)
{
    F formats;
    formats.Init(&doc);
    formats.Load();
    // All default name flags are turned off so that the names set by hand below are the ones Save
    // works on.
    formats.defaultNames = false;
    for (bool& flag : formats.defaultName)
        flag = false;
    // Save trims the movie and page names and adds a missing extension, so " movie" becomes
    // "movie.swf" and "page " becomes "page.htm". "lib.SWC" gets nothing added, because the
    // extension is recognised in either case.
    formats.fileName[F::kSwf] = CString(u" movie");
    formats.fileName[F::kHtml] = CString(u"page ");
    formats.fileName[F::kSwc] = CString(u"lib.SWC");
    formats.fileName[F::kGif] = CString(u" pic ");
    formats.fileName[F::kJpeg].Empty();
    formats.htmlExtension = CString(u"htm");
    formats.Save();
    EXPECT_EQ(Stored(kSection, u"kestoFileName"), CString(u"movie.swf"));
    // The name in the section is changed too, not just the stored one.
    EXPECT_EQ(formats.fileName[F::kSwf], CString(u"movie.swf"));
    EXPECT_EQ(Stored(kSection, u"htmlFileName"), CString(u"page.htm"));
    EXPECT_EQ(Stored(kSection, u"swcFileName"), CString(u"lib.SWC"));
    EXPECT_EQ(Stored(kSection, u"gifFileName"), CString(u" pic ")) << "images are written as they are";
    EXPECT_EQ(Stored(kSection, u"jpegFileName"), CString(u""));
    EXPECT_EQ(Stored(kSection, u"defaultNames"), CString(u"0"));
    EXPECT_EQ(Stored(kSection, u"kesto"), CString(u"1"));
    EXPECT_EQ(Stored(kSection, u"htmlDefaultName"), CString(u"0"));
}

TEST_F(FormatsTest, TheUserDefaultsKeepTheirNamesUnlessAsked)
{
    F formats;
    formats.Init(&doc);
    formats.fileName[F::kSwf] = CString(u"default.swf");
    formats.SaveDefault();
    EXPECT_EQ(KSPreferences::GetProfileString(kSection, u"kestoFileName", u""), CString(u"default.swf"));
    formats.fileName[F::kSwf] = CString(u"other.swf");
    formats.enabled[F::kPng] = true;
    // With false the output names are left out, but the flags are still written: the png flag
    // reaches the preferences while "other.swf" does not.
    formats.SaveDefault(false);
    EXPECT_EQ(KSPreferences::GetProfileString(kSection, u"kestoFileName", u""), CString(u"default.swf"));
    EXPECT_EQ(KSPreferences::GetProfileInt(kSection, u"png", 0), 1);
    F next;
    // Init alone brings in the user's defaults, so no Load is needed to see them.
    next.Init(&doc);
    EXPECT_TRUE(next.enabled[F::kPng]);
    EXPECT_EQ(next.fileName[F::kSwf], CString(u"default.swf"));
}

TEST_F(FormatsTest, TheVariablesAreTheTwentyEightKeys)
{
    F formats;
    formats.Init(&doc);
    std::list<CString> names;
    formats.GetVariablesList(names);
    // One section-wide flag plus three keys for each of nine outputs: 1 + 3 * 9 = 28. The enabled
    // flags take positions 1 to 9, the default name flags start at 10, and the file names come
    // last.
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names.front(), CString(u"defaultNames"));
    EXPECT_EQ(*std::next(names.begin(), 6), CString(u"jpeg"));
    EXPECT_EQ(*std::next(names.begin(), 10), CString(u"kestoDefaultName"));
    EXPECT_EQ(names.back(), CString(u"swcFileName"));
    EXPECT_EQ(formats.SetVariable(CString(u"kesto"), CString(u"0"), nullptr, 0), 1);
    EXPECT_FALSE(formats.enabled[F::kSwf]);
    // A flag takes a number other than 0 as true, so "2" enables the output and is read back as
    // "1" below. A name in the wrong case returns 0 and changes nothing.
    EXPECT_EQ(formats.SetVariable(CString(u"kesto"), CString(u"2"), nullptr, 0), 1);
    EXPECT_TRUE(formats.enabled[F::kSwf]);
    EXPECT_EQ(formats.SetVariable(CString(u"Kesto"), CString(u"0"), nullptr, 0), 0);
    EXPECT_TRUE(formats.enabled[F::kSwf]);
    EXPECT_EQ(formats.SetVariable(CString(u"pngFileName"), CString(u" a&b.png"), nullptr, 0), 1);
    CString value;
    // Starts at 1 so that the 0 expected below shows that GetVariable really sets it.
    signed char markup = 1;
    EXPECT_EQ(formats.GetVariable(CString(u"pngFileName"), value, markup), 1);
    EXPECT_EQ(value, CString(u" a&b.png"));
    EXPECT_EQ(markup, 0);
    EXPECT_EQ(formats.GetVariable(CString(u"kesto"), value, markup), 1);
    EXPECT_EQ(value, CString(u"1"));
    EXPECT_EQ(formats.GetVariable(CString(u"swcDefaultName"), value, markup), 1);
    EXPECT_EQ(value, CString(u"0"));
}

}  // namespace
