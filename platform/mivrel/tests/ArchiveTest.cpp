/*
 * Pins the archive's byte format and checks that it reads back. Most tests build objects or
 * values, store them into a byte vector, compare it with a hex literal and load it again, so a
 * changed literal means a changed format. Objects that come out of a load belong to the test,
 * which deletes them inside the load callback. Two globals tie the tests together: g_liveObjects
 * counts the objects alive, and g_nodesOwnChildren decides whether a node deletes its children.
 */
#include "mivrel/Archive.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "TestHelpers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

using namespace mivrel_test;

namespace {

// Resets the shared globals before each test and requires the live count to return to zero.
// Objects on a test's stack are gone by the time TearDown runs, so they may be counted too.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        g_nodesOwnChildren = true;
        g_liveObjects = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(g_liveObjects, 0) << "objects leaked or freed twice";
        // Cases that keep nodes from deleting their children put it back.
        g_nodesOwnChildren = true;
    }
};

TEST_F(ArchiveTest, FixedWidthValuesAreLittleEndianWithoutTags)
{
    // One value type: how to write it, how to read it back and compare, and the exact bytes
    // expected between the two.
    struct Case
    {
        const char* name;
        std::function<void(CArchive&)> write;
        std::function<void(CArchive&)> readAndCheck;
        const char* hex;
    };
    // The numbers show byte order and sign: -20 as int32 is 0xFFFFFFEC and must appear as EC FF FF
    // FF. A NaN is unequal to itself, so its bits are checked through the hex and the read uses
    // isnan.
    const Case cases[] = {
        {"uint8", [](CArchive& a) { a << uint8_t(0xAB); },
            [](CArchive& a) { uint8_t v; a >> v; EXPECT_EQ(v, 0xAB); }, "AB"},
        {"int8", [](CArchive& a) { a << int8_t(-2); },
            [](CArchive& a) { int8_t v; a >> v; EXPECT_EQ(v, -2); }, "FE"},
        {"uint16", [](CArchive& a) { a << uint16_t(0x1234); },
            [](CArchive& a) { uint16_t v; a >> v; EXPECT_EQ(v, 0x1234); }, "34 12"},
        {"int16", [](CArchive& a) { a << int16_t(-2); },
            [](CArchive& a) { int16_t v; a >> v; EXPECT_EQ(v, -2); }, "FE FF"},
        {"uint32", [](CArchive& a) { a << uint32_t(0x80000000u); },
            [](CArchive& a) { uint32_t v; a >> v; EXPECT_EQ(v, 0x80000000u); }, "00 00 00 80"},
        {"int32", [](CArchive& a) { a << int32_t(-20); },
            [](CArchive& a) { int32_t v; a >> v; EXPECT_EQ(v, -20); }, "EC FF FF FF"},
        {"uint64", [](CArchive& a) { a << uint64_t(0x0102030405060708ull); },
            [](CArchive& a) { uint64_t v; a >> v; EXPECT_EQ(v, 0x0102030405060708ull); }, "08 07 06 05 04 03 02 01"},
        {"int64", [](CArchive& a) { a << int64_t(-1); },
            [](CArchive& a) { int64_t v; a >> v; EXPECT_EQ(v, -1); }, "FF FF FF FF FF FF FF FF"},
        {"float", [](CArchive& a) { a << 1.5f; },
            [](CArchive& a) { float v; a >> v; EXPECT_EQ(v, 1.5f); }, "00 00 C0 3F"},
        {"double", [](CArchive& a) { a << -2.0; },
            [](CArchive& a) { double v; a >> v; EXPECT_EQ(v, -2.0); }, "00 00 00 00 00 00 00 C0"},
        {"double nan keeps its bits", [](CArchive& a) { a << std::numeric_limits<double>::quiet_NaN(); },
            [](CArchive& a) { double v; a >> v; EXPECT_TRUE(std::isnan(v)); }, "00 00 00 00 00 00 F8 7F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Store(c.write);
        // The expected text goes through ToHex too, so its spacing and quoted names do not affect
        // the comparison.
        EXPECT_EQ(ToHex(bytes), ToHex(c.hex));
        Load(bytes, [&](CArchive& ar) {
            c.readAndCheck(ar);
            uint8_t extra;
            // Read reports the end of the data by returning 0; a value that had been stored with
            // extra bytes would leave something here.
            EXPECT_EQ(ar.Read(&extra, 1), 0u) << "nothing follows the value";
        });
    }
}

TEST_F(ArchiveTest, ObjectTagsNumberClassesAndObjectsFromOneCounter)
{
    // Four writes cover the four short tags: a new class, a known class (01 80, number 1 with the
    // top bit set), a reference to an earlier object (02 00) and null (00 00).
    TestNode first;
    first.value = 7;
    TestNode second;
    second.value = 8;
    Bytes bytes = Store([&](CArchive& ar) {
        ar.WriteObject(&first);
        ar.WriteObject(&second);
        ar.WriteObject(&first);
        ar.WriteObject(nullptr);
    });
    // Class 1 is TestNode, object 2 the first node, object 3 the second.
    EXPECT_EQ(ToHex(bytes), ToHex("FF FF 01 00 09 00 '8TestNode' 07 00 00 00 FF FE FF 00 00 00 00 00"
                                  "01 80 08 00 00 00 FF FE FF 00 00 00 00 00"
                                  "02 00"
                                  "00 00"));
    Load(bytes, [&](CArchive& ar) {
        auto* a = static_cast<TestNode*>(ar.ReadObject(RUNTIME_CLASS(TestNode)));
        // The expected class may be a base of the stored one, and a null class, as in the next
        // read, asks for no particular class.
        auto* b = static_cast<TestNode*>(ar.ReadObject(RUNTIME_CLASS(TestBase)));
        CObject* again = ar.ReadObject(nullptr);
        CObject* none = ar.ReadObject(RUNTIME_CLASS(TestNode));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->value, 7u);
        EXPECT_EQ(b->value, 8u);
        EXPECT_EQ(again, a);
        EXPECT_EQ(none, nullptr);
        // again is the same pointer as a, so two deletes free everything that was read.
        delete a;
        delete b;
    });
}

