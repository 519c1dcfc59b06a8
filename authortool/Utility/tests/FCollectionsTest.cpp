/*
 * Pins down how the array and map templates grow, hash, chain and iterate, by exact capacities,
 * bucket numbers and orders. A small string key type gets its own hash and comparison
 * specializations, through which a map's case flag reaches FHashString and FEqualStrings. Each
 * test builds its own containers, so none depends on another having run.
 */
#include "Utility/FCollections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Text {
    std::u16string s;
    bool operator==(const Text& o) const { return s == o.s; }
};

}  // namespace

// The unnamed namespace closes above because a specialization must stand in a scope that encloses
// its template. It must also come before the first map that uses Text as its key.
template <>
inline unsigned FHashKey<const Text&>(const Text& key, bool caseSensitive)
{
    return FHashString(key.s.data(), key.s.size(), caseSensitive);
}
// Has to agree with the hash above: keys equal under a flag must hash alike under it, or a lookup
// searches the wrong bucket.
template <>
inline bool FCompareElements<Text, Text>(const Text* a, const Text* b, bool caseSensitive)
{
    return FEqualStrings(a->s.data(), a->s.size(), b->s.data(), b->s.size(), caseSensitive);
}

namespace {

TEST(FArray, GrowthLeaves128Spare)
{
    FArray<int> a;
    EXPECT_EQ(a.Append(7), 0);
    EXPECT_EQ(a.GetCapacity(), 129);
    for (int i = 1; i < 129; ++i)
        a.Append(i);
    EXPECT_EQ(a.GetCapacity(), 129);
    // The 130th element does not fit 129 slots, so the array grows to 130 + 128 = 258.
    a.Append(129);
    EXPECT_EQ(a.GetCapacity(), 129 + 129);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[129], 129);

    FArray<int> b;
    b.SetCapacity(10);
    EXPECT_EQ(b.GetCapacity(), 138);
    b.SetCapacity(100);
    EXPECT_EQ(b.GetCapacity(), 138);
}

TEST(FArray, SetCapacityKeepsAndInsertShifts)
{
    FArray<std::u16string> a;
    for (auto s : {u"b", u"c"})
        a.Append(s);
    a.Insert(0, u"a");
    // Index 3 equals the count here, so this insert appends. Reading at the count throws, as a[4]
    // does below.
    a.Insert(3, u"d");
    ASSERT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a[0], u"a");
    EXPECT_EQ(a[3], u"d");
    a.SetCapacity(500);
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a[2], u"c");
    EXPECT_THROW(a.Insert(6, u"x"), std::out_of_range);
    EXPECT_THROW(a[4], std::out_of_range);
}

TEST(FMap, StringHashMatchesTheDefinedFormula)
{
    // h = (h << 4) ^ (h >> 28) ^ c, step by step for "Ab".
    std::uint32_t h = 0;
    // Folded, 'a' gives 0x61 and 'b' then 0x610 ^ 0x62 = 0x672; unfolded, 'A' leads to 0x472. The
    // h >> 28 term is 0 while h is this small.
    h = (h << 4) ^ 0 ^ u'a';
    h = (h << 4) ^ 0 ^ u'b';
    EXPECT_EQ(FHashString(u"Ab", 2, false), h);
    EXPECT_NE(FHashString(u"Ab", 2, true), h);
    // Arithmetic shift: a high bit set spreads ones.
    std::u16string longKey(9, u'\xFFFF');
    // The fifth character sets the top bit, so from the sixth on s >> 28 is -1, where an unsigned
    // shift would give 15.
    std::int32_t s = 0;
    for (char16_t c : longKey)
        s = static_cast<std::int32_t>((static_cast<std::uint32_t>(s) << 4) ^ static_cast<std::uint32_t>(s >> 28) ^ c);
    EXPECT_EQ(FHashString(longKey.data(), longKey.size(), true), static_cast<std::uint32_t>(s));
}

