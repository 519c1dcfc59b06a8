// What the object tree asks of the libraries above it (the media importers
// and exporters, the publish settings, the script parser, the application
// document's model) goes through procedures the application installs; with
// none installed each call fails cleanly, and an installed one is handed the
// tree's own arguments.
#include "ObjectStore/tests/TestDocumentModel.h"

#include <gtest/gtest.h>

#include "ASCompiler/shared/ScriptParser.h"
#include "ObjectStore/LibraryFileProcs.h"
#include "ObjectStore/PicSwf.h"

namespace {

struct Seen
{
    CDocumentModel* doc = nullptr;
    CMediaElem* item = nullptr;
    CString path;
    int quality = 0;
    int type = 0;
    int versions = 0;
    int calls = 0;
};
Seen g_seen;

class InstalledProcs : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        libraryfiles::SetProcs({});
        SetSwfPathProc(nullptr);
        scriptparser::SetParseProc(nullptr);
        SetModelOfDocumentProc(nullptr);
        g_seen = Seen();
    }
};

TEST_F(InstalledProcs, WithoutThemEveryCallFailsAndChangesNothing)
{
    TestDocumentModel doc;
    doc.path = u"/tmp/saved.ksa";
    CString name(u"kept");
    EXPECT_FALSE(libraryfiles::ImportForXKS(&doc, CString(u"/tmp/a.png"), name));
    EXPECT_EQ(name, CString(u"kept"));
    EXPECT_FALSE(libraryfiles::ExportFromLibrary(nullptr, CString(u"/tmp/a.png"), -1));
    EXPECT_FALSE(libraryfiles::ImportPNGIntoItem(CString(u"/tmp/a.png"), nullptr));
    CString swf(u"old");
    GetSwfPath(&doc, swf);
    EXPECT_TRUE(swf.IsEmpty());
    CString text(u"x = 1;");
    AsNode* root = nullptr;
    EXPECT_FALSE(scriptparser::ParseScript(kActionFrame, text, 0, 0, 8, 2, &root));
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(ModelOfDocument(static_cast<CSketchDoc*>(nullptr)), nullptr);
}

TEST_F(InstalledProcs, InstalledOnesAreHandedTheTreesArguments)
{
    libraryfiles::Procs procs;
    procs.importForXKS = +[](CDocumentModel* doc, const CString& path, CString& itemName) {
        g_seen.doc = doc;
        g_seen.path = path;
        ++g_seen.calls;
        itemName = u"Imported";
        return true;
    };
    procs.exportFromLibrary = +[](CMediaElem* item, const CString& path, int quality) {
        g_seen.item = item;
        g_seen.path = path;
        g_seen.quality = quality;
        ++g_seen.calls;
        return false;
    };
    libraryfiles::SetProcs(procs);
    TestDocumentModel doc;
    CString name;
    EXPECT_TRUE(libraryfiles::ImportForXKS(&doc, CString(u"/tmp/in.wav"), name));
    EXPECT_EQ(g_seen.doc, &doc);
    EXPECT_EQ(g_seen.path, CString(u"/tmp/in.wav"));
    EXPECT_EQ(name, CString(u"Imported"));
    // An answer of the procedure is the tree's answer; an absent one fails.
    EXPECT_FALSE(libraryfiles::ExportFromLibrary(nullptr, CString(u"/tmp/out.png"), 80));
    EXPECT_EQ(g_seen.path, CString(u"/tmp/out.png"));
    EXPECT_EQ(g_seen.quality, 80);
    EXPECT_FALSE(libraryfiles::ImportPNGIntoItem(CString(u"/tmp/out.png"), nullptr));
    EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(InstalledProcs, TheMoviePathIsAskedOnlyForASavedDocument)
{
    SetSwfPathProc(+[](CDocumentModel* doc, CString& out) {
        g_seen.doc = doc;
        ++g_seen.calls;
        out = u"/tmp/saved.swf";
    });
    TestDocumentModel doc;
    CString swf(u"old");
    GetSwfPath(&doc, swf);
    EXPECT_TRUE(swf.IsEmpty());
    GetSwfPath(nullptr, swf);
    EXPECT_EQ(g_seen.calls, 0);
    doc.path = u"/tmp/saved.ksa";
    GetSwfPath(&doc, swf);
    EXPECT_EQ(swf, CString(u"/tmp/saved.swf"));
    EXPECT_EQ(g_seen.doc, &doc);
    EXPECT_EQ(g_seen.calls, 1);
}

TEST_F(InstalledProcs, TheParserAndTheModelConversionAreTheInstalledOnes)
{
    scriptparser::SetParseProc(+[](ACTIONTYPE type, CString& text, unsigned long compileFlags, unsigned parseFlags,
                                   int playerVersion, int asVersion, AsNode** root) {
        *root = nullptr;
        ++g_seen.calls;
        g_seen.path = text;
        g_seen.type = static_cast<int>(type);
        g_seen.versions = playerVersion * 10 + asVersion;
        return compileFlags == 0x201 && parseFlags == 0x200001;
    });
    CString text(u"stop();");
    AsNode* root = nullptr;
    EXPECT_TRUE(scriptparser::ParseScript(kActionButton, text, 0x201, 0x200001, 8, 2, &root));
    EXPECT_EQ(g_seen.path, CString(u"stop();"));
    EXPECT_EQ(g_seen.type, static_cast<int>(kActionButton));
    EXPECT_EQ(g_seen.versions, 82);
    EXPECT_FALSE(scriptparser::ParseScript(kActionButton, text, 0, 0, 8, 2, &root));

    static TestDocumentModel model;
    SetModelOfDocumentProc(+[](CSketchDoc*) -> CDocumentModel* { return &model; });
    // Only the address is handed on: no application document is made here.
    auto* document = reinterpret_cast<CSketchDoc*>(&g_seen);
    EXPECT_EQ(ModelOfDocument(document), &model);
    EXPECT_EQ(ModelOfDocument(static_cast<const CSketchDoc*>(document)), &model);
    EXPECT_EQ(ModelOfDocument(static_cast<CSketchDoc*>(nullptr)), nullptr);
}

}  // namespace
