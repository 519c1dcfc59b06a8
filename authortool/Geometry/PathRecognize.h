// Recognition of simple figures in a stroke: a template (a short outline in
// a square from -100 to 100 of its own) is laid over the stroke's bounding
// box and scored by how far the stroke strays from it in either direction
// of travel. Recognised rectangles, ovals, isosceles triangles and quarter
// and half arcs are rebuilt exactly.
//
// Scores are mean distances in the stroke's units; a score of a billion or
// more is no match (templateTooFar and the codes after it).
#pragma once

#include "Geometry/Path.h"

#include <cstdint>

struct TEMPLATE {
    const int8_t (*points)[2];   // (x, y) pairs in template space
    uint8_t closed;              // indices wrap; else they are clamped to the ends
    int32_t nPoints;
    MATRIX map;                  // template space onto the stroke
    int32_t score;               // of the last match
    int32_t direction;           // +1 along the template's order, -1 against it
};

struct ARC_SPEC {
    SPOINT start;
    SPOINT end;
    int32_t size;         // a half arc's extent away from its chord
    SFIXED startAngle;    // 0, 90, 180 or 270 degrees
    SFIXED sweep;         // 90 or 180 degrees
    uint8_t reversed;     // the stroke ran against the arc: the built path is reversed
};

enum : int32_t {
    templateTooFar = 1000000000,       // a stroke point strays beyond the limit
    templateCornerMissed = 1000000001, // a template corner lies beyond the limit
    templateEndTooFar = 1000000002,    // the closing gap or the far end is beyond the limit
    templateTooManySteps = 1000000003, // advanced more than twice the template's points
    templateTooFewSteps = 1000000004,  // advanced fewer than half of them
};

// Kinds of PolyFitTemplate and PathMakeTemplate; templateReversed is added
// when the stroke ran against the template's order.
enum : int {
    templateNone = 0,
    templateRect = 1,
    templateOval = 2,
    templateTriangle = 3,
    templateReversed = 0x10,
};

extern const int8_t circleTemplatePoints[24][2];
extern const int8_t isoTriangleTemplatePoints[3][2];
extern const int8_t rectTemplatePoints[4][2];
extern const int8_t arc180TemplatePoints[19][2];
extern const int8_t notArc180TemplatePoints[4][2];
extern const int8_t notArc180TemplatePoints2[3][2];
extern const int8_t arc90TemplatePoints[10][2];
extern const int8_t notArc90TemplatePoints[3][2];

// The score of one direction (step +1 or -1) from the template index start.
int32_t TemplateCompare(TEMPLATE* t, const POLYGON* stroke, int start, int step, int limit);
// The better score of both directions; sets the template's score and direction.
int32_t PolyMatchTemplate(const POLYGON* stroke, TEMPLATE* t, int limit);
// The rectangle a stroke drawn as a rectangle stands for: each side halfway
// between the bounding box and the innermost point nearest that side.
void PolyRectSize(const POLYGON* stroke, SRECT* out);
// The recognised kind (0 for none); `out` the figure's rectangle.
int PolyFitTemplate(const POLYGON* stroke, SRECT* out, uint32_t toleranceWord, int scale);
// Builds the figure of a kind into the path (reversed with templateReversed).
int PathMakeTemplate(PATH* path, int kind, const SRECT* r);
// 1 when the stroke is a quarter or half arc, with the arc in `spec`.
int8_t PolyFitArc(const POLYGON* stroke, ARC_SPEC* spec, uint32_t toleranceWord, int scale);
// Builds the arc from start to end exactly; -1 (and an empty path) for a
// sweep other than 90 or 180 degrees.
int PathMakeArc(PATH* path, const ARC_SPEC* spec);
