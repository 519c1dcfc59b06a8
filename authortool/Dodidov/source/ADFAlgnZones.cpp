// Alignment zones: stems and heights found in a coarse image of a glyph's
// distance field, with font-wide fallbacks measured from "Z", "z", "L" and
// "l".
#include "Dodidov/source/ADF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The longer side runs along the direction in which edges are located: 220 columns by 100 rows for
// stems, 100 by 220 for tops. Both images hold 22,000 samples, so one buffer serves both, followed
// by a 220-entry profile.
constexpr unsigned kWide = 220;
constexpr unsigned kNarrow = 100;
constexpr size_t kWorkFloats = kWide * kNarrow + kWide;

// How one character class is searched: how many stems and tops to look for, which font-wide values
// stand in when none are found, and the level of the detection field. A count of 0 or -1 skips the
// search.
struct ZoneClass {
    int stems;    // -1 not looked for
    int heights;  // 0 none
    bool upper;   // fallback: upper (L, Z) or lower (l, z)
    int level;
};

// Indexed by the class that ADFZoneClassOf returns. The equals sign is class 9, for example: no
// stem search, two tops, and the stem of "L" as its x position. Classes 11 and 12 search nothing
// and take both values from the fallbacks, so level 0 is enough.
const ZoneClass kClasses[13] = {
    {0, 0, true, 0},   // unused
    {1, 0, false, 5},  {1, 0, true, 5},  {2, 0, false, 5}, {2, 0, true, 5},  {3, 0, false, 5}, {1, 1, true, 5},
    {1, 2, true, 5},   {2, 1, true, 5},  {-1, 2, true, 5}, {-1, 1, true, 5}, {-1, 0, false, 0}, {-1, 0, true, 0},
};

// Both ends are inclusive. The list is ordered by class and not by code, so it has to be searched
// from the start.
struct CodeRange {
    unsigned short first, last;
    unsigned char zoneClass;
};

// Codes 33 to 511 by class; every code not listed is class 12.
const CodeRange kCodes[] = {
    // class 1
    {97, 103, 1}, {105, 107, 1}, {112, 114, 1}, {116, 116, 1}, {162, 162, 1}, {222, 222, 1}, {224, 229, 1},
    {231, 240, 1}, {253, 254, 1}, {257, 257, 1}, {259, 259, 1}, {261, 261, 1}, {263, 263, 1}, {265, 265, 1},
    {267, 267, 1}, {269, 269, 1}, {271, 271, 1}, {273, 273, 1}, {275, 275, 1}, {277, 277, 1}, {279, 279, 1},
    {281, 281, 1}, {283, 283, 1}, {285, 285, 1}, {287, 287, 1}, {289, 289, 1}, {291, 291, 1}, {297, 297, 1},
    {299, 299, 1}, {301, 301, 1}, {303, 303, 1}, {305, 305, 1}, {309, 309, 1}, {311, 312, 1}, {314, 314, 1},
    {316, 316, 1}, {318, 318, 1}, {320, 320, 1}, {322, 322, 1}, {341, 341, 1}, {343, 343, 1}, {345, 345, 1},
    {355, 355, 1}, {357, 357, 1}, {359, 359, 1}, {383, 383, 1}, {402, 402, 1}, {462, 462, 1}, {464, 464, 1},
    {507, 507, 1},
    // class 2
    {33, 33, 2}, {36, 36, 2}, {40, 42, 2}, {44, 44, 2}, {46, 46, 2}, {49, 49, 2}, {52, 53, 2}, {63, 64, 2},
    {67, 67, 2}, {69, 71, 2}, {73, 75, 2}, {80, 80, 2}, {82, 82, 2}, {84, 84, 2}, {89, 89, 2}, {91, 91, 2},
    {93, 93, 2}, {123, 125, 2}, {161, 161, 2}, {163, 163, 2}, {165, 166, 2}, {169, 169, 2}, {174, 174, 2},
    {180, 180, 2}, {182, 182, 2}, {185, 185, 2}, {191, 191, 2}, {198, 207, 2}, {221, 221, 2}, {262, 262, 2},
    {264, 264, 2}, {266, 266, 2}, {268, 268, 2}, {274, 274, 2}, {276, 276, 2}, {278, 278, 2}, {280, 280, 2},
    {282, 282, 2}, {284, 284, 2}, {286, 286, 2}, {288, 288, 2}, {290, 290, 2}, {296, 296, 2}, {298, 298, 2},
    {300, 300, 2}, {302, 302, 2}, {304, 304, 2}, {308, 308, 2}, {310, 310, 2}, {313, 313, 2}, {315, 315, 2},
    {317, 317, 2}, {319, 319, 2}, {321, 321, 2}, {340, 340, 2}, {342, 342, 2}, {344, 344, 2}, {354, 354, 2},
    {356, 356, 2}, {358, 358, 2}, {374, 374, 2}, {376, 376, 2}, {399, 399, 2}, {463, 463, 2}, {508, 508, 2},
    // class 3
    {104, 104, 3}, {110, 111, 3}, {117, 117, 3}, {181, 181, 3}, {230, 230, 3}, {241, 246, 3}, {248, 252, 3},
    {293, 293, 3}, {295, 295, 3}, {307, 307, 3}, {324, 324, 3}, {326, 326, 3}, {328, 329, 3}, {331, 331, 3},
    {333, 333, 3}, {335, 335, 3}, {337, 337, 3}, {339, 339, 3}, {361, 361, 3}, {363, 363, 3}, {365, 365, 3},
    {367, 367, 3}, {369, 369, 3}, {371, 371, 3}, {417, 417, 3}, {432, 432, 3}, {466, 466, 3}, {468, 468, 3},
    {470, 470, 3}, {472, 472, 3}, {474, 474, 3}, {476, 476, 3}, {509, 509, 3}, {511, 511, 3},
    // class 4
    {37, 37, 4}, {48, 48, 4}, {66, 66, 4}, {68, 68, 4}, {72, 72, 4}, {77, 79, 4}, {81, 81, 4}, {85, 85, 4},
    {164, 164, 4}, {167, 167, 4}, {208, 214, 4}, {216, 220, 4}, {223, 223, 4}, {270, 270, 4}, {272, 272, 4},
    {292, 292, 4}, {294, 294, 4}, {306, 306, 4}, {323, 323, 4}, {325, 325, 4}, {327, 327, 4}, {330, 330, 4},
    {332, 332, 4}, {334, 334, 4}, {336, 336, 4}, {338, 338, 4}, {360, 360, 4}, {362, 362, 4}, {364, 364, 4},
    {366, 366, 4}, {368, 368, 4}, {370, 370, 4}, {416, 416, 4}, {431, 431, 4}, {465, 465, 4}, {467, 467, 4},
    {469, 469, 4}, {471, 471, 4}, {473, 473, 4}, {475, 475, 4}, {510, 510, 4},
    // classes 5 to 11
    {109, 109, 5}, {43, 43, 6}, {96, 96, 6}, {172, 172, 6}, {183, 183, 6}, {247, 247, 6}, {58, 59, 7},
    {177, 177, 7}, {34, 34, 8}, {168, 168, 8}, {35, 35, 9}, {61, 61, 9}, {45, 45, 10}, {94, 95, 10},
    {126, 126, 10}, {173, 173, 10}, {175, 175, 10}, {108, 108, 11}, {115, 115, 11}, {118, 122, 11},
    {255, 255, 11}, {347, 347, 11}, {349, 349, 11}, {351, 351, 11}, {353, 353, 11}, {373, 373, 11},
    {375, 375, 11}, {378, 378, 11}, {380, 380, 11}, {382, 382, 11},
};

