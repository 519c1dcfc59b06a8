// CPicObj: the node of a document's object tree and the base class of every
// page, layer, keyframe and stage object.
//
// A page is the root; its children are layers, theirs keyframes, and the
// children of a keyframe are the objects on the stage, which may hold
// children of their own. Siblings form a doubly linked list whose ends are
// the parent's first and last child; every child's parent is the node whose
// list holds it; a detached object has no parent and no siblings. The tree
// owns its nodes: deleting a node deletes its children.
//
// Every change of links and state bits first records the object in the open
// undo transaction of its document (SaveUndo), then marks it for redraw
// (Invalidate). Objects removed by an edit (Clear) live on in their undo
// records and are deleted when the history drops them; objects created by
// the binary reader stay on the lost list until the next transaction
// boundary, so that a failed read can free them.
//
// Coordinates are twips in the parent's space; a point is unset when both
// coordinates are 0x80000000.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <list>
#include <memory>
#include <vector>

#include "Geometry/ChangeClock.h"
#include "ObjectStore/KestoObject.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ScriptLink.h"
#include "PropertyInspector/PIInspectable.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

class CAccessibleInfo;
class ITextBehavior;
class CArchive;
class CDraw;
class CPicShape;
class CPicHitTest;
class IMovieBuilder;
struct PATH;
struct PicEnvelope;
struct SHAPE;
struct SnapRecord;
class CDocumentPage;
class CLibraryItem;
class TLibraryItemID;
class TVectorOfLibraryFolders;
class TVectorOfLibraryItems;
class CObArray;
class CDocumentModel;
class CSketchDoc;
class IStagePlayer;
class CStringArray;
class CPersistentData;
class CPersistentDataItem;
class ConnectionAcceptor;
class ConnectionInitiator;
class CGraphicEffect;
class GraphicEffectInstance;
class StageDisplayObject;
class CBetweenInfo;
class CStagePlayerView;
struct DrawContext;
class ThreeDInstance;

namespace ksadocmodel {
class IBreakApartManager;
}
namespace wadr {
class CKSMatrix;
class CKSReal;
class CXKElementAttrs;
class CXKSFile;
class IXKSHandler;
}
namespace xqelt {
class QELTError;
}

class CPicObj : public CKestoObject, public CPIInspectable
{
    DECLARE_SERIAL(CPicObj)
public:
    // The three change messages of one object.
    struct UnlinkPicObjMessage
    {
        CPicObj* object;  // the object being destroyed
    };
    struct ObjectClearedMessage
    {
        CPicObj* object;  // the object being removed by an edit
    };
    struct ObjectInvalidateMessage
    {
        CPicUpdate* update;  // the object's update record being collected
        CPicObj* object;
    };
    using UnlinkBroadcaster = orrin::messaging::Broadcaster<const UnlinkPicObjMessage&>;
    using ClearedBroadcaster = orrin::messaging::Broadcaster<const ObjectClearedMessage&>;
    using InvalidateBroadcaster = orrin::messaging::Broadcaster<const ObjectInvalidateMessage&>;

    // Bits of the state byte.
    enum StateBit : uint8_t {
        kSelected = 0x01,
        kLocked = 0x02,
        kSecondaryLock = 0x04,
        kFloater = 0x08,
        kSelfChanged = 0x10,
        kChildrenChanged = 0x20,
        kReleasedFromStage = 0x40,
        kUndoSaved = 0x80,
    };
    // Bits of the resolve byte.
    enum ResolveBit : uint8_t {
        kNeedsResolve = 0x01,
        kStageDragging = 0x02,
    };
    // Where AddChild puts the child.
    enum ChildPosition {
        kLast = 0,
        kFirst = 1,
        kAfterSibling = 2,
        kBeforeSibling = 3,
    };
    // Kinds of undo records.
    enum UndoKind {
        kUndoStateChange = 0,
        kUndoCreated = 1,
        kUndoCleared = 2,
    };
    // Kinds of invalidation.
    enum InvalidateKind {
        kInvalidateSelf = 1,
        kInvalidateChildren = 2,
        kInvalidateAdded = 3,
    };
    // The property-inspector type id of the base node.
    static constexpr int kPIID = 21;

    // A detached object; with recordUndo it is recorded as created in the
    // open undo transaction.
    explicit CPicObj(bool recordUndo = true);
    CPicObj(const CPicObj&) = delete;
    CPicObj& operator=(const CPicObj&) = delete;
    ~CPicObj() override;

    // Visitors and casts.
    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicObj* GetCPicObjPtr() override { return this; }
    using IAcceptVisitor::GetCPicObjPtr;
    bool IsPicObj() const override { return true; }

    // Kind queries, answered by the derived classes.
    virtual bool IsPicPage() const { return false; }
    virtual bool IsPicShape() const { return false; }
    virtual bool IsPicFrame() const { return false; }
    virtual bool IsPicLayer() const { return false; }
    virtual bool IsPicSymbol() const { return false; }
    virtual bool IsPicButton() const { return false; }
    virtual bool IsPicSprite() const { return false; }
    virtual bool IsPicSwf() const { return false; }
    virtual bool IsPicText() const { return false; }
    virtual bool IsPicOval() const { return false; }
    virtual bool IsPicRect() const { return false; }
    virtual bool IsPicBitmap() const { return false; }
    virtual bool IsPicSound() const { return false; }
    virtual bool IsPicFont() const { return false; }
    virtual bool IsPicASObj() const { return false; }
    virtual bool IsPicVeldsparText() const { return false; }
    virtual bool IsPicVideoStream() const { return false; }
    // The editing interface of a text; none for other objects.
    virtual ITextBehavior* GetTextBehavior() { return nullptr; }

