/*
 * Exercises CGrowArray through its public fields as well as its methods: growth, removal, lookup,
 * refusal of bad input and behaviour when memory runs out. Most tests store Item values made by
 * MakeItem, whose id and tag both come from one number, so a misplaced or half-copied element
 * shows up in a byte comparison or in the list that Ids returns. The out-of-memory checks run in a
 * child process, since they limit its address space and end by calling exit.
 */
#include "util/growarray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "address_space.h"

// Under AddressSanitizer a failed allocation gives NULL, as it does without it, so the
// out-of-memory path can be tested.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

struct Item {
    int id;
    char tag[12];
};

Item MakeItem(int id)
{
    // Zeroing gives the tag bytes after the terminator a fixed value. Without it, two items made
    // from the same id could differ under memcmp and in Contains.
    Item item{};
    item.id = id;
    std::snprintf(item.tag, sizeof item.tag, "i%d", id);
    return item;
}

std::vector<int> Ids(CGrowArray& a)
{
    std::vector<int> ids;
    for (DWORD i = 0; i < a.dwCount; ++i)
        ids.push_back(((Item*)a.GetAt(i))->id);
    return ids;
}

TEST(GrowArray, ConstructionAllocatesNothing)
{
    CGrowArray byValue(GrowArrayByValue, sizeof(Item));
    EXPECT_EQ(byValue.storeMode, GrowArrayByValue);
    EXPECT_EQ(byValue.pData, nullptr);
    EXPECT_EQ(byValue.dwElementSize, sizeof(Item));
    EXPECT_EQ(byValue.dwCount, 0u);
    EXPECT_EQ(byValue.dwCapacity, 0u);

    CGrowArray byPointer(GrowArrayByPointer, 3);
    EXPECT_EQ(byPointer.dwElementSize, sizeof(void*)) << "the element size given is ignored";
    EXPECT_EQ(byPointer.pData, nullptr);
}

TEST(GrowArray, GrowsBy16ThenDoublingAndKeepsTheOrder)
{
    CGrowArray a(GrowArrayByValue, sizeof(Item));
    // The capacity goes from 0 to 16 at the first add and doubles when an add finds the array
    // full: the 17th add makes it 32, the 33rd 64 and the 65th 128, which still covers 100.
    struct Step {
        int adds; // total elements after this step
        DWORD capacity;
    } steps[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {100, 128}};
    int added = 0;
    for (const Step& s : steps) {
        while (added < s.adds) {
            const Item item = MakeItem(added);
            ASSERT_EQ(a.Add(&item), S_OK);
            ++added;
        }
        EXPECT_EQ(a.dwCount, (DWORD)s.adds);
        EXPECT_EQ(a.dwCapacity, s.capacity) << "after " << s.adds << " elements";
        // All elements so far are checked after each step, because a loss while the buffer grows
        // would show only in the older ones.
        for (int i = 0; i < s.adds; ++i) {
            const Item expected = MakeItem(i);
            ASSERT_EQ(memcmp(a.GetAt(i), &expected, sizeof(Item)), 0) << "element " << i << " after " << s.adds;
        }
    }
}

TEST(GrowArray, ElementsAreCopiesInOneBuffer)
{
    CGrowArray a(GrowArrayByValue, sizeof(Item));
    Item item = MakeItem(1);
    ASSERT_EQ(a.Add(&item), S_OK);
    // Changing the source between the adds tells a copy from a stored pointer: with a pointer,
    // element 0 would now read 2.
    item.id = 2;
    ASSERT_EQ(a.Add(&item), S_OK);
    EXPECT_EQ(((Item*)a.GetAt(0))->id, 1) << "the array holds its own copy";
    EXPECT_EQ((BYTE*)a.GetAt(1), (BYTE*)a.GetAt(0) + sizeof(Item));
    EXPECT_EQ(a.GetAt(0), a.pData);
}

