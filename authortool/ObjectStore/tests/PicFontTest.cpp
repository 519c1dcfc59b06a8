// Font placements: the binary record by document version, the clipboard's
// element, and placements whose item is missing or was destroyed.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFont.h"
#include "RecordBytes.h"
#include "XKSRecorder.h"

namespace {

using recordtest::Bytes;

// The calls a placement can write itself through land as text in one list, so a test compares the
// whole output, order included. The null answer reports no error to the writer.
class FontPlacementRecorder : public xkstest::XKSRecorder
{
public:
    wadr::QELTErrorPtr addDOMFontInstance(wadr::CStr name) override
    {
        calls.push_back(std::string("instance ") + name);
        return nullptr;
    }
    wadr::QELTErrorPtr startPrototypeElement(wadr::CStr name, const wadr::CWDPrivAttrs* attrs, wadr::CStr,
                                             wadr::CStr) override
    {
        const char* item = attrs ? attrs->getValue("libraryItemName") : nullptr;
        calls.push_back(std::string("prototype ") + name + " " + (item ? item : "-"));
        return nullptr;
    }
};

// A paste context that only makes itself current.
struct FontPlacementPaste : CClipContext
{
    // Being current is just the global pointing here, so it lasts as long as the object's scope.
    // The destructor sets null and does not bring back an earlier context, so two of these must
    // not be nested.
    FontPlacementPaste() { theClipContext = this; }
    ~FontPlacementPaste() override { theClipContext = nullptr; }
};

class PicFontTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }

    // The item is created in `into` and the tests never delete the pointer. The label given here
    // is the name that a read-back item and the written libraryItemName are compared with.
    CFontElem* AddFont(CSketchDoc& into, const char16_t* name)
    {
        auto* item = new CFontElem;
        item->CreateQuietly(&into);
        item->SetLabel(name, false);
        return item;
    }

    // The bytes a bare object record takes for the version.
    static size_t BaseRecordSize(int version)
    {
        // Measured, because the size depends on the version. A placement's record begins with this
        // same object record, so the size is also the offset of the placement's own first byte.
        CPicObj base;
        return recordtest::Store(version, [&](CArchive& ar) { base.Serialize(ar); }).size();
    }

    CSketchDoc doc;
};

TEST_F(PicFontTest, TheRecordKeepsTheWholeItemForVersionFiveAndItsIdLater)
{
    CFontElem* body = AddFont(doc, u"Body");
    body->SetFontID(7);
    struct Case {
        const char* what;
        int version;
        bool bound;
        const char* tail;  // after the object record; null: the inline item
    };
    // In a tail the first byte is the kind, 1 for an id, and the next two are the id, low byte
    // first: 7 gives "07 00", and no item gives 0. Version 5 writes kind 0 and the item itself.
    for (const Case& c : {Case{"version 5", 5, true, nullptr}, Case{"version 10", 10, true, "01 07 00"},
                          Case{"current", CKsaVersion::kCurrentVersion, true, "01 07 00"},
                          Case{"unbound", 10, false, "01 00 00"}}) {
        SCOPED_TRACE(c.what);
        CPicFont placement(c.bound ? body : nullptr);
        const Bytes bytes = recordtest::Store(c.version, [&](CArchive& ar) { placement.Serialize(ar); }, &doc);
        const size_t base = BaseRecordSize(c.version);
        ASSERT_GT(bytes.size(), base);
        if (c.tail) {
            EXPECT_EQ(recordtest::AsHex(recordtest::Tail(bytes, base)), c.tail);
        } else {
            EXPECT_EQ(bytes[base], 0);
            EXPECT_GT(bytes.size(), base + 8);
        }

        // Read back into the same document: the id finds the item and counts
        // the use; the inline item is a new item of the reading document.
        CSketchDoc reader;
        // An empty document for the inline item leaves no doubt below that its first font was made
        // by the read. An id can be looked up only in the document that has the item.
        CSketchDoc& into = c.tail ? doc : reader;
        // Taken after `placement` was bound, so the one use added later belongs to `back` alone.
        const uint32_t usesBefore = body->GetRefCount();
        CPicFont back;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &into), 0);
        if (!c.bound) {
            EXPECT_EQ(back.GetFont(), nullptr);
            EXPECT_EQ(body->GetRefCount(), usesBefore);
        } else if (c.tail) {
            EXPECT_EQ(back.GetFont(), body);
            EXPECT_EQ(body->GetRefCount(), usesBefore + 1);
        } else {
            ASSERT_NE(back.GetFont(), nullptr);
            EXPECT_EQ(back.GetFont(), reader.GetFirstFont());
            EXPECT_EQ(back.GetFont()->GetName(), CString(u"Body"));
            EXPECT_EQ(back.GetFont()->GetFontID(), 7);
            EXPECT_TRUE(back.GetFont()->IsValid());
        }
    }

    // An id no live item has reads as unbound; a later kind is refused.
    CPicFont placement(body);
    Bytes bytes = recordtest::Store(10, [&](CArchive& ar) { placement.Serialize(ar); }, &doc);
    const size_t base = BaseRecordSize(10);
    // The low byte of the id turns 7 into 9, which no item of `doc` has. Load still answers 0: an
    // id without an item is not a read error.
    bytes[base + 1] = 0x09;
    CPicFont stray;
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { stray.Serialize(ar); }, &doc), 0);
    EXPECT_EQ(stray.GetFont(), nullptr);
    bytes[base] = 2;
    CPicFont later;
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { later.Serialize(ar); }, &doc), 3);
}

