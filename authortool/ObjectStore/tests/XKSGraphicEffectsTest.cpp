// Filters of an element in the document folder: a symbol instance's filters
// written through the format library's XML and read back from its events.
#include "AppFramework/SketchDocVersions.h"
#include "ObjectStore/XKSGraphicEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/tests/XKSFilterEventReader.h"
#include "XKS/XKSReaderInterface.h"
#include "XKS/XKSWriterHandler.h"
#include "wadrel/QELTError.h"
#include "wadrel/WadrelEventIO.h"

using namespace symboltest;

namespace {

// Packs alpha, red, green and blue from the highest byte down: 0x80102030 has alpha 0x80, red
// 0x10, green 0x20 and blue 0x30.
SRGB Rgba(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

// Reads the filter elements and the blend mode of one symbol instance
// element into a new instance, as the folder reader does.
class InstanceFilterReader : public xkstest::XKSFilterEventReader
{
public:
    // The instance is borrowed and must stay alive while the reader is parsing.
    explicit InstanceFilterReader(CPicSymbol* into) : m_into(into) {}

    wadr::QELTErrorPtr startDOMSymbolInstance2(wadr::CStr, const wadr::CXKAccessAttribGroup&,
                                               const wadr::CXKElementAttrs&, wadr::CXKSymbolType,
                                               wadr::CKSBlendMode blend, const wadr::CKSMatrix3D*,
                                               const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                               const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                               wadr::CXKSymbolInstance_loop, unsigned, bool, bool, wadr::CStr,
                                               wadr::CStr, bool, bool, bool) override
    {
        const wadr::CKSReal zero(0.0);
        // The blend mode is an attribute of the element, so it is available at the start event.
        // The other arguments are neutral, since the tests compare just the blend mode and the
        // filters.
        m_into->ReadXKS(false, blend, false, nullptr, zero, zero, zero, zero, zero, zero, nullptr, 0, 0, false, false,
                        nullptr, nullptr, false, false, nullptr);
        filters.Release();
        return nullptr;
    }
    wadr::QELTErrorPtr endDOMSymbolInstance2() override
    {
        // The filter elements are nested in the instance element, so the list is complete only at
        // its end.
        filters.HandTo(m_into);
        return nullptr;
    }
private:
    CPicSymbol* m_into;
};

// The XML of one symbol instance element.
std::string WriteElement(CPicSymbol* s)
{
    void* w = wadrel::events::NewXmlWriter();
    std::string text;
    {
        // The handler owns the library's writer.
        wadr::ZXKSWriterHandler writer(nullptr, w);
        writer.startProperty(wadr::CXKSPropertyType(77));
        s->WriteXKS(&writer, nullptr, -1);
        writer.endProperty(wadr::CXKSPropertyType(77));
        // The text must be taken after the property is closed and before the handler goes out of
        // scope, because the handler's destructor ends the life of `w`.
        text = wadrel::events::XmlWriterText(w);
    }
    return text;
}

// Seven filters with their settings away from the defaults.
FilterList AllKinds()
{
    // The numbers are filter kinds, while the calls below use list positions. The two agree up to
    // 4; after that position 5 holds kind 6, the colour adjustment, and position 6 holds kind 7,
    // the gradient bevel.
    FilterList list = Filters({0, 1, 2, 3, 4, 6, 7});
    auto* shadow = ShadowAt(list.get(), 0);
    shadow->SetColor(Rgba(0x80102030));
    // A full turn in radians, which is 360 degrees in the folder. It must come back as a full turn
    // and not be reduced to 0.
    shadow->SetAngle(6.2831855f);
    shadow->SetDistance(-3.5f);
    shadow->SetBlurX(7.25f);
    shadow->SetBlurY(255.0f);
    // Strength is a whole percentage here and a fraction in the folder, so 57 travels as 0.57. The
    // glow's 25500 below travels as 255.0.
    shadow->SetStrength(57);
    shadow->SetQuality(3);
    shadow->SetKnockout(true);
    shadow->SetHideObject(true);
    shadow->SetInner(true);
    shadow->SetEnabled(false);
    auto* blur = ShadowAt(list.get(), 1);
    blur->SetBlurX(0.5f);
    blur->SetBlurY(0.0f);
    blur->SetQuality(2);
    auto* glow = ShadowAt(list.get(), 2);
    // Alpha 0 with a green that is not 0: the colour must survive even when it is fully
    // transparent.
    glow->SetColor(Rgba(0x0000FF00));
    glow->SetStrength(25500);
    glow->SetInner(true);
    auto* bevel = static_cast<CBevelEffect*>(ShadowAt(list.get(), 3));
    bevel->SetFromTypeIndex(1);
    bevel->SetHighlightColor(Rgba(0x7F00FFFF));
    bevel->SetColor(Rgba(0xFF112233));
    bevel->SetAngle(0.1f);
    bevel->SetDistance(255.0f);
    auto* glowGradient = GetGraphicEffectAt(list.get(), 4)->GetCGradientGlowEffectPtr();
    // The stop count is set before the stops are filled in. Positions run from 0 to 255 and travel
    // as ratios from 0 to 1, so the middle stop at 77 is written as about 0.302 and must round
    // back to 77.
    glowGradient->SetStopCount(3);
    glowGradient->SetPositionColor(0, 0, Rgba(0x00FFFFFF));
    glowGradient->SetPositionColor(1, 77, Rgba(0x33ABCDEF));
    glowGradient->SetPositionColor(2, 255, Rgba(0xFF000000));
    glowGradient->SetFromTypeIndex(2);
    glowGradient->SetAngle(3.0f);
    auto* adjust = GetGraphicEffectAt(list.get(), 5)->GetCAdjustColorEffectPtr();
    adjust->SetBrightness(-12.5f);
    adjust->SetContrast(33.0f);
    adjust->SetSaturation(-100.0f);
    adjust->SetHue(170.0f);
    // The gradient bevel is reached through the gradient glow's cast as well, so the same setters
    // serve both kinds.
    auto* bevelGradient = GetGraphicEffectAt(list.get(), 6)->GetCGradientGlowEffectPtr();
    bevelGradient->SetFromTypeIndex(0);
    bevelGradient->SetKnockout(true);
    return list;
}

// Angles travel in degrees: equal within single-precision rounding, then
// every other field exactly.
void ExpectSameFilters(const CObList* written, const CObList* read)
{
    // Stops here when the kinds differ. Past this line the lists have equal length and matching
    // kinds, so the loop cannot run off the end of `read`, and a cast that works for one filter
    // works for its partner.
    ASSERT_EQ(KindsOf(read), KindsOf(written));
    for (int i = 0; i < written->GetCount(); ++i) {
        SCOPED_TRACE("filter " + std::to_string(i));
        CGraphicEffect* a = GetGraphicEffectAt(written, i);
        CGraphicEffect* b = GetGraphicEffectAt(read, i);
        if (auto* sa = a->GetCDropShadowEffectPtr()) {
            auto* sb = b->GetCDropShadowEffectPtr();
            EXPECT_NEAR(sb->GetAngle(), sa->GetAngle(), 1e-6);
            // Overwrites the angle that was read, once it is known to be close enough, so that the
            // exact comparison below judges the other fields. This changes the filter in the
            // `read` list.
            sb->SetAngle(sa->GetAngle());
        }
        EXPECT_TRUE(a->IsEffectEqual(b));
    }
}

class XKSFilters : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ObjectStoreClassInit();
        // The writer library has to be initialized before a test creates a writer handler; 0 means
        // success.
        ASSERT_EQ(wadr::ZXKSWriterHandler::initialize(), 0);
    }
};

