#include "ColorManagement/ColorList.h"

#include "Geometry/tests/ShapeXKSCollector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Rebuilds the swatch items it receives as the folder reader does, one list
// per colour set.
class SwatchReader : public wadr::shapetest::NullHandler {
public:
    std::vector<std::unique_ptr<CColorList>> sets;

    wadr::QELTErrorPtr startProperty(wadr::CXKSPropertyType p) override
    {
        NullHandler::startProperty(p);
        if (int{p} == 34)
            sets.push_back(std::make_unique<CColorList>());
        return nullptr;
    }
    wadr::QELTErrorPtr startSolidSwatchItem(const wadr::CKSColor& c, const wadr::CKSReal& a, const wadr::CKSReal& h,
                                      const wadr::CKSReal& s, const wadr::CKSReal& b) override
    {
        NullHandler::startSolidSwatchItem(c, a, h, s, b);
        auto* def = new CColorDef;
        def->ReadXKS(c, a, h, s, b);
        sets.back()->AddColor(def);
        return nullptr;
    }
    wadr::QELTErrorPtr startLinearGradientSwatchItem(wadr::CWDSpreadMethod sm, wadr::CWDGradientInterpolationMethod im) override
    {
        NullHandler::startLinearGradientSwatchItem(sm, im);
        auto* def = new CColorDef;
        def->ReadXKS(sm, im, nullptr);
        sets.back()->AddColor(def);
        return nullptr;
    }
    wadr::QELTErrorPtr startRadialGradientSwatchItem(wadr::CWDSpreadMethod sm, wadr::CWDGradientInterpolationMethod im,
                                               const wadr::CKSReal& f) override
    {
        NullHandler::startRadialGradientSwatchItem(sm, im, f);
        auto* def = new CColorDef;
        def->ReadXKS(sm, im, &f);
        sets.back()->AddColor(def);
        return nullptr;
    }
    wadr::QELTErrorPtr addGradientEntry(const wadr::CKSReal& r, const wadr::CKSColor& c, const wadr::CKSReal& a) override
    {
        NullHandler::addGradientEntry(r, c, a);
        CColorList* set = sets.back().get();
        set->OwnAt(set->GetOwnCount() - 1)->ReadGradientEntry(r, c, a);
        return nullptr;
    }
};

int gXKSVersion = -1;
int TestXKSVersion()
{
    return gXKSVersion;
}

TEST(ColorXKS, SwatchesAndGradientsRoundTripAsColourSets)
{
    CColorList list;
    SRGB c;
    c.all = 0x80336699;
    list.AddColor(c, CHSL{10, 20, 30});
    CColorList* specials = CColorList::DefaultSpecialFillList();
    CColorList set;
    for (int i = 0; i < specials->GetOwnCount(); ++i) {
        SHAPE_FILL f = specials->OwnAt(i)->fill;
        f.gradFlags = static_cast<uint8_t>(i % 2 ? SHAPE_FILL::gradRepeat : SHAPE_FILL::gradLinearRGB);
        f.focalPoint = static_cast<int16_t>(f.style == SHAPE_FILL::fillRadialGradient ? 51 * i - 100 : 0);
        f.color = f.colorArray[f.gradCount - 1];   // a read gradient shows its last entry
        set.AddColor(&f);
    }
    list.AddColorList(&set);
    SHAPE_FILL fancy{};
    fancy.style = 0x21;
    CColorDef fancyDef(fancy);

    SwatchReader reader;
    ASSERT_TRUE(list.WriteXKS(&reader, nullptr, 0));
    EXPECT_TRUE(fancyDef.WriteXKS(&reader, nullptr));   // writes nothing
    ASSERT_EQ(reader.sets.size(), 2u);
    ASSERT_EQ(reader.sets[0]->GetOwnCount(), 1);
    const CColorDef* solid = reader.sets[0]->OwnAt(0);
    EXPECT_EQ(solid->fill.color.all & 0x00ffffffu, 0x336699u);
    EXPECT_EQ(solid->fill.color.rgb.alpha, 0x80);
    EXPECT_EQ(solid->hue, 10);
    EXPECT_EQ(solid->lightness, 30);
    ASSERT_EQ(reader.sets[1]->GetOwnCount(), set.GetOwnCount());
    for (int i = 0; i < set.GetOwnCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(*reader.sets[1]->OwnAt(i) == *set.OwnAt(i));
    }
    EXPECT_EQ(reader.calls.front(), "startProperty");
    EXPECT_EQ(reader.calls.back(), "endProperty");
}

TEST(ColorXKS, UnchangedListsOfNewDocumentsAreLeftOut)
{
    ColorSetXKSVersionProc(&TestXKSVersion);
    CColorList list;   // never changed
    for (int v : {114, 115}) {
        gXKSVersion = v;
        SwatchReader reader;
        ASSERT_TRUE(list.WriteXKS(&reader, nullptr, 1));
        SCOPED_TRACE(v);
        EXPECT_EQ(reader.calls.empty(), v > 114);
        // Version 114 writes the empty list as one empty colour set.
        EXPECT_EQ(reader.sets.size(), v > 114 ? 0u : 1u);
    }
    ColorSetXKSVersionProc(nullptr);
}

TEST(ColorXKS, GradientEntriesStopAtFifteen)
{
    CColorDef def;
    def.ReadXKS(static_cast<wadr::CWDSpreadMethod>(0), static_cast<wadr::CWDGradientInterpolationMethod>(0), nullptr);
    for (int k = 0; k < 20; ++k)
        def.ReadGradientEntry(wadr::CKSReal(k / 20.0), wadr::CKSColor(k, 0, 0), wadr::CKSReal(1.0));
    EXPECT_EQ(def.fill.gradCount, 15);
    EXPECT_EQ(def.fill.color.rgb.red, 14);
    EXPECT_EQ(def.fill.posArray[1], 13);   // 0.05 * 255 + 0.5 = 13.25
}

} // namespace
