/*
 * Pins down the basic types the messaging code rests on: SoString with its growth, Unicode
 * conversions and number formatting, SoVector, Thread and the recursive object lock. The helpers
 * Bytes and Units turn strings into vectors of plain numbers, so that results which are not valid
 * text can be compared exactly. Many cases lie on a boundary, such as the last length that fits or
 * a sequence cut short.
 */
#include <climits>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "services/messaging/Runtime.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;

namespace {

// The bytes are unsigned so that 0xED compares as 0xED even where char is signed.
std::vector<unsigned char> Bytes(const SoString& s)
{
    return std::vector<unsigned char>(s.c_str(), s.c_str() + s.length());
}

// The buffer is filled with 0xEEEE first, so a unit the conversion did not write can be
// recognised. It has room for one unit per input byte, a closing zero and one spare.
std::vector<unsigned short> Units(const SoString& s, unsigned long n)
{
    std::vector<unsigned short> out(static_cast<size_t>(s.length()) + 2, 0xEEEE);
    s.convertToUtf16(out.data(), n);
    return out;
}

} // namespace

TEST(MessagingRuntime, StringCapacityGrowsInStepsOf128AndKeepsTheContent)
{
    SoString s;
    EXPECT_EQ(s.capacity(), 128);
    // The terminating zero counts towards the capacity: 127 characters and the zero fill 128
    // exactly, and one more character moves it to 256.
    s.assign(std::string(127, 'a').c_str());
    EXPECT_EQ(s.capacity(), 128);
    s.append("b");
    EXPECT_EQ(s.capacity(), 256);
    EXPECT_EQ(Str(s), std::string(127, 'a') + "b");
    SoString t(std::string(128, 'c').c_str());
    EXPECT_EQ(t.capacity(), 256);
    // A null text counts as empty when assigned, appended or compared.
    s.assign(nullptr, -1);
    EXPECT_EQ(Str(s), "");
    s.append(nullptr, -1);
    s.append("", 0);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.compare(nullptr), 0);
    // A negative length and the present length both leave the text as it is.
    t.shrink(-1);
    t.shrink(t.length());
    EXPECT_EQ(t.length(), 128);
    t.shrink(0);
    EXPECT_EQ(Str(t), "");
    // A part of itself appended.
    SoString self("abc");
    // The source lies inside the string's own buffer; "bc" is copied behind "abc", giving five
    // characters.
    self.append(self.c_str() + 1, 2);
    EXPECT_EQ(Str(self), "abcbc");
}

TEST(MessagingRuntime, Utf16ConvertsToUtf8UnitByUnitWithinTheGivenLength)
{
    // The pair D83D DE00 is the code point 1F600: 0x10000 + (0x3D << 10) + 0x200. It becomes one
    // sequence of four bytes, not two of three.
    const unsigned short smile[] = {0x0041, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(Bytes(SoString(smile, -1)), (std::vector<unsigned char>{0x41, 0xF0, 0x9F, 0x98, 0x80}));
    // Half a pair on its own is encoded as three bytes and not replaced.
    const unsigned short lone[] = {0xD800, 0};
    EXPECT_EQ(Bytes(SoString(lone, -1)), (std::vector<unsigned char>{0xED, 0xA0, 0x80}));
    // The last unit given is not paired with one that lies outside.
    const unsigned short pair[] = {0xD800, 0xDC00, 0};
    EXPECT_EQ(Bytes(SoString(pair, 1)), (std::vector<unsigned char>{0xED, 0xA0, 0x80}));
    // 70000 units come before the zero, but with a length of -1 the conversion takes no more than
    // 65536.
    std::vector<unsigned short> many(70001, 0x41);
    many.back() = 0;
    EXPECT_EQ(SoString(many.data(), -1).length(), 65536);
    EXPECT_EQ(SoString(static_cast<const unsigned short*>(nullptr), 5).length(), 0);
}

TEST(MessagingRuntime, Utf8ConvertsToUtf16ReplacingWhatIsNotACodePoint)
{
    struct Case {
        std::vector<unsigned char> in;
        unsigned long n;
        std::vector<unsigned short> out;
    };
    // F4 90 80 80 decodes to 0x110000, just past the last code point, and becomes FFFD. With a
    // limit of 1 a surrogate pair is still written whole, and the untouched EEEE shows that no
    // zero follows. The cut-off E2 82 gives (2 << 6) + 2 = 0x82.
    const Case cases[] = {
        {{0x41, 0x80, 0x42}, 10, {0x0041, 0xFFFD, 0x0042, 0}},
        {{0xC0, 0x80, 0x41}, 10, {0}},
        {{0xF4, 0x90, 0x80, 0x80}, 10, {0xFFFD, 0}},
        {{0xF0, 0x9F, 0x98, 0x80}, 1, {0xD83D, 0xDE00, 0xEEEE}},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, 10, {0xFFFD, 0}},
        // Cut short by the end of the text: what is there, nothing beyond.
        {{0x41, 0xE2, 0x82}, 10, {0x0041, 0x0082, 0}},
    };
    for (const Case& c : cases) {
        const SoString s(reinterpret_cast<const char*>(c.in.data()), static_cast<long>(c.in.size()));
        const std::vector<unsigned short> got = Units(s, c.n);
        // Only as many units as the case lists are compared; what lies behind them is left open.
        EXPECT_EQ(std::vector<unsigned short>(got.begin(), got.begin() + static_cast<long>(c.out.size())), c.out);
    }
}

