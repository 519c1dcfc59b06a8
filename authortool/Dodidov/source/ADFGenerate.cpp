// Generation of a glyph's adaptively sampled distance field, its point
// queries and the packing of its zone values.
#include "Dodidov/source/ADF.h"
#include "Dodidov/source/ADFInternPath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// A finished leaf is recorded by replacing the id at its centre point with one of these four
// values. SCBuildADFQuadtree takes any id from 0xFFFB up as a leaf, so the markers must stay the
// highest values and feature ids must stay below them.
constexpr unsigned short kMarkerPlain = 0xFFFE;
constexpr unsigned short kMarkerTwoSections = 0xFFFD;
constexpr unsigned short kMarkerCornerKind1 = 0xFFFC;
constexpr unsigned short kMarkerCornerKind2 = 0xFFFB;
constexpr size_t kPayloadCapacity = 16384;
constexpr float kHalfDiagonal = 1.4142137f;
// Grids up to this many points a side are dense arrays; finer ones keep
// only the points a generation computes.
constexpr uint32_t kDenseGridSide = 1025;

// The distance and nearest-feature id at every grid point a generation has
// computed; -1.0 is a distance not yet known.
class SampleGrid {
public:
    explicit SampleGrid(uint32_t side) : m_side(side)
    {
        if (side <= kDenseGridSide) {
            m_distance.assign(size_t(side) * side, -1.0f);
            m_id.assign(size_t(side) * side, 0);
        }
    }
    bool Dense() const { return !m_distance.empty(); }
    float Distance(uint64_t index) const
    {
        if (Dense())
            return m_distance[size_t(index)];
        const auto it = m_sparse.find(index);
        return it == m_sparse.end() ? -1.0f : it->second.distance;
    }
    unsigned short Id(uint64_t index) const
    {
        if (Dense())
            return m_id[size_t(index)];
        const auto it = m_sparse.find(index);
        return it == m_sparse.end() ? 0 : it->second.id;
    }
    void Set(uint64_t index, float distance, unsigned short id)
    {
        if (Dense()) {
            m_distance[size_t(index)] = distance;
            m_id[size_t(index)] = id;
        } else {
            m_sparse[index] = {distance, id};
        }
    }
    void SetId(uint64_t index, unsigned short id)
    {
        if (Dense())
            m_id[size_t(index)] = id;
        else
            m_sparse[index].id = id;
    }
    void SetDistance(uint64_t index, float distance)
    {
        if (Dense())
            m_distance[size_t(index)] = distance;
        else
            m_sparse[index].distance = distance;
    }
    uint32_t Side() const { return m_side; }

private:
    struct Entry {
        float distance = -1.0f;
        unsigned short id = 0;
    };
    uint32_t m_side;
    std::vector<float> m_distance;
    std::vector<unsigned short> m_id;
    std::unordered_map<uint64_t, Entry> m_sparse;
};

}  // namespace

// The working state of one generation.
struct SCGenData {
    InternPath* path = nullptr;
    ADFGenAttrs attrs;
    uint32_t t = 0;  // grid points a side
    SampleGrid* grid = nullptr;
    // A record is 18 floats, nine of field A then nine of field B, and a corner leaf adds six: the
    // corner's x and y, then its two directions.
    std::vector<float> payload;  // data of the special leaves
    bool havePayload = false;
    uint64_t cellCount = 0;
    uint64_t valueCount = 0;
};

// One cell: level, lower-left grid point, half-step in grid points and its
// half-size in ADF units.
struct SCGenCellData {
    int32_t level = 0;
    uint32_t column = 0;
    uint32_t row = 0;
    uint32_t halfStep = 0;
    float h = 0.5f;
};