TEST(GrowArray, RemovalAtBothEndsAndInTheMiddle)
{
    struct Case {
        const char* name;
        // Applied in turn, each index against the array as the earlier removals left it: {0, 0, 0}
        // takes three elements off the front.
        std::vector<DWORD> removals;
        std::vector<int> left;
    } cases[] = {
        {"First", {0}, {1, 2}},
        {"Last", {2}, {0, 1}},
        {"Middle", {1}, {0, 2}},
        {"Every", {0, 0, 0}, {}},
        {"EveryFromTheEnd", {2, 1, 0}, {}},
        {"BeyondTheCount", {3, 99}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        CGrowArray a(GrowArrayByValue, sizeof(Item));
        for (int i = 0; i < 3; ++i) {
            const Item item = MakeItem(i);
            ASSERT_EQ(a.Add(&item), S_OK);
        }
        void* buffer = a.pData;
        for (DWORD index : c.removals)
            a.RemoveAt(index);
        EXPECT_EQ(Ids(a), c.left) << c.name;
        EXPECT_EQ(a.pData, buffer) << c.name << ": the buffer never shrinks";
        EXPECT_EQ(a.dwCapacity, 16u) << c.name;
    }
}

TEST(GrowArray, RemovalAcrossAGrownBufferMovesEveryElementAfterTheIndex)
{
    CGrowArray a(GrowArrayByValue, sizeof(Item));
    for (int i = 0; i < 40; ++i) {
        const Item item = MakeItem(i);
        ASSERT_EQ(a.Add(&item), S_OK);
    }
    a.RemoveAt(0);
    // After the first removal 39 elements remain, so 38 is the last index, and ids 1 to 38 are
    // left.
    a.RemoveAt(38);
    std::vector<int> expected;
    for (int i = 1; i < 39; ++i)
        expected.push_back(i);
    EXPECT_EQ(Ids(a), expected);
    EXPECT_EQ(a.dwCapacity, 64u);
}

TEST(GrowArray, ContainsComparesBytesByValue)
{
    CGrowArray a(GrowArrayByValue, sizeof(Item));
    const Item one = MakeItem(1);
    EXPECT_FALSE(a.Contains(&one)) << "empty";
    ASSERT_EQ(a.Add(&one), S_OK);
    const Item sameBytes = MakeItem(1);
    const Item other = MakeItem(2);
    EXPECT_TRUE(a.Contains(&sameBytes)) << "a distinct object with equal bytes matches";
    EXPECT_FALSE(a.Contains(&other));
    EXPECT_FALSE(a.Contains(nullptr));
    a.RemoveAt(0);
    EXPECT_FALSE(a.Contains(&one)) << "a removed element is gone";
}

TEST(GrowArray, ByPointerStoresTheCallersPointers)
{
    // A zero element size is accepted in this mode, where the size of a pointer is used instead;
    // by value it makes Add fail.
    CGrowArray a(GrowArrayByPointer, 0);
    // Sized up front, so the items never move and the addresses held by the array stay valid.
    std::vector<Item> items(20);
    for (int i = 0; i < 20; ++i) {
        items[i] = MakeItem(7); // equal bytes, distinct objects
        ASSERT_EQ(a.Add(&items[i]), S_OK);
    }
    EXPECT_EQ(a.dwCapacity, 32u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a.GetAt(i), &items[i]);
    const Item sameBytes = MakeItem(7);
    EXPECT_FALSE(a.Contains(&sameBytes)) << "pointers are compared, not what they point to";
    EXPECT_TRUE(a.Contains(&items[19]));
    EXPECT_EQ(a.Add(nullptr), S_OK) << "a null pointer is a value like any other";
    EXPECT_TRUE(a.Contains(nullptr));
    a.RemoveAt(0);
    EXPECT_EQ(a.GetAt(0), &items[1]);
    EXPECT_FALSE(a.Contains(&items[0]));
}

TEST(GrowArray, ElementSizeZeroRefusesEveryAdd)
{
    CGrowArray a(GrowArrayByValue, 0);
    const Item item = MakeItem(1);
    EXPECT_EQ(a.Add(&item), E_FAIL);
    EXPECT_EQ(a.Add(&item), E_FAIL);
    EXPECT_EQ(a.dwCount, 0u);
    EXPECT_EQ(a.pData, nullptr);
    EXPECT_FALSE(a.Contains(&item));
}

TEST(GrowArray, OutOfRangeIndexesAndNullItems)
{
    CGrowArray a(GrowArrayByValue, sizeof(Item));
    EXPECT_EQ(a.GetAt(0), nullptr);
    a.RemoveAt(0);
    EXPECT_EQ(a.dwCount, 0u);
    EXPECT_EQ(a.Add(nullptr), E_INVALIDARG) << "no element to copy";
    EXPECT_EQ(a.pData, nullptr);
    const Item item = MakeItem(1);
    ASSERT_EQ(a.Add(&item), S_OK);
    EXPECT_EQ(a.GetAt(1), nullptr);
    // The largest DWORD would be -1 in a signed comparison and so pass as being below the count.
    EXPECT_EQ(a.GetAt(0xFFFFFFFF), nullptr);
}

// ---- Allocation failure -----------------------------------------------------------------------

// Runs in a child process: the address-space limit makes allocations of 16 MiB and more fail.
void AllocationFailures()
{
    // One element is 1 MiB, so the first growth, to 16 elements, asks for 16 MiB.
    constexpr DWORD kElement = 1u << 20;
    std::vector<BYTE> element(kElement, 0xAB);
    // The parent sees only the exit code and the stderr text, so results are gathered in this
    // flag. Once it is false, the && keeps the later checks from running.
    bool ok = true;

    CGrowArray first(GrowArrayByValue, kElement);
    address_space::Limit(8u << 20);
    ok = ok && first.Add(element.data()) == E_OUTOFMEMORY;
    ok = ok && first.pData == nullptr && first.dwCount == 0 && first.dwCapacity == 0;
    // Zero lifts the limit again: the 16 adds below need the 16 MiB that was just refused.
    address_space::Limit(0);

    CGrowArray grown(GrowArrayByValue, kElement);
    for (int i = 0; i < 16 && ok; ++i) {
        // The first byte numbers each element, so the loop after the failed add can tell that all
        // 16 are still in place.
        element[0] = (BYTE)i;
        ok = grown.Add(element.data()) == S_OK;
    }
    void* buffer = grown.pData;
    address_space::Limit(8u << 20);
    // The 17th add needs room for 32 elements, or 32 MiB. It has to fail without giving up the old
    // buffer.
    element[0] = 16;
    ok = ok && grown.Add(element.data()) == E_OUTOFMEMORY;
    ok = ok && grown.pData == buffer && grown.dwCount == 16 && grown.dwCapacity == 16;
    for (DWORD i = 0; i < 16 && ok; ++i)
        ok = ((BYTE*)grown.GetAt(i))[0] == (BYTE)i;
    address_space::Limit(0);
    ok = ok && grown.Add(element.data()) == S_OK && grown.dwCapacity == 32;

    std::fprintf(stderr, ok ? "allocation failures reported\n" : "allocation failure mishandled\n");
    std::exit(ok ? 0 : 1);
}

TEST(GrowArrayDeathTest, AllocationFailureIsReportedAndLeavesTheArrayAsItWas)
{
    // In this style the child runs the test binary afresh up to the death test, instead of
    // carrying on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AllocationFailures(), ::testing::ExitedWithCode(0), "allocation failures reported");
}

} // namespace