    // Stores the parent pointer, nothing else.
    virtual void SetParent(CPicObj* parent) { m_parent = parent; }
    virtual bool IsTweenable() { return false; }
    virtual bool IsIKContainer() { return false; }

    // Tells the cleared-listeners that the object is being removed.
    virtual void NotifyClear();
    // Deferred deletion: an object in a document goes onto the document's
    // pending-deletion list; any other object is deleted at once.
    virtual void OnDelete();
    // The record every node shares, written before a derived class's own
    // fields: schema byte, state byte, the children as archive objects up
    // to a null reference, the transformation point and, by schema, the
    // object bits, the cache-as-bitmap byte and the connection identifier
    // (see PicObjRecord.cpp).
    void Serialize(CArchive& ar) override;
    // An object of a kind no longer kept: the reader drops it.
    bool IsDeprecatedObject() const override { return false; }
    // Asks every child for what saving for an older version would lose;
    // true when any child answered true.
    virtual bool GetSerializeWarning(int version, CStringArray& warnings);
    virtual bool AllowSerialize(CArchive& ar) { return true; }
    // Whether an object's record stored into `ar` keeps its connection
    // identifier (older versions' records hold none).
    static bool RecordKeepsConnectionUID(const CArchive& ar);
    virtual bool SwapMedia(CDocumentModel* doc, bool flag);
    // Appends the object, then each child's tree (pre-order).
    virtual bool GetObjectsInTree(CObArray* objects);

