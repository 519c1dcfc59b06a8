// Colour definitions as model objects (visitors and casts) and the colour
// definition of the colour controls with its toolkit colour conversions.
#include "ColorManagement/TarvelColorDef.h"

#include "ColorManagement/ColorList.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ksadocmodel::IAcceptVisitor;
using nubraui::drawbot::ColorRGBA;

// Records the operations reached, each falling back as by default.
class TarvelPathVisitor : public ksadocmodel::IVisitor {
public:
    // The name is recorded before the base call, because the base operation leads on to the next
    // override. Recording afterwards would list the path from the default back to the class.
    void VisitCObject(CObject* o) override { path.push_back("CObject"); IVisitor::VisitCObject(o); }
    void VisitCColorDef(CColorDef* o) override
    {
        path.push_back("CColorDef");
        colourDef = o;
        IVisitor::VisitCColorDef(o);
    }
    void VisitTarvelColorDef(TarvelColorDef* o) override
    {
        path.push_back("TarvelColorDef");
        tarvel = o;
        IVisitor::VisitTarvelColorDef(o);
    }
    // The end of the chain: nothing is called from here, and the object kept lets a test check
    // that the fallbacks passed on the same interface pointer.
    void VisitDefault(IAcceptVisitor* o) override { path.push_back("Default"); last = o; }

    std::vector<std::string> path;
    CColorDef* colourDef = nullptr;
    TarvelColorDef* tarvel = nullptr;
    IAcceptVisitor* last = nullptr;
};

// The const chain is a separate set of operations, so it needs its own recorder to show that it
// falls back in the same order.
class TarvelConstPathVisitor : public ksadocmodel::IConstVisitor {
public:
    void VisitCObject(const CObject* o) override { path.push_back("CObject"); IConstVisitor::VisitCObject(o); }
    void VisitCColorDef(const CColorDef* o) override
    {
        path.push_back("CColorDef");
        IConstVisitor::VisitCColorDef(o);
    }
    void VisitTarvelColorDef(const TarvelColorDef* o) override
    {
        path.push_back("TarvelColorDef");
        IConstVisitor::VisitTarvelColorDef(o);
    }
    void VisitDefault(const IAcceptVisitor* o) override { path.push_back("Default"); last = o; }

    std::vector<std::string> path;
    const IAcceptVisitor* last = nullptr;
};

