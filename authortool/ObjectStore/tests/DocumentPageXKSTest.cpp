// Scenes and symbols in the document folder: what the main file gets, when
// a symbol's own file is written again, renames, and symbol attributes read.
#include <gtest/gtest.h>

#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SymDependCache.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "XKS/MemContainer.h"
#include "XKS/XKSRecordAliases.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"
#include "SymbolFileReader.h"
#include "XKSRecorder.h"

namespace document_page_xks_tests {

// Turns the handler calls made for the main file into short texts, in call order, so that tests
// can compare strings. Each override returns nullptr, the value for no error.
class MainFileRecorder : public xkstest::XKSRecorder
{
public:
    wadr::QELTErrorPtr addInclude(wadr::CStr href, int kind, bool immediately, wadr::CStr id, unsigned) override
    {
        // The text is the path, the kind, then " now" for an immediate load and " id" when an id
        // is passed; the id's value is not kept. A plain symbol gives "include Star.xml 1 id".
        calls.push_back(std::string("include ") + href + " " + std::to_string(kind) + (immediately ? " now" : "") +
                        (id ? " id" : ""));
        return nullptr;
    }
    wadr::QELTErrorPtr startDOMTimeline(wadr::CStr name, unsigned frame, wadr::CStr guides) override
    {
        calls.push_back(std::string("timeline ") + name + " " + std::to_string(frame) + " " + guides);
        return nullptr;
    }
    wadr::QELTErrorPtr startDOMTimeline2(wadr::CStr name, unsigned frame, wadr::CStr, wadr::CStr file) override
    {
        // A null file is recorded as "-", since adding a null pointer to a std::string is
        // undefined. The guides are not recorded in this form.
        calls.push_back(std::string("timeline2 ") + name + " " + std::to_string(frame) + " " + (file ? file : "-"));
        return nullptr;
    }
    wadr::QELTErrorPtr startPrototypeElement(wadr::CStr name, const wadr::CWDPrivAttrs*, wadr::CStr,
        wadr::CStr) override
    {
        calls.push_back(std::string("prototype ") + name);
        return nullptr;
    }
};

class DocumentPageXKSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        // The package is a new container held in memory, so what the symbols write through it does
        // not reach the disk.
        ASSERT_EQ(wadr::CWadrel::OpenXKSCustom(this, wadr::kContainerNew, file, wadr::getMemContainerFactory(),
                                               nullptr, nullptr),
                  nullptr);
        // Symbols get files of their own only in a folder-format document, which the tests below
        // rely on.
        doc.SetFolderFormat(true);
    }
    void TearDown() override
    {
        wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        CPicObj::FreeLostList(true);
        // The document is a member and is destroyed after TearDown(), so it is still a valid
        // object when it is forgotten here.
        ForgetMediaDocument(&doc);
    }

    static wadr::CXKSDOMItem Item(const char* path)
    {
        // Only the path is filled in; the other attributes keep their defaults.
        wadr::CXKSDOMItem item;
        item.m_path = path;
        return item;
    }
    // The library paths the next save deletes.
    const std::vector<CString>& Queued() { return doc.GetItemsToDelete(); }

    // Builds a symbol with one layer and appends it to the document's symbol list, linked in both
    // directions. The fixture owns the page; the returned pointer is valid until the fixture is
    // destroyed.
    CDocumentPage* AddSymbol(const char16_t* name)
    {
        auto* page = new CDocumentPage(&doc);
        page->SetLabel(name);
        // Numbers start at 1, as the count is taken before the page is added. A symbol must not
        // get 0, the number of a scene.
        page->SetSymbolNumber(static_cast<uint32_t>(symbols.size() + 1));
        auto* content = new CPicPage;
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        // Create() runs once the layer is already a child of its page content. Frame 0, which a
        // later test looks up, exists after it.
        layer->Create();
        page->SetContent(content);
        // The previous page is read before the new one joins the vector; afterwards back() would
        // be the page itself and it would link to itself.
        page->SetPrevPage(symbols.empty() ? nullptr : symbols.back().get());
        if (!symbols.empty())
            symbols.back()->SetNextPage(page);
        else
            doc.SetFirstSymbol(page);
        symbols.emplace_back(page);
        return page;
    }
    // KESTO_OBJECTSTORE_WRITE_SEEDS=<folder> keeps a symbol file written
    // here as a seed of the symbol file fuzz target.
    void KeepAsSeed(const char16_t* path, const std::string& name)
    {
        // Without the variable the function does nothing, so ordinary runs write no seed files.
        const char* seeds = std::getenv("KESTO_OBJECTSTORE_WRITE_SEEDS");
        if (!seeds)
            return;
        CXksIoFile in(CXksIoFile::kXksIoDocumentFile);
        ASSERT_TRUE(in.Open(path, CXksIoFile::kXksIoRead, file, 0, nullptr));
        std::string bytes(in.GetSize(), '\0');
        in.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
        in.Close();
        std::ofstream(std::string(seeds) + "/" + name + ".xml", std::ios::binary) << bytes;
    }
    bool Exists(const char* path)
    {
        // The pointer starts as null and stays so when nothing is found, so the result of the
        // lookup is judged by it and not by the returned error.
        wadr::IKSItem* item = nullptr;
        file->findFolderItem(path, item, wadr::kRootLibrary);
        return item != nullptr;
    }

    wadr::CXKSFile* file = nullptr;
    CSketchDoc doc;
    // Declared after the document, so the pages are destroyed before the document they point to.
    std::vector<std::unique_ptr<CDocumentPage>> symbols;
};

