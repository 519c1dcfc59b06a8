// Stroke and fill records to script objects and back: the writers' property
// order and units, the readers' stops and tables, the colour a script
// changed, and gradients kept within their fifteen entries.
#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/JSObjStrokeFill.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"

namespace jstest {
namespace {

using JSUtility::FillToJSObj;
using JSUtility::JSObjToFill;
using JSUtility::JSObjToLineStyle;
using JSUtility::LineStyleToJSObj;

// Stroke and fill records are turned into script objects and read back here, and the outcome is
// checked from both sides. Writer tests build a record in C++ and compare the object's JSON text,
// so property order counts as well as values. Reader tests evaluate an object literal, seed a
// record with values the reader would not produce by itself, and then see which fields changed and
// where reading stopped. The last test joins the two directions. Line, Object and Json supply the
// record, the object and its text, and all three work in the realm the base class sets up.
class StrokeFillTest : public RealmTest {
protected:
    // The object as JSON, in its property order.
    CString Json(JS::HandleObject obj)
    {
        // The object is handed to script as the global "o", replacing the one from an earlier
        // call. If the assignment or JSON.stringify fails, the returned text stays empty and the
        // caller's comparison fails.
        JS::RootedValue v(cx, JS::ObjectValue(*obj));
        EXPECT_TRUE(JS_SetProperty(cx, *window, "o", v));
        JS::RootedValue out(cx);
        CString text;
        if (Evaluate(u"JSON.stringify(o)", &out))
            JSUtility::JSValToCString(cx, out, text);
        return text;
    }
    JSObject* Object(const std::u16string& expression)
    {
        // The parentheses make "{...}" parse as an object literal instead of a block. The result
        // is an unrooted pointer, so a caller must put it into a RootedObject before anything else
        // can allocate. It is null when the script fails or yields a primitive, which is why
        // callers assert on it.
        JS::RootedValue value(cx);
        return Evaluate(u"(" + expression + u")", &value) && value.isObject() ? &value.toObject() : nullptr;
    }
    static SHAPE_LINE Line()
    {
        // The other fields keep what ShapeEmptyLine gives them, and the tests lean on those
        // defaults: join 1 ("round") and miter limit 0x300 are what an object leaves behind when
        // it names neither.
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.fill.color.all = 0xFFFF0000u;
        MatrixIdentity(&line.fill.matrix);
        return line;
    }
};

TEST_F(StrokeFillTest, StrokeWriterUnitsAndOrder)
{
    SHAPE_LINE line = Line();
    line.style = SHAPE_LINE::lineDashed;
    // Dashes are written in whole pixels of 20 twips with the fraction dropped: 125 / 20 = 6.25
    // and 130 / 20 = 6.5 both give 6. Thickness keeps its fraction, 3 / 20 = 0.15. The miter limit
    // has 8 fraction bits: 0x380 is 896, and 896 / 256 = 3.5.
    line.param1 = 125;
    line.param2 = 130;
    line.thickness = 3;
    line.miterLimit = 0x380;
    JS::RootedObject obj(cx);
    ASSERT_TRUE(LineStyleToJSObj(cx, line, 0, &obj));
    EXPECT_EQ(Json(obj), CString(u"{\"dash1\":6,\"dash2\":6,\"thickness\":0.15,\"color\":\"#FF0000\","
                                 u"\"originalcolor\":\"#FF0000\",\"breakAtCorners\":false,\"strokeHinting\":false,"
                                 u"\"scaleType\":\"normal\",\"joinType\":\"round\",\"capType\":\"round\","
                                 u"\"miterLimit\":3.5,\"shapeFill\":{\"color\":\"#FF0000\",\"style\":\"solid\","
                                 u"\"matrix\":{\"a\":1,\"b\":0,\"c\":0,\"d\":1,\"tx\":0,\"ty\":0}},\"style\":\"dashed\"}"));
    // The no-stroke form, and a value outside a table: no "style".
    ASSERT_TRUE(LineStyleToJSObj(cx, line, 1, &obj));
    // The flag outranks the record: the line is still dashed, yet no other property is written.
    EXPECT_EQ(Json(obj), CString(u"{\"style\":\"noStroke\"}"));
    // Join values 0 to 2 have names and 3 has none. The writer stops there but still returns true,
    // leaving a partial object.
    line.joinType = 3;
    ASSERT_TRUE(LineStyleToJSObj(cx, line, 0, &obj));
    const CString ended = Json(obj);
    EXPECT_EQ(ended.Find(u"joinType"), -1);
    // The search would also hit the "style" inside shapeFill, so -1 shows that neither the fill
    // nor the closing "style" was written. "scaleType" comes before "joinType" and therefore
    // survives.
    EXPECT_EQ(ended.Find(u"style"), -1);
    EXPECT_NE(ended.Find(u"scaleType"), -1);
    // A ragged stroke's names; an unknown kind writes nothing.
    line = Line();
    line.style = SHAPE_LINE::lineRagged;
    line.param1 = 2;
    line.param2 = 3;
    line.param3 = 0;
    ASSERT_TRUE(LineStyleToJSObj(cx, line, 0, &obj));
    // A position of 0 means the JSON begins with this text, so the pattern properties come ahead
    // of the thickness and colour.
    EXPECT_EQ(Json(obj).Find(u"{\"pattern\":\"random\",\"waveHeight\":\"wild\",\"waveLength\":\"very short\","), 0);
    line.style = 9;
    ASSERT_TRUE(LineStyleToJSObj(cx, line, 0, &obj));
    EXPECT_EQ(Json(obj), CString(u"{}"));
}

TEST_F(StrokeFillTest, StrokeReaderStopsAndTables)
{
    // Each row gives an object and the fields expected after reading it. An expected 99, 7 or 8 is
    // the seeded value, meaning the reader never reached or never accepted that property. For the
    // first row, 6.9 drops to 6 pixels, or 120 twips, and 3.5 * 256 = 0x380. In the last row, 5000
    // * 20 = 100000 does not fit in 16 bits, and as the colour is read after the thickness it
    // stays red.
    struct Case {
        const char16_t* object;
        int style, thickness, p1, p2, miter, join;
        uint32_t colour;
    } cases[] = {
        // Dash lengths in whole pixels; 0.15 px is 3 twips; 3.5 is 0x380.
        {u"{style:'dashed', thickness:0.15, color:'#00FF00', breakAtCorners:false, dash1:6.9, dash2:3,"
         u" strokeHinting:false, miterLimit:3.5}",
         1, 3, 120, 60, 0x380, 1, 0xFF00FF00u},
        // A thickness that is text stops after the kind became solid.
        {u"{style:'dashed', thickness:'2'}", 0, 99, 7, 8, 0x300, 1, 0xFFFF0000u},
        // An unknown pattern name leaves P1 and the reading goes on.
        {u"{style:'ragged', thickness:1, color:'#0000FF', breakAtCorners:true, pattern:'zigzag', waveHeight:'wild',"
         u" strokeHinting:true, joinType:'bevel', miterLimit:2}",
         3, 20, 7, 3, 0x200, 2, 0xFF0000FFu},
        // A width beyond the 16-bit field stops the reading.
        {u"{style:'solid', thickness:5000, color:'#0000FF'}", 0, 99, 7, 8, 0x300, 1, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        JS::RootedObject obj(cx, Object(c.object));
        ASSERT_TRUE(obj);
        SHAPE_LINE line = Line();
        // These seeds differ from the values the rows' objects would set, so a skipped property
        // can be told from one that was read.
        line.thickness = 99;
        line.param1 = 7;
        line.param2 = 8;
        // The highlight has no property in these objects; it must come back as 0 in every row,
        // including those where reading stops early.
        line.highlight = 3;
        // Neither 0 nor 1, so the check below proves that the reader writes the flag even for an
        // ordinary stroke.
        signed char none = 5;
        JSObjToLineStyle(cx, obj, line, &none);
        EXPECT_EQ(none, 0);
        EXPECT_EQ(line.style, c.style) << CString(c.object).ToUtf8();
        EXPECT_EQ(line.thickness, c.thickness) << CString(c.object).ToUtf8();
        EXPECT_EQ(line.param1, c.p1) << CString(c.object).ToUtf8();
        EXPECT_EQ(line.param2, c.p2) << CString(c.object).ToUtf8();
        EXPECT_EQ(line.miterLimit, c.miter) << CString(c.object).ToUtf8();
        EXPECT_EQ(line.joinType, c.join) << CString(c.object).ToUtf8();
        EXPECT_EQ(line.fill.color.all, c.colour) << CString(c.object).ToUtf8();
        EXPECT_EQ(line.highlight, 0);
    }
    // {style: "noStroke"}: the flag only.
    JS::RootedObject obj(cx, Object(u"{style:'noStroke', thickness:9}"));
    SHAPE_LINE line = Line();
    line.thickness = 40;
    signed char none = 0;
    JSObjToLineStyle(cx, obj, line, &none);
    EXPECT_EQ(none, 1);
    // The object's thickness of 9 would have given 180 twips; the untouched 40 shows that nothing
    // after the style is read.
    EXPECT_EQ(line.thickness, 40);
}

// A written stroke carries its colour three times: "color", "originalcolor" and shapeFill's own
// "color". The reader compares the first two. If they differ, the script changed "color" and that
// value is used; if they are equal, the colour in shapeFill decides.
TEST_F(StrokeFillTest, TheColourTheScriptChangedWins)
{
    SHAPE_LINE line = Line();
    JS::RootedObject written(cx);
    ASSERT_TRUE(LineStyleToJSObj(cx, line, 0, &written));
    JS::RootedValue v(cx, JS::ObjectValue(*written));
    // The script edits the very object that the reader is given afterwards, not a copy.
    ASSERT_TRUE(JS_SetProperty(cx, *window, "s", v));
    JS::RootedValue ignored(cx);
    // A new "color" beside an untouched shapeFill.
    ASSERT_TRUE(Evaluate(u"s.color = '#123456'", &ignored));
    SHAPE_LINE back = Line();
    // The flag pointer may be null when the caller has no use for it.
    JSObjToLineStyle(cx, written, back, nullptr);
    EXPECT_EQ(back.fill.color.all, 0xFF123456u);
    // A new colour inside shapeFill.
    ASSERT_TRUE(Evaluate(u"s.color = s.originalcolor", &ignored));
    // With "color" put back to "originalcolor" the outer colour counts as untouched, so the change
    // inside shapeFill takes effect.
    ASSERT_TRUE(Evaluate(u"s.shapeFill.color = '#654321'", &ignored));
    // A fresh record, so that the #123456 of the first reading cannot linger and hide a colour
    // that was not read.
    back = Line();
    JSObjToLineStyle(cx, written, back, nullptr);
    EXPECT_EQ(back.fill.color.all, 0xFF654321u);
}

TEST_F(StrokeFillTest, FillWriterForms)
{
    SHAPE_FILL fill{};
    fill.color.all = 0xFF336699u;
    MatrixIdentity(&fill.matrix);
    JS::RootedObject obj(cx);
    ASSERT_TRUE(FillToJSObj(cx, fill, 0, &obj));
    EXPECT_EQ(Json(obj), CString(u"{\"color\":\"#336699\",\"style\":\"solid\",\"matrix\":{\"a\":1,\"b\":0,\"c\":0,\"d\":1,"
                                 u"\"tx\":0,\"ty\":0}}"));
    // Gradient properties follow the matrix and are written for gradient styles only, as the solid
    // case above shows by ending at the matrix.
    fill.style = SHAPE_FILL::fillRadialGradient;
    fill.gradCount = 2;
    fill.posArray[0] = 0;
    fill.posArray[1] = 255;
    fill.colorArray[0].all = 0xFFFF0000u;
    // Records hold alpha in the top byte, while the text puts it last and leaves it out when
    // opaque: 0x800000FF becomes "#0000FF80" and 0xFFFF0000 becomes "#FF0000".
    fill.colorArray[1].all = 0x800000FFu;
    fill.gradFlags = SHAPE_FILL::gradReflect | SHAPE_FILL::gradLinearRGB;
    fill.focalPoint = -40;
    ASSERT_TRUE(FillToJSObj(cx, fill, 0, &obj));
    EXPECT_EQ(Json(obj), CString(u"{\"color\":\"#336699\",\"style\":\"radialGradient\",\"matrix\":{\"a\":1,\"b\":0,"
                                 u"\"c\":0,\"d\":1,\"tx\":0,\"ty\":0},\"posArray\":[0,255],"
                                 u"\"colorArray\":[\"#FF0000\",\"#0000FF80\"],\"overflow\":\"Reflect\","
                                 u"\"linearRGB\":true,\"focalPoint\":-40}"));
    // A stored count beyond the record is never read past.
    fill.gradCount = 200;
    // A count above fifteen is no error for the writer: it returns true and leaves the gradient
    // arrays out.
    ASSERT_TRUE(FillToJSObj(cx, fill, 0, &obj));
    EXPECT_EQ(Json(obj).Find(u"posArray"), -1);
    // A kind of no name: an empty style with colour and matrix.
    fill.style = 0x13;
    ASSERT_TRUE(FillToJSObj(cx, fill, 0, &obj));
    EXPECT_EQ(Json(obj).Find(u"{\"color\":\"#336699\",\"style\":\"\",\"matrix\":"), 0);
    // The flag is looked at before the style, so even a style without a name gives the plain
    // no-fill form.
    ASSERT_TRUE(FillToJSObj(cx, fill, 1, &obj));
    EXPECT_EQ(Json(obj), CString(u"{\"style\":\"noFill\"}"));
}

TEST_F(StrokeFillTest, FillReaderGradientsAndBitmaps)
{
    // Expected fields after reading one object; a count of 5, flags 0x77, focal point 77 and
    // position 9 are the seeds. The first row shows "REFLECT" matched without regard to case and
    // 300 held to 255. In the second, the count is already 2 when the fractional position stops
    // the reading, so position 1 and all that follows keep their seeds. A refused pair of arrays
    // leaves even the count alone.
    struct Case {
        const char16_t* object;
        int style, count, flags, focal;
        uint8_t pos1;
        uint32_t colour;
    } cases[] = {
        {u"{style:'radialGradient', color:'#FF0000', posArray:[0, 200], colorArray:['#FF0000','#00FF00'],"
         u" overflow:'REFLECT', linearRGB:true, focalPoint:300}",
         0x12, 2, SHAPE_FILL::gradReflect | SHAPE_FILL::gradLinearRGB, 255, 200, 0xFFFF0000u},
        // Positions [0, 127.5] stop at the second entry: no flags read.
        {u"{style:'linearGradient', color:'#FF0000', posArray:[0, 127.5], colorArray:['#FF0000','#00FF00'],"
         u" overflow:'repeat'}",
         0x10, 2, 0x77, 77, 9, 0xFFFF0000u},
        // Sixteen entries are refused after colour and matrix.
        {u"{style:'radialGradient', color:'#00FF00', posArray:Array(16).fill(1), colorArray:Array(16).fill('#000000')}",
         0x12, 5, 0x77, 77, 9, 0xFF00FF00u},
        // Unequal lengths too.
        {u"{style:'radialGradient', color:'#00FF00', posArray:[1], colorArray:['#000000', '#000000']}", 0x12, 5, 0x77,
         77, 9, 0xFF00FF00u},
        // A bitmap path that names no item: opaque black, identity.
        {u"{style:'bitmap', bitmapPath:'nowhere/none.png', matrix:{a:2,b:0,c:0,d:2,tx:1,ty:1}}", 0, 5, 0x77, 77, 9,
         0xFF000000u},
    };
    for (const Case& c : cases) {
        JS::RootedObject obj(cx, Object(c.object));
        ASSERT_TRUE(obj);
        SHAPE_FILL fill{};
        fill.gradCount = 5;
        fill.gradFlags = 0x77;
        fill.focalPoint = 77;
        fill.posArray[1] = 9;
        // No row expects these fives back: an object without a matrix yields identity, and so does
        // the bitmap that was not found, although its object does carry a matrix.
        fill.matrix = MATRIX{5, 5, 5, 5, 5, 5};
        signed char none = 3;
        JSObjToFill(cx, obj, fill, &none);
        EXPECT_EQ(none, 0);
        EXPECT_EQ(fill.style, c.style) << CString(c.object).ToUtf8();
        EXPECT_EQ(fill.gradCount, c.count) << CString(c.object).ToUtf8();
        EXPECT_EQ(fill.gradFlags, c.flags) << CString(c.object).ToUtf8();
        EXPECT_EQ(fill.focalPoint, c.focal) << CString(c.object).ToUtf8();
        EXPECT_EQ(fill.posArray[1], c.pos1) << CString(c.object).ToUtf8();
        EXPECT_EQ(fill.color.all, c.colour) << CString(c.object).ToUtf8();
        EXPECT_TRUE(MatrixIsIdentity(&fill.matrix)) << CString(c.object).ToUtf8();
    }
    JS::RootedObject obj(cx, Object(u"{style:'noFill', color:'#FFFFFF'}"));
    SHAPE_FILL fill{};
    signed char none = 0;
    JSObjToFill(cx, obj, fill, &none);
    EXPECT_EQ(none, 1);
    // The white given in the object is ignored, because "noFill" ends the reading once the flag is
    // set.
    EXPECT_EQ(fill.color.all, 0u);
}

// The record uses values that survive the change of units. A thickness of 60 twips is exactly 3
// pixels, and the six hatch parameters are indexes with names, so nothing is lost to rounding or
// stopped at a table.
TEST_F(StrokeFillTest, WhatAWriterMakesReadsBackToTheSameRecord)
{
    SHAPE_LINE line = Line();
    line.style = SHAPE_LINE::lineHatched;
    line.param1 = 2;
    line.param2 = 1;
    line.param3 = 3;
    line.param4 = 2;
    line.param5 = 1;
    line.param6 = 3;
    line.thickness = 60;
    line.strokeHinting = 1;
    line.scaleType = 2;
    line.capType = 2;
    line.joinType = 0;
    line.lineFlags = SHAPE_LINE::breakAtCorners;
    line.fill.style = SHAPE_FILL::fillLinearGradient;
    line.fill.gradCount = 3;
    for (int i = 0; i < 3; ++i) {
        line.fill.posArray[i] = static_cast<uint8_t>(i * 100);
        // Each entry lights a different channel, 0xFF000040, 0xFF004000 and 0xFF400000, so swapped
        // channels or swapped entries would show. The positions 0, 100 and 200 fit their byte.
        line.fill.colorArray[i].all = 0xFF000000u | (0x40u << (8 * i));
    }
    line.fill.gradFlags = SHAPE_FILL::gradRepeat;
    line.fill.matrix = MATRIX{0x8000, 0, 0, 0x8000, 200, -400};
    JS::RootedObject obj(cx);
    ASSERT_TRUE(LineStyleToJSObj(cx, line, 0, &obj));
    // Reading starts from the default stroke and not from a copy, so any field that differs from
    // the default has to come out of the object.
    SHAPE_LINE back = Line();
    JSObjToLineStyle(cx, obj, back, nullptr);
    EXPECT_TRUE(ShapeLineEqual(&line, &back));
    // A few gradient and matrix fields are checked by themselves, so they do not depend on what
    // ShapeLineEqual compares.
    EXPECT_EQ(back.fill.gradCount, 3);
    EXPECT_EQ(back.fill.colorArray[2].all, line.fill.colorArray[2].all);
    EXPECT_EQ(back.fill.matrix.ty, -400);
}

}  // namespace
}  // namespace jstest
