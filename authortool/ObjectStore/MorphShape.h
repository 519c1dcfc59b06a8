// The shape tween: the shapes of two keyframes paired up as segments, each a
// chain of paired quadratic curves (one in the start shape, one in the end
// shape) with a paired fill and line style. From the pairing the tween gives
// the in-between shape at any ratio, draws it, bounds it, hit-tests it and
// compares it with a path, and it keeps its stored forms.
//
// Units: twips. A ratio is a 16.16 fraction from 0 (the start keyframe) to
// 0x10000 (the end keyframe); a number moves as
// a + (((b - a) * ratio + 0x8000) >> 16) (Lerp below), so both ends are
// exact. Points move coordinate by coordinate, then go through the
// interpolated matrix of the two keyframe shape objects.
//
// Style tables hold private copies of fill and line records, no two equal,
// so that an index names one style for the tween's life; an index of -1 or
// out of range reads as the all-zero fill or the default line style.
//
// Lives in the object tree (not with the shape geometry) because it is a
// document class (CKestoObject) built from shape objects (CPicShape).
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/ShapeStyle.h"
#include "ObjectStore/KestoObject.h"
#include "mivrel/Collections.h"
#include "playerengine/Geometry.h"

class CArchive;
class CDraw;
class CPicFrame;
class CPicHitTest;
class CPicShape;
class CDocumentModel;
class CSketchDoc;
class CContourSegmentList;
class CSortedCurves;
class CHintsSortedCurves;
struct CContourSegment;
struct CURVE;
struct PATH;
struct SHAPE;
struct SHAPE_CONTOUR;
struct SHAPE_EDGE_HALF;

namespace wadr {
class IXKSHandler;
}

// a + (((b - a) * ratio + 0x8000) >> 16) with the difference taken in 32
// bits and the product in 64.
int32_t MorphLerp(int32_t a, int32_t b, int32_t ratio);
SPOINT MorphLerp(const SPOINT& a, const SPOINT& b, int32_t ratio);

// Style interpolation of the tween (the output starts as a copy of a).
void Interpolate(const SHAPE_FILL* a, const SHAPE_FILL* b, int ratio, SHAPE_FILL* out);
void Interpolate(const SHAPE_LINE* a, const SHAPE_LINE* b, int ratio, SHAPE_LINE* out);

// The ratio of a shape tween keyframe at `offset` frames into its span of
// `duration` frames eased by `acceleration` (-100..100): 0 at offset 0,
// 0x10000 at the duration, f squared at 100 and 2f - f squared at -100
// (f the linear fraction). A zero duration saturates.
int32_t MorphRatio(int acceleration, int duration, int offset);
// The keyframe's content can be shape tweened: it has shape content (its
// own edges, or a drawing object or group holding edges) and no symbol
// instance, or a single one that is a drawing object.
bool CanShapeTween(CPicFrame* frame);
// Merges the object's own shape into `out` (initialised) together with the
// shapes of its child drawing objects and groups, each under its matrix,
// and simplifies it. Answers `out`.
SHAPE* ConstructShape(CPicShape* object, SHAPE* out);

class CMorphCurve : public CObject
{
    DECLARE_SERIAL(CMorphCurve)
public:
    CMorphCurve() = default;
    // Control, anchor of each end, then isLine; always true.
    bool ReadXKS(const SPOINT& controlStart, const SPOINT& anchorStart, const SPOINT& controlEnd,
                 const SPOINT& anchorEnd, bool isLine);
    void Serialize(CArchive& ar) override;

    SPOINT controlStart{0, 0};
    SPOINT anchorStart{0, 0};
    SPOINT controlEnd{0, 0};
    SPOINT anchorEnd{0, 0};
    int32_t isLine = 0;   // both paired curves are straight
};

class CMorphSegment : public CObject
{
    DECLARE_SERIAL(CMorphSegment)
public:
    CMorphSegment();
    ~CMorphSegment() override;
    CMorphSegment(const CMorphSegment&) = delete;
    CMorphSegment& operator=(const CMorphSegment&) = delete;

    // Appends the pairing of two curves (a segment's first pair also sets
    // the origins).
    void AddCurve(const CURVE* start, const CURVE* end);
    bool ReadXKS(const SPOINT& originStart, const SPOINT& originEnd, int lineIndexStart, int lineIndexEnd,
                 int fillIndexStart, int fillIndexEnd);
    // Indexes, origins, then the curves; a read segment has its fill enabled.
    void Serialize(CArchive& ar) override;