TEST(MessagingRuntime, NumbersAppendAsDecimalText)
{
    SoString s;
    // Doubles are written without decimals, and the halves here do not go up: 1234.5 gives 1234
    // and 2.5 gives 2. The largest value shown assumes an unsigned long of 64 bits.
    s << -5L << ' ' << ULONG_MAX << ' ' << 0.4 << ' ' << 1234.5 << ' ' << 2.5;
    EXPECT_EQ(Str(s), "-5 18446744073709551615 0 1234 2");
    s.assign("");
    s.append(1234L);
    EXPECT_EQ(Str(s), "1234");
}

TEST(MessagingRuntime, VectorsGrowBy32AndRemoveInOrder)
{
    SoVector<int> v;
    int items[40] = {};
    for (int i = 0; i < 32; ++i)
        v.append(&items[i]);
    // A vector needs no place for a terminator, so 32 items fit exactly and the 33rd brings 64.
    EXPECT_EQ(v.capacity(), 32);
    v.append(&items[32]);
    EXPECT_EQ(v.capacity(), 64);
    EXPECT_EQ(v.removeAt(-1), nullptr);
    EXPECT_EQ(v.removeAt(v.length()), nullptr);
    EXPECT_EQ(v.length(), 33);
    v.append(&items[0]);
    // The item is now in the vector twice, at 0 and at 33. Only the first is removed; the others
    // move down in order and the second stays last.
    v.remove(&items[0]);
    EXPECT_EQ(v[0], &items[1]);
    EXPECT_EQ(v[v.length() - 1], &items[0]);
}

TEST(MessagingRuntime, ThreadsReportWhatTheirRunThrew)
{
    // Ends normally for 0 and throws for 1 and 2. runExit records that it was called, which has to
    // happen even after an exception.
    struct Throwing : Thread {
        int what;
        bool exited = false;
        explicit Throwing(int w) : what(w) {}
        void run() override
        {
            if (what == 1)
                throw std::runtime_error("x");
            if (what == 2)
                throw std::bad_alloc();
        }
        void runExit() override { exited = true; }
    };
    struct Case {
        int what;
        int error;
    };
    // An exception leaving run ends up as an error number on the thread: -28 for exhausted memory,
    // -29 for the other one thrown here, and 0 if there was none.
    for (const Case c : {Case{0, 0}, Case{1, -29}, Case{2, -28}}) {
        Throwing t(c.what);
        t.start();
        t.waitForRunExit();
        EXPECT_EQ(t.error(), c.error) << c.what;
        EXPECT_TRUE(t.exited);
        EXPECT_FALSE(t.isRunning());
    }
}

TEST(MessagingRuntime, LocksAreRecursiveAndExcludeOtherThreads)
{
    SoLockable object;
    int value = 0;
    std::thread other;
    {
        ObjectLock outer(&object);
        // The same thread locks twice; a lock that was not recursive would hang here.
        ObjectLock inner(&object);
        other = std::thread([&] {
            ObjectLock guard(&object);
            value = 2;
        });
        // Gives the other thread time to reach the lock. If it were not kept out, it would write 2
        // now, and the 1 below would be the final value.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        value = 1;
    }
    // The join comes after the block because the other thread can finish only once both guards are
    // released; inside it, the two threads would wait for each other.
    other.join();
    EXPECT_EQ(value, 2);
}