TEST(ColorDefVisitor, AcceptReachesTheOwnClassThenFallsBackToTheDefault)
{
    CColorDef plain;
    TarvelColorDef tarvel(ColorRGBA{1.0f, 0.0f, 0.0f, 1.0f}, false);
    struct Case {
        const char* name;
        CObject* object;
        std::vector<std::string> path;
    };
    // Both paths share the tail from CColorDef on; the derived class only adds its own step in
    // front.
    const Case cases[] = {
        {"CColorDef", &plain, {"CColorDef", "CObject", "Default"}},
        {"TarvelColorDef", &tarvel, {"TarvelColorDef", "CColorDef", "CObject", "Default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reached through the class library's object, as lists hand them out.
        IAcceptVisitor* accept = ksadocmodel::AsAcceptVisitor(c.object);
        ASSERT_NE(accept, nullptr);

        TarvelPathVisitor v;
        accept->Accept(v);
        EXPECT_EQ(v.path, c.path);
        // colourDef is set in both cases, since the derived object also passes through
        // VisitCColorDef. Both sides are compared as CObject pointers because the table holds that
        // type.
        EXPECT_EQ(static_cast<CObject*>(v.colourDef), c.object);
        EXPECT_EQ(v.last, accept);

        TarvelConstPathVisitor cv;
        static_cast<const IAcceptVisitor*>(accept)->Accept(cv);
        EXPECT_EQ(cv.path, c.path);
        EXPECT_EQ(cv.last, accept);
    }
    // The table only knows CObject pointers, so the pointer handed to VisitTarvelColorDef is
    // checked on the concrete object here.
    TarvelPathVisitor v;
    tarvel.Accept(v);
    EXPECT_EQ(v.tarvel, &tarvel);
}

TEST(ColorDefVisitor, CastsAnswerTheClassAndItsBasesOnly)
{
    CColorDef plain;
    TarvelColorDef tarvel(ColorRGBA{0.0f, 0.0f, 1.0f, 1.0f}, false);
    struct Case {
        const char* name;
        CColorDef* object;
        TarvelColorDef* asTarvel;
    };
    const Case cases[] = {{"CColorDef", &plain, nullptr}, {"TarvelColorDef", &tarvel, &tarvel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IAcceptVisitor* accept = ksadocmodel::AsAcceptVisitor(static_cast<CObject*>(c.object));
        ASSERT_NE(accept, nullptr);
        // A cast gives the same object seen as the asked class, or null when it is not one: the
        // plain definition answers null for TarvelColorDef, the derived one answers for both.
        EXPECT_EQ(accept->GetCColorDefPtr(), c.object);
        EXPECT_EQ(accept->GetTarvelColorDefPtr(), c.asTarvel);
        EXPECT_EQ(accept->GetCObjectPtr(), static_cast<CObject*>(c.object));
        // Two classes that neither object derives from, so both casts must give null.
        EXPECT_EQ(accept->GetCPicShapePtr(), nullptr);
        EXPECT_EQ(accept->GetCKestoObjectPtr(), nullptr);
        const IAcceptVisitor* constAccept = accept;
        EXPECT_EQ(constAccept->GetCColorDefPtr(), c.object);
        EXPECT_EQ(constAccept->GetTarvelColorDefPtr(), c.asTarvel);
    }
}

TEST(TarvelColorDef, FromToolkitColour)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        ColorRGBA c;
        bool withAlpha;
        uint32_t argb;
    };
    // The constructor multiplies by 255 and rounds: 0.5 gives 127.5 and so 0x80, 0.25 gives 63.75
    // and so 0x40, 0.998 gives 254.49 and so 0xfe. Of the odd inputs, NaN becomes 0 and an alpha
    // of 7 becomes 0xff. Without alpha the byte is 0xff whatever the component says.
    const Case cases[] = {
        {"opaque without alpha", {1.0f, 0.5f, 0.0f, 0.25f}, false, 0xffff8000},
        {"alpha taken", {1.0f, 0.5f, 0.0f, 0.25f}, true, 0x40ff8000},
        {"nearest, halves up", {0.2f, 0.6f, 0.999f, 0.998f}, true, 0xfe3399ff},
        {"just below a half stays down", {0.0019f, 0.0f, 0.0f, 0.0f}, true, 0x00000000},
        {"zero alpha", {0.0f, 0.0f, 0.0f, 0.0f}, true, 0x00000000},
        // Components beyond the range count as the nearer end instead of
        // wrapping round the byte (1.01 would otherwise give 2).
        {"outside the range", {1.01f, -0.25f, nan, 7.0f}, true, 0xffff0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarvelColorDef def(c.c, c.withAlpha);
        EXPECT_EQ(def.fill.color.all, c.argb);
        EXPECT_EQ(def.fill.style, SHAPE_FILL::fillSolid);
        // The constructor does not derive hue, saturation and lightness from the colour; they stay
        // zero even for the orange cases.
        EXPECT_EQ(def.GetHSL().hue, 0);
        EXPECT_EQ(def.GetHSL().saturation, 0);
        EXPECT_EQ(def.GetHSL().lightness, 0);
        EXPECT_EQ(def.GetMatrix().a, fixed1);
        EXPECT_EQ(def.GetMatrix().d, fixed1);
    }
}

TEST(TarvelColorDef, AlphaReadAndSet)
{
    TarvelColorDef opaque(ColorRGBA{1.0f, 0.5f, 0.0f, 0.25f}, false);
    EXPECT_EQ(opaque.Alpha(), 1.0f);
    TarvelColorDef translucent(ColorRGBA{1.0f, 0.5f, 0.0f, 0.25f}, true);
    // Alpha reads the stored byte, so 0.25 comes back as 64/255, about 0.251, and not as the
    // number put in.
    EXPECT_EQ(translucent.Alpha(), static_cast<float>(64 / 255.0));

    struct Case {
        float a;
        uint8_t stored;
    };
    // SetAlpha cuts off where the constructor rounds: 0.5 gives 127.5 and stores 127, 0.999 gives
    // 254.745 and stores 254. Values outside 0 to 1 store the nearer end.
    const Case cases[] = {{0.5f, 127}, {1.0f, 255}, {0.999f, 254}, {0.0f, 0}, {-1.0f, 0}, {3.0f, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        TarvelColorDef def(ColorRGBA{0.0f, 0.0f, 1.0f, 1.0f}, true);
        // Set by hand, as the constructor leaves them zero; otherwise the checks below could not
        // tell untouched values from cleared ones.
        def.hue = 160;
        def.saturation = 240;
        def.lightness = 120;
        def.SetAlpha(c.a);
        EXPECT_EQ(def.fill.color.rgb.alpha, c.stored);
        EXPECT_EQ(def.fill.color.all & 0xffffffu, 0x0000ffu);
        EXPECT_EQ(def.hue, 160);
        EXPECT_EQ(def.saturation, 240);
        EXPECT_EQ(def.lightness, 120);
    }
}

TEST(TarvelColorDef, ToolkitColourOfTheRepresentativeColour)
{
    // One 255th as a float. The products may differ from the exact quotient in the last bits,
    // which EXPECT_FLOAT_EQ allows for.
    constexpr float unit = 0.003921569f;
    TarvelColorDef solid(ColorRGBA{1.0f, 0.5f, 0.0f, 0.25f}, true);
    SHAPE_FILL g{};
    g.style = SHAPE_FILL::fillLinearGradient;
    // The fill's own colour is opaque black, unlike either entry, so a conversion that took it
    // instead of colorArray[0] would show.
    g.color.all = 0xff000000;
    g.gradCount = 2;
    g.colorArray[0].all = 0x80336699;
    g.colorArray[1].all = 0xffffffff;
    CColorDef gradient(g);
    struct Case {
        const char* name;
        const CColorDef* def;
        ColorRGBA expected;
    };
    const Case cases[] = {
        {"solid", &solid, {255 * unit, 128 * unit, 0.0f, 64 * unit}},
        {"gradient: its first entry", &gradient, {0x33 * unit, 0x66 * unit, 0x99 * unit, 0x80 * unit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColorRGBA out = TarvelColorDef::ToColorRGBA(*c.def);
        EXPECT_FLOAT_EQ(out.red, c.expected.red);
        EXPECT_FLOAT_EQ(out.green, c.expected.green);
        EXPECT_FLOAT_EQ(out.blue, c.expected.blue);
        EXPECT_FLOAT_EQ(out.alpha, c.expected.alpha);
    }
    const ColorRGBA own = solid.ToColorRGBA();
    EXPECT_FLOAT_EQ(own.red, 1.0f);
    EXPECT_FLOAT_EQ(own.alpha, 64 * unit);
}

TEST(TarvelColorDef, StoredInAListItReadsBackAsAColourDefinition)
{
    CColorList list;
    // The list takes over the new object, so the test does not delete it.
    ASSERT_TRUE(list.AddColor(new TarvelColorDef(ColorRGBA{0.0f, 1.0f, 0.0f, 0.5f}, true)));
    CMemFile file;
    {
        // The storing archive is closed and gone before the file is rewound, so that everything it
        // buffered is in the file when loading starts.
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CColorList back;
    {
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
    }
    ASSERT_EQ(back.GetCount(), 1);
    CColorDef* def = back.FindColorAt(0);
    // Alpha 0.5 was rounded to 128, hence the 0x80 in front of the green.
    EXPECT_EQ(def->fill.color.all, 0x8000ff00u);
    // The colour survives the round trip but the derived class does not: what is read back is a
    // plain CColorDef, so code that reloads a list cannot count on the cast.
    EXPECT_EQ(ksadocmodel::AsAcceptVisitor(static_cast<CObject*>(def))->GetTarvelColorDefPtr(), nullptr);
}

} // namespace