    bool HasFills() const { return fillIndexStart != -1 && fillIndexEnd != -1; }
    bool HasLines() const { return lineIndexStart != -1 && lineIndexEnd != -1; }
    bool AnyFill() const { return fillIndexStart != -1 || fillIndexEnd != -1; }
    bool AnyLine() const { return lineIndexStart != -1 || lineIndexEnd != -1; }

    int32_t lineIndexStart = -1;
    int32_t lineIndexEnd = -1;
    int32_t fillIndexStart = -1;
    int32_t fillIndexEnd = -1;
    bool fillEnabled = true;
    SPOINT originStart{0, 0};
    SPOINT originEnd{0, 0};
    CObList curves;   // of CMorphCurve, owned
    // Scratch of the SWF export while it writes the tween; not stored.
    int32_t exportStyle1 = 0;
    int32_t exportStyle2 = 0;
};

class CPicMorphShape : public CKestoObject
{
    DECLARE_SERIAL(CPicMorphShape)
public:
    // The newest schema of the binary record.
    static constexpr uint8_t kSchema = 2;

    CPicMorphShape();
    ~CPicMorphShape() override;
    CPicMorphShape(const CPicMorphShape&) = delete;
    CPicMorphShape& operator=(const CPicMorphShape&) = delete;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicMorphShape* GetCPicMorphShapePtr() override { return this; }
    using IAcceptVisitor::GetCPicMorphShapePtr;
    bool IsPicMorphShape() const override { return true; }
    // A shape tween adds no warnings when saved for an older version.
    int GetSerializeWarning() const { return 0; }

    // ----- Evaluation at a ratio.
    MATRIX MatrixAt(int ratio) const;
    // Adds the in-between paths and styles to `out` (initialised) and
    // simplifies it.
    void BuildShape(SHAPE* out, int ratio) const;
    // Through the renderer: fills, then strokes; without one, the built
    // in-between shape goes to the context's DrawShape.
    void Draw(CDraw* draw, int ratio) const;
    void DrawMorphFills(CDraw* draw, int ratio) const;
    void DrawMorphLines(CDraw* draw, int ratio) const;
    // Unites the tween's bounds at the ratio into `rect` (strokes' half
    // widths, miters and square caps included when asked).
    void GetBounds(SRECT* rect, int ratio, bool withStrokes, const MATRIX* extra) const;
    bool HitTest(CPicHitTest* test, int ratio) const;
    // 0 no curves, 1 all outside `path`, 2 all inside, 3 mixed or crossing.
    int PathCompare(PATH* path, int ratio) const;

    // ----- Style tables.
    int AddFillStyle(const SHAPE_FILL* fill);
    int AddLineStyle(const SHAPE_LINE* line);
    void GetFillStyle(int index, SHAPE_FILL* out) const;
    void GetLineStyle(int index, SHAPE_LINE* out) const;
    int FillStyleCount() const { return static_cast<int>(m_fillStyles.size()); }
    int LineStyleCount() const { return static_cast<int>(m_lineStyles.size()); }
    // Line style a of the start shape and b of the end shape into the table
    // (-1 without the working shape).
    void SetLineIndexes(CMorphSegment* segment, int a, int b);
    // The start fill of the segment at `pos` (null when none) and the
    // position of the next segment.
    const SHAPE_FILL* GetNextFill(POSITION& pos) const;

    // ----- Creation. Fills a new tween from the shapes of two keyframe
    // objects (the caller sets blendType first). A non-empty hint list
    // steers the pairing; at level 1 and up hints are tested first and, when
    // none is valid, both shapes are rebuilt and smoothed before pairing.
    void Create(CPicShape* start, CPicShape* end, CObList* hintList, int32_t level);
    // After pairing: drops segments that draw nothing, thins closely spaced
    // curves and closes filled segments.
    void PostProcessCurveReduction();
    // Smooths the chains of selected edges of a working shape (levels 1 to 64).
    static void OptimizeShape(int level, SHAPE* shape);