TEST_F(XKSFilters, EveryKindAndBlendModeRoundTripsThroughTheFolder)
{
    SymbolDocument d;
    VersionsOf(d.doc).SetKsaVersionForSaveAs(130);
    CPicSymbol* s = d.Place(d.AddSymbol(7, {10}));
    FilterList list = AllKinds();
    s->SetGraphicEffectList(list.get(), -1, -1, false, 0);
    // The filters are set once, before the loop, and written again with each mode, so a mode that
    // disturbed the filters would show up too.
    for (int blend = 1; blend <= 14; ++blend) {
        SCOPED_TRACE("blend " + std::to_string(blend));
        s->SetBlendMode(static_cast<unsigned char>(blend));
        const std::string text = WriteElement(s);
        // The folder holds its own value of the mode.
        const std::string value = std::to_string(GraphicEffectInstance::ConvertToXKSBlendMode(blend));
        // Checks the written number as well as the round trip. If the writer and the reader both
        // left out the conversion, the mode would still come back equal and only this line would
        // notice.
        EXPECT_NE(text.find("blendMode=\"" + value + "\""), std::string::npos) << text;
        // A new instance of the same symbol for each mode, so nothing read in an earlier pass can
        // satisfy the checks.
        CPicSymbol* back = d.Place(d.symbols[0].get());
        InstanceFilterReader reader(back);
        xqelt::QELTError* e = wadrel::events::ParseXml(text.data(), text.size(), wadr::GetZXKS_READER_Interface(),
                                                       &reader, "element.xml");
        ASSERT_EQ(e, nullptr) << text;
        // Needed besides the null error above, because a refused filter does not stop the parse.
        EXPECT_EQ(reader.refused, 0);
        EXPECT_EQ(back->GetBlendMode(), blend);
        ExpectSameFilters(s->GetFilters(), back->GetFilters());
    }
}

