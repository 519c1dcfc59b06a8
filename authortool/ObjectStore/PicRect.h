// CPicRect: the rectangle primitive, a shape object whose edges are rebuilt
// from a rectangle (the keyline: the geometry without its stroke) and four
// corner radii.
//
// Units: twips in the object's own space. A negative radius keeps its sign
// when dragged (an inverted corner, drawn by the path builder). The radii
// go to the path builder in the order top left, bottom left, top right,
// bottom right; the folder format lists them top left, top right, bottom
// left, bottom right.
//
// Record (after the shape object's, which carries the built edges too):
// schema u8 (2 when saving for document version 8, otherwise 3), flags u8
// (bit 0 lockFlag), then the radii as signed 32-bit words: top left, bottom
// left, top right, bottom right. The keyline is not stored; it comes back
// from the loaded edges.
#pragma once

#include "ObjectStore/PicShape.h"

class CKestoXKSHandler;
namespace wadr {
class CXKElementAttrs;
}

class CPicRect : public CPicShape
{
    DECLARE_SERIAL(CPicRect)
public:
    // Answers of ResizePrimitiveControlPt: the radii a drag changed.
    enum RadiusBit {
        kTopLeft = 8,
        kBottomLeft = 16,
        kTopRight = 32,
        kBottomRight = 64,
        kAllRadii = kTopLeft | kBottomLeft | kTopRight | kBottomRight,
    };

    // Creation is recorded; the kind byte stays 0 until a creator sets it.
    CPicRect();

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicRect* GetCPicRectPtr() override { return this; }
    using IAcceptVisitor::GetCPicRectPtr;
    bool IsPicRect() const override { return true; }
    bool stageIsPrimitive() override { return true; }

    void Serialize(CArchive& ar) override;
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    // The element's values in pixels.
    bool ReadXKS(double width, double height, double x, double y, const wadr::CXKElementAttrs& attrs, bool lock,
                 double topLeft, double topRight, double bottomLeft, double bottomRight);
    // When the element ends: builds the edges with the element's fill and
    // stroke (either may be null), takes them as its own and joins the
    // parent. False without a parent.
    bool ReadXKS2(CKestoXKSHandler* handler, CPicObj* parent, SHAPE_FILL* fill, SHAPE_LINE* stroke);
    bool SwapMedia(CDocumentModel* doc, bool flag) override;
    void SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                      const TLibraryItemID& id) override;

    void UpdatePrimitiveShape();
    // A transform of the stage selection: a rotating or skewing one goes to
    // the matrix; a scale or move reshapes the keyline, keeping the top-left
    // corner of the raw bounds and the radii.
    void TransformRect(MATRIX* m);
    void SaveUndo();
    using CPicObj::SaveUndo;
    void ShapeChanged() override;
    static void PRectProc(void* context);

    // Two handles beside each corner (see the table in PicRect.cpp), none
    // while the shape shows nothing.
    int GetPrimitiveControlPts(SPOINT* points) override;
    int ResolveHandleOverLap(int index, SPOINT* p, SPOINT* q) override;
    int ResizePrimitiveControlPt(int index, SPOINT* p, SRECT* keyline) override;
    void GetPrimitiveLine(SHAPE_LINE* line) override { *line = stroke; }
    void GetPrimitiveFill(SHAPE_FILL* out) override { *out = fill; }
    void SetPrimitiveLine(const SHAPE_LINE& line) override;
    void SetPrimitiveFill(const SHAPE_FILL& fill) override;

    static const KsaSchemaTable verArray;

    bool lockFlag = true;
    int32_t topLeftRadius = 0;
    int32_t bottomLeftRadius = 0;
    int32_t topRightRadius = 0;
    int32_t bottomRightRadius = 0;
    SRECT keyline{0, 0, 0, 0};
    SHAPE_LINE stroke;
    SHAPE_FILL fill;

private:
    friend class CPicRectUndoItem;
    void BuildPath(PATH* path) const;
};
