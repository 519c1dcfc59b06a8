// The font string the live stage reports for a range of rich text: items
// separated by ";", each "start,end,font name,bold,italic[,size]" with
// bold and italic true only for "1". VeldsparFontStringParser reads it
// item by item; reading ends at the first item that has fewer than five
// fields.
#pragma once

#include <cstdint>

#include "mivrel/String.h"

struct VeldsparFontItem
{
    CString name;
    CString size;
    int32_t start = -1;
    int32_t end = -1;
    bool bold = false;
    bool italic = false;
};

class VeldsparFontStringParser
{
public:
    explicit VeldsparFontStringParser(const CString& text) : m_text(text.Str()) {}
    // Fills `item` from the next item; false at the end or for an item of
    // fewer than five fields (the item then stays empty).
    bool GetNext(VeldsparFontItem& item);

private:
    std::u16string m_text;
    int64_t m_position = 0;
};