    // ----- Pairing of two contours (half-edge and count of each, shape
    // units) into a new segment, or null; the caller sets the fill indexes
    // and appends it.
    CMorphSegment* SegCreateMapping(SHAPE_EDGE_HALF* a, int na, SHAPE_EDGE_HALF* b, int nb);
    CMorphSegment* SegCreateDistMapping(SHAPE_EDGE_HALF* a, int na, SHAPE_EDGE_HALF* b, int nb);
    CMorphSegment* SegCreateVertexMapping(SHAPE_EDGE_HALF* a, int na, SHAPE_EDGE_HALF* b, int nb);
    CMorphSegment* SegCreate1to1Mapping(SHAPE_EDGE_HALF* a, SHAPE_EDGE_HALF* b, int n);
    // Side 0 grows the contour out of the point, side 1 shrinks it into it.
    CMorphSegment* SegCreatePointMapping(SHAPE_EDGE_HALF* h, int n, const SPOINT& point, int side);
    // Thresholds are 16.16 degrees; -1 keeps the marks already set.
    CMorphSegment* SegCreateCornerMapping(CSortedCurves* a, SFIXED thresholdA, CSortedCurves* b, SFIXED thresholdB);
    static CSortedCurves* BuildSortedCurveList(SHAPE_EDGE_HALF* h, int n, CSortedCurves* list);

    // ----- Pairing of two shapes contour by contour.
    static bool IsMultiShapes(SHAPE* shape);
    static bool IsSimpleShapeMapping(SHAPE* start, SHAPE* end);
    void MapSimpleShapeContours(SHAPE* start, SHAPE* end);
    void MapComplexShapeContours(SHAPE* start, SHAPE* end);
    static CContourSegmentList* CreateMultiShapeList(SHAPE* shape);
    void MapMultiShapeContours(CContourSegmentList* a, CContourSegmentList* b);
    void MapContourSegments(SHAPE* shapeA, CContourSegment* a, SHAPE* shapeB, CContourSegment* b);
    void MapOneToMany(CContourSegmentList* a, CContourSegmentList* b, int side);

    // ----- Pairing by shape hints (lists of CMorphHintItem).
    // False for a null or empty list or a null shape; true when any hint
    // hits both shapes.
    static bool AreHintsValid(SHAPE* start, SHAPE* end, CObList* hints);
    void SetHintsUseablity(CObList* hints);
    bool MapShapeContoursToHints(CObList* hints);
    void CreateContourHintMapping(CContourSegmentList* a, CContourSegmentList* b, CObList* hints);
    CMorphSegment* SegCreateFromSortedCurves(CSortedCurves* a, CSortedCurves* b, CObList* hints);
    void CreateSubSegmentHintMatching(CContourSegmentList* a, CContourSegmentList* b, int32_t stamp, CObList* hints);
    // Appends to `out` (owned by the caller, of CHintsSortedCurves) the runs
    // of the unused hinted entries; answers their number.
    int CreateHintsSortedCurves(CContourSegmentList* list, std::vector<CHintsSortedCurves*>& out, int32_t stamp,
                                CObList* hints, int side);
    CMorphSegment* SegCreateHintsSortedCurves(const CHintsSortedCurves* a, const CHintsSortedCurves* b, bool reverse);

    // ----- Stored forms.
    void Serialize(CArchive& ar) override;
    // The document folder's morph shape element; false after a fatal writer
    // error.
    bool WriteXKS(wadr::IXKSHandler* handler, int blend, CDocumentModel* doc) const;

    CObList segments;   // of CMorphSegment, owned; the order of drawing
    CObList hints;      // of CMorphHintItem, owned; filled by the stored forms only
    MATRIX startMatrix{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX endMatrix{fixed1, 0, 0, fixed1, 0, 0};
    uint8_t blendType = 0;   // 0 distributive, 1 angular
    int32_t reservedA = 0;
    int32_t reservedB = 0;
    // The keyframe shapes while the tween is being created.
    SHAPE* startShape = nullptr;
    SHAPE* endShape = nullptr;

private:
    void ClearStyles();
    // The segment's path at the ratio under `m` (closed when it has a fill);
    // false when it has no curves.
    void SegmentPath(const CMorphSegment* segment, int ratio, const MATRIX& m, PATH* path) const;
    // Sets the fill indexes of a segment joining two contours and appends it.
    void AppendContourSegment(CMorphSegment* segment, SHAPE* shapeA, SHAPE_CONTOUR* a, SHAPE* shapeB,
                              SHAPE_CONTOUR* b);
    // Pairs the cuts of two runs by arc length into the segment.
    void PairCuts(CMorphSegment* segment, const std::vector<CURVE>& a, const std::vector<CURVE>& b,
                    int64_t lengthA, int64_t lengthB, bool wholeAtEnd);

    std::vector<SHAPE_FILL> m_fillStyles;
    std::vector<SHAPE_LINE> m_lineStyles;
};
