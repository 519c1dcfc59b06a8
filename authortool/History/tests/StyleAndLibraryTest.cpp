/*
 * Checks the descriptors built from text style, sound, symbol, bitmap and linkage values. Each
 * builder gets a plain value struct or a few arguments, picks the edit type from them and fills in
 * the argument row or the script. The tests compare these with fixed results, including inputs
 * that must leave a descriptor untouched. The last test covers the reverse direction, from names
 * to numbers.
 */
#include "History/TransactionDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

// The mask selects the style field: 0x1 gives type 76, and the extra high bit gives the mergeable
// type 357 with the same script. Size 240 is written as 12, at 20 units to the point. A zero mask
// gives type 1. The caller owns the returned descriptor.
TEST(TextStyleDescriptor, SizeAndItsMergeableVariant)
{
    TextStyleValues style;
    style.size = 240;
    std::unique_ptr<TransactionDescriptor> d(TransactionDescriptor::GetApplyStyleDescriptor(style, 0x1));
    EXPECT_EQ(d->GetEditType(), 76);
    EXPECT_EQ(d->GetJavascript(), CString(u"ks.getDocumentDOM().setElementTextAttr('size', 12);"));
    d.reset(TransactionDescriptor::GetApplyStyleDescriptor(style, 0x2000001));
    EXPECT_EQ(d->GetEditType(), 357);
    EXPECT_EQ(d->GetJavascript(), CString(u"ks.getDocumentDOM().setElementTextAttr('size', 12);"));
    d.reset(TransactionDescriptor::GetApplyStyleDescriptor(style, 0));
    EXPECT_EQ(d->GetEditType(), 1);
}

// With both bits set the font is handled first and bold second. Bold changes the type to 66 but
// writes no arguments, so \"Serif\" stays in the row although the script sets bold.
TEST(TextStyleDescriptor, LastBitWinsAndBoldOnlyRetypes)
{
    TextStyleValues style;
    style.fontName = CString(u"Serif");
    style.bold = true;
    TransactionDescriptor d(1);
    TransactionDescriptor::UpdateApplyStyleDescriptor(style, 0x2 | 0x8, d);
    EXPECT_EQ(d.GetEditType(), 66);
    EXPECT_EQ(d.GetUserArgs(), CString(u"Serif"));   // left by the font bit
    EXPECT_EQ(d.GetJavascript(), CString(u"ks.getDocumentDOM().setElementTextAttr('bold', true);"));

    TextStyleValues vertical;
    vertical.orientationMode = 1;
    TransactionDescriptor o(1);
    TransactionDescriptor::UpdateApplyStyleDescriptor(vertical, 0x10000, o);
    EXPECT_EQ(o.GetEditType(), 87);
    EXPECT_EQ(o.GetJavascript(),
              CString(u"ks.getDocumentDOM().setElementProperty('orientation', 'vertical left to right');"));
}

TEST(LibraryDescriptor, SoundRows)
{
    SoundSettingsValues mp3;
    // In the row, compression 2 reads as MP3, bit rate 10 as 128 kbps and quality 2 as Best.
    mp3.compression = 2;
    mp3.mp3BitRate = 10;
    mp3.mp3Quality = 2;
    mp3.stereoToMono = true;
    TransactionDescriptor d(209);
    TransactionDescriptor::UpdateSoundPropertiesDescriptor(mp3, d);
    EXPECT_EQ(d.GetEditType(), 212);
    EXPECT_EQ(d.GetUserArgs(), CString(u"MP3, false, 128 kbps, true, Best"));
    // Using the document's MP3 setting changes the type from 212 to 211 and leaves the rate, mono
    // and quality out of the row.
    mp3.documentMp3 = 1;
    TransactionDescriptor e(209);
    TransactionDescriptor::UpdateSoundPropertiesDescriptor(mp3, e);
    EXPECT_EQ(e.GetEditType(), 211);
    EXPECT_EQ(e.GetUserArgs(), CString(u"MP3, true"));
}