    // Bounds (see PicUpdate.h for the records).
    virtual void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true);
    virtual void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix);
    virtual bool HasFilterInside();
    virtual void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* origin);
    virtual bool Has3DInside(bool a, bool b);
    virtual void GetShapeBounds(CPicBounds* bounds);
    virtual void ClearHiddenLayerBitMap();
    virtual bool HasHiddenLayer();
    virtual void GetRawBounds(CPicBounds* bounds);
    virtual bool HasTransformableChildObjects();

    virtual void Transform(MATRIX* matrix, bool a = false, bool b = false, bool c = false);
    virtual void PreTransform(MATRIX* matrix);
    // Selects or deselects; a locked object cannot be selected. Quiet changes
    // only the bit.
    virtual void Select(bool select, bool quiet);
    // Hit testing, lasso comparison, snapping and drawing walk the children
    // (hit tests and lassos from the topmost child down).
    virtual bool HitTest(CPicHitTest* probe);
    virtual int PathCompare(PATH* path, int frame, bool flag);
    virtual void Snap(SnapRecord* record);
    virtual void Draw(CDraw* draw);
    virtual void DrawMovie(IMovieBuilder* builder);
    virtual int BreakApart(int mode, ksadocmodel::IBreakApartManager* manager) { return 0; }
    int BreakApartTest() { return BreakApart(-32000, nullptr); }

    virtual void GetCenter(SPOINT* point);
    virtual void ResetCenter();

    virtual int CalcLocalFrameNum(int frame);
    virtual int NextChange(int frame);

    // Removes the object from the document as an undoable edit.
    virtual void Clear();

    virtual void Invalidate(int kind);
    // The object's own change since its update was last collected, all of
    // it, lies within `area` (the parent's space): its update holds that
    // area instead of its bounds before and after the change. A change of
    // the object after this widens the update to its bounds again.
    void InvalidateWithin(const SRECT& area);
    // Whether the object's pending update holds an area told by
    // InvalidateWithin in place of its bounds.
    bool ChangedWithinArea() const { return m_changedWithin; }
    virtual void InlineGraphicChanged(CPicObj* object) {}
    virtual void InvalidateAdjustBounds(SRECT& rect) {}
    virtual void CalcUpdateSelf();
    virtual void Resolve();

    virtual int GetMatrix(MATRIX* matrix);
    virtual int SetMatrix(MATRIX* matrix) { return 0; }

    // Detaches the object from its parent (nothing for a detached object).
    virtual void Orphan();
    virtual void ChildAdded(CPicObj* child);
    virtual void ChildRemoved(CPicObj* child);
    virtual void PreRemoveChild(CPicObj* child) {}
    virtual CLibraryItem* FindInLibrary() { return nullptr; }
    // Selects the library items the tree uses and appends them to `items`
    // (their folders to `folders` when given); the base asks the children.
    virtual void SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                              const TLibraryItemID& id);
    // Whether placing this tree into `page` would make a symbol contain itself.
    virtual bool CheckCycle(CDocumentPage* page);

    virtual bool IsComponent() const { return false; }
    virtual bool IsScreenObj() const { return false; }
    virtual bool IsMotionObjectPath() { return false; }
    // A motion path records undo only while the transform tools edit it
    // directly; they set its edit-recording flag around those edits.
    virtual bool IsRecordingPathEdits() { return false; }
    int GetPIID() override { return kPIID; }
    // The owner document's tab-order mode; 1 outside a document.
    virtual int IsTabOrderOn();
    virtual bool UpdateSelf(IStagePlayer* player) { return true; }
    // The display object the view's live stage shows the object with (only
    // the active view's player runs, so there is one); null when none.
    StageDisplayObject* ActiveObjectForView(CStagePlayerView*) const { return m_activeDisplay; }
    // ----- The object's display objects on the live stage: one under every
    // parent display object it is drawn into, by the parent's identifier.
    // Drawing makes the one under the context's parent, or takes it again,
    // with the children drawn into its content sprite; an object that
    // throws while drawing is left off the stage (null).
    virtual StageDisplayObject* stageDraw(DrawContext* ctx);
    virtual StageDisplayObject* stageDrawImpl(DrawContext* ctx, bool withChildren);
    // What that drawing asks of the object: a new display object (the
    // base's a plain one from the player's memory); a new one loaded, an
    // existing one updated, or loaded again when dirty (the base loads and
    // updates nothing, and finds a display object dirty when its outline
    // mode is not the drawing's); and, before either, the highlight parent
    // the object's children are drawn with (the base names none and clears
    // the display object's highlight mark).
    virtual StageDisplayObject* CreateDisplayObject(DrawContext* ctx);
    virtual void LoadDisplayObject(StageDisplayObject* display, DrawContext* ctx) {}
    virtual void UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx) {}
    virtual bool DisplayObjectDirty(StageDisplayObject* display, DrawContext* ctx);
    virtual void SetHighlightParent(DrawContext* ctx, StageDisplayObject* display);
    // The display object under the parent leaves the stage, the children's
    // under its content sprite first; false when there was none.
    virtual bool ClearStage(int64_t parentId, IStagePlayer* player);
    // ClearStage; when the object had nothing there, the same of every child.
    virtual void ClearSymbolStage(int64_t parentId, IStagePlayer* player);
    // The stage player goes away with the display objects it made: the
    // object's identifier and display objects are forgotten, the children's
    // (last to first) too.
    virtual void ReleaseStagePlayerDisplayObjs(IStagePlayer* player);
    // The display object under the context's parent becomes the active one,
    // and the children's under its content sprite theirs.
    virtual void stageSetActiveObjects(DrawContext* ctx);
    virtual bool HasStagePresence() const { return !m_displayObjects.empty(); }
    // An object taken out of the tree: every display object it has leaves
    // the stage (its children's inside them too).
    void RemoveStageDisplays();
    // After a transform: the transform queued for the live stage and, with
    // the stage's transform updates on, each of `displays` given the new
    // matrix at once by `move`. The stage's refresh moves no display by
    // that queue (a nudge or a drop shows where the renderer draws it).
    void QueueMovedOnStage(const std::vector<StageDisplayObject*>& displays,
                           const std::function<void(StageDisplayObject*)>& move);
    // Every display object of the object, then of each ancestor, is to be
    // drawn again (frame -1).
    virtual void DirtyDisplayObjectsForAdd();
    StageDisplayObject* DisplayObjectUnder(int64_t parentId) const;
    const std::map<int64_t, StageDisplayObject*>& StageDisplays() const { return m_displayObjects; }
    // A display object taken onto a level edited in place: it is found under
    // the level's sprite too while the level lasts, and forgotten there when
    // the level goes (the display object itself stays).
    void HoldStageDisplayUnder(int64_t parentId, StageDisplayObject* display);
    void ForgetStageDisplayUnder(int64_t parentId);
    // Whether the display object under a parent was taken onto such a level
    // elsewhere: the parent's drawing leaves it where it is.
    bool StageDisplayHeldElsewhere(int64_t parentId) const;
    // Selection feedback on the live stage: the rectangle shown around the
    // selected object at a frame (-1: all frames), and what is drawn on it.
    // The base gives the raw bounds without transformation points and leaves
    // `found` false; it draws no decorators. Decorators go on the display
    // object whose selection is shown, `rect` its selection bounds.
    virtual SRECT& GetSelectionBounds(long frame, SRECT& rect, bool& found);
    virtual void DrawSelectionDecorators(StageDisplayObject* display, const SRECT& rect) {}
    // Folded shapes: a shape object whose descendants are all shapes is
    // drawn on the live stage as one flattened shape. Every other object
    // counts as one descendant that is not a shape.
    virtual int64_t GetNonShapeChildCount() { return 1; }
    virtual int GetFirstEntryInContentSprite() { return 0; }
    virtual void UpdateNonShapeChildCount(int64_t delta, IStagePlayer* player) {}
    virtual void UpdateFoldedObject(IStagePlayer* player) {}
    // After the object's connections changed, the live stage finishes what
    // its display objects show; the base has nothing to finish.
    virtual void ValidateConnectionsAfterChange(IStagePlayer* player) {}

    // ----- What the live stage reads of an object (PicObjStage.cpp):
    // the base answers. Sizes are twips unless a query says pixels. The
    // queries that derived classes already answer in their own forms (kind,
    // matrix, visibility, outline, lock, frames, caching, masks, primitives,
    // empty paths, bounds, scale-9 grid, border) are plain members here and
    // are hidden by theirs.
    virtual const void* stageSwfKey() const { return this; }
    int stageType() const { return 0; }
    virtual CPicObj* stageFirstChild() const { return GetFirstChild(); }
    virtual CPicObj* stageNextSibling() const { return GetNext(); }
    virtual bool stageIsFloater() const { return IsFloater(); }
    // 16.16 scale and skew, twips translation.
    void stageObjMatrix(long& a, long& b, long& c, long& d, long& tx, long& ty);
    // The transformation point in pixels; false with 3D inside or without one.
    virtual bool stageCenterPoint(double& x, double& y);
    virtual bool stageIsSelected() const { return IsSelected(); }
    // Mode bit 0 raw bounds (scaled by the matrix for a live preview), else
    // bit 2 effect bounds, else bit 4 shape bounds with centres, else the
    // bounds; bit 1 includes centres; bit 3 maps a motion target's bounds
    // through its in-between matrix at the playhead. All 0 when empty.
    virtual bool stageBounds(int mode, int first, int last, long& x, long& y, long& width, long& height);
    virtual long stageFilterData(int& count)
    {
        count = 0;
        return 0;
    }
    // The registration point in pixels.
    virtual bool stageRegistrationPoint(double& x, double& y);
    bool stageIsVisible(bool forExport);
    CPicObj* stageFrameForFrameNumber(int frame) { return nullptr; }
    int stageOutlineMode() const { return 0; }
    // The highlight colour, the nearest layer's colour becoming the drawing
    // code's current layer colour unless highlights use their kinds' colours.
    uint32_t stageOutlineColor() const;
    bool stageLocked() const { return IsLocked(); }
    bool stageIsPrimitive() const { return false; }
    virtual bool stageHasEmptyPath() const { return false; }
    int stageStartPosition() const { return 0; }
    int stageEndPosition() const { return 0; }
    int stageFrameType() const { return 0; }
    virtual CPicObj* stageMotionPath() { return nullptr; }
    bool stageScale9Grid(SRECT& grid) { return false; }
    virtual int stageSymbolMode() { return 0; }
    int stageSymbolBehavior() const { return 0; }
    virtual int stageFrameOffset() { return 0; }
    // The flag word, the red, green, blue and alpha multipliers, then the
    // offsets: the colour effect's when it is on, else the identity.
    virtual void stageColorXForm(int& flags, short& redMultiplier, short& greenMultiplier, short& blueMultiplier,
                                 short& alphaMultiplier, short& redOffset, short& greenOffset, short& blueOffset,
                                 short& alphaOffset);
    virtual int stageBlendMode();
    virtual void stageLivePreviewSize(long& width, long& height)
    {
        width = 0;
        height = 0;
    }
    virtual bool stage3DMatrix(double* out, long count);
    // The four translation-axis points of the 3D tool in pixels, when the
    // handle asked for is the active one (or 4).
    virtual bool stage3DTranslationHandlePoints(double* xs, double* ys, long handle, long active);
    bool stageCacheAsBitmap() const;
    virtual uint32_t stageOpaqueBackground();
    CPicObj* stageMaskLayer(bool force, int frame) { return nullptr; }
    virtual bool stageHas3DInside() { return Has3DInside(true, false); }
    bool stageNeedsBorder() const { return false; }

    // ----- Selection feedback and transforms of the display objects
    // (PicObjStage.cpp). Shapes answer these their own way.
    // Shows the selection around a selected object that is not a floater
    // in a view that shows its edges; otherwise hides the selection sprite.
    virtual bool PrepareSelectionFeedback(StageDisplayObject* display);
    virtual void UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles();
    // Every display object takes the object's matrix and its selection
    // again, and its tab label the object's bounds; then the children.
    // Shapes and instances place theirs their own way.
    virtual void UpdateDisplayMatrix(bool prepare);
    // Every display object takes `m`; with mode 0 the active one its
    // selection again.
    virtual void UpdateDisplayTransform(MATRIX* m, int mode);
    // A 3D drag: the active display object takes the sixteen elements
    // (translation in pixels) through the player, then its selection again;
    // nothing without an active display object or a player.
    virtual void UpdateDisplayTransform(const double elements[16], IStagePlayer* player);
    // A transform drag (kind non-zero) hides the active display object's
    // selection sprite; the children are told too.
    virtual void SetInTransformDrag(int kind, std::list<CPicShape*>& shapes);
    // The live stage's hit test of the active display object, the point
    // taken into the view's in-place editing level.
    virtual bool stageHitTest(const SPOINT& point);
    // After the document's tab-order mode changed: the object's tab labels
    // set again (stageUpdateTabOrderModeImpl; the base has none), then its
    // children's. `seen` holds the instances done, each done once however
    // often it is shown.
    virtual void stageUpdateTabOrderMode(std::vector<CPicObj*>& seen);
    virtual void stageUpdateTabOrderModeImpl() {}
    // The object told to the player as a child of its parent after its
    // previous sibling.
    virtual void RecordSelf(IStagePlayer* player);
    // The player's shapes of the object's edges, built when the stage asks
    // for them; an object without edges builds none.
    virtual bool BuildEdges(IStagePlayer* player, uint32_t bits, void* target, SRECT* rect) { return false; }
    // The object drawn into a symbol's contents; the base has nothing to
    // draw there.
    virtual void stageDrawSymbol(DrawContext* ctx) {}
    // The contents of an instance drawn again; the base has none.
    virtual void stageRedrawSymbolGuts() {}
    // Objects the stage shows through a preview of their own render it now;
    // the base asks its children.
    virtual void ForceRender(IStagePlayer* player);
    // An instance exported as a bitmap in a document has its bitmap made
    // again when next needed.
    void UpdateSymbolBitmapObject();
    // Objects the stage shows through a live preview movie (sized by
    // their matrix's scale).
    virtual bool IsLivePreview() const { return false; }
    // Whether an instance may be drawn from its cached bitmap; the base
    // has none and answers the argument.
    virtual bool OverrideSymbolBitmap(bool useBitmap) { return useBitmap; }
    // The object edited in place when the object is opened, and whether it
    // may be: the base opens itself.
    virtual CPicObj* GetInPlaceEditObject() { return this; }
    virtual bool InPlaceEditable() { return true; }

    // The object's element in the document folder; the base writes nothing.
    virtual void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) {}
    // Parts of an element: the matrix (property 21, nothing for the
    // identity) and the transformation point in the element's own space, in
    // pixels (property 43, nothing while unset). Each answers the last
    // record the writer gave, or null.
    xqelt::QELTError* WriteXKSMatrix(wadr::IXKSHandler* handler);
    xqelt::QELTError* WriteXKSTransformationPoint(wadr::IXKSHandler* handler);
    // One filter element of the element's filter list; false for no
    // filter, a kind the folder has no element for, or a fatal answer of
    // the writer (reported, not thrown).
    bool WriteXKSGraphicEffect(wadr::IXKSHandler* handler, CGraphicEffect* effect);
    // The element matrix in the folder's numbers; false for the identity.
    virtual bool GetXKSMatrix(wadr::CKSMatrix& out);
    bool ReadXKSMatrix(const wadr::CKSMatrix& matrix);
    // Takes the point read (element space, pixels) and remembers it with
    // the matrix, so that writing the element unchanged gives back the
    // numbers read.
    bool ReadXKSTransformationPoint(const wadr::CKSReal& x, const wadr::CKSReal& y);
    // The locked, selected and secondary-lock flags of an element record.
    void WriteXKSFlags(wadr::CXKElementAttrs& attrs) const;
    void ReadXKSFlags(const wadr::CXKElementAttrs& attrs);
    // Reports a writer's answer: a fatal record (level 3) is printed and
    // thrown as the record's pointer; others are printed as non-fatal errors
    // (level 2) or warnings and writing goes on.
    static void CheckXKSResult(xqelt::QELTError* result);

    // Persistent data: objects that support it keep a set (made on the first
    // item); adding and removing record undo in the open transaction.
    virtual CPersistentData* GetPersistentData() const { return nullptr; }
    virtual void SetPersistentData(CPersistentData*) {}
    virtual bool ObjSupportsPersistentData() const { return false; }
    void AddPersistentDataItem(CPersistentDataItem* item);
    virtual void RemovePersistentDataItem(const CString& name);

    // The object's connection ends; null for objects that take none.
    ConnectionAcceptor* GetConnectionAcceptor() const { return m_acceptor; }
    ConnectionInitiator* GetConnectionInitiator() const { return m_initiator; }

    // Records the object's links and state bits in the open undo transaction
    // of `doc` (or of the object's document), if one is open.
    void SaveUndo(int kind, CDocumentModel* doc = nullptr);

    // Adds a detached object under this node at `position` (ChildPosition;
    // the sibling is used by kAfterSibling and kBeforeSibling).
    void AddChild(CPicObj* child, int position = kLast, CPicObj* sibling = nullptr);

    // Owner queries; all null outside a document.
    CDocumentPage* OwnerPage() const;
    CSketchDoc* OwnerDoc() const;
    // The owner page's document as the object tree reaches it.
    CDocumentModel* OwnerModel() const;
    // Appends the object and every object inside it that is script-backed
    // (whose live-stage copy is rebuilt from its data).
    static void AddScriptBackedObjects(CPicObj* object, std::vector<CPicObj*>& out);
    CPicLayer* OwnerLayer() const;
    IStagePlayer* GetStagePlayer() const;
    CPicFrame* GetFrameFromPicObj();

    // Releases the object from the live stage once (also the first step of
    // destruction): the delete context's live-stage manager (or the owner
    // document's) forgets it.
    void CleanUpInStagePlayerForDestructor();

    // Before a reader deletes objects it has just read (a record it drops),
    // the archive forgets them and everything they hold, so that a later
    // reference to one fails.
    static void ForgetReadTree(CArchive& ar, CPicObj* object);

    // The lost list of objects made by the binary reader.
    void AddToLostList();
    bool IsOnLostList() const { return m_lostNext != nullptr; }
    // Empties the list; with deleteObjects the objects on it are deleted.
    static void FreeLostList(bool deleteObjects);
    static bool IsLostListEmpty();

    // Transformation point and bounds helpers.
    void GetXformCenter(SPOINT* point, MATRIX* matrix = nullptr);
    void SetXformCenter(const SPOINT* point, MATRIX* matrix = nullptr);
    void SetCenter(const SPOINT* point);
    bool HasCenter() const;
    const SPOINT& GetStoredCenter() const { return m_center; }
    // Puts the centre where a placement lent for a moment shows it: no undo
    // record, nothing marked for redrawing (the lender puts it back).
    void LendCenter(const SPOINT& point) { m_center = point; }
    void GetExtents(SRECT* rect);
    void GetFrame(SRECT* rect, int frame);
    // The corners of the object's perspective bounds as the stage view that
    // shows its active display object frames them, in the parent's space
    // (twips): gathered with `init`'s settings (or the defaults) without
    // transformation points and with the extra flag set to `extra`, and
    // projected where the stage projects, in the parent's space. In the order
    // (xmin,ymin), (xmax,ymin), (xmax,ymax), (xmin,ymax) of the rectangle
    // upright in that view: for a view that only zooms and scrolls (or none)
    // the projected rectangle's own corners; for one that turns or skews,
    // those of the view's upright rectangle round them, mapped back. Answers
    // 4, or 0 (and no points) for an object without 3D inside unless `force`.
    int GetBoundsPts(SPOINT pts[4], bool force, bool extra, CPicBounds* init);
    // The same corners projected in the parent's space: the perspective
    // bounds through the object's own 3D placement alone, in twips. The
    // stage projects there; a view's device matrix taken in before the
    // projection would put x and y in pixels while depth stays in twips.
    // This is what bounds, handles, frames and hit tests of an object placed
    // in 3D are built from.
    int GetProjectedBoundsPts(SPOINT pts[4], bool force, bool extra, CPicBounds* init);
    int InvalidateFlag(int bits);
    void CalcUpdate(CPicUpdate* update);
    bool FrameEqual(int a, int b);

    // Selection and lock state.
    bool IsSelected() const { return (m_stateBits & kSelected) != 0; }
    bool IsLocked() const { return (m_stateBits & kLocked) != 0; }
    bool IsFloater() const { return (m_stateBits & kFloater) != 0; }
    // Sets or clears the selected bit only.
    void SetSelected(bool selected);
    void Lock(bool locked, bool secondary);
    void SetFloater(bool floater);
    // A shape that is no floater and whose children are all floater shapes.
    bool IsFloaterGroup() const;
    bool GetMultiPicObj() const;
    // The highlight category (1 floater group, 3 other multi-object, 2
    // shape, 4 symbol instance, 0 anything else), stored as the drawing
    // code's selection kind; then the colour for it.
    int GetHiliteCategory() const;
    uint32_t GetHiliteColor() const;
    void DrawHighlightRect(CDraw* draw, SRECT* rect, bool flag);
    void DrawCenterPoint(CDraw* draw);
    void DrawRegPoint(CDraw* draw);
    // The transform that snaps `source` to the object's bounds.
    virtual void GetSnapTransform(bool active, SPOINT* point, int* mode, CPicBounds* source, MATRIX* out);
    // The preference that makes lassos ignore partly touched masked and guide
    // layers.
    static bool ContactSensitiveSelection();

    // The graphic effect record (filters, blend mode, caching), owned by
    // the object; null when it has none.
    GraphicEffectInstance* GetGraphicEffect() const { return m_effects; }

    // The envelope record, owned by the object; null when it has none.
    PicEnvelope* GetEnvelope() const { return m_envelope; }
    // Removes the envelope after announcing a change of the object's shape:
    // mode 1 only a 4-point envelope, 0 only a 25-point one, 2 any.
    void ClearEnvelope(int mode);
    // Copies 25 or 4 proxy points into the envelope, creating it with that
    // mode when missing.
    void SetProxyEnvelopePoints(SPOINT* points, bool twentyFive);
    // For a drawing object that is a group of drawing objects only: the
    // envelope shape becomes a merged copy of `envelopeShape`; a missing
    // envelope is created with the mode twentyFive gives.
    void SetEnvelopeShape(SHAPE* envelopeShape, bool twentyFive);

    // Removes the special and temporary strokes (SHAPE_LINE::specialMark,
    // temporaryMark) from a shape object's own shape: an edge that borders a
    // fill without SHAPE_FILL::specialMark stays, stroked with the shape's
    // first unmarked stroke (replaceStroke) or none; other such edges go.
    // With clearFills, filled contours whose fill is marked lose the fill.
    // The shape is then simplified. Nothing for other objects; the second
    // flag has no effect.
    void DeleteSpecialFillStroke(bool replaceStroke, bool, bool clearFills);

    // Links.
    CPicObj* GetParent() const { return m_parent; }
    CPicObj* GetNext() const { return m_next; }
    CPicObj* GetPrev() const { return m_prev; }
    CPicObj* GetFirstChild() const { return m_firstChild; }
    CPicObj* GetLastChild() const { return m_lastChild; }

    uint8_t GetStateBits() const { return m_stateBits; }
    // A scratch mark of stage operations; never stored.
    bool IsMarked() const { return m_marked; }
    void SetMarked(bool marked) { m_marked = marked; }
    // Sets or clears bits of the state byte as they were saved before a
    // change that is to leave no trace.
    void RestoreStateBits(uint8_t mask, uint8_t saved)
    {
        m_stateBits = (m_stateBits & ~mask) | (saved & mask);
        changeclock::Tick();
    }
    uint8_t GetObjectBits() const { return m_objectBits; }
    void SetObjectBits(uint8_t bits)
    {
        m_objectBits = bits;
        changeclock::Tick();
    }
    uint8_t GetResolveBits() const { return m_resolveBits; }
    CPicUpdate& GetUpdate() { return m_update; }
    int64_t GetStagePlayerId() const { return m_stagePlayerId; }
    void SetStagePlayerId(int64_t id) { m_stagePlayerId = id; }
    // The link to the script object that stands for this object (the script
    // host makes the record); storing one destroys the one before.
    JSLinkRecord* GetJSPicObjData() const { return m_jsLink.Get(); }
    void SetJSPicObjData(JSLinkRecord* data) { m_jsLink.Set(data); }

    UnlinkBroadcaster& GetUnlinkBroadcaster() { return m_unlinkBroadcaster; }
    ClearedBroadcaster& GetClearedBroadcaster() { return m_clearedBroadcaster; }
    InvalidateBroadcaster& GetInvalidateBroadcaster() { return m_invalidateBroadcaster; }

    // Schemas of the object record (see KsaVersion.h).
    static const KsaSchemaTable verArray;

    // The document whose live stage forgets objects while they are destroyed;
    // null outside a deletion.
    static CDocumentModel* sDeleteContext;
    static bool sInvalidateUpdatesZuzorArod;
    static bool sTransformUpdatesZuzorArod;

