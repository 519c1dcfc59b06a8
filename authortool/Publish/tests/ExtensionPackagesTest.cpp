// Native extension packages on a library path: the descriptor's id and
// platforms, the id recorded in the document and the package unpacked into
// the run's own folder, and what removing an entry takes away (never more
// than the package's subfolder).
#include "Publish/ExtensionPackages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PersistentData.h"
#include "minizip/ZipArchive.h"

namespace {

namespace fs = std::filesystem;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

// The folder comes from the environment, or is the test framework's temporary folder when the
// variable is not set. The temporary string behind the fallback pointer lives until the end of the
// return statement, by which time the path has copied it.
fs::path Scratch()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return fs::path(root ? root : ::testing::TempDir().c_str());
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // Missing parent folders are made first, since an output stream does not create them. The
    // stream is a temporary and closes at the end of its statement, so the bytes are on disk
    // before the caller zips or reads the file.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

CString Path(const fs::path& path)
{
    return CString::FromUtf8(path.string());
}

// A package at `path` holding the descriptor (when given) and a library.
fs::path MakePackage(const fs::path& path, const std::string* descriptor)
{
    // The content is laid out in a folder beside the package, named after it, so that packages in
    // one folder do not mix their files.
    const fs::path content = path.string() + ".content";
    std::vector<File> files;
    WriteFile(content / "library.swf", "FWS");
    files.emplace_back(Path(content / "library.swf").Str());
    if (descriptor) {
        WriteFile(content / "META-INF" / "XVE" / "extension.xml", *descriptor);
        files.emplace_back(Path(content / "META-INF" / "XVE" / "extension.xml").Str());
    }
    // Names inside the archive are relative to this base. That is why the unpacked copy has
    // library.swf and META-INF directly under the package's subfolder.
    const Dir base(Path(content).Str());
    EXPECT_TRUE(CZipArchive::Zip(files, File(Path(path).Str()), &base));
    return path;
}

// Both arguments go in as they are, without escaping: `platforms` is ready XML, and an empty one
// leaves an empty platforms element.
std::string Descriptor(const std::string& id, const std::string& platforms)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<extension xmlns=\"http://ns.example.com/xve/3.1\">"
           "<id>" + id + "</id><versionNumber>1.0.0</versionNumber><platforms>" + platforms +
           "</platforms></extension>";
}

// Null stands for three things alike: the document has no persistent data, no item has this name,
// or the item is not a string.
const CStringPersistentData* Item(const CSketchDoc& doc, const char16_t* name)
{
    if (!doc.GetPersistentData())
        return nullptr;
    return dynamic_cast<const CStringPersistentData*>(doc.GetPersistentData()->GetDataItem(CString(name)));
}

