/*
 * Runs the importer on real zip files written to the temporary directory and compares the
 * resulting library items with expected values. SwcCatalog builds the catalog text,
 * WriteSwcPackage puts it into a zip with the other entries, and the fixture's Package records the
 * path so that TearDown can delete the file. One test covers the extension check alone, one
 * follows a good package as far as the loading of its movie, and one runs a table of damaged or
 * unusual packages.
 */
#include "SwcImport/SwcImporter.h"
#include "AppFramework/SketchDocModel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/SwfPage.h"
#include "ImportExport/tests/PngFixtures.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "XmlCodeView/UCFKestoClient.h"

namespace {

namespace fs = std::filesystem;

using SwcEntries = std::vector<std::pair<std::string, std::string>>;

// Writes a zip package with the entries; its path.
std::string WriteSwcPackage(const std::string& name, const SwcEntries& entries)
{
    // The process id keeps test runs that overlap from writing to the same file; a leftover under
    // the same name is removed first.
    const fs::path path = fs::temp_directory_path() / ("kesto-swc-" + std::to_string(::getpid()) + "-" + name);
    fs::remove(path);
    auto package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(path.string(),
                                                                          std::ios_base::out | std::ios_base::trunc);
    package->beginUpdate();
    // Entries are written between beginUpdate and endUpdate, and each stream is closed before the
    // next is opened. The package itself is closed before the path is returned, since the importer
    // opens the same file.
    for (const auto& [entry, bytes] : entries) {
        auto out = package->getFile(entry, false)->open(std::ios_base::out | std::ios_base::trunc |
                                                        std::ios_base::binary);
        out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out->close();
    }
    package->endUpdate();
    package->close();
    return path.string();
}

std::string SwcCatalog(const char* version, const std::string& components, bool wrapped = true)
{
    // The version goes to the swc element inside versions; the root swc has none. With `wrapped`
    // false the component elements stand directly under the root, where the importer does not
    // collect them.
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><swc><versions><swc version=\"";
    xml += version;
    xml += "\"/></versions>";
    xml += wrapped ? "<components>" + components + "</components>" : components;
    return xml + "</swc>";
}

class SwcImporterTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of this fixture, so the object store classes are set up
    // before a document is made.
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void TearDown() override
    {
        // A path may be listed twice, as the raw cases do; removing a file that is already gone is
        // not an error.
        for (const std::string& path : written)
            fs::remove(path);
    }
    std::string Package(const std::string& name, const SwcEntries& entries)
    {
        written.push_back(WriteSwcPackage(name, entries));
        return written.back();
    }
    std::vector<std::string> written;
};

// IsSwcFile is static and looks only at the text, so this test needs neither the fixture nor files
// on disk.
TEST(SwcImporterFiles, PackagesAreKnownByTheirExtension)
{
    // The refusals differ in cause: x.swcx has a tail of five characters, swc has no full stop,
    // a.swc/b has its last full stop in a directory name, and a.swf differs in its final letter.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"/a/Button.swc", true}, {u"UI.SWC", true}, {u"x.Swc", true},  {u"x.swcx", false},
        {u"swc", false},          {u"a.swc/b", false}, {u"a.swf", false}, {u"", false},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(CString(path).ToUtf8());
        EXPECT_EQ(CSwcImporter::IsSwcFile(CString(path)), expected);
    }
}

