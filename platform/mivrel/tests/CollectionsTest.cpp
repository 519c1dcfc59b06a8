/*
 * Drives the list, array and map classes through their public calls and compares contents after
 * each group of edits. The pointer list and string map tests store small integers disguised as
 * pointers, so order and identity can be checked without real objects. The later tests hold real
 * objects and send collections through an archive, writing and reading with the same Serialize
 * calls. Tests that count objects share g_liveObjects and set it to zero first, because the
 * counter outlives a test.
 */
#include "mivrel/Collections.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "TestHelpers.h"
#include "mivrel/Archive.h"

using namespace mivrel_test;

namespace {

// The loop has no step of its own: GetNext returns the element at pos and moves pos on, leaving it
// null after the tail.
template <class List>
std::vector<int> Values(const List& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<int>(reinterpret_cast<intptr_t>(list.GetNext(pos))));
    return out;
}

// The result is a number in pointer form and must not be dereferenced. Values casts it back.
void* P(intptr_t v)
{
    return reinterpret_cast<void*>(v);
}

TEST(CollectionsTest, ListInsertRemoveAndWalk)
{
    CPtrList list;
    EXPECT_TRUE(list.IsEmpty());
    // The position of 2 is kept for the InsertAfter and RemoveAt calls below, so it has to stay
    // valid while other elements are added around it.
    POSITION two = list.AddTail(P(2));
    list.AddTail(P(4));
    list.AddHead(P(1));
    list.InsertAfter(two, P(3));
    // A null position stands for an end of the list: InsertBefore puts 0 at the head and the next
    // line's InsertAfter puts 5 at the tail.
    list.InsertBefore(nullptr, P(0));
    list.InsertAfter(nullptr, P(5));
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetHead(), P(0));
    EXPECT_EQ(list.GetTail(), P(5));

    EXPECT_EQ(list.Find(P(3)), list.FindIndex(3));
    EXPECT_EQ(list.Find(P(9)), nullptr);
    // Six elements have the indexes 0 to 5, so both 6 and -1 give a null position.
    EXPECT_EQ(list.FindIndex(6), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    // Taking out 2 by position, then 0 and 5 from the ends, leaves 1, 3, 4.
    list.RemoveAt(two);
    EXPECT_EQ(list.RemoveHead(), P(0));
    EXPECT_EQ(list.RemoveTail(), P(5));
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 4}));

    std::vector<int> backwards;
    for (POSITION pos = list.GetTailPosition(); pos;)
        backwards.push_back(static_cast<int>(reinterpret_cast<intptr_t>(list.GetPrev(pos))));
    EXPECT_EQ(backwards, (std::vector<int>{4, 3, 1}));

    CPtrList copy;
    copy.AddTail(P(9));
    // Adding a whole list at the head keeps its inner order, so 9 becomes 1, 3, 4, 9.
    copy.AddHead(&list);
    copy.AddTail(&copy);  // appending a list to itself doubles it once
    EXPECT_EQ(Values(copy), (std::vector<int>{1, 3, 4, 9, 1, 3, 4, 9}));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CollectionsTest, FindAfterAPosition)
{
    CStringList list;
    list.AddTail(CString(u"a"));
    POSITION first = list.AddTail(CString(u"b"));
    list.AddTail(CString(u"b"));
    // The search begins behind the given position, so it passes over the first match and finds the
    // second. Starting from the second finds nothing.
    POSITION second = list.Find(CString(u"b"), first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(list.Find(CString(u"b"), second), nullptr);
}

TEST(CollectionsTest, ArrayOperations)
{
    CUIntArray a;
    a.Add(1);
    a.Add(2);
    // The arguments are index, value and count: two nines go in before the element at index 1.
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(std::vector<unsigned>(a.begin(), a.end()), (std::vector<unsigned>{1, 9, 9, 2}));
    a.RemoveAt(0, 2);
    EXPECT_EQ(std::vector<unsigned>(a.begin(), a.end()), (std::vector<unsigned>{9, 2}));
    // A count that runs past the end is cut, so one element goes and 9 stays. An index past the
    // end, as in the next removal, changes nothing.
    a.RemoveAt(1, 50);
    EXPECT_EQ(a.GetSize(), 1);
    a.RemoveAt(5);
    EXPECT_EQ(a.GetSize(), 1);
    // Setting index 3 of a one-element array grows it to four and fills indexes 1 and 2 with zero.
    a.SetAtGrow(3, 7);
    EXPECT_EQ(std::vector<unsigned>(a.begin(), a.end()), (std::vector<unsigned>{9, 0, 0, 7}));
    EXPECT_EQ(a.GetUpperBound(), 3);
    a[1] = 5;
    EXPECT_EQ(a.GetAt(1), 5u);
    CUIntArray b;
    b.Add(100);
    // Append returns the index of the first element it added, which is the old size of 4.
    EXPECT_EQ(a.Append(b), 4);
    EXPECT_EQ(a.GetSize(), 5);
    // This overload inserts the elements of another array, giving 9, 100, 5, 0, 7, 100. SetSize(2)
    // then keeps the first two.
    a.InsertAt(1, &b);
    EXPECT_EQ(a[1], 100u);
    a.SetSize(2);
    EXPECT_EQ(std::vector<unsigned>(a.begin(), a.end()), (std::vector<unsigned>{9, 100}));
    b.Copy(a);
    EXPECT_EQ(b.GetSize(), 2);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(CollectionsTest, MapLookupRemoveAndWalk)
{
    CMapStringToPtr map;
    EXPECT_TRUE(map.IsEmpty());
    void* v = nullptr;
    EXPECT_FALSE(map.Lookup(CString(u"x"), v));
    for (int i = 0; i < 100; ++i)
        map.SetAt(CString(std::to_string(i).c_str()), P(i));
    // Assigning through an existing key replaces its value, so the count stays at 100.
    map[CString(u"7")] = P(700);
    EXPECT_EQ(map.GetCount(), 100);
    ASSERT_TRUE(map.Lookup(CString(u"7"), v));
    EXPECT_EQ(v, P(700));
    EXPECT_TRUE(map.RemoveKey(CString(u"7")));
    EXPECT_FALSE(map.RemoveKey(CString(u"7")));
    EXPECT_FALSE(map.Lookup(CString(u"7"), v));

    std::set<std::string> seen;
    std::vector<std::string> order;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value;
        map.GetNextAssoc(pos, key, value);
        // Each remaining key is the decimal text of its value. The one exception, "7" with 700,
        // had to be removed before this walk.
        EXPECT_EQ(value, P(std::stoi(key.ToUtf8())));
        seen.insert(key.ToUtf8());
        order.push_back(key.ToUtf8());
    }
    EXPECT_EQ(seen.size(), 99u);

    // A copy, and the same map after a rehash, walk in one stable order.
    CMapStringToPtr copy;
    // The copy goes through the CMap base class, whose assignment takes over the 99 associations.
    static_cast<CMap<CString, const CString&, void*, void*>&>(copy) = map;
    std::vector<std::string> copyOrder;
    for (POSITION pos = copy.GetStartPosition(); pos;) {
        CString key;
        void* value;
        copy.GetNextAssoc(pos, key, value);
        copyOrder.push_back(key.ToUtf8());
    }
    EXPECT_EQ(copyOrder, order);
    // Giving a filled map a new table size keeps its associations, and their keys can still be
    // looked up.
    map.InitHashTable(211);
    EXPECT_EQ(map.GetCount(), 99);
    EXPECT_TRUE(map.Lookup(CString(u"42"), v));
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CollectionsTest, StringMapAndPointerMap)
{
    CMapStringToString names;
    names[CString(u"k")] = CString(u"v");
    CString value;
    ASSERT_TRUE(names.Lookup(CString(u"k"), value));
    EXPECT_EQ(value, u"v");
    EXPECT_FALSE(names.Lookup(CString(u"K"), value)) << "keys are case-sensitive";

    CMapPtrToPtr pointers;
    int a = 0, b = 0;
    // Keys are compared as addresses. The address of b is stored as a value here, so looking it up
    // as a key fails.
    pointers.SetAt(&a, &b);
    void* found = nullptr;
    ASSERT_TRUE(pointers.Lookup(&a, found));
    EXPECT_EQ(found, &b);
    EXPECT_FALSE(pointers.Lookup(&b, found));

    CMap<int, int, CString, const CString&> numbers;
    numbers[-3] = CString(u"minus three");
    ASSERT_TRUE(numbers.Lookup(-3, value));
    EXPECT_EQ(value, u"minus three");
}

TEST(CollectionsTest, TypedPointerWrappers)
{
    RegisterTestClasses();
    g_liveObjects = 0;
    {
        // The nodes are declared before the collections and so outlive them. The collections hold
        // plain pointers to stack objects and must not delete them.
        TestNode a, b;
        CTypedPtrArray<CObArray, TestNode*> array;
        array.Add(&a);
        // Growing to index 2 leaves index 1 as a null pointer.
        array.SetAtGrow(2, &b);
        EXPECT_EQ(array.GetSize(), 3);
        EXPECT_EQ(array[0], &a);
        EXPECT_EQ(array.GetAt(1), nullptr);
        EXPECT_EQ(array[2]->value, 0u);

        CTypedPtrList<CObList, TestNode*> list;
        list.AddTail(&a);
        list.AddHead(&b);
        POSITION pos = list.GetHeadPosition();
        TestNode* first = list.GetNext(pos);
        EXPECT_EQ(first, &b);
        EXPECT_EQ(list.GetTail(), &a);
    }
    EXPECT_EQ(g_liveObjects, 0);
}

TEST(CollectionsTest, SerialisedCollectionsRoundTrip)
{
    RegisterTestClasses();
    g_liveObjects = 0;
    CStringArray strings;
    strings.Add(CString(u"one"));
    strings.Add(CString());
    strings.Add(CString(u"thr\u00e9\u00e9"));
    TestLeaf leaf;
    CObArray objects;
    objects.Add(&leaf);
    objects.Add(nullptr);
    objects.Add(&leaf);
    // The archive holds no member names, so loading has to read the two arrays in the order they
    // are stored here.
    Bytes bytes = Store([&](CArchive& ar) {
        strings.Serialize(ar);
        objects.Serialize(ar);
    });
    EXPECT_EQ(ToHex(bytes, 0, 6), ToHex("03 00 FF FE FF 03"));
    Load(bytes, [&](CArchive& ar) {
        CStringArray s;
        CObArray o;
        s.Serialize(ar);
        o.Serialize(ar);
        // A failed ASSERT leaves just this lambda, but that is enough to guard the indexing below.
        ASSERT_EQ(s.GetSize(), 3);
        EXPECT_EQ(s[0], u"one");
        EXPECT_TRUE(s[1].IsEmpty());
        EXPECT_EQ(s[2], u"thr\u00e9\u00e9");
        ASSERT_EQ(o.GetSize(), 3);
        EXPECT_EQ(o[1], nullptr);
        // The leaf was stored twice but comes back as one object that both elements point to.
        EXPECT_EQ(o[0], o[2]);
        EXPECT_TRUE(o[0]->IsKindOf(RUNTIME_CLASS(TestLeaf)));
        // The loaded object belongs to the reader. One delete covers both elements, and deleting
        // o[2] as well would free it twice.
        delete o[0];
    });
    EXPECT_EQ(g_liveObjects, 1);  // the local leaf
}

TEST(CollectionsTest, ListWrittenAsAnObjectCarriesItsClass)
{
    RegisterTestClasses();
    CObList list;
    Bytes bytes = Store([&](CArchive& ar) { ar << &list; });
    // The registered name "7CObList" is preceded by its length of 8 and followed by the zero count
    // of an empty list.
    EXPECT_EQ(ToHex(bytes), ToHex("FF FF 00 00 08 00 '7CObList' 00 00"));
    Load(bytes, [](CArchive& ar) {
        CObList* read = nullptr;
        // Reading creates the list on the heap, and the caller has to delete it.
        ar >> read;
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->IsEmpty());
        delete read;
    });
}

} // namespace
