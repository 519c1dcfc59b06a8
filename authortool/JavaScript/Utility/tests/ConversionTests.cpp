// Colours, corners, units, points, matrices, rectangles and single
// properties between script values and the model.
#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"

namespace jstest {
namespace {

using namespace JSUtility;

class ConversionTest : public RealmTest {
protected:
    // The object a script expression gives.
    JSObject* Object(const char16_t* expression)
    {
        JS::RootedValue value(cx);
        // Gives null when the script fails or its value is no object. The root ends with this
        // function, so callers put the pointer into a rooted variable at once.
        return Evaluate(expression, &value) && value.isObject() ? &value.toObject() : nullptr;
    }
    double Number(JS::HandleObject obj, const char16_t* name)
    {
        // Starts at -1, so a property that could not be read also fails the caller's comparison.
        double d = -1;
        EXPECT_TRUE(JSGetDoubleProperty(cx, obj, CString(name), d));
        return d;
    }
};

TEST_F(ConversionTest, ColourTexts)
{
    SRGB c;
    // Alpha is the top byte, followed by red, green and blue. Full alpha is left out of the text.
    c.all = 0xFF336699;
    EXPECT_EQ(SRGBToCString(c), CString(u"#336699"));
    c.all = 0;
    EXPECT_EQ(SRGBToCString(c), CString(u"#00000000"));
    // Alpha 80 is the first byte of the value but the last pair of the text.
    c.all = 0x80000000;
    EXPECT_EQ(SRGBToCString(c), CString(u"#00000080"));
    // Half of 255 is 127.5, which is rounded up to 128, or 80 in hexadecimal.
    EXPECT_EQ(ColorRGBAToCString(1.0f, 0.5f, 0.0f), CString(u"#FF8000"));
    JS::RootedValue text(cx);
    c.all = 0xFFFF0000;
    ASSERT_TRUE(SRGBToJSVal(cx, c, &text));
    SRGB back{};
    ASSERT_TRUE(JSValToSRGB(cx, text, back));
    EXPECT_EQ(back.all, 0xFFFF0000u);
    // A failed conversion writes nothing.
    JS::RootedValue bad(cx, JS::StringValue(JS_NewStringCopyZ(cx, "#12")));
    // A recognisable value, so that any write by the failing call would show.
    back.all = 0x12345678;
    EXPECT_FALSE(JSValToSRGB(cx, bad, back));
    EXPECT_EQ(back.all, 0x12345678u);
}

TEST_F(ConversionTest, CornersByName)
{
    // Names are matched exactly, including case, and an unknown one gives -1.
    EXPECT_EQ(TransformCornerToRectCorner(CString(u"top left")), 3);
    EXPECT_EQ(TransformCornerToRectCorner(CString(u"left center")), 7);
    EXPECT_EQ(TransformCornerToRectCorner(CString(u"Top Left")), -1);
    EXPECT_EQ(RectCornerToTransformCorner(0), CString(u"bottom left"));
    // Corners run from 0 to 7; an index on either side gives an empty name.
    EXPECT_TRUE(RectCornerToTransformCorner(8).IsEmpty());
    EXPECT_TRUE(RectCornerToTransformCorner(-1).IsEmpty());
    // The round trip shows that the two directions agree and that no two corners share a name.
    for (int corner = 0; corner < 8; ++corner)
        EXPECT_EQ(TransformCornerToRectCorner(RectCornerToTransformCorner(corner)), corner);
}

TEST_F(ConversionTest, PointsMatricesAndRectangles)
{
    JS::RootedObject obj(cx, Object(u"{x: 10.04, y: -10.04}"));
    SPOINT p{};
    ASSERT_TRUE(JSObjToSPOINT(cx, obj, p));
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, -200);
    JS::RootedObject out(cx);
    // Going out, twips are divided by 20: 201 becomes 10.05.
    ASSERT_TRUE(SPOINTToJSObj(cx, SPOINT{201, -201}, &out));
    EXPECT_DOUBLE_EQ(Number(out, u"x"), 10.05);
    EXPECT_DOUBLE_EQ(Number(out, u"y"), -10.05);
    // x is kept when y fails.
    obj = Object(u"{x: 1, y: '2'}");
    p = SPOINT{0, 0};
    // Fields are stored one by one, so x is already 1 * 20 = 20 when the text in y is refused.
    EXPECT_FALSE(JSObjToSPOINT(cx, obj, p));
    EXPECT_EQ(p.x, 20);