TEST_F(DocumentPageXKSTest, UnchangedSymbolsKeepTheirFilesAndRenamesMoveThem)
{
    CDocumentPage* symbol = AddSymbol(u"Star");
    MainFileRecorder main;
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_TRUE(Exists("Star.xml"));
    // The main file holds no symbol content, just an include that names the symbol's own file.
    EXPECT_EQ(main.calls.front(), "include Star.xml 1 id");
    EXPECT_EQ(symbol->GetSavedXksLibraryPath(), CString(u"Star.xml"));
    EXPECT_FALSE(symbol->IsModified());

    // Saved again unchanged into the same folder: only the include.
    CXksIoFile remove(CXksIoFile::kXksIoDocumentFile);
    ASSERT_TRUE(remove.Delete(u"Star.xml", file, 0));
    // The symbol's file is replaced by four bytes that no symbol would write. If the next save
    // wrote the file again, the size checked below would no longer be 4.
    ASSERT_TRUE(remove.Open(u"Star.xml", CXksIoFile::kXksIoWrite, file, 0, nullptr));
    remove.Write("kept", 4);
    remove.Close();
    // The recorder is used again, so the include of the first save is cleared to let the count
    // below cover the second alone.
    main.calls.clear();
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_EQ(main.calls.size(), 1u);
    CXksIoFile check(CXksIoFile::kXksIoDocumentFile);
    ASSERT_TRUE(check.Open(u"Star.xml", CXksIoFile::kXksIoRead, file, 0, nullptr));
    EXPECT_EQ(check.GetSize(), 4u);
    check.Close();

    // Renamed: the new file is written and the old one goes.
    symbol->SetLabel(u"Moon");
    // The new label marks the page modified, which forces a write. The saved path still says
    // Star.xml, and that tells the save which old file to remove.
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_TRUE(Exists("Moon.xml"));
    EXPECT_FALSE(Exists("Star.xml"));

    // Unless another symbol still has the old path.
    CDocumentPage* other = AddSymbol(u"Moon");
    // The other symbol has not been saved: its name alone claims Moon.xml, so the move to Sun.xml
    // must leave that file in place.
    symbol->SetLabel(u"Sun");
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_TRUE(Exists("Sun.xml"));
    EXPECT_TRUE(Exists("Moon.xml"));
    (void)other;
}