// Edges of a field's coarse image: direction 1 tops (from inside below to
// outside above, scanning rows), direction 0 left edges of stems (outside
// on the left, inside on the right, scanning columns). On entry `count` is
// the number wanted, on return the number found; positions in ADF units.
void DetectEdges(const ADFGlyph* adf, unsigned direction, unsigned columns, unsigned rows, float, void* work,
                 unsigned* count, float* positions)
{
    // The count is both input and output. Clearing it first makes each early return report no
    // edges.
    const unsigned wanted = *count;
    *count = 0;
    if (!adf)
        return;
    float* image = static_cast<float*>(work);
    const unsigned length = std::max(columns, rows);
    // The caller's buffer must hold the image plus one entry for each step of the longer side. The
    // profile is cleared because the buffer is reused from glyph to glyph.
    float* profile = image + size_t(columns) * rows;
    std::fill(profile, profile + length, 0.0f);
    const ADFGlyphHeader* h = ADFHeader(adf);
    auto clampIndex = [](double v, unsigned limit) {
        // Written as a negated test so that NaN gives index 0 too.
        if (!(v > 0))
            return 0u;
        if (v > double(limit - 1))
            return limit - 1;
        return unsigned(v);
    };
    // The glyph's box in samples, widened by two on each side so that the outline has outside
    // samples around it. A left edge at 0.25 of 220 columns gives 55 - 2 = 53.
    const unsigned c0 = clampIndex(std::floor(double(h->boxLeft) * columns) - 2, columns);
    const unsigned c1 = clampIndex(std::floor(double(h->boxRight) * columns) + 2, columns);
    const unsigned r0 = clampIndex(std::floor(double(h->boxBottom) * rows) - 2, rows);
    const unsigned r1 = clampIndex(std::floor(double(h->boxTop) * rows) + 2, rows);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            float& v = image[size_t(r) * columns + c];
            // Samples beyond the box count as outside without a query to the field.
            if (r < r0 || r > r1 || c < c0 || c > c1) {
                v = -1.0f;
                continue;
            }
            const float p[2] = {float(c) / float(columns), float(r) / float(rows)};
            v = ADFReconstructDistAbs(adf, p);
        }
    auto at = [&](unsigned r, unsigned c) { return image[size_t(r) * columns + c]; };
    // The scans read a neighbour on both sides, so at least one sample must lie between the
    // borders.
    if (r1 < r0 + 2 || c1 < c0 + 2)
        return;
    if (direction == 1) {
        for (unsigned r = r0 + 1; r < r1; ++r)
            for (unsigned c = c0 + 1; c < c1; ++c) {
                const float a = at(r - 1, c), b = at(r + 1, c);
                if (a * b < 0) {
                    // Positive where the glyph is inside below and outside above; the bottom of a
                    // stroke gives a negative value and is dropped. The middle sample is near 0
                    // when the edge runs through this row, and the factor 3 marks down rows the
                    // edge merely passes close to.
                    const float v = a - b - 3 * std::fabs(at(r, c));
                    if (v > 0)
                        profile[r] += v;
                }
            }
        // Scales the profile to the share of the glyph's width an edge covers. Across a flat edge
        // the distance changes by about 2 / rows between the two neighbours, so an edge over the
        // full width sums to about 1 and one over half of it to about 0.5.
        const float factor = float(rows) / (2.0f * float(c1 - c0 + 1));
        for (unsigned r = r0 + 1; r < r1; ++r)
            profile[r] *= factor;
    } else {
        for (unsigned r = r0 + 1; r < r1; ++r)
            for (unsigned c = c0 + 1; c < c1; ++c) {
                const float a = at(r, c - 1), b = at(r, c + 1);
                if (a * b < 0) {
                    // The mirror of the test for tops: outside on the left and inside on the right
                    // gives a positive value, so right edges of stems are dropped.
                    const float v = b - a - 3 * std::fabs(at(r, c));
                    if (v > 0)
                        profile[c] += v;
                }
            }
        const float factor = float(columns) / (2.0f * float(r1 - r0 + 1));
        for (unsigned c = c0 + 1; c < c1; ++c)
            profile[c] *= factor;
    }
    // Peaks: one is recorded once the profile has stayed below it for 13 %
    // of its length; nearer peaks merge into the highest.
    std::vector<std::pair<float, unsigned>> peaks;
    float peak = 0;
    unsigned peakAt = 0;
    for (unsigned i = 0; i < length; ++i) {
        const float v = profile[i];
        // A peak of 0 means that none is open. One opens above 0.04, an edge along roughly 4 % of
        // the glyph's extent, which keeps small noise out.
        if (peak == 0) {
            if (v > 0.04f) {
                peak = v;
                peakAt = i;
            }
        } else if (v >= peak) {
            peak = v;
            peakAt = i;
        } else if (float(i - peakAt) / float(length) > 0.13f) {
            peaks.emplace_back(peak, peakAt);
            peak = 0;
        }
    }
    // The highest peaks are kept, then put back in order of position, because callers take the
    // first entry as the leftmost or lowest edge. Among equal heights the stable sort favours the
    // earlier one.
    if (peaks.size() > wanted) {
        std::stable_sort(peaks.begin(), peaks.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        peaks.resize(wanted);
        std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    for (size_t k = 0; k < peaks.size(); ++k)
        positions[k] = float(peaks[k].second) / float(length);
    *count = unsigned(peaks.size());
}

ADFGlyph* DetectionField(const ADFPath* path, int level)
{
    ADFGenAttrs attrs;
    attrs.maxLevel = level;
    attrs.errorTolerance = 0.0002f;
    attrs.nearMargin = 0;
    return ADFGenerateADF(0, path, &attrs);
}

}  // namespace

