// The colour effect and the filters of a motion tween span: the target's
// effect and filter list written into the motion at the playhead, read back
// at every frame into the in-between records, and shown and exported there.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/PropertyContainer.h"
#include "AppFramework/SketchDoc.h"
#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionTweenEffects.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace {

using symboltest::SymbolDocument;
using KestoMotion::CKestoAnimationCore;

// A scene whose keyframe holds one instance of a one-box symbol; the
// keyframe lasts `duration` frames.
struct EffectsScene {
    // Creates no motion by itself: what a test sets on the instance between this and Create
    // becomes the span's starting effect or filters.
    explicit EffectsScene(int duration = 20)
    {
        symbol = d.AddSymbol(1, {1});
        instance = d.Place(symbol);
        d.key->SetDuration(duration);
    }
    bool Create()
    {
        int last = 0;
        CFrameSelection selection;
        return d.key->CreateNewMotionObject(nullptr, last, selection);
    }
    CKestoAnimationCore* Motion() { return d.key->GetAnimationCore(); }
    // Runs the pending calculation before it reads, so the record returned is up to date. A test
    // that wants to see a record as an edit left it calls GetBetweenInfo directly instead.
    CBetweenInfo* Record(int frame)
    {
        d.key->CalcMotionObjectBetween(0, -1);
        return d.key->GetBetweenInfo(static_cast<unsigned>(frame), 0);
    }
    // The colour effect the span's motion gives a frame.
    ColorTransformExtended ColourAt(int frame)
    {
        // Reads the motion itself and not the in-between records, so a value written straight into
        // the motion shows here without any recalculation.
        ColorTransformExtended out;
        GetColorMatrixForFrame(Motion(), d.key->MotionTimeOfFrame(static_cast<unsigned>(frame)), &out);
        return out;
    }
    // Changes made on the instance afterwards are written into the motion at this frame, so a test
    // moves the playhead before it edits.
    void At(int frame) { d.content->SetCurrentFrame(frame); }

    SymbolDocument d;
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
};

// The packed value holds alpha, red, green and blue from the high byte down: 0xFF00FF00 is opaque
// green, and 0x80FF0000 is red at alpha 128.
SRGB EffectsColour(uint32_t value)
{
    SRGB c;
    c.all = value;
    return c;
}

// A list owning new filters of the given kinds.
OwnedGraphicEffectList EffectsListOf(const std::vector<int>& kinds)
{
    // Pointers taken from the list with GetGraphicEffectAt last only as long as the returned
    // owner, so a caller keeps it in a local while it changes the filters.
    OwnedGraphicEffectList list(new CObList(10));
    // kNoEffectID gets a bare CGraphicEffect, a filter for which the motion has no container; the
    // tests use it to check that it is turned away.
    for (int kind : kinds)
        list->AddTail(kind == kNoEffectID ? new CGraphicEffect : NewGraphicEffect(kind));
    return list;
}

// The ids come in the motion's own filter order, so comparing them checks the order as well as the
// content.
std::vector<std::u16string> EffectsFilterIds(CKestoAnimationCore* motion)
{
    std::vector<std::u16string> ids;
    for (unsigned i = 0; i < motion->GetTotalFilters(); ++i)
        ids.push_back(motion->GetFilterChildContainerConst(i)->GetId());
    return ids;
}

// A null list gives an empty result, which lets a record without filters be compared with an empty
// list of kinds.
std::vector<int> EffectsKindsOf(const CObList* list)
{
    std::vector<int> kinds;
    for (int i = 0; list && i < list->GetCount(); ++i)
        kinds.push_back(GetGraphicEffectAt(list, i)->GetEffectID());
    return kinds;
}

// ---------------------------------------------------------------- colour effects

