// What the binary records of the component classes share: their text
// fields and the counts they read.
//
// A text is stored in the multibyte form for the class's schema of document
// version 6 and in the UTF-16 form from its schema of document version 7; a
// record for version 5 has no text form, so storing one raises the archive
// exception (generic cause) and the save fails, leaving the file it would
// have replaced. Reading takes the multibyte form below the class's first
// UTF-16 schema and UTF-16 from it; a schema above the newest raises the
// archive exception of cause 3.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ObjectStore/KsaVersion.h"

class CArchive;
class CString;

void SerializeComponentText(CArchive& ar, int schema, CString& text, KsaSchemaTable table, uint8_t unicodeSchema);

// A count of entries that each take at least `bytesEach` bytes: a negative
// count, or one the stream's bytes cannot hold, is a damaged record (the
// archive exception of cause 3).
int32_t ReadComponentCount(CArchive& ar, uint64_t bytesEach);
// The same check of a count already read.
void CheckComponentCount(const CArchive& ar, int64_t count, uint64_t bytesEach);

// Room in an array for one more of the `total` entries a record announced:
// the block grows by doubling up to the total (never beyond what was read),
// so a long list is moved a few times, not once per 64 entries.
template <class Array>
void RoomForNextRead(Array& array, int total)
{
    if (array.m_count < array.m_capacity)
        return;
    array.SetCapacity(std::min(total, std::max(array.m_count * 2, 64)));
}
