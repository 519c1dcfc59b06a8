// The record every node shares: the schema by version, the state byte, the
// children, the point, the object bits, bitmap caching and the connection
// identifier; older records, newer ones, primitives saved for older
// versions and damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Geometry/Spin.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "AppFramework/SketchDoc.h"
#include "PicShapeFixtures.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace pic_obj_record_tests {

using Bytes = std::vector<uint8_t>;

// The two counters show leaks and double deletions: after a read and a delete of its result they
// must be equal. SetUp clears them, and some tests clear them again just before the read they
// measure.
int gRecordNodesMade = 0;
int gRecordNodesDeleted = 0;

// A node that owns a graphic effect record and a connection acceptor when
// asked to, and counts its lives.
class RecordNode : public CPicObj
{
    // The macro gives the class the runtime entry through which the archive creates a node by
    // name, which is why a constructor without arguments is needed.
    DECLARE_SERIAL(RecordNode)
public:
    RecordNode() : CPicObj(false) { ++gRecordNodesMade; }
    ~RecordNode() override
    {
        ++gRecordNodesDeleted;
        // Either pointer may still be null, as most nodes ask for neither object, and deleting
        // null does nothing.
        delete m_effects;
        delete m_acceptor;
    }
    // Returns the node so that calls can be chained. Call it at most once per node, since a second
    // call would overwrite the pointer and lose the first object.
    RecordNode* WithEffects()
    {
        m_effects = new GraphicEffectInstance(this);
        return this;
    }
    RecordNode* WithAcceptor()
    {
        m_acceptor = new ConnectionAcceptor;
        return this;
    }
    GraphicEffectInstance* Effects() const { return m_effects; }
    ConnectionAcceptor* Acceptor() const { return m_acceptor; }
    // Writes the raw byte past the usual setters, so a test can put any combination of bits in
    // place, including ones no single setter produces.
    void SetStateBits(uint8_t bits) { m_stateBits = bits; }
    bool AllowSerialize(CArchive&) override { return allowSerialize; }
    bool IsScreenObj() const override { return screen; }

    bool allowSerialize = true;
    bool screen = false;
};
IMPLEMENT_SERIAL(RecordNode, CPicObj, 1)

// A node of a kind the reader drops.
class RetiredNode : public RecordNode
{
    DECLARE_SERIAL(RetiredNode)
public:
    // The reader asks this once it has the child in hand, then deletes the node instead of linking
    // it. As a RecordNode, it is still counted.
    bool IsDeprecatedObject() const override { return true; }
};
IMPLEMENT_SERIAL(RetiredNode, RecordNode, 1)

int gPrimitivesDeleted = 0;

// A rectangle primitive as far as the record is concerned.
class RectPrimitive : public CPicShape
{
    DECLARE_SERIAL(RectPrimitive)
public:
    RectPrimitive() : CPicShape(false) {}
    // Counting deletions lets a test see whether saving replaced the primitive or left it in the
    // tree.
    ~RectPrimitive() override { ++gPrimitivesDeleted; }
    bool IsPicRect() const override { return true; }
};
IMPLEMENT_SERIAL(RectPrimitive, CPicShape, 1)

