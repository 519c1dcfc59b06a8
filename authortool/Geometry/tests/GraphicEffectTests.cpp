/*
 * Pins the behaviour of single filters: defaults, setter ranges, stored records, SWF bytes,
 * blending, copies, and what they create for the live stage, the surface renderer and the preset
 * text. Make goes through the factory so that tests can loop over kind numbers, while Shadow and
 * local objects give a concrete class directly. Fields of a kind are reached through the
 * GetC...Ptr casts, which give null when the filter is not of that class. Output is compared with
 * literal bytes or strings, so a changed format shows even if writing and reading still agree.
 */
#include "Geometry/GraphicEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "Geometry/tests/FilterTestSupport.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "playerengine/SurfaceFilters.h"

using namespace filtertest;

namespace {

// The caller owns the result. It is null for a kind the factory refuses, so pass only the numbers
// in kKinds.
std::unique_ptr<CGraphicEffect> Make(int kind)
{
    return std::unique_ptr<CGraphicEffect>(NewGraphicEffect(kind));
}

std::unique_ptr<CDropShadowEffect> Shadow()
{
    return std::make_unique<CDropShadowEffect>();
}

// The kinds the factory can build. 5 is missing because it belongs to the base class, which cannot
// be created by number.
constexpr int kKinds[] = {0, 1, 2, 3, 4, 6, 7};

} // namespace

TEST(GraphicEffect, KindsNamesAndDefaults)
{
    struct Case {
        int kind;
        const char* jsName;
        const char* display;
        uint32_t color;
        bool inner;
    };
    // Kind 6 is checked apart from the table, since it has no drop shadow part to hold these
    // fields. Colours are written as alpha, red, green, blue: the glow's 0xFFFF0000 is opaque red.
    const Case cases[] = {
        {0, "dropShadowFilter", "Drop Shadow", 0xFF000000u, false},
        {1, "blurFilter", "Blur", 0xFFFFFFFFu, false},
        {2, "glowFilter", "Glow", 0xFFFF0000u, false},
        {3, "bevelFilter", "Bevel", 0xFF000000u, true},
        {4, "gradientGlowFilter", "Gradient Glow", 0xFF000000u, false},
        {7, "gradientBevelFilter", "Gradient Bevel", 0xFF000000u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto filter = Make(c.kind);
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->GetEffectID(), c.kind);
        EXPECT_EQ(filter->GetJSName(), CString(c.jsName));
        EXPECT_EQ(filter->GetIDString(), CString(c.display));
        EXPECT_TRUE(filter->IsEnabled());
        EXPECT_TRUE(filter->IsValidEffect());
        CDropShadowEffect* d = filter->GetCDropShadowEffectPtr();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetColor().all, c.color);
        EXPECT_EQ(d->GetInner(), c.inner);
        EXPECT_EQ(d->GetDistance(), 4.0f);
        EXPECT_EQ(d->GetBlurX(), 4.0f);
        EXPECT_EQ(d->GetBlurY(), 4.0f);
        // Angles are held in radians: this is pi / 4, which the live objects and preset lines
        // below show as 45 degrees.
        EXPECT_EQ(d->GetAngle(), 0.7853982f);
        EXPECT_EQ(d->GetQuality(), 1);
        EXPECT_EQ(d->GetStrength(), 100);
    }
    auto adjust = Make(6);
    EXPECT_EQ(adjust->GetJSName(), CString("adjustColorFilter"));
    EXPECT_EQ(adjust->GetIDString(), CString("Adjust Color"));
    EXPECT_FALSE(adjust->GetCDropShadowEffectPtr());
    // The kinds answer their own casts and those of their bases.
    auto gradientBevel = Make(7);
    EXPECT_TRUE(gradientBevel->GetCGradientGlowEffectPtr());
    EXPECT_TRUE(gradientBevel->GetCGradientBevelEffectPtr());
    EXPECT_FALSE(Make(4)->GetCGradientBevelEffectPtr());
    EXPECT_FALSE(Make(1)->GetCGlowEffectPtr());
}