namespace {

// Lagrange weights for samples at s = 0, 0.5 and 1. Each is 1 at its own sample and 0 at the other
// two, so the surface passes through the samples. At s = 0.25 they are 0.375, 0.75 and -0.125,
// which sum to 1.
float Weight(int i, float s)
{
    switch (i) {
    case 0:
        return 2 * (s - 0.5f) * (s - 1);
    case 1:
        return -4 * s * (s - 1);
    default:
        return 2 * s * (s - 0.5f);
    }
}

// The biquadratic value of nine samples at (u, v) inside their cell.
float Biquadratic(const float* samples, float u, float v)
{
    float sum = 0;
    for (int j = 0; j < 3; ++j) {
        const float wv = Weight(j, v);
        for (int i = 0; i < 3; ++i)
            sum += wv * Weight(i, u) * samples[3 * j + i];
    }
    return sum;
}

float CrossF(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

// The distance of a special leaf at an offset (vx, vy) from its corner,
// from its two field values: the nearest feature by region.
float CombineLeaf(int type, float fieldA, float fieldB, float vx, float vy, const float* dirA, const float* dirB)
{
    if (type == 2)
        return std::fabs(fieldA) < std::fabs(fieldB) ? fieldA : fieldB;
    const float pa = vx * dirA[0] + vy * dirA[1];
    const float pb = vx * dirB[0] + vy * dirB[1];
    // Behind both directions the corner itself is nearest, and the leaf type supplies the sign.
    // With directions (1, 0) and (0, 1) and offset (-0.3, -0.4), type 3 gives 0.5 and type 4 gives
    // -0.5; offset (0.2, -0.1) takes fieldA.
    if (pa <= 0 && pb <= 0) {
        const float d = std::sqrt(vx * vx + vy * vy);
        return type == 3 ? d : -d;
    }
    if (pa > 0 && pb <= 0)
        return fieldA;
    if (pb > 0 && pa <= 0)
        return fieldB;
    return std::fabs(fieldA) < std::fabs(fieldB) ? fieldA : fieldB;
}

uint64_t Index(const SCGenData& gen, uint64_t column, uint64_t row) { return column + row * gen.t; }

void PointOf(const SCGenData& gen, double column, double row, float* point)
{
    // Grid coordinates 0 to t - 1 map onto 0 to 1, and fractional ones are allowed. With t = 17,
    // column 4 is at 0.25.
    point[0] = float(column / double(gen.t - 1));
    point[1] = float(row / double(gen.t - 1));
}

float SampleAt(SCGenData& gen, uint64_t column, uint64_t row, unsigned short* id = nullptr)
{
    const uint64_t index = Index(gen, column, row);
    float d = gen.grid->Distance(index);
    // Distances are computed on first use and then shared by the cells that meet at the point. A
    // true distance of exactly -1.0 is just computed again.
    if (d == -1.0f) {
        float p[2];
        PointOf(gen, double(column), double(row), p);
        unsigned short nearest = 0;
        d = DistFrom2DPath(gen.path, p, &nearest);
        gen.grid->Set(index, d, nearest);
    }
    if (id)
        *id = gen.grid->Id(index);
    return d;
}

// The distance to one section, continued straight past a corner's end.
float ContinuedSectionDistance(SCGenData& gen, const float* p, int section, const InternCorner* corner, bool isA)
{
    float d = DistFrom2DPathSection(gen.path, p, static_cast<unsigned short>(section));
    if (!corner)
        return d;
    const float vx = p[0] - corner->x, vy = p[1] - corner->y;
    if (isA) {
        // A negative projection puts p behind the corner, where the signed distance to the
        // straight line along dirA takes over if it is smaller in magnitude. TrySpecialLeaf
        // continues its samples in the same way; the two must agree or its quarter-point test
        // would compare different fields.
        if (vx * corner->dirA[0] + vy * corner->dirA[1] < 0) {
            const float c = CrossF(corner->dirA[0], corner->dirA[1], vx, vy);
            if (std::fabs(c) < std::fabs(d))
                d = c;
        }
    } else if (vx * corner->dirB[0] + vy * corner->dirB[1] < 0) {
        // The operands are swapped against the dirA case so that the signs match behind the
        // corner: with dirA (1, 0), dirB (0, 1) and offset (-0.1, -0.2) the results are -0.2 and
        // -0.1.
        const float c = CrossF(vx, vy, corner->dirB[0], corner->dirB[1]);
        if (std::fabs(c) < std::fabs(d))
            d = c;
    }
    return d;
}

// Tries a two-section or corner leaf for the cell; appends its data to the
// payload and returns true on success.
bool TrySpecialLeaf(SCGenData& gen, const SCGenCellData& cell, const float* samples, const unsigned short* ids,
                    const float* quarterTrue)
{
    InternPath& path = *gen.path;
    int corner = -1;
    int sections[2] = {-1, -1};
    int sectionCount = 0;
    // Odd ids are corners and even ids are sections. The nine samples may name at most one corner
    // and two sections; a cell with more is left to subdivision.
    for (int k = 0; k < 9; ++k) {
        const int id = ids[k];
        if (id & 1) {
            if (corner >= 0 && corner != id)
                return false;
            corner = id;
        } else if (id != sections[0] && id != sections[1]) {
            if (sectionCount == 2)
                return false;
            sections[sectionCount++] = id;
        }
    }
    const InternCorner* record = nullptr;
    int a = -1, b = -1;
    if (corner < 0) {
        if (sectionCount != 2)
            return false;
        const int p = sections[0], q = sections[1];
        // A section id halved indexes the corner table, so a shared corner is looked for at both
        // sections' positions and accepted if it joins this pair in either order. If neither does,
        // the leaf becomes type 2.
        auto joins = [&](int at) -> const InternCorner* {
            if (at < 0 || size_t(at / 2) >= path.corners.size())
                return nullptr;
            const InternCorner& c = path.corners[size_t(at / 2)];
            if (c.kind == 0)
                return nullptr;
            if ((c.sectionA == p && c.sectionB == q) || (c.sectionA == q && c.sectionB == p))
                return &c;
            return nullptr;
        };
        record = joins(p);
        if (!record)
            record = joins(q);
        if (record) {
            a = record->sectionA;
            b = record->sectionB;
        } else {
            a = p;
            b = q;
        }
    } else {
        if (size_t((corner - 1) / 2) >= path.corners.size())
            return false;
        record = &path.corners[size_t((corner - 1) / 2)];
        if (record->kind == 0)
            return false;
        a = record->sectionA;
        b = record->sectionB;
        for (int k = 0; k < sectionCount; ++k)
            if (sections[k] != a && sections[k] != b)
                return false;
    }
    // Corner ids are 2 * index + 1, so the record at index 3 has id 7, and (7 - 1) / 2 leads back
    // to 3.
    const int cornerId = record ? int(record - path.corners.data()) * 2 + 1 : -1;
    float fieldA[9], fieldB[9];
    const uint32_t hs = cell.halfStep;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int k = 3 * j + i;
            float p[2];
            PointOf(gen, double(cell.column) + i * hs, double(cell.row) + j * hs, p);
            // Where the section is already the nearest feature, the stored sample is its distance;
            // elsewhere the section is queried alone.
            fieldA[k] = ids[k] == a ? samples[k] : DistFrom2DPathSection(&path, p, static_cast<unsigned short>(a));
            fieldB[k] = ids[k] == b ? samples[k] : DistFrom2DPathSection(&path, p, static_cast<unsigned short>(b));
            if (!record)
                continue;
            const float vx = p[0] - record->x, vy = p[1] - record->y;
            const float pa = vx * record->dirA[0] + vy * record->dirA[1];
            const float pb = vx * record->dirB[0] + vy * record->dirB[1];
            if (pa < 0) {
                const float c = CrossF(record->dirA[0], record->dirA[1], vx, vy);
                if (std::fabs(c) < std::fabs(fieldA[k]))
                    fieldA[k] = c;
            }
            if (pb < 0) {
                const float c = CrossF(vx, vy, record->dirB[0], record->dirB[1]);
                if (std::fabs(c) < std::fabs(fieldB[k]))
                    fieldB[k] = c;
            }
            // The sample's region must agree with its nearest feature.
            const int id = ids[k];
            // CombineLeaf uses these same regions when the leaf is read back. Where a sample's
            // nearest feature contradicts its region, reading would pick the other field, so the
            // cell is refused.
            if (pa <= 0 && pb <= 0) {
                if (id != cornerId)
                    return false;
            } else if (pa > 0 && pb <= 0) {
                if (id != a)
                    return false;
            } else if (pb > 0 && pa <= 0) {
                if (id != b)
                    return false;
            } else if (id == a) {
                if (std::fabs(fieldA[k]) > std::fabs(fieldB[k]))
                    return false;
            } else if (id == b) {
                if (std::fabs(fieldB[k]) > std::fabs(fieldA[k]))
                    return false;
            }
        }
    const int type = !record ? 2 : record->kind == 1 ? 3 : 4;
    if (hs > 1) {
        static const float quarters[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
        for (int q = 0; q < 4; ++q) {
            float p[2];
            PointOf(gen, double(cell.column) + quarters[q][0] * 2 * hs, double(cell.row) + quarters[q][1] * 2 * hs, p);
            const float va = Biquadratic(fieldA, quarters[q][0], quarters[q][1]);
            const float vb = Biquadratic(fieldB, quarters[q][0], quarters[q][1]);
            // Both fields are tested by themselves as well as combined: one that CombineLeaf does
            // not choose at this quarter point may still be chosen elsewhere in the cell.
            if (std::fabs(va - ContinuedSectionDistance(gen, p, a, record, true)) > gen.attrs.errorTolerance)
                return false;
            if (std::fabs(vb - ContinuedSectionDistance(gen, p, b, record, false)) > gen.attrs.errorTolerance)
                return false;
            const float vx = record ? p[0] - record->x : 0, vy = record ? p[1] - record->y : 0;
            const float combined = CombineLeaf(type, va, vb, vx, vy, record ? record->dirA : nullptr,
                                               record ? record->dirB : nullptr);
            if (std::fabs(combined - quarterTrue[q]) > gen.attrs.errorTolerance)
                return false;
        }
    }
    const size_t at = gen.payload.size();
    gen.payload.insert(gen.payload.end(), fieldA, fieldA + 9);
    gen.payload.insert(gen.payload.end(), fieldB, fieldB + 9);
    if (record) {
        const float extra[6] = {record->x, record->y, record->dirA[0], record->dirA[1], record->dirB[0], record->dirB[1]};
        gen.payload.insert(gen.payload.end(), extra, extra + 6);
    }
    const uint64_t centre = Index(gen, cell.column + hs, cell.row + hs);
    // The leaf's values are already in the payload, so the centre's distance slot is free to carry
    // the record's index. Indexes stay below 16384, which a float holds exactly.
    gen.grid->SetDistance(centre, float(at));
    gen.grid->SetId(centre, type == 2 ? kMarkerTwoSections : type == 3 ? kMarkerCornerKind1 : kMarkerCornerKind2);
    gen.valueCount += record ? 24 : 18;
    return true;
}

// Child k of a cell: lower-left, lower-right, upper-left, upper-right.
SCGenCellData ChildCell(const SCGenCellData& cell, int k)
{
    SCGenCellData child;
    child.level = cell.level + 1;
    child.halfStep = cell.halfStep / 2;
    child.h = cell.h / 2;
    // Bit 0 of k moves right and bit 1 moves up, the order in which ADFReconstructDistAbs picks a
    // child. From column 0, row 0, halfStep 8, child 2 starts at column 0, row 8 with halfStep 4.
    child.column = cell.column + ((k & 1) ? cell.halfStep : 0);
    child.row = cell.row + ((k & 2) ? cell.halfStep : 0);
    return child;
}

void MakePlainLeaf(SCGenData& gen, const SCGenCellData& cell)
{
    // The centre lies strictly inside the cell, so no other leaf samples it and its id can be
    // replaced. Its distance stays, being the fifth of the leaf's nine values.
    gen.grid->SetId(Index(gen, cell.column + cell.halfStep, cell.row + cell.halfStep), kMarkerPlain);
    gen.valueCount += 9;
}

}  // namespace

// Splits cells until they can be leaves, and leaves its result in the grid and the counters, not
// in a tree. cellCount takes in split cells as well as leaves, and valueCount the numbers the
// leaves will store. SCBuildADFQuadtree later finds the same cells again from the markers.
static void SCSubdivDistField(SCGenData* gen, SCGenCellData* cell)
{
    const uint32_t hs = cell->halfStep;
    float samples[9];
    unsigned short ids[9];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            samples[3 * j + i] = SampleAt(*gen, cell->column + uint64_t(i) * hs, cell->row + uint64_t(j) * hs, &ids[3 * j + i]);
    ++gen->cellCount;
    // h * kHalfDiagonal is the distance from the centre to a corner of the cell, about 0.707 for
    // the root. If the nearest feature is farther than that plus nearMargin, the cell becomes a
    // plain leaf without an error test, as does one at maxLevel.
    if (cell->level < gen->attrs.maxLevel && std::fabs(samples[4]) <= cell->h * kHalfDiagonal + gen->attrs.nearMargin) {
        // Error test at the quarter points.
        static const float quarters[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
        float quarterTrue[4];
        float error = 0;
        for (int q = 0; q < 4; ++q) {
            const float predicted = Biquadratic(samples, quarters[q][0], quarters[q][1]);
            float truth;
            if (hs > 1) {
                // A quarter point is the centre of a child, so this distance is reused if the cell
                // splits. With hs = 4 the offsets are 2 and 6.
                truth = SampleAt(*gen, cell->column + uint64_t(quarters[q][0] * 2 * hs),
                                 cell->row + uint64_t(quarters[q][1] * 2 * hs));
            } else {
                float p[2];
                PointOf(*gen, cell->column + quarters[q][0] * 2 * hs, cell->row + quarters[q][1] * 2 * hs, p);
                truth = DistFrom2DPath(gen->path, p, nullptr);
            }
            quarterTrue[q] = truth;
            error = std::max(error, std::fabs(predicted - truth));
        }
        if (error < gen->attrs.errorTolerance) {
            MakePlainLeaf(*gen, *cell);
            return;
        }
        // The largest record is 24 floats, so the payload stays within its reservation. Once it is
        // nearly full, or if it could not be reserved, cells that fail the plain test are split
        // instead.
        if (gen->havePayload && gen->payload.size() + 24 < kPayloadCapacity &&
            TrySpecialLeaf(*gen, *cell, samples, ids, quarterTrue))
            return;
        for (int k = 0; k < 4; ++k) {
            SCGenCellData child = ChildCell(*cell, k);
            SCSubdivDistField(gen, &child);
        }
        return;
    }
    MakePlainLeaf(*gen, *cell);
}

namespace {

int16_t ToValue(float v, float scale)
{
    const double s = std::trunc(double(v) * scale);
    // The negated comparison also catches a NaN, which must not reach the cast. In range the value
    // is truncated towards zero: 0.5 at scale 32768 becomes 16384, while 1.0 saturates to 32767.
    if (!(s > -32768.0))
        return -32768;
    if (s > 32767.0)
        return 32767;
    return int16_t(s);
}

void PutWord(unsigned char* block, uint32_t offset, uint32_t word) { std::memcpy(block + offset, &word, 4); }

void PutValue(unsigned char* block, uint32_t& offset, float v, float scale)
{
    const int16_t s = ToValue(v, scale);
    std::memcpy(block + offset, &s, 2);
    offset += 2;
}

}  // namespace

// Writes one word per cell and the values of the leaves, moving both cursors through the
// recursion. It must meet the same cells that SCSubdivDistField counted, since the block was sized
// from those counts.
static void SCBuildADFQuadtree(SCGenData* gen, SCGenCellData* cell, unsigned char* block, unsigned wordOffset,
                               unsigned* nextWord, unsigned* nextPayload)
{
    const uint32_t hs = cell->halfStep;
    const uint64_t centre = Index(*gen, cell->column + hs, cell->row + hs);
    const unsigned short marker = gen->grid->Id(centre);
    // The centre of a split cell is a corner of its four children, not inside one, so it still has
    // an ordinary feature id.
    if (marker >= kMarkerCornerKind2) {
        const uint32_t type = marker == kMarkerPlain ? 1 : marker == kMarkerTwoSections ? 2 : marker == kMarkerCornerKind1 ? 3 : 4;
        // The top byte is the leaf type, 1 to 4, and the low 24 bits are the byte offset of its
        // values, which must fit in them.
        PutWord(block, wordOffset, type << 24 | *nextPayload);
        uint32_t at = *nextPayload;
        if (type == 1) {
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    PutValue(block, at, gen->grid->Distance(Index(*gen, cell->column + uint64_t(i) * hs, cell->row + uint64_t(j) * hs)), 32768.0f);
        } else {
            const size_t data = size_t(gen->grid->Distance(centre));
            const float* values = gen->payload.data() + data;
            for (int k = 0; k < 18; ++k)
                PutValue(block, at, values[k], 32768.0f);
            if (type != 2) {
                PutValue(block, at, values[18], 32768.0f);
                PutValue(block, at, values[19], 32768.0f);
                // Direction components use half the scale: 1.0 becomes 16384, where a scale of
                // 32768 would saturate. ADFReconstructDistAbs must divide by the same numbers.
                for (int k = 20; k < 24; ++k)
                    PutValue(block, at, values[k], 16384.0f);
            }
        }
        *nextPayload = at;
        return;
    }
    // All four child words are reserved together before a child is written, because a child that
    // splits takes its own four from the same cursor. The parent can then store one offset, and
    // its zero top byte tells it from a leaf.
    const unsigned children = *nextWord;
    *nextWord += 16;
    PutWord(block, wordOffset, children);
    for (unsigned k = 0; k < 4; ++k) {
        SCGenCellData child = ChildCell(*cell, int(k));
        SCBuildADFQuadtree(gen, &child, block, children + 4 * k, nextWord, nextPayload);
    }
}

// Works in two passes: subdivision fills the grid and the counts, then a block of the counted size
// is allocated and filled. Returns null on a null argument, a non-finite tolerance or margin, a
// path that cannot be prepared, a size at the limit or lack of memory. The caller releases the
// block with ADFDestroyADF.
ADFGlyph* ADFGenerateADF(ADFSystem, const ADFPath* path, const ADFGenAttrs* attrs)
{
    if (!path || !attrs)
        return nullptr;
    SCGenData gen;
    gen.attrs = *attrs;
    gen.attrs.maxLevel = std::clamp(gen.attrs.maxLevel, 0, kADFMaxLevel);
    if (!std::isfinite(gen.attrs.errorTolerance) || !std::isfinite(gen.attrs.nearMargin))
        return nullptr;
    // For maxLevel 3 this is 17 points: the root's halfStep is 8 and cells at level 3 have
    // halfStep 1, so their samples still fall on grid points.
    gen.t = (1u << (gen.attrs.maxLevel + 1)) + 1;
    gen.path = PrepareInternPath(path, gen.t);
    if (!gen.path)
        return nullptr;
    // Declared outside the try so that the handler can free it. The prepared path must likewise be
    // destroyed on every way out from here.
    unsigned char* block = nullptr;
    try {
        SampleGrid grid(gen.t);
        gen.grid = &grid;
        try {
            // Failing to reserve is not fatal: generation goes on without two-section and corner
            // leaves.
            gen.payload.reserve(kPayloadCapacity);
            gen.havePayload = true;
        } catch (const std::bad_alloc&) {
            gen.havePayload = false;
        }
        SCGenCellData root;
        root.level = 0;
        root.halfStep = 1u << gen.attrs.maxLevel;
        root.h = 0.5f;
        SCSubdivDistField(&gen, &root);
        // Header, one 4-byte word per cell and 2 bytes per value. A root split once into four
        // plain leaves takes 72 + 4 * 5 + 2 * 36 = 164 bytes, with the leaf values starting at 92.
        const uint64_t size = 72 + 4 * gen.cellCount + 2 * gen.valueCount;
        if (size >= kADFMaxSize) {
            DestroyInternPath(gen.path);
            return nullptr;
        }
        block = static_cast<unsigned char*>(std::calloc(1, size_t(size)));
        if (!block) {
            DestroyInternPath(gen.path);
            return nullptr;
        }
        ADFGlyphHeader header{};
        header.magic = kADFMagic;
        header.size = uint32_t(size);
        header.rootOffset = 72;
        header.cellCount = uint32_t(gen.cellCount);
        header.charCode = path->charCode;
        header.scale = gen.path->scale;
        header.emScaled = gen.path->emScaled;
        header.offsetX = gen.path->offsetX;
        header.offsetY = gen.path->offsetY;
        header.boxLeft = path->xMin * gen.path->scale + gen.path->offsetX;
        header.boxBottom = path->yMin * gen.path->scale + gen.path->offsetY;
        header.boxRight = path->xMax * gen.path->scale + gen.path->offsetX;
        header.boxTop = path->yMax * gen.path->scale + gen.path->offsetY;
        std::memcpy(block, &header, sizeof header);
        // Must follow the header copy, which would overwrite the zone fields with zeros.
        ADFUnpackAlgnZones(path, reinterpret_cast<ADFGlyph*>(block));
        unsigned nextWord = 76;
        unsigned nextPayload = unsigned(72 + 4 * gen.cellCount);
        SCBuildADFQuadtree(&gen, &root, block, 72, &nextWord, &nextPayload);
    } catch (const std::bad_alloc&) {
        std::free(block);
        DestroyInternPath(gen.path);
        return nullptr;
    }
    DestroyInternPath(gen.path);
    return reinterpret_cast<ADFGlyph*>(block);
}

void ADFDestroyADF(ADFSystem, ADFGlyph* adf)
{
    std::free(adf);
}

uint32_t ADFGetADFSize(ADFSystem, const ADFGlyph* adf)
{
    return adf ? ADFHeader(adf)->size : 0;
}

// Walks down from the root to the leaf holding the point and evaluates it there. The result is
// signed, and a null glyph gives -1.0. A point outside the unit square ends in a border leaf,
// whose samples are extrapolated.
float ADFReconstructDistAbs(const ADFGlyph* adf, const float point[2])
{
    if (!adf)
        return -1.0f;
    const unsigned char* block = reinterpret_cast<const unsigned char*>(adf);
    auto word = [&](uint32_t offset) {
        uint32_t w;
        std::memcpy(&w, block + offset, 4);
        return w;
    };
    auto value = [&](uint32_t offset, int k) {
        int16_t v;
        std::memcpy(&v, block + offset + 2 * k, 2);
        return float(v);
    };
    float x0 = 0, y0 = 0, size = 1;
    uint32_t w = word(ADFHeader(adf)->rootOffset);
    for (int depth = 0; (w >> 24) == 0 && depth <= kADFMaxLevel; ++depth) {
        size /= 2;
        // A point on a dividing line goes to the right or upper child. From the root, (0.5, 0.2)
        // takes child 1, the word 4 bytes after the first child's.
        const bool right = point[0] >= x0 + size, up = point[1] >= y0 + size;
        if (right)
            x0 += size;
        if (up)
            y0 += size;
        w = word((w & 0xFFFFFF) + 4 * ((up ? 2 : 0) + (right ? 1 : 0)));
    }
    const uint32_t type = w >> 24, at = w & 0xFFFFFF;
    const float u = (point[0] - x0) / size, v = (point[1] - y0) / size;
    float a[9], b[9];
    for (int k = 0; k < 9; ++k)
        a[k] = value(at, k) / 32768.0f;
    const float fieldA = Biquadratic(a, u, v);
    if (type == 1)
        return fieldA;
    for (int k = 0; k < 9; ++k)
        b[k] = value(at, 9 + k) / 32768.0f;
    const float fieldB = Biquadratic(b, u, v);
    if (type == 2)
        return CombineLeaf(2, fieldA, fieldB, 0, 0, nullptr, nullptr);
    const float cx = value(at, 18) / 32768.0f, cy = value(at, 19) / 32768.0f;
    const float dirA[2] = {value(at, 20) / 16384.0f, value(at, 21) / 16384.0f};
    const float dirB[2] = {value(at, 22) / 16384.0f, value(at, 23) / 16384.0f};
    return CombineLeaf(int(type), fieldA, fieldB, point[0] - cx, point[1] - cy, dirA, dirB);
}

// Packs a sign bit, five exponent bits and ten mantissa bits. Returns 0 on success, -1 when a
// magnitude below 2^-17 is stored as zero, and 1 for a non-finite value or a magnitude of 32768 or
// more, which leaves *out untouched.
int ADFPackF32(unsigned short* out, float value)
{
    if (value == 0) {
        *out = 0;
        return 0;
    }
    if (!std::isfinite(value))
        return 1;
    int e = 0;
    // frexp yields a mantissa from 0.5 up to but not including 1, so the ten bits hold 512 to
    // 1023. For 1.0, m is 0.5 and e is 1, giving exponent 17 and 17 << 10 | 512 = 0x4600.
    const float m = std::frexp(std::fabs(value), &e);
    const int exponent = e + 16;
    if (exponent < 0) {
        *out = 0;
        return -1;
    }
    if (exponent > 31)
        return 1;
    *out = static_cast<unsigned short>((value < 0 ? 0x8000 : 0) | exponent << 10 | int(m * 1024));
    return 0;
}

float ADFUnpackF32(unsigned packed)
{
    const unsigned mantissa = packed & 0x3FF, exponent = (packed >> 10) & 0x1F;
    // Exponents 0 and 31 have no special meaning, so there is no infinity or NaN. 0x4600 gives 512
    // / 1024 * 2^1 = 1.0.
    const float v = std::ldexp(float(mantissa) / 1024.0f, int(exponent) - 16);
    return (packed & 0x8000) ? -v : v;
}

void ADFPackAlgnZones(const ADFGlyph* adf, ADFPath* path)
{
    if (!adf || !path)
        return;
    const ADFGlyphHeader* h = ADFHeader(adf);
    auto pack = [](float v) -> uint32_t {
        unsigned short out = 0;
        return ADFPackF32(&out, v) == 1 ? 0 : out;
    };
    // X goes in the low half and Y in the high half. A value that ADFPackF32 rejects is stored as
    // 0.
    path->zonePositions = pack(h->zoneXPosition) | pack(h->zoneYPosition) << 16;
    path->zoneSizes = pack(h->zoneXSize) | pack(h->zoneYSize) << 16;
    path->zoneFlags = h->zoneFlags & 0xFFFF;
}

void ADFUnpackAlgnZones(const ADFPath* path, ADFGlyph* adf)
{
    if (!adf || !path)
        return;
    ADFGlyphHeader* h = ADFHeader(adf);
    h->zoneFlags = path->zoneFlags;
    // Bit 0 enables the x zone and bit 1 the y zone. A zone whose bit is clear gets zeros,
    // whatever the packed words hold.
    const bool x = path->zoneFlags & 1, y = path->zoneFlags & 2;
    h->zoneXPosition = x ? ADFUnpackF32(path->zonePositions & 0xFFFF) : 0;
    h->zoneXSize = x ? ADFUnpackF32(path->zoneSizes & 0xFFFF) : 0;
    h->zoneYPosition = y ? ADFUnpackF32(path->zonePositions >> 16) : 0;
    h->zoneYSize = y ? ADFUnpackF32(path->zoneSizes >> 16) : 0;
}
