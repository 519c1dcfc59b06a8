// CPicShape: a stage object that carries a vector drawing of its own beside
// its child objects: a SHAPE placed by a matrix.
//
// Record (after the object's own): schema u8, the matrix as six 32-bit
// words, then the shape record at level 0 for schemas below 3 and schema
// minus 2 otherwise. Schemas by document version: 2 for 5 to 7, 3 for 8, 6
// for 9 and later and without a document; 4 and 5 are read only.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicObj.h"
#include "Renderer/DrawEdgeCache.h"

class CArchive;
class CMotionPathShape;
class IStagePlayer;
class DisplayShape;
class StageDisplayObject;
struct DrawContext;
namespace wadr {
class CXKElementAttrs;
class CXKSFile;
class IXKSHandler;
}

class CPicShape : public CPicObj
{
    DECLARE_SERIAL(CPicShape)
public:
    // The shape tells the object of every change (PShapeProc).
    explicit CPicShape(bool recordUndo = true);
    ~CPicShape() override;

    // The property-inspector type id of shape objects.
    static constexpr int kPIID = 5;
    // The kind bits of the object byte.
    enum KindBit : uint8_t {
        kDrawingObject = 0x01,
        kOvalObject = 0x02,
        kRectangleObject = 0x04,
    };

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicShape* GetCPicShapePtr() override { return this; }
    using IAcceptVisitor::GetCPicShapePtr;
    bool IsPicShape() const override { return true; }

    void Serialize(CArchive& ar) override;
    bool GetSerializeWarning(int version, CStringArray& warnings) override;
    int GetPIID() override { return kPIID; }
    // The live stage's kind of this object: 2 for shapes, never a primitive,
    // an empty path when there are no edges.
    virtual int stageType() { return 2; }
    virtual bool stageIsPrimitive() { return false; }
    bool stageHasEmptyPath() const override { return shape.nEdges == 0; }

    // Records the object's shape and matrix in the open transaction, once per
    // transaction; marks the object for redraw in any case.
    void SaveUndo();
    using CPicObj::SaveUndo;
    // The reaction to every change of `shape`: tells the live stage and
    // records undo. Derived objects that own more state override it.
    virtual void ShapeChanged();
    // The change hook of `shape`; the context is the object.
    static void PShapeProc(void* context);
    // Installs PShapeProc with this object as the hook of `shape`.
    void ConnectShape();
    // Closes the shape's current edit: adds the changed area to the update
    // and ends the transaction's undo record.
    void CalcUpdateSelf() override;
    // The shape's own part of that: within the open step, simplifies what
    // the edit changed (recorded in the step), keeps the changed area for
    // the next update and lets the next step record the shape afresh. For
    // an edit whose step leaves the collection of its page to later (a
    // page update held) and must still close its shape's edit with it.
    void CloseShapeEdit();
    // What the shape's pending edits change, in the parent's space, as the
    // update collected now would take it in (empty when nothing is pending).
    SRECT PendingEditArea();

    int GetMatrix(MATRIX* m) override;
    int SetMatrix(MATRIX* m) override;
    void Transform(MATRIX* m, bool a = false, bool b = false, bool c = false) override;
    void PreTransform(MATRIX* m) override;
    void Select(bool select, bool quiet) override;
    int BreakApart(int mode, ksadocmodel::IBreakApartManager* manager) override;