TEST_F(SwcImporterTest, ComponentsBecomeCompiledClipItems)
{
    // The first component sets every attribute but preview. The second has two colons in its
    // class, a preview and an icon that is not in the package. The last two lack a class or a
    // name, so 2 of the 4 are imported.
    const std::string components =
        "<component className=\"lib.ui:Button\" name=\"Button\" icon=\"Button.png\" tooltip=\"A button\" "
        "customUI=\"ButtonUI.swf\" minimumPlayerVersion=\"10\"/>"
        "<component className=\"a:b:c\" name=\"Deep\" preview=\"DeepPreview.swf\" icon=\"Missing.png\"/>"
        "<component className=\"\" name=\"NoClass\"/>"
        "<component className=\"NoName\"/>";
    const uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    const std::vector<uint8_t> png = pngfixture::Encode(pixels, 2, 2, 8);
    // The movie is just four bytes: its first is F, which passes the check that refuses Z, and the
    // length compared at the end of the test is these same 4.
    const std::string path = Package("two.swc", {{"catalog.xml", SwcCatalog("1.2", components)},
                                                 {"library.swf", "FWS\x0a"},
                                                 {"Button.png", std::string(png.begin(), png.end())}});
    HeldDocument doc = MakeHeldDocument();
    CSwcImporter importer(doc.get());
    TVectorOfLibraryItems items;
    // A wrong count stops the test here, because the code below indexes items 0 and 1.
    ASSERT_EQ(importer.Import(CString::FromUtf8(path), items), 2);
    EXPECT_TRUE(importer.LastImportWasAS3());
    EXPECT_TRUE(importer.IsSwcAS3());
    ASSERT_EQ(items.size(), 2u);

    struct Expected {
        const char* name;
        const char* className;
        const char* icon;
        const char* tooltip;
        const char* compiledMovie;
        const char* preview;
        const char* customUI;
        int playerVersion;
    };
    // The Deep row shows the fallbacks: the second colon stays, the absent Missing.png leaves the
    // icon path empty, the preview takes the place of library.swf, and the player version remains
    // 9.
    const Expected expected[] = {
        {"Button", "lib.ui.Button", "Button.png", "A button", "library.swf", "", "ButtonUI.swf", 10},
        {"Deep", "a.b:c", "", "", "", "DeepPreview.swf", "", 9},
    };
    for (size_t i = 0; i < 2; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        auto* item = dynamic_cast<CSwfPage*>(items[i]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetDocument(), doc.get());
        CString name;
        item->GetNameForLibrary(name);
        EXPECT_EQ(name.ToUtf8(), e.name);
        EXPECT_EQ(item->m_actionScriptClass.ToUtf8(), e.className);
        EXPECT_EQ(item->GetRootSymbolID().ToUtf8(), e.className);
        CLinkageProps* linkage = item->GetLinkageProps();
        EXPECT_EQ(linkage->GetClassname().ToUtf8(), e.className);
        EXPECT_TRUE(linkage->IsExportedForAS());
        EXPECT_TRUE(linkage->IsExportedInFirstFrame());
        EXPECT_EQ(item->m_customIconPath.ToUtf8(), e.icon);
        EXPECT_EQ(item->m_componentToolTip.ToUtf8(), e.tooltip);
        EXPECT_EQ(item->m_compiledClipMovie.GetFileName().ToUtf8(), e.compiledMovie);
        EXPECT_EQ(item->m_livePreviewMovie.GetFileName().ToUtf8(), e.preview);
        EXPECT_EQ(item->m_customUIMovie.GetFileName().ToUtf8(), e.customUI);
        EXPECT_EQ(item->GetMinimumPlayerVersion(), e.playerVersion);
        EXPECT_EQ(item->GetActionScriptVersion(), 3);
        EXPECT_FALSE(item->IsSwcProcessed()) << "loads from the package on first need";
        // The icon entry is decoded into the definition's bitmap.
        EXPECT_EQ(item->HasCustomIcon(), i == 0);
    }
    auto* button = dynamic_cast<CSwfPage*>(items[0]);
    ASSERT_NE(button->GetCustomIconBits(), nullptr);
    EXPECT_TRUE(button->GetCustomIconBits()->Loaded());
    EXPECT_EQ(button->GetCustomIconBits()->bitmap.width, 2);
    // The stored package paths have to be compared before the movie is loaded, because loading
    // empties the compiled movie's path, as the last check shows.
    EXPECT_EQ(button->m_compiledClipMovie.GetDeferredSwcPath().ToUtf8(), path);
    EXPECT_EQ(button->m_customUIMovie.GetDeferredSwcPath().ToUtf8(), path);
    // The package movie unpacks at first need.
    EXPECT_EQ(button->m_compiledClipMovie.PeekSwfLength(), 0u);
    EXPECT_TRUE(button->m_compiledClipMovie.IsSwfEmbedded());
    EXPECT_EQ(button->m_compiledClipMovie.GetSwfLength(), 4u);
    EXPECT_TRUE(button->m_compiledClipMovie.GetDeferredSwcPath().IsEmpty());
}