TEST_F(XKSFilters, AnElementWithoutFiltersWritesNoFilterProperty)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(7, {10}));
    const std::string text = WriteElement(s);
    CPicSymbol* back = d.Place(d.symbols[0].get());
    InstanceFilterReader reader(back);
    ASSERT_EQ(wadrel::events::ParseXml(text.data(), text.size(), wadr::GetZXKS_READER_Interface(), &reader, "e.xml"),
              nullptr);
    // The end event still calls HandTo with nothing pending. That must leave the instance with no
    // list at all rather than an empty one.
    EXPECT_EQ(back->GetFilters(), nullptr);
}

// The writer's calls for one filter, with the values the folder gets.
class FilterCallLog : public wadr::shapetest::NullHandler
{
public:
    // Gives the blurs, quality and strength, with "knockout" and "off" added just when they apply.
    // std::to_string prints six decimals, so a default filter reads "4.000000 4.000000 q1
    // s1.000000".
    static std::string Common(const wadr::CXKSFilterCommon& c)
    {
        return std::to_string(c.m_blurX.toDouble()) + " " + std::to_string(c.m_blurY.toDouble()) + " q" +
               std::to_string(c.m_quality) + (c.m_knockout ? " knockout" : "") + " s" +
               std::to_string(c.m_strength.toDouble()) + (c.m_enabled ? "" : " off");
    }
    wadr::QELTErrorPtr addDropShadowFilter(const wadr::CXKSFilterCommon& c, const wadr::CKSColor&,
                                           const wadr::CKSReal& alpha, const wadr::CKSReal& angle,
                                           const wadr::CKSReal&, bool, bool) override
    {
        return Log("shadow " + Common(c) + " a" + std::to_string(alpha.toDouble()) + " angle " +
                   std::to_string(angle.toDouble()));
    }
    wadr::QELTErrorPtr addBlurFilter(const wadr::CXKSFilterCommon& c) override { return Log("blur " + Common(c)); }
    wadr::QELTErrorPtr addBevelFilter(const wadr::CXKSFilterCommon& c, const wadr::CKSColor& first,
                                      const wadr::CKSColor& second, const wadr::CKSReal&, const wadr::CKSReal&,
                                      const wadr::CKSReal&, const wadr::CKSReal&,
                                      wadr::CKSComplexFilterType type) override
    {
        return Log("bevel " + Common(c) + " " + std::to_string(first.m_red) + "/" + std::to_string(second.m_red) +
                   " type " + std::to_string(static_cast<int>(type)));
    }
    wadr::QELTErrorPtr startGradientGlowFilter(const wadr::CXKSFilterCommon& c,
                                               const wadr::CXKGradientFilterExtras& x) override
    {
        return Log("gradient glow " + Common(c) + " type " + std::to_string(x.m_type));
    }
    wadr::QELTErrorPtr addGradientEntry(const wadr::CKSReal& ratio, const wadr::CKSColor&,
                                        const wadr::CKSReal& alpha) override
    {
        return Log("entry " + std::to_string(ratio.toDouble()) + " " + std::to_string(alpha.toDouble()));
    }
    wadr::QELTErrorPtr endGradientGlowFilter() override { return Log("end"); }
    // The call is logged before the error is returned, so a call that fails still counts in the
    // log.
    wadr::QELTErrorPtr Log(std::string s)
    {
        log.push_back(std::move(s));
        if (failWith)
            return failWith;
        return nullptr;
    }
    std::vector<std::string> log;
    // Returned from each logged call while it is set. The log does not own it; it points to an
    // error object of the test.
    xqelt::QELTError* failWith = nullptr;
};

