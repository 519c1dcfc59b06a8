// The shape elements of the XML document folder: a SHAPE written as calls
// on the format library's writer interface, and a SHAPE rebuilt from the
// style tables and edge records the folder reader collects.
//
// Edge coordinates pass as exact 32-bit shape units (1/256 twip); cubic
// curve points, kept in twips, are shifted left by 8 on writing and right by
// 8 on reading. Writer calls answer an error record or null: level 3 is
// printed as "XKS Writer - Error - %s" and thrown, level 2 printed as a
// non-fatal error, lower levels as warnings, and writing goes on.
#pragma once

#include <cstdint>
#include <vector>

#include "playerengine/Geometry.h"

class CBezierCurveList;
class CMediaElem;
class CSketchDoc;
struct SHAPE;
struct SHAPE_FILL;
struct SHAPE_LINE;

namespace xqelt {
class QELTError;
}
namespace wadr {
class CXKSStrokeAttr;
class IXKSHandler;
struct CXKSHatchedStrokeAttrs;
}
class IXKSFixedDoubleCache;

// One edge as the folder reader collected it.
struct XKS_EDGE {
    SPOINT anchor1;
    SPOINT control;
    SPOINT anchor2;
    uint8_t straight;
    uint8_t styleBit;
    uint16_t line;
    uint16_t fill0;
    uint16_t fill1;
};

// One cubic curve as the folder reader collected it; shape units.
struct XKS_CUBIC_CURVE {
    enum { maxPathPoints = 60 };
    struct Point {
        int32_t x;
        int32_t y;
        uint8_t flag0;
        uint8_t flag1;
    };
    int32_t nPoints;   // points of `path` in use; the reader never stores more than maxPathPoints
    Point path[maxPathPoints];
    SPOINT bcps[4];
    uint16_t handleFlags;   // low byte: prevHandle given; high byte: nextHandle given
    SPOINT nextHandle;
    SPOINT prevHandle;
};

inline constexpr int shapeXKSMaxStyles = 32766;

// Bitmap fills name their media item by its library path; the library model
// installs this. Without it (or without a path) a bitmap fill is refused.
using ShapeMediaPathProc = const char* (*)(CMediaElem* media);
void ShapeSetMediaPathProc(ShapeMediaPathProc proc);
// Matrices of fills are written through the document's remembered numbers;
// the drawing document installs the way to them.
using ShapeXKSCacheProc = IXKSFixedDoubleCache* (*)(CSketchDoc* doc);
void ShapeSetXKSCacheProc(ShapeXKSCacheProc proc);

// The common stroke attributes of a stroke being read: the corner flag,
// thickness (twips as PixelToTwipsRounded gives them), hinting, the miter
// limit (8.8; 3.0 unless the joints are miters) and the scale, join and cap
// kinds.
void SetLineCommonAttr(const wadr::CXKSStrokeAttr& attr, SHAPE_LINE* line);
namespace XKSUtilities {
// The six hatch kinds between the record (curve, thickness, jiggle, length,
// rotate, space) and the line's parameters (thickness, space, rotate,
// jiggle, curve, length); a kind outside 0 to 3 takes its default.
void XKSToRandomHash(SHAPE_LINE* line, const wadr::CXKSHatchedStrokeAttrs& hatch);
void RandomHashToXKS(const SHAPE_LINE* line, wadr::CXKSHatchedStrokeAttrs& hatch);
}

xqelt::QELTError* ShapeSaveXKS(SHAPE* shape, wadr::IXKSHandler* writer, CSketchDoc* doc, int version, MATRIX* outer);
xqelt::QELTError* ShapeSaveFillStyleXKS(unsigned short index, SHAPE_FILL* fill, wadr::IXKSHandler* writer,
                                        CSketchDoc* doc, signed char, signed char asProperty, signed char bare,
                                        MATRIX* outer);
xqelt::QELTError* ShapeSaveStrokeStyleXKS(SHAPE_LINE* line, wadr::IXKSHandler* writer, CSketchDoc* doc, signed char,
                                          MATRIX* outer);
// Property 21 with the matrix, unless it is the identity.
xqelt::QELTError* WriteXKSMatrixForGradient(wadr::IXKSHandler* writer, CSketchDoc* doc, MATRIX m);
xqelt::QELTError* CubicBezierSaveXKS(CBezierCurveList* list, wadr::IXKSHandler* writer, int version);

// Tables indexed from 1 up to the first null entry (at most shapeXKSMaxStyles).
int FillsRestoreXKS(SHAPE* shape, int version, SHAPE_FILL** fills);
int LinesRestoreXKS(SHAPE* shape, int version, SHAPE_LINE** lines);
// Adds the edges and cubic curves. Every point must lie within the
// coordinate range of the binary record; a record beyond it is refused with
// -3 before anything is added. Records whose anchors lie on the half-twip grid
// are taken exactly as given; with gridSnap every record, and without it
// every record with an anchor off the grid (a document may hold any whole
// number of shape units), is snapped to the grid first (GridCurve), and an
// edge that then becomes a point is left out.
int EdgesRestoreXKS(SHAPE* shape, int version, std::vector<XKS_EDGE>& edges, std::vector<XKS_CUBIC_CURVE>& cubics,
                    bool gridSnap);
int CubicBezierRestoreXKS(SHAPE* shape, int version, std::vector<XKS_CUBIC_CURVE>& cubics);

// Whether an edge uses a stroke that is not solid or whose paint is a bitmap
// or fancy fill.
bool HasSpecialStroke(SHAPE* shape);
