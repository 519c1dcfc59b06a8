// Timeline effects of older binary documents: a named effect with a
// descriptor of typed parameters and script code, stored inside a symbol
// instance's record. Such records are read so that the document loads, then
// dropped: timeline effects are not kept, shown or written.
#pragma once

#include <cstdint>

#include "mivrel/Collections.h"
#include "mivrel/String.h"

class CArchive;

struct tagCPicEffectJSCode
{
    CString text1;
    CString text2;
    CString text3;
    CString text4;
};

// The stored type of a parameter's value.
enum CPicEffectParmType : int32_t {
    kEffectParmInt = 0,
    kEffectParmDouble = 1,
    kEffectParmText = 2,
    kEffectParmUnsigned = 3,
    kEffectParmInt2 = 4,
    kEffectParmList = 5,
    kEffectParmDouble2 = 6,
    kEffectParmUnknown = 999,
};

struct CPicEffectStorage
{
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
};

// A parameter's value: only the member of its type means anything. The text
// and the text list are owned by the parameter record that holds them.
struct tagCPicEffectDataRange
{
    int32_t intValue = 0;         // type 0
    int32_t intValue2 = 0;        // type 4
    double doubleValue = 0;       // types 1 and 6
    CString* text = nullptr;      // type 2
    uint32_t unsignedValue = 0;   // type 3
    CStringArray* list = nullptr; // type 5 (null when empty)
    int32_t listIndex = 0;        // type 5
};

struct CPicEffectParameter
{
    CPicEffectParmType parmType = kEffectParmInt;
    tagCPicEffectDataRange dataRange;
    CPicEffectStorage storage;
    CString defaultText;
    int32_t parmValue = 0;
};

class CPicEffectDescriptor
{
public:
    CPicEffectDescriptor();
    ~CPicEffectDescriptor();
    CPicEffectDescriptor(const CPicEffectDescriptor&) = delete;
    CPicEffectDescriptor& operator=(const CPicEffectDescriptor&) = delete;

    // Stores a parameter record made from the arguments under `name` (the
    // record takes over the data range's text or list), replacing one of
    // the same name; true.
    bool AddParameter(const CString& name, int parmValue, CPicEffectParmType parmType, CPicEffectStorage storage,
                      tagCPicEffectDataRange dataRange, const CString& defaultText);
    // The record stored under the name, or null.
    const CPicEffectParameter* GetParameter(const CString& name) const;
    int GetParameterCount() const { return parameters.GetCount(); }

    CString effectText1;
    CString effectText2;
    CString effectText3;
    CString effectText4;
    tagCPicEffectJSCode code;
    CString effectText5;
    int32_t effectValue = 255;
    CMapStringToPtr parameters;
    bool effectFlag = true;
};

class CPicEffect
{
public:
    CPicEffect() = default;

    // Reads the timeline effect part of a symbol record of the given symbol
    // schema (11 and later): a presence byte, then the effect. False when
    // the byte says there is none. Raises the archive exception when the
    // data ends early.
    bool Read(CArchive& ar, int symbolSchema);

    CPicEffectDescriptor descriptor;
};

// What the symbol record reader does: reads the effect part and drops it.
void ReadAndDropTimelineEffect(CArchive& ar, int symbolSchema);
