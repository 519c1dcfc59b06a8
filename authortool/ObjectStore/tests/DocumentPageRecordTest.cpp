// The document page's content stream (the page of layers, or the oldest
// one-shape layout) and the stream name of its record; a page stream with
// every kind of content comes back equal for every version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/MediaSound.h"
#include "TestDocument.h"
#include "RecordBytes.h"

using namespace recordtest;

namespace document_page_record_tests {

// Each test body runs between the class registration and the final clearing of the lost list.
// TearDown is called after the body has returned, so the documents, pages and shapes that are
// locals of a test are already destroyed when FreeLostList runs.
class DocumentPageRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectStoreClassInit(); }
    void TearDown() override { CPicObj::FreeLostList(true); }
};

TEST_F(DocumentPageRecordTest, StreamNames)
{
    // The bytes are a count and then the characters. Schema 25 counts two-byte units, low byte
    // first, so 03 5000 2000 3100 is "P 1"; schema 17 counts single bytes including the closing
    // zero, so the same name has count 4. The count 32 case carries all of its 64 bytes, so
    // running out of data is not what refuses it. Cause 0 means the read succeeded.
    const struct
    {
        const char* name;
        std::string bytes;
        int schema;
        int cause;
    } cases[] = {
        {"utf-16", "03 5000 2000 3100", 25, 0},
        {"multibyte with terminator", "04 50 20 31 00", 17, 0},
        {"count 0", "00", 25, 3},
        {"count 32", "20" + std::string(64 * 2, '4'), 25, 3},
        {"hyphen", "02 5000 2d00", 25, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString name;
        EXPECT_EQ(Load(Hex(c.bytes), [&](CArchive& ar) { CDocumentPage::ReadString(ar, c.schema, name); }), c.cause);
        if (c.cause == 0) {
            EXPECT_EQ(name, CString(u"P 1"));
        }
    }
    // The schema passed to WriteString picks the form, and each result must match the bytes the
    // read cases above accept.
    const Bytes written = Store(130, [](CArchive& ar) { CDocumentPage::WriteString(ar, 25, CString(u"P 1")); });
    EXPECT_EQ(AsHex(written), AsHex(Hex("03 5000 2000 3100")));
    const Bytes old = Store(6, [](CArchive& ar) { CDocumentPage::WriteString(ar, 17, CString(u"P 1")); });
    EXPECT_EQ(AsHex(old), AsHex(Hex("04 50 20 31 00")));
}

// A page with a folder and its child, a guide and its guided layer, a mask
// and its masked layer, labels of every type, a sound, a script, eases,
// hints and guides.
void BuildRichPage(CPicPage& page, CMediaSound* sound)
{
    // Layers are appended, and the first child is the bottom row, while GetLayerFromIndex counts
    // from the top. The last one added, the folder, therefore has index 0, and the mask, the guide
    // and the folder each end up directly above the layer that is attached to them.
    auto add = [&](const char16_t* name) {
        auto* layer = new CPicLayer;
        layer->SetName(CString(name), false);
        page.AddChild(layer, CPicObj::kLast);
        return layer;
    };
    CPicLayer* masked = add(u"masked");
    CPicLayer* mask = add(u"mask");
    CPicLayer* guided = add(u"guided");
    CPicLayer* guide = add(u"guide");
    CPicLayer* child = add(u"child");
    CPicLayer* folder = add(u"folder");
    for (CPicLayer* l : {masked, mask, guided, guide, child})
        l->Create()->SetDuration(4);
    mask->SetClipper(true, false);
    guide->SetGuide(true);
    folder->SetFolder();
    masked->AttachMask(mask);
    guided->AttachGuide(guide);
    child->SetParentFolder(folder);

    CPicFrame* tween = masked->Create();
    tween->SetDuration(6);
    tween->SetKeyMode(int32_t{CPicFrame::kClassicTween} | CPicFrame::kScale);
    tween->SetLabel(CString(u"start"), CPicFrame::kLabelName);
    CustomEase ease;
    // Describe prints only an E for a frame with a custom ease, so the flag set below is what
    // shows up in the comparison, not this point.
    ease.AppendPoint(EasePointOf(0, 0, 0, 0, 0.5, 0));
    tween->SetCustomEase(0, ease);
    tween->SetHasCustomEase(true);
    tween->Actions().SetActionText(CString(u"play();"));
    CPicFrame* comment = guided->Create();
    comment->SetLabel(CString(u"note"), CPicFrame::kLabelComment);
    CPicFrame* anchor = child->Create();
    anchor->SetLabel(CString(u"home"), CPicFrame::kLabelName);
    // A bookmark is a name label with an extra flag: Describe gives "home/0B" here and "start/0"
    // for the plain name.
    anchor->SetBookmark(true);
    anchor->SetSound(sound);
    page.GetGuides().push_back(CGuideLine(true, 400));
    page.GetGuides().push_back(CGuideLine(false, -60));
}

// Turns a page into text, so that a stored page and its reloaded copy can be compared as strings
// although their objects differ. Each layer gives one line from the top row down, with its type,
// parent and keyframes; the guides follow on a last line. The page must not be null.
std::string Describe(CPicPage* page)
{
    std::string out;
    for (int i = 0; i < page->GetNumLayers(); ++i) {
        CPicLayer* layer = page->GetLayerFromIndex(i);
        out += layer->GetName().ToUtf8() + " t" + std::to_string(layer->GetLayerType());
        const int parent = [&] {
            // The parent is written as its row index because pointers differ between two pages.
            // The child layer gives "child t0 p0:" as its folder is row 0; a layer without a
            // parent matches no row and gives -1.
            for (int j = 0; j < page->GetNumLayers(); ++j)
                if (page->GetLayerFromIndex(j) == layer->GetParentLayer())
                    return j;
            return -1;
        }();
        out += " p" + std::to_string(parent) + ":";
        for (CPicObj* c = layer->GetFirstChild(); c; c = c->GetNext()) {
            CPicFrame* f = c->GetCPicFramePtr();
            out += " [" + std::to_string(f->GetDuration()) + " " + std::to_string(f->GetKeyMode()) + " " +
                   f->GetLabel().ToUtf8() + "/" + std::to_string(f->GetLabelType()) + (f->IsBookmark() ? "B" : "") +
                   (f->HasSound() ? " s" + std::to_string(f->GetSoundID()) : "") + " " +
                   f->Actions().GetActionText().ToUtf8() + (f->HasCustomEase() ? " E" : "") + "]";
        }
        out += "\n";
    }
    for (const CGuideLine& g : page->GetGuides())
        out += (g.IsVertical() ? "v" : "h") + std::to_string(g.Location()) + " ";
    return out;
}

TEST_F(DocumentPageRecordTest, PageStreamsComeBackEqualForEveryVersion)
{
    CSketchDoc doc;
    // The sound belongs to the document that is handed to both Store and Load, so the frame's
    // sound and its ID can be compared after reading.
    CMediaSound& sound = AddTestSound(doc, 9);
    CDocumentPage source(&doc);
    auto* content = new CPicPage;
    BuildRichPage(*content, &sound);
    source.SetContent(content);
    // Taken once before the first store, so every version is measured against the same untouched
    // description.
    const std::string expected = Describe(content);

    // Version 0: an archive without a document (the newest schemas).
    for (int version : {0, 5, 6, 7, 8, 9, 10, 11, 115, 120, 130}) {
        SCOPED_TRACE(version);
        const Bytes bytes = Store(version, [&](CArchive& ar) { source.SerializeContent(ar); }, &doc);
        doc.SetKsaVersionForSaveAs(130);
        // Only when the environment variable is set are the newest version's bytes also written
        // out, to a file named rich-page. The directory must already exist, since ofstream does
        // not create it.
        if (const char* dir = std::getenv("KESTO_PAGE_SEED_DIR"); dir && version == 130) {
            std::ofstream(std::string(dir) + "/rich-page", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        }
        CDocumentPage back(&doc);
        ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.SerializeContent(ar); }, &doc), 0);
        ASSERT_NE(back.GetContent(), nullptr);
        std::string got = Describe(back.GetContent());
        std::string want = expected;
        // Version 0 has to be excluded by hand, because it stands for the newest schemas although
        // it is the smallest number. The loop removes one mark per pass, so "play(); E]" becomes
        // "play();]", and it ends when none is left.
        if (version > 0 && version < 8) {
            // Custom eases came with version 8.
            for (auto* s : {&got, &want})
                for (size_t at; (at = s->find(" E]")) != std::string::npos;)
                    s->replace(at, 3, "]");
        }
        if (version == 5) {
            // Version 5 knows no folders: the folder came back as a guide
            // without children.
            const std::string folderLine = "folder t3 p-1:";
            // Checked first because replace throws out_of_range when find returned npos.
            ASSERT_NE(want.find(folderLine), std::string::npos);
            want.replace(want.find(folderLine), folderLine.size(), "folder t1 p-1:");
            // With its folder gone the child has no parent, so row 0 becomes -1. The lengths 12
            // here and 7 below are those of the searched texts.
            want.replace(want.find("child t0 p0:"), 12, "child t0 p-1:");
            // Bookmarks came with version 6.
            want.replace(want.find("home/0B"), 7, "home/0");
        }
        EXPECT_EQ(got, want);
        // Describe does not show the owner, so it is checked apart: the content must point to the
        // page that read it.
        EXPECT_EQ(back.GetContent()->GetOwner(), &back);
    }
}