TEST_F(DocumentPageXKSTest, PathsOutsideTheLibraryFolderAreRefused)
{
    CDocumentPage* symbol = AddSymbol(u"Ok");
    // A stored path read from a hostile document is not kept.
    ASSERT_TRUE(symbol->ReadXKSSymbol(Item("../../outside"), 0, 0, 0, 0, 0, false, 0, false, false, {}));
    // The read still succeeds. Only the path is dropped, so the symbol loads and has no saved file
    // until it is written.
    EXPECT_TRUE(symbol->GetSavedXksLibraryPath().IsEmpty());
    symbol->SetIncludeHrefUTF8("/etc/passwd");
    EXPECT_TRUE(symbol->GetIncludeHref().IsEmpty());
    // A subfolder within the library is allowed, unlike an absolute path or one that climbs out
    // with "..". The call also marks the page to be loaded later.
    symbol->SetToDelayLoadFromXKS("a/b.xml");
    EXPECT_TRUE(symbol->IsDelayLoad());
    EXPECT_EQ(symbol->GetIncludeHref(), CString(u"a/b.xml"));
}

TEST_F(DocumentPageXKSTest, ScaleNineGridsReadInPixels)
{
    CDocumentPage* symbol = AddSymbol(u"Grid");
    // Edges come in pixels as left, top, right, bottom and are kept in twentieths: 10.5 becomes
    // 210 and 110.5 becomes 2210. The transformation point is taken unscaled, so its x stays 5.
    ASSERT_TRUE(symbol->ReadXKSSymbol(Item("Grid"), 10.5, 20, 110.5, 120, 7, true, 3, false, true, {5, 6}));
    SRECT grid;
    symbol->GetScale9Rect(grid);
    EXPECT_TRUE(symbol->GetScale9());
    EXPECT_EQ(grid.xmin, 210);
    EXPECT_EQ(grid.ymin, 400);
    EXPECT_EQ(grid.xmax, 2210);
    EXPECT_EQ(grid.ymax, 2400);
    // The content's guides mark the same grid.
    SRECT guides;
    ASSERT_TRUE(symbol->GetContent()->GetScale9Rect(guides));
    EXPECT_EQ(guides.xmin, 210);
    EXPECT_EQ(guides.ymax, 2400);
    // The item path had no extension; ".xml" is added to make the saved path.
    EXPECT_EQ(symbol->GetSavedXksLibraryPath(), CString(u"Grid.xml"));
    EXPECT_TRUE(symbol->IsSpriteSubclass());
    EXPECT_EQ(symbol->GetXformPoint().x, 5);
    // Reading the same page again with the grid flag off must switch the earlier grid off, not
    // leave it standing.
    ASSERT_TRUE(symbol->ReadXKSSymbol(Item("Grid.xml"), 0, 0, 0, 0, 7, false, 3, false, false, {}));
    EXPECT_FALSE(symbol->GetScale9());

    // A component's grid goes to its content only.
    CDocumentPage* component = AddSymbol(u"Widget");
    // Marked first so that the last check can show that reading a component does not clear the
    // mark.
    component->SetModified(true);
    ASSERT_TRUE(component->ReadXKSComponent(file, Item("Widget"), wadr::CXFItemPropsAtts(), wadr::CXFSymbolType(2),
                                            1, 2, 3, 4, 7, false, 0, false, false, {}));
    component->GetScale9Rect(grid);
    // The page's own rectangle stays empty, shown by the empty value in xmin, while the content's
    // guides hold the grid: right edge 3 pixels, stored as 60.
    EXPECT_EQ(grid.xmin, rectEmptyValue);
    ASSERT_TRUE(component->GetContent()->GetScale9Rect(guides));
    EXPECT_EQ(guides.xmax, 60);
    EXPECT_TRUE(component->IsModified());
}