int ADFZoneClassOf(unsigned charCode)
{
    if (charCode < 33 || charCode > 511)
        return 12;
    for (const CodeRange& r : kCodes)
        if (charCode >= r.first && charCode <= r.last)
            return r.zoneClass;
    return 12;
}

ADFAlgnZoneDetector* ADFInitAlgnZoneDetection(ADFSystem system, void* context, uint64_t, ADFOutlinesCallback outlines)
{
    // The zero fill matters: a measurement that fails leaves its value at 0, which means not
    // found. The work buffer follows the struct in the same block, so one free releases both.
    auto* detector =
        static_cast<ADFAlgnZoneDetector*>(std::calloc(1, sizeof(ADFAlgnZoneDetector) + kWorkFloats * sizeof(float)));
    if (!detector)
        return nullptr;
    detector->work = reinterpret_cast<float*>(detector + 1);
    // Without a callback the detector still works, with all four fallbacks at 0.
    if (!outlines)
        return detector;
    // The order counts: the first two letters are measured for height, the last two for the left
    // edge of their stem.
    const unsigned codes[4] = {u'Z', u'z', u'L', u'l'};
    float* results[4] = {&detector->capHeight, &detector->xHeight, &detector->upperStemX, &detector->lowerStemX};
    for (int k = 0; k < 4; ++k) {
        ADFPath* path = outlines(system, context, codes[k]);
        if (!path)
            continue;
        ADFGlyph* field = DetectionField(path, 5);
        if (field) {
            const ADFGlyphHeader* h = ADFHeader(field);
            float positions[2] = {0, 0};
            // "Z" and "z" have two tops, those of the lower and the upper bar. Both must be found
            // before the upper one is taken as the height.
            unsigned count = k < 2 ? 2 : 1;
            DetectEdges(field, k < 2 ? 1 : 0, k < 2 ? kNarrow : kWide, k < 2 ? kWide : kNarrow, 0, detector->work,
                        &count, positions);
            if (k < 2) {
                if (count == 2) {
                    // Undoes the field's scaling to get back to path units above the baseline. A
                    // height under 70 % of the glyph's own box is rejected: with a box 10,000
                    // high, 6,500 becomes 0.
                    const float height = (positions[1] - h->offsetY) / h->scale;
                    *results[k] = height >= 0.7f * (path->yMax - path->yMin) ? height : 0;
                }
            } else if (count == 1) {
                *results[k] = (positions[0] - h->offsetX) / h->scale;
            }
            ADFDestroyADF(system, field);
        }
        std::free(path->cmds);
        // The path struct stays with the callback's side, so its pointer must not be left on the
        // freed block.
        path->cmds = nullptr;
    }
    return detector;
}