TEST(ExtensionPackages, TheDescriptorGivesTheIdAndThePlatformsInOrder)
{
    struct Case {
        const char* label;
        std::string platforms;
        const char16_t* id;
        const char16_t* list;
    };
    // Names are joined with semicolons in the order of the descriptor. A platform without a name
    // adds nothing, not even a separator, so the third case gives "default" and not ";default".
    const Case cases[] = {
        {"two platforms", "<platform name=\"iPhone-ARM\"><x/></platform><platform name=\"Android-ARM\"/>",
         u"com.example.vibrate", u"iPhone-ARM;Android-ARM"},
        {"none", "", u"com.example.vibrate", u""},
        {"one without a name", "<platform/><platform name=\"default\"/>", u"com.example.vibrate", u"default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string descriptor = Descriptor("com.example.vibrate", c.platforms);
        LibraryPathInfo entry(Path(MakePackage(Scratch() / "meta" / "Vibrate.xve", &descriptor)));
        // Both start with a value of their own, so the empty platform list of the second case
        // proves that the output was cleared and not just left alone.
        CString id(u"old"), platforms(u"old");
        ASSERT_TRUE(GetXVEMetaInfo(&entry, id, platforms, nullptr));
        EXPECT_EQ(id, CString(c.id));
        EXPECT_EQ(platforms, CString(c.list));
    }
    // A later non-empty id wins; an empty one does not.
    XVEMetaDataXMLHandler handler;
    // The handler is fed directly, without a package. Three id elements arrive in turn: "first" is
    // replaced by "second", and the empty one leaves "second" in place.
    ASSERT_TRUE(xmlparser::ParseXMLText(u"<e><id>first</id><id>second</id><id></id></e>", handler));
    EXPECT_EQ(handler.GetExtensionID(), u"second");
}

TEST(ExtensionPackages, PackagesThatGiveNoDescriptorLeaveIdAndPlatformsAsTheyWere)
{
    const fs::path root = Scratch() / "bad";
    WriteFile(root / "NoZip.xve", "this is no zip archive");
    // The id is complete before the missing end tag breaks the document. An id already seen by
    // then must still not reach the caller, whose value has to stay "kept".
    const std::string broken = "<extension><id>x</id>";
    struct Case {
        const char* label;
        fs::path path;
    };
    // Each case stops at a different step: opening the archive, finding the descriptor in it,
    // parsing the descriptor, and finding the package file itself.
    const Case cases[] = {
        {"no zip", root / "NoZip.xve"},
        {"no descriptor", MakePackage(root / "Empty.xve", nullptr)},
        {"a descriptor that is no XML", MakePackage(root / "Broken.xve", &broken)},
        {"no file", root / "Missing.xve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LibraryPathInfo entry(Path(c.path));
        CString id(u"kept"), platforms(u"kept");
        EXPECT_FALSE(GetXVEMetaInfo(&entry, id, platforms, nullptr));
        EXPECT_EQ(id, CString(u"kept"));
        EXPECT_EQ(platforms, CString(u"kept"));
    }
    CString id, platforms;
    EXPECT_FALSE(GetXVEMetaInfo(nullptr, id, platforms, nullptr));
}

TEST(ExtensionPackages, AddingRecordsTheIdAndUnpacksIntoAFolderOfTheUsersOwn)
{
    const std::string descriptor = Descriptor("com.example.first", "");
    const fs::path package = MakePackage(Scratch() / "add" / "Vibrate.xve", &descriptor);
    CSketchDoc doc;
    LibraryPathInfo entry(Path(package));
    ASSERT_TRUE(AddExtensionIDToDocument(&doc, &entry, u"com.example.first"));
    // The item is named after the package's file name, not after the id. A second id for the same
    // package therefore replaces the first instead of standing beside it.
    ASSERT_TRUE(AddExtensionIDToDocument(&doc, &entry, u"com.example.second"));
    ASSERT_TRUE(Item(doc, u"xve.id.Vibrate.xve"));
    EXPECT_EQ(Item(doc, u"xve.id.Vibrate.xve")->GetValue(), CString(u"com.example.second"));
    EXPECT_EQ(doc.GetPersistentData()->GetCount(), 2) << "one id item and the folder item";

    const CString folder = ExtensionUnpackFolder(false);
    ASSERT_FALSE(folder.IsEmpty());
    ASSERT_TRUE(Item(doc, u"xve.tmp.unzipped.folder"));
    EXPECT_EQ(Item(doc, u"xve.tmp.unzipped.folder")->GetValue(), folder);
    struct stat st {};
    // The folder itself is looked at, without following a link: a symbolic link to some directory
    // would fail the directory check below.
    ASSERT_EQ(::lstat(folder.ToUtf8().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask leaves the permission bits only. 0700 gives the owner full access and everybody
    // else none.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "for the user alone";
    EXPECT_EQ(st.st_uid, ::getuid());
    // The other argument gives the same folder again, so the path recorded in the document stays
    // right for the whole run.
    EXPECT_EQ(ExtensionUnpackFolder(true), folder) << "one folder for the run";
    // The subfolder carries the package's full file name, extension included.
    const fs::path unpacked = fs::path(folder.ToUtf8()) / "Vibrate.xve";
    EXPECT_TRUE(fs::is_regular_file(unpacked / "library.swf"));
    EXPECT_TRUE(fs::is_regular_file(unpacked / "META-INF" / "XVE" / "extension.xml"));

    // Removing takes the id and the unpacked copy; the folder item stays.
    ASSERT_TRUE(RemoveExtensionIDFromDocument(&doc, &entry));
    EXPECT_EQ(Item(doc, u"xve.id.Vibrate.xve"), nullptr);
    EXPECT_NE(Item(doc, u"xve.tmp.unzipped.folder"), nullptr);
    EXPECT_FALSE(fs::exists(unpacked));
    EXPECT_TRUE(fs::is_directory(folder.ToUtf8()));

    // A null document or a null entry is refused with false, both when adding and when removing.
    EXPECT_FALSE(AddExtensionIDToDocument(nullptr, &entry, u"x"));
    EXPECT_FALSE(AddExtensionIDToDocument(&doc, nullptr, u"x"));
    EXPECT_FALSE(RemoveExtensionIDFromDocument(nullptr, &entry));
    EXPECT_FALSE(RemoveExtensionIDFromDocument(&doc, nullptr));
}

TEST(ExtensionPackages, APackageWhoseFileIsGoneIsNeitherAddedNorRemoved)
{
    const std::string descriptor = Descriptor("com.example.gone", "");
    const fs::path package = MakePackage(Scratch() / "gone" / "Gone.xve", &descriptor);
    CSketchDoc doc;
    LibraryPathInfo entry(Path(package));
    ASSERT_TRUE(AddExtensionIDToDocument(&doc, &entry, u"com.example.gone"));
    fs::remove(package);
    // Removing needs the package file to be there still. With the file gone the call fails before
    // it changes the document, so the recorded id survives.
    EXPECT_FALSE(RemoveExtensionIDFromDocument(&doc, &entry));
    EXPECT_NE(Item(doc, u"xve.id.Gone.xve"), nullptr) << "the item is kept";
    // Here the file never existed. Adding fails as well and must not leave an id item behind.
    LibraryPathInfo missing(Path(Scratch() / "gone" / "Never.xve"));
    EXPECT_FALSE(AddExtensionIDToDocument(&doc, &missing, u"x"));
    EXPECT_EQ(Item(doc, u"xve.id.Never.xve"), nullptr);
}

TEST(ExtensionPackages, EntriesNamingAFolderStepUnpackAndDeleteNothingOutsideTheFolder)
{
    // The entry's last component is "..": no subfolder of that name is
    // made or deleted, so the unpack folder and what holds it stay.
    const fs::path holder = Scratch() / "steps" / "holder";
    fs::create_directories(holder / "inner");
    const std::string descriptor = Descriptor("com.example.steps", "");
    MakePackage(holder / "Real.xve", &descriptor);
    CSketchDoc doc;
    // The path resolves to the holder folder, which exists, so the add is not turned down the way
    // a missing file is. The entry therefore gets as far as the code that picks a subfolder name.
    LibraryPathInfo entry(Path(holder / "inner" / ".."));
    ASSERT_TRUE(AddExtensionIDToDocument(&doc, &entry, u"com.example.steps"));
    const CString folder = ExtensionUnpackFolder(false);
    ASSERT_FALSE(folder.IsEmpty());
    // Joined to the unpack folder, ".." would name this parent. Deleting it would take the unpack
    // folder and its neighbours along, so both are checked after the removal.
    const fs::path parent = fs::path(folder.ToUtf8()).parent_path();
    ASSERT_TRUE(RemoveExtensionIDFromDocument(&doc, &entry));
    EXPECT_TRUE(fs::is_directory(folder.ToUtf8()));
    EXPECT_TRUE(fs::is_directory(parent));
    EXPECT_TRUE(fs::is_directory(holder / "inner"));
}

TEST(ExtensionPackages, APathIsResolvedAgainstTheDocumentsFolder)
{
    const std::string descriptor = Descriptor("com.example.relative", "<platform name=\"iPhone-ARM\"/>");
    const fs::path folder = Scratch() / "relative";
    MakePackage(folder / "libs" / "Relative.xve", &descriptor);
    CSketchDoc doc;
    // Only the folder of the document's path matters: no Movie.ksa is written. The entry
    // libs/Relative.xve is then looked for under that folder.
    doc.SetPathName(Path(folder / "Movie.ksa").GetString());
    LibraryPathInfo entry(u"libs/Relative.xve");
    CString id, platforms;
    ASSERT_TRUE(GetXVEMetaInfo(&entry, id, platforms, &doc));
    EXPECT_EQ(id, CString(u"com.example.relative"));
    EXPECT_FALSE(GetXVEMetaInfo(&entry, id, platforms, nullptr)) << "without a document the path is taken as it is";
    // The answer depends on the folder flag and the extension. Letter case does not count, so
    // B.XVE passes, and the file need not exist, as the entries under a/ show.
    EXPECT_TRUE(IsExtensionPackageEntry(&entry));
    entry.isFolder = true;
    EXPECT_FALSE(IsExtensionPackageEntry(&entry));
    LibraryPathInfo upper(u"a/B.XVE");
    EXPECT_TRUE(IsExtensionPackageEntry(&upper));
    LibraryPathInfo swc(u"a/b.swc");
    EXPECT_FALSE(IsExtensionPackageEntry(&swc));
}

}  // namespace
