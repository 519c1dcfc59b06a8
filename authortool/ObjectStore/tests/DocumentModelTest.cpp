// The object tree and the library model reach a document only through its
// model: a test document that is no application document is enough for
// items, their linkage and the liveness test.
#include "ObjectStore/tests/TestDocumentModel.h"

#include <memory>

#include <gtest/gtest.h>

#include "Library/LibraryFolder.h"
#include "Library/LinkageProps.h"

namespace {

TEST(DocumentModel, AnItemAdoptedByATestDocumentReachesItsModelAndNoApplicationDocument)
{
    TestDocumentModel doc;
    CLibraryFolder folder{CString(u"Folder")};
    folder.SetDocument(&doc);
    EXPECT_EQ(folder.GetDocModel(), &doc);
    EXPECT_EQ(folder.GetDocument(), nullptr);
    EXPECT_EQ(folder.Linkage().GetDocModel(), &doc);
    folder.SetDocument(nullptr);
    EXPECT_EQ(folder.GetDocModel(), nullptr);
    EXPECT_EQ(folder.Linkage().GetDocModel(), nullptr);
}

TEST(DocumentModel, ADocumentIsLiveFromConstructionToDestruction)
{
    EXPECT_FALSE(IsLiveDocumentModel(nullptr));
    const CDocumentModel* gone = nullptr;
    {
        TestDocumentModel doc;
        EXPECT_TRUE(IsLiveDocumentModel(&doc));
        gone = &doc;
    }
    EXPECT_FALSE(IsLiveDocumentModel(gone));
}

// The linkage's identifier and class name fall back on each other by the
// document's script version, and a shared item's URL is the document's.
TEST(DocumentModel, LinkageAsksTheModelForTheScriptVersionAndTheSharedURL)
{
    struct Case {
        int asVersion;
        const char16_t* identifier;
        const char16_t* className;
        const char16_t* wantIdentifier;
        const char16_t* wantClassName;
    };
    const Case cases[] = {
        {2, u"", u"Ball", u"Ball", u"Ball"},
        {3, u"", u"Ball", u"", u"Ball"},
        {3, u"ball", u"", u"ball", u"ball"},
        {2, u"ball", u"", u"ball", u""},
    };
    for (const Case& c : cases) {
        TestDocumentModel doc;
        doc.asVersion = c.asVersion;
        CLinkageProps linkage;
        linkage.SetDocument(&doc);
        linkage.SetIdentifier(CString(c.identifier));
        linkage.SetClassname(CString(c.className));
        EXPECT_EQ(linkage.GetIdentifier(), CString(c.wantIdentifier)) << c.asVersion;
        EXPECT_EQ(linkage.GetClassname(), CString(c.wantClassName)) << c.asVersion;
    }

    TestDocumentModel doc;
    CLinkageProps linkage;
    linkage.SetDocument(&doc);
    linkage.SetLinkageType(CLinkageProps::kExported);
    linkage.SetExportType(CLinkageProps::kExportShared);
    linkage.SetURL(CString(u"lib.swf"), true);
    EXPECT_EQ(doc.exportURL, CString(u"lib.swf"));
    EXPECT_EQ(linkage.GetURL(), CString(u"lib.swf"));
}

// A linkage that outlives its document never reaches it: the script version
// counts as an old one and a shared item has no URL.
TEST(DocumentModel, LinkageOfADocumentThatIsGoneNeverReachesIt)
{
    CLinkageProps linkage;
    {
        auto doc = std::make_unique<TestDocumentModel>();
        doc->asVersion = 2;
        linkage.SetDocument(doc.get());
        linkage.SetLinkageType(CLinkageProps::kExported);
        linkage.SetExportType(CLinkageProps::kExportShared);
        linkage.SetURL(CString(u"own.swf"), false);
        doc->exportURL = CString(u"document.swf");
        linkage.SetClassname(CString(u"Ball"));
        EXPECT_EQ(linkage.GetIdentifier(), CString(u"Ball"));
        EXPECT_EQ(linkage.GetURL(), CString(u"document.swf"));
    }
    EXPECT_EQ(linkage.GetIdentifier(), CString(u"Ball"));
    EXPECT_EQ(linkage.GetClassname(), CString(u"Ball"));
    EXPECT_EQ(linkage.GetURL(), CString());
    linkage.SetURL(CString(u"later.swf"), true);
    EXPECT_EQ(linkage.GetURL(), CString());
}

}  // namespace