TEST_F(DocumentPageRecordTest, OldestLayoutBecomesLayers)
{
    CPicShape old(true);
    auto* plain = new CPicShape(true);
    auto* background = new CPicShape(true);
    old.AddChild(plain, CPicObj::kLast);
    old.AddChild(background, CPicObj::kLast);
    // This call is the only difference between the two child shapes, and it decides which one goes
    // to the Background layer. The shape found there is no longer locked.
    background->Lock(false, true);
    Bytes bytes = Store(130, [&](CArchive& ar) { ar.WriteObject(&old); });
    // WriteObject stores just the shape, so the zero byte that precedes it in this layout is put
    // in front by hand.
    bytes.insert(bytes.begin(), 0);

    CDocumentPage page;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { page.SerializeContent(ar); }), 0);
    CPicPage* content = page.GetContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetNumLayers(), 2);
    // The background layer is the bottom row.
    CPicLayer* bottom = content->GetFirstChild()->GetCPicLayerPtr();
    EXPECT_EQ(bottom->GetName(), CString(u"Background"));
    EXPECT_EQ(content->GetLayerFromIndex(0)->GetName(), CString(u"Normal"));
    CPicObj* moved = bottom->GetFirstChild()->GetFirstChild();
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(moved->IsLocked());

    // Without its shape object the stream is refused.
    CDocumentPage empty;
    // The first zero is the same leading byte as above; the other two are the tag CArchive uses
    // for a null object.
    EXPECT_EQ(Load(Hex("00 0000"), [&](CArchive& ar) { empty.SerializeContent(ar); }), 1);
}

