/*
 * Checks how TransactionDescriptor::Merge folds a newer step into an older one, mostly by
 * comparing the script the older one yields afterwards. Depending on the edit type, the arguments
 * are joined, added, concatenated or replaced, or the older value stays. Steps that cannot be
 * folded become a compound that runs both scripts. MergeException is the test that tells whether
 * two steps must stay apart.
 */
#include "History/TransactionDescriptor.h"

#include <gtest/gtest.h>

// Text arguments are appended, \"ab\" and \"c\" giving \"abc\". Merging a descriptor without
// arguments, or a null pointer, must leave the text as it was.
TEST(Merge, TypedTextGrows)
{
    TransactionDescriptor older(163), newer(163);
    older.SetArguments(1, "ab");
    newer.SetArguments(1, "c");
    older.Merge(&newer);
    EXPECT_EQ(older.GetUserArgs(), CString(u"abc"));
    EXPECT_EQ(older.GetJavascript(), CString(u"ks.getDocumentDOM().setTextString('abc');"));
    const TransactionDescriptor unfilled(163);
    older.Merge(&unfilled);
    EXPECT_EQ(older.GetUserArgs(), CString(u"abc"));
    older.Merge(nullptr);
    EXPECT_EQ(older.GetUserArgs(), CString(u"abc"));
}

// Positions are in units of 20 to the pixel: 20 plus two merges of 20 is 60, which the script
// shows as x:3.
TEST(Merge, NudgesAddUp)
{
    TransactionDescriptor older(175);
    older.SetArguments(1, SPOINT{20, 0});
    for (int i = 0; i < 2; ++i) {
        TransactionDescriptor newer(175);
        newer.SetArguments(1, SPOINT{20, 0});
        older.Merge(newer);
    }
    EXPECT_EQ(older.GetJavascript(), CString(u"ks.getDocumentDOM().moveSelectionBy({x:3, y:0});"));
}

// The scales multiply, 0.5 by 2.0 giving 1, so the two steps cancel out to the identity.
TEST(Merge, TransformsConcatenate)
{
    TransactionDescriptor older(189), newer(189);
    older.SetArguments(4, 0.5, 0.0, 0.0, 0.5);
    newer.SetArguments(4, 2.0, 0.0, 0.0, 2.0);
    older.Merge(newer);
    EXPECT_EQ(older.GetJavascript(), CString(u"ks.getDocumentDOM().transformSelection(1, 0, 0, 1);"));
}

// True means keep apart. Types 11 and 161 do so even against their own type, while type 56
// compares the property name and not the value: redPercent 10 and 20 may merge, bluePercent may
// not join them.
TEST(Merge, SelectionStepsAndDifferentPropertiesStayApart)
{
    EXPECT_TRUE(TransactionDescriptor(11).MergeException(TransactionDescriptor(11)));
    EXPECT_TRUE(TransactionDescriptor(161).MergeException(TransactionDescriptor(161)));
    TransactionDescriptor a(56), b(56), c(56);
    a.SetArguments(2, "redPercent", 10);
    b.SetArguments(2, "redPercent", 20);
    c.SetArguments(2, "bluePercent", 20);
    EXPECT_FALSE(b.MergeException(a));
    EXPECT_TRUE(c.MergeException(a));
    EXPECT_FALSE(TransactionDescriptor(175).MergeException(TransactionDescriptor(175)));
}

