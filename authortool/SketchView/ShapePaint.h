// Setting the fills and strokes of one shape the way a paint change on a
// selection does it, and fitting gradient and bitmap fills to what they
// cover.
//
// Units: shape coordinates are shape units (twips << 8); every curve read
// here is shifted to twips first, and every rectangle, centre and matrix
// handed in or out is in twips. Angles are 16.16 degrees.
//
// The gradient square: a gradient's own space runs from -16384 to 16384 on
// both axes (kGradientSquare); fitting a gradient maps that square onto a
// rectangle of the stage. A bitmap fill's own space is the bitmap in
// pixels; its placement maps a pixel to 20 twips at natural size.
//
// Selection: style words carry styleSelectBit; "selected only" chooses the
// edges with a selected fill on either side. Setters keep each edge's and
// contour's selection bit. Callers open the undoable step and save the
// object's undo state; everything here works on the shape in place.
#pragma once

#include <cstdint>

#include "Geometry/ShapeStyle.h"
#include "playerengine/Geometry.h"

class CColorDef;
class CPicObj;
class CSketchView;
class TransactionDescriptor;
struct PATH;
struct SHAPE;
struct SHAPE_CONTOUR;
struct SHAPE_EDGE;

inline constexpr SCOORD kGradientSquare = 16384;
// The value of a new fill's focal point that means "none given": the old
// fill's focal point is kept, or 0 is used.
inline constexpr int16_t kFocalPointUnset = -1000;

// Which edges a fitting reads: with a contour, those bordering it on either
// side; else, with `selected`, those with a selected fill on either side;
// else every edge.
bool GradChooseEdge(SHAPE_EDGE* edge, SHAPE_CONTOUR* contour, signed char selected);
// True when the fill on either side of the edge is selected.
bool EdgeFillSelected(SHAPE* shape, SHAPE_EDGE* edge);

// Fits the matrix of a gradient (linear 0x10, radial 0x12) or of a
// rotation-only fill (0x20 to 0x22) to the chosen edges; false, the fill
// untouched, for any other kind. `centre` (twips) places a radial gradient;
// null uses the middle of the edges. `wholeShape` reads every edge and
// widens the fitted area by half the widest stroke; `keepRotation` keeps
// the angle of the fill's present matrix for a linear gradient. `outFlag`,
// when given, is set to false.
bool CalcGradient(SHAPE_FILL* fill, SHAPE* shape, SHAPE_CONTOUR* contour, bool selectedOnly, const SPOINT* centre,
                  bool* outFlag, bool wholeShape, bool keepRotation);
// Fits a fill to a path (twips) with the given bounds: a linear gradient
// to the bounds, followed by the inverse of `matrix` when one is given (it
// is inverted in place); a radial gradient around the middle of the path.
// A bitmap is placed at natural size on the shape's first contour and the
// answer is false then, as for any other kind.
bool CalcPathGradient(SHAPE* shape, PATH* path, SHAPE_FILL* fill, const SRECT* bounds, MATRIX* matrix);
// Places a bitmap fill on the chosen edges: at its natural size centred on
// them, or with `fit` stretched to cover them along the axis the bitmap
// and the area share. False when the fill has no bitmap.
bool CalcDefaultBitmapFillMatrix(SHAPE_FILL* fill, SHAPE* shape, SHAPE_CONTOUR* contour, bool fit, bool selectedOnly);

// The fill of the selected filled faces, or with `all` of every filled
// face, and with `all` and `fillBare` of every face when the shape has no
// fill at all. A gradient or bitmap of the kind a face already has keeps
// that face's placement (unless `useGivenMatrix`); a new kind is fitted to
// the face.
void SetFillColor(SHAPE* shape, const SHAPE_FILL& fill, bool all, bool fillBare, bool useGivenMatrix);
// The paint of the selected strokes, or with `all` of every stroke, and
// with `all` and `strokeBare` of every edge when the shape has no stroke
// (an unstroked edge takes the colour manager's current stroke). A new
// gradient or bitmap kind is fitted once to the whole shape.
void SetStrokeColor(SHAPE* shape, const CColorDef& colour, bool all, bool strokeBare, bool useGivenMatrix);
// Stroke settings of the selected strokes, or with `all` of every stroke
// (every edge when the shape has none). SetStrokeStyle gives the whole line;
// a solid colour word of 0 keeps each edge's own colour unless
// `forceColour`. The other three start from the edge's stroke (the colour
// manager's for an unstroked edge): the width; the pattern (the width too
// when the given one is 1); one parameter (0 hinting, 1 scale mode, 2 cap,
// 3 join, any other the miter limit).
void SetStrokeStyle(SHAPE* shape, const SHAPE_LINE& line, bool all, bool forceColour);
void SetStrokeSize(SHAPE* shape, const SHAPE_LINE& line, bool all);
void SetStrokePattern(SHAPE* shape, const SHAPE_LINE& line, bool all);
void SetStrokeParameters(SHAPE* shape, const SHAPE_LINE& line, int parameter, bool all);

