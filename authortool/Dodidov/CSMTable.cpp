// The table of tuned cut-offs and its search.
#include "Dodidov/source/VArovezuParms.h"

#include "Dodidov/source/DodidovFontMapper.h"
#include "ObjectStore/TextStyle.h"

#include <array>
#include <vector>

namespace {

// In every row outside is the smaller of the two cut-offs, even where both are negative, as in
// light Courier at 6: -0.825 and -0.075.
struct Tuned {
    int32_t size;
    float outside;
    float inside;
};

// The rows shared by up to four names of a family. The italic flag tells apart groups that list
// the same name: upright and italic Arial both answer to "Arial", and FindCSMEntries picks between
// them by the flag.
struct Group {
    std::array<const char16_t*, 4> names;
    uint8_t italic;
    std::vector<Tuned> rows;
};

// The groups for dark text: 16 groups with 58 rows. A name may stand in only one group per italic
// value, because the search stops at the first other family after a match.
const std::vector<Group>& DarkGroups()
{
    static const std::vector<Group> groups = {
        {{u"Arial Italic", u"Arial", u"Arial Unicode MS", u""}, 1, {{6, -0.416f, 0.316f}, {12, -0.416f, 0.516f}, {20, -0.55f, 0.65f}}},
        {{u"Arial", u"Arial Unicode MS", u"", u""}, 0,
         {{6, -0.44f, 0.436f}, {8, -0.43f, 0.494f}, {9, -0.42f, 0.56f}, {13, -0.42f, 0.56f}, {20, -0.47f, 0.61f}}},
        {{u"Arial Black", u"", u"", u""}, 0, {{6, -0.42f, 0.56f}, {13, -0.42f, 0.56f}, {20, -0.47f, 0.61f}}},
        {{u"Bernard MT Condensed", u"", u"", u""}, 0, {{6, -0.29f, 0.77f}, {12, -0.44f, 0.54f}, {20, -0.55f, 0.65f}}},
        {{u"Century Gothic", u"Century", u"", u""}, 0, {{6, -0.45f, 0.33f}, {12, -0.43f, 0.53f}, {20, -0.55f, 0.65f}}},
        {{u"Comic", u"Comic Sans", u"Comic Sans MS", u""}, 0,
         {{6, -0.415f, 0.365f}, {12, -0.43f, 0.53f}, {20, -0.55f, 0.65f}}},
        {{u"Courier", u"Courier New", u"", u""}, 0,
         {{6, -0.53f, 0.25f}, {9, -0.44f, 0.2f}, {10, -0.438f, 0.238f}, {20, -0.6f, 0.4f}}},
        {{u"Curlz MT", u"", u"", u""}, 0, {{6, -0.485f, 0.336f}, {10, -0.438f, 0.238f}, {20, -0.6f, 0.4f}}},
        {{u"Georgia Italic", u"Georgia", u"", u""}, 1, {{6, -0.465f, 0.315f}, {12, -0.43f, 0.53f}, {20, -0.55f, 0.65f}}},
        {{u"Georgia", u"", u"", u""}, 0,
         {{6, -0.5f, 0.56f}, {8, -0.5f, 0.56f}, {9, -0.48f, 0.55f}, {10, -0.475f, 0.575f}, {20, -0.55f, 0.65f}}},
        {{u"Helvetica", u"", u"", u""}, 0,
         {{6, -0.407f, 0.373f}, {8, -0.39f, 0.49f}, {9, -0.42f, 0.56f}, {13, -0.42f, 0.56f}, {20, -0.47f, 0.61f}}},
        {{u"Impact", u"", u"", u""}, 0, {{6, -0.29f, 0.77f}, {20, -0.29f, 0.77f}}},
        {{u"Times Italic", u"Times", u"Times New Roman", u""}, 1,
         {{6, -0.437f, 0.337f}, {12, -0.43f, 0.53f}, {20, -0.55f, 0.65f}}},
        {{u"Times", u"Times New Roman", u"", u""}, 0, {{6, -0.485f, 0.336f}, {12, -0.44f, 0.54f}, {20, -0.55f, 0.65f}}},
        {{u"Trebuchet", u"Trebuchet MS", u"", u""}, 0,
         {{6, -0.36f, 0.42f}, {8, -0.39f, 0.49f}, {9, -0.42f, 0.56f}, {13, -0.42f, 0.56f}, {20, -0.47f, 0.61f}}},
        {{u"Verdana", u"", u"", u""}, 0,
         {{6, -0.405f, 0.304f}, {8, -0.407f, 0.373f}, {9, -0.42f, 0.56f}, {13, -0.42f, 0.56f}, {20, -0.47f, 0.61f}}},
    };
    return groups;
}

// The light counterpart has the same 16 name lists but 62 rows, since the tuned sizes differ too:
// light Arial has 6, 9, 12 and 20, dark Arial 6, 8, 9, 13 and 20.
const std::vector<Group>& LightGroups()
{
    static const std::vector<Group> groups = {
        {{u"Arial Italic", u"Arial", u"Arial Unicode MS", u""}, 1,
         {{6, -0.685f, 0.065f}, {9, -0.695f, 0.155f}, {12, -0.62f, 0.32f}, {20, -0.65f, 0.55f}}},
        {{u"Arial", u"Arial Unicode MS", u"", u""}, 0,
         {{6, -0.675f, 0.075f}, {9, -0.545f, 0.305f}, {12, -0.5f, 0.44f}, {20, -0.55f, 0.65f}}},
        {{u"Arial Black", u"", u"", u""}, 0,
         {{6, -0.575f, 0.175f}, {9, -0.395f, 0.455f}, {12, -0.42f, 0.52f}, {20, -0.55f, 0.65f}}},
        {{u"Bernard MT Condensed", u"", u"", u""}, 0,
         {{6, -0.473f, 0.393f}, {12, -0.443f, 0.498f}, {20, -0.637f, 0.695f}}},
        {{u"Century Gothic", u"Century", u"", u""}, 0,
         {{6, -0.715f, 0.035f}, {9, -0.735f, 0.115f}, {12, -0.65f, 0.29f}, {20, -0.66f, 0.54f}}},
        {{u"Comic", u"Comic Sans", u"Comic Sans MS", u""}, 0,
         {{6, -0.675f, 0.075f}, {9, -0.545f, 0.305f}, {12, -0.5f, 0.44f}, {20, -0.55f, 0.65f}}},
        {{u"Courier", u"Courier New", u"", u""}, 0,
         {{6, -0.825f, -0.075f}, {9, -0.825f, 0.025f}, {12, -0.82f, 0.12f}, {20, -0.86f, 0.34f}}},
        {{u"Curlz MT", u"", u"", u""}, 0, {{6, -0.781f, 0.01f}, {10, -0.824f, 0.059f}, {20, -0.86f, 0.34f}}},
        {{u"Georgia Italic", u"Georgia", u"", u""}, 1,
         {{6, -0.725f, 0.025f}, {9, -0.745f, 0.105f}, {12, -0.76f, 0.18f}, {20, -0.79f, 0.41f}}},
        {{u"Georgia", u"", u"", u""}, 0,
         {{6, -0.725f, 0.025f}, {9, -0.895f, 0.155f}, {12, -0.815f, 0.235f}, {20, -0.79f, 0.41f}}},
        {{u"Helvetica", u"", u"", u""}, 0,
         {{6, -0.675f, 0.075f}, {9, -0.595f, 0.255f}, {12, -0.55f, 0.39f}, {20, -0.55f, 0.65f}}},
        {{u"Impact", u"", u"", u""}, 0,
         {{6, -0.675f, 0.075f}, {9, -0.405f, 0.445f}, {12, -0.37f, 0.57f}, {20, -0.5f, 0.7f}}},
        {{u"Times Italic", u"Times", u"Times New Roman", u""}, 1,
         {{6, -0.735f, 0.015f}, {9, -0.785f, 0.065f}, {12, -0.73f, 0.21f}, {20, -0.88f, 0.32f}}},
        {{u"Times", u"Times New Roman", u"", u""}, 0,
         {{6, -0.765f, 0.105f}, {9, -0.835f, 0.195f}, {12, -0.76f, 0.32f}, {20, -0.8f, 0.4f}}},
        {{u"Trebuchet", u"Trebuchet MS", u"", u""}, 0,
         {{6, -0.675f, 0.075f}, {9, -0.595f, 0.255f}, {12, -0.5f, 0.44f}, {20, -0.55f, 0.65f}}},
        {{u"Verdana", u"", u"", u""}, 0,
         {{6, -0.675f, 0.075f}, {9, -0.595f, 0.255f}, {12, -0.54f, 0.4f}, {20, -0.55f, 0.65f}}},
    };
    return groups;
}

// Flattens the groups for one pixel mode and colour, keeping each group's rows adjacent, which the
// early stop in FindCSMEntries needs. The initialiser is positional: outside and inside swapped
// would still compile. The name pointers refer to string literals, so they stay valid as long as
// the table.
void AppendBlock(std::vector<CSMEntry>& table, const std::vector<Group>& groups, int32_t pixelMode,
                 TCSMEntryColor color)
{
    for (const Group& g : groups)
        for (const Tuned& t : g.rows)
            table.push_back(CSMEntry{pixelMode, color, {g.names[0], g.names[1], g.names[2], g.names[3]}, g.italic,
                                     t.size, t.outside, t.inside, 1.0f});
}

// Exact, case-sensitive comparison. The loop stops at the first difference or at the end of a, so
// the last test holds only when both strings end together: "Arial" does not match "Arial Black".
bool SameText(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

}  // namespace

// Builds the table on the first call and returns the same array from then on. The vector never
// changes afterwards, so pointers to its rows stay valid. The four blocks start at rows 0, 58, 116
// and 178 and end at 240; a count passed along with the table must not exceed that.
const CSMEntry* GetCSMTable()
{
    static const std::vector<CSMEntry> table = [] {
        std::vector<CSMEntry> t;
        t.reserve(kCSMTableSize);
        AppendBlock(t, DarkGroups(), 0, kCSMDark);
        AppendBlock(t, DarkGroups(), 1, kCSMDark);
        AppendBlock(t, LightGroups(), 0, kCSMLight);
        AppendBlock(t, LightGroups(), 1, kCSMLight);
        return t;
    }();
    return table.data();
}

// Weighs the channels into a brightness from 0 to 1; only values above 0.78 are light. Grey 199
// gives 0.7804 and is light, grey 198 gives 0.7765 and is dark, and pure green stays dark at
// 0.6094. A null style counts as dark.
TCSMEntryColor ColorClassOfStyle(const CTextStyle* style)
{
    if (!style)
        return kCSMDark;
    const SRGB c = style->color;
    const double luminance = (0.3086 * c.rgb.red + 0.6094 * c.rgb.green + 0.0820 * c.rgb.blue) / 255.0;
    return luminance > 0.78 ? kCSMLight : kCSMDark;
}

// Finds the rows around a size: lower is the largest tuned size not above it, upper the smallest
// above it. Upright dark Arial at 10 gives 9 and 13, at 5 no lower and 6, at 25 gives 20 and no
// upper. Either can be null, and both are when nothing matches, so callers must test each.
void FindCSMEntries(const CSMEntry* table, long count, const ADFRenderAttrs& attrs, const char16_t* fontName,
                    bool italic, TCSMEntryColor color, float size, const CSMEntry*& lower, const CSMEntry*& upper)
{
    lower = nullptr;
    upper = nullptr;
    if (!table || !fontName || !*fontName)
        return;
    size_t length = 0;
    while (fontName[length])
        ++length;
    if (fontName[length - 1] == u'*')
        return;
    const CString mapped = DodidovFontMapper::Instance().MapFontName(fontName);
    const int32_t pixelMode = attrs.pixelLayout == 0 ? 0 : 1;
    bool matchedBefore = false;
    for (long i = 0; i < count; ++i) {
        const CSMEntry& row = table[i];
        // This filter comes before the name test so that rows of another colour, mode or slant
        // cannot end a run of matches.
        if (row.color != color || row.pixelMode != pixelMode || (row.italic != 0) != italic)
            continue;
        bool matches = false;
        for (const char16_t* name : row.fontNames)
            if (name && SameText(name, mapped.GetString()))
                matches = true;
        if (!matches) {
            if (matchedBefore)
                break;  // a family's rows stand together
            continue;
        }
        matchedBefore = true;
        // A size equal to a row's goes to lower. The comparisons do not rely on the rows being
        // sorted by size.
        if (size < float(row.pointSize)) {
            if (!upper || upper->pointSize > row.pointSize)
                upper = &row;
        } else if (!lower || lower->pointSize < row.pointSize) {
            lower = &row;
        }
    }
}