TEST(LibraryDescriptor, SymbolRowsBySourceAndLinkage)
{
    SymbolPageValues page;
    page.symbolType = 2;
    TransactionDescriptor d(219);
    TransactionDescriptor::UpdateSymbolPropertiesDescriptor(&page, d);
    EXPECT_EQ(d.GetEditType(), 219);
    EXPECT_EQ(d.GetUserArgs(), CString(u"movie clip, false, false, false, false"));

    // A source file moves the symbol from type 219 to 223. Its relative path is resolved against
    // the folder of the document, /work/docs, and the space is escaped in the URL.
    page.sourceFilePath = CString(u"lib/source file.ksa");
    page.documentPath = CString(u"/work/docs/main.ksa");
    TransactionDescriptor s(219);
    TransactionDescriptor::UpdateSymbolPropertiesDescriptor(&page, s);
    EXPECT_EQ(s.GetEditType(), 223);
    EXPECT_NE(s.GetJavascript().Find(u"'file:///work/docs/lib/source%20file.ksa'"), -1)
        << s.GetJavascript().ToUtf8();

    // A null page must leave the descriptor equal to a new one.
    TransactionDescriptor none(219);
    TransactionDescriptor::UpdateSymbolPropertiesDescriptor(nullptr, none);
    EXPECT_EQ(none, TransactionDescriptor(219));

    SymbolPageValues converted;
    converted.regPoint = 4;
    TransactionDescriptor c(228);
    TransactionDescriptor::UpdateConvertToSymbolDescriptor(converted, c);
    // Position 20 is the length of \"ks.getDocumentDOM().\", so the call must follow directly.
    // Registration point 4 is written as 'center'.
    EXPECT_EQ(c.GetJavascript().Find(u"convertToSymbol('graphic', '', 'center');"), 20);
}

TEST(LibraryDescriptor, BitmapAndLinkageRows)
{
    TransactionDescriptor d(207);
    TransactionDescriptor::UpdateBitmapPropertiesDescriptor(true, 2, 80, d);
    EXPECT_EQ(d.GetEditType(), 208);
    EXPECT_EQ(d.GetUserArgs(), CString(u"true, photo, false, 80"));
    TransactionDescriptor same(207);
    const TransactionDescriptor before = same;
    // Compression 3 has no row here: the descriptor keeps its type and arguments, whereas 2 gave
    // type 208.
    TransactionDescriptor::UpdateBitmapPropertiesDescriptor(true, 3, 80, same);
    EXPECT_EQ(same, before);

    LinkageValues l;
    l.exported = true;
    l.exportType = 0x1 | 0x2;
    l.className = CString(u"Ball");
    l.url = CString(u"shared.swf");
    TransactionDescriptor k(215);
    TransactionDescriptor::UpdateLinkagePropertiesDescriptor(l, k);
    EXPECT_EQ(k.GetEditType(), 217);
    EXPECT_EQ(k.GetUserArgs(), CString(u"true, true, false, Ball, shared.swf"));
}

// Matching is by exact case: \"Movie Clip\" is refused. An empty name fails too. \"undefined\" is
// a successful lookup that yields -1, so a caller has to test the return value and not the number.
TEST(LibraryDescriptor, NameLookups)
{
    int v = -9;
    EXPECT_FALSE(TransactionDescriptor::StringToSymbolType(CString(u"Movie Clip"), &v));
    EXPECT_TRUE(TransactionDescriptor::StringToSymbolType(CString(u"ikcontainer"), &v));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(TransactionDescriptor::StringToSymbolType(CString(), &v));
    EXPECT_TRUE(TransactionDescriptor::StringToSymbolRegPoint(CString(u"undefined"), &v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(TransactionDescriptor::StringToSymbolRegPoint(CString(u"bottom right"), &v));
    EXPECT_EQ(v, 8);
}