TEST(MotionTweenColour, ANewSpanTakesTheTargetsEffectAtTimeZero)
{
    // A null container marks the case where the motion must end up without a colour effect; the
    // later checks are skipped for it.
    struct Case {
        int kind;
        const char16_t* container;
    } cases[] = {{ColorTransformExtended::kAlpha, u"Alpha_ColorXform"},
                 {ColorTransformExtended::kBrightness, u"Brightness_ColorXform"},
                 {ColorTransformExtended::kTint, u"Tint_ColorXform"}, {ColorTransformExtended::kNone, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EffectsScene s(10);
        if (c.kind == ColorTransformExtended::kAlpha)
            s.instance->SetColorEffectAlpha(40, 0);
        else if (c.kind == ColorTransformExtended::kBrightness)
            s.instance->SetColorEffectBrightness(-30, 0);
        else if (c.kind == ColorTransformExtended::kTint)
            s.instance->SetColorEffectTint(25, EffectsColour(0xFF00FF00), 0);
        // The effect has to be on the instance before this call, since creating the span is what
        // copies it to time zero.
        ASSERT_TRUE(s.Create());
        CKestoAnimationCore* motion = s.Motion();
        EXPECT_EQ(s.d.key->HasColorChanges(), c.container != nullptr);
        if (!c.container)
            continue;
        EXPECT_TRUE(motion->GetActiveColorXformContainer()->MatchesId(c.container));
        // Both start at -1, which is neither a kind nor an amount used here, so an output left
        // untouched fails the checks below.
        int kind = -1, amount = -1;
        SRGB tint = EffectsColour(0);
        // Time zero holds the only value, so frame 5 must answer the same amount: 40 for alpha,
        // -30 for brightness, 25 for tint.
        ASSERT_TRUE(s.d.key->GetColorTransformSettingsForMotionObject(5, false, kind, amount, tint));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(amount, s.instance->GetColorEffect().m_percent);
        // The target keeps its effect on the span's first frame.
        EXPECT_EQ(s.instance->GetColorEffect().m_kind, c.kind);
        EXPECT_TRUE(s.Record(5)->m_colorTransform.Equal(s.instance->GetColorEffect()));
    }
}

TEST(MotionTweenColour, AnAlphaSetAtALaterFrameFadesThroughTheSpan)
{
    // With 11 frames the last is frame 10 and frame 5 lies exactly half way, which makes the
    // expected alpha there half of 256.
    EffectsScene s(11);
    ASSERT_TRUE(s.Create());
    s.At(10);
    // The bracket makes the change to the instance and to the motion one step, so the single Undo
    // below takes back both.
    s.d.Begin();
    s.instance->SetColorEffectAlpha(0, 0);
    s.d.End();
    ASSERT_TRUE(s.Motion()->ActiveColorXformIsAlpha());
    // The first frame keeps the full alpha; the records go down to 0.
    EXPECT_EQ(s.instance->GetColorEffect().m_kind, ColorTransformExtended::kAlpha);
    // The span had no colour effect before, so the first frame gets the new kind at its neutral
    // amount, 100 percent, and not the 0 set at the playhead.
    EXPECT_EQ(s.instance->GetColorEffect().m_percent, 100);
    EXPECT_EQ(s.Record(10)->m_colorTransform.aa, 0);
    EXPECT_NEAR(s.Record(5)->m_colorTransform.aa, 128, 2);
    EXPECT_GT(s.Record(2)->m_colorTransform.aa, s.Record(8)->m_colorTransform.aa);
    int kind = 0, amount = -1;
    SRGB tint = EffectsColour(0);
    // The flag makes the call answer for the playhead and not for the frame passed: frame 0 holds
    // 100, yet the amount read is the 0 of frame 10.
    ASSERT_TRUE(s.d.key->GetColorTransformSettingsForMotionObject(0, true, kind, amount, tint));
    EXPECT_EQ(kind, ColorTransformExtended::kAlpha);
    EXPECT_EQ(amount, 0);
    // The instance answers the tween's effect at the playhead.
    ColorTransformExtended shown;
    ASSERT_TRUE(s.instance->GetMotionObjColorXformMatrix(&shown, 0, 1));
    EXPECT_EQ(shown.aa, 0);
    EXPECT_EQ(shown.m_percent, 0);

    // Undo takes the fade away again.
    s.d.doc.Undo();
    // The effect was created by the undone step, so it goes altogether; it does not stay behind as
    // an alpha of 100.
    EXPECT_FALSE(s.d.key->HasColorChanges());
    EXPECT_EQ(s.Record(5)->m_colorTransform.flags, 0);
}

TEST(MotionTweenColour, AKindChangeRecomputesTheWholeSpanAnAmountChangeOnlyWhatItAffects)
{
    EffectsScene s(40);
    s.instance->SetColorEffectAlpha(80, 0);
    ASSERT_TRUE(s.Create());
    s.At(20);
    // This adds a second alpha value at frame 20, so frame 5 lies between the values at 0 and 20
    // and cannot be affected by a change at 30.
    s.instance->SetColorEffectAlpha(60, 0);
    ASSERT_TRUE(s.Motion()->ActiveColorXformIsAlpha());

    // An amount at frame 30 touches the frames from the keyframe at 20 on.
    s.Record(5)->m_colorTransform.ab = 77;
    s.At(30);
    s.instance->SetColorEffectAlpha(20, 0);
    // Record runs the calculation again but works out only records marked invalid, so the 77
    // planted in frame 5 lasts just as long as that frame is left unmarked.
    EXPECT_EQ(s.Record(5)->m_colorTransform.ab, 77) << "frame 5 lies before the keyframe at 20";
    EXPECT_EQ(s.Record(30)->m_colorTransform.aa, CalculateXFormValHelper(20, 256, 100));

    // Tint at frame 8 replaces the alpha effect and recomputes every frame.
    s.At(8);
    s.instance->SetColorEffectTint(40, EffectsColour(0xFF0000FF), 0);
    EXPECT_TRUE(s.Motion()->ActiveColorXformIsTint());
    // Read without Record, and so without its calculation: the planted 77 is already gone, which
    // shows that the change of kind itself recomputed the records.
    EXPECT_EQ(s.d.key->GetBetweenInfo(5, 0)->m_colorTransform.ab, 0);
    // A 40 percent tint leaves 60 percent of the drawing's own colour, 256 * 0.6 = 153.6, cut to
    // 153, and adds 40 percent of the tint: blue 255 * 0.4 = 102, red and green 0.
    const ColorTransformExtended at8 = s.ColourAt(8);
    EXPECT_EQ(at8.ra, 153);
    EXPECT_EQ(at8.ga, 153);
    EXPECT_EQ(at8.ba, 153);
    EXPECT_EQ(at8.rb, 0);
    EXPECT_EQ(at8.gb, 0);
    EXPECT_EQ(at8.bb, 102);
    int kind = 0, amount = 0;
    SRGB tint = EffectsColour(0);
    ASSERT_TRUE(s.d.key->GetColorTransformSettingsForMotionObject(8, false, kind, amount, tint));
    EXPECT_EQ(kind, ColorTransformExtended::kTint);
    EXPECT_EQ(amount, 40);
    // The colour comes back whole, not scaled by the amount, although the transform above holds
    // only its scaled part.
    EXPECT_EQ(tint.all, 0xFF0000FFu);
}

TEST(MotionTweenColour, NoneRemovesTheEffectAndNoneWithoutOneWritesNothing)
{
    EffectsScene s(10);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    // A default transform has no effect kind, so applying it to a motion without a colour effect
    // asks for nothing to be written.
    ColorTransformExtended identity;
    AnimationCore::Utilities::CRationalTime t = span->MotionTimeOfFrame(3);
    signed char changed = 0;
    EXPECT_FALSE(span->ApplyColorXformToMotionObjHelper(&identity, t, changed));
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(span->HasColorChanges());

    s.At(3);
    s.instance->SetColorEffectBrightness(50, 0);
    ASSERT_TRUE(span->HasColorChanges());
    EXPECT_NE(s.Record(3)->m_colorTransform.flags, 0);
    s.instance->SetColorTransformMode(ColorTransformExtended::kNone, 0, EffectsColour(0xFF000000), 0);
    EXPECT_FALSE(span->HasColorChanges());
    EXPECT_EQ(s.Record(3)->m_colorTransform.flags, 0) << "no record keeps the removed effect";
    int kind = 0, amount = 0;
    // The last argument is only somewhere to put a colour; with the effect removed the call
    // answers false even for the frame where it was set.
    EXPECT_FALSE(span->GetColorTransformSettingsForMotionObject(3, false, kind, amount, identity.m_color));
}

TEST(MotionTweenColour, BuildersAndConversionsOfTheMotionValues)
{
    EffectsScene s(10);
    ASSERT_TRUE(s.Create());
    CKestoAnimationCore* motion = s.Motion();
    const auto t = s.d.key->MotionTimeOfFrame(4);
    ASSERT_TRUE(motion->SetColorTransform(u"Brightness_ColorXform"));
    // Darkening only scales: -50 gives 256 * 0.5 = 128 and no offset. Brightening also moves
    // towards white: 50 gives a multiplier of 128 and an offset of 128. Zero is the identity.
    struct Case {
        double brightness;
        int16_t multiplier, offset;
    } cases[] = {{-50, 128, 0}, {50, 128, 128}, {0, 256, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        // Each pass writes at the same time and so replaces the value before it; frame 4 then
        // reads exactly this brightness.
        motion->SetBrightnessValue(t, c.brightness);
        const ColorTransformExtended out = s.ColourAt(4);
        EXPECT_EQ(out.ra, c.multiplier);
        EXPECT_EQ(out.bb, c.offset);
    }

    // An advanced effect: multipliers become percentages, offsets stay.
    s.At(4);
    ColorTransformExtended advanced;
    SetColorMatrixForAdvanced(100, 50, 100, 100, 0, -40, 0, 0, &advanced);
    // Sets the red multiplier outright, so that the percentage read back below is exact: 128 of
    // 256 is 50.
    advanced.ra = 128;
    s.instance->SetColorEffect(advanced);
    signed char changed = 0;
    AnimationCore::Utilities::CRationalTime at = t;
    ASSERT_TRUE(s.d.key->ApplyColorXformToMotionObjHelper(&advanced, at, changed));
    EXPECT_EQ(changed, 1);
    double rp = 0, ro = 0, gp = 0, go = 0, bp = 0, bo = 0, ap = 0, ao = 0;
    // Multipliers come back as percentages and offsets in their own units, so red reads 50 and
    // -40, while the untouched channels read 100.
    ASSERT_TRUE(motion->GetAdvancedColorValues(t, rp, ro, gp, go, bp, bo, ap, ao));
    EXPECT_EQ(rp, 50);
    EXPECT_EQ(ro, -40);
    EXPECT_EQ(gp, 100);
    EXPECT_EQ(ap, 100);
}

TEST(MotionTweenColour, NestedAndIgnoredCallsWriteNothing)
{
    EffectsScene s(10);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    // Told to ignore colour calls, the span leaves the instance's change out.
    span->GetMotionData()->ignoreColorTransformCalls = true;
    s.instance->SetColorTransformMode(ColorTransformExtended::kAlpha, 30, EffectsColour(0xFF000000), 0);
    span->GetMotionData()->ignoreColorTransformCalls = false;
    // The flag holds back only the span: the instance still takes the effect for itself.
    EXPECT_EQ(s.instance->GetColorEffect().m_kind, ColorTransformExtended::kAlpha);
    EXPECT_FALSE(span->HasColorChanges());
    ColorTransformExtended alpha;
    SetColorMatrixForAlpha(30, &alpha);
    // Each flag is raised alone, which shows that either one by itself is enough to stop the
    // write.
    for (bool applying : {true, false}) {
        SCOPED_TRACE(applying);
        CMotionObjectFrameData* data = span->GetMotionData();
        (applying ? data->applyingColorTransform : data->ignoreColorTransformCalls) = true;
        span->ApplyColorTransformToMotionObject(&alpha, false);
        EXPECT_FALSE(span->HasColorChanges());
        // Both are cleared, or the next pass would run with the first flag still up and prove
        // nothing about the second.
        data->applyingColorTransform = data->ignoreColorTransformCalls = false;
    }
    // The same call with both flags down does write, so it was the flags that stopped it before
    // and not the arguments.
    span->ApplyColorTransformToMotionObject(&alpha, false);
    EXPECT_TRUE(span->HasColorChanges());
    // A frame that is no motion tween answers nothing.
    EffectsScene plain(10);
    EXPECT_FALSE(plain.d.key->HasColorChanges());
    int kind = 0, amount = 0;
    SRGB tint = EffectsColour(0);
    EXPECT_FALSE(plain.d.key->GetColorTransformSettingsForMotionObject(0, false, kind, amount, tint));
    // The span has 10 frames, 0 to 9, and does have an effect by now, so only the frame number
    // makes this fail.
    EXPECT_FALSE(span->GetColorTransformSettingsForMotionObject(12, false, kind, amount, tint)) << "outside";
}

TEST(MotionTweenColour, InBetweenFramesDrawAndExportTheTweensColour)
{
    EffectsScene s(11);
    s.instance->SetColorEffectAlpha(0, 0);
    ASSERT_TRUE(s.Create());
    s.At(10);
    s.instance->SetColorEffectAlpha(100, 0);
    // At frame 10 the tween's alpha is the identity, which must stand in
    // for the target's own alpha of 0.
    // Keeps the colour transform of the last colour the export applied.
    struct ColourBuilder : symboltest::LogBuilder {
        // Declaring only the colour overload would hide this one from calls made through
        // ColourBuilder, so it is declared too and passes straight on.
        void Concat(const MATRIX* m) override { LogBuilder::Concat(m); }
        void Concat(const ColorTransform* c) override
        {
            // The base handles the colour first; cx copied before this call would be the state
            // without it.
            LogBuilder::Concat(c);
            seen = cx;
        }
        // Starts as the identity, multipliers 256 and offsets 0. Were no colour applied at all, aa
        // would stay 256 and the checks at frames 0 and 5 would fail.
        ColorTransform seen{0, 256, 0, 256, 0, 256, 0, 256, 0};
    };
    for (int frame : {0, 5, 10}) {
        SCOPED_TRACE(frame);
        // A new builder for each frame keeps a colour seen at one frame from answering for the
        // next.
        ColourBuilder builder;
        builder.frame = frame;
        s.d.key->DrawMovie(&builder);
        // Frame 0 shows the target's own alpha of 0 and frame 10 the full 256; between them the
        // export must agree with the record of that frame.
        const int16_t expected = frame == 0 ? 0 : frame == 10 ? 256 : s.Record(frame)->m_colorTransform.aa;
        EXPECT_EQ(builder.seen.aa, expected);
    }
    // Drawing must leave no tween colour behind on the instance, since a leftover would stand in
    // for the instance's own effect later.
    EXPECT_FALSE(s.instance->GetTweenColorOverride());
}

TEST(MotionTweenColour, TheEffectSurvivesTheMotionsDescription)
{
    EffectsScene s(11);
    ASSERT_TRUE(s.Create());
    s.At(10);
    s.instance->SetColorEffectTint(60, EffectsColour(0xFFFF0000), 0);
    const CString xml = s.d.key->GetMotionObjectXML();
    // The motion is rebuilt from its own description, so what the checks below find has been
    // through the text and back.
    s.d.key->SetMotionObjectXML(xml);
    ASSERT_TRUE(s.d.key->HasColorChanges());
    // At frame 10 the 60 percent tint adds 60 percent of red 255, which is 153.
    EXPECT_EQ(s.Record(10)->m_colorTransform.rb, 153);
    EXPECT_EQ(s.instance->GetColorEffect().m_kind, ColorTransformExtended::kTint);
    // The tint was set at frame 10 only, so the first frame has the same kind at its neutral
    // amount, which for a tint is 0.
    EXPECT_EQ(s.instance->GetColorEffect().m_percent, 0);
}

// ---------------------------------------------------------------- filters

TEST(MotionTweenFilters, ConversionsOfAngleStrengthBlurAndColour)
{
    EffectsScene s(10);
    ASSERT_TRUE(s.Create());
    CKestoAnimationCore* motion = s.Motion();
    unsigned index = 0;
    ASSERT_TRUE(motion->AddFilter(u"DropShadow_Filter", index));
    const auto t = s.d.key->MotionTimeOfFrame(0);
    // The motion holds degrees and the filter radians as a float. A strength of 150.7 is cut to
    // 150, and a blur of 300 is not taken over, so the filter keeps its default of 4.
    struct Case {
        double angle;
        float radians;
        double strength;
        int filterStrength;
        double blur;
        float filterBlur;
    } cases[] = {{90, 1.5707963705062866f, 150.7, 150, 10, 10.0f}, {45, 0.7853981852531433f, 100, 100, 300, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        KestoMotion::BasicRGBAColor colour;
        colour.SetColor(255, 0, 0, 128);
        // The property's own limit is raised so that 300 can be stored; the bound then tested is
        // the one applied when the filter is read out.
        motion->GetFilterBezierProperty(0, u"DropShadow_BlurX")->SetValidMaxValue(1000);
        ASSERT_TRUE(motion->SetDropShadowFilterValues(0, t, c.blur, 4, c.strength, c.angle, 4, colour, false, false,
            false, 2));
        // Each pass starts from a new shadow, because the case with the oversized blur relies on
        // the default blur still being there.
        CDropShadowEffect shadow;
        ASSERT_TRUE(FilterHelper::GetGraphicEffectFromFilterPropsHelper(motion, 0, t, &shadow));
        EXPECT_EQ(shadow.GetAngle(), c.radians);
        EXPECT_EQ(shadow.GetStrength(), c.filterStrength);
        EXPECT_EQ(shadow.GetBlurX(), c.filterBlur) << "a blur beyond 255 leaves the default";
        EXPECT_EQ(shadow.GetColor().all, 0x80FF0000u);
        EXPECT_EQ(shadow.GetQuality(), 2);
        // Written back, the angle reads as the same degrees.
        ASSERT_TRUE(SetFilterPropertiesFromGraphicEffectHelper(motion, 0, t, &shadow));
        double bx, by, strength, angle, distance;
        KestoMotion::BasicRGBAColor back;
        bool knockout, inner, hide;
        unsigned quality;
        ASSERT_TRUE(motion->GetDropShadowFilterValues(0, t, bx, by, strength, angle, distance, back, knockout, inner,
            hide, quality));
        EXPECT_EQ(angle, c.angle);
        EXPECT_EQ(back.red, 255);
        EXPECT_EQ(back.alpha, 128);
        // The motion was just written from this very filter, so they compare equal; moving the
        // distance from 4 to 5 below must be enough to tell them apart.
        EXPECT_TRUE(s.d.key->CompareFilterPropsWithGraphicEffect(0, 0, &shadow));
        shadow.SetDistance(5);
        EXPECT_FALSE(s.d.key->CompareFilterPropsWithGraphicEffect(0, 0, &shadow));
    }
    // Another kind is neither written into nor read from the container.
    CBlurEffect blur;
    // Container 0 is a drop shadow, so a blur filter cannot be matched with it in either
    // direction.
    EXPECT_FALSE(SetFilterPropertiesFromGraphicEffectHelper(motion, 0, t, &blur));
    EXPECT_FALSE(FilterHelper::GetGraphicEffectFromFilterPropsHelper(motion, 0, t, &blur));
    CGraphicEffect none;
    EXPECT_FALSE(SetFilterPropertiesFromGraphicEffectHelper(motion, 0, t, &none));
    EXPECT_FALSE(s.d.key->SetFilterPropsFromGraphicEffect(0, 0, &none));
    EXPECT_FALSE(s.d.key->SetFilterPropsFromGraphicEffect(0, 10, &blur)) << "beyond the span";
}

TEST(MotionTweenFilters, EveryKindGoesIntoTheMotionAndComesBackTheSame)
{
    EffectsScene s(10);
    // The indices used below are positions in this list and not kinds: position 5 holds kind 7 and
    // position 6 holds kind 6. The casts depend on this order, so reordering the kinds means
    // changing them too.
    OwnedGraphicEffectList filters = EffectsListOf({0, 1, 2, 3, 4, 7, 6});
    // Values away from the defaults are set on several filters, so a property lost on the way
    // would show up in the comparison instead of passing as a default.
    static_cast<CDropShadowEffect*>(GetGraphicEffectAt(filters.get(), 0))->SetHideObject(true);
    static_cast<CBevelEffect*>(GetGraphicEffectAt(filters.get(), 3))->SetFromTypeIndex(2);
    static_cast<CGradientGlowEffect*>(GetGraphicEffectAt(filters.get(), 4))->SetFromTypeIndex(0);
    static_cast<CAdjustColorEffect*>(GetGraphicEffectAt(filters.get(), 6))->SetHue(-30);
    GetGraphicEffectAt(filters.get(), 1)->SetEnabled(false);
    s.instance->ChangeGraphicEffectsList(filters.get(), 0, 0, -1, -1);
    ASSERT_TRUE(s.Create());
    CKestoAnimationCore* motion = s.Motion();
    ASSERT_TRUE(s.d.key->HasFilterProperties());
    EXPECT_EQ(motion->GetTotalFilters(), 7u);
    EXPECT_FALSE(motion->FilterIsEnabled(1));
    CObList back(10);
    // Only time zero holds values, so the list read at frame 3 must equal the one the target
    // started with.
    ASSERT_TRUE(FilterHelper::GetFilterListFromAnimationCoreHelper(s.d.key->MotionTimeOfFrame(3), motion, back));
    EXPECT_TRUE(IsGraphicEffectListEqual(&back, filters.get()));
    // Checked by itself, so the result does not depend on whether the list comparison looks at the
    // enabled flag.
    EXPECT_FALSE(GetGraphicEffectAt(&back, 1)->IsEnabled());
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(s.d.key->CompareFilterPropsWithGraphicEffect(static_cast<unsigned>(i), 3,
            GetGraphicEffectAt(filters.get(), i)))
            << i;
    // A list that is not empty takes nothing.
    EXPECT_FALSE(FilterHelper::GetFilterListFromAnimationCoreHelper(s.d.key->MotionTimeOfFrame(3), motion, back));
    EXPECT_EQ(back.GetCount(), 7);
    // The filters the helper added are deleted here by hand. The list must also be empty for the
    // last call, so that it fails for want of filters in the motion and not because the list is
    // full.
    while (!back.IsEmpty())
        delete back.RemoveHead();
    motion->RemoveAllFilters();
    EXPECT_FALSE(FilterHelper::GetFilterListFromAnimationCoreHelper(s.d.key->MotionTimeOfFrame(3), motion, back));
    // The records follow the motion: no filters, none at any frame.
    s.d.key->RecalculateMotionObjectFrames(true);
    // A frame without filters has a null list, not an empty one.
    EXPECT_EQ(s.Record(4)->GetFilters(), nullptr);
    EXPECT_EQ(s.instance->GetFilters(), nullptr);
}

// A span whose target starts with filters of `kinds`, its records computed.
struct EffectsFilterSpan {
    // The filters go on before Create, so that they become the values at time zero. The result is
    // kept in a member for the test to assert, because a gtest ASSERT cannot be used in a
    // constructor.
    explicit EffectsFilterSpan(const std::vector<int>& kinds, int duration = 20) : s(duration)
    {
        OwnedGraphicEffectList list = EffectsListOf(kinds);
        s.instance->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
        created = s.Create();
        // Called for its calculation only: the records are worked out now, so that later checks
        // start from valid ones.
        s.Record(0);
    }
    EffectsScene s;
    bool created = false;
};

TEST(MotionTweenFilters, ListChangesBecomeMotionOperations)
{
    const std::u16string ds = u"DropShadow_Filter", blur = u"Blur_Filter", glow = u"Glow_Filter";
    // With from and to both given the filter at from moves to to: 2 to 0 turns shadow, blur, glow
    // into glow, shadow, blur. With only from given that filter is removed. With both -1 the
    // change is found by comparing the lists.
    struct Case {
        const char* name;
        std::vector<int> before, after;
        int from, to;
        std::vector<std::u16string> ids;
    } cases[] = {
        {"moved", {0, 1, 2}, {2, 0, 1}, 2, 0, {glow, ds, blur}},
        {"removed", {0, 1, 2}, {0, 2}, 1, -1, {ds, glow}},
        {"surplus removed", {0, 1, 2}, {0}, -1, -1, {ds}},
        {"replaced", {0, 1}, {2, 1}, -1, -1, {glow, blur}},
        {"inserted first", {0, 1}, {2, 0, 1}, -1, -1, {glow, ds, blur}},
        {"appended", {0}, {0, 1}, -1, -1, {ds, blur}},
        {"kind 5 replaces", {0}, {kNoEffectID}, -1, -1, {}},
        {"kind 5 added", {0}, {0, kNoEffectID}, -1, -1, {ds}},
        {"emptied", {0, 1}, {}, -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectsFilterSpan f(c.before);
        ASSERT_TRUE(f.created);
        // The edit is made away from the first frame, yet adding, removing or moving a filter
        // holds for the whole span, as the checks at frame 9 and on the instance show.
        f.s.At(4);
        OwnedGraphicEffectList after = EffectsListOf(c.after);
        f.s.d.key->ApplyFilterChangeToMotionObject(after.get(), c.from, c.to, 0);
        EXPECT_EQ(EffectsFilterIds(f.s.Motion()), c.ids);
        // Every frame shows what the motion now holds.
        std::vector<int> kinds;
        for (const std::u16string& id : c.ids)
            kinds.push_back(GetGraphicEffectIdFromAnimCoreId(id));
        EXPECT_EQ(EffectsKindsOf(f.s.Record(9)->GetFilters()), kinds);
        EXPECT_EQ(EffectsKindsOf(f.s.instance->GetFilters()), kinds);
    }
}

TEST(MotionTweenFilters, AValueChangeAtAFrameKeyframesOnlyThere)
{
    // With 21 frames the last is 20 and frame 10 is half way, so a blur going from 4 to 24 must
    // read 14 there.
    EffectsFilterSpan f({kBlurEffectID}, 21);
    ASSERT_TRUE(f.created);
    EffectsScene& s = f.s;
    // The change comes from the instance, as the panel makes it.
    s.At(20);
    OwnedGraphicEffectList list = EffectsListOf({kBlurEffectID});
    auto* blur = static_cast<CBlurEffect*>(GetGraphicEffectAt(list.get(), 0));
    blur->SetBlurX(24);
    s.d.Begin();
    s.instance->ChangeGraphicEffectsList(list.get(), 1, 1, -1, -1);
    s.d.End();
    auto blurAt = [&](int frame) {
        return static_cast<CBlurEffect*>(GetGraphicEffectAt(s.Record(frame)->GetFilters(), 0))->GetBlurX();
    };
    EXPECT_FLOAT_EQ(blurAt(20), 24);
    EXPECT_FLOAT_EQ(blurAt(10), 14);
    EXPECT_FLOAT_EQ(static_cast<CBlurEffect*>(GetGraphicEffectAt(s.instance->GetFilters(), 0))->GetBlurX(), 4)
        << "the first frame keeps its own value";
    // The same list again writes nothing.
    s.Motion()->ClearHasChanges();
    // The change mark was cleared just before, so finding it set afterwards would mean that this
    // call wrote something.
    s.d.key->ApplyFilterChangeToMotionObject(list.get(), -1, -1, 0);
    EXPECT_FALSE(s.Motion()->HasChanges());
    EXPECT_FLOAT_EQ(blurAt(20), 24);
    // Undo puts the motion and the instance back.
    s.d.doc.Undo();
    // The blur at frame 20 falls back to the 4 the whole span started with.
    EXPECT_FLOAT_EQ(blurAt(20), 4);
}

TEST(MotionTweenFilters, OnlySpansOfTwentyFramesOrMoreMarkFrames)
{
    // The two lengths lie on either side of the limit: 19 must leave the records unmarked and 20
    // must mark them.
    for (int duration : {19, 20}) {
        SCOPED_TRACE(duration);
        EffectsFilterSpan f({kBlurEffectID}, duration);
        ASSERT_TRUE(f.created);
        // All marks are cleared first, so one found below can only come from the property change.
        f.s.d.key->SetMotionObjectBetweenFramesInvalidState(false);
        CBlurEffect blur;
        blur.SetBlurY(30);
        EXPECT_TRUE(f.s.d.key->SetFilterPropsFromGraphicEffect(0, 10, &blur));
        // Read directly, since Record would run the calculation and could clear the very mark
        // being tested.
        EXPECT_EQ(f.s.d.key->GetBetweenInfo(12, 0)->m_invalid, duration >= 20);
    }
}

// Values changed at two frames, on a short and a long span: each frame shows
// the blur its keyframes give it. (Every property of the filter is
// invalidated, its constant quality among them, so the long span recomputes
// every frame too.)
TEST(MotionTweenFilters, ValueChangesAtTwoFramesKeyframeBoth)
{
    for (int duration : {19, 20}) {
        SCOPED_TRACE(duration);
        EffectsFilterSpan f({kBlurEffectID}, duration);
        ASSERT_TRUE(f.created);
        EffectsScene& s = f.s;
        OwnedGraphicEffectList list = EffectsListOf({kBlurEffectID});
        auto* blur = static_cast<CBlurEffect*>(GetGraphicEffectAt(list.get(), 0));
        s.At(12);
        blur->SetBlurX(10);
        // The same list is changed and applied again at frame 16; the value stored at frame 12
        // must stay 10 even though the filter it came from has moved on.
        s.d.key->ApplyFilterChangeToMotionObject(list.get(), -1, -1, 0);
        s.At(16);
        blur->SetBlurX(20);
        s.d.key->ApplyFilterChangeToMotionObject(list.get(), -1, -1, 0);
        const auto blurAt = [&](int frame) {
            return static_cast<CBlurEffect*>(GetGraphicEffectAt(s.Record(frame)->GetFilters(), 0))->GetBlurX();
        };
        EXPECT_FLOAT_EQ(blurAt(12), 10);
        // Half way between 10 at frame 12 and 20 at frame 16 is 15; half way between the starting
        // 4 and 10 at frame 12 is 7.
        EXPECT_FLOAT_EQ(blurAt(14), 15);
        EXPECT_FLOAT_EQ(blurAt(16), 20);
        EXPECT_FLOAT_EQ(blurAt(6), 7);
    }
}

TEST(MotionTweenFilters, TheGuardAndAFrameWithoutMotionIgnoreChanges)
{
    EffectsFilterSpan f({kBlurEffectID, kGlowEffectID});
    ASSERT_TRUE(f.created);
    // An empty list would normally remove every filter, so both surviving shows that the guard
    // stopped the whole change.
    OwnedGraphicEffectList none = EffectsListOf({});
    f.s.d.key->GetMotionData()->filterChangeGuard = true;
    f.s.d.key->ApplyFilterChangeToMotionObject(none.get(), -1, -1, 0);
    EXPECT_EQ(f.s.Motion()->GetTotalFilters(), 2u);
    f.s.d.key->GetMotionData()->filterChangeGuard = false;
    EffectsScene plain(5);
    plain.d.key->ApplyFilterChangeToMotionObject(none.get(), -1, -1, 0);
    EXPECT_FALSE(plain.d.key->HasFilterProperties());
    CBlurEffect blur;
    EXPECT_FALSE(plain.d.key->SetFilterPropsFromGraphicEffect(0, 0, &blur));
    EXPECT_FALSE(plain.d.key->CompareFilterPropsWithGraphicEffect(0, 0, &blur));
}

TEST(MotionTweenFilters, FiltersSurviveTheMotionsDescription)
{
    EffectsFilterSpan f({kDropShadowEffectID, kAdjustColorEffectID}, 10);
    ASSERT_TRUE(f.created);
    f.s.At(9);
    OwnedGraphicEffectList list = EffectsListOf({kDropShadowEffectID, kAdjustColorEffectID});
    static_cast<CAdjustColorEffect*>(GetGraphicEffectAt(list.get(), 1))->SetSaturation(-80);
    f.s.instance->ChangeGraphicEffectsList(list.get(), 1, 1, -1, -1);
    const CString xml = f.s.d.key->GetMotionObjectXML();
    // Both the order of the filters and the saturation set only at frame 9 have to come back from
    // the text.
    f.s.d.key->SetMotionObjectXML(xml);
    const CObList* at9 = f.s.Record(9)->GetFilters();
    ASSERT_EQ(EffectsKindsOf(at9), (std::vector<int>{kDropShadowEffectID, kAdjustColorEffectID}));
    EXPECT_FLOAT_EQ(static_cast<CAdjustColorEffect*>(GetGraphicEffectAt(at9, 1))->GetSaturation(), -80);
}

} // namespace

namespace {

TEST(MotionTweenFilters, ANewMotionTakesATweenedTargetsFiltersAtThePlayhead)
{
    EffectsFilterSpan f({kBlurEffectID}, 11);
    ASSERT_TRUE(f.created);
    EffectsScene& s = f.s;
    s.At(10);
    OwnedGraphicEffectList list = EffectsListOf({kBlurEffectID});
    static_cast<CBlurEffect*>(GetGraphicEffectAt(list.get(), 0))->SetBlurY(30);
    s.instance->ChangeGraphicEffectsList(list.get(), 1, 1, -1, -1);
    s.Record(0);
    CKestoAnimationCore fresh;
    // The new motion gets its frame rate and property tree before any filter is added to it.
    fresh.SetFrameRate(24);
    fresh.InitializePropertyTree();
    unsigned index = 0;
    // This glow is there to be replaced: filling the motion from the target must leave the
    // target's blur alone, not add it after the glow.
    ASSERT_TRUE(fresh.AddFilter(u"Glow_Filter", index));
    FilterHelper::PopulateAnimcoreWithFiltersHelper(&fresh, s.instance);
    ASSERT_EQ(EffectsFilterIds(&fresh), (std::vector<std::u16string>{u"Blur_Filter"}));
    CBlurEffect blur;
    // Read at time zero of the new motion, where the blur of 30 shown at frame 10 of the old one
    // now begins.
    ASSERT_TRUE(FilterHelper::GetGraphicEffectFromFilterPropsHelper(&fresh, 0, AnimationCore::Utilities::CRationalTime(0, fresh.GetTimeScale()), &blur));
    EXPECT_FLOAT_EQ(blur.GetBlurY(), 30) << "the playhead's value, not the first frame's";
    FilterHelper::PopulateAnimcoreWithFiltersHelper(nullptr, s.instance);
    FilterHelper::PopulateAnimcoreWithFiltersHelper(&fresh, nullptr);
    // With either argument null the calls change nothing, so the one blur is still there.
    EXPECT_EQ(fresh.GetTotalFilters(), 1u);
}

TEST(MotionTweenColour, ATweenedInstanceAnswersItsTweensEffectAndIsNoBitmapExport)
{
    EffectsScene s(11);
    // Asked before and after Create on the same instance, so being the target of a motion tween is
    // all that changes the answer.
    EXPECT_TRUE(s.instance->SupportsExportAsBitmap());
    ColorTransformExtended shown;
    EXPECT_FALSE(s.instance->GetMotionObjColorXformMatrix(&shown, 0, 0)) << "no motion tween";
    ASSERT_TRUE(s.Create());
    EXPECT_FALSE(s.instance->SupportsExportAsBitmap());
    EXPECT_FALSE(s.instance->GetMotionObjColorXformMatrix(&shown, 5, 0)) << "no colour effect";
    s.At(10);
    s.instance->SetColorEffectBrightness(-60, 0);
    ASSERT_TRUE(s.instance->GetMotionObjColorXformMatrix(&shown, 10, 0));
    EXPECT_EQ(shown.m_kind, ColorTransformExtended::kBrightness);
    EXPECT_EQ(shown.m_percent, -60);
    // A brightness of -60 leaves 40 percent of the multiplier, about 102 of 256.
    EXPECT_EQ(shown.ra, CalculateXFormValHelper(40, 256, 100));
    EXPECT_FALSE(s.instance->GetMotionObjColorXformMatrix(&shown, 11, 0)) << "outside the span";
    // Frame 5 is inside the span and there is a colour effect by now, so the missing output is the
    // only reason to refuse.
    EXPECT_FALSE(s.instance->GetMotionObjColorXformMatrix(nullptr, 5, 0));
}

} // namespace
