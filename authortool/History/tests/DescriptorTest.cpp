/*
 * Checks how a descriptor turns an edit type and its arguments into a replay script, a user text
 * and a list of script arguments, and how such text is read back. Most tests pick a table row by
 * number, fill it and compare exact strings, so changing that row's template or name breaks them
 * as well. Lengths go in as twentieths and come out divided: 30 becomes 1.5.
 */
#include "History/TransactionDescriptor.h"

#include <gtest/gtest.h>

namespace {

// Uses the list form of SetArguments, so an argument of whatever kind, already wrapped as a
// DescriptorArg, passes through one helper.
CString Script(EDIT_TYPE type, const DescriptorArg& arg)
{
    TransactionDescriptor d(type);
    d.SetArgumentList(1, &arg, 1);
    return d.GetJavascript();
}

} // namespace

TEST(Descriptor, DefaultIsTypeZeroNamedUnknown)
{
    const TransactionDescriptor d;
    EXPECT_EQ(d.GetEditType(), 0);
    EXPECT_EQ(d.GetUndoString(), CString(u"???"));
    EXPECT_EQ(d.GetRedrawState(), 2);
}

TEST(Descriptor, SettingAnUnknownTypeChangesNothing)
{
    TransactionDescriptor d(31);
    d.SetArguments(3, 1, 2, 3);
    const TransactionDescriptor before = d;
    // The table's types run from 0 to 388, so 389 lies just past the last one and -2 lies below
    // the first.
    d.SetType(389);
    EXPECT_EQ(d, before);
    // Type and script are compared separately too, so the test does not rest on operator== alone.
    EXPECT_EQ(d.GetEditType(), 31);
    EXPECT_EQ(d.GetJavascript(), before.GetJavascript());
    d.SetType(-2);
    EXPECT_EQ(d, before);
}

TEST(Descriptor, PlaceholdersBackToBackAreSeparated)
{
    TransactionDescriptor d(31);
    d.SetArguments(3, 1, 2, 3);
    // The commas come from the filling code and not from the template.
    EXPECT_EQ(d.GetJavascript(), CString(u"ks.getDocumentDOM().smoothSelectionFromMenu(1, 2, 3);"));
    EXPECT_EQ(d.GetUserArgs(), CString(u"1, 2, 3"));
    EXPECT_EQ(d.GetScriptArgs(), CString(u"1, 2, 3"));
}

TEST(Descriptor, OptionalPlaceholderWithoutArgumentLeavesNoTrace)
{
    // moveToFolder(%S%*S%*B) with one argument.
    TransactionDescriptor d(241);
    d.SetArguments(1, "a");
    // Both starred placeholders lack an argument and vanish together with their separators. The
    // remaining text is quoted in the script and bare in the user text.
    EXPECT_EQ(d.GetJavascript(), CString(u"ks.getDocumentDOM().library.moveToFolder('a');"));
    EXPECT_EQ(d.GetUserArgs(), CString(u"a"));
}

TEST(Descriptor, EmptyFirstUserTextGetsNoSeparator)
{
    // setLayerProperty(%S%B%*S)
    TransactionDescriptor d(135);
    d.SetArguments(2, "", true);
    // An empty string still counts as an argument. The script shows it as a pair of quotes
    // followed by a comma, but the user text is still empty when `true` arrives, so no separator
    // is put in front.
    EXPECT_EQ(d.GetUserArgs(), CString(u"true"));
    EXPECT_EQ(d.GetScriptArgs(), CString(u"'', true"));
    EXPECT_EQ(d.GetJavascript(), CString(u"ks.getDocumentDOM().getTimeline().setLayerProperty('', true);"));
}

