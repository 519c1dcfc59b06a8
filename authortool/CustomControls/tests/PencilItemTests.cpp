// Stroke style items: the record goes in and comes out byte for byte,
// whatever its stroke type; the flag is kept; the class is registered by
// name, a dynamic class that is not serialised.
#include <gtest/gtest.h>

#include <cstring>

#include "CustomControls/PencilItem.h"

namespace {

SHAPE_LINE Stroke(uint8_t type, int16_t seed)
{
    SHAPE_LINE line;
    std::memset(&line, 0, sizeof line);
    line.style = type;
    line.lineFlags = SHAPE_LINE::breakAtCorners;
    line.thickness = static_cast<int16_t>(20 + seed);
    line.param1 = seed;
    line.param2 = static_cast<int16_t>(-seed);
    line.param6 = 3;
    line.capType = 2;
    line.joinType = 0;
    line.miterLimit = 0x300;
    return line;
}

TEST(PencilItem, GivesBackExactlyTheRecordItWasGiven)
{
    const SHAPE_LINE first = Stroke(SHAPE_LINE::lineSolid, 0);
    CPencilItem item(&first, 0);
    for (uint8_t type = SHAPE_LINE::lineSolid; type <= SHAPE_LINE::lineHatched; ++type) {
        SCOPED_TRACE(static_cast<int>(type));
        const SHAPE_LINE given = Stroke(type, static_cast<int16_t>(type * 7 + 1));
        item.SetLineStyle(given);
        SHAPE_LINE out;
        std::memset(&out, 0xA5, sizeof out);
        item.GetLineStyle(&out);
        EXPECT_EQ(std::memcmp(&out, &given, sizeof out), 0);
    }
    // Two items of the same settings compare equal field for field.
    const SHAPE_LINE hatched = Stroke(SHAPE_LINE::lineHatched, 9);
    CPencilItem a(&hatched, 0), b(&hatched, 1);
    SHAPE_LINE la, lb;
    a.GetLineStyle(&la);
    b.GetLineStyle(&lb);
    EXPECT_TRUE(ShapeLineEqual(&la, &lb));
    EXPECT_EQ(std::memcmp(&la, &lb, sizeof la), 0);
    EXPECT_EQ(a.GetFlag(), 0);
    EXPECT_EQ(b.GetFlag(), 1);
}

TEST(PencilItem, IsARegisteredDynamicClassThatIsNotSerialised)
{
    const SHAPE_LINE line = Stroke(SHAPE_LINE::lineDashed, 2);
    CPencilItem item(&line, 0);
    const CRuntimeClass* record = item.GetRuntimeClass();
    ASSERT_EQ(record, RUNTIME_CLASS(CPencilItem));
    EXPECT_STREQ(record->m_lpszClassName, "CPencilItem");
    EXPECT_EQ(record->m_wSchema, CRuntimeClass::kNoSchema);
    EXPECT_EQ(record->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_EQ(CRuntimeClass::FromName("11CPencilItem"), record);
    EXPECT_TRUE(item.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(item.IsSerializable());
}

} // namespace
