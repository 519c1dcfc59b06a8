/*
 * Exercises FArray, a growing array with a spare-slot count as a template parameter. The tests
 * read m_data and the capacity directly, because when a block is allocated, kept or released is
 * part of what is checked, next to the contents. Further tests cover inserting, deep copies and
 * sorting a range. Contents and ArrayOf convert to and from plain lists so that whole arrays can
 * be compared at once.
 */
#include "Components/FArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using components::FArray;

namespace farraytest {

std::vector<int> Contents(const FArray<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

FArray<int> ArrayOf(std::initializer_list<int> values)
{
    FArray<int> array;
    for (int v : values)
        array.Push(v);
    return array;
}

// Orders by the key only, so that equal keys with different tags show
// whether any element was lost or duplicated.
struct Tagged
{
    int key = 0;
    int tag = 0;
    bool operator<(const Tagged& other) const { return key < other.key; }
};


TEST(FArray, GrowsToTheNeededSizePlus64)
{
    FArray<int> array;
    EXPECT_EQ(array.m_data, nullptr);
    array.Push(1);
    // One element needed plus 64 spare slots makes 65. The block is then full at 65 elements, and
    // the next push needs 66 and gets 130.
    EXPECT_EQ(array.GetCapacity(), 65) << "the first push";
    for (int i = 2; i <= 65; ++i)
        array.Push(i);
    EXPECT_EQ(array.GetCapacity(), 65);
    array.Push(66);
    EXPECT_EQ(array.GetCapacity(), 130) << "the 66th element";
    EXPECT_EQ(array.GetCount(), 66);
    EXPECT_EQ(array[65], 66);
    EXPECT_EQ(array[0], 1);

    // A bulk insert that does not fit grows to the count it needs plus 64.
    FArray<int> many;
    for (int i = 0; i < 100; ++i)
        many.Push(i);
    // 66 + 100 elements exceed the 130 slots, so the block grows. The inserted values 0 to 99 take
    // the indexes 10 to 109, and the old element 11 moves from index 10 to 110.
    array.Insert(10, many);
    EXPECT_EQ(array.GetCount(), 166);
    EXPECT_EQ(array.GetCapacity(), 166 + 64);
    EXPECT_EQ(array[9], 10);
    EXPECT_EQ(array[10], 0);
    EXPECT_EQ(array[109], 99);
    EXPECT_EQ(array[110], 11);
}

TEST(FArray, AnArrayWithoutSpareSlotsGrowsToExactlyWhatItNeeds)
{
    // The last template argument is the number of spare slots. With 0, both SetCapacity and a push
    // that does not fit allocate just the size needed.
    components::FArray<int, components::FArrayLessThanFunction<int>, 0> exact;
    exact.SetCapacity(2);
    EXPECT_EQ(exact.GetCapacity(), 2);
    exact.Push(1);
    exact.Push(2);
    exact.Push(3);
    EXPECT_EQ(exact.GetCapacity(), 3);
    EXPECT_EQ(exact[2], 3);
}

TEST(FArray, CapacityNeverShrinksAndClearReleasesTheBlock)
{
    FArray<int> array;
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0) << "clearing a never-grown array";
    for (int n : {0, -5})
        array.SetCapacity(n);
    EXPECT_EQ(array.m_data, nullptr) << "SetCapacity of 0 or less allocates nothing";
    array.SetCapacity(10);
    // SetCapacity adds the spare slots too: 10 + 64.
    EXPECT_EQ(array.GetCapacity(), 74);
    const int* block = array.m_data;
    // Both requests already fit, so the block must stay where it is. Comparing its address would
    // reveal a needless new allocation.
    array.SetCapacity(74);
    array.SetCapacity(3);
    EXPECT_EQ(array.m_data, block);
    EXPECT_EQ(array.GetCapacity(), 74);

    array.Insert(0, FArray<int>());
    EXPECT_EQ(array.m_data, block) << "inserting an empty array changes nothing";

    array.Push(7);
    array.Clear();
    EXPECT_EQ(array.m_data, nullptr);
    EXPECT_EQ(array.GetCapacity(), 0);
    array.Push(8);
    EXPECT_EQ(array.GetCapacity(), 65) << "after Clear the next push allocates 65 slots again";
}

TEST(FArray, InsertsAtEitherEndAndInTheMiddle)
{
    FArray<int> array = ArrayOf({1, 2, 3});
    array.Insert(3, 4);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2, 3, 4})) << "at the count: appends";
    array.Insert(0, 0);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2, 3, 4})) << "at 0: every element moves up";
    array.Insert(2, ArrayOf({7, 8}));
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 7, 8, 2, 3, 4}));
    // The 14 elements fit the existing block, so the tail moves within the same memory the source
    // is read from. Copying straight from the moved block would give wrong elements.
    array.Insert(1, array);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 0, 1, 7, 8, 2, 3, 4, 1, 7, 8, 2, 3, 4}))
        << "an array inserted into itself";
}