TEST_F(DocumentPageXKSTest, SceneDataBindingsByVersion)
{
    CDocumentPage scene(&doc);
    scene.SetLabel(u"Scene 1");
    scene.SetStreamName(CString(u"P 1 5"));
    auto* content = new CPicPage;
    scene.SetContent(content);
    // A vertical guide at 2000, which is 100 pixels; that is the number expected in the guideline
    // text below.
    content->GetGuides().push_back(CGuideLine(true, 2000));
    scene.SetDataBindingXML("<bindings/>");
    // The two versions lie on either side of the change at 115. Below it the bindings go into the
    // main file as a prototype element; from 115 on they get a file of their own, named in the
    // timeline call.
    for (int version : {11, 115}) {
        SCOPED_TRACE(version);
        doc.SetKsaVersionForSaveAs(version);
        MainFileRecorder main;
        ASSERT_TRUE(scene.WriteXKS(&main, file));
        if (version < 115) {
            EXPECT_EQ(main.calls.front(),
                      "timeline Scene 1 0 <guidelines><guideline direction=\"v\">100</guideline></guidelines>");
            EXPECT_NE(std::find(main.calls.begin(), main.calls.end(), "prototype sceneDataBindingXML"),
                      main.calls.end());
        } else {
            // The bindings' file got a name of its own at the first save.
            const std::string name = scene.GetDataBindingFile().ToUtf8();
            EXPECT_EQ(main.calls.front(), "timeline2 Scene 1 0 " + name);
            EXPECT_EQ(name.substr(name.size() - 4), ".xml");
            std::vector<uint8_t> bytes;
            // The bindings are read back from the package itself, so the name in the main file is
            // shown to lead to the stored text.
            ASSERT_TRUE(XKSUtilities::ReadBinaryFromXKSPackage(file, scene.GetDataBindingFile(), bytes));
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<bindings/>");
        }
    }
}