// What imports nothing, and what a package that is no ActionScript 3
// package may hold.
TEST_F(SwcImporterTest, DamagedOrUnusablePackagesImportNothing)
{
    const std::string one = "<component className=\"One\" name=\"One\"/>";
    struct Case {
        const char* name;
        SwcEntries entries;
        bool raw;   // the bytes of the first entry are the whole file
        int count;
        bool as3;
    };
    // The first two rows differ mainly in the catalog's version. At 1.0 the leading Z of the movie
    // stops the import; at 0 the package is not marked as ActionScript 3, the movie is not looked
    // at, and its one component is imported.
    const Case cases[] = {
        {"lzma movie", {{"catalog.xml", SwcCatalog("1.0", one)}, {"library.swf", "ZWS\x0d"}}, false, 0, true},
        {"lzma movie of an older package", {{"catalog.xml", SwcCatalog("0", one)}, {"library.swf", "ZWS"}}, false, 1,
         false},
        {"no movie", {{"catalog.xml", SwcCatalog("1", one)}}, false, 1, true},
        {"no components wrapper", {{"catalog.xml", SwcCatalog("1", one + one + one, false)}}, false, 0, true},
        {"no catalog", {{"library.swf", "FWS"}}, false, 0, false},
        {"catalog not well-formed", {{"catalog.xml", "<swc><components><component"}}, false, 0, false},
        {"not a zip", {{"", "PK\x03\x04 this is no package"}}, true, 0, false},
        {"empty file", {{"", ""}}, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        if (c.raw) {
            path = (fs::temp_directory_path() / ("kesto-swc-raw-" + std::to_string(::getpid()) + ".swc")).string();
            // The raw cases share one file name, and opening the stream truncates what the
            // previous case wrote. The stream is a temporary, so the file is closed at the end of
            // this statement, before Import opens it.
            std::ofstream(path, std::ios::binary) << c.entries.front().second;
            written.push_back(path);
        } else {
            // The pointer difference is the row's index, so the third row gets a name ending in
            // case-2.swc.
            path = Package(std::string("case-") + std::to_string(&c - cases) + ".swc", c.entries);
        }
        // A new document for each row keeps the library count below free of items from earlier
        // rows.
        HeldDocument doc = MakeHeldDocument();
        CSwcImporter importer(doc.get());
        TVectorOfLibraryItems items;
        EXPECT_EQ(importer.Import(CString::FromUtf8(path), items), c.count);
        EXPECT_EQ(static_cast<int>(items.size()), c.count);
        // This does not follow the count: the first row imports 0 yet is marked, since its catalog
        // was read before the movie was refused. A missing or broken catalog gives false.
        EXPECT_EQ(importer.IsSwcAS3(), c.as3);
        int inLibrary = 0;
        // Walks the document's own media list rather than `items`, so an item left behind by a
        // failed import would show up here.
        for (CMediaElem* m = MediaDocument::GetFirstMedia(ModelOf(doc.get())); m; m = m->nextMedia)
            ++inLibrary;
        EXPECT_EQ(inLibrary, c.count);
    }
    CSwcImporter importer(nullptr);
    ASSERT_NE(importer.GetDocument(), nullptr) << "a hidden document of its own";
    TVectorOfLibraryItems items;
    EXPECT_EQ(importer.Import(CString(u"/no/such/package.swc"), items), 0);
}

} // namespace