TEST(Descriptor, StringsAreEscapedForScriptLiterals)
{
    struct Case {
        const char16_t* in;
        const char16_t* literal;
    };
    const Case cases[] = {
        {u"it's", u"'it\\'s'"},
        {u"\n", u"'\\n'"},
        {u"a\r\nb", u"'a\\r\\nb'"},
        {u"say \"hi\"", u"'say \\\"hi\\\"'"},
        {u"c:\\dir", u"'c:\\\\dir'"},
        {u"x\u2028y\u2029z", u"'x\\u2028y\\u2029z'"},
        {u"\x01\x1f\x7f", u"'\\u0001\\u001F\\u007F'"},
        {u"\ttab", u"'\\ttab'"},
        {u"\xd800!", u"'\\uD800!'"},
        {u"\U0001F600", u"'\U0001F600'"},
        {u"", u"''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.in).ToUtf8());
        EXPECT_EQ(Script(7, CString(c.in)), CString(u"ks.runCommand(") + c.literal + u");");
        // The user text keeps the string as it is, and reading the script
        // back gives it again.
        TransactionDescriptor d(7);
        d.SetArguments(1, CString(c.in));
        EXPECT_EQ(d.GetUserArgs(), CString(c.in));
        // The starting value differs from every case, so a call that returns 1 without writing the
        // string fails, even for the empty one.
        CString back(u"unread");
        EXPECT_EQ(d.GetArguments(1, &back), 1);
        EXPECT_EQ(back, CString(c.in));
    }
}

TEST(Descriptor, ColoursAndCoordinates)
{
    // Alpha sits in the top byte of the number. 0xFF is left out of the text, while 0x80 and 0x7F
    // follow the colour as two more digits, in upper case although the colour digits are lower
    // case.
    EXPECT_EQ(Script(95, 0xFF1A2B3Du), CString(u"ks.getDocumentDOM().setStrokeColor('#1a2b3d');"));
    EXPECT_EQ(Script(95, 0x801A2B3Du), CString(u"ks.getDocumentDOM().setStrokeColor('#1a2b3d80');"));
    EXPECT_EQ(Script(95, 0x7F1A2B3Du), CString(u"ks.getDocumentDOM().setStrokeColor('#1a2b3d7F');"));
    // A colour handed in as it stands in memory reads the same, its bytes
    // named red, green, blue, alpha.
    SRGB colour;
    colour.rgb.red = 0x1A;
    colour.rgb.green = 0x2B;
    colour.rgb.blue = 0x3D;
    colour.rgb.alpha = 0x80;
    EXPECT_EQ(Script(95, colour), CString(u"ks.getDocumentDOM().setStrokeColor('#1a2b3d80');"));
    EXPECT_EQ(Script(76, 30), CString(u"ks.getDocumentDOM().setElementTextAttr('size', 1.5);"));
    EXPECT_EQ(Script(76, 40), CString(u"ks.getDocumentDOM().setElementTextAttr('size', 2);"));
    // Twentieths again: 25 / 20 is 1.25, -30 / 20 is -1.5, and a single unit gives 0.05.
    EXPECT_EQ(TransactionDescriptor(184).GetStringForSCOORD(25), CString(u"1.25"));
    EXPECT_EQ(TransactionDescriptor(76).GetStringForSCOORD(-30), CString(u"-1.5"));
    EXPECT_EQ(TransactionDescriptor(189).GetStringForSCOORD(1), CString(u"0.05"));

    TransactionDescriptor point(190);
    point.SetArguments(1, SPOINT{30, -40});
    EXPECT_EQ(point.GetJavascript(), CString(u"ks.getDocumentDOM().setTransformationPoint({x:1.5, y:-2});"));
    TransactionDescriptor rect(178);
    // SRECT is initialised as left, right, top, bottom, but the literal runs left, top, right,
    // bottom: 40 turns into right:2 and 60 into top:3.
    rect.SetArguments(1, SRECT{20, 40, 60, 80});
    EXPECT_EQ(rect.GetJavascript(),
              CString(u"ks.getDocumentDOM().setSelectionBounds({left:1, top:3, right:2, bottom:4});"));
    TransactionDescriptor depth(359);
    depth.SetArguments(1, DescriptorPoint3{20, 40, -60});
    EXPECT_EQ(depth.GetJavascript(), CString(u"ks.getDocumentDOM().translate3DCenter({x:1, y:2, z:-3});"));
}

TEST(Descriptor, NumbersFollowTheRowsDigits)
{
    TransactionDescriptor one(180);   // rotateSelection(%g%*S)
    // Row 180 shortens 12.345 to 12.3, whereas row 181 shows six decimals, rounding 0.1234567 to
    // 0.123457, and prints 3.0 as a plain 3.
    one.SetArguments(1, 12.345);
    EXPECT_EQ(one.GetJavascript(), CString(u"ks.getDocumentDOM().rotateSelection(12.3);"));
    TransactionDescriptor six(181);
    six.SetArguments(2, 0.1234567, 3.0);
    EXPECT_EQ(six.GetJavascript(), CString(u"ks.getDocumentDOM().skewSelection(0.123457, 3);"));
}

TEST(Descriptor, PointLiteralReadsBackInTwips)
{
    int pos = 0;
    SPOINT p = {0, 0};
    EXPECT_TRUE(TransactionDescriptor::GetSPOINTFromJS(CString(u"{x:1.5, y:-2}"), pos, &p));
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, -40);
    // On success the position moves past the closing brace, here the literal's full 13 characters.
    // The cut-off literal below must leave it at 0, so a caller can tell that nothing was
    // consumed.
    EXPECT_EQ(pos, 13);
    pos = 0;
    EXPECT_FALSE(TransactionDescriptor::GetSPOINTFromJS(CString(u"{x:1.5, y"), pos, &p));
    EXPECT_EQ(pos, 0);
}