    // Terms a to d are 16.16 fixed point: 1.5 * 65536 is 0x18000 and -0.25 * 65536 is -0x4000. The
    // offsets tx and ty are in twips instead.
    obj = Object(u"{a: 1.5, b: 0, c: -0.25, d: 2, tx: 1, ty: -1}");
    MATRIX m{};
    ASSERT_TRUE(JSObjToMATRIX(cx, obj, m));
    EXPECT_EQ(m.a, 0x18000);
    EXPECT_EQ(m.c, -0x4000);
    EXPECT_EQ(m.tx, 20);
    EXPECT_EQ(m.ty, -20);
    ASSERT_TRUE(MATRIXToJSObj(cx, MATRIX{0x18000, 0, 0, 0x10000, 30, 0}, &out));
    EXPECT_DOUBLE_EQ(Number(out, u"a"), 1.5);
    EXPECT_DOUBLE_EQ(Number(out, u"tx"), 1.5);
    // 1e10 * 65536 is far beyond 32 bits, so the call fails rather than wrapping round.
    obj = Object(u"{a: 1, b: 0, c: 0, d: 1e10, tx: 0, ty: 0}");
    EXPECT_FALSE(JSObjToMATRIX(cx, obj, m)) << "a term beyond 16.16";

    // Each side must lie within 2880 of zero, both limits included, and 2880.05 is one twip too
    // far. Left may equal right and top may equal bottom, but neither may exceed its opposite. A
    // NaN or a missing side fails as well.
    const struct {
        const char16_t* rect;
        bool ok;
    } rects[] = {
        {u"{left: 0, top: 0, right: 2880, bottom: 2880}", true},
        {u"{left: -2880, top: 2880, right: -2880, bottom: 2880}", true},
        {u"{left: 0, top: 0, right: 2880.05, bottom: 10}", false},
        {u"{left: 10, top: 0, right: 5, bottom: 5}", false},
        {u"{left: 0, top: 10, right: 5, bottom: 5}", false},
        {u"{left: -2880.05, top: 0, right: 0, bottom: 0}", false},
        {u"{left: 0, top: 0, right: 1, bottom: NaN}", false},
        {u"{left: 1, top: 2, right: 3}", false},
    };
    for (const auto& c : rects) {
        obj = Object(c.rect);
        SRECT r{};
        EXPECT_EQ(JSObjToSRECT(cx, obj, r), c.ok) << CString(c.rect).ToUtf8();
    }
    // The fields that were numbers are stored all the same.
    obj = Object(u"{left: 1, top: 2, right: 3}");
    SRECT r{};
    // Only bottom is missing, so the call fails although 1, 2 and 3 have been stored as 20, 40 and
    // 60.
    EXPECT_FALSE(JSObjToSRECT(cx, obj, r));
    EXPECT_EQ(r.xmin, 20);
    EXPECT_EQ(r.ymin, 40);
    EXPECT_EQ(r.xmax, 60);
    ASSERT_TRUE(SRECTToJSObj(cx, SRECT{20, 60, 40, 81}, &out));
    EXPECT_DOUBLE_EQ(Number(out, u"bottom"), 4.05);