TEST_F(DocumentPageXKSTest, ComponentSymbolsWriteTheirDefinitionAndReadItBack)
{
    CDocumentPage* symbol = AddSymbol(u"Kit");
    symbol->SetSymbolType(CDocumentPage::kMovieClip);
    CPropertySymbol& def = symbol->GetPropertySymbol();
    def.m_componentToolTip = u"Tip";
    def.m_customIconID = 40;
    def.m_displayOption = 1;
    def.m_actionScriptClass = u"kit.Kit";
    def.m_xmlProps = u"<componentPackage/>";
    def.m_tasks = {{u"Edit", u"edit.jsks"}};
    // One movie is embedded as bytes and the other known by file name only, so both ways of
    // storing a movie pass through the file.
    def.m_livePreviewMovie.SetSwfBytes(std::vector<uint8_t>{1, 2, 3});
    def.m_compiledClipMovie.SetFileName(u"clip.swf");
    def.m_minPlayerVersion = 9;
    def.m_editFrame = 2;
    def.m_parametersLocked = 1;
    NameValueInfo speed;
    speed.m_name = CString(u"speed");
    speed.m_value.SetType(ValueInfo::kValueTypeNumber);
    speed.m_value.SetValue(CString(u"4"));
    def.m_userProps.Push(&speed);
    symbol->SetDataBindingXML("<bindings/>");

    // Version 11 writes the older component element and version 130 the newer one; both must give
    // back the same definition.
    for (int version : {11, 130}) {
        SCOPED_TRACE(version);
        doc.SetKsaVersionForSaveAs(version);
        MainFileRecorder main;
        ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
        // An icon number beyond the built-in icons is written as none.
        EXPECT_EQ(def.m_customIconID, 0);

        KeepAsSeed(u"Kit.xml", "component-" + std::to_string(version));
        CDocumentPage read(&doc);
        xkstest::SymbolFileReader reader(&read, file);
        // This path starts at the root of the package and so needs the LIBRARY folder; the paths
        // given to CXksIoFile and Exists() start inside the library.
        ASSERT_EQ(file->parseXMLFile(&reader, "LIBRARY/Kit.xml"), nullptr);
        EXPECT_EQ(reader.calls.front(), version >= 115 ? "component2" : "component");
        // Whole definitions can be compared because saving set the icon number in the symbol
        // itself to 0, not only in the file. With the original 40 the two would differ.
        EXPECT_EQ(read.GetPropertySymbol(), def);
        EXPECT_EQ(read.GetPropertySymbol().m_livePreviewMovie.CopySwfBytes(), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(reader.cdata[8], "<bindings/>");
        EXPECT_EQ(read.GetSavedXksLibraryPath(), CString(u"Kit.xml"));
        // Saving cleared the mark. Without setting it again the second round would add only the
        // include, and the file from version 11 would be read in its place.
        symbol->SetModified(true);
    }
    // The embedded movie keeps its file name from one save to the next.
    const CString bin = def.m_livePreviewMovie.GetBinName();
    EXPECT_TRUE(bin.Right(4) == CString(u".swf"));
    MainFileRecorder main;
    // The last round left the symbol modified, so this save does write the definition again and
    // could have picked another name.
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_EQ(def.m_livePreviewMovie.GetBinName(), bin);

    // A movie clip without a definition is a plain symbol.
    CDocumentPage* plain = AddSymbol(u"Plain");
    plain->SetSymbolType(CDocumentPage::kMovieClip);
    ASSERT_TRUE(plain->WriteXKSSymbol(&main, file, 0));
    KeepAsSeed(u"Plain.xml", "plain");
    CDocumentPage read(&doc);
    xkstest::SymbolFileReader reader(&read, file);
    ASSERT_EQ(file->parseXMLFile(&reader, "LIBRARY/Plain.xml"), nullptr);
    // The document is still at version 130 from the loop, hence the newer form of the plain symbol
    // element.
    EXPECT_EQ(reader.calls.front(), "symbol2");
}

TEST_F(DocumentPageXKSTest, LinkageSourceAndIdentifierTravelWithTheSymbolItem)
{
    CDocumentPage* symbol = AddSymbol(u"Linked");
    symbol->SetSymbolType(CDocumentPage::kMovieClip);
    CLinkageProps* linkage = symbol->GetLinkageProps();
    linkage->SetLinkageType(CLinkageProps::kExported);
    // The two export flags are combined in one value, and the page read back must report both.
    linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    linkage->SetIdentifier(CString(u"LinkedId"));
    linkage->SetClassname(CString(u"pkg.Linked"));
    CLibraryItemSourceInfo* source = linkage->GetSourceInfo();
    source->SetFilePath(CString(u"shared/source.xks"));
    source->SetLibraryPath(CString(u"Parts/Linked"));
    source->SetAutoUpdate(1);
    MainFileRecorder main;
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    // Exported for scripts and updated from its source: loaded at once.
    EXPECT_EQ(main.calls.front(), "include Linked.xml 2 now id");

    // A second page, not in the document's list, takes in the file, so what it holds can only come
    // from the file and not from the symbol that wrote it.
    CDocumentPage read(&doc);
    xkstest::SymbolFileReader reader(&read, file);
    ASSERT_EQ(file->parseXMLFile(&reader, "LIBRARY/Linked.xml"), nullptr);
    const CLinkageProps& back = read.Linkage();
    EXPECT_TRUE(back.IsExportedForAS());
    EXPECT_TRUE(back.IsExportedInFirstFrame());
    EXPECT_EQ(back.StoredIdentifier(), CString(u"LinkedId"));
    EXPECT_EQ(back.StoredClassname(), CString(u"pkg.Linked"));
    ASSERT_TRUE(back.GetSourceInfo());
    EXPECT_EQ(back.GetSourceInfo()->GetFilePath(), CString(u"shared/source.xks"));
    EXPECT_EQ(back.GetSourceInfo()->GetLibraryPath(), CString(u"Parts/Linked"));
    EXPECT_EQ(back.GetSourceInfo()->GetAutoUpdate(), 1);
    // The item keeps its identity through the file, not just its linkage.
    EXPECT_EQ(read.GetID().ToString(true), symbol->GetID().ToString(true));
}

TEST_F(DocumentPageXKSTest, BinaryFileNamesOfADefinitionStayInTheBinaryFolder)
{
    CDocumentPage* component = AddSymbol(u"Widget");
    wadr::CXFItemPropsAtts atts;
    atts.m_text5 = "../../outside.swf";  // live preview, embedded
    atts.m_text9 = "inside.swf";         // custom UI, embedded
    atts.m_text6 = "https://example.invalid/x.swf";
    // The component is read successfully in spite of the refused name: that movie is left without
    // a name, while the plain name beside it is kept.
    ASSERT_TRUE(component->ReadXKSComponent(file, Item("Widget"), atts, wadr::CXFSymbolType(2), 0, 0, 0, 0, 0,
                                            false, 0, false, false, {}));
    CPropertySymbol& def = component->GetPropertySymbol();
    EXPECT_TRUE(def.m_livePreviewMovie.GetBinName().IsEmpty());
    EXPECT_TRUE(def.m_livePreviewMovie.GetFileName().IsEmpty());
    EXPECT_EQ(def.m_customUIMovie.GetBinName(), CString(u"inside.swf"));
    // Parent folders, subfolders, a bare ".." and a drive prefix are each refused: an icon name
    // has to be a plain file name.
    for (const char16_t* name : {u"../icon.dat", u"a/b.dat", u"..", u"c:icon.dat"}) {
        def.ReadXKSChildElements(file, {}, "", "", nullptr, CString(name));
        EXPECT_TRUE(def.m_iconAssetName.IsEmpty());
    }
    // The accepted name comes last to show that the member does get filled; otherwise the empty
    // results above would prove nothing.
    def.ReadXKSChildElements(file, {}, "", "", nullptr, CString(u"icon.dat"));
    EXPECT_EQ(def.m_iconAssetName, CString(u"icon.dat"));
}

// An object that notes which symbol the document's dependency cache has as
// the current one while it is written.
class CurrentSymbolProbe : public CPicObj
{
public:
    explicit CurrentSymbolProbe(CSketchDoc* doc) : CPicObj(false), doc(doc) {}
    // Writes nothing to the file and only looks at the cache, at the moment when its symbol is
    // being written.
    void WriteXKS(wadr::IXKSHandler*, wadr::CXKSFile*, int) override
    {
        seen = doc->GetCurrentDocPageForSymDependCache();
    }
    CSketchDoc* doc;
    // Stays null if the object is not written or no symbol is current at that time.
    CLibraryItem* seen = nullptr;
};

TEST_F(DocumentPageXKSTest, SymbolFilesAreKeptFromDeletionAndTellTheDependencyCache)
{
    CDocumentPage* symbol = AddSymbol(u"Star");
    auto* probe = new CurrentSymbolProbe(&doc);
    // AddSymbol() made the layer the content's first child, which is what makes the cast valid. As
    // a child of the frame, the probe is written along with the symbol.
    static_cast<CPicLayer*>(symbol->GetContent()->GetFirstChild())->FindFrame(0)->AddChild(probe, CPicObj::kLast);
    MainFileRecorder main;
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_EQ(probe->seen, symbol);
    // The current symbol is set only for the length of the write. Left in place, it would gather
    // the references of whatever is written next.
    EXPECT_EQ(doc.GetCurrentDocPageForSymDependCache(), nullptr);

    // A second symbol whose timeline refers to this one.
    CDocumentPage* holder = AddSymbol(u"Holder");
    CSymDependCache* cache = doc.GetSymDependCacheObject();
    // Records by hand that the holder refers to the symbol: references go to whichever page is
    // current, so it is set before the call and taken back after it.
    cache->SetCurrentDocPage(holder);
    cache->AddSymbolReference(symbol);
    cache->SetCurrentDocPage(nullptr);
    // Cleared so that the mark seen below can come only from the symbol's move to the trash.
    holder->SetModified(false);

    // Into the trash: the file is queued, the referring symbol is marked
    // for writing and the symbol leaves the cache; out again: the deletion
    // is withdrawn.
    symbol->SetParentID(kTrashFolderID);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued()[0], CString(u"Star.xml"));
    EXPECT_TRUE(holder->IsModified());
    // The cache entry goes after the holder has been marked; in the other order there would be no
    // references left to find it by.
    EXPECT_EQ(cache->GetReferences(symbol), nullptr);
    symbol->SetParentID(kNoParentID);
    EXPECT_TRUE(Queued().empty());

    // A save that keeps the file (unchanged) withdraws a queued deletion too,
    // unless it is not the document's own save.
    symbol->SetParentID(kTrashFolderID);
    // A save to some other place says nothing about the document's own folder, so the deletion
    // queued for that folder has to stay.
    doc.SetOwnFolderSave(false);
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_EQ(Queued().size(), 1u);
    doc.SetOwnFolderSave(true);
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_TRUE(Queued().empty());

    // Renaming marks the symbols that refer to this one.
    cache->SetCurrentDocPage(holder);
    // The reference must be recorded again, because the move to the trash took the symbol out of
    // the cache.
    cache->AddSymbolReference(symbol);
    cache->SetCurrentDocPage(nullptr);
    holder->SetModified(false);
    symbol->SetLabel(u"Sun");
    EXPECT_TRUE(holder->IsModified());
}