TEST_F(ArchiveTest, TreeRoundTripsWithNestedRecordsAndParents)
{
    auto* root = new TestNode;
    root->value = 1;
    root->name = u"root";
    TestNode* child = root->AddChild(new TestNode);
    child->value = 2;
    // Characters outside ASCII check that names survive as UTF-16.
    child->name = u"child \u00e9\u4e2d";
    TestNode* grandchild = child->AddChild(new TestNode);
    grandchild->value = 3;
    root->AddChild(new TestNode)->value = 4;

    Bytes bytes = Store([&](CArchive& ar) { ar << root; });
    // The source tree is gone before loading, so the pointers checked below can only come from the
    // archive.
    delete root;

    Load(bytes, [&](CArchive& ar) {
        TestNode* r = nullptr;
        ar >> r;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, u"root");
        EXPECT_EQ(r->parent, nullptr);
        ASSERT_EQ(r->children.GetCount(), 2);
        auto* c = static_cast<TestNode*>(r->children.GetHead());
        EXPECT_EQ(c->value, 2u);
        EXPECT_EQ(c->name, u"child \u00e9\u4e2d");
        // The child's stored parent reference must lead to the loaded root itself, although that
        // root's record was still being read at the time.
        EXPECT_EQ(c->parent, r);
        ASSERT_EQ(c->children.GetCount(), 1);
        auto* g = static_cast<TestNode*>(c->children.GetHead());
        EXPECT_EQ(g->value, 3u);
        EXPECT_EQ(g->parent, c);
        EXPECT_EQ(static_cast<TestNode*>(r->children.GetTail())->value, 4u);
        // Deleting the root frees the whole loaded tree, because nodes own their children here.
        delete r;
    });
}

