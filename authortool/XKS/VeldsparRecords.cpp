/*
 * Supplies the defaults of the text-flow records and converts records to and from the library's
 * argument cells. Flatten writes a record member by member into its block and Fill reads the same
 * cells back, so the two functions of a pair must keep identical cell numbers. A real number goes
 * into a RealStore slot and its cell holds a pointer to that slot, which ties the cells to the
 * lifetime of the store. Texts travel as bare pointers, codes and flags as 32-bit integers.
 */
#include "XKS/VeldsparRecords.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace wadr {

CVeldsparDoublePercentUnion::CVeldsparDoublePercentUnion(const char* text)
{
    const char* percent = std::strchr(text, '%');
    if (percent == nullptr) {
        // strtod takes the decimal point from the current C locale, so under a locale with a
        // decimal comma "1.5" reads as 1.
        value = CKSReal(std::strtod(text, nullptr));
        return;
    }
    // The first percent sign ends the number: "12%5" gives 12 as a percentage, and "%" alone
    // leaves no digits, which strtod reads as 0.
    isPercent = true;
    const std::string number(text, size_t(percent - text));
    value = CKSReal(std::strtod(number.c_str(), nullptr));
}

// Sets the members that have no initializer in the class; the others take theirs from there.
// lineHeight goes through the text constructor and becomes 120 with isPercent set, while
// baselineShift and both trackings start as plain numbers.
CVeldsparTextLeafAttrs::CVeldsparTextLeafAttrs()
    : fontSize(kVeldspar_TextLeaf_fontSize_Default), lineHeight("120%"), color(kVeldspar_TextLeaf_color_Default),
      textAlpha(kVeldspar_TextLeaf_textAlpha_Default), backgroundAlpha(kVeldspar_TextLeaf_backgroundAlpha_Default),
      backgroundColor(kVeldspar_TextLeaf_backgroundColor),
      baselineShift(kVeldspar_TextLeaf_baselineShift_Default, false),
      trackingLeft(kVeldspar_TextLeaf_trackingLeft_Default, false),
      trackingRight(kVeldspar_TextLeaf_trackingRight_Default, false)
{
}

CVeldsparParagraphAttrs::CVeldsparParagraphAttrs()
    : textIndent(kVeldspar_Paragraph_textIndent_Default),
      paragraphStartIndent(kVeldspar_Paragraph_paragraphStartIndent_Default),
      paragraphEndIndent(kVeldspar_Paragraph_paragraphEndIndent_Default),
      paragraphSpaceBefore(kVeldspar_Paragraph_paragraphSpaceBefore_Default),
      paragraphSpaceAfter(kVeldspar_Paragraph_paragraphSpaceAfter_Default)
{
}

CVeldsparTextFlowAttrs::CVeldsparTextFlowAttrs()
    : paddingLeft(kVeldspar_TextFlow_paddingLeft_Default), paddingRight(kVeldspar_TextFlow_paddingRight_Default),
      paddingTop(kVeldspar_TextFlow_paddingTop_Default), paddingBottom(kVeldspar_TextFlow_paddingBottom_Default),
      columnGap(kVeldspar_TextFlow_columnGap_Default), columnWidth(kVeldspar_TextFlow_columnWidth_Default),
      firstBaselineOffset(kVeldspar_TextFlow_firstBaselineOffset_Default)
{
}