TEST(GraphicEffect, SettersRefuseOutOfRangeValues)
{
    // Each comparison with NaN is false, so a range check must accept what lies inside the limits;
    // one that rejects what lies outside would let NaN through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        void (CDropShadowEffect::*set)(float);
        float (CDropShadowEffect::*get)() const;
        float value;
        bool stored;
    };
    // The limits themselves are accepted: 255 for blur, -255 for distance and the float nearest to
    // 2 pi for the angle. A refused value is dropped, not clamped, so blurX 255.5 leaves the
    // default 4. Distance may be negative, blur may not.
    const Case cases[] = {
        {"blurX 255", &CDropShadowEffect::SetBlurX, &CDropShadowEffect::GetBlurX, 255.0f, true},
        {"blurX 255.5", &CDropShadowEffect::SetBlurX, &CDropShadowEffect::GetBlurX, 255.5f, false},
        {"blurX -0.5", &CDropShadowEffect::SetBlurX, &CDropShadowEffect::GetBlurX, -0.5f, false},
        {"blurY nan", &CDropShadowEffect::SetBlurY, &CDropShadowEffect::GetBlurY, nan, false},
        {"angle 2pi", &CDropShadowEffect::SetAngle, &CDropShadowEffect::GetAngle, 6.2831855f, true},
        {"angle 6.3", &CDropShadowEffect::SetAngle, &CDropShadowEffect::GetAngle, 6.3f, false},
        {"distance -255", &CDropShadowEffect::SetDistance, &CDropShadowEffect::GetDistance, -255.0f, true},
        {"distance 256", &CDropShadowEffect::SetDistance, &CDropShadowEffect::GetDistance, 256.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Shadow();
        // The first get() is the smart pointer's, while c.get is the pointer to the getter under
        // test.
        const float before = (d.get()->*c.get)();
        (d.get()->*c.set)(c.value);
        EXPECT_EQ((d.get()->*c.get)(), c.stored ? c.value : before);
    }
    auto d = Shadow();
    // Strength is a percentage, so 25500 is 255.0, the largest whole part the 8.8 field of the SWF
    // record can hold.
    d->SetStrength(25500);
    EXPECT_EQ(d->GetStrength(), 25500);
    d->SetStrength(25501);
    d->SetStrength(-1);
    EXPECT_EQ(d->GetStrength(), 25500);
    // Quality runs from 1 to 3, so both values are refused and the default 1 stays.
    d->SetQuality(0);
    d->SetQuality(4);
    EXPECT_EQ(d->GetQuality(), 1);
    d->SetQuality(3);
    EXPECT_EQ(d->GetQuality(), 3);
}