TEST(FArray, CopiesAreDeepAndNestedArraysCopyTheirElements)
{
    FArray<FArray<std::string>> rows;
    FArray<std::string> row;
    row.Push("a");
    row.Push("b");
    rows.Push(row);
    rows.Push(row);
    FArray<FArray<std::string>> copy = rows;
    // A shallow copy of the inner arrays would let this change show in rows as well.
    copy[0][0] = "changed";
    EXPECT_EQ(rows[0][0], "a");
    EXPECT_EQ(copy[1][1], "b");
    EXPECT_NE(copy[0].m_data, rows[0].m_data);

    // Assigning through a second reference to the same array: releasing the old block before
    // copying would destroy the source.
    const auto& same = copy;
    copy = same;
    EXPECT_EQ(copy.GetCount(), 2) << "assigning an array to itself changes nothing";
    copy = rows;
    EXPECT_EQ(copy[0][0], "a");
}

TEST(FArray, SortsARangeKeepingEveryElement)
{
    // A fixed seed gives the same input on every run. Taking the keys modulo 17 forces many equal
    // ones in the larger sizes.
    std::mt19937 random(7);
    for (int size : {0, 1, 2, 3, 10, 200, 1000}) {
        SCOPED_TRACE(size);
        FArray<Tagged> array;
        std::vector<int> keys;
        for (int i = 0; i < size; ++i) {
            const int key = static_cast<int>(random() % 17);
            // The tag is the index at which the element was pushed, so after sorting the tags must
            // still be exactly 0 to size - 1.
            array.Push({key, i});
            keys.push_back(key);
        }
        // Both bounds are inclusive. For size 0 this is Sort(0, -1), which must do nothing.
        array.Sort(0, size - 1);
        std::sort(keys.begin(), keys.end());
        std::vector<int> tags;
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(array[i].key, keys[static_cast<size_t>(i)]);
            tags.push_back(array[i].tag);
        }
        std::sort(tags.begin(), tags.end());
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(tags[static_cast<size_t>(i)], i) << "no element lost or doubled";
    }

    FArray<int> part = ArrayOf({9, 5, 7, 1, 0});
    // Sorts 5, 7, 1 at the indexes 1 to 3; the 9 before and the 0 after stay, though a full sort
    // would move them.
    part.Sort(1, 3);
    EXPECT_EQ(Contents(part), (std::vector<int>{9, 1, 5, 7, 0})) << "only the range moves";
    part.Sort(3, 3);
    part.Sort(4, 2);
    EXPECT_EQ(Contents(part), (std::vector<int>{9, 1, 5, 7, 0})) << "lo >= hi changes nothing";

    FArray<int> sorted;
    for (int i = 0; i < 5000; ++i)
        sorted.Push(i);
    sorted.Sort(0, 4999);
    EXPECT_EQ(sorted[4999], 4999) << "sorted input, the quicksort's worst pivot, still sorts";
}

} // namespace farraytest