namespace veldsparblocks {

// Hands out the next slot. The array does not move, so pointers returned earlier stay valid as
// more numbers are added. used only grows, so a store serves a single call; the largest,
// startTextFlow, takes 6 + 7 + 5 + 7 = 25 of the 64 slots.
const RealRecord* RealStore::add(const CKSReal& real)
{
    RealRecord& r = reals[used++];
    // Resets the slot so that members not assigned below hold their defaults.
    r = RealRecord{};
    r.value = real.toDouble();
    r.text = real.getOrigString();
    return &r;
}

namespace {

CArg Int(int64_t v)
{
    CArg a;
    // Narrows to 32 bits and then sign-extends, so 4294967295 is stored as -1 and the whole 64-bit
    // cell has a defined value.
    a.i = int64_t(int32_t(v));
    return a;
}
CArg Ptr(const void* p)
{
    CArg a;
    a.p = p;
    return a;
}
CArg Real(const CKSReal& r, RealStore& store)
{
    return Ptr(store.add(r));
}
CArg Bool(bool b)
{
    return Int(b ? 1 : 0);
}
void Colour(const CKSColor& c, CArg* cells)
{
    cells[0] = Int(c.m_red);
    cells[1] = Int(c.m_green);
    cells[2] = Int(c.m_blue);
}

int32_t Code(const CArg& a)
{
    return int32_t(a.i);
}
bool IsOne(const CArg& a)
{
    return int32_t(a.i) == 1;
}
// A null text keeps what the record already holds; a new leaf record stays at "Arial" and "en".
void TextInto(const char*& member, const CArg& a)
{
    if (a.p != nullptr) {
        member = static_cast<const char*>(a.p);
    }
}
void ColourInto(CKSColor& c, const CArg* cells)
{
    // Keeps the low byte of each channel: 0x1FF becomes 0xFF, and -1 becomes 255.
    c.m_red = uint16_t(uint32_t(cells[0].i) & 0xFFu);
    c.m_green = uint16_t(uint32_t(cells[1].i) & 0xFFu);
    c.m_blue = uint16_t(uint32_t(cells[2].i) & 0xFFu);
}

}  // namespace

// Uses two cells, number then mark, but one store slot. Callers must skip both cells: lineHeight
// starts at 6, so leafCode4 goes to 8.
void FlattenPercent(const CVeldsparDoublePercentUnion& v, CArg* cells, RealStore& store)
{
    cells[0] = Real(v.value, store);
    cells[1] = Int(v.isPercent ? 1 : 0);
}

void Flatten(const CTessalGroupAttributes& r, CArg* c, RealStore& s)
{
    c[0] = Real(r.groupValue1, s);
    c[1] = Real(r.groupValue2, s);
    c[2] = Real(r.groupValue3, s);
    c[3] = Real(r.groupValue4, s);
    c[4] = Real(r.groupValue5, s);
    c[5] = Int(r.groupCode1);
    c[6] = Real(r.groupValue6, s);
    c[7] = Ptr(r.groupText);
    c[8] = Int(r.groupCode2);
    c[9] = Bool(r.groupFlag1);
    c[10] = Bool(r.groupFlag2);
    c[11] = Bool(r.groupFlag3);
}

// Cells 0 to 18 use up kFlowCells exactly. A further member needs a larger constant as well,
// because callers put the paragraph block right behind this one and would overwrite the extra
// cell.
void Flatten(const CVeldsparTextFlowAttrs& r, CArg* c, RealStore& s)
{
    c[0] = Int(r.flowCode1);
    c[1] = Int(r.flowCode2);
    c[2] = Real(r.paddingLeft, s);
    c[3] = Int(r.flowCode3);
    c[4] = Real(r.paddingRight, s);
    c[5] = Int(r.flowCode4);
    c[6] = Real(r.paddingTop, s);
    c[7] = Int(r.flowCode5);
    c[8] = Real(r.paddingBottom, s);
    c[9] = Int(r.flowCode6);
    c[10] = Int(r.flowCode7);
    c[11] = Real(r.columnGap, s);
    c[12] = Int(r.flowCode8);
    c[13] = Int(r.flowCode9);
    c[14] = Int(r.flowCode10);
    c[15] = Real(r.columnWidth, s);
    c[16] = Int(r.flowCode11);
    c[17] = Real(r.firstBaselineOffset, s);
    c[18] = Int(r.flowCode12);
}

void Flatten(const CVeldsparParagraphAttrs& r, CArg* c, RealStore& s)
{
    c[0] = Int(r.paragraphCode1);
    c[1] = Int(r.paragraphCode2);
    c[2] = Real(r.textIndent, s);
    c[3] = Real(r.paragraphStartIndent, s);
    c[4] = Real(r.paragraphEndIndent, s);
    c[5] = Real(r.paragraphSpaceBefore, s);
    c[6] = Real(r.paragraphSpaceAfter, s);
    c[7] = Int(r.paragraphCode3);
    c[8] = Int(r.paragraphCode4);
    c[9] = Int(r.paragraphCode5);
    c[10] = Int(r.paragraphCode6);
    c[11] = Int(r.paragraphCode7);
    c[12] = Ptr(r.paragraphText);
}

void Flatten(const CVeldsparTextLeafAttrs& r, CArg* c, RealStore& s)
{
    // The reserved cell is set to null so that the library receives a defined value in it.
    c[0] = Ptr(nullptr);
    c[1] = Ptr(r.fontFamily);
    c[2] = Real(r.fontSize, s);
    c[3] = Int(r.leafCode1);
    c[4] = Int(r.leafCode2);
    c[5] = Int(r.leafCode3);
    FlattenPercent(r.lineHeight, c + 6, s);
    c[8] = Int(r.leafCode4);
    c[9] = Bool(r.leafFlag);
    Colour(r.color, c + 10);
    c[13] = Real(r.textAlpha, s);
    c[14] = Int(r.leafCode5);
    c[15] = Int(r.leafCode6);
    c[16] = Real(r.backgroundAlpha, s);
    c[17] = Int(r.leafCode7);
    Colour(r.backgroundColor, c + 18);
    // A keyword replaces the number and its percent mark.
    if (r.baselineShiftCode != 0)
        c[21] = Int(r.baselineShiftCode);
    else
        c[21] = Int(r.baselineShift.isPercent ? wadrel::veldspar::kBaselineShiftPercent : 0);
    // The number is sent even beside a keyword, so it survives the way through Fill, whereas its
    // percent mark does not.
    c[22] = Real(r.baselineShift.value, s);
    c[23] = Int(r.leafCode8);
    c[24] = Int(r.leafCode9);
    c[25] = Int(r.leafCode10);
    c[26] = Int(r.leafCode11);
    c[27] = Int(r.leafCode12);
    c[28] = Int(r.leafCode13);
    c[29] = Ptr(r.locale);
    c[30] = Int(r.leafCode14);
    FlattenPercent(r.trackingLeft, c + 31, s);
    FlattenPercent(r.trackingRight, c + 33, s);
    c[35] = Int(r.leafCode15);
}

// A null cell yields a default-built number that replaces the record's own default, unlike a null
// text, which leaves it in place. The original text is passed along only when hasText confirms
// there is one.
CKSReal FillReal(const CArg& cell)
{
    const auto* r = static_cast<const RealRecord*>(cell.p);
    if (r == nullptr) {
        return CKSReal();
    }
    return CKSReal(r->value, r->hasText() ? r->text : nullptr);
}

CVeldsparDoublePercentUnion FillPercent(const CArg* cells)
{
    return CVeldsparDoublePercentUnion(FillReal(cells[0]), IsOne(cells[1]));
}

// groupValue7 to groupValue10 are not touched here and keep what the record had.
void Fill(CTessalGroupAttributes& r, const CArg* c)
{
    r.groupValue1 = FillReal(c[0]);
    r.groupValue2 = FillReal(c[1]);
    r.groupValue3 = FillReal(c[2]);
    r.groupValue4 = FillReal(c[3]);
    r.groupValue5 = FillReal(c[4]);
    r.groupCode1 = Code(c[5]);
    r.groupValue6 = FillReal(c[6]);
    TextInto(r.groupText, c[7]);
    r.groupCode2 = Code(c[8]);
    r.groupFlag1 = IsOne(c[9]);
    r.groupFlag2 = IsOne(c[10]);
    r.groupFlag3 = IsOne(c[11]);
}

void Fill(CVeldsparTextFlowAttrs& r, const CArg* c)
{
    r.flowCode1 = Code(c[0]);
    r.flowCode2 = Code(c[1]);
    r.paddingLeft = FillReal(c[2]);
    r.flowCode3 = Code(c[3]);
    r.paddingRight = FillReal(c[4]);
    r.flowCode4 = Code(c[5]);
    r.paddingTop = FillReal(c[6]);
    r.flowCode5 = Code(c[7]);
    r.paddingBottom = FillReal(c[8]);
    r.flowCode6 = Code(c[9]);
    r.flowCode7 = Code(c[10]);
    r.columnGap = FillReal(c[11]);
    r.flowCode8 = Code(c[12]);
    r.flowCode9 = Code(c[13]);
    r.flowCode10 = Code(c[14]);
    r.columnWidth = FillReal(c[15]);
    r.flowCode11 = Code(c[16]);
    r.firstBaselineOffset = FillReal(c[17]);
    r.flowCode12 = Code(c[18]);
}

void Fill(CVeldsparParagraphAttrs& r, const CArg* c)
{
    r.paragraphCode1 = Code(c[0]);
    r.paragraphCode2 = Code(c[1]);
    r.textIndent = FillReal(c[2]);
    r.paragraphStartIndent = FillReal(c[3]);
    r.paragraphEndIndent = FillReal(c[4]);
    r.paragraphSpaceBefore = FillReal(c[5]);
    r.paragraphSpaceAfter = FillReal(c[6]);
    r.paragraphCode3 = Code(c[7]);
    r.paragraphCode4 = Code(c[8]);
    r.paragraphCode5 = Code(c[9]);
    r.paragraphCode6 = Code(c[10]);
    r.paragraphCode7 = Code(c[11]);
    TextInto(r.paragraphText, c[12]);
}

void Fill(CVeldsparTextLeafAttrs& r, const CArg* c)
{
    // c[0] is reserved and not read.
    TextInto(r.fontFamily, c[1]);
    r.fontSize = FillReal(c[2]);
    r.leafCode1 = Code(c[3]);
    r.leafCode2 = Code(c[4]);
    r.leafCode3 = Code(c[5]);
    r.lineHeight = FillPercent(c + 6);
    r.leafCode4 = Code(c[8]);
    r.leafFlag = IsOne(c[9]);
    ColourInto(r.color, c + 10);
    r.textAlpha = FillReal(c[13]);
    r.leafCode5 = Code(c[14]);
    r.leafCode6 = Code(c[15]);
    r.backgroundAlpha = FillReal(c[16]);
    r.leafCode7 = Code(c[17]);
    ColourInto(r.backgroundColor, c + 18);
    // Cell 21 encodes two members. The percent code sets isPercent and the keyword then returns to
    // 0; 0 means a plain number; other values stay as a keyword. For example, a shift of 15 with
    // isPercent set leaves Flatten as the percent code in cell 21 and 15 in cell 22, and comes
    // back as 15, isPercent true, baselineShiftCode 0.
    r.baselineShiftCode = Code(c[21]);
    r.baselineShift.value = FillReal(c[22]);
    r.baselineShift.isPercent = r.baselineShiftCode == wadrel::veldspar::kBaselineShiftPercent;
    if (r.baselineShift.isPercent)
        r.baselineShiftCode = 0;
    r.leafCode8 = Code(c[23]);
    r.leafCode9 = Code(c[24]);
    r.leafCode10 = Code(c[25]);
    r.leafCode11 = Code(c[26]);
    r.leafCode12 = Code(c[27]);
    r.leafCode13 = Code(c[28]);
    TextInto(r.locale, c[29]);
    r.leafCode14 = Code(c[30]);
    // The trackings take two cells each, 31 and 32, then 33 and 34, which leaves 35 as the last of
    // the 36 leaf cells.
    r.trackingLeft = FillPercent(c + 31);
    r.trackingRight = FillPercent(c + 33);
    r.leafCode15 = Code(c[35]);
}

}  // namespace veldsparblocks

}  // namespace wadr