// Brightness, alpha, tint and colour steps carry absolute values: the merged
// step replays the value the user ended with.
TEST(Merge, AbsoluteValueKindsTakeTheNewerArguments)
{
    struct Case {
        EDIT_TYPE type;
        const char16_t* expected;
    };
    const Case cases[] = {
        {50, u"ks.getDocumentDOM().setInstanceBrightness(70);"},
        {49, u"ks.getDocumentDOM().setInstanceAlpha(70);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TransactionDescriptor older(c.type), newer(c.type);
        older.SetArguments(1, 30);
        newer.SetArguments(1, 70);
        older.Merge(newer);
        EXPECT_EQ(older.GetJavascript(), CString(c.expected));
    }
    // The tint takes both new arguments, and the top byte of the colour does not reach the script.
    TransactionDescriptor tintOld(52), tintNew(52);
    tintOld.SetArguments(2, 0xFF112233u, 10);
    tintNew.SetArguments(2, 0xFF445566u, 60);
    tintOld.Merge(tintNew);
    EXPECT_EQ(tintOld.GetJavascript(), CString(u"ks.getDocumentDOM().setInstanceTint('#445566', 60);"));
    // Replaced, not summed: 5 followed by -25 gives -25 and not -20.
    for (EDIT_TYPE type : {56, 57}) {
        TransactionDescriptor older(type), newer(type);
        older.SetArguments(2, "alphaAmount", 5);
        newer.SetArguments(2, "alphaAmount", -25);
        older.Merge(newer);
        EXPECT_EQ(older.GetJavascript(), CString(u"ks.getDocumentDOM().setElementProperty('alphaAmount', -25);"));
    }
}

// Three rules side by side. Text size takes the newer value (240 / 20 = 12), stroke size adds up
// (1.5 + 0.25 = 1.75), and the corner radius keeps the older 4.
TEST(Merge, LengthsSizesAndRadii)
{
    TransactionDescriptor size(357), sizeNew(357);
    size.SetArguments(1, 200);
    sizeNew.SetArguments(1, 240);
    size.Merge(sizeNew);
    EXPECT_EQ(size.GetJavascript(), CString(u"ks.getDocumentDOM().setElementTextAttr('size', 12);"));
    TransactionDescriptor stroke(96), strokeNew(96);
    stroke.SetArguments(1, 1.5);
    strokeNew.SetArguments(1, 0.25);
    stroke.Merge(strokeNew);
    EXPECT_EQ(stroke.GetJavascript(), CString(u"ks.getDocumentDOM().setStrokeSize(1.75);"));
    TransactionDescriptor radius(338), radiusNew(338);
    radius.SetArguments(2, "bottomLeftRadius", 4.0);
    radiusNew.SetArguments(2, "bottomLeftRadius", 9.0);
    radius.Merge(radiusNew);
    EXPECT_EQ(radius.GetJavascript(), CString(u"ks.getDocumentDOM().setRectangleObjectProperty('bottomLeftRadius', 4)"));
}

// The older step turns into type 6, loses its arguments and gets both scripts, oldest first, on
// separate lines.
TEST(Merge, DifferentOrSealedStepsBecomeACompound)
{
    TransactionDescriptor older(30), newer(34);
    older.SetArguments(0);
    older.Merge(newer);
    EXPECT_EQ(older.GetEditType(), 6);
    EXPECT_EQ(older.GetNonLocUndoString(), CString(u"Run Command"));
    EXPECT_TRUE(older.GetUserArgs().IsEmpty());
    EXPECT_EQ(older.GetJavascript(),
              CString(u"ks.getDocumentDOM().deleteSelection();\nks.getDocumentDOM().breakApart();"));

    // Both steps have type 292, so it is the seal that forces the compound. The seal is still
    // there after the merge.
    TransactionDescriptor filter(292), effect(292);
    filter.SetArguments(1, "multiply");
    effect.SetArguments(1, "screen");
    filter.Seal();
    filter.Merge(effect);
    EXPECT_EQ(filter.GetJavascript(), CString(u"ks.getDocumentDOM().setBlendMode('multiply');\n"
                                              u"ks.getDocumentDOM().setBlendMode('screen')"));
    EXPECT_TRUE(filter.IsSealed());

    // Type 1 adds no script of its own, so the result begins with the separator.
    TransactionDescriptor empty(1);
    empty.Merge(TransactionDescriptor(34));
    EXPECT_EQ(empty.GetJavascript(), CString(u";\nks.getDocumentDOM().breakApart();"));
}

// Merging type 17 into the phantom type 13 changes nothing at all, while the plain type 34 turns
// it into a compound.
TEST(Merge, PhantomStepsMergeOnlyWithPlainOnes)
{
    TransactionDescriptor phantom(13);
    const TransactionDescriptor before = phantom;
    phantom.Merge(TransactionDescriptor(17));
    EXPECT_EQ(phantom, before);
    phantom.Merge(TransactionDescriptor(34));
    EXPECT_EQ(phantom.GetEditType(), 6);
}