TEST_F(ArchiveTest, ChildWrittenFirstWritesItsParentInsideItsOwnRecord)
{
    // A layer written before its parent folder carries the folder's record
    // inside its own; the folder's child list then refers back to the layer.
    auto* parent = new TestNode;
    // The values 10, 11 and 12 tell parent, child and sibling apart in the bytes: 0A, 0B and 0C.
    parent->value = 10;
    TestNode* child = parent->AddChild(new TestNode);
    child->value = 11;
    TestNode* sibling = parent->AddChild(new TestNode);
    sibling->value = 12;

    Bytes bytes = Store([&](CArchive& ar) {
        ar << child;
        ar << parent;
    });
    delete parent;
    // Child: class 1, object 2; its record holds the parent (object 3) whose
    // child list refers back to object 2 and holds the sibling (object 4).
    EXPECT_EQ(ToHex(bytes, 0, 19), ToHex("FF FF 01 00 09 00 '8TestNode' 0B 00 00 00"));
    // These 14 bytes are the child's empty name (4), the parent's class tag (2), its value 10 (4)
    // and its empty name (4). The parent's record thus starts where the child's parent field
    // stands.
    EXPECT_EQ(ToHex(bytes, 19, 14), ToHex("FF FE FF 00 01 80 0A 00 00 00 FF FE FF 00"));

    Load(bytes, [&](CArchive& ar) {
        TestNode* c = nullptr;
        TestNode* p = nullptr;
        ar >> c >> p;
        ASSERT_NE(c, nullptr);
        // The second read yields just a reference, so p must be the object already created inside
        // the child's record.
        ASSERT_EQ(c->parent, p);
        ASSERT_EQ(p->children.GetCount(), 2);
        EXPECT_EQ(p->children.GetHead(), c);
        EXPECT_EQ(static_cast<TestNode*>(p->children.GetTail())->value, 12u);
        // The child is in the parent's list, so deleting p frees c as well.
        delete p;
    });
}

TEST_F(ArchiveTest, SharedObjectsReadBackAsOne)
{
    g_nodesOwnChildren = false;
    TestNode shared;
    shared.value = 5;
    CObList list;
    list.AddTail(&shared);
    // The same pointer is added twice on purpose; the second one must be stored as a reference and
    // not as a second record.
    list.AddTail(&shared);
    list.AddTail(static_cast<CObject*>(nullptr));
    Bytes bytes = Store([&](CArchive& ar) { list.Serialize(ar); });
    // Count 3; the object once (class 1, object 2), a reference, a null.
    EXPECT_EQ(ToHex(bytes, 0, 4), ToHex("03 00 FF FF"));
    // The last four bytes are the reference to object 2 and the null tag.
    EXPECT_EQ(ToHex(bytes, bytes.size() - 4, 4), ToHex("02 00 00 00"));

    Load(bytes, [&](CArchive& ar) {
        CObList read;
        read.Serialize(ar);
        ASSERT_EQ(read.GetCount(), 3);
        POSITION pos = read.GetHeadPosition();
        CObject* a = read.GetNext(pos);
        CObject* b = read.GetNext(pos);
        CObject* c = read.GetNext(pos);
        EXPECT_EQ(a, b);
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(static_cast<TestNode*>(a)->value, 5u);
        // a and b are one object, so a single delete is right.
        delete a;
    });
}