protected:
    friend class CPicObjUndoItem;

    // The object's display under the context's parent, made by `make` and
    // kept the first time (`*made` says so), placed as the parent's next
    // child and given the context's drawing state (the highlight when the
    // object may show one and its parent is the highlighted one). Null
    // without a player or when nothing could be made.
    StageDisplayObject* PlaceOwnDisplay(DrawContext* ctx, bool mayHighlight,
                                        const std::function<StageDisplayObject*()>& make, bool* made);
    // The same for an object that plays a movie in its display: made with
    // `self->CreateDisplayObject` and loaded the first time, updated after,
    // and given the object's selection feedback.
    // (Defined in ObjectStore/PicObjLoadedDisplay.h.)
    template <class T>
    StageDisplayObject* PlaceLoadedDisplay(T* self, DrawContext* ctx);

    // The in-between record a tween gives this key object at the frame its
    // display object shows (null outside a tween or for another object).
    CBetweenInfo* StageInBetween(StageDisplayObject* display);
    // The tab label `index` (0: none) at the object's bounds for the frame
    // the display object shows, placed by the in-between record if any.
    void StageShowTabLabel(StageDisplayObject* display, int index, const CBetweenInfo* between);

    // The root of the tree holding this object.
    const CPicObj* Root() const;
    // True when the object belongs to a document.
    bool InDocument() const { return OwnerDoc() != nullptr; }
    // Whether update areas are collected for this object.
    bool CollectsUpdates() const;
    // Marks the object and its ancestors up to the first marked one.
    void MarkNeedsResolve();
    void RemoveFromLostList();
    // The two halves of Serialize.
    void StoreObjectRecord(CArchive& ar);
    void LoadObjectRecord(CArchive& ar);
    void StoreChildren(CArchive& ar, int schema);
    void LoadChildren(CArchive& ar);

    UnlinkBroadcaster m_unlinkBroadcaster;
    ClearedBroadcaster m_clearedBroadcaster;
    InvalidateBroadcaster m_invalidateBroadcaster;
    CPicObj* m_next = nullptr;
    CPicObj* m_prev = nullptr;
    CPicObj* m_lastChild = nullptr;
    CPicObj* m_firstChild = nullptr;
    CPicObj* m_parent = nullptr;
    CPicUpdate m_update;
    uint8_t m_stateBits = 0;
    uint8_t m_resolveBits = 0;
    bool m_marked = false;
    // The pending update holds an area told by InvalidateWithin.
    bool m_changedWithin = false;
    SPOINT m_center;
    // The transformation point as last read from the document folder.
    struct XKSTransformPoint
    {
        double x = 0;
        double y = 0;
        SPOINT point{0, 0};
        MATRIX matrix{};
    };
    std::unique_ptr<XKSTransformPoint> m_xksTransformPoint;
    uint8_t m_objectBits = 0;
    // The lost list is linked both ways, so that an object leaves it at once
    // wherever it stands (a document read in leaves every object on it until
    // the next transaction, and deleting the document takes each one off).
    CPicObj* m_lostNext = nullptr;
    CPicObj* m_lostPrev = nullptr;
    MATRIX m_keyMatrix;
    bool m_keyMatrixValid = false;
    // Set and owned by derived classes.
    GraphicEffectInstance* m_effects = nullptr;
    ThreeDInstance* m_threeD = nullptr;
    ConnectionAcceptor* m_acceptor = nullptr;
    ConnectionInitiator* m_initiator = nullptr;
    PicEnvelope* m_envelope = nullptr;
    // Bit 0 makes Clear, Transform, GetBounds and GetRawBounds leave the
    // children alone.
    uint8_t m_noChildWalk = 0;
    StageDisplayObject* m_activeDisplay = nullptr;
    std::map<int64_t, StageDisplayObject*> m_displayObjects;
    int64_t m_stagePlayerId = -1;
    JSLinkSlot m_jsLink;

    // Head of the lost list; kLostListEnd marks its end and the empty list,
    // so that a listed object's link is never null.
    static CPicObj* sTheLostList;