TEST_F(DocumentPageXKSTest, ReadOnlyFilesASaveWouldWriteAreListed)
{
    // The process id in the folder name keeps test runs going on at the same time apart.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kesto_readonly_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "LIBRARY");
    std::filesystem::create_directories(root / "bin");
    for (const auto& name : {root / "LIBRARY" / "Star.xml", root / "bin" / "preview.swf"}) {
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its write permission is taken away.
        std::ofstream(name) << "x";
        ::chmod(name.c_str(), 0444);
    }
    const std::u16string folder = CString::FromUtf8(root.string() + "/").GetString();
    // The pointer leads into the string above, which therefore has to outlive the calls that use
    // it.
    auto folderText = reinterpret_cast<const unsigned short*>(folder.c_str());

    CDocumentPage* symbol = AddSymbol(u"Star");
    // The symbol now counts as already saved to this file. Together with the cleared mark, that
    // lets an incremental save keep the file, so its being read-only does not matter.
    symbol->SetSavedXksLibraryPath(CString(u"Star.xml"));
    symbol->SetModified(false);
    std::vector<CString> locked;
    symbol->CanWriteModifiedItemToXKS(folderText, &locked);
    EXPECT_TRUE(locked.empty());  // kept as it is by an incremental save

    symbol->SetModified(true);
    // A modified symbol would write its embedded movie as well, so the file in the bin folder is
    // checked too and listed after the symbol's own.
    symbol->GetPropertySymbol().m_livePreviewMovie.SetBinName(u"preview.swf");
    symbol->CanWriteModifiedItemToXKS(folderText, &locked);
    ASSERT_EQ(locked.size(), 2u);
    EXPECT_EQ(locked[0].ToUtf8(), (root / "LIBRARY" / "Star.xml").string());
    EXPECT_EQ(locked[1].ToUtf8(), (root / "bin" / "preview.swf").string());
    // Removing the files needs write permission on their folders, not on the files, so the
    // read-only ones go too.
    std::filesystem::remove_all(root);
}