    // While a paste context is active, the bitmap fills (fill styles, then
    // the strokes' fills) take the media items of the paste; then the
    // children do the same.
    bool SwapMedia(CDocumentModel* doc, bool flag) override;
    // One bitmap fill: the paste's item for its media item, taken over into
    // the paste when it has none yet. False, with the fill unchanged, when
    // the paste cannot supply a bitmap item.
    static bool SwapMediaInBitmapFill(SHAPE_FILL* fill, CDocumentModel* doc, bool flag);
    // The library item of the first bitmap fill with a media item.
    CLibraryItem* FindInLibrary() override;
    void SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                      const TLibraryItemID& id) override;

    // The bounds without strokes at the frame (-1: all frames); `found` is set.
    SRECT& GetSelectionBounds(long frame, SRECT& rect, bool& found) override;
    // Each handle of a primitive, placed by the matrix, as a filled circle at
    // its position in pixels.
    void DrawSelectionDecorators(StageDisplayObject* display, const SRECT& rect) override;
    // Folded shapes: the number of descendants that are not shape objects
    // (a child shape object adds its own count), kept up to date as
    // children come and go, through all ancestors.
    int64_t GetNonShapeChildCount() override { return nonShapeChildCount; }
    // A shape's display object draws its own edges itself, with no entry
    // for them among its children: they start at its first entry.
    int GetFirstEntryInContentSprite() override { return 0; }
    void ChildAdded(CPicObj* child) override;
    void ChildRemoved(CPicObj* child) override;
    // Changes the count here and in every ancestor (the ancestors first).
    // A count that stays 0 gives the object's full bounds to its flattened
    // display shapes and, with flag words (0, 0), to its symbol-stage shapes.
    void UpdateNonShapeChildCount(int64_t delta, IStagePlayer* player) override;
    // Marks this object and every ancestor shape for the live stage's update.
    void UpdateFoldedObject(IStagePlayer* player) override;
    // The full bounds to the flattened display shapes and, with (0, 0), to
    // the symbol-stage shapes.
    virtual void RefreshFoldedShape(IStagePlayer* player);
    // Bounds with strokes, children included.
    SRECT FullBounds();

    // Whether the object's own drawing has any edges.
    virtual bool HasShapeEdges() const { return shape.nEdges > 0; }

    // The schema written for a document save-as version, and the level of
    // the shape record a schema carries.
    static uint8_t SchemaForVersion(int version);
    static int ShapeLevelForSchema(int schema);

    // A frame and a drawing object are never groups; otherwise an object
    // with children is one, and a childless one exactly when it is not
    // floating.
    bool IsGroup() const;
    // Bakes the matrix into the edges and merges the child shapes (only the
    // floating ones with floatersOnly) into the object's own shape, removing
    // them from the tree.
    void MergeChildren(bool floatersOnly);
    // Merges the edges of this object and of its drawing-object children
    // into `into`, which takes this object's matrix.
    void MergerPicShape(CPicShape* into);
    // Bakes the matrix into the edges.
    void Normalize();
    // A new drawing object holding a copy of the edges, placed after this
    // object in its parent; this object stays as it is.
    CPicShape* ConvertToDrawingObject();

    // What a plain shape answers for the primitives' handles and styles.
    // The control points (in the object's own space, at most
    // kMaxPrimitiveControlPts) and their number.
    static constexpr int kMaxPrimitiveControlPts = 8;
    virtual int GetPrimitiveControlPts(SPOINT* points) { return 0; }
    // Which of two coinciding handles a drag from q to p moves.
    virtual int ResolveHandleOverLap(int index, SPOINT* p, SPOINT* q) { return index; }
    // Drags a handle to p (own space) within the keyline rectangle; the
    // parameters it changed, as bits, or 0.
    virtual int ResizePrimitiveControlPt(int index, SPOINT* p, SRECT* keyline) { return 0; }
    virtual void GetPrimitiveLine(SHAPE_LINE* line);
    virtual void GetPrimitiveFill(SHAPE_FILL* fill);
    virtual void SetPrimitiveLine(const SHAPE_LINE& line) {}
    virtual void SetPrimitiveFill(const SHAPE_FILL& fill) {}
    virtual void DrawUnderBezier(CDraw* draw) {}
    virtual CMotionPathShape* GetMotionPathShape() { return nullptr; }
    void DoDoubleClick() {}

    // The element of the document folder: a DOMGroup with its members, or a
    // DOMShape of the object's own edges.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    void WriteXKSRawShape(wadr::IXKSHandler* handler, bool inGroup, bool locked, bool selected, bool thirdFlag,
                          bool cacheAsBitmap, const char* connectionId, bool isDrawingObject);
    // Applies the attributes the folder reader found on the element.
    bool ReadXKS(const char* instanceName, bool locked, bool selected, bool thirdFlag, bool cacheAsBitmap,
                 const char* connectionId, bool isDrawingObject);

    MATRIX matrix;
    SHAPE shape;
    bool undoSaved = false;
    bool boundsValid = false;
    SRECT rawBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    SRECT strokeBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    // Kept by the scripting layer while a script edits the topology; not owned.
    void* scriptEditRecord = nullptr;
    // Set by the scripting layer: ends such an edit, putting the edges back
    // into `shape` (dropping them when the object is being destroyed).
    // Called before the object is written or destroyed.
    static inline void (*s_endScriptEdit)(CPicShape* shape, bool keepEdges) = nullptr;
    void EndScriptEdit(bool keepEdges = true)
    {
        if (scriptEditRecord && s_endScriptEdit)
            s_endScriptEdit(this, keepEdges);
    }
    // Shapes of the live stage: the one it builds on request, the decorated
    // strokes as fills, and a spare emptied with the outlines.
    SHAPE alternateShape;
    SHAPE strokeOutlineShape;
    SHAPE spareShape;
    // The matrix last given by a live transform drag.
    MATRIX displayMatrix;
    // Live-stage shapes made for symbol stages, by stage key.
    std::map<int64_t, int64_t> symbolStageShapes;
    int64_t nonShapeChildCount = 0;
    // What the shape last gave the stage's renderer: dropped on every change
    // the object is told of, unused while one is pending.
    DrawEdgeCache drawEdges;

    // ----- On the stage: bounds, drawing, export, hit testing and the live
    // stage. rawBounds and strokeBounds are twips in the parent's space.

    // Recomputes rawBounds and strokeBounds (valid afterwards unless the
    // shape is in the middle of an edit).
    void CalculateCurrentBounds();
    // The exact bounds of s (the object's shape, or a shape derived from it)
    // under the record's matrix and options, added to the record.
    void CalculateExactBounds(CPicBounds* bounds, SHAPE* s);
    void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true) override;
    void GetShapeBounds(CPicBounds* bounds) override;
    void GetEffectBounds(CPicBounds* bounds, MATRIX* m) override;
    // `corners`, when given, receives the four projected corners.
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m3d, SPOINT* corners) override;
    // In the object's own space, each edge with half its stroke.
    void GetRawBounds(CPicBounds* bounds) override;
    void GetEnvelopeBounds(CPicBounds* bounds);
    // The rectangle of the geometry itself, without stroke (own space).
    void GetKeylineBounds(SRECT* rect);

    void Draw(CDraw* draw) override;
    // Drops the kept drawing, then marks the object for redraw.
    void Invalidate(int kind) override;
    void DrawPrimitiveHandle(CDraw* draw);
    void DrawMovie(IMovieBuilder* builder) override;
    void Snap(SnapRecord* record) override;

    bool HitTest(CPicHitTest* test) override;
    // The index of the control point within tolerance / 2 of point (the
    // parent's space), its position into out; -1 when none. overlap tells
    // whether the handle lies on its partner.
    int HitHandle(SPOINT* out, SPOINT* point, int tolerance, bool* overlap);
    // 0 nothing, 1 inside, 2 outside, 3 both.
    int PathCompare(PATH* path, int frame, bool flag) override;

    // The live stage.
    void RecordSelf(IStagePlayer* player) override;
    bool UpdateSelf(IStagePlayer* player) override;
    void DragSelf(IStagePlayer* player, MATRIX* m, int flag) override;
    bool BuildEdges(IStagePlayer* player, uint32_t bits, void* target, SRECT* rect) override;
    void ReleaseStagePlayerDisplayObjs(IStagePlayer* player) override;
    // Forgets the shape's own display objects and symbol-stage shapes (the
    // stage keeps them; the children keep theirs).
    virtual void ForgetStageDisplays();
    // Forgets one display object (the caller took it off the stage).
    virtual void ForgetStageDisplay(StageDisplayObject* d);
    void ForgetActiveDisplay() { m_activeDisplay = nullptr; }
    StageDisplayObject* stageDraw(DrawContext* ctx) override;
    void stageDrawSymbol(DrawContext* ctx) override;
    void ClearSymbolStage(int64_t key, IStagePlayer* player) override;
    // The display object under the parent (matched by where it was drawn)
    // leaves the stage with the children's inside it.
    bool ClearStage(int64_t parentId, IStagePlayer* player) override;
    // The display object under the context's parent becomes the active one;
    // the children's drawn inside it theirs.
    void stageSetActiveObjects(DrawContext* ctx) override;
    void RemoveFromStage();
    StageDisplayObject* CreateDisplayObject(DrawContext* ctx) override;
    void LoadDisplayObject(StageDisplayObject* d, DrawContext* ctx) override;
    bool DisplayObjectDirty(StageDisplayObject* d, DrawContext* ctx) override;
    void UpdateDisplayMatrix(bool prepare) override;
    // The 3D form stays the base's.
    using CPicObj::UpdateDisplayTransform;
    void UpdateDisplayTransform(MATRIX* m, int mode) override;
    void SetHighlightParent(DrawContext* ctx, StageDisplayObject* d) override;
    void UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles() override;
    bool PrepareSelectionFeedback(StageDisplayObject* d) override;
    void SetInTransformDrag(int mode, std::list<CPicShape*>& list) override;
    void SetDistortBounds(SRECT* rect);
    bool HasStagePresence() const override;

    // The display objects of the object, one under each parent display
    // object it is drawn into (CPicObj's, in the order of the parents'
    // identifiers). Owned by the live stage.
    std::vector<StageDisplayObject*> StageDisplayList() const;
    // A selected group's (or drawing object's) frame on the stage placed
    // again by its matrix.
    void FrameSelectedGroupAgain();
    // Framed round its keylines when selected, as the renderer frames it: a
    // group or a drawing object (not a frame's drawing, a floater or a
    // primitive, which shows its own handles).
    bool FramedWhenSelected() const;

