/*
 * Runs the functions that work on whole lists of filters: name lookup, the factory, copying,
 * pasting, enabling, resetting and the stored form. ListOf builds a list through the factory, the
 * function under test changes or stores it, and Kinds and Blurs flatten the result to vectors, so
 * one comparison covers both order and content. A List handle owns the list and passes it to
 * FreeGraphicEffectsList when the test ends. The stored-form tests also load hand-written bytes,
 * which pins the layout itself and not just agreement between writer and reader.
 */
#include "Geometry/GraphicEffectList.h"

#include <gtest/gtest.h>

#include <memory>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/tests/FilterTestSupport.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

using namespace filtertest;

namespace {

// A list of filters of the given kinds, each made distinct by its blur.
CObList* ListOf(std::initializer_list<int> kinds)
{
    auto* list = new CObList(10);
    float blur = 1;
    for (int kind : kinds) {
        CGraphicEffect* filter = NewGraphicEffect(kind);
        // Kind 6 answers this cast with null, so it gets no blur and uses up no number: kinds {0,
        // 1, 6} get blurs 1 and 2. Numbering restarts at 1 for the next list.
        if (CDropShadowEffect* d = filter->GetCDropShadowEffectPtr())
            d->SetBlurX(blur++);
        list->AddTail(filter);
    }
    return list;
}

std::vector<int> Kinds(const CObList* list)
{
    std::vector<int> out;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        out.push_back(static_cast<CGraphicEffect*>(list->GetNext(pos))->GetEffectID());
    return out;
}

// The cast is used unchecked, so the list may hold only kinds with a drop shadow part, which
// leaves out kind 6.
std::vector<float> Blurs(const CObList* list)
{
    std::vector<float> out;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        out.push_back(static_cast<CGraphicEffect*>(list->GetNext(pos))->GetCDropShadowEffectPtr()->GetBlurX());
    return out;
}

// The list holds bare pointers to its filters, so the handle frees it through the list function
// instead of a plain delete.
struct ListDeleter {
    void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};
using List = std::unique_ptr<CObList, ListDeleter>;

} // namespace

TEST(GraphicEffectNames, Table)
{
    struct Case {
        const char* text;
        int first, last, result;
    };
    // The search covers the ids first to last, both included, ignores case, and returns the offset
    // from first, not the id. "hardlight" in 7 to 21 is id 21, so 21 - 7 = 14; "round" stands at
    // both 46 and 49 and the range picks which one. A name outside the range gives -1:
    // "cacheAsBitmap" is id 55, one past 54.
    const Case cases[] = {
        {"DROPSHADOWFILTER", 0, 38, 0}, {"gradientBevelFilter", 0, 38, 7}, {"hardlight", 7, 21, 14},
        {"normal", 7, 21, 1},           {"round", 45, 47, 1},               {"round", 48, 50, 1},
        {"none", 51, 54, 3},            {"type", 22, 38, 16},               {"full", 39, 41, 2},
        {"strength", 39, 41, -1},       {"cacheAsBitmap", 0, 54, -1},       {"", 0, 55, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConvertStringToID(CString(c.text), c.first, c.last), c.result);
    }
    EXPECT_EQ(ConvertIDToString(55), CString("cacheAsBitmap"));
    EXPECT_EQ(ConvertIDToString(21), CString("hardLight"));
    EXPECT_TRUE(ConvertIDToString(56).IsEmpty());
    EXPECT_TRUE(ConvertIDToString(-1).IsEmpty());

    EXPECT_EQ(FilterHelper::GetAnimCoreIdFilterId(kGradientBevelEffectID), u"GradientBevel_Filter");
    EXPECT_TRUE(FilterHelper::GetAnimCoreIdFilterId(kNoEffectID).empty());
    EXPECT_TRUE(FilterHelper::GetAnimCoreIdFilterId(static_cast<GraphicEffectID>(9)).empty());
    // Kind 5 is left out because it has no class the factory can build; the other kinds must map
    // to an id and back to the same number.
    for (int kind : {0, 1, 2, 3, 4, 6, 7})
        EXPECT_EQ(GetGraphicEffectIdFromAnimCoreId(FilterHelper::GetAnimCoreIdFilterId(static_cast<GraphicEffectID>(kind))), kind);
    EXPECT_EQ(GetGraphicEffectIdFromAnimCoreId(u"blur_filter"), -1);
}