TEST(Descriptor, UserStringAndPercentRows)
{
    TransactionDescriptor plain(11);
    CString s;
    plain.GetUserString(s);
    EXPECT_EQ(s, CString(u"Select None"));
    TransactionDescriptor alpha(49);
    // Row 49 carries the percent-first flag, so the sign follows the first argument. Row 11 above
    // has no arguments and shows its name without a colon.
    alpha.SetArguments(1, 50);
    alpha.GetUserString(s);
    EXPECT_EQ(s, CString(u"Instance Alpha: 50%"));
    TransactionDescriptor tint(51);
    tint.SetArguments(2, 0xFF102030u, 40);
    tint.GetUserString(s);
    EXPECT_EQ(s, CString(u"Instance Tint: '#102030'%, 40"));
}

TEST(Descriptor, EqualityIgnoresTheRedrawState)
{
    TransactionDescriptor a(95), b(95);
    a.SetRedrawState(0);
    EXPECT_EQ(a, b);
    b.Seal();
    EXPECT_NE(a, b);
}

TEST(Descriptor, RunCommandDescriptorNamesThePath)
{
    const CString path(u"/home/u/Commands/it's.jsks");
    const TransactionDescriptor d = TransactionDescriptor::GetRunCommandDescriptor(path);
    EXPECT_EQ(d.GetEditType(), 7);
    // The path serves as both undo names, so the user text stays empty. Its apostrophe is escaped
    // only inside the script literal.
    EXPECT_EQ(d.GetUndoString(), path);
    EXPECT_EQ(d.GetNonLocUndoString(), path);
    EXPECT_TRUE(d.GetUserArgs().IsEmpty());
    EXPECT_EQ(d.GetJavascript(), CString(u"ks.runCommand('/home/u/Commands/it\\'s.jsks');"));
}

TEST(Descriptor, StrokeTypeNames)
{
    // Converting to text and back must return every value from -1 to 5; 6 is the first past that
    // range and gives empty text.
    for (int t = -1; t <= 5; ++t)
        EXPECT_EQ(TransactionDescriptor::ConvertStringToStrokeType(TransactionDescriptor::ConvertStrokeTypeToString(t)), t);
    EXPECT_EQ(TransactionDescriptor::ConvertStrokeTypeToString(6), CString());
    EXPECT_EQ(TransactionDescriptor::ConvertStringToStrokeType(CString(u"Solid")), 0);
}
