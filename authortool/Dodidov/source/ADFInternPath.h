// The internal form of a glyph path that answers distance queries: segments
// with precomputed coefficients, a shallow box hierarchy, sections split at
// corners, and per-row scan-line crossings for the non-zero winding rule.
// Coordinates are ADF units (see ADF.h).
//
// Ids are 16-bit: sections are even and count up by 2 over the glyph; the
// corner that ends section s has the odd id s + 1 and is corner record
// s / 2. Ids stay below 0xFFFB, which the generator uses as cell markers.
#pragma once

#include <cstdint>
#include <vector>

#include "Dodidov/source/ADF.h"

struct InternPathElm {
    int32_t type = 0;  // 0 line, 1 quadratic curve
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    uint32_t sectionId = 0;
    uint32_t startId = 0;  // feature nearest to points beyond the start
    uint32_t endId = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Line: a the unit direction, b its negation, k1 the length.
    // Curve: a = control - start, b = control - end, c = -a - b, so that
    // P(t) = P0 + 2t a + t^2 c; k1 = 2|a|^2, k2 = 3 c.a, k3 = |c|^2.
    double a[2] = {0, 0};
    double b[2] = {0, 0};
    double c[2] = {0, 0};
    double k1 = 0, k2 = 0, k3 = 0;
    uint32_t reversed = 0;
};

struct InternCorner {
    int16_t sectionA = -1;  // both -1 when the section ends without a corner
    int16_t sectionB = -1;
    float x = 0, y = 0;
    float dirA[2] = {0, 0};  // unit vectors away from the corner along A and B
    float dirB[2] = {0, 0};
    int32_t kind = 0;  // 1 or 2; 0 no corner
};

struct InternBoxNode {
    int32_t isGroup = 0;
    float bound = 0;
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    int32_t nextInQueue = -1;
    int32_t segment = -1;
};

struct InternPath {
    float scale = 0;
    float offsetX = 0, offsetY = 0;
    float emScaled = 0;
    uint32_t segmentCount = 0;
    std::vector<InternPathElm> segments;
    std::vector<uint32_t> contourEnds;
    std::vector<InternCorner> corners;  // one per section
    uint32_t gridSize = 0;
    // Crossing cache per sample row: x positions sorted, with the outline's
    // vertical direction (+1 or -1) at each; a row not yet computed has
    // `known` false.
    struct Row {
        bool known = false;
        std::vector<float> xs;
        std::vector<int8_t> directions;
    };
    std::vector<Row> rows;
    std::vector<InternBoxNode> nodes;  // node 0 is the root
};

// Prepares the internal form of a path for a sample grid of `gridSize`
// rows; null when the path has no segments, holds a coordinate that is not
// finite or too large, or memory runs out.
InternPath* PrepareInternPath(const ADFPath* path, uint32_t gridSize);
void DestroyInternPath(InternPath* path);

// Signed distance from the point to the outline (positive inside) and the
// id of the nearest feature; -1 without segments.
float DistFrom2DPath(InternPath* path, const float* point, unsigned short* nearestId);
// Signed distance to the segments of one section; -1 when it has none near.
float DistFrom2DPathSection(InternPath* path, const float* point, unsigned short sectionId);
// Signed distance to one quadratic segment.
float DistFromCurv(const float* point, const InternPathElm* curve);
// Whether the point is inside by the non-zero winding rule (the crossing
// cache of its row is filled on first use).
bool InternPathInside(InternPath* path, float x, float y);

// Real roots of c2 t^2 + c1 t + c0 and of c3 t^3 + c2 t^2 + c1 t + c0
// (ascending coefficients); return their number.
int ADFGetRealQuadraticRoots(const double coeffs[3], double roots[2]);
int ADFGetRealCubicRoots(const double coeffs[4], double roots[3]);