// Names are decoded in one pass: two or three decimal digits after "&#" become a character, with
// no closing ";" expected. "&#38#38" gives "&" for the first code and the rest is copied, so the
// result is "&#38" and not "&".
TEST(DocumentPageXKSNames, EncodedCharactersOfTimelineNamesAreDecoded)
{
    const struct
    {
        const char* stored;
        const char16_t* name;
    } cases[] = {
        {"A&#47B", u"A/B"},           // two digits
        {"A&#123;B", u"A{;B"},        // three digits, the ";" stays
        {"&#38#38", u"&#38"},         // a decoded "&" starts nothing new
        {"&#4x &#", u"&#4x &#"},      // not two digits
        {"Scene 1", u"Scene 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CDocumentPage page;
        // The page has no document and is given none, so the decoding does not depend on one.
        ASSERT_TRUE(page.ReadXKS(nullptr, c.stored, 0, "", true));
        EXPECT_EQ(page.GetName(), CString(c.name));
        page.FreeContents();
    }
}

TEST_F(DocumentPageXKSTest, APageTakesTheDocumentOfTheReaderThatReadsIt)
{
    // Declared before the page, so the page, which ends up pointing to it, is destroyed first.
    CSketchDoc other;
    CDocumentPage page;
    page.SetSketchDoc(&doc);
    // No reader's document, or its own: the page keeps its document.
    ASSERT_TRUE(page.ReadXKS(nullptr, "Scene 1", 0, "", true));
    EXPECT_EQ(page.GetDocModel(), static_cast<CDocumentModel*>(&doc));
    ASSERT_TRUE(page.ReadXKS(&doc, "Scene 1", 0, "", true));
    EXPECT_EQ(page.GetDocModel(), static_cast<CDocumentModel*>(&doc));
    // Another reader's document: the page is that document's now.
    ASSERT_TRUE(page.ReadXKS(&other, "Scene 1", 0, "", true));
    EXPECT_EQ(page.GetDocModel(), static_cast<CDocumentModel*>(&other));
    // The page is taken from its last document before its content is freed, so neither document is
    // involved in the clean-up.
    page.SetSketchDoc(nullptr);
    page.FreeContents();
}

} // namespace document_page_xks_tests
