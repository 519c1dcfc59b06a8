/*
 * Turns glyph range groups into rows, counts how many of a group's code points a font has glyphs
 * for, and builds the text for the distinct-character estimate. Counting goes through a callback,
 * with a cache that the caller holds for one pass, so groups sharing a large range ask for it
 * once. The estimate sorts start and end markers and sweeps over them, so overlaps cost no extra
 * characters.
 */
#include "Dialogs/FontEmbeddingRanges.h"

#include <cstdlib>
#include <string>

#include "SWFExport/EmbedRanges.h"
#include "Utility/CStringZ.h"

namespace tarvel::dialogs {

namespace {

constexpr uint32_t kSmallRange = 35;

CString Number(int64_t value)
{
    return CString::FromUtf8(std::to_string(value));
}

} // namespace

RangeMapItemData MakeRangeMapItemData(const UniGlyphRange& group)
{
    RangeMapItemData row;
    // Only the address is kept, so the group must outlive the row.
    row.group = &group;
    const std::string digits = group.id.ToUtf8();
    // At most nine digits, so std::stoi cannot overflow; an empty, longer or non-numeric id leaves
    // groupID at -1.
    if (!digits.empty() && digits.size() < 10 && digits.find_first_not_of("0123456789") == std::string::npos)
        row.groupID = std::stoi(digits);
    for (const UniGlyphSubRange& range : group.subRanges) {
        row.glyphTotal += static_cast<int32_t>(range.count);
        if (range.count <= kSmallRange)
            row.smallUnits += static_cast<int32_t>(range.maximum < 0x10000 ? range.count : 2 * range.count);
    }
    return row;
}

void AppendCodePoints(std::u16string& out, uint32_t first, uint32_t last)
{
    // The 64-bit counter lets the loop end even when last is 0xFFFFFFFF.
    for (uint64_t c = first; c <= last; ++c) {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 gives 0xF600 >> 10 = 0x3D, hence 0xD83D, then 0x200, hence 0xDE00; taking
            // off 0x10000 does not touch the low ten bits.
            out.push_back(static_cast<char16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF)));
            out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
        }
    }
}

int32_t CountGroupGlyphs(const RangeMapItemData& row, const GlyphCounter& count, LargeRangeCounts& pass)
{
    if (!row.group)
        return 0;
    // Small ranges are gathered here and counted in one call at the end, outside the cache.
    std::u16string small;
    small.reserve(static_cast<size_t>(row.smallUnits));
    int32_t total = 0;
    for (const UniGlyphSubRange& range : row.group->subRanges) {
        if (range.maximum < range.minimum)
            continue;
        if (range.count <= kSmallRange) {
            AppendCodePoints(small, range.minimum, range.maximum);
            continue;
        }
        // The key names no font, so a map reused for another font would return the first font's
        // counts.
        const auto key = std::make_pair(range.minimum, range.maximum);
        auto known = pass.find(key);
        if (known == pass.end()) {
            std::u16string text;
            AppendCodePoints(text, range.minimum, range.maximum);
            known = pass.emplace(key, count(text.data(), static_cast<int32_t>(text.size()))).first;
        }
        total += known->second;
    }
    return total + (small.empty() ? 0 : count(small.data(), static_cast<int32_t>(small.size())));
}

int CompareRanges(const void* a, const void* b)
{
    // Compared rather than subtracted, as a 64-bit difference need not fit the int result.
    const uint64_t x = *static_cast<const uint64_t*>(a);
    const uint64_t y = *static_cast<const uint64_t*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

std::u16string MergedEstimateText(const std::u16string& characters,
                                  const std::vector<std::pair<uint32_t, uint32_t>>& ranges)
{
    // An interval gives an even start marker 2v and an odd end marker 2v + 1, so at equal values
    // the start sorts first and repeats nest. "AA" gives 130, 130, 131, 131: the depth goes 1, 2,
    // 1, 0 and one A comes out.
    std::vector<uint64_t> markers;
    markers.reserve(2 * (characters.size() + ranges.size()));
    for (char16_t unit : characters) {
        markers.push_back(2 * uint64_t(unit));
        markers.push_back(2 * uint64_t(unit) + 1);
    }
    for (const auto& [first, last] : ranges) {
        if (last < first)
            continue;
        markers.push_back(2 * uint64_t(first));
        markers.push_back(2 * uint64_t(last) + 1);
    }
    if (markers.empty())
        return {};
    std::qsort(markers.data(), markers.size(), sizeof(uint64_t), CompareRanges);
    std::u16string text;
    int64_t depth = 0;
    uint64_t start = 0;
    for (size_t i = 0; i < markers.size(); ++i) {
        const uint64_t value = markers[i] >> 1;
        if ((markers[i] & 1) == 0) {
            if (depth++ == 0)
                start = value;
            continue;
        }
        if (--depth != 0)
            continue;
        // A range starting right after this one continues it.
        if (i + 1 < markers.size() && (markers[i + 1] >> 1) == value + 1) {
            // At depth 0 the next marker must be a start, so it is consumed here and `start` stays
            // put. For "AB", end 131 is followed by 132, whose value 66 is 65 + 1, and both
            // letters leave as one run.
            depth = 1;
            ++i;
            continue;
        }
        AppendCodePoints(text, static_cast<uint32_t>(start), static_cast<uint32_t>(value));
    }
    return text;
}

CString RangeRowLabel(const RangeMapItemData& row, const int32_t* count)
{
    CStringZ word;
    word.LoadString("$$$/FontEmbed/glyphs=glyphs");
    std::u16string label = row.group ? row.group->name.Str() : std::u16string();
    label += u" (";
    if (count) {
        label += Number(*count).Str() + u"/" + Number(row.glyphTotal).Str() + u" ";
    } else {
        label += Number(row.glyphTotal).Str();
    }
    label += word.GetString();
    label += u")\n";
    return CString(std::move(label));
}

CString RangeListOfChecked(const std::vector<RangeMapItemData>& rows, const std::vector<bool>& checked)
{
    std::u16string list;
    for (size_t i = 0; i < rows.size() && i < checked.size(); ++i) {
        if (!checked[i])
            continue;
        if (!list.empty())
            list.push_back(u'|');
        list += Number(rows[i].groupID).Str();
    }
    return CString(std::move(list));
}

} // namespace tarvel::dialogs
