// The character ranges of the Font Embedding dialog: one row per glyph
// range group of the embedding table, with how many of its code points a
// font has glyphs for, and the estimate of how many distinct characters
// the checked groups and the extra characters cover together.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mivrel/String.h"

struct UniGlyphRange;

namespace tarvel::dialogs {

// Counts the glyphs a font has for a run of UTF-16 units.
using GlyphCounter = std::function<int32_t(const char16_t* text, int32_t units)>;

struct RangeMapItemData {
    const UniGlyphRange* group = nullptr;
    int32_t groupID = -1;
    // Code points of all the group's ranges.
    int32_t glyphTotal = 0;
    // UTF-16 units of the group's small ranges (35 code points or fewer).
    int32_t smallUnits = 0;
};

RangeMapItemData MakeRangeMapItemData(const UniGlyphRange& group);

// Appends the code points first to last, a code point above U+FFFF as a
// surrogate pair.
void AppendCodePoints(std::u16string& out, uint32_t first, uint32_t last);

// Large ranges already counted in one relabelling pass, by first and last
// code point.
using LargeRangeCounts = std::map<std::pair<uint32_t, uint32_t>, int32_t>;

// The glyphs of one group: one count for all its small ranges together and
// one per large range not in `pass`.
int32_t CountGroupGlyphs(const RangeMapItemData& row, const GlyphCounter& count, LargeRangeCounts& pass);

// -1, 0 or 1 as the first 64-bit marker is below, equal to or above the
// second (qsort's comparison).
int CompareRanges(const void* a, const void* b);

// The distinct code points of the characters (UTF-16 units, each its own
// code point as the estimate counts them) and the ranges, overlapping and
// touching ones merged, in order and encoded.
std::u16string MergedEstimateText(const std::u16string& characters,
                                  const std::vector<std::pair<uint32_t, uint32_t>>& ranges);

// The row label: "Name (count/total glyphs)" and a line break; without a
// count the provisional "Name (totalglyphs)".
CString RangeRowLabel(const RangeMapItemData& row, const int32_t* count);

// "1|3|4": the ids of the checked rows in row order.
CString RangeListOfChecked(const std::vector<RangeMapItemData>& rows, const std::vector<bool>& checked);

} // namespace tarvel::dialogs