TEST(GraphicEffect, SwfRecords)
{
    // Kind 0, colour as red, green, blue, alpha, then blurX, blurY, angle and distance as
    // little-endian 16.16 numbers: 00 00 04 00 is 4.0 and 0F C9 00 00 is about 0.7854. Strength 00
    // 01 is 1.0 in 8.8. The last byte is 0x20 for composite source plus 1 pass.
    EXPECT_EQ(ToHex(SwfOf(*Shadow())),
              "00 00 00 00 FF 00 00 04 00 00 00 04 00 0F C9 00 00 00 00 04 00 00 01 21");

    CBlurEffect blur;
    blur.SetQuality(3);
    // A blur keeps its passes in the upper five bits of the last byte, so quality 3 becomes 3 << 3
    // = 0x18.
    EXPECT_EQ(ToHex(SwfOf(blur)), "01 00 00 04 00 00 00 04 00 18");

    CGlowEffect glow;
    glow.SetQuality(2);
    glow.SetInner(true);
    const Bytes glowBytes = SwfOf(glow);
    // The last byte adds up as 0x80 for inner, 0x20 for composite source and 2 passes, which is
    // 0xA2.
    EXPECT_EQ(ToHex(glowBytes), "02 FF 00 00 FF 00 00 04 00 00 00 04 00 00 01 A2");

    // The highlight colour comes first; new bevels are inner.
    CBevelEffect bevel;
    EXPECT_EQ(ToHex(SwfOf(bevel)),
              "03 FF FF FF FF 00 00 00 FF 00 00 04 00 00 00 04 00 0F C9 00 00 00 00 04 00 00 01 A1");

    const Bytes gradientGlow = SwfOf(*Make(4));
    // After the kind come the stop count 2, both colours with alpha last, and then both positions,
    // 00 and FF.
    EXPECT_EQ(ToHex(Bytes(gradientGlow.begin(), gradientGlow.begin() + 12)), "04 02 FF FF FF 00 00 00 00 FF 00 FF");
    EXPECT_EQ(gradientGlow.back(), 0x21);
    // 12 bytes up to the positions, four 4-byte numbers for blurX, blurY, angle and distance, 2
    // bytes of strength and 1 of flags: 31 in all.
    EXPECT_EQ(gradientGlow.size(), 12u + 16u + 2u + 1u);

    const Bytes gradientBevel = SwfOf(*Make(7));
    // Three stops take 2 + 3 * 4 + 3 = 17 bytes. The middle one is red with alpha 0 at position
    // 0x80.
    EXPECT_EQ(ToHex(Bytes(gradientBevel.begin(), gradientBevel.begin() + 17)),
              "07 03 FF FF FF FF FF 00 00 00 00 00 00 FF 00 80 FF");
    EXPECT_EQ(gradientBevel.back(), 0xA1);

    const Bytes adjust = SwfOf(*Make(6));
    // The kind byte is followed by 20 floats of 4 bytes, a colour matrix of 4 rows by 5 columns.
    ASSERT_EQ(adjust.size(), 1u + 80u);
    EXPECT_EQ(adjust[0], 0x06);
    EXPECT_EQ(ToHex(Bytes(adjust.begin() + 1, adjust.begin() + 5)), "00 00 80 3F");
    // The identity, row by row: the diagonal of rows 0 to 3 is 1.0.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // Row r, column r is entry 5r + r = 6r, so the ones stand at 0, 6, 12 and 18. The byte
        // compared is the highest of each little-endian float, 0x3F for 1.0 and 0 for 0.0.
        const bool one = i % 6 == 0;
        EXPECT_EQ(adjust[1 + 4 * i + 3], one ? 0x3F : 0x00);
    }

    // The base writes its kind byte only.
    CGraphicEffect base;
    EXPECT_EQ(ToHex(SwfOf(base)), "05");
}

TEST(GraphicEffect, SwfFieldsStayWithinTheirWidths)
{
    // A strength beyond the setter's range (a damaged document or an older
    // script) is written at most as 255.0; a huge blur saturates.
    CDropShadowEffect d;
    // The first argument picks the property and with it which of the value arguments counts: 0 is
    // strength and takes the integer, 1 is blurX and takes the double. Values out of range are
    // refused here too, so the defaults stay.
    d.SetProperty(0, 30000, 0, false, Rgba(0, 0, 0, 0), CString());
    EXPECT_EQ(d.GetStrength(), 100);
    d.SetProperty(1, 0, 1e30, false, Rgba(0, 0, 0, 0), CString());
    EXPECT_EQ(d.GetBlurX(), 4.0f);
    // A schema 4 record with strength 30000.
    const Bytes record = Hex("04"
                             "01 01 00 00 00"             // base record: enabled
                             "00 00 00 FF"                // colour
                             "00 00 80 40 00 00 80 40"    // distance, blurX
                             "00 00 80 40 00 00 00 00"    // blurY, angle
                             "00 00 00 00 00 00 00 00"    // inner, knockout
                             "01 00 00 00 30 75 00 00"    // quality, strength
                             "00 00 00 00");              // hideObject
    // Loading does not apply the setter's limit: 30 75 00 00 is 30000 and is kept as it stands, so
    // the limit has to be applied when the SWF record is written.
    EXPECT_EQ(Load(record, [&](CArchive& ar) { d.Serialize(ar); }), 0u);
    EXPECT_EQ(d.GetStrength(), 30000);
    const Bytes strong = SwfOf(d);
    ASSERT_EQ(strong.size(), 24u);
    // Strength follows 1 + 4 + 16 = 21 bytes of kind, colour and four numbers. 30000 percent is
    // 300.0, which cut to 16 bits would read as 44.0; the writer stores 255.0, bytes 00 FF.
    EXPECT_EQ(strong[21], 0x00);
    EXPECT_EQ(strong[22], 0xFF);
}

