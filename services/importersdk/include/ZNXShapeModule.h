// "ZNXShapeModule" 6.0: shapes from rectangle and oval descriptions, paths
// and edge paths, contour shapes filled by a rule, groups, transformations
// and drawing objects. Parents are keyframes or groups; coordinates are
// twips. The style, description and path records are made and destroyed by
// the module and filled by the plug-in.
#pragma once

#include "ZNXTypes.h"

class ZNXShapeModule {
public:
    // Where a new object goes among its parent's children.
    enum ZNXAddPosition : int { kZNXBeforeFirst = 0, kZNXAfterLast = 1 };

    class ZNXLineStyle {
    public:
        enum StyleType : int { kSolid = 0, kDashed = 1, kDotted = 2, kRagged = 3, kStipple = 4, kHatched = 5 };
        enum CapStyle : int { kCapNone = 0, kCapRound = 1, kCapSquare = 2 };
        enum JoinStyle : int { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
        virtual ~ZNXLineStyle() = default;
        virtual void SetSolid() = 0;
        // Six parameters.
        virtual void SetPattern(unsigned short pattern, unsigned short* params) = 0;
        virtual void SetColor(const ZNXColor& color) = 0;
        // Twips; 0 or less (as a signed 16-bit number) gives 1.
        virtual void SetThickness(unsigned short thickness) = 0;
        virtual void SetType(StyleType kind) = 0;
        virtual void SetCapStyle(CapStyle cap) = 0;
        virtual void SetJoinStyle(JoinStyle join) = 0;
        // 8.8 fixed point.
        virtual void SetMiterLimit(unsigned short limit) = 0;
        virtual void SetLinearFill(const ZNXGradientColorRamp15& ramp, const ZNXRect& rect, long angle) = 0;
        virtual void SetLinearFill(const ZNXGradientColorRamp15& ramp, const ZNXMatrix& matrix) = 0;
        virtual void SetRadialFill(const ZNXGradientColorRamp15& ramp, const ZNXRect& rect, short focal) = 0;
        virtual void SetRadialFill(const ZNXGradientColorRamp15& ramp, const ZNXMatrix& matrix, short focal) = 0;
        virtual int SetBitmapFill(void* bitmap, const ZNXMatrix& matrix, bool repeat) = 0;
    };

    class ZNXFillStyle {
    public:
        virtual ~ZNXFillStyle() = default;
        virtual void SetSolidFill(const ZNXColor& color) = 0;
        virtual void SetLinearFill(const ZNXGradientColorRamp15& ramp, const ZNXRect& rect, long angle) = 0;
        virtual void SetLinearFill(const ZNXGradientColorRamp15& ramp, const ZNXMatrix& matrix) = 0;
        virtual void SetRadialFill(const ZNXGradientColorRamp15& ramp, const ZNXRect& rect, short focal) = 0;
        virtual void SetRadialFill(const ZNXGradientColorRamp15& ramp, const ZNXMatrix& matrix, short focal) = 0;
        virtual int SetBitmapFill(void* bitmap, const ZNXRect& rect, bool repeat) = 0;
        virtual int SetBitmapFill(void* bitmap, const ZNXMatrix& matrix, bool repeat) = 0;
    };

    class ZNXShapeDescription {
    public:
        virtual ~ZNXShapeDescription() = default;
        virtual void SetRectangle() = 0;
        virtual void SetOval() = 0;
        virtual void SetBounds(const ZNXRect& bounds) = 0;
    };

    // One figure: a MoveTo empties a path that holds points.
    class ZNXShapePath {
    public:
        virtual ~ZNXShapePath() = default;
        virtual void MoveTo(const ZNXPoint& p) = 0;
        virtual void LineTo(const ZNXPoint& p) = 0;
        // The quadratic curve from anchor1 through control to anchor2.
        virtual void AddCurve(const ZNXPoint& anchor1, const ZNXPoint& anchor2, const ZNXPoint& control, bool) = 0;
        // Four points: anchor, control, control, anchor.
        virtual void PathAddCubic(const ZNXPoint* points) = 0;
        virtual void Close() = 0;
        virtual void Clear() = 0;
        virtual unsigned long GetNumberOfPoints() = 0;
        virtual bool GetPointAt(unsigned long index, ZNXPoint& out) = 0;
        virtual void GetBounds(ZNXRect& out) = 0;
        virtual int MakeSmooth() = 0;
    };

    // A shape built edge by edge.
    class ZNXShapeEdgePath {
    public:
        virtual ~ZNXShapeEdgePath() = default;
        virtual int AddCurve(const ZNXPoint& anchor1, const ZNXPoint& anchor2, const ZNXPoint& control, bool isLine,
                             const ZNXLineStyle* line, const ZNXFillStyle* fill0, const ZNXFillStyle* fill1) = 0;
        virtual int AddCubic(const ZNXPoint* points, const ZNXLineStyle* line, const ZNXFillStyle* fill0,
                             const ZNXFillStyle* fill1) = 0;
        virtual void Clear() = 0;
    };

    virtual ZNXLineStyle* InitLineStyle() = 0;
    virtual void DestroyLineStyle(ZNXLineStyle* style) = 0;
    virtual ZNXFillStyle* InitFillStyle() = 0;
    virtual void DestroyFillStyle(ZNXFillStyle* style) = 0;
    virtual ZNXShapeDescription* InitShapeDescription() = 0;
    virtual void DestroyShapeDescription(ZNXShapeDescription* description) = 0;
    virtual ZNXShapePath* InitShapePath() = 0;
    virtual void DestroyShapePath(ZNXShapePath* path) = 0;
    virtual ZNXShapeEdgePath* InitShapeEdgePath() = 0;
    virtual void DestroyShapeEdgePath(ZNXShapeEdgePath* path) = 0;
    virtual int CreateShape(void*& out, void* parent, ZNXAddPosition position, const ZNXShapeDescription* description,
                            const ZNXLineStyle* line, const ZNXFillStyle* fill) = 0;
    virtual int BeginCreateContourShape(void*& out, void* parent, ZNXAddPosition position) = 0;
    virtual int AddPathToContourShape(void* contour, const ZNXShapePath* path, const ZNXLineStyle* line) = 0;
    // The reference then holds the finished shape.
    virtual int EndCreateContourShape(void*& contour, const ZNXFillStyle* fill, bool useEvenOddRule) = 0;
    virtual int CreateShape(void*& out, void* parent, ZNXAddPosition position, const ZNXShapePath* path,
                            const ZNXLineStyle* line, const ZNXFillStyle* fill) = 0;
    virtual int CreateShape(void*& out, void* parent, ZNXAddPosition position, ZNXShapeEdgePath* edges) = 0;
    // An empty group before the parent's first child.
    virtual int CreateGroup(void*& out, void* parent) = 0;
    virtual int ApplyTransformation(void* shape, ZNXMatrix& matrix) = 0;
    virtual int SetDrawingObject(void*& shape, bool drawingObject) = 0;
    virtual ~ZNXShapeModule() = default;
};
