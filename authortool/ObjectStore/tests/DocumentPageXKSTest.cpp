// Scenes and symbols in the document folder: what the main file gets, when
// a symbol's own file is written again, renames, and symbol attributes read.
#include <gtest/gtest.h>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "AppFramework/SketchDoc.h"
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"
#include "XKSRecorder.h"

namespace document_page_xks_tests {

class MainFileRecorder : public xkstest::XKSRecorder
{
public:
    wadr::QELTErrorPtr addInclude(wadr::CStr href, int kind, bool immediately, wadr::CStr id, unsigned) override
    {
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
        ASSERT_EQ(wadr::CWadrel::OpenXKSCustom(this, wadr::kContainerNew, file, wadr::getMemContainerFactory(),
                                               nullptr, nullptr),
                  nullptr);
        doc.SetFolderFormat(true);
    }
    void TearDown() override
    {
        wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        CPicObj::FreeLostList(true);
    }

    CDocumentPage* AddSymbol(const char16_t* name)
    {
        auto* page = new CDocumentPage(&doc);
        page->SetLabel(name);
        page->SetSymbolNumber(static_cast<uint32_t>(symbols.size() + 1));
        auto* content = new CPicPage;
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        layer->Create();
        page->SetContent(content);
        page->SetPrevPage(symbols.empty() ? nullptr : symbols.back().get());
        if (!symbols.empty())
            symbols.back()->SetNextPage(page);
        else
            doc.SetFirstSymbol(page);
        symbols.emplace_back(page);
        return page;
    }
    bool Exists(const char* path)
    {
        wadr::IKSItem* item = nullptr;
        file->findFolderItem(path, item, wadr::kRootLibrary);
        return item != nullptr;
    }

    wadr::CXKSFile* file = nullptr;
    CSketchDoc doc;
    std::vector<std::unique_ptr<CDocumentPage>> symbols;
};

TEST_F(DocumentPageXKSTest, UnchangedSymbolsKeepTheirFilesAndRenamesMoveThem)
{
    CDocumentPage* symbol = AddSymbol(u"Star");
    MainFileRecorder main;
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_TRUE(Exists("Star.xml"));
    EXPECT_EQ(main.calls.front(), "include Star.xml 1 id");
    EXPECT_EQ(symbol->GetSavedXksLibraryPath(), CString(u"Star.xml"));
    EXPECT_FALSE(symbol->IsModified());

    // Saved again unchanged into the same folder: only the include.
    CXksIoFile remove(CXksIoFile::kXksIoDocumentFile);
    ASSERT_TRUE(remove.Delete(u"Star.xml", file, 0));
    ASSERT_TRUE(remove.Open(u"Star.xml", CXksIoFile::kXksIoWrite, file, 0, nullptr));
    remove.Write("kept", 4);
    remove.Close();
    main.calls.clear();
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_EQ(main.calls.size(), 1u);
    CXksIoFile check(CXksIoFile::kXksIoDocumentFile);
    ASSERT_TRUE(check.Open(u"Star.xml", CXksIoFile::kXksIoRead, file, 0, nullptr));
    EXPECT_EQ(check.GetSize(), 4u);
    check.Close();

    // Renamed: the new file is written and the old one goes.
    symbol->SetLabel(u"Moon");
    ASSERT_TRUE(symbol->WriteXKSSymbol(&main, file, 0));
    EXPECT_TRUE(Exists("Moon.xml"));
    EXPECT_FALSE(Exists("Star.xml"));

    // Unless another symbol still has the old path.
    CDocumentPage* other = AddSymbol(u"Moon");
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
    ASSERT_TRUE(symbol->ReadXKSSymbol("../../outside", 0, 0, 0, 0, 0, false, 0, false, false, SPOINT{0, 0}));
    EXPECT_TRUE(symbol->GetSavedXksLibraryPath().IsEmpty());
    symbol->SetIncludeHrefUTF8("/etc/passwd");
    EXPECT_TRUE(symbol->GetIncludeHref().IsEmpty());
    symbol->SetToDelayLoadFromXKS("a/b.xml");
    EXPECT_TRUE(symbol->IsDelayLoad());
    EXPECT_EQ(symbol->GetIncludeHref(), CString(u"a/b.xml"));
}

TEST_F(DocumentPageXKSTest, ScaleNineGridsReadInPixels)
{
    CDocumentPage* symbol = AddSymbol(u"Grid");
    ASSERT_TRUE(symbol->ReadXKSSymbol("Grid", 10.5, 20, 110.5, 120, 7, true, 3, false, true, SPOINT{5, 6}));
    SRECT grid;
    symbol->GetScale9Rect(grid);
    EXPECT_TRUE(symbol->GetScale9());
    EXPECT_EQ(grid.xmin, 210);
    EXPECT_EQ(grid.ymin, 400);
    EXPECT_EQ(grid.xmax, 2210);
    EXPECT_EQ(grid.ymax, 2400);
    EXPECT_EQ(symbol->GetSavedXksLibraryPath(), CString(u"Grid.xml"));
    EXPECT_TRUE(symbol->IsSpriteSubclass());
    ASSERT_TRUE(symbol->ReadXKSSymbol("Grid.xml", 0, 0, 0, 0, 7, false, 3, false, false, SPOINT{0, 0}));
    EXPECT_FALSE(symbol->GetScale9());
}

TEST_F(DocumentPageXKSTest, SceneDataBindingsByVersion)
{
    CDocumentPage scene(&doc);
    scene.SetLabel(u"Scene 1");
    scene.SetStreamName(CString(u"P 1 5"));
    auto* content = new CPicPage;
    scene.SetContent(content);
    content->GetGuides().push_back(CGuideLine(true, 2000));
    scene.SetDataBindingXML("<bindings/>");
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
            EXPECT_EQ(main.calls.front(), "timeline2 Scene 1 0 P 1 5.xml");
        }
    }
}

} // namespace document_page_xks_tests