TEST(GraphicEffect, RecordsRoundTripEveryKind)
{
    for (int kind : kKinds) {
        SCOPED_TRACE(kind);
        auto filter = Make(kind);
        // The values differ from the defaults, so a field missing from the record makes the
        // comparison below fail.
        if (CDropShadowEffect* d = filter->GetCDropShadowEffectPtr()) {
            d->SetBlurX(12.5f);
            d->SetBlurY(3.25f);
            d->SetDistance(-7);
            d->SetAngle(2.0f);
            d->SetQuality(2);
            d->SetStrength(350);
            d->SetKnockout(true);
            d->SetHideObject(true);
            d->SetColor(Rgba(1, 2, 3, 4));
        }
        if (CBevelEffect* b = filter->GetCBevelEffectPtr()) {
            b->SetHighlightColor(Rgba(9, 8, 7, 6));
            b->SetFull(true);
        }
        if (CGradientGlowEffect* g = filter->GetCGradientGlowEffectPtr()) {
            // A new kind 4 has two stops, so the count is raised before the third stop, index 2,
            // is filled in.
            g->SetStopCount(3);
            g->SetPositionColor(2, 200, Rgba(5, 6, 7, 8));
            g->SetGradientIndex(2);
            g->SetFull(true);
        }
        if (CAdjustColorEffect* a = filter->GetCAdjustColorEffectPtr()) {
            a->SetBrightness(10);
            a->SetContrast(-20);
            a->SetSaturation(30);
            a->SetHue(-40);
        }
        filter->SetEnabled(false);
        const Bytes record = Store([&](CArchive& ar) { filter->Serialize(ar); });
        auto back = Make(kind);
        EXPECT_EQ(Load(record, [&](CArchive& ar) { back->Serialize(ar); }), 0u);
        EXPECT_TRUE(back->IsEffectEqual(filter.get()));
        EXPECT_FALSE(back->IsEnabled());
        // And through the list form (bevels come through the old-form reader).
        CObList list(10);
        // The list takes the bare pointer, so the smart pointer gives up ownership and the filter
        // must be deleted by hand at the end of the loop.
        list.AddTail(filter.release());
        const Bytes stored = Store([&](CArchive& ar) { SerializeGraphicEffects(ar, &list); });
        CObList* read = new CObList(10);
        EXPECT_EQ(Load(stored, [&](CArchive& ar) { SerializeGraphicEffects(ar, read); }), 0u);
        EXPECT_TRUE(IsGraphicEffectListEqual(read, &list));
        // This frees the list made with new together with its filters. The other list lives on the
        // stack, so its one filter is taken out and deleted on its own.
        FreeGraphicEffectsList(read);
        delete static_cast<CGraphicEffect*>(list.RemoveHead());
    }
}