TEST_F(PicFontTest, TheElementIsWrittenOnlyInsideAPasteAndNeedsTheItemsPath)
{
    CFontElem* body = AddFont(doc, u"Body");
    // The test owns the placement made here and deletes it at the end.
    CPicObj* made = body->MakePicObj();
    ASSERT_TRUE(made && made->IsPicFont());
    auto* placement = static_cast<CPicFont*>(made);
    EXPECT_EQ(placement->GetFont(), body);
    EXPECT_EQ(placement->FindInLibrary(), body);
    EXPECT_EQ(placement->GetPIID(), 3);
    EXPECT_EQ(placement->GetCPicFontPtr(), placement);

    FontPlacementRecorder recorder;
    // True means that nothing failed, not that something was written. ReadXKS outside a paste
    // likewise answers true and binds nothing.
    EXPECT_TRUE(placement->WriteXKSInstance(&recorder));
    EXPECT_TRUE(recorder.calls.empty());
    CPicFont unbound;
    EXPECT_TRUE(unbound.ReadXKS(body));
    EXPECT_EQ(unbound.GetFont(), nullptr);
    {
        FontPlacementPaste paste;
        EXPECT_TRUE(placement->WriteXKSInstance(&recorder));
        // Without an item there is no path to write.
        EXPECT_FALSE(unbound.WriteXKSInstance(&recorder));
        EXPECT_TRUE(unbound.ReadXKS(body));
        EXPECT_EQ(unbound.GetFont(), body);
    }
    // Three writes came before this: outside the paste, inside it, and inside it without an item.
    // Only the second left calls.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"prototype DOMFontInstance Body", "endPrototypeElement"}));
    delete placement;
}

TEST_F(PicFontTest, ADestroyedItemLeavesItsPlacementsUnbound)
{
    CFontElem* body = AddFont(doc, u"Body");
    body->SetFontID(4);
    CFontElem* other = AddFont(doc, u"Other");
    CPicFont placement(body);
    // Bound to another item, it shows that Destroy unbinds the placements of its own item only.
    CPicFont kept(other);
    body->Destroy();
    EXPECT_EQ(placement.GetFont(), nullptr);
    EXPECT_EQ(placement.FindInLibrary(), nullptr);
    EXPECT_EQ(kept.GetFont(), other);
    {
        FontPlacementPaste paste;
        FontPlacementRecorder recorder;
        EXPECT_FALSE(placement.WriteXKSInstance(&recorder));
        EXPECT_TRUE(recorder.calls.empty());
        // A paste has nothing to move it to.
        EXPECT_FALSE(placement.SwapMedia(&doc, false));
        EXPECT_EQ(placement.GetFont(), nullptr);
    }
    // Stored like a placement that never had an item: the id is 0, not the 4 of the destroyed one.
    const Bytes bytes = recordtest::Store(10, [&](CArchive& ar) { placement.Serialize(ar); }, &doc);
    EXPECT_EQ(recordtest::AsHex(recordtest::Tail(bytes, BaseRecordSize(10))), "01 00 00");
}

}  // namespace