TEST_F(DocumentPageRecordTest, PageRecordsByVersion)
{
    CSketchDoc doc;
    CDocumentPage page(&doc);
    page.SetLabel(u"Symbol 1");
    page.SetStreamName(CString(u"S 1 100"));
    page.SetSymbolNumber(4);
    page.SetSymbolType(CDocumentPage::kMovieClip);
    page.SetScale9(true);
    page.SetScale9Rect(SRECT{210, 2210, 400, 2400});
    page.SetXformPoint(true, SPOINT{-20, 40});
    page.SetComponentText(CString(u"a\rb"));
    page.GetPropertySymbol().m_componentToolTip = CString(u"tip");
    page.GetPropertySymbol().m_livePreviewMovie.SetSwfBytes(std::vector<uint8_t>{1, 2, 3});
    page.SetTemplateName(CString(u"tmpl"));
    page.SetIsSpriteSubclass(true);

    // Pairs of save version and the schema expected as the record's first byte. Versions 10 and
    // 130 share schema 25. A field newer than the version is lost on saving: version 7 writes
    // schema 22, and the page read back has no scale-9 grid and an empty rectangle.
    const std::pair<int, int> schemas[] = {{5, 12}, {6, 17}, {7, 22}, {8, 23}, {9, 24}, {10, 25}, {130, 25}};
    for (auto [version, schema] : schemas) {
        SCOPED_TRACE(version);
        const Bytes bytes = Store(version, [&](CArchive& ar) { page.Serialize(ar); }, &doc);
        doc.SetKsaVersionForSaveAs(130);
        EXPECT_EQ(bytes.front(), schema);
        CDocumentPage back(&doc);
        ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &doc), 0);
        EXPECT_EQ(back.GetName(), CString(u"Symbol 1"));
        EXPECT_EQ(back.GetStreamName(), CString(u"S 1 100"));
        EXPECT_EQ(back.GetSymbolNumber(), 4u);
        EXPECT_EQ(back.GetSymbolType(), CDocumentPage::kMovieClip);
        EXPECT_EQ(back.GetScale9(), version >= 8);
        SRECT grid;
        back.GetScale9Rect(grid);
        EXPECT_EQ(grid.xmin, version >= 8 ? 210 : rectEmptyValue);
        EXPECT_EQ(back.HasXformPoint(), version >= 9);
        EXPECT_EQ(back.IsSpriteSubclass(), version >= 10);
        if (version >= 6) {
            EXPECT_EQ(back.GetPropertySymbol().m_componentToolTip, CString(u"tip"));
            EXPECT_EQ(back.GetComponentText(), CString(u"a\rb"));
        }
        if (version >= 7) {
            EXPECT_EQ(back.GetPropertySymbol().m_livePreviewMovie.CopySwfBytes(), (std::vector<uint8_t>{1, 2, 3}));
            EXPECT_EQ(back.GetTemplateName(), CString(u"tmpl"));
        }
    }

    Bytes newer = Store(130, [&](CArchive& ar) { page.Serialize(ar); }, &doc);
    // One above the newest schema, with the rest of the record intact, so the schema byte alone
    // causes the refusal.
    newer[0] = 26;
    CDocumentPage refused(&doc);
    EXPECT_EQ(Load(newer, [&](CArchive& ar) { refused.Serialize(ar); }, &doc), 3);

    // Screen pages are not saved for version 6.
    CDocumentPage screen(&doc);
    screen.SetSymbolType(CDocumentPage::kScreen);
    doc.SetKsaVersionForSaveAs(6);
    {
        // The archive stays the same and only the document's save version changes between the two
        // checks, which shows that AllowSerialize asks the document. The archive is declared after
        // its file and so is destroyed before it.
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(&doc);
        EXPECT_FALSE(screen.AllowSerialize(ar));
        doc.SetKsaVersionForSaveAs(7);
        EXPECT_TRUE(screen.AllowSerialize(ar));
        ar.Abort();
    }
}

} // namespace document_page_record_tests