TEST_F(XKSFilters, WriterValuesAndRefusals)
{
    EffectOwner owner;
    FilterCallLog log;
    FilterList list = Filters({0, 1, 3, 4});
    // A quarter turn in radians, which the log must show as 90 degrees.
    ShadowAt(list.get(), 0)->SetAngle(1.5707964f);
    // A quality the folder has no value for (an unknown quality name set
    // by a script gives 0) is written as low.
    ShadowAt(list.get(), 0)->SetProperty(15, 0, 0.0, false, SRGB{}, CString("bogus"));
    ASSERT_EQ(ShadowAt(list.get(), 0)->GetQuality(), 0);
    ShadowAt(list.get(), 1)->SetQuality(3);
    auto* bevel = static_cast<CBevelEffect*>(ShadowAt(list.get(), 2));
    bevel->SetInner(true);
    bevel->SetFull(true);
    // Four filters give seven log lines, because the gradient glow is written as a start, its two
    // default entries and an end.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(owner.WriteXKSGraphicEffect(&log, GetGraphicEffectAt(list.get(), i)));
    EXPECT_EQ(log.log, (std::vector<std::string>{
                           "shadow 4.000000 4.000000 q1 s1.000000 a1.000000 angle 90.000000",
                           "blur 4.000000 4.000000 q3 s1.000000",
                           // Highlight (white) first, the shadow colour (black)
                           // second; on top wins over inner.
                           "bevel 4.000000 4.000000 q1 s1.000000 255/0 type 2",
                           "gradient glow 4.000000 4.000000 q1 s1.000000 type 1",
                           "entry 0.000000 0.000000", "entry 1.000000 1.000000", "end"}));

    EXPECT_FALSE(owner.WriteXKSGraphicEffect(&log, nullptr));
    // A plain CGraphicEffect is none of the concrete kinds, so it is refused just as null is.
    CGraphicEffect base;
    EXPECT_FALSE(owner.WriteXKSGraphicEffect(&log, &base));

    // A fatal answer ends the filter, which counts as not written; the
    // error does not leave the writer.
    xqelt::QELTError fatal(0, 0, 3, "stop");
    log.failWith = &fatal;
    log.log.clear();
    // The gradient glow is used because it normally makes four calls. A single logged call shows
    // that the writer stopped at the failed start and sent neither entries nor an end.
    EXPECT_FALSE(owner.WriteXKSGraphicEffect(&log, GetGraphicEffectAt(list.get(), 3)));
    EXPECT_EQ(log.log.size(), 1u);
}