TEST_F(ArchiveTest, LeafValuesRoundTrip)
{
    TestLeaf leaf;
    // Each integer needs its full width: 200 exceeds a signed byte, -300 does not fit 8 bits,
    // -70000 not 16 and -5000000000 not 32. Likewise 1e300 is beyond the range of float, so a
    // field read in a narrower type would show.
    leaf.u8 = 200;
    leaf.i16 = -300;
    leaf.i32 = -70000;
    leaf.i64 = -5000000000ll;
    leaf.f = 0.25f;
    leaf.d = 1e300;
    Bytes bytes = Store([&](CArchive& ar) { ar << &leaf; });
    Load(bytes, [&](CArchive& ar) {
        TestLeaf* r = nullptr;
        ar >> r;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->u8, 200);
        EXPECT_EQ(r->i16, -300);
        EXPECT_EQ(r->i32, -70000);
        EXPECT_EQ(r->i64, -5000000000ll);
        EXPECT_EQ(r->f, 0.25f);
        EXPECT_EQ(r->d, 1e300);
        delete r;
    });
}

TEST_F(ArchiveTest, LongReferenceFormsPastTheShortRange)
{
    g_nodesOwnChildren = false;
    // 0x7FFE objects take numbers 2..0x7FFF after the class (1): the last
    // of them and everything later need the long form.
    std::vector<TestLeaf> leaves(0x7FFE);
    TestNode nodeA;
    TestNode nodeB;
    Bytes bytes = Store([&](CArchive& ar) {
        for (TestLeaf& l : leaves)
            ar << &l;
        ar << &leaves.front();  // object 2: short form
        ar << &leaves.back();   // object 0x7FFF: long form
        ar << &nodeA;           // new class 0x8000, object 0x8001
        ar << &nodeB;           // class 0x8000 again: long class form, object 0x8002
        ar << &nodeA;           // long object form
    });
    Bytes expectedTail = Hex("02 00  FF 7F FF 7F 00 00");
    // Offset of the first reference. A leaf's values take 27 bytes and its short class tag 2, so
    // 29 per leaf; the first one has a 15-byte class header in place of the tag, which adds 13.
    // The 8 bytes compared are the short reference (2) and the long one (6).
    EXPECT_EQ(ToHex(bytes, 13 + 0x7FFE * 29, 8), ToHex(expectedTail));
    Bytes nodeBPart = Hex("FF 7F 00 80 00 80");
    size_t nodeAStart = 13 + 0x7FFE * 29 + 8;
    // The first node in bytes: tag, schema, name length, class name, value, empty name, null
    // parent and zero child count, 27 in total.
    size_t nodeALength = 2 + 2 + 2 + 9 + 4 + 4 + 2 + 2;
    // The long class form is FF 7F and the dword 0x80008000: the top bit marks a class and the
    // rest is its number 0x8000.
    EXPECT_EQ(ToHex(bytes, nodeAStart + nodeALength, 6), ToHex(nodeBPart));
    // The closing reference is the long form of object 0x8001, without the class bit.
    EXPECT_EQ(ToHex(bytes, bytes.size() - 6, 6), ToHex("FF 7F 01 80 00 00"));

    Load(bytes, [&](CArchive& ar) {
        std::vector<CObject*> read;
        for (size_t i = 0; i < leaves.size(); ++i)
            read.push_back(ar.ReadObject(RUNTIME_CLASS(TestLeaf)));
        // Short and long references must both lead back to the objects read earlier, at the two
        // ends of the range.
        EXPECT_EQ(ar.ReadObject(nullptr), read.front());
        EXPECT_EQ(ar.ReadObject(nullptr), read.back());
        CObject* a = ar.ReadObject(RUNTIME_CLASS(TestNode));
        CObject* b = ar.ReadObject(RUNTIME_CLASS(TestNode));
        EXPECT_NE(a, b);
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(TestNode)), a);
        for (CObject* o : read)
            delete o;
        delete a;
        delete b;
    });
}

// A text length in characters with the header expected for the UTF-16 form and for the 8-bit form.
struct StringCase
{
    size_t length;
    const char* wideHeader;
    const char* narrowHeader;
};