Bytes HexBytes(const std::string& hex)
{
    // Anything that is not a hex digit is skipped, so the spaces in the test data only group
    // fields: "0000 10000000" gives the six bytes 00 00 10 00 00 00. A leftover single digit at
    // the end is dropped.
    Bytes bytes;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string AsHex(const Bytes& bytes)
{
    // Writing bytes back in one fixed form lets records be compared as text, so a failed check
    // prints both in readable form. The byte e0 becomes "e0", from its high half and then its low
    // half.
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Stores `object`'s record alone (version 0: an archive without a document).
Bytes StoreRecord(CPicObj& object, int version)
{
    CSketchDoc doc;
    doc.SetKsaVersionForSaveAs(version);
    CMemFile file;
    {
        // The archive is closed and destroyed before the file's buffer is read, so everything it
        // had buffered has reached the file.
        CArchive ar(&file, CArchive::store);
        if (version > 0)
            ar.SetDocument(&doc);
        // Calling Serialize directly leaves out the class tag that WriteObject puts first, so the
        // bytes begin with the schema.
        object.Serialize(ar);
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Stores `object` as an archive object.
Bytes StoreObject(CPicObj& object, int version)
{
    CSketchDoc doc;
    doc.SetKsaVersionForSaveAs(version);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (version > 0)
            ar.SetDocument(&doc);
        // The object is written with its class information, so LoadObject can create it again
        // without being told its type. Saving may also change the tree itself when the version is
        // an old one.
        ar.WriteObject(&object);
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Reads a record into `object` and answers the byte that follows it (-1 at
// the end of the data).
int LoadRecord(CPicObj& object, Bytes bytes)
{
    // The bytes are taken by value because CMemFile needs a buffer it may write to. No document is
    // set, so the reader has only the schema byte to tell which fields follow.
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    uint8_t next = 0;
    // Reading at the end gives a count of 0 instead of throwing, which becomes -1. A test can thus
    // tell whether the record was consumed exactly.
    return ar.Read(&next, 1) == 1 ? next : -1;
}

// Reads one archive object; the archive exception's cause, or 0, in `cause`.
CPicObj* LoadObject(Bytes bytes, int* cause)
{
    *cause = 0;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    // Only archive exceptions are turned into a cause; any other exception passes through and
    // fails the test. After a failure the result is null, so the caller has no partial tree to
    // free.
    try {
        CPicObj* object = nullptr;
        ar >> object;
        return object;
    } catch (CArchiveException& e) {
        *cause = e.m_cause;
    }
    return nullptr;
}

int ChildCount(const CPicObj* object)
{
    // Counts direct children only; grandchildren need a call of their own.
    int n = 0;
    for (CPicObj* c = object->GetFirstChild(); c; c = c->GetNext())
        ++n;
    return n;
}

class PicObjRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        // The test classes must be registered before any archive reads them, because a stream
        // names classes by text and the reader looks them up.
        AfxClassInit(RUNTIME_CLASS(RecordNode));
        AfxClassInit(RUNTIME_CLASS(RetiredNode));
        AfxClassInit(RUNTIME_CLASS(RectPrimitive));
        gRecordNodesMade = gRecordNodesDeleted = gPrimitivesDeleted = 0;
    }
    void TearDown() override
    {
        // Lost nodes are freed while their classes are still registered, and the classes are then
        // removed in the reverse order of SetUp.
        CPicObj::FreeLostList(false);
        AfxClassRemove(RUNTIME_CLASS(RectPrimitive));
        AfxClassRemove(RUNTIME_CLASS(RetiredNode));
        AfxClassRemove(RUNTIME_CLASS(RecordNode));
    }
};

TEST_F(PicObjRecordTest, SchemaAndFieldsByDocumentVersion)
{
    // Floater and selected; point (16, -32); object bits 1; caching on; no
    // identifier.
    struct Case
    {
        int version;
        const char* hex;
    };
    // Each row reads: schema, state, a zero word that ends the empty child list, then x and y as
    // little-endian 32-bit numbers, so e0ffffff is -32. Object bits and the cache byte follow from
    // schema 4, the identifier from schema 6. Version 4 and an archive without a document get the
    // newest schema, like version 130.
    const Case cases[] = {
        {5, "01 03 0000 10000000 e0ffffff"},
        {6, "01 03 0000 10000000 e0ffffff"},
        {7, "02 03 0000 10000000 e0ffffff"},
        {8, "04 03 0000 10000000 e0ffffff 01 01"},
        {9, "05 03 0000 10000000 e0ffffff 01 01"},
        {10, "05 03 0000 10000000 e0ffffff 01 01"},
        {11, "06 03 0000 10000000 e0ffffff 01 01 00"},
        {130, "06 03 0000 10000000 e0ffffff 01 01 00"},
        {4, "06 03 0000 10000000 e0ffffff 01 01 00"},
        {0, "06 03 0000 10000000 e0ffffff 01 01 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordNode node;
        node.WithEffects()->Effects()->SetCacheAsBitmap(true);
        node.SetStateBits(CPicObj::kFloater | CPicObj::kSelected);
        const SPOINT point{16, -32};
        node.SetCenter(&point);
        node.SetObjectBits(1);
        const Bytes bytes = StoreRecord(node, c.version);
        EXPECT_EQ(AsHex(bytes), AsHex(HexBytes(c.hex)));

        RecordNode back;
        back.WithEffects();
        // -1 means that no byte was left over, so the reader takes exactly the fields the writer
        // produced for that version.
        EXPECT_EQ(LoadRecord(back, bytes), -1);  // read to its end exactly
        EXPECT_EQ(back.GetStateBits(), CPicObj::kFloater | CPicObj::kSelected);
        EXPECT_EQ(back.GetStoredCenter().x, 16);
        EXPECT_EQ(back.GetStoredCenter().y, -32);
        // Versions 5 to 7 have no field for the object bits, so the value 1 set above is lost and
        // reads back as 0.
        EXPECT_EQ(back.GetObjectBits(), c.version == 5 || c.version == 6 || c.version == 7 ? 0 : 1);
        // A record that ends after the point has 1 + 1 + 2 + 8 = 12 bytes. Anything longer
        // contains the cache byte.
        EXPECT_EQ(back.Effects()->GetCacheAsBitmap(), bytes.size() > 12);
    }
}

TEST_F(PicObjRecordTest, StateBitsMapBothWaysAndKeepTheUpperBits)
{
    struct Case
    {
        uint8_t objectBit;
        uint8_t recordBit;
    };
    // The object's bits and the record's bits are numbered independently. A record bit of 0x00
    // marks state that exists only in memory and is not saved.
    const Case cases[] = {
        {CPicObj::kFloater, 0x01},
        {CPicObj::kSelected, 0x02},
        {CPicObj::kLocked, 0x04},
        {CPicObj::kSecondaryLock, 0x08},
        {CPicObj::kSelfChanged, 0x00},
        {CPicObj::kUndoSaved, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.objectBit));
        RecordNode node;
        node.SetStateBits(c.objectBit);
        const Bytes bytes = StoreRecord(node, 130);
        EXPECT_EQ(bytes[1], c.recordBit);

        RecordNode back;
        // The target starts with a bit the record does not carry. Loading must replace the four
        // stored states and leave this one alone.
        back.SetStateBits(CPicObj::kChildrenChanged);
        LoadRecord(back, bytes);
        // For a bit that is not saved the expected low part is 0, so loading must not bring it
        // back.
        const uint8_t low = c.recordBit ? c.objectBit : 0;
        EXPECT_EQ(back.GetStateBits(), low | CPicObj::kChildrenChanged);
    }
}

TEST_F(PicObjRecordTest, AScreenObjectIsNeverReadSelected)
{
    RecordNode back;
    back.screen = true;
    // State 0f sets all four stored bits. For a screen object the selected bit, 02, is cleared and
    // the other three are kept.
    LoadRecord(back, HexBytes("06 0f 0000 00000080 00000080 00 00 00"));
    EXPECT_EQ(back.GetStateBits(), CPicObj::kFloater | CPicObj::kLocked | CPicObj::kSecondaryLock);
}

TEST_F(PicObjRecordTest, OlderSchemasReadTheirOwnFields)
{
    struct Case
    {
        const char* name;
        const char* hex;  // a record, then the byte ab that follows it
        bool pointSet;
        uint8_t objectBits;
        bool cache;
    };
    // The trailing ab detects a reader that takes too much or too little. In the schema 3 row, a
    // reader that expected a cache byte after the 07 would swallow ab, and LoadRecord would answer
    // -1.
    const Case cases[] = {
        {"schema 0 has no point", "00 01 0000 ab", false, 0, false},
        {"schema 2 ends after the point", "02 00 0000 05000000 06000000 ab", true, 0, false},
        {"schema 3 has object bits and no cache byte", "03 00 0000 05000000 06000000 07 ab", true, 7, false},
        {"schema 5 has no identifier", "05 00 0000 05000000 06000000 07 01 ab", true, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordNode back;
        back.WithEffects();
        EXPECT_EQ(LoadRecord(back, HexBytes(c.hex)), 0xab);
        EXPECT_EQ(back.HasCenter(), c.pointSet);
        EXPECT_EQ(back.GetObjectBits(), c.objectBits);
        EXPECT_EQ(back.Effects()->GetCacheAsBitmap(), c.cache);
    }
}

TEST_F(PicObjRecordTest, TheCacheByteIsDroppedWithoutAnEffectRecord)
{
    RecordNode back;
    // The cache byte 01 must be consumed even though there is nowhere to store it; otherwise
    // LoadRecord would answer 01 instead of ab and every later field would shift by one.
    EXPECT_EQ(LoadRecord(back, HexBytes("04 00 0000 05000000 06000000 00 01 ab")), 0xab);
    EXPECT_EQ(back.Effects(), nullptr);
}

TEST_F(PicObjRecordTest, ConnectionIdentifierField)
{
    const std::string uid36 = "0123456789abcdef0123456789abcdef0123";
    ASSERT_EQ(uid36.size(), 36u);
    // Turns the identifier's characters into hex text, so it can be joined to the rest of the
    // record before HexBytes converts the whole.
    auto field = [](const std::string& text) {
        Bytes bytes(text.begin(), text.end());
        return AsHex(bytes);
    };
    struct Case
    {
        const char* name;
        std::string fieldHex;  // the field, then ab
        bool acceptor;
        std::string uid;
    };
    // The 14 bytes that precede the identifier: schema, state, empty child list, point, object
    // bits and cache byte.
    const std::string head = "06 00 0000 00000080 00000080 00 00 ";
    // The field ends at a zero or after 37 bytes, whichever comes first, and 36 characters are
    // kept. In the second row the Z is the 37th byte: it is read and dropped, so ab is still the
    // next byte.
    const Case cases[] = {
        {"36 characters and a 0 are read whole", field(uid36) + " 00 ab", true, uid36},
        {"37 bytes without a 0 end the field, cut at 36", field(uid36 + "Z") + " ab", true, uid36},
        {"a short identifier", field("abc") + " 00 ab", true, "abc"},
        {"empty", "00 ab", true, ""},
        {"no acceptor still reads the field", field(uid36) + " 00 ab", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordNode back;
        if (c.acceptor)
            back.WithAcceptor();
        // Without an acceptor the text has no place to go, but it still has to be read past, or
        // the following record would start in the middle of it.
        EXPECT_EQ(LoadRecord(back, HexBytes(head + c.fieldHex)), 0xab);
        if (c.acceptor) {
            EXPECT_EQ(std::string(back.Acceptor()->GetUID()), c.uid);
        }
    }
}

TEST_F(PicObjRecordTest, IdentifierIsWrittenWithItsZeroAndAMissingAcceptorAsOneZero)
{
    const std::string uid36 = "0123456789abcdef0123456789abcdef0123";
    RecordNode with;
    with.WithAcceptor()->Acceptor()->SetUID(uid36.c_str());
    Bytes bytes = StoreRecord(with, 130);
    // The 14 fixed bytes are followed by 36 characters and their zero, 51 in all. The text
    // therefore occupies bytes 14 to 49.
    ASSERT_EQ(bytes.size(), 14u + 37u);
    EXPECT_EQ(std::string(bytes.begin() + 14, bytes.begin() + 50), uid36);
    EXPECT_EQ(bytes.back(), 0);

    RecordNode without;
    bytes = StoreRecord(without, 130);
    // With no acceptor the identifier shrinks to a single zero, so 14 + 1 = 15 bytes. The reader
    // takes that as an empty identifier.
    ASSERT_EQ(bytes.size(), 15u);
    EXPECT_EQ(bytes.back(), 0);
}

TEST_F(PicObjRecordTest, TheIdentifierIsRegisteredWithThePageBeingRead)
{
    CPicPage page;
    CPicPage* saved = CPicPage::s_currentlySerializingPicPage;
    // The reader finds the page through this static, so it must be set before LoadRecord and
    // restored afterwards, as the page is local to the test.
    CPicPage::s_currentlySerializingPicPage = &page;
    const std::string head = "06 00 0000 00000080 00000080 00 00 ";
    RecordNode named;
    named.WithAcceptor();
    LoadRecord(named, HexBytes(head + "41 42 43 00"));
    // This node has an acceptor but an empty identifier, so it must not be entered; otherwise all
    // unnamed nodes would share one map key.
    RecordNode unnamed;
    unnamed.WithAcceptor();
    LoadRecord(unnamed, HexBytes(head + "00"));
    CPicPage::s_currentlySerializingPicPage = saved;

    ASSERT_NE(page.GetUIDMap(), nullptr);
    ASSERT_EQ(page.GetUIDMap()->size(), 1u);
    EXPECT_EQ(page.GetUIDMap()->begin()->first, "ABC");
    // The map entry points to the acceptor of the node just read and does not hold a copy of it.
    EXPECT_EQ(page.GetUIDMap()->begin()->second.acceptor, named.Acceptor());
}

TEST_F(PicObjRecordTest, ANewerSchemaIsRefusedWithCauseThree)
{
    // 06 is the newest schema the reader knows, so 07 is the first one refused. The second record
    // stops after the point and must still fail for its schema, not for running out of data.
    for (const char* hex : {"07 00 0000 00000080 00000080 00 00 00", "07 00 0000 00000080 00000080", "ff 00 0000 00000000 00000000 00 00 00"}) {
        SCOPED_TRACE(hex);
        RecordNode back;
        try {
            LoadRecord(back, HexBytes(hex));
            // Reached only if the load returned normally, which would mean that a newer record was
            // accepted.
            ADD_FAILURE() << "read";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, 3);
        }
    }
}

TEST_F(PicObjRecordTest, TheRecordSpinsOnceEachWay)
{
    RecordNode node;
    // The counter runs on across tests, so only its growth is checked: one spin for storing this
    // single record and one more for loading it.
    const unsigned long before = SpinCount();
    const Bytes bytes = StoreRecord(node, 130);
    EXPECT_EQ(SpinCount(), before + 1);
    RecordNode back;
    LoadRecord(back, bytes);
    EXPECT_EQ(SpinCount(), before + 2);
}

TEST_F(PicObjRecordTest, ChildrenAreWrittenInOrderWhenTheyAllowIt)
{
    // Versions 7 and 8 lie on either side of the change that added object bits to the record, so
    // the same tree is expected with and without them.
    for (int version : {7, 8, 130}) {
        SCOPED_TRACE(version);
        RecordNode root;
        auto* a = new RecordNode;
        a->SetObjectBits(1);
        auto* hidden = new RecordNode;
        // The refusing child sits between two others, which shows that it is skipped without
        // ending the list or leaving a gap.
        hidden->allowSerialize = false;
        auto* b = new RecordNode;
        b->SetObjectBits(2);
        b->AddChild(new RecordNode);
        root.AddChild(a);
        root.AddChild(hidden);
        root.AddChild(b);

        int cause = 0;
        CPicObj* back = LoadObject(StoreObject(root, version), &cause);
        ASSERT_EQ(cause, 0);
        ASSERT_NE(back, nullptr);
        // Two of the three children come back, as the hidden one was never written.
        ASSERT_EQ(ChildCount(back), 2);
        CPicObj* first = back->GetFirstChild();
        CPicObj* second = first->GetNext();
        EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(RecordNode)));
        EXPECT_EQ(ChildCount(first), 0);
        EXPECT_EQ(ChildCount(second), 1);
        // The stream holds no parent pointers. Nesting alone determines them, so they are checked
        // at both levels.
        EXPECT_EQ(second->GetParent(), back);
        EXPECT_EQ(second->GetFirstChild()->GetParent(), second);
        EXPECT_EQ(first->GetObjectBits(), version >= 8 ? 1 : 0);
        EXPECT_EQ(second->GetObjectBits(), version >= 8 ? 2 : 0);
        delete back;
    }
}

TEST_F(PicObjRecordTest, SavingForOlderVersionsTurnsPrimitivesIntoDrawingObjects)
{
    struct Case
    {
        int version;
        bool converted;
    };
    // Version 8 is the last one that gets the conversion and version 9 the first that keeps the
    // primitive.
    for (const Case& c : {Case{7, true}, Case{8, true}, Case{9, false}, Case{130, false}}) {
        SCOPED_TRACE(c.version);
        // Cleared in each round, because trees destroyed at the end of a round that kept its
        // primitives add to the count.
        gPrimitivesDeleted = 0;
        RecordNode root;
        auto* before = new RecordNode;
        auto* primitive = new RectPrimitive;
        picshapetest::AddStrokes(&primitive->shape, 2);
        auto* after = new RecordNode;
        root.AddChild(before);
        root.AddChild(primitive);
        root.AddChild(after);

        // Saving for an old version changes `root` itself: the primitive is deleted and a drawing
        // object takes its place. From here on `primitive` may point to a deleted object and is
        // only compared, not followed.
        const Bytes bytes = StoreObject(root, c.version);

        // The open tree holds the drawing object in the primitive's place.
        ASSERT_EQ(ChildCount(&root), 3);
        // The middle child is reached through its neighbour because that pointer is valid whether
        // or not the conversion took place.
        CPicObj* middle = before->GetNext();
        EXPECT_EQ(middle->GetNext(), after);
        EXPECT_EQ(gPrimitivesDeleted, c.converted ? 1 : 0);
        EXPECT_EQ(middle == primitive, !c.converted);
        if (c.converted) {
            EXPECT_FALSE(middle->IsPicRect());
            ASSERT_TRUE(middle->IsPicShape());
            EXPECT_EQ(middle->GetObjectBits(), CPicShape::kDrawingObject);
            EXPECT_EQ(middle->GetCPicShapePtr()->shape.nEdges, 2);
        }

        int cause = 0;
        CPicObj* back = LoadObject(bytes, &cause);
        ASSERT_EQ(cause, 0);
        ASSERT_EQ(ChildCount(back), 3);
        CPicObj* read = back->GetFirstChild()->GetNext();
        EXPECT_EQ(read->IsPicRect(), !c.converted);
        ASSERT_TRUE(read->IsPicShape());
        EXPECT_EQ(read->GetCPicShapePtr()->shape.nEdges, 2);
        // The converted object in memory has the drawing bit, but a version 7 record cannot hold
        // it, so it reads back as 0. From version 8 on it survives.
        EXPECT_EQ(read->GetObjectBits(), c.converted && c.version >= 8 ? CPicShape::kDrawingObject : 0);
        delete back;
    }
}

TEST_F(PicObjRecordTest, RetiredObjectsAreDroppedOnReading)
{
    RecordNode root;
    // Retired nodes are placed first and last, so dropping them is tried at both ends of the child
    // list.
    root.AddChild(new RetiredNode);
    root.AddChild(new RecordNode);
    root.AddChild(new RetiredNode);
    const Bytes bytes = StoreObject(root, 130);
    // Cleared after the source tree is built and stored, so the counts cover only nodes made by
    // the reader. The source tree is still alive when they are compared.
    gRecordNodesMade = gRecordNodesDeleted = 0;
    int cause = 0;
    CPicObj* back = LoadObject(bytes, &cause);
    ASSERT_EQ(cause, 0);
    ASSERT_EQ(ChildCount(back), 1);
    EXPECT_FALSE(back->GetFirstChild()->IsDeprecatedObject());
    // Both retired nodes must already be gone when the read returns. Of the four nodes made, the
    // root and one child remain.
    EXPECT_EQ(gRecordNodesDeleted, 2);
    delete back;
    EXPECT_EQ(gRecordNodesDeleted, gRecordNodesMade);
}

constexpr const char* kPlainRecord = "06 00 0000 00000080 00000080 00 00 00";

// A chain of `depth` nodes of one class, each the only child of the one
// before; `innermost` is the innermost node's record.
Bytes NestedChain(int depth, const std::string& innermost = kPlainRecord)
{
    // The stream is put together by hand so that it can also describe trees the writer would never
    // produce. It opens with a new-class tag, the class schema 1, the length of the name and the
    // name itself.
    const std::string name = RUNTIME_CLASS(RecordNode)->m_lpszRegisteredName;
    Bytes bytes = HexBytes("ffff 0100");
    // The length is a two-byte little-endian number whose high byte is fixed at 0, so the name
    // must be shorter than 256 characters.
    bytes.push_back(static_cast<uint8_t>(name.size()));
    bytes.push_back(0);
    bytes.insert(bytes.end(), name.begin(), name.end());
    auto append = [&bytes](const std::string& hex) {
        const Bytes more = HexBytes(hex);
        bytes.insert(bytes.end(), more.begin(), more.end());
    };
    // The records nest: each outer node writes only schema and state before its child begins. For
    // a depth of 3 the order is two open records, the innermost one in full, then two endings.
    for (int i = 0; i < depth; ++i) {
        if (i > 0)
            append("0180");  // the class again
        append(i + 1 < depth ? "06 00" : innermost);
    }
    // Each outer node still owes 13 bytes: the zero word that ends its child list, the point, the
    // object bits, the cache byte and an empty identifier.
    for (int i = 0; i + 1 < depth; ++i)
        append("0000 00000080 00000080 00 00 00");
    return bytes;
}

TEST_F(PicObjRecordTest, DamagedStreamsEndInTheArchiveExceptionAndFreeWhatTheyMade)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int cause;
    };
    // Cutting 20 bytes removes the root's whole 13-byte ending and 7 bytes of the one before it,
    // so the data runs out while two nodes are still unfinished.
    const Bytes whole = NestedChain(30);
    // Every row fails at a point where nodes already exist, so each one tests the cleanup as well
    // as the cause. An object number in place of a new object refers back to one already read, and
    // a node that already has its place in the tree must not be linked a second time.
    const Case cases[] = {
        {"nested deeper than the archive allows", NestedChain(CArchive::kDefaultMaxDepth + 8),
         CArchiveException::tooDeep},
        {"a newer record deep inside", NestedChain(40, "07 00 0000 00000080 00000080 00 00 00"), 3},
        // The object numbers: 1 the class, 2 the root, 3 its first child.
        {"the node as its own child", NestedChain(1, "06 00 0200"), CArchiveException::badIndex},
        {"one child twice", NestedChain(1, std::string("06 00 0180 ") + kPlainRecord + " 0300"),
         CArchiveException::badIndex},
        {"a child that is no node", NestedChain(1, "06 00 ffff 0100 0700 43 4f 62 6a 65 63 74"),
         CArchiveException::badClass},
        {"cut short", Bytes(whole.begin(), whole.end() - 20), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gRecordNodesMade = gRecordNodesDeleted = 0;
        // LoadObject sets this to 0 first, so a stream that is wrongly accepted shows up as cause
        // 0.
        int cause = -1;
        CPicObj* back = LoadObject(c.bytes, &cause);
        EXPECT_EQ(cause, c.cause);
        // Null when the read failed as expected. If a damaged stream were accepted, this would
        // free its tree.
        delete back;
        // Equality means that every node made before the failure was deleted exactly once,
        // including parents whose records were still open.
        EXPECT_EQ(gRecordNodesDeleted, gRecordNodesMade);
        EXPECT_TRUE(CPicObj::IsLostListEmpty());
    }
}

TEST_F(PicObjRecordTest, ADeepChainWithinTheLimitReadsWhole)
{
    int cause = -1;
    // Guards the other side of the depth limit: 300 levels must pass, while kDefaultMaxDepth + 8
    // is refused above.
    CPicObj* back = LoadObject(NestedChain(300), &cause);
    ASSERT_EQ(cause, 0);
    int depth = 0;
    // Each node has one child at most, so following the first child visits the whole chain.
    for (CPicObj* node = back; node; node = node->GetFirstChild())
        ++depth;
    EXPECT_EQ(depth, 300);
    delete back;
    // NestedChain only assembles bytes and makes no nodes, so the counts cover just the 300 nodes
    // that were read.
    EXPECT_EQ(gRecordNodesDeleted, gRecordNodesMade);
}

TEST_F(PicObjRecordTest, AShapeWithChildrenRoundTrips)
{
    for (int version : {8, 130}) {
        SCOPED_TRACE(version);
        CPicShape root(false);
        picshapetest::AddStrokes(&root.shape, 1);
        // The group has no edges of its own, only a center and two children, so an empty drawing
        // in the middle of the tree is covered too.
        auto* group = new CPicShape(false);
        const SPOINT point{100, 200};
        group->SetCenter(&point);
        auto* drawing = new CPicShape(false);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        picshapetest::AddStrokes(&drawing->shape, 3);
        auto* floating = new CPicShape(false);
        floating->SetFloater(true);
        floating->SetSelected(true);
        // The two offsets have opposite signs, so swapped axes or a lost sign would be noticed.
        MATRIX moved = picshapetest::Translation(400, -400);
        floating->SetMatrix(&moved);
        picshapetest::AddStrokes(&floating->shape, 2, 0, 2560);
        group->AddChild(drawing);
        group->AddChild(floating);
        root.AddChild(group);

        int cause = 0;
        CPicObj* read = LoadObject(StoreObject(root, version), &cause);
        ASSERT_EQ(cause, 0);
        ASSERT_TRUE(read && read->IsPicShape());
        CPicShape* back = read->GetCPicShapePtr();
        EXPECT_EQ(back->shape.nEdges, 1);
        ASSERT_EQ(ChildCount(back), 1);
        CPicObj* g = back->GetFirstChild();
        ASSERT_TRUE(g->IsPicShape());
        EXPECT_EQ(g->GetStoredCenter().x, 100);
        EXPECT_EQ(g->GetStoredCenter().y, 200);
        // State must stay with its own node: the floater flag belongs to the second child and may
        // not appear on the group or on the drawing object.
        EXPECT_FALSE(g->IsFloater());
        ASSERT_EQ(ChildCount(g), 2);
        CPicShape* d = g->GetFirstChild()->GetCPicShapePtr();
        CPicShape* f = g->GetLastChild()->GetCPicShapePtr();
        ASSERT_TRUE(d && f);
        EXPECT_EQ(d->GetObjectBits(), CPicShape::kDrawingObject);
        EXPECT_EQ(d->shape.nEdges, 3);
        EXPECT_FALSE(d->IsFloater());
        EXPECT_TRUE(f->IsFloater());
        EXPECT_TRUE(f->IsSelected());
        EXPECT_EQ(f->shape.nEdges, 2);
        EXPECT_EQ(f->matrix.tx, 400);
        EXPECT_EQ(f->matrix.ty, -400);
        // Equal edge counts could hide moved points, so the starting points are compared with
        // those of the source as well.
        EXPECT_EQ(picshapetest::EdgeStarts(&f->shape), picshapetest::EdgeStarts(&floating->shape));
        delete read;
    }
}

} // namespace pic_obj_record_tests