// Out-of-range settings are replaced by a fixed value, not moved to the nearest limit: a blur of
// 300 or NaN becomes 4, quality 7 becomes 1, a strength of 1e300 becomes 100 percent, 720 degrees
// becomes 45, and a distance of -300 becomes 4. Colour channels and alpha are clamped instead.
TEST_F(XKSFilters, ReaderHoldsValuesWithinTheFiltersRanges)
{
    CXKSFilterReader reader;
    wadr::CXKSFilterCommon common;
    common.m_blurX = wadr::CKSReal(300.0);
    common.m_blurY = wadr::CKSReal(std::nan(""));
    common.m_quality = 7;
    common.m_strength = wadr::CKSReal(1e300);
    const wadr::CKSColor huge(999, 0, 256);
    ASSERT_TRUE(reader.AddDropShadowFilter(common, huge, wadr::CKSReal(-4.0), wadr::CKSReal(720.0),
                                           wadr::CKSReal(-300.0), false, false));
    auto* e = ShadowAt(&reader.Pending(), 0);
    EXPECT_EQ(e->GetBlurX(), 4.0f);
    EXPECT_EQ(e->GetBlurY(), 4.0f);
    EXPECT_EQ(e->GetQuality(), 1);
    EXPECT_EQ(e->GetStrength(), 100);
    EXPECT_EQ(e->GetAngle(), 0.7853982f);
    EXPECT_EQ(e->GetDistance(), 4.0f);
    // Red 999 and blue 256 are clamped to 0xFF, green stays 0, and alpha -4.0 is clamped to 0.
    EXPECT_EQ(e->GetColor().all, 0x00FF00FFu);
    // Alpha is rounded, not cut off: 0.5 * 255 is 127.5, which gives 0x80.
    EXPECT_EQ(CXKSFilterReader::PackColor(wadr::CKSColor(1, 2, 3), wadr::CKSReal(0.5)), 0x80010203u);

    // Strengths written as fractions come back as the same percentages.
    for (int percent : {0, 1, 29, 57, 99, 100, 12345, 25500}) {
        common = wadr::CXKSFilterCommon();
        // The reader has to round. In double precision 0.29 * 100 falls just below 29 and 0.57 *
        // 100 just below 57, so cutting off the fraction would give 28 and 56.
        common.m_strength = wadr::CKSReal(percent / 100.0);
        ASSERT_TRUE(reader.AddGlowFilter(common, wadr::CKSColor(), wadr::CKSReal(1.0), false));
        // The reader keeps adding to one pending list, so the newest filter is the last one and
        // the drop shadow from above is still at position 0.
        EXPECT_EQ(ShadowAt(&reader.Pending(), reader.Pending().GetCount() - 1)->GetStrength(), percent);
    }

    // Gradient entries belong to an open gradient filter; sixteen keep
    // fifteen; an end without its start is refused.
    EXPECT_FALSE(reader.AddGradientEntry(wadr::CKSReal(0.5), wadr::CKSColor(), wadr::CKSReal(1.0)));
    EXPECT_FALSE(reader.EndGradientFilter());
    // 5 is not accepted as a gradient kind, and the refused start must not get in the way of the
    // valid one that follows.
    EXPECT_FALSE(reader.StartGradientFilter(5, common, wadr::CXKGradientFilterExtras()));
    ASSERT_TRUE(reader.StartGradientFilter(kGradientBevelEffectID, common, wadr::CXKGradientFilterExtras()));
    // The sixteenth entry is accepted as well, although it is not kept, so a long gradient does
    // not count as a refusal.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(reader.AddGradientEntry(wadr::CKSReal(i / 15.0), wadr::CKSColor(i, 0, 0), wadr::CKSReal(2.0)));
    ASSERT_TRUE(reader.EndGradientFilter());
    auto* g = GetGraphicEffectAt(&reader.Pending(), reader.Pending().GetCount() - 1)->GetCGradientGlowEffectPtr();
    EXPECT_EQ(g->GetStopCount(), 15);
    // The entry with i = 14 has ratio 14/15, and 14/15 * 255 is 238. Its red is 0x0E, and its
    // alpha of 2.0 is clamped to 0xFF. The dropped entry is the one at ratio 1.
    EXPECT_EQ(g->GetPosition(14), 238);
    EXPECT_EQ(g->GetGradientColor(14).all, 0xFF0E0000u);
    // The extras' type 0 is inner.
    EXPECT_TRUE(g->GetInner());
    EXPECT_FALSE(g->GetFull());

    // Handing over copies the filters, undoably, and empties the reader.
    EffectOwner owner;
    // Taken before the hand-over, which empties the pending list.
    const int count = reader.Pending().GetCount();
    reader.HandTo(&owner);
    EXPECT_EQ(owner.GetFilters()->GetCount(), count);
    // One undo save covers the whole list, however many filters it holds.
    EXPECT_EQ(owner.m_undoSaves, 1);
    EXPECT_TRUE(reader.Pending().IsEmpty());
    // With nothing pending, a second hand-over must leave the owner's filters in place instead of
    // replacing them with an empty list.
    reader.HandTo(&owner);
    EXPECT_EQ(owner.GetFilters()->GetCount(), count);
}

} // namespace