void ADFTermAlgnZoneDetection(ADFSystem, ADFAlgnZoneDetector* detector)
{
    std::free(detector);
}

// Searches the glyph's own field for the edges its class asks for, starts from the font-wide
// values where a search finds nothing, and leaves the result packed in the path. The field is
// temporary, and the detector's work buffer is overwritten, so one detector must not serve two
// calls at once.
void ADFDetectAlgnZones(ADFSystem system, ADFAlgnZoneDetector* detector, ADFPath* path)
{
    if (!path)
        return;
    if (!detector) {
        path->zoneFlags = 0;
        return;
    }
    const int classIndex = ADFZoneClassOf(path->charCode);
    const ZoneClass& zc = kClasses[classIndex];
    ADFGlyph* field = DetectionField(path, zc.level);
    if (!field) {
        path->zoneFlags = 0;
        return;
    }
    ADFGlyphHeader* h = ADFHeader(field);
    const float fallbackStem = zc.upper ? detector->upperStemX : detector->lowerStemX;
    const float fallbackHeight = zc.upper ? detector->capHeight : detector->xHeight;
    float xPosition = fallbackStem, xSize = 0, ySize = fallbackHeight;
    float positions[3] = {0, 0, 0};
    if (zc.stems > 0) {
        // The letter "m" asks for three stems although two are used: asking for two could keep the
        // outer pair and measure the distance from first to last. The positions array must hold
        // the largest count in kClasses.
        unsigned count = unsigned(zc.stems);
        DetectEdges(field, 0, kWide, kNarrow, 0, detector->work, &count, positions);
        if (count > 0) {
            xPosition = (positions[0] - h->offsetX) / h->scale;
            if (count >= 2) {
                // The distance between the left edges of the first two stems, not the thickness of
                // a stem.
                xSize = (positions[1] - positions[0]) / h->scale;
                if (h->scale * xSize < 0.13f)
                    xSize = 0;
            }
        }
    }
    if (zc.heights > 0) {
        unsigned count = unsigned(zc.heights);
        DetectEdges(field, 1, kNarrow, kWide, 0, detector->work, &count, positions);
        if (count > 0) {
            // Takes the highest top found, as a distance from the baseline whichever side it lies
            // on.
            ySize = std::fabs((positions[count - 1] - h->offsetY) / h->scale);
            // A top within 13 % of the square from the baseline gives 0 and not the fallback. The
            // underscore, code 95, is exempt, since its bar lies close to the baseline.
            if (h->scale * ySize < 0.13f && path->charCode != 95)
                ySize = 0;
        }
    }
    // Zones are stored as fractions of the em, so 10,240 units of a 20,480 em become 0.5. An em
    // size of 0 would divide by zero, hence the 1.
    const float em = path->emSize != 0 ? path->emSize : 1.0f;
    h->zoneXPosition = xPosition / em;
    h->zoneYPosition = 0;
    h->zoneXSize = xSize / em;
    h->zoneYSize = ySize / em;
    // Both zone bits are set, whether the values were measured or came from the fallbacks.
    h->zoneFlags = 3;
    ADFPackAlgnZones(field, path);
    ADFDestroyADF(system, field);
}
