#include "ObjectStore/PicEffect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "ObjectStore/PicSymbol.h"

namespace {

std::vector<uint8_t> Hex(const char* text)
{
    std::vector<uint8_t> out;
    unsigned v;
    int n;
    while (std::sscanf(text, " %2x%n", &v, &n) == 1) {
        out.push_back(static_cast<uint8_t>(v));
        text += n;
    }
    return out;
}

// Reads the bytes as the effect part of a symbol record of `schema`;
// answers the bytes left.
size_t ReadEffect(std::vector<uint8_t> bytes, int schema, CPicEffect& effect, bool* present = nullptr)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    const bool read = effect.Read(ar, schema);
    if (present)
        *present = read;
    uint8_t rest[64];
    return ar.Read(rest, sizeof rest);
}

// Texts "a", "", "" and the code text "c"; two parameters: "x" of the
// unknown stored type 7, "y" an empty list choosing index 4.
const char* const kParameters = "02 00 00 00"
                                "01 78 07 00 00 00"
                                "01 00 00 00 02 00 00 00 03 00 00 00 00 05 00 00 00"
                                "01 79 05 00 00 00 00 00 00 00 04 00 00 00"
                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

} // namespace

TEST(TimelineEffects, ARecordIsReadThroughAndDropped)
{
    CPicEffect none;
    bool present = true;
    EXPECT_EQ(ReadEffect(Hex("00 7F"), 19, none, &present), 1u);
    EXPECT_FALSE(present);

    // Schema 17: no fifth text, the second text copies the first.
    CPicEffect old;
    std::string bytes17 = "01 01 61 00 00 01 63 ";
    bytes17.append(kParameters).append(" AA");
    EXPECT_EQ(ReadEffect(Hex(bytes17.c_str()), 17, old, &present), 1u);
    EXPECT_TRUE(present);
    EXPECT_EQ(old.descriptor.effectText1, CString("a"));
    EXPECT_EQ(old.descriptor.effectText2, CString("a"));
    EXPECT_EQ(old.descriptor.code.text1, CString("c"));
    ASSERT_EQ(old.descriptor.GetParameterCount(), 2);
    const CPicEffectParameter* x = old.descriptor.GetParameter(CString("x"));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->parmType, kEffectParmUnknown);
    EXPECT_EQ(x->storage.value3, 3);
    EXPECT_EQ(x->parmValue, 5);
    const CPicEffectParameter* y = old.descriptor.GetParameter(CString("y"));
    ASSERT_TRUE(y);
    EXPECT_EQ(y->parmType, kEffectParmList);
    EXPECT_EQ(y->dataRange.list, nullptr);
    EXPECT_EQ(y->dataRange.listIndex, 4);

    // Schema 19: the fifth and the second text are stored; an empty second
    // text takes the code text.
    CPicEffect current;
    std::string bytes19 = "01 01 61 00 00 01 65 00 01 63 ";
    bytes19 += kParameters;
    EXPECT_EQ(ReadEffect(Hex(bytes19.c_str()), 19, current), 0u);
    EXPECT_EQ(current.descriptor.effectText5, CString("e"));
    EXPECT_EQ(current.descriptor.effectText2, CString("c"));
}

TEST(TimelineEffects, ValuesByTypeAndDamagedCounts)
{
    // Types 0 (int), 6 (double), 2 (text), 5 (two texts), and a parameter
    // stored twice under one name: the later one stays.
    const char* bytes = "01 00 00 00 00 04 00 00 00"
                        "01 61 00 00 00 00 2A 00 00 00"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "01 62 06 00 00 00 00 00 00 00 00 00 F8 3F"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "01 63 02 00 00 00 02 68 69"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                        "01 61 05 00 00 00 02 00 00 00 01 70 01 71 01 00 00 00"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    CPicEffect effect;
    EXPECT_EQ(ReadEffect(Hex(bytes), 17, effect), 0u);
    EXPECT_EQ(effect.descriptor.GetParameterCount(), 3);
    EXPECT_EQ(effect.descriptor.GetParameter(CString("b"))->dataRange.doubleValue, 1.5);
    ASSERT_TRUE(effect.descriptor.GetParameter(CString("c"))->dataRange.text);
    EXPECT_EQ(*effect.descriptor.GetParameter(CString("c"))->dataRange.text, CString("hi"));
    const CPicEffectParameter* a = effect.descriptor.GetParameter(CString("a"));
    ASSERT_TRUE(a->dataRange.list);
    EXPECT_EQ(a->dataRange.list->GetSize(), 2);
    EXPECT_EQ(a->dataRange.listIndex, 1);

    // A count far beyond the data ends at the end of the data.
    CPicEffect damaged;
    EXPECT_THROW(ReadEffect(Hex("01 00 00 00 00 FF FF FF 7F 01 61 00 00 00 00"), 17, damaged), CArchiveException);
    EXPECT_THROW(ReadEffect(Hex("01 00 00 00 00 01 00 00 00 01 61 05 00 00 00 FF FF FF 7F 00"), 17, damaged),
                 CArchiveException);
}

// An instance keeps the effect a record was read into, with what it holds,
// until the next one or its own end.
TEST(TimelineEffects, AnInstanceOwnsTheEffectItIsGiven)
{
    CPicSymbol instance(false);
    EXPECT_FALSE(instance.AddEffect(nullptr));
    EXPECT_EQ(instance.GetEffect(), nullptr);

    auto* effect = new CPicEffect;
    std::string bytes = "01 01 61 00 00 01 63 ";
    bytes.append(kParameters);
    ReadEffect(Hex(bytes.c_str()), 17, *effect);
    ASSERT_EQ(effect->descriptor.parameters.GetCount(), 2);
    EXPECT_TRUE(instance.AddEffect(effect));
    EXPECT_EQ(instance.GetEffect(), effect);
    EXPECT_EQ(instance.GetEffect()->descriptor.parameters.GetCount(), 2);

    auto* next = new CPicEffect;
    EXPECT_TRUE(instance.AddEffect(next));
    EXPECT_EQ(instance.GetEffect(), next);
    EXPECT_FALSE(instance.AddEffect(nullptr));
    EXPECT_EQ(instance.GetEffect(), next);
}