    SPOINT3D p3{};
    obj = Object(u"{x: 1, y: 2, z: 3}");
    ASSERT_TRUE(JSObjToSPOINT3D(cx, obj, p3));
    EXPECT_EQ(p3.z, 60);
}

TEST_F(ConversionTest, SingleProperties)
{
    JS::RootedObject obj(cx, Object(u"{n: 2.9, m: -2.9, s: 'text', o: null, big: 1e12}"));
    int n = 0;
    // Fractions are cut towards zero, giving 2 and -2, while a text is refused instead of being
    // parsed.
    ASSERT_TRUE(JSGetIntProperty(cx, obj, CString(u"n"), n));
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(JSGetIntProperty(cx, obj, CString(u"m"), n));
    EXPECT_EQ(n, -2);
    EXPECT_FALSE(JSGetIntProperty(cx, obj, CString(u"s"), n));
    EXPECT_FALSE(JSGetIntProperty(cx, obj, CString(u"big"), n)) << "beyond an int";
    CString text;
    // A missing property is no failure here: it reads as undefined, and that is converted to text.
    ASSERT_TRUE(JSGetStringProperty(cx, obj, CString(u"absent"), text));
    EXPECT_EQ(text, CString(u"undefined"));
    // Starts as a real object, so the null found below must have been written by the call.
    JS::RootedObject inner(cx, obj);
    ASSERT_TRUE(JSGetObjectProperty(cx, obj, CString(u"o"), &inner));
    EXPECT_EQ(inner, nullptr);
    // A text is not wrapped into an object, unlike with the %O argument format.
    EXPECT_FALSE(JSGetObjectProperty(cx, obj, CString(u"s"), &inner));

    const uint8_t bytes[] = {'A', 0, 'B', 0, 'C'};
    ASSERT_TRUE(JSSetByteProperty(cx, obj, CString(u"bytes"), bytes, 5));
    std::vector<uint8_t> read;
    ASSERT_TRUE(JSGetByteProperty(cx, obj, CString(u"bytes"), read));
    // Two bytes share one character, so an odd count comes back with a zero added: five bytes are
    // read as six.
    EXPECT_EQ(read, (std::vector<uint8_t>{'A', 0, 'B', 0, 'C', 0}));
    EXPECT_FALSE(JSGetByteProperty(cx, obj, CString(u"n"), read));
    // The list held six bytes before, so the failed read has emptied it.
    EXPECT_TRUE(read.empty());

    ASSERT_TRUE(JSSetIntProperty(cx, obj, CString(u"i"), 5));
    ASSERT_TRUE(JSSetStringProperty(cx, obj, CString(u"t"), CString(u"x")));
    // A null pointer is stored as the script value null, which then reads as the text null.
    ASSERT_TRUE(JSSetObjectProperty(cx, obj, CString(u"nothing"), nullptr));
    ASSERT_TRUE(JSGetStringProperty(cx, obj, CString(u"nothing"), text));
    EXPECT_EQ(text, CString(u"null"));
}

TEST_F(ConversionTest, StringArraysAndValueNames)
{
    JS::RootedObject array(cx, StringArrayToJSObject(cx, {CString(u"a"), CString(u"b\u00E9")}));
    ASSERT_TRUE(array);
    JS::RootedValue value(cx, JS::ObjectValue(*array));
    CString joined;
    // Converting an array to text joins its elements with commas, so one comparison checks their
    // order and the accented letter.
    ASSERT_TRUE(JSValToCString(cx, value, joined));
    EXPECT_EQ(joined, CString(u"a,b\u00E9"));

    // The null entry ends the table. Index 3 points at it and is refused, and the search by name
    // stops there.
    static const char16_t* const table[] = {u"none", u"cache", u"export", nullptr};
    CString name;
    EXPECT_TRUE(StringArray_IndexToString(table, 2, name));
    EXPECT_EQ(name, CString(u"export"));
    EXPECT_FALSE(StringArray_IndexToString(table, 3, name));
    EXPECT_EQ(StringArray_StringToIndex(table, CString(u"cache")), 1);
    EXPECT_EQ(StringArray_StringToIndex(table, CString(u"Cache")), -1);
}

}  // namespace
}  // namespace jstest
