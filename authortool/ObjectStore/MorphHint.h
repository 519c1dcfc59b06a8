// Shape hints: a point on the start keyframe's shape and the point of the
// end keyframe's shape it should become. The start keyframe keeps an
// ordered list of them; a hint's position in that list is its number, used
// as a bit position in the masks of the hint-driven pairing (so only hints
// 0 to 31 can steer it). Points are twips; distances are compared with the
// drawing assistant's tap tolerance.
//
// Also the movable hints with which the editing tools carry hints along
// while the shape under them is dragged, reshaped or transformed.
#pragma once

#include <cstdint>

#include "Geometry/ShapeHitTest.h"
#include "mivrel/Collections.h"
#include "mivrel/Object.h"
#include "playerengine/Geometry.h"

class CPicFrame;
struct SHAPE;
struct SHAPE_EDGE;
struct SHAPE_VERTEX;

namespace wadr {
class IXKSHandler;
}

// Hint numbers from this one on fit no 32-bit mask and steer nothing.
inline constexpr int kMorphHintMaskBits = 32;

class CMorphHintItem : public CObject
{
    DECLARE_SERIAL(CMorphHintItem)
public:
    CMorphHintItem() = default;
    // Copies the other hint's points and selection (both points (0, 0)
    // without one); usable and tag start at 0.
    explicit CMorphHintItem(const CMorphHintItem* other);

    // Record: start point, end point (two int32 each), tag (uint32).
    void Serialize(CArchive& ar) override;
    // One hint call of the document folder's writer; false after a fatal
    // writer error.
    bool WriteXKS(wadr::IXKSHandler* handler);
    bool ReadXKS(const SPOINT& start, const SPOINT& end, int tagValue);

    // The point hits the shape (a contour, an edge or a vertex within the
    // tap tolerance); false for a null shape.
    bool IsValidShapeHint(SHAPE* start, SHAPE* end) const;
    bool IsValidShapeHintBeginning(SHAPE* shape) const;
    bool IsValidShapeHintEnd(SHAPE* shape) const;

    // The point of a side: 1 the start point, 0 the end point.
    const SPOINT& Point(int side) const { return side ? startPoint : endPoint; }

    bool usable = false;
    uint32_t tag = 0;
    SPOINT startPoint{0, 0};
    SPOINT endPoint{0, 0};
    bool selected = false;   // chosen with the hint tool; not stored
};

// The tolerance of every hint distance test (twips).
int32_t MorphHintTolerance();
// The hit record of a hint point: identity matrix, the point, both tap
// tolerances, outlines only.
SHAPE_HIT MorphHintHit(const SPOINT& point);

// ---------------------------------------------------------------------------
// Movable hints

class MovableHint : public CObject
{
public:
    // Tests both points against the two shapes and keeps the parameter of
    // each point on the edge it lies on.
    MovableHint(SHAPE* startShape, SHAPE* endShape, CMorphHintItem* hint, int side);

    CMorphHintItem* hint;   // not owned
    double startParam = 0;
    double endParam = 0;
    SHAPE_HIT startHit{};
    SHAPE_HIT endHit{};
    uint8_t side;           // 1: the start keyframe is edited (startPoint moves)
};

// The hints sitting on the frame's shape (as the start or the end keyframe
// of a shape tween); with selectedOnly only those on selected edges. Null
// when there is none; free with DeleteMovingHints.
CObList* LocateMovingHints(CPicFrame* frame, bool selectedOnly);
void UpdateHintVertex(CObList* list, SHAPE_VERTEX* vertex, const SPOINT& position);
void UpdateHintEdge(CObList* list, SHAPE_EDGE* edge);
bool SaveHintVertexUndo(CPicFrame* frame, CObList* list, SHAPE_VERTEX* vertex);
bool SaveHintEdgeUndo(CPicFrame* frame, CObList* list, SHAPE_EDGE* edge);
void TransformMorphHints(CPicFrame* frame, CObList* list, const MATRIX* matrix);
void DeleteMovingHints(CObList** list);
