// Script values of the stage core through its scripting table: integers
// inline and as numbers, numbers, texts, booleans, constants, rectangles,
// and what the entries answer without a player.
#include <gtest/gtest.h>

#include <cmath>

#include "StageCoreTestHost.h"

namespace {

using stagecoretest::CoreFixture;

using StageCoreValues = CoreFixture;

// An inline integer is the value shifted left by three bits with 6 in the low bits: 0 gives 6, and
// -1 gives -8 + 6 = -2. That leaves 61 bits for the value, hence the cases on both sides of -2^60
// and 2^60 - 1.
TEST_F(StageCoreValues, IntegersAreInlineWhileTheyFitAndNumbersBeyond)
{
    struct Case {
        std::int64_t value;
        bool inlined;
    };
    const Case cases[] = {
        {0, true}, {-1, true}, {1, true}, {(std::int64_t{1} << 60) - 1, true}, {-(std::int64_t{1} << 60), true},
        {std::int64_t{1} << 60, false}, {-(std::int64_t{1} << 60) - 1, false}, {INT64_MAX, false},
    };
    EXPECT_EQ(Int(0), 6);
    EXPECT_EQ(Int(-1), -2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QXAtom a = Int(c.value);
        EXPECT_EQ(QXAtomIsInt(a), c.inlined);
        EXPECT_EQ(QXIntFitsAtom(c.value), c.inlined);
        if (c.inlined) {
            EXPECT_EQ(QXAtomIntValue(a), c.value);
        }
        std::int32_t kind = -1;
        EXPECT_EQ(m_funcs.GetAtomKind(&m_handle, a, &kind), 0);
        // An integer too large to be inline reports itself as a number, so a caller cannot tell it
        // from a fraction by kind.
        EXPECT_EQ(kind, c.inlined ? kQXAtomKindInteger : kQXAtomKindNumber);
        double d = 0;
        EXPECT_EQ(m_funcs.AtomToDouble(&m_handle, a, &d), 0);
        // Beyond 2^53 a double cannot hold every integer, so both sides round alike: 2^60 - 1 is
        // compared as 2^60.
        EXPECT_EQ(d, static_cast<double>(c.value));
    }
    // A number converts to a 32-bit integer by truncation.
    std::int32_t i = 0;
    EXPECT_EQ(m_funcs.AtomToInt(&m_handle, Num(-7.9), &i), 0);
    // Rounding down would have given -8.
    EXPECT_EQ(i, -7);
}

TEST_F(StageCoreValues, TextsBooleansAndConstantsRoundTrip)
{
    EXPECT_EQ(Text(Str("Grüße")), "Grüße");
    // Equal texts made by separate calls give the same atom.
    EXPECT_EQ(Str("same"), Str("same"));
    EXPECT_EQ(Text(Num(0.5)), "0.5");
    EXPECT_EQ(Text(Int(-12)), "-12");

    QXAtom t = 0, f = 0, null = 0;
    ASSERT_EQ(m_funcs.BoolToAtom(&m_handle, true, &t), 0);
    ASSERT_EQ(m_funcs.BoolToAtom(&m_handle, false, &f), 0);
    EXPECT_NE(t, f);
    bool b = false;
    EXPECT_EQ(m_funcs.AtomToBool(&m_handle, t, &b), 0);
    EXPECT_TRUE(b);
    // The zero atom is accepted and reads as false. The true left in b from the call before shows
    // that the result is really written.
    EXPECT_EQ(m_funcs.AtomToBool(&m_handle, 0, &b), 0);
    EXPECT_FALSE(b);
    ASSERT_EQ(m_funcs.GetConstantAtom(&m_handle, kQXAtomKindNull, &null), 0);
    std::int32_t kind = 0;
    m_funcs.GetAtomKind(&m_handle, null, &kind);
    EXPECT_EQ(kind, kQXAtomKindNull);
    EXPECT_EQ(m_funcs.GetConstantAtom(&m_handle, 12345, &null), kQXFailed);

    QXAtom rect = 0;
    ASSERT_EQ(m_funcs.RectToAtom(&m_handle, 1, 2, 10, 5, &rect), 0);
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(m_funcs.AtomToRect(&m_handle, rect, &x, &y, &w, &h), 0);
    EXPECT_EQ((std::vector<double>{x, y, w, h}), (std::vector<double>{1, 2, 10, 5}));
    // An atom that holds no rectangle is refused rather than read as an empty one.
    EXPECT_EQ(m_funcs.AtomToRect(&m_handle, Int(3), &x, &y, &w, &h), kQXFailed);
}

TEST_F(StageCoreValues, TheTableAnswersForItsVersionsAndEntriesRefuseWithoutAPlayer)
{
    auto get = Slot<qxp::GetScriptingFuncs>(kQXP_GetScriptingFuncs);
    for (std::int32_t version : {1, 2}) {
        QXScriptingFuncs t{};
        // The caller states the version it wants before the call; 1 and 2 are filled in, and 3 is
        // refused.
        t.version = version;
        EXPECT_EQ(get(&m_handle, &t), 0);
        EXPECT_EQ(t.version, version);
        EXPECT_NE(t.AtomToRect, nullptr);
    }
    QXScriptingFuncs t{};
    t.version = 3;
    EXPECT_NE(get(&m_handle, &t), 0);

    QXAtom a = 0;
    // A handle with no player behind it and no handle at all give different errors.
    QXP bare{nullptr, nullptr};
    EXPECT_EQ(m_funcs.IntToAtom(&bare, 1, &a), kQXNoPlayer);
    EXPECT_EQ(m_funcs.IntToAtom(nullptr, 1, &a), kQXNoHandle);
    EXPECT_EQ(m_funcs.GetRootObject(&m_handle, &a), kQXFailed);   // no movie yet
}

} // namespace