TEST(GraphicEffect, DropShadowRecordsOfOlderSchemas)
{
    // Schema 1: angle, colour, blurX, distance, inner, knockout.
    CDropShadowEffect d;
    // Schema byte 01, angle 2.0, the colour 11 22 33 44, blurX 10.0, distance 5.0, inner set and
    // knockout clear.
    EXPECT_EQ(Load(Hex("01 00 00 00 40 11 22 33 44 00 00 20 41 00 00 A0 40 01 00 00 00 00 00 00 00"),
                   [&](CArchive& ar) { d.Serialize(ar); }),
              0u);
    EXPECT_EQ(d.GetAngle(), 2.0f);
    EXPECT_EQ(d.GetColor().all, Rgba(0x11, 0x22, 0x33, 0x44).all);
    EXPECT_EQ(d.GetBlurX(), 10.0f);
    EXPECT_EQ(d.GetDistance(), 5.0f);
    EXPECT_TRUE(d.GetInner());
    // Schema 1 has no blurY, strength, quality or enabled flag, so a new filter must keep its
    // defaults for them.
    EXPECT_EQ(d.GetBlurY(), 4.0f);
    EXPECT_EQ(d.GetStrength(), 100);
    EXPECT_EQ(d.GetQuality(), 1);
    EXPECT_TRUE(d.IsEnabled());

    struct Newer {
        int kind;
        const char* bytes;
    };
    // Each entry is a lone schema byte above those its kind can read. The cause expected is
    // endOfFile, unlike the genericException for kind 5 in a list.
    const Newer newer[] = {{0, "05"}, {1, "04"}, {2, "04"}, {3, "04"}, {4, "02"}, {6, "02"}, {7, "02"}};
    for (const Newer& n : newer) {
        SCOPED_TRACE(n.kind);
        auto filter = Make(n.kind);
        try {
            Load(Hex(n.bytes), [&](CArchive& ar) { filter->Serialize(ar); });
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST(GraphicEffect, Blending)
{
    auto start = Shadow();
    auto end = Shadow();
    start->SetStrength(100);
    end->SetStrength(0);
    start->SetQuality(1);
    end->SetQuality(3);
    start->SetColor(Rgba(0, 0, 0, 0));
    end->SetColor(Rgba(255, 255, 255, 255));
    end->SetInner(true);
    end->SetBlurX(8);
    struct Case {
        float ratio;
        int strength;
        int quality;
        int channel;
        float blurX;
    };
    // Strength and quality are cut to whole numbers: at 1/3, strength 100 to 0 gives 66.67 and is
    // stored as 66, and quality 1 to 3 gives 1.67 and stays 1. At 0.5 a channel from 0 to 255
    // gives 127.5 and becomes 127.
    const Case cases[] = {
        {0.0f, 100, 1, 0, 4.0f},  {1.0f / 3.0f, 66, 1, 85, 5.3333335f}, {0.4f, 60, 1, 102, 5.6f},
        {0.5f, 50, 2, 127, 6.0f}, {1.0f, 0, 3, 255, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        std::unique_ptr<CGraphicEffect> mixed(start->BlendGraphicEffect(end.get(), c.ratio));
        ASSERT_TRUE(mixed);
        const CDropShadowEffect* m = mixed->GetCDropShadowEffectPtr();
        EXPECT_EQ(m->GetStrength(), c.strength);
        EXPECT_EQ(m->GetQuality(), c.quality);
        EXPECT_EQ(m->GetColor().rgb.red, c.channel);
        EXPECT_EQ(m->GetColor().rgb.alpha, c.channel);
        EXPECT_FLOAT_EQ(m->GetBlurX(), c.blurX);
        EXPECT_FALSE(m->GetInner());  // flags come from the start
    }
    end->SetEnabled(false);
    // The enabled flag does not simply follow the start: a disabled end disables the result even
    // at ratio 0, where the other values equal the start's.
    std::unique_ptr<CGraphicEffect> disabled(start->BlendGraphicEffect(end.get(), 0.0f));
    EXPECT_FALSE(disabled->IsEnabled());
    CBlurEffect blur;
    // Only filters of the same kind blend; another kind or a null end gives null, which the caller
    // must check for.
    EXPECT_EQ(start->BlendGraphicEffect(&blur, 0.5f), nullptr);
    EXPECT_EQ(start->BlendGraphicEffect(nullptr, 0.5f), nullptr);

    CBevelEffect b0, b1;
    b1.SetHighlightColor(Rgba(0, 0, 0, 255));
    b1.SetFull(true);
    std::unique_ptr<CGraphicEffect> bevel(b0.BlendGraphicEffect(&b1, 0.5f));
    // The highlight falls from 255 to 0. The change of -127.5 is cut to -127 and then added,
    // giving 128, while a rising channel gives 127.
    EXPECT_EQ(bevel->GetCBevelEffectPtr()->GetHighlightColor().rgb.red, 128);
    EXPECT_FALSE(bevel->GetCBevelEffectPtr()->GetFull());
}

TEST(GraphicEffect, NeutralFiltersAndCopies)
{
    CBevelEffect bevel;
    bevel.SetBlurX(20);
    bevel.SetDistance(9);
    bevel.SetStrength(300);
    bevel.SetAngle(1.0f);
    bevel.SetHideObject(true);
    bevel.SetFull(true);
    bevel.SetInner(false);
    bevel.SetHighlightColor(Rgba(1, 2, 3, 4));
    // The neutral filter keeps its kind, angle, type and colours, but blur, distance and strength
    // become 0 and hideObject is cleared.
    std::unique_ptr<CGraphicEffect> neutral(bevel.CreateDummyGraphicEffect());
    const CBevelEffect* n = neutral->GetCBevelEffectPtr();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->GetBlurX(), 0.0f);
    EXPECT_EQ(n->GetBlurY(), 0.0f);
    EXPECT_EQ(n->GetDistance(), 0.0f);
    EXPECT_EQ(n->GetStrength(), 0);
    EXPECT_EQ(n->GetAngle(), 1.0f);
    EXPECT_FALSE(n->GetHideObject());
    EXPECT_TRUE(n->GetFull());
    EXPECT_EQ(n->GetHighlightColor().all, Rgba(1, 2, 3, 4).all);

    std::unique_ptr<CGraphicEffect> copy(bevel.Clone());
    EXPECT_TRUE(copy->IsEffectEqual(&bevel));
    // Type index 2 is full. It applies here because inner was switched off above; with both set,
    // inner would come first.
    EXPECT_EQ(copy->GetCBevelEffectPtr()->GetTypeIndex(), 2);

    // The base has no copy of its own: a list holding one must not get the
    // same object twice.
    CGraphicEffect base;
    EXPECT_EQ(base.Clone(), nullptr);
    // The base does not count as equal even to itself, so lists that hold one cannot be expected
    // to compare equal.
    EXPECT_FALSE(base.IsEffectEqual(&base));
    EXPECT_FALSE(base.IsValidEffect());
}

TEST(GraphicEffect, SetPropertyByIndex)
{
    struct Case {
        const char* text;
        int quality;
    };
    // The word is matched without regard to case. An empty or unknown word stores 0, which lies
    // below the three named levels.
    const Case qualities[] = {{"high", 3}, {"HIGH", 3}, {"Medium", 2}, {"low", 1}, {"", 0}, {"best", 0}};
    for (const Case& c : qualities) {
        SCOPED_TRACE(c.text);
        CGlowEffect glow;
        glow.SetProperty(15, 0, 0, false, Rgba(0, 0, 0, 0), CString(c.text));
        EXPECT_EQ(glow.GetQuality(), c.quality);
    }
    CDropShadowEffect d;
    // Property 4 takes degrees and stores radians, so 90 becomes pi / 2. SetAngle itself takes
    // radians.
    d.SetProperty(4, 0, 90.0, false, Rgba(0, 0, 0, 0), CString());
    EXPECT_FLOAT_EQ(d.GetAngle(), 1.5707964f);
    d.SetProperty(10, 0, 0, true, Rgba(0, 0, 0, 0), CString());
    EXPECT_TRUE(d.GetInner());
    d.SetProperty(12, 0, 0, false, Rgba(9, 9, 9, 9), CString());
    EXPECT_EQ(d.GetColor().all, Rgba(9, 9, 9, 9).all);
    d.SetProperty(13, 0, 0, false, Rgba(1, 1, 1, 1), CString());  // not for a drop shadow
    EXPECT_EQ(d.GetColor().all, Rgba(9, 9, 9, 9).all);

    CBevelEffect bevel;
    bevel.SetProperty(16, 0, 0, false, Rgba(0, 0, 0, 0), CString("FULL"));
    EXPECT_EQ(bevel.GetTypeIndex(), 2);
    // An unknown type word leaves the type as it was, unlike an unknown quality word, which stores
    // 0.
    bevel.SetProperty(16, 0, 0, false, Rgba(0, 0, 0, 0), CString("sideways"));
    EXPECT_EQ(bevel.GetTypeIndex(), 2);
    bevel.SetProperty(16, 0, 0, false, Rgba(0, 0, 0, 0), CString("outer"));
    EXPECT_EQ(bevel.GetTypeIndex(), 1);
    bevel.SetProperty(14, 0, 0, false, Rgba(7, 7, 7, 7), CString());
    EXPECT_EQ(bevel.GetHighlightColor().all, Rgba(7, 7, 7, 7).all);
}

TEST(GraphicEffect, LiveStageObjects)
{
    RecordingPlayer player;
    CBevelEffect bevel;
    bevel.SetFull(true);  // inner and full: "inner" wins
    // The result identifies the object the player made. The base makes none and returns 0.
    EXPECT_EQ(bevel.CreateASFilter(&player), 1000);
    ASSERT_EQ(player.objects.size(), 1u);
    // The angle goes out in degrees, strength 100 as 1, and each colour as a separate RGB value
    // and alpha. The type is passed as a word.
    EXPECT_EQ(player.objects[0],
              "new kesto.filters.BevelFilter(d4,d45,cffffff,a1,c000000,a1,d4,d4,d1,i1,sinner,false)");

    RecordingPlayer p2;
    Shadow()->CreateASFilter(&p2);
    EXPECT_EQ(p2.objects[0],
              "new kesto.filters.DropShadowFilter(d4,d45,c000000,a1,d4,d4,d1,i1,false,false,false)");
    CBlurEffect().CreateASFilter(&p2);
    EXPECT_EQ(p2.objects[1], "new kesto.filters.BlurFilter(d4,d4,i1)");
    CGlowEffect().CreateASFilter(&p2);
    EXPECT_EQ(p2.objects[2], "new kesto.filters.GlowFilter(cff0000,a1,d4,d4,d1,i1,false,false)");

    RecordingPlayer p3;
    Make(7)->CreateASFilter(&p3);
    // The three arrays must exist before the filter, which refers to them as #0, #1 and #2.
    // Colours lose their alpha to the second array, where the middle stop is 0.
    ASSERT_EQ(p3.objects.size(), 4u);
    EXPECT_EQ(p3.objects[0], "new Array(cffffff,cff0000,c000000)");
    EXPECT_EQ(p3.objects[1], "new Array(a1,a0,a1)");
    EXPECT_EQ(p3.objects[2], "new Array(i0,i128,i255)");
    EXPECT_EQ(p3.objects[3], "new kesto.filters.GradientBevelFilter(d4,d45,#0,#1,#2,d4,d4,d1,i1,sinner,false)");

    RecordingPlayer p4;
    Make(6)->CreateASFilter(&p4);
    ASSERT_EQ(p4.objects.size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix:
    // the first matrix row and the leading 1 of the second diagonal entry.
    EXPECT_EQ(p4.objects[0].rfind("new Array(d1,d0,d0,d0,d0,d0,d1,", 0), 0u);
    EXPECT_EQ(p4.objects[1], "new kesto.filters.ColorMatrixFilter(#0)");

    CGraphicEffect base;
    EXPECT_EQ(base.CreateASFilter(&player), 0);
}

TEST(GraphicEffect, SurfaceFilters)
{
    std::unique_ptr<SurfaceFilter> s(Shadow()->NewSurfaceFilterFromEffect());
    // The caller owns the surface filter and gets a base pointer, so the cast checks that the
    // right class was made.
    auto* shadow = dynamic_cast<DropShadowFilter*>(s.get());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->color, 0xFF000000u);
    // 0x100 is 1.0 in 8.8 form, from a strength of 100 percent.
    EXPECT_EQ(shadow->strength, 0x100);
    EXPECT_TRUE(shadow->compositeSource);

    CBevelEffect bevelEffect;
    std::unique_ptr<SurfaceFilter> b(bevelEffect.NewSurfaceFilterFromEffect());
    auto* bevel = dynamic_cast<BevelFilter*>(b.get());
    ASSERT_TRUE(bevel);
    EXPECT_EQ(bevel->highlightColor, 0xFFFFFFFFu);
    EXPECT_EQ(bevel->shadowColor, 0xFF000000u);
    EXPECT_TRUE(bevel->inner);

    std::unique_ptr<SurfaceFilter> g(Make(7)->NewSurfaceFilterFromEffect());
    auto* gradient = dynamic_cast<GradientGlowAndBevelFilter*>(g.get());
    ASSERT_TRUE(gradient);
    EXPECT_TRUE(gradient->doBevel);
    EXPECT_EQ(gradient->ramp.count, 3);
    EXPECT_EQ(gradient->ramp.ratio[1], 128);
    // Alpha is in the top byte, so this is the same fully transparent red as the middle stop in
    // the SWF record.
    EXPECT_EQ(gradient->ramp.color[1].all, 0x00FF0000u);

    CGraphicEffect base;
    EXPECT_EQ(base.NewSurfaceFilterFromEffect(), nullptr);
}

TEST(GraphicEffect, PresetLines)
{
    EXPECT_EQ(CBlurEffect().GetPresetString().ToUtf8(),
              "\t<filter name=\"Blur\" enabled=\"true\" blurX=\"4.00000\" blurY=\"4.00000\" quality=\"low\"/>\n");
    // Angles are written in degrees, quality as a word and colours with alpha last, so the stored
    // 0xFF000000 appears as #000000ff.
    EXPECT_EQ(Shadow()->GetPresetString().ToUtf8(),
              "\t<filter name=\"DropShadow\" enabled=\"true\" blurX=\"4.00000\" blurY=\"4.00000\" strength=\"100\" "
              "quality=\"low\" angle=\"45.00000\" distance=\"4.00000\" knockout=\"false\" inner=\"false\" "
              "color=\"#000000ff\" hideObject=\"false\"/>\n");
    CBevelEffect bevel;
    bevel.SetFull(true);
    bevel.SetQuality(3);
    // Inner and full are both set, and the line says inner: the same precedence as for the live
    // object.
    EXPECT_EQ(bevel.GetPresetString().ToUtf8(),
              "\t<filter name=\"Bevel\" enabled=\"true\" blurX=\"4.00000\" blurY=\"4.00000\" strength=\"100\" "
              "quality=\"high\" angle=\"45.00000\" distance=\"4.00000\" knockout=\"false\" type=\"inner\" "
              "highlightColor=\"#ffffffff\" shadowColor=\"#000000ff\"/>\n");
    // Each stop is written as its colour, a colon and its position from 0 to 255.
    EXPECT_EQ(Make(4)->GetPresetString().ToUtf8(),
              "\t<filter name=\"GradientGlow\" enabled=\"true\" blurX=\"4.00000\" blurY=\"4.00000\" "
              "strength=\"100\" quality=\"low\" angle=\"45.00000\" distance=\"4.00000\" knockout=\"false\" "
              "type=\"outer\" colors=\"[#ffffff00:0], [#000000ff:255]\"/>\n");
    CAdjustColorEffect adjust;
    adjust.SetHue(-12.345678f);
    adjust.SetEnabled(false);
    // Numbers are rounded to five decimals, so -12.345678 becomes -12.34568.
    EXPECT_EQ(adjust.GetPresetString().ToUtf8(),
              "\t<filter name=\"AdjustColor\" enabled=\"false\" brightness=\"0.00000\" contrast=\"0.00000\" "
              "saturation=\"0.00000\" hue=\"-12.34568\"/>\n");
    EXPECT_TRUE(CGraphicEffect().GetPresetString().IsEmpty());
}

TEST(GraphicEffect, DynamicCreation)
{
    // Registers the classes, so it must run before they are looked up by name.
    GraphicEffectClassInit();
    const char* names[] = {"CGraphicEffect", "CDropShadowEffect", "CBlurEffect", "CGlowEffect", "CBevelEffect",
                           "CGradientGlowEffect", "CGradientBevelEffect", "CAdjustColorEffect"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Classes are registered under the length of the name followed by the name, as in
        // "11CBlurEffect", the form type names take in the Itanium C++ ABI. A lookup by the plain
        // name would not use the registered key.
        const std::string registered = std::to_string(std::string(name).size()) + name;
        const CRuntimeClass* rc = CRuntimeClass::FromName(registered.c_str());
        ASSERT_TRUE(rc);
        std::unique_ptr<CObject> made(rc->CreateObject());
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CGraphicEffect)));
    }
    // The gradient bevel reaches the drop shadow through its bases, while the colour adjustment
    // does not derive from it, in line with the null cast of kind 6.
    EXPECT_TRUE(RUNTIME_CLASS(CGradientBevelEffect)->IsDerivedFrom(RUNTIME_CLASS(CDropShadowEffect)));
    EXPECT_FALSE(RUNTIME_CLASS(CAdjustColorEffect)->IsDerivedFrom(RUNTIME_CLASS(CDropShadowEffect)));
}
