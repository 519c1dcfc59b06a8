// The attribute records of text flows: the group attributes that open a
// flow, the flow and container settings, paragraph settings and character
// (leaf) settings, with their two value types. Records are plain: texts are
// borrowed, never owned; code members are the library's and pass unchanged.
//
// Through the library's tables a record travels spread over its argument
// block (WadrelVeldspar.h). Flatten* write a record into cells of its block
// for one call (the library reals live in the given storage until the call
// returns); Fill* build a record from the cells of a block as the library
// delivers them.
#pragma once

#include "XKS/XKSValueRecords.h"
#include "wadrel/WadrelVeldspar.h"

#include <cstdint>

namespace wadr {

// A number that may be a percentage (120 means 120 %).
class CVeldsparDoublePercentUnion {
public:
    CVeldsparDoublePercentUnion() = default;
    CVeldsparDoublePercentUnion(const CKSReal& value, bool isPercent) : value(value), isPercent(isPercent) {}
    // "120%" gives 120 as a percentage, "12" gives 12; the number is read up
    // to the first character that does not fit; a text without one gives 0.
    // The text is not kept and must not be null.
    explicit CVeldsparDoublePercentUnion(const char* text);
    virtual ~CVeldsparDoublePercentUnion() = default;
    CVeldsparDoublePercentUnion(const CVeldsparDoublePercentUnion&) = default;
    CVeldsparDoublePercentUnion& operator=(const CVeldsparDoublePercentUnion&) = default;

    CKSReal value;
    bool isPercent = false;
};

// Whether an image dimension is a number or automatic; the library's values.
enum CVeldsparNumberOrAuto : int32_t {};

class CVeldsparTextLeafAttrs {
public:
    CVeldsparTextLeafAttrs();
    virtual ~CVeldsparTextLeafAttrs() = default;
    CVeldsparTextLeafAttrs(const CVeldsparTextLeafAttrs&) = default;
    CVeldsparTextLeafAttrs& operator=(const CVeldsparTextLeafAttrs&) = default;

    const char* fontFamily = "Arial";
    CKSReal fontSize;
    int32_t leafCode1 = 0;
    int32_t leafCode2 = 0;
    int32_t leafCode3 = 2;
    CVeldsparDoublePercentUnion lineHeight;
    int32_t leafCode4 = 0;
    bool leafFlag = false;
    CKSColor color;
    CKSReal textAlpha;
    int32_t leafCode5 = 2;
    int32_t leafCode6 = 0;
    CKSReal backgroundAlpha;
    int32_t leafCode7 = 1;
    CKSColor backgroundColor;
    // 0: baselineShift holds the shift; otherwise a keyword of the library.
    int32_t baselineShiftCode = 0;
    CVeldsparDoublePercentUnion baselineShift;
    int32_t leafCode8 = 0;
    int32_t leafCode9 = 0;
    int32_t leafCode10 = 0;
    int32_t leafCode11 = 0;
    int32_t leafCode12 = 0;
    int32_t leafCode13 = 1;
    const char* locale = "en";
    int32_t leafCode14 = 0;
    CVeldsparDoublePercentUnion trackingLeft;
    CVeldsparDoublePercentUnion trackingRight;
    int32_t leafCode15 = 0;
};

class CVeldsparParagraphAttrs {
public:
    CVeldsparParagraphAttrs();
    virtual ~CVeldsparParagraphAttrs() = default;
    CVeldsparParagraphAttrs(const CVeldsparParagraphAttrs&) = default;
    CVeldsparParagraphAttrs& operator=(const CVeldsparParagraphAttrs&) = default;

