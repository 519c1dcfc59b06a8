// Persistent data (the set, its six kinds, both stored forms, the owners'
// undo) and colour-effect transforms.
#include <gtest/gtest.h>

#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/PersistentData.h"
#include "RecordBytes.h"
#include "TestDocument.h"
#include "XKSRecorder.h"

using namespace recordtest;

namespace persistent_data_tests {

// Adds the data calls to the recorder's trace as name, type number and value. The null result
// means no error, so WriteXKS carries on and can report success.
class DataRecorder : public xkstest::XKSRecorder
{
public:
    wadr::QELTErrorPtr addPersistentData(wadr::CStr name, wadr::CXKPersistentDataType type,
        wadr::CStr value) override
    {
        calls.push_back(std::string("data ") + name + " " + std::to_string(int(type)) + " " + value);
        return nullptr;
    }
};

// The caller owns the set, and the set takes over the items. The values sit at edges: a negative
// integer, a double with seven decimals and one far beyond integer range, and the byte 255.
CPersistentData* SixKinds()
{
    auto* set = new CPersistentData;
    set->AddDataItem(new CIntegerPersistentData(CString(u"i"), -7));
    set->AddDataItem(new CDoublePersistentData(CString(u"d"), 0.5));
    set->AddDataItem(new CStringPersistentData(CString(u"s"), CString(u"text")));
    auto* ints = new CIntegerArrayPersistentData(CString(u"ia"));
    ints->AddData({1, -2, 3});
    set->AddDataItem(ints);
    auto* doubles = new CDoubleArrayPersistentData(CString(u"da"));
    doubles->AddData({0.1234567, 1e30});
    set->AddDataItem(doubles);
    auto* bytes = new CByteArrayPersistentData(CString(u"ba"));
    bytes->AddData({10, 255});
    set->AddDataItem(bytes);
    return set;
}

TEST(PersistentDataTest, EmptySetInBothForms)
{
    CPersistentData set;
    // The second number is the count of items, here 0.
    EXPECT_EQ(AsHex(Store(130, [&](CArchive& ar) { set.Serialize(ar); })), AsHex(Hex("01000000 00000000")));
    DataRecorder recorder;
    EXPECT_TRUE(set.WriteXKS(&recorder));
    // An empty set leaves out the enclosing property too, not just the items.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(PersistentDataTest, SixKindsComeBackFromBothForms)
{
    std::unique_ptr<CPersistentData> set(SixKinds());
    const Bytes bytes = Store(130, [&](CArchive& ar) { set->Serialize(ar); });
    CPersistentData back;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    ASSERT_EQ(back.GetCount(), 6);
    // Items are matched by name, so this loop does not depend on the order in which they come
    // back.
    for (const CPersistentDataItem* item : set->Items()) {
        SCOPED_TRACE(item->GetName().ToUtf8());
        const CPersistentDataItem* read = back.GetDataItem(item->GetName());
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->Equals(*item));
    }

    DataRecorder recorder;
    ASSERT_TRUE(set->WriteXKS(&recorder));
    // The items come out sorted by name, not in the order they were added. The bytes 10 and 255
    // become two hex digits each, 0AFF. A single double has six decimals, while the array keeps
    // the seventh digit of 0.1234567 and writes 1e30 out in full.
    const xkstest::Trace expected = {
        "startProperty 29",
        "data ba 5 0AFF",
        "data d 2 0.500000",
        "data da 4 0.1234567,1000000000000000019884624838656.000000",
        "data i 1 -7",
        "data ia 3 1,-2,3",
        "data s 0 text",
        "endProperty 29",
    };
    EXPECT_EQ(recorder.calls, expected);

    // The folder texts read back to the same values.
    for (const CPersistentDataItem* item : set->Items()) {
        // The text is read with the item's own type number, since a text such as "-7" does not
        // show whether it means an integer or a string.
        std::unique_ptr<CPersistentDataItem> read(
            CPersistentDataItem::CreateFromXKS(item->GetName(), item->XKSType(), item->XKSValue().c_str()));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->Equals(*item)) << item->GetName().ToUtf8();
    }
    auto* doubles = static_cast<CDoubleArrayPersistentData*>(set->GetDataItem(CString(u"da")));
    std::unique_ptr<CPersistentDataItem> read(
        CPersistentDataItem::CreateFromXKS(CString(u"da"), 4, doubles->XKSValue().c_str()));
    // Compared exactly on purpose: with six decimals the value would come back as 0.123457.
    EXPECT_EQ(static_cast<CDoubleArrayPersistentData*>(read.get())->GetData()[0], 0.1234567);
}