TEST(FMap, IntKeysIterateByBucketNewestFirst)
{
    FMap<int, int, int, int> m;
    // Buckets: (k >> 4) % 17. 0 and 1 share bucket 0; 16 is bucket 1; 17*16 is bucket 0.
    for (int k : {0, 16, 1, 272})
        m[k] = k * 10;
    std::vector<int> order;
    for (FPOSITION pos = m.GetStartPosition(); pos;) {
        int k, v;
        m.GetNextAssoc(pos, k, v);
        EXPECT_EQ(v, k * 10);
        order.push_back(k);
    }
    // New entries go to the front of their chain: bucket 0 yields 272, 1, 0, and then bucket 1
    // yields 16.
    EXPECT_EQ(order, (std::vector<int>{272, 1, 0, 16}));
    int v = -1;
    EXPECT_TRUE(m.Lookup(1, v));
    EXPECT_EQ(v, 10);
    // A miss leaves the output as it was, so v still holds 10.
    EXPECT_FALSE(m.Lookup(2, v));
    EXPECT_EQ(v, 10);
    unsigned bucket = 99;
    // The bucket is reported even when the key is absent. The shift keeps the sign: -32 >> 4 is
    // -2, which as unsigned falls in bucket 16; a logical shift would give 14.
    EXPECT_EQ(m.GetAssocAt(-32, bucket), nullptr);
    EXPECT_EQ(bucket, unsigned(-2) % 17);
}

TEST(FMap, RemoveAndRefill)
{
    FMap<int, int, int, int> m;
    for (int k = 0; k < 25; ++k)  // three blocks of ten entries
        m[k] = k;
    EXPECT_EQ(m.GetCount(), 25);
    EXPECT_TRUE(m.RemoveKey(3));
    EXPECT_FALSE(m.RemoveKey(3));
    EXPECT_EQ(m.GetCount(), 24);
    for (int k = 0; k < 25; ++k)
        m.RemoveKey(k);
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    m[5] = 50;
    int v = 0;
    EXPECT_TRUE(m.Lookup(5, v));
    EXPECT_EQ(v, 50);
}

TEST(FMap, CaseFlagForStringKeys)
{
    FMap<Text, const Text&, int, int> exact;
    exact[Text{u"Key"}] = 1;
    int v = 0;
    EXPECT_FALSE(exact.Lookup(Text{u"key"}, v));

    FMap<Text, const Text&, int, int> folded;
    // Set before the first entry, since the flag goes into the hash that picks an entry's bucket.
    folded.SetCaseSensitive(false);
    folded[Text{u"Key"}] = 1;
    folded[Text{u"KEY"}] = 2;
    EXPECT_EQ(folded.GetCount(), 1);
    EXPECT_TRUE(folded.Lookup(Text{u"kEy"}, v));
    EXPECT_EQ(v, 2);
}

}  // namespace

namespace {

TEST(FMap, CStringKeysAsTheCompilerTablesUseThem)
{
    FMap<CString, CString, int, int> keywords;  // case-sensitive
    keywords[CString(u"break")] = 1;
    keywords[CString(u"Break")] = 2;
    EXPECT_EQ(keywords.GetCount(), 2);

    FMap<CString, CString, int, int> functions;
    functions.SetCaseSensitive(false);
    functions[CString(u"getTimer")] = 7;
    int v = 0;
    EXPECT_TRUE(functions.Lookup(CString(u"GETTIMER"), v));
    EXPECT_EQ(v, 7);
    unsigned bucket = 0;
    functions.GetAssocAt(CString(u"gettimer"), bucket);
    // Folding means lower case: the hash equals the case-sensitive one of the lower-case text.
    EXPECT_EQ(bucket, FHashString(u"gettimer", 8, true) % 17);

    FMap<int, int, CString, CString> names;
    names[3] = CString(u"three");
    CString out;
    EXPECT_TRUE(names.Lookup(3, out));
    EXPECT_EQ(out, u"three");
    EXPECT_TRUE(names.RemoveKey(3));
    EXPECT_EQ(names.GetCount(), 0);
}

}  // namespace