    // Set by every maker; 0 until then.
    int32_t paragraphCode1 = 0;
    int32_t paragraphCode2 = 0;
    CKSReal textIndent;
    CKSReal paragraphStartIndent;
    CKSReal paragraphEndIndent;
    CKSReal paragraphSpaceBefore;
    CKSReal paragraphSpaceAfter;
    int32_t paragraphCode3 = 0;
    int32_t paragraphCode4 = 0;
    int32_t paragraphCode5 = 0;
    int32_t paragraphCode6 = 0;
    int32_t paragraphCode7 = 0;
    const char* paragraphText = "";
};

class CVeldsparTextFlowAttrs {
public:
    CVeldsparTextFlowAttrs();
    virtual ~CVeldsparTextFlowAttrs() = default;
    CVeldsparTextFlowAttrs(const CVeldsparTextFlowAttrs&) = default;
    CVeldsparTextFlowAttrs& operator=(const CVeldsparTextFlowAttrs&) = default;

    // Set by every maker; 0 until then.
    int32_t flowCode1 = 0;
    int32_t flowCode2 = 0;
    CKSReal paddingLeft;
    int32_t flowCode3 = 0;
    CKSReal paddingRight;
    int32_t flowCode4 = 0;
    CKSReal paddingTop;
    int32_t flowCode5 = 0;
    CKSReal paddingBottom;
    int32_t flowCode6 = 0;
    int32_t flowCode7 = 0;
    CKSReal columnGap;
    int32_t flowCode8 = 1;
    int32_t flowCode9 = 0;
    int32_t flowCode10 = 1;
    CKSReal columnWidth;
    int32_t flowCode11 = 1;
    CKSReal firstBaselineOffset;
    int32_t flowCode12 = 0;
};

class CTessalGroupAttributes {
public:
    CTessalGroupAttributes() = default;
    virtual ~CTessalGroupAttributes() = default;
    CTessalGroupAttributes(const CTessalGroupAttributes&) = default;
    CTessalGroupAttributes& operator=(const CTessalGroupAttributes&) = default;

    CKSReal groupValue1{0};
    CKSReal groupValue2{1};
    CKSReal groupValue3{1};
    CKSReal groupValue4{0};
    CKSReal groupValue5{0};
    int32_t groupCode1 = 0;
    CKSReal groupValue6{1};
    const char* groupText = "undefined";
    int32_t groupCode2 = 0;
    bool groupFlag1 = true;
    bool groupFlag2 = false;
    bool groupFlag3 = false;
    // Never carried by a text flow.
    CKSReal groupValue7{0};
    CKSReal groupValue8{0};
    CKSReal groupValue9{0};
    CKSReal groupValue10{0};
};

namespace veldsparblocks {

using wadrel::events::CArg;
using wadrel::events::RealRecord;

// Library reals of one call: one per real member of the blocks it carries.
struct RealStore {
    RealRecord reals[64];
    int used = 0;
    const RealRecord* add(const CKSReal& real);
};

// Cells written and read: the number of cells of each block.
constexpr int kGroupCells = 12;
constexpr int kFlowCells = 19;
constexpr int kParagraphCells = 13;
constexpr int kLeafCells = 36;

void Flatten(const CTessalGroupAttributes& r, CArg* cells, RealStore& store);
void Flatten(const CVeldsparTextFlowAttrs& r, CArg* cells, RealStore& store);
void Flatten(const CVeldsparParagraphAttrs& r, CArg* cells, RealStore& store);
void Flatten(const CVeldsparTextLeafAttrs& r, CArg* cells, RealStore& store);
// A percentage member as its two cells.
void FlattenPercent(const CVeldsparDoublePercentUnion& v, CArg* cells, RealStore& store);

void Fill(CTessalGroupAttributes& r, const CArg* cells);
void Fill(CVeldsparTextFlowAttrs& r, const CArg* cells);
void Fill(CVeldsparParagraphAttrs& r, const CArg* cells);
void Fill(CVeldsparTextLeafAttrs& r, const CArg* cells);
CKSReal FillReal(const CArg& cell);
CVeldsparDoublePercentUnion FillPercent(const CArg* cells);

}  // namespace veldsparblocks

}  // namespace wadr