// A paint change of a selected group: groups keep their look, so these
// change nothing.
void SetFillColorForGroup(CPicObj* group, const SHAPE_FILL& fill);
void SetStrokeColorForGroup(CPicObj* group, const CColorDef& colour);
void SetStrokeSizeForGroup(CPicObj* group, const SHAPE_LINE& line);
void SetStrokePatternForGroup(CPicObj* group, const SHAPE_LINE& line);
void SetStrokeStyleForGroup(CPicObj* group, const SHAPE_LINE& line, bool flag);
void SetStrokeParametersForGroup(CPicObj* group, const SHAPE_LINE& line, int parameter);

// While shapes are combined: every unstroked edge gets a temporary stroke
// (SHAPE_LINE::temporaryMark, 1 pixel) so that its outline takes part; the
// temporary strokes go again; every other stroke, and every face fill, is
// marked special (widened by 2 twips with `widen`). Nothing clears the
// special marks.
void AddTempStroke(SHAPE* shape);
void DeleteTempStroke(SHAPE* shape);
void SetStrokeSpecialStyle(SHAPE* shape, bool widen);

// Removes (Clear, which unlinks it) a shape object with neither fill nor
// stroke; nothing for a null object or one with children. `flag` changes
// nothing.
void DeleteEmptyShapeObject(CPicObj* object, bool flag);

// The edit type and argument of a stroke parameter change (327 to 331);
// any other parameter number leaves the descriptor as it is.
void SetDescriptorForStroke(const SHAPE_LINE& line, int parameter, TransactionDescriptor& descriptor);
// The scale mode named by a 329 argument (either spelling of horizontal,
// the localised texts included); -1 for none of them.
int StrokeScaleModeFromText(const char16_t* text);

// Hands these setters and the fitting to the drawing objects held as
// symbols (CPicShapeObj), whose whole-drawing paint changes use them. Once
// is enough; again changes nothing.
void InstallShapeObjectPaint();

// ---------------------------------------------------------------------------
// The fitting of the paint tools (bucket, brush, eraser): the gradient of a
// fill placed on an area automatically or by a drag. "selected" chooses the
// edges as GradChooseEdge does.

// Automatic placement: bitmaps at natural size, linear gradients keep their
// angle and span the area, radial ones sit in its middle, rotation-only
// fills keep their angle. True for those kinds.
bool CalcGradient(SHAPE* shape, SHAPE_CONTOUR* contour, signed char selected, SHAPE_FILL& fill);
// Placement by a drag from `press` to `current` (twips): a linear gradient
// along the drag spanning its length, a radial one centred on the current
// point, rotation-only fills turned to the drag. A drag too short for
// DragGradientAngle is placed automatically. `dragged` (may be null)
// tells whether the points were far enough apart.
bool CalcGradient(SHAPE* shape, SHAPE_CONTOUR* contour, signed char selected, SPOINT* current, SPOINT* press,
                  CSketchView* view, signed char* dragged, SHAPE_FILL& fill);
// The edges' curves turned by `rotation`, bounded, with `range` (when
// given) as the x extent, carry the gradient square; the fill's matrix is
// that map turned back.
bool CalcLinearGradient(SHAPE* shape, SHAPE_CONTOUR* contour, signed char selected, SRECT* range,
                        MATRIX& rotation, SHAPE_FILL& fill);
// The gradient square onto the square around `centre` reaching the
// farthest point of the edges.
bool CalcRadialGradient(SHAPE* shape, SHAPE_CONTOUR* contour, signed char selected, SPOINT centre,
                        SHAPE_FILL& fill);
// The drag of a gradient: the moved point snaps (radial) or is constrained
// to 45 degrees with Shift and to 15-degree directions near them while
// snapping to objects (linear). True when it lies at least four hit units
// from the fixed point.
bool DragGradientAngle(CSketchView* view, SPOINT* moved, SPOINT* fixed, signed char radial);