// Kind 5 is the number the bare base class writes, and 8 and -1 lie outside the range. The factory
// answers with null, so ListOf must be given kinds that can be built.
TEST(GraphicEffectList, FactoryRefusesKindsWithoutAClass)
{
    EXPECT_EQ(NewGraphicEffect(5), nullptr);
    EXPECT_EQ(NewGraphicEffect(8), nullptr);
    EXPECT_EQ(NewGraphicEffect(-1), nullptr);
}

TEST(GraphicEffectList, CopyAppendAndCompare)
{
    List a(ListOf({0, 1, 2}));
    List copy(new CObList(10));
    CopyGraphicEffectList(copy.get(), a.get());
    EXPECT_TRUE(IsGraphicEffectListEqual(copy.get(), a.get()));
    // The copy must hold filters of its own, since both handles free theirs at the end of the
    // test.
    EXPECT_NE(copy->GetHead(), a->GetHead());

    List empty(new CObList(10));
    EXPECT_FALSE(IsGraphicEffectListEqual(nullptr, empty.get()));
    EXPECT_TRUE(IsGraphicEffectListEqual(nullptr, nullptr));
    // Copying replaces what the target held, so a null source empties the three filters out of it.
    CopyGraphicEffectList(copy.get(), nullptr);
    EXPECT_TRUE(copy->IsEmpty());

    // Pasting (X, Y) before position 1 of (A, B) gives (A, X, Y, B).
    List ab(ListOf({0, 0}));
    List xy(ListOf({1, 2}));
    AppendGraphicEffectList(ab.get(), xy.get(), 1);
    EXPECT_EQ(Kinds(ab.get()), (std::vector<int>{0, 1, 2, 0}));
    // A keeps blur 1, X and Y bring 1 and 2, and B keeps 2. The blurs are needed because A and B
    // are both kind 0.
    EXPECT_EQ(Blurs(ab.get()), (std::vector<float>{1, 1, 2, 2}));
    // Position -1 pastes at the end, and so does 99: the count goes from 4 to 6 to 8. The same xy
    // is pasted three times and still freed by its own handle, so a paste must insert copies.
    AppendGraphicEffectList(ab.get(), xy.get(), -1);
    EXPECT_EQ(Kinds(ab.get()), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    AppendGraphicEffectList(ab.get(), xy.get(), 99);
    EXPECT_EQ(ab->GetCount(), 8);

    List neutral(CreateDummyGraphicEffectList(a.get()));
    EXPECT_EQ(Kinds(neutral.get()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Blurs(neutral.get()), (std::vector<float>{0, 0, 0}));
}

TEST(GraphicEffectList, EnablingAndCounting)
{
    List list(ListOf({0, 1, 6}));
    EXPECT_EQ(GetEnabledEffectSize(list.get()), 3);
    EnableEffect(list.get(), 10, false);  // past the end: the last one
    EXPECT_FALSE(GetGraphicEffectAt(list.get(), 2)->IsEnabled());
    // The count stays at 2, so index -1 did not disable either of the filters that were still
    // enabled.
    EnableEffect(list.get(), -1, false);
    EXPECT_EQ(GetEnabledEffectSize(list.get()), 2);
    EnableAllEffects(list.get(), false);
    EXPECT_EQ(GetEnabledEffectSize(list.get()), 0);
    EXPECT_FALSE(HasGraphicEffect(list.get(), true));
    EnableEffect(list.get(), 0, true);
    EXPECT_TRUE(HasGraphicEffect(list.get(), false));
    EXPECT_FALSE(HasGraphicEffect(nullptr, true));
    EXPECT_EQ(GetEnabledEffectSize(nullptr), 0);

    CAdjustColorEffect* adjust = GetGraphicEffectAt(list.get(), 2)->GetCAdjustColorEffectPtr();
    adjust->SetContrast(40);
    adjust->SetHue(10);
    // The reset works in place and also reaches a disabled filter: this one was switched off with
    // the rest above.
    ResetColorMatrix(list.get(), 7);
    EXPECT_EQ(adjust->GetContrast(), 0.0f);
    EXPECT_EQ(adjust->GetHue(), 0.0f);
}

TEST(GraphicEffectList, StoredForm)
{
    List list(ListOf({1, 6}));
    const Bytes stored = Store([&](CArchive& ar) { SerializeGraphicEffects(ar, list.get()); });
    // Count, then kind byte and record per filter.
    EXPECT_EQ(ToHex(Bytes(stored.begin(), stored.begin() + 7)), "02 00 00 00 01 03 04");

    // A list holding kind 5 fails with cause 1; the filters before it stay.
    Bytes withDummy = Hex("02 00 00 00");
    // A filter's own record has no kind byte; the list writer puts it in front. The test therefore
    // adds 1 before the blur record and a bare 5 after it.
    const Bytes blur = Store([&](CArchive& ar) { GetGraphicEffectAt(list.get(), 0)->Serialize(ar); });
    withDummy.push_back(1);
    withDummy.insert(withDummy.end(), blur.begin(), blur.end());
    withDummy.push_back(5);
    List read(new CObList(10));
    try {
        Load(withDummy, [&](CArchive& ar) { SerializeGraphicEffects(ar, read.get()); });
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::genericException);
    }
    EXPECT_EQ(Kinds(read.get()), (std::vector<int>{1}));

    // A huge count ends at the end of the data.
    List huge(new CObList(10));
    // The count reads as 2147483647, but the data stops after one kind byte, so reading must fail
    // at the first missing record.
    EXPECT_THROW(Load(Hex("FF FF FF 7F 01"), [&](CArchive& ar) { SerializeGraphicEffects(ar, huge.get()); }),
                 CArchiveException);
    // Counts of 0 or less read nothing more.
    List none(new CObList(10));
    // FE FF FF FF is -2 as a signed count. Load returns the number of bytes left unread, here the
    // trailing 01.
    EXPECT_EQ(Load(Hex("FE FF FF FF 01"), [&](CArchive& ar) { SerializeGraphicEffects(ar, none.get()); }), 1u);
    EXPECT_TRUE(none->IsEmpty());
}

TEST(GraphicEffectList, OldBevelRecords)
{
    // Schema 2: angle, colour, blurX, distance, inner, knockout, base record,
    // quality, an unused byte, highlight colour, an unused float, full.
    const Bytes old = Hex("01 00 00 00 03"
                          "02"
                          "00 00 80 3F"     // angle 1.0
                          "10 20 30 40"     // colour
                          "00 00 00 41"     // blurX 8
                          "00 00 40 40"     // distance 3
                          "00 00 00 00"     // inner
                          "05 00 00 00"     // knockout (any non-zero)
                          "01 00 00 00 00"  // base record: disabled
                          "02 00 00 00"     // quality
                          "77"
                          "AA BB CC DD"     // highlight
                          "00 00 00 00"
                          "01 00 00 00");   // full
    List list(new CObList(10));
    EXPECT_EQ(Load(old, [&](CArchive& ar) { SerializeGraphicEffects(ar, list.get()); }), 0u);
    ASSERT_EQ(list->GetCount(), 1);
    CBevelEffect* bevel = GetGraphicEffectAt(list.get(), 0)->GetCBevelEffectPtr();
    ASSERT_TRUE(bevel);
    EXPECT_EQ(bevel->GetAngle(), 1.0f);
    EXPECT_EQ(bevel->GetColor().all, Rgba(0x10, 0x20, 0x30, 0x40).all);
    EXPECT_EQ(bevel->GetBlurX(), 8.0f);
    // Schema 2 has no blurY and no strength, so the defaults 4 and 100 must survive the load.
    EXPECT_EQ(bevel->GetBlurY(), 4.0f);
    EXPECT_EQ(bevel->GetDistance(), 3.0f);
    EXPECT_FALSE(bevel->GetInner());
    EXPECT_TRUE(bevel->GetKnockout());
    EXPECT_FALSE(bevel->IsEnabled());
    EXPECT_EQ(bevel->GetQuality(), 2);
    EXPECT_EQ(bevel->GetHighlightColor().all, Rgba(0xAA, 0xBB, 0xCC, 0xDD).all);
    EXPECT_TRUE(bevel->GetFull());
    EXPECT_EQ(bevel->GetStrength(), 100);

    // A newer bevel cannot be skipped: refused rather than misread.
    List newer(new CObList(10));
    EXPECT_THROW(Load(Hex("01 00 00 00 03 04 00 00"), [&](CArchive& ar) { SerializeGraphicEffects(ar, newer.get()); }),
                 CArchiveException);
    // Schemas 0 and 1 read nothing more.
    List bare(new CObList(10));
    // The filter is still added, with its default values, although its record is just the schema
    // byte.
    EXPECT_EQ(Load(Hex("01 00 00 00 03 01"), [&](CArchive& ar) { SerializeGraphicEffects(ar, bare.get()); }), 0u);
    EXPECT_EQ(bare->GetCount(), 1);
}