// Needs no setup, since strings involve neither registered classes nor counted objects.
class ArchiveStringTest : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(ArchiveStringTest, HeadersAndRoundTripInBothForms)
{
    const StringCase& c = GetParam();
    std::u16string text(c.length, u'x');
    // Every third character gets a non-zero high byte and the letters cycle by 26, so swapped,
    // lost or shifted bytes would show. The first is 0x4E41, and the highest value, 0x4E5A, stays
    // clear of surrogates.
    for (size_t i = 0; i < c.length; ++i)
        text[i] = static_cast<char16_t>(0x41 + i % 26 + (i % 3 == 0 ? 0x4E00 : 0));

    Bytes wide = Store([&](CArchive& ar) { ar << CString(text); });
    Bytes header = Hex(c.wideHeader);
    ASSERT_EQ(wide.size(), header.size() + 2 * c.length);
    EXPECT_EQ(ToHex(wide, 0, header.size()), ToHex(header));
    if (c.length > 0) {
        // The low byte comes first: 41 4E reads as 0x4E41.
        EXPECT_EQ(wide[header.size()] | wide[header.size() + 1] << 8, text[0]);
    }
    Load(wide, [&](CArchive& ar) {
        CString s;
        ar >> s;
        EXPECT_TRUE(s.Str() == text);
    });

    // The 8-bit form: the same length without the marker, one byte each.
    std::string narrowText(c.length, 'a');
    // Runs through 0x20 to 0xEF, so bytes above 0x7F are included from a length of 97 on.
    for (size_t i = 0; i < c.length; ++i)
        narrowText[i] = static_cast<char>(0x20 + i % 0xD0);
    Bytes narrow = Store([&](CArchive& ar) {
        // The length is counted in characters and written apart from the text, so the raw bytes
        // have to follow it directly.
        ar.WriteStringLength(c.length, false);
        ar.Write(narrowText.data(), narrowText.size());
    });
    Bytes narrowHeader = Hex(c.narrowHeader);
    EXPECT_EQ(ToHex(narrow, 0, narrowHeader.size()), ToHex(narrowHeader));
    EXPECT_EQ(narrow.size(), narrowHeader.size() + c.length);
    Load(narrow, [&](CArchive& ar) {
        CString s;
        ar >> s;
        ASSERT_EQ(static_cast<size_t>(s.GetLength()), c.length);
        // Each byte must become the character of the same number, for example 0xE9 becomes U+00E9.
        // The unsigned cast keeps the expected value from turning negative where char is signed.
        for (size_t i = 0; i < c.length; ++i)
            ASSERT_EQ(s.GetAt(static_cast<int>(i)), static_cast<unsigned char>(narrowText[i]));
    });
}

// The lengths sit on both sides of each change of form. 254 is the last that fits one byte and
// 65533 the last that fits a word: 65534 is 0xFFFE, which after FF would read as the UTF-16
// marker, so it moves on to the dword form. 70000 is 0x11170, stored as 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveStringTest,
    ::testing::Values(StringCase{0, "FF FE FF 00", "00"}, StringCase{1, "FF FE FF 01", "01"},
        StringCase{254, "FF FE FF FE", "FE"}, StringCase{255, "FF FE FF FF FF 00", "FF FF 00"},
        StringCase{65533, "FF FE FF FF FD FF", "FF FD FF"},
        StringCase{65534, "FF FE FF FF FF FF FE FF 00 00", "FF FF FF FE FF 00 00"},
        StringCase{70000, "FF FE FF FF FF FF 70 11 01 00", "FF FF FF 70 11 01 00"}));

