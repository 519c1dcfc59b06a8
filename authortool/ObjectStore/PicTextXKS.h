// The runs of a classic text element as the document folder's reader
// collects them: each run's characters and the values of its attribute
// event, handed to CPicText::ReadXKS2 when the element ends.
#pragma once

#include <cstdint>

#include "XKS/XKSValueRecords.h"
#include "mivrel/String.h"

struct TextRunAttributes
{
    bool aliasText = false;
    int32_t alignment = 0;  // 0 left, 1 right, 2 centre, 3 justify (the object's numbering)
    bool autoKern = false;
    bool bold = false;
    int32_t characterPosition = 0;  // 0 normal, 1 superscript, 2 subscript
    CString face;
    wadr::CKSColor fillColor{0, 0, 0};
    double fillAlpha = 0;
    double indent = 0;  // points
    bool italic = false;
    double leftMargin = 0;
    double letterSpacing = 0;
    double lineSpacing = 0;
    double rightMargin = 0;
    double size = 0;
    CString target;
    CString url;
    bool rotation = false;
    bool legacyLineSpacing = false;
    int32_t smallTextSize = -1;  // twips; -1 never set
};

struct TextRunItem
{
    CString characters;
    TextRunAttributes attributes;
    // No attribute event came for the run: it takes the preceding run's
    // style.
    bool hasAttributes = false;
};
