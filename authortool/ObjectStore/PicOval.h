// CPicOval: the oval primitive, a shape object whose edges are rebuilt from
// a few parameters: the bounding rectangle of an ellipse, start and end
// angles, an inner radius and whether the arc is closed.
//
// Units: the rectangle in twips in the object's own space; angles in
// degrees (32-bit floats, measured from +x towards +y, the y axis pointing
// down), passed to the path builder in 16.16; the inner radius in percent
// of the outer radii, 0 to 99. The sweep is end minus start, brought into
// (0, 360]: equal angles give a full ellipse.
//
// Record (after the shape object's, which carries the built edges too):
// schema u8 (2 when saving for document version 8, otherwise 3), flags u8
// (bit 0 closePath), the rectangle as four signed 32-bit words (xmin, xmax,
// ymin, ymax), then start angle, end angle and inner radius as floats.
// Angles read from files are reduced into (-360, 360) (a non-finite one
// reads as 0); the inner radius is held to 0..99.
#pragma once

#include "ObjectStore/PicShape.h"

class CKestoXKSHandler;
namespace wadr {
class CXKElementAttrs;
}

class CPicOval : public CPicShape
{
    DECLARE_SERIAL(CPicOval)
public:
    // Creation is recorded; the kind byte stays 0 until a creator sets it.
    CPicOval();

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicOval* GetCPicOvalPtr() override { return this; }
    using IAcceptVisitor::GetCPicOvalPtr;
    bool IsPicOval() const override { return true; }
    bool stageIsPrimitive() override { return true; }

    void Serialize(CArchive& ar) override;
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    // The element's values, in pixels and degrees.
    bool ReadXKS(double width, double height, double x, double y, const wadr::CXKElementAttrs& attrs,
                 bool closePath, float startAngle, float endAngle, float innerRadius);
    // When the element ends: builds the edges with the element's fill and
    // stroke (either may be null), takes them as its own and joins the
    // parent. False without a parent.
    bool ReadXKS2(CKestoXKSHandler* handler, CPicObj* parent, SHAPE_FILL* fill, SHAPE_LINE* stroke);
    bool SwapMedia(CDocumentModel* doc, bool flag) override;
    void SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                      const TLibraryItemID& id) override;

    // Replaces every edge by those the parameters give.
    void UpdatePrimitiveShape();
    // Records the parameters in the open transaction, once per transaction.
    void SaveUndo();
    using CPicObj::SaveUndo;
    void ShapeChanged() override;
    static void POvalProc(void* context);

    // Handles 0 and 1 (inner radius, by the start and end of the arc) and 2
    // and 3 (the start and end angles), none while the shape shows nothing.
    int GetPrimitiveControlPts(SPOINT* points) override;
    int ResolveHandleOverLap(int index, SPOINT* p, SPOINT* q) override;
    // 1 start angle, 2 end angle, 4 inner radius; 0 for no handle.
    int ResizePrimitiveControlPt(int index, SPOINT* p, SRECT* keyline) override;
    void GetPrimitiveLine(SHAPE_LINE* line) override { *line = stroke; }
    void GetPrimitiveFill(SHAPE_FILL* out) override { *out = fill; }
    void SetPrimitiveLine(const SHAPE_LINE& line) override;
    void SetPrimitiveFill(const SHAPE_FILL& fill) override;

    // The sweep of the arc in degrees, in (0, 360].
    double Sweep() const;
    // Angles and radius as files may hold them, made safe to compute with.
    static float ReduceAngle(float degrees);
    static float ClampInnerRadius(float percent);

    static const KsaSchemaTable verArray;

    bool closePath = true;
    SRECT rect{0, 0, 0, 0};
    float startAngle = 0;
    float endAngle = 0;
    float innerRadius = 0;
    SHAPE_LINE stroke;
    SHAPE_FILL fill;

private:
    friend class CPicOvalUndoItem;
    // Builds the edges into `shape` (which must be empty) with the given
    // styles; no stroke for null, no fill for null.
    void BuildInto(SHAPE* target, const SHAPE_LINE* line, const SHAPE_FILL* paint);
    // The map from the square (-65536, -65536)-(65536, 65536) onto rect.
    MATRIX UnitMap() const;
};