public:
    // ----- 3D placement. Objects with a ThreeDInstance part answer through
    // it; the base has no 3D matrix (the identity).
    ThreeDInstance* GetThreeDInstance() const { return m_threeD; }
    virtual bool HasMatrix3D();
    virtual bool IsMatrix3DIdentity() { return !HasMatrix3D(); }
    // The 3D matrix (the identity without one).
    virtual void GetMatrix3D(Matrix3D* out);
    // The 2D matrix followed by the 3D one; the translation in pixels unless
    // keepTwips.
    virtual void GetAdjustedMatrix3D(Matrix3D* out, bool keepTwips);
    virtual void SetMatrix3D(const Matrix3D& matrix, bool markCentre) {}
    // The registration point in parent space.
    virtual bool GetRegistrationPt(SPOINT* point, bool flag);
    // Symbol instances: the frame of the symbol shown at a parent frame.
    virtual int CalcFrameNum(int parentFrame) { return parentFrame; }
    // Registers the script exporters the object needs with the builder: a
    // tweenable target of a motion tween whose motion has 3D properties or
    // whose tween has an instance name asks for the motion exporter
    // (CPicSymbol::s_motionExporterFactory) and marks its record for export.
    virtual void AddScriptExporters(IMovieBuilder* builder);
    // The object's accessibility record; null for objects without one.
    virtual CAccessibleInfo* GetCAccessibleInfo() { return nullptr; }

    // ----- The object in a tweened span. A tweenable object whose keyframe
    // is a motion tween span belongs to it (and to a 3D one when the tween
    // has 3D properties).
    bool BelongsToMotionObject();
    bool BelongsToNewAnimationSpan();
    bool BelongsTo3DMotionObject();
    // The bounds and the matrix at a frame of the keyframe's span (the
    // playhead's frame with `atPlayhead`): its in-between record's, or the
    // object's own on the span's first frame or without a record. The
    // matrix is the object's (the identity unless `fromOwnMatrix`) followed
    // by the record's. False, with the result untouched, for an object that
    // is not tweenable, has no keyframe, or a frame outside the span.
    bool GetAnimationFrame(SRECT* out, unsigned frame, bool atPlayhead);
    bool GetAnimationXFormMatrix(MATRIX* out, unsigned frame, bool atPlayhead, bool fromOwnMatrix);
    // Places the object at a frame of its span: on the keyframe itself its
    // own matrix becomes `m`; on a later frame with an in-between record the
    // record's matrix becomes the change from the object's own matrix to
    // `m`. False, with nothing changed, outside the span, without a record,
    // or when the object's own matrix cannot be inverted.
    bool SetAnimationXFormMatrix(MATRIX* m, unsigned frame, bool atPlayhead);
    // Moves the object to its state at a frame: `out` receives its current
    // matrix, which with `saveKey` is also kept as the key matrix
    // (GetKeyMatrix), and the object takes GetAnimationXFormMatrix's answer.
    bool SetAnimationXFormMatToBetweenFrameState(MATRIX* out, unsigned frame, bool atPlayhead, bool saveKey);
    // The matrix the last SetAnimationXFormMatToBetweenFrameState kept;
    // false when none was kept.
    bool GetKeyMatrix(MATRIX* out) const;
    // How far along its motion path the object is at a frame: the frame's
    // position marker less the first frame's, in twips.
    bool GetOffsetAlongAnimationPath(SPOINT* out, unsigned frame, bool atPlayhead);
    // The object lies in a classic tween: its keyframe starts one, or it is
    // a static keyframe right after one.
    bool BelongsToClassicMotionTween();
    // 3D content changed: Invalidate(1) on the object and every descendant;
    // Invalidate3DMovie only where something inside is 3D (true then).
    virtual void Invalidate3DChildren();
    virtual bool Invalidate3DMovie();
    // ----- A move of the selection on the live stage, which shows the
    // object moved while the document keeps it where it was: its own matrix
    // followed by `m` (a shape object: `m` alone); and shown as the copy the
    // drag makes, or not.
    virtual void DragSelf(IStagePlayer* player, MATRIX* m, int flag);
    // A drag of the object on the live stage begins or ends; `m` maps the
    // document onto the view's device (twips). The active display object is
    // told, with the object's bounds as the device sees them.
    virtual void SetInDrag(MATRIX* m, bool dragging);
    void SetInCopyDrag(bool copy);
    // Motion tween filters
    // The filter list of the object's motion tween span at a frame (the
    // playhead's with `usePlayhead`): its in-between record's, null when the
    // record has none. False for an object outside a motion tween span, or
    // a frame outside the span or without a record.
    bool GetMotionObjGraphicEffectsList(class CObList*& list, unsigned frame, bool usePlayhead);

    // Motion tween 3D queries (PicObjBounds.cpp): the object's matrices at a
    // frame of its motion tween span (the playhead's with `atPlayhead`), as
    // GetAnimationXFormMatrix answers them. False for a null output, an
    // object that is not tweenable, has no keyframe, or a frame outside the
    // span, except where it says otherwise.
    bool IsPlayheadAtAnimationBetweenFrame();
    // The in-between record's matrix alone (the identity at the span's first
    // frame or without a record).
    bool GetAnimationBetweenFrameMatrix(MATRIX* out, unsigned frame, bool atPlayhead);
    // The transformation point (GetCenter) at the frame: moved by the
    // in-between matrix when there is one, unmoved outside the span. False
    // only for an object that is not tweenable.
    bool GetAnimationCenterPoint(SPOINT& point, unsigned frame, bool atPlayhead);
    // Where a motion tween carries its target over the frames a bounds
    // record measures: the in-between matrix of each frame of a window of
    // several frames or of one frame (the identity, once, for frames of the
    // window outside the span), none for a window that ends before it
    // starts, and the one at the playhead for the window of every frame.
    // While the span works its frames out, the identity. False, `out` left
    // empty, for an object outside a motion tween span.
    bool GetAnimationBetweensMeasured(const CPicBounds& bounds, std::vector<MATRIX>& out);
    // A 3D motion target: the record's 3D matrix (its own at the first
    // frame), after the 2D placement with `withOwn2D`; any other object: the
    // 2D placement as a 3D matrix (true, the identity, when there is none).
    bool GetAnimationXForm3DMatrix(Matrix3D* out, unsigned frame, bool atPlayhead, bool withOwn2D);
    // The change from the object's own 3D matrix to the one at the frame.
    bool GetAnimationBetweenFrame3DMatrix(Matrix3D* out, unsigned frame, bool atPlayhead);
    // Replaces the 3D matrix of the in-between record at the playhead (the
    // old one into `old`, may be null).
    bool SetBetweenFrame3DMatrix(Matrix3D& matrix, Matrix3D* old, unsigned frame, bool atPlayhead);
    // The 3D matrix a 3D tool's change (offsets and rotations) gives the
    // object at the frame; true only when its 3D motion tween computed it.
    bool Calculate3DMatrixFor3DToolChange(Matrix3D* out, double offsetX, double offsetY, double offsetZ,
        double rotationX, double rotationY, double rotationZ, unsigned frame, bool atPlayhead, bool clampToSpan);
    bool Get3DCenterPointForMotionTarget(SPOINT3D& out, unsigned frame, bool atPlayhead);
};