TEST(PersistentDataTest, DamagedRecords)
{
    // The kind byte of the binary form has its own numbering: 2 is unknown here, although it
    // stands for a double in the folder form. The two large counts, 0x7FFFFFFF items and
    // 0xFFFFFFFF array elements, are each followed by data for a single one. A cause of -1 accepts
    // any failure.
    const struct
    {
        const char* name;
        const char* hex;
        int cause;
    } cases[] = {
        {"unknown kind", "01000000 01000000 02 fffeff0161", 3},
        {"count beyond the data", "01000000 ffffff7f 00 fffeff0161 07000000", -1},
        {"array count beyond the data", "01000000 01000000 01 fffeff0161 ffffffff 01000000", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPersistentData set;
        const int cause = Load(Hex(c.hex), [&](CArchive& ar) { set.Serialize(ar); });
        if (c.cause > 0)
            EXPECT_EQ(cause, c.cause);
        else
            EXPECT_NE(cause, 0);
    }
}

TEST(PersistentDataTest, ReplacingAnItemIsOneUndoableStep)
{
    TestDocument t;
    t.Begin();
    t.doc.AddPersistentDataItem(new CIntegerPersistentData(CString(u"a"), 1));
    t.End();
    t.Begin();
    // The same name replaces the first item, so the count stays 1. One undo has to bring back the
    // old value instead of leaving the set without the item.
    t.doc.AddPersistentDataItem(new CIntegerPersistentData(CString(u"a"), 2));
    t.End();
    // Fetches the set and the item anew at each call, because an undo or redo may exchange them. A
    // missing item gives -1, which differs from the stored values 1 and 2.
    auto value = [&] {
        auto* item = static_cast<CIntegerPersistentData*>(t.doc.GetPersistentData()->GetDataItem(CString(u"a")));
        return item ? item->GetValue() : -1;
    };
    EXPECT_EQ(t.doc.GetPersistentData()->GetCount(), 1);
    EXPECT_EQ(value(), 2);
    t.Undo();
    EXPECT_EQ(value(), 1);
    t.Redo();
    EXPECT_EQ(value(), 2);
    t.Undo();
    t.Undo();
    // The second undo in a row takes back the first addition, so no item is left.
    EXPECT_EQ(value(), -1);
    // Names differing in case are two items.
    t.Begin();
    t.doc.AddPersistentDataItem(new CIntegerPersistentData(CString(u"b"), 1));
    t.doc.AddPersistentDataItem(new CIntegerPersistentData(CString(u"B"), 1));
    t.End();
    EXPECT_EQ(t.doc.GetPersistentData()->GetCount(), 2);
}

TEST(ColorEffectTest, PanelPercentagesGiveTheTerms)
{
    ColorTransformExtended cx;
    SetColorMatrixForAlpha(50, &cx);
    // The full multiplier is 256, so 50 percent gives 256 * 50 / 100 = 128.
    EXPECT_EQ(cx.aa, 128);
    SetColorMatrixForAlpha(100, &cx);
    EXPECT_EQ(cx.aa, 256);
    EXPECT_EQ(cx.m_kind, ColorTransformExtended::kAlpha);
    const ColorTransformExtended before = cx;
    // A percentage above 100 is ignored rather than limited, and the earlier transform stays
    // whole.
    SetColorMatrixForAlpha(101, &cx);
    EXPECT_TRUE(cx == before);

    // Full brightness multiplies by 0 and adds 255, which makes any colour white. At -100 nothing
    // is added and the result is black.
    SetColorMatrixForBrightness(100, &cx);
    EXPECT_EQ(cx.ra, 0);
    EXPECT_EQ(cx.rb, 255);
    SetColorMatrixForBrightness(-100, &cx);
    EXPECT_EQ(cx.ra, 0);
    EXPECT_EQ(cx.rb, 0);

    SetColorMatrixForTint(100, 255, 0, 0, &cx);
    EXPECT_EQ(cx.ra, 0);
    EXPECT_EQ(cx.rb, 255);
    EXPECT_EQ(cx.gb, 0);
    EXPECT_EQ(cx.m_color.all, 0xFFFF0000u);
    SetColorMatrixForTint(0, 255, 0, 0, &cx);
    // Without tint the multiplier is 255, not the 256 that full alpha gives.
    EXPECT_EQ(cx.ra, 255);

    // A partial tint with three different components would show a lost or swapped term after the
    // round trip.
    SetColorMatrixForTint(40, 10, 20, 30, &cx);
    ColorTransformExtended back;
    const Bytes bytes = Store(130, [&](CArchive& ar) { cx.Serialize(ar); });
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    EXPECT_TRUE(back == cx);

    // -3 * 256 / 100 is -7.68 and becomes -8, so the helper does not simply cut off the fraction,
    // which would give -7.
    EXPECT_EQ(CalculateXFormValHelper(-3, 256, 100), -8);
    EXPECT_EQ(CalculateXFormValHelper(50, 256, 100), 128);
    // The way back from term to percentage: 128 * 100 / 256 = 50.
    EXPECT_EQ(ExtractXFormValHelper(128, 256, 100), 50);
}

} // namespace persistent_data_tests