protected:
    // What the primitives share. The element attributes (instance name,
    // locked, selected, third flag, cache as bitmap; no connection
    // identifier); `name` keeps the instance name's text.
    void PrimitiveXKSAttrs(wadr::CXKElementAttrs& attrs, std::string& name);
    // While no paste context is active, the media items of the primitive's
    // bitmap fill and stroke join the document's dependency cache.
    void AddPrimitiveMediaReferences(const SHAPE_FILL& fill, const SHAPE_LINE& stroke);
    // The library items of the primitive's own fill and stroke paint, each
    // selected for a copy once (not those of the built edges or children).
    void SelectPrimitiveLibraryItems(SHAPE_FILL& fill, SHAPE_LINE& stroke, TVectorOfLibraryItems* items,
                                     TVectorOfLibraryFolders* folders, const TLibraryItemID& id);
    // During a paste, the primitive's own fill and stroke paint take the
    // paste's media items; then the built edges' styles.
    bool SwapPrimitiveMedia(SHAPE_FILL& fill, SHAPE_LINE& stroke, CDocumentModel* doc, bool flag);
    // The fill of the first edge side that has one, read while loading: a
    // record's edges are not yet trusted enough to build contours from.
    static bool FirstEdgeFill(SHAPE* shape, SHAPE_FILL* out);
    // The base drawing into the live stage: a display object under the
    // context's parent, loaded, with the children drawn into it.
    StageDisplayObject* StageDrawImpl(DrawContext* ctx, bool drawChildren);
    // A selected primitive's frame and handles shown on its active display
    // as it is drawn.
    void PrepareNewSelectionFeedback(StageDisplayObject* d);

private:
    // Whether the display object shows the selection highlight; the
    // selected condition of floating shapes and the view's hiding of edges
    // can be left out.
    bool ComputeHighlight(StageDisplayObject* d, IStagePlayer* player, bool requireSelected, bool checkView);
    bool m_inDrag = false;
};