TEST_F(ArchiveTest, CountsUseAWordOrAnEscapedDword)
{
    struct Case
    {
        size_t count;
        const char* hex;
    };
    // 0xFFFE is the last count stored as a plain word. 0xFFFF is itself the escape, so it needs
    // the dword behind it, and 0xFFFFFFFF is the largest that dword can hold.
    const Case cases[] = {
        {0, "00 00"},
        {1, "01 00"},
        {0xFFFE, "FE FF"},
        {0xFFFF, "FF FF FF FF 00 00"},
        {0x10000, "FF FF 00 00 01 00"},
        {0xFFFFFFFFu, "FF FF FF FF FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(ToHex(bytes), ToHex(c.hex));
        Load(bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

TEST_F(ArchiveTest, VersionableClassGivesTheStoredSchemaToSerialize)
{
    struct Case
    {
        const char* hex;
        unsigned schema;
        uint32_t a, b, c;
    };
    // Each schema adds one dword to the record. Fields that the stored schema lacks must come back
    // as 0, as b and c do for schema 1.
    const Case cases[] = {
        {"FF FF 01 00 0F 00 '13TestVersioned' 01 00 00 00", 1, 1, 0, 0},
        {"FF FF 02 00 0F 00 '13TestVersioned' 01 00 00 00 02 00 00 00", 2, 1, 2, 0},
        {"FF FF 03 00 0F 00 '13TestVersioned' 01 00 00 00 02 00 00 00 03 00 00 00", 3, 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        Load(Hex(c.hex), [&](CArchive& ar) {
            // Outside a record there is no schema, which shows as -1 converted to unsigned.
            EXPECT_EQ(ar.GetObjectSchema(), static_cast<unsigned>(-1));
            TestVersioned* v = nullptr;
            ar >> v;
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->loadedSchema, c.schema);
            EXPECT_EQ(v->a, c.a);
            EXPECT_EQ(v->b, c.b);
            EXPECT_EQ(v->c, c.c);
            delete v;
        });
    }
    // Writing uses the class's own schema number.
    TestVersioned v;
    Bytes bytes = Store([&](CArchive& ar) { ar << &v; });
    EXPECT_EQ(ToHex(bytes, 0, 4), ToHex("FF FF 03 00"));
}

TEST_F(ArchiveTest, SchemaOfAnOuterObjectSurvivesANestedRead)
{
    TestNode node;
    // Three levels, so that the child's record contains a further nested read of its own.
    node.AddChild(new TestNode)->AddChild(new TestNode);
    Bytes bytes = Store([&](CArchive& ar) { ar << &node; });
    Load(bytes, [&](CArchive& ar) {
        TestNode* r = nullptr;
        ar >> r;
        ASSERT_NE(r, nullptr);
        // The node notes the schema after reading its children. It must still see its own 1, not a
        // value left behind by the nested records.
        EXPECT_EQ(r->schemaSeenAfterChildren, 1u);
        // Once the outermost record ends, the state is back to having no schema.
        EXPECT_EQ(ar.GetObjectSchema(), static_cast<unsigned>(-1));
        delete r;
    });
}

TEST_F(ArchiveTest, DirectionAndStateAreChecked)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(ar.IsStoring());
        EXPECT_FALSE(ar.IsLoading());
        EXPECT_EQ(ar.GetDocument(), nullptr);
        // Any distinct address will do here: the pointer is stored and compared, and the test does
        // not dereference it as a document.
        auto* document = reinterpret_cast<CDocument*>(&file);
        ar.SetDocument(document);
        EXPECT_EQ(ar.m_pDocument, document);
        uint32_t v;
        try {
            ar >> v;
            FAIL() << "reading from a storing archive";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        }
        // The refused read leaves the archive usable for writing, and the length of 4 below shows
        // that it added no bytes.
        ar << uint32_t(1);
    }
    // The destructor flushed what was buffered.
    EXPECT_EQ(file.GetLength(), 4u);
    // Storing left the file position at the end, so it has to go back before the loading archive
    // starts.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    EXPECT_TRUE(ar.IsLoading());
    try {
        ar << uint8_t(1);
        FAIL() << "writing to a loading archive";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    // After Close even the permitted direction fails, with a general cause in place of a direction
    // error.
    ar.Close();
    try {
        uint8_t b;
        ar >> b;
        FAIL() << "reading after Close";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::genericException);
    }
}

TEST_F(ArchiveTest, ClosingALoadingArchiveLeavesTheFileAfterTheLastByteRead)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << uint32_t(0x01020304) << uint32_t(0x05060708);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    uint32_t v;
    // Reads 4 of the 8 bytes. The archive may have fetched more into its buffer, and Close must
    // set the file position back to the 4 bytes really consumed.
    ar >> v;
    ar.Close();
    EXPECT_EQ(file.GetPosition(), 4u);
}

TEST_F(ArchiveTest, RawBytesLargerThanTheBufferPassThrough)
{
    Bytes data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    Bytes bytes = Store([&](CArchive& ar) {
        // The single byte is still waiting in the buffer when the large block arrives, so this
        // checks that it goes out first. The byte after the block checks the return to buffered
        // writing.
        ar << uint8_t(9);
        ar.Write(data.data(), data.size());
        ar << uint8_t(10);
    });
    ASSERT_EQ(bytes.size(), data.size() + 2);
    Load(bytes, [&](CArchive& ar) {
        uint8_t first, last;
        Bytes read(data.size());
        ar >> first;
        EXPECT_EQ(ar.Read(read.data(), read.size()), read.size());
        ar >> last;
        EXPECT_EQ(first, 9);
        EXPECT_EQ(read, data);
        EXPECT_EQ(last, 10);
        // At the end of the data Read returns 0 and does not throw.
        EXPECT_EQ(ar.Read(read.data(), 5), 0u);
    });
}

// An empty byte run (an empty vector's null data) writes and reads nothing,
// also at the very end of the data.
TEST_F(ArchiveTest, EmptyRawBytesAreNothing)
{
    const std::vector<uint8_t> none;
    Bytes bytes = Store([&](CArchive& ar) {
        ar.Write(none.data(), 0);
        ar << uint8_t(5);
        ar.Write(nullptr, 0);
    });
    // The two empty writes leave no trace: the stream is the single byte 5.
    ASSERT_EQ(bytes, Bytes{5});
    Load(bytes, [&](CArchive& ar) {
        ar.ReadExact(nullptr, 0);
        uint8_t value = 0;
        ar >> value;
        EXPECT_EQ(value, 5);
        ar.ReadExact(nullptr, 0);
        EXPECT_EQ(ar.Read(nullptr, 0), 0u);
    });
}

TEST_F(ArchiveTest, DiskFileRoundTrip)
{
    // KESTO_TEST_ROOT chooses the directory if it is set; otherwise a folder under the system's
    // temporary directory is used.
    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::filesystem::path dir = root ? root : std::filesystem::temp_directory_path() / "mivrel_tests";
    std::filesystem::create_directories(dir);
    CString path = CString::FromUtf8((dir / "archive.bin").string());

    auto* tree = new TestNode;
    tree->name = u"on disk";
    tree->AddChild(new TestNode)->value = 42;
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        // The stream is 69 bytes long, 55 for the tree and 14 for the text, so a 64-byte buffer
        // has to be emptied during storing and refilled during loading.
        CArchive ar(&file, CArchive::store, 64);
        ar << tree << CString(u"after");
        // The archive closes before the file, because its buffered bytes still have to be written
        // there.
        ar.Close();
        file.Close();
    }
    delete tree;
    {
        CFile file(path, CFile::modeRead);
        CArchive ar(&file, CArchive::load, 64);
        TestNode* r = nullptr;
        CString after;
        ar >> r >> after;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, u"on disk");
        ASSERT_EQ(r->children.GetCount(), 1);
        EXPECT_EQ(static_cast<TestNode*>(r->children.GetHead())->value, 42u);
        EXPECT_EQ(after, u"after");
        delete r;
    }
    // Removed after the block above has ended, when the reading file object is gone.
    CFile::Remove(path);
}

} // namespace
