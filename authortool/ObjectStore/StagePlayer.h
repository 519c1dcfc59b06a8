// The live stage as the object tree sees it: the document's stage player
// (IStagePlayer), which mirrors the pages' objects as display objects of the
// stage movie and draws the editing views, and the player manager of a
// document (IStagePlayerManager), which collects the object changes the
// player is told of. The stage (LiveStage/LiveStage.h) implements both; the
// object tree reaches it only through these classes.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/FMatrix.h"
#include "Geometry/ShapeStyle.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CBitBuffer;
class CDocumentPage;
class CObList;
class CPicASObj;
class CPicBitmap;
class CPicMorphShape;
class CPicObj;
class CPicPage;
class CPicShape;
class CPicVeldsparText;
class CStagePlayerView;
class GraphicEffectInstance;
class SharedQXBitmap;
class StageDisplayObject;
class StageMemoryManager;
class StageVeldsparPreview;
class TVectorOfPicObj;
struct SHAPE;

// The base of the objects that can be handed to the live stage and found
// there by identifier. Each takes an identifier of its own when made (never
// 0, never given again) and is found by it only while it lives, so a stale
// identifier from the stage movie finds nothing.
class StagePassableObject
{
public:
    StagePassableObject();
    StagePassableObject(const StagePassableObject&) = delete;
    StagePassableObject& operator=(const StagePassableObject&) = delete;
    virtual ~StagePassableObject();

    std::int64_t StagePassableId() const { return m_stagePassableId; }
    // The living object of an identifier, or none.
    static StagePassableObject* FindStagePassable(std::int64_t id);

private:
    std::int64_t m_stagePassableId;
};

class IStagePlayer;

// The flags of a drawing pass: a pass of the player, the active view's,
// a view's drawing (not an export), a frame given.
constexpr uint32_t kDrawActiveView = 0x1;
constexpr uint32_t kDrawPass = 0x80;
constexpr uint32_t kDrawViewDrawing = 0x2000;
constexpr uint32_t kDrawFrameGiven = 0x8000;
// A probe: the drawing only asks whether anything is drawn (found).
constexpr uint32_t kDrawProbe = 0x4;

// The live-stage drawing request of an object.
struct DrawContext
{
    IStagePlayer* player = nullptr;
    // The view drawn (null: an export).
    CStagePlayerView* view = nullptr;
    int64_t parentKey = 0;
    long childIndex = 0;
    uint32_t flags = 0;
    uint32_t outlineColor = 0;
    StageDisplayObject* parentDisplay = nullptr;
    CPicObj* excluded = nullptr;
    CPicObj* highlightParent = nullptr;
    // The object drawn again on its own (its display objects updated, none
    // made).
    CPicObj* redrawnAlone = nullptr;
    // The stage view's selection, when the drawing lets objects be selected.
    const void* selectionContext = nullptr;
    // The frame of the timeline being drawn, and the range of frames a
    // layer draws around the current one with its onion mode (0 none, 1
    // onion skins, 2 onion skins as outlines).
    int32_t frame = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int onionMode = 0;
    // Set by a probe drawing (kDrawProbe) once something is drawn.
    bool found = false;
    // Drawing what masks a layer into its mask sprite. The mask's flags
    // carry kDrawProbe's bit for another reason (draw the mask although it
    // is not shown, build shapes as mask silhouettes): such a drawing is no
    // probe, and everything inside the mask is drawn.
    bool drawsMask = false;
    // Drawing the contents of a symbol instance: the symbol's timeline
    // (null outside every symbol).
    const CPicPage* timeline = nullptr;
};

class IStagePlayer
{
public:
    virtual ~IStagePlayer() = default;

    // ----- The display objects of the document's objects, and what the
    // refresh pass is told of.
    virtual StageMemoryManager& GetMemoryManager() = 0;
    virtual void CacheChangedObjects(CPicObj* object) = 0;
    // While set, the updates of a shape object's display tell the player
    // that all the shape changed lies within `area` (twips, the object's
    // parent's space), so that it repaints no more; null ends it. The
    // area given for an object, or null.
    virtual void ChangesWithin(CPicObj* object, const SRECT* area) {}
    virtual const SRECT* ChangeAreaOf(const CPicObj* object) const { return nullptr; }
    // Marks a symbol page for redrawing in the live stage.
    virtual void CacheDirtySymbol(CDocumentPage* page) = 0;
    // Folded shapes: queues a shape object whose flattened shape must be
    // rebuilt; gives bounds to the object's flattened display shapes.
    virtual void MarkShapeForUpdate(CPicObj* object) = 0;
    virtual void SetFlattenedShapeBounds(CPicObj* object, const SRECT& bounds) = 0;
    // Holds (false) or releases (true) refreshes; holds nest.
    virtual void AllowRefresh(bool allow, bool refreshNow, bool endTextTransaction) = 0;
    // The refresh pass: the queued changes applied, then play steps.
    virtual void RefreshChangedObjects(bool run, CStagePlayerView* view, bool force) = 0;
    // True from the player's making until its first refresh pass: until
    // then it cannot place 3D points on the stage.
    virtual bool FirstRefreshPending() const { return false; }
    // Redraws everything now (or, quick, only what is queued).
    virtual void ForceRefresh(bool quick) = 0;
    // The document's stage is drawn again after a structural edit.
    virtual void RedrawStage() = 0;
    // Counts nested undo and redo runs; the end of the outermost one
    // refreshes the changed objects.
    virtual void InUndoRedoTransaction(bool begin) = 0;
    // Forgets the rich text font mappings (a font symbol was renamed).
    virtual void ResetVeldsparFontMappings() = 0;
    // Makes the player's rich text preview ready (once).
    virtual void InitializeVeldspar(bool load) = 0;
    // The rich text preview's information object, when it names no preview
    // of its own, goes to the stage movie, which names the preview back
    // (StageVeldsparPreview::SetPreviewBase).
    virtual void InitializeVeldspar2(std::int64_t base) {}
    // The player's one rich text preview, through which every container's
    // text is asked for; null for a player without one.
    virtual StageVeldsparPreview* VeldsparPreview() { return nullptr; }
    // The stage movie's own undo of rich text edits: its generation now,
    // undo and redo to a generation, and a generation no step returns to.
    virtual std::int64_t GetUndoGeneration() { return -1; }
    virtual void Undo(int generation) {}
    virtual void Redo(int generation) {}
    virtual void RetireOperation(int generation) {}
    // An inline object of rich text changed.
    virtual void CacheChangedInlineGraphics(CPicObj* object) {}
    // One step of the player (while the mouse is held on the stage, or
    // while a drag is shown).
    virtual void VAZ_DoPlay() = 0;
    virtual bool QXP_DoPlay() = 0;
    // The 3D view of the stage.
    virtual void SetStageFieldView(double angle) = 0;
    virtual void SetStageVanishPoint(const SPOINT& point) = 0;

    // ----- Calls into the stage movie (ObjectStore/StageDisplayObject.h
    // wraps them). Values are the player's script values; `arguments[0]`
    // is the receiver's slot and `count` the arguments after it.
    virtual std::int64_t InvokeMethod(std::int64_t object, const char* name, long count,
                                      std::int64_t* arguments) = 0;
    virtual std::int64_t GetProperty(std::int64_t object, const char* name) = 0;
    virtual std::int32_t SetProperty(std::int64_t object, const char* name, std::int64_t value) = 0;
    // A member of one of the stage's shared objects (0 the display sprite,
    // 1 the display shape) called with another receiver: "get name", "set
    // name" or a method's name.
    virtual std::int64_t InvokeSharedMember(int shared, const char* member, std::int64_t receiver, long count,
                                            std::int64_t* arguments) = 0;
    virtual std::int64_t IntToAtom(std::int64_t value) = 0;
    virtual std::int64_t AtomToInt(std::int64_t atom) = 0;
    virtual std::int64_t DoubleToAtom(double value) = 0;
    virtual double AtomToDouble(std::int64_t atom) = 0;
    virtual std::int64_t BoolToAtom(bool value) = 0;
    virtual bool AtomIsTrue(std::int64_t atom) = 0;
    virtual std::int64_t NullObjectAtom() = 0;
    virtual std::int64_t StringToAtom(const CString& text, bool intern) = 0;
    // The text of a string value (empty for a value that is none).
    virtual CString AtomToString(std::int64_t atom) { return CString(); }
    // A rectangle given in twips.
    virtual std::int64_t RectToAtom(double x, double y, double width, double height) = 0;
    // A document object as its identifier, and back.
    virtual std::int64_t PicObjToAtom(CPicObj* object) = 0;
    virtual CPicObj* AtomToPicObj(std::int64_t atom) = 0;
    // Keeps a script object alive (or lets it go).
    virtual void LockAtom(std::int64_t atom, bool lock) = 0;
    // A 3D matrix on a display object (sixteen elements, translation in
    // pixels).
    virtual void Apply3DTransform(std::int64_t object, const double elements[16]) = 0;
    // What a view shows of selected shapes: hidden edges, curve handles.
    virtual bool ViewHidesEdges(CStagePlayerView* view) = 0;
    virtual bool ViewShowsCurveHandles(CStagePlayerView* view) = 0;
    // Selection feedback of the objects: held back for now, drawn at all.
    virtual bool SuppressesSelectionFeedback() const { return false; }
    virtual bool DrawsSelections() const { return true; }
    // Whether a view sends a selection of every kind and its onion skins to
    // the stage, also those the stage does not yet show as the renderer
    // does.
    virtual bool DrawsEverySelection() const { return false; }
    // A point of a view's stage taken into the level it edits in place.
    virtual SPOINT AdjustPointForInPlaceEditMatrix(CStagePlayerView* view, const SPOINT& point) { return point; }
    // The rich text container the view edits, its selection's start and
    // end (in the container's text) in the outputs; null, the outputs
    // untouched, when the view edits no rich text.
    virtual CPicVeldsparText* GetActiveVeldsparTextSelection(CStagePlayerView* view, int& start, int& end)
    {
        return nullptr;
    }

    // ----- Display-object operations of the shape objects.
    // A script object of the class made with the arguments (after the
    // receiver's slot); 0 when it cannot be made.
    virtual std::int64_t CreateASObject(const char* className, long count, std::int64_t* arguments) = 0;
    // The script object standing for a native host object of a class the
    // player was given (the player hands `host` back to that class's
    // callbacks); 0 when the player has no such class.
    virtual std::int64_t HostObjectToAtom(void* host, const char* className) = 0;
    virtual void AddChild(CPicObj* parent, CPicObj* child, CPicObj* after) = 0;
    virtual void AddChildToParentAt(std::int64_t child, std::int64_t parent, long index) = 0;
    virtual void RemoveFromParent(std::int64_t object) = 0;
    virtual void ClearTransform(std::int64_t object) = 0;
    virtual void ApplyColorTransform(std::int64_t object, const ColorTransform& transform) = 0;
    virtual void ClearColorTransform(std::int64_t object) = 0;
    virtual void ApplyOutlineColor(std::int64_t object, unsigned long colour) = 0;
    // A layer's frame sprites: the layer's content sprite holds `count` of
    // them (made or removed at the end); a frame sprite shows `keyframe`'s
    // objects (null: nothing; the objects of another keyframe go); all of a
    // layer's frame sprites go.
    virtual void ValidateFrameCountForLayer(std::int64_t contentSprite, long count) = 0;
    virtual void ValidateFrameSprite(std::int64_t frameSprite, CPicObj* keyframe) = 0;
    virtual void ClearLayerFrames(std::int64_t contentSprite) = 0;
    // The flag words and bounds of an external (symbol-stage) shape.
    virtual void SetFlagsAndBounds(std::int64_t object, long first, long second, const SRECT& bounds) = 0;
    // The number of children of a container display object.
    virtual long ChildCount(std::int64_t parent) = 0;
    // Filters of display objects: a list's enabled filters applied, or (none
    // enabled, none given) the filters cleared. True when filters were
    // applied. An instance gives its own list (none: cleared).
    virtual bool ApplyFilters(std::int64_t object, const CObList* filters) = 0;
    virtual bool ApplyFilters(std::int64_t object, const GraphicEffectInstance* effects) = 0;
    virtual void ClearFilters(std::int64_t object) = 0;
    // False while the subselection tool or a tool that blocks highlighting
    // is active.
    virtual bool ToolsAllowShapeHighlight() const = 0;
    // Whether floating objects are highlighted, and whether strokes are
    // built with their hit allowance.
    virtual bool FloaterHighlight() const = 0;
    virtual bool StrokeAllowance() const = 0;

    // ----- Building the player's objects of document objects.
    // The player's shapes for a document shape with a matrix and request
    // bits.
    virtual void BuildShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) = 0;
    virtual void BuildOutlineShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                                   const SRECT& grid) = 0;
    virtual void BuildShapeFill(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                                const SRECT& grid) = 0;
    virtual void BuildOutlineShapeFill(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                                       const SRECT& grid) = 0;
    virtual void BuildShapeStroke(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                                  const SRECT& grid) = 0;
    virtual void BuildMaskShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                                const SRECT& grid) = 0;
    // A bitmap instance: its item's shared bitmap, locked while the player
    // shows it; or only its outline rectangle.
    virtual void BuildBitmap(CPicBitmap* object, DrawContext* context) = 0;
    virtual void BuildOutlineBitmap(CPicBitmap* object, int mode, DrawContext* context) = 0;
    // A video object's current picture (null: none yet).
    virtual void BuildVideo(CPicObj* object, SharedQXBitmap* picture) = 0;
    // Script-backed objects rendered at once; while kept, script objects
    // stay rendered after they leave the stage (the setter answers the
    // previous value); a group's script objects rendered at its start.
    virtual void ForceRenderCPicASObj(CPicASObj* object) = 0;
    virtual bool SetKeepAllRenderedCPicASObj(bool on) = 0;
    virtual bool GetKeepAllRenderedCPicASObj() const = 0;
    virtual void RenderScriptObjects(const TVectorOfPicObj& objects) = 0;

    // ----- Rendering into a bitmap through the player (objects and pages
    // that only the live stage draws faithfully).
    virtual void DrawObject(CPicObj* object, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background) = 0;
    virtual void DrawPage(CPicPage* page, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background, int frame,
                          bool dither) = 0;

    // ----- What a stage view borrows of the player to draw through it.
    virtual CStagePlayerView* GetView() const = 0;
    virtual CBitBuffer* GetBitmap() const = 0;
    virtual MATRIX GetScrollMatrix() const = 0;
    virtual int GetDrawMode() const = 0;
    virtual bool IsBusy() const = 0;
    virtual void SetBusy(bool busy) = 0;
    // While set, what the player reports it repainted invalidates nothing:
    // a view handing its bitmap to the player or taking it back hears
    // nothing of the bitmap changing hands.
    virtual void SuppressInvalidate(bool suppress) = 0;
    virtual bool IsMovieLoaded() const = 0;
    // Whether the views' pages are drawn by the stage movie; until they are,
    // views draw through the renderer with the player attached.
    virtual bool PagesOnStage() const = 0;
    // False when the bitmap is the current one.
    virtual bool SetViewAndBitmap(CStagePlayerView* view, CBitBuffer* bitmap) = 0;
    virtual void SetScrollMatrix(CStagePlayerView* view, const MATRIX* matrix, int drawMode) = 0;
    // The view becomes the one that owns editing (its stage draws as the
    // active view's).
    virtual void MakeActiveView(CStagePlayerView* view) = 0;
    virtual void DrawToBitmap() = 0;
    virtual void DrawStage(CStagePlayerView* view, int page, int frame) = 0;

    // ----- 3D placement and hit tests. Points between 3D world space and
    // global stage space.
    virtual SPOINT World3DToScreenGlobal(float x, float y, float z) const = 0;
    virtual void World3DtoScreenGlobal(const SPOINT3D* points, SPOINT* out, int count) const = 0;
    virtual void ScreenGlobalToWorld3D(const SPOINT* points, SPOINT3D* out, int count) const = 0;
    // The live stage's own hit test of an object with a 3D matrix.
    virtual bool HitTestObject(CPicObj* object, const SPOINT& point) = 0;
    // The symbol instance hit-tested at the top level and the point it was
    // tested at: the first one set holds until it is cleared (null clears
    // and answers true; another while one is set answers false and changes
    // nothing). While one is set, the live stage's hit tests test it.
    virtual bool SetTopLevelHitTestSymbol(CPicObj* symbol, const SPOINT& point) = 0;
    virtual CPicObj* GetTopLevelHitTestSymbol() const = 0;
    // Draws the 3D bounds; the view's selection holds 3D content.
    virtual void SetDraw3DBounds(bool on) = 0;
    virtual void SetSelected3D(bool on) = 0;

    // ----- Drags shown by the player alone; the document changes when the
    // drag ends.
    // A drag on the live stage is under way (with the dragged objects).
    virtual void SetInDrag(bool inDrag) = 0;
    virtual void SetInDrag(bool inDrag, const std::vector<CPicObj*>& objects) = 0;
    virtual bool IsInDrag() const = 0;
    // The drag under way moves a 3D transformation point: the dragged
    // objects' own matrices hold no preview. Each start or end of a drag
    // clears it.
    virtual void SetInCentreDrag(bool) {}
    virtual bool IsInCentreDrag() const { return false; }
    // The player's drawing mode (0 draws the stage for editing).
    virtual int GetDrawingMode() const = 0;
    // The proxy outline of a move drag: bounds and the matrix of the move.
    virtual void SetProxyBounds(const SRECT& bounds) = 0;
    virtual void SetMatrix(const MATRIX& m) = 0;
    virtual void EnableDrawBounds(bool on) = 0;
    // What the view's handles follow while a drag or a transform drag runs:
    // whether the player shows the outline, its bounds and the matrix they
    // stand under so far.
    virtual bool CanDrawBounds() const { return false; }
    virtual SRECT GetProxyBounds() const
    {
        return SRECT{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    }
    virtual MATRIX GetMatrix() const { return MATRIX{fixed1, 0, 0, fixed1, 0, 0}; }
    // A dragged object's new 3D matrix.
    virtual void UpdateTransform3D(CPicObj* object, const Matrix3D& matrix) = 0;
    // A fill transform drag: the edited fill (or stroke), each new fill, the end.
    virtual void StartFillTransformDrag(CPicObj* object, int fillIndex, int lineIndex) = 0;
    virtual void UpdateFillTransformDrag(const SHAPE_FILL& fill) = 0;
    virtual void EndFillTransformDrag() = 0;
    // Transform drags of the free transform tool: enters one (1 scale, skew
    // or rotation, 2 distort, 4 envelope) or leaves it (0).
    virtual void SetInTransformDrag(int kind, const std::vector<CPicObj*>& objects) = 0;
    virtual int GetDragState() const = 0;
    // Whether the player shows a drag now (a live drag or a drag state).
    bool ShowsDrag() const { return IsInDrag() || GetDragState() != 0; }
    virtual void UpdateTransform(CPicObj* object, const MATRIX& m) = 0;
    virtual void UpdateChildTransforms(CPicObj* object, const MATRIX& inverseStart, const MATRIX& m) = 0;
    // The distortion of the drag so far and the bounds of its corners.
    virtual void SetDistortMatrixAndBounds(const FMATRIX* m, const SRECT* bounds, CPicObj* single) = 0;
    // The envelope points of the drag so far, the untouched envelope's
    // bounds and the points' domain.
    virtual void SetEnvelopePointsAndDomain(const SPOINT points[25], const SRECT* bounds, const SRECT* domain,
                                            CPicObj* single) = 0;
    // A reshape drag: the flag while it lasts, and the snap marker (null
    // hides it).
    virtual void SetReshapeInProgress(bool on) = 0;
    virtual void DrawSnapPoint(const SPOINT* point, bool found) = 0;
    // A classic text shown by a display object: the stage movie asks for
    // the text's own movie.
    virtual void LoadText(StageDisplayObject* display, CPicObj* text) {}

    // ----- Previews of script-backed objects (ObjectStore/StagePreview.h).
    // The library information object of the object's type, made by the
    // stage movie's preview manager (0 when the player has none).
    virtual std::int64_t LoadPreviewLibraries(CPicASObj* object) { return 0; }
    // A preview instance was added: the batch is finished by the next
    // refresh or drawing pass.
    virtual void SetInstancesPending() {}
    // How long waiting for the stage movie may take, in milliseconds (the
    // run-until-clean time-out).
    virtual int RunUntilCleanLimit() { return 1000; }

    // The selected objects of the view's edited frames, top down, with
    // selected motion paths and their frames' objects (a template: the
    // stage view is the caller's to know).
    template <class View>
    static void CollectSelectedObjects(View* view, std::vector<CPicObj*>& list, int /*flag*/)
    {
        list.clear();
        if (view)
            list = view->GetSelectedStageObjectsAndPaths();
    }

    // A shape tween at a ratio (0 the start shape, 65536 the end shape),
    // inside the player's request for a keyframe's geometry; or only its
    // outlines.
    virtual void BuildMorphShape(const CPicMorphShape* morph, int ratio) {}
    virtual void BuildOutlineMorphShape(const CPicMorphShape* morph, int ratio) {}
    // What a view's tools show: a transform mode (the free transform and
    // 3D tools), a 3D transform mode.
    virtual bool ViewInTransformMode(CStagePlayerView* view) { return false; }
    virtual bool ViewIn3DTransformMode(CStagePlayerView* view) { return false; }
    // Whether the player's view edits the text in place (the editor keeps
    // it up to date while it does).
    virtual bool IsActiveText(const CPicObj* text) { return false; }
    // Drops what the stage movie's scripts kept during a drawing.
    virtual void FlushStageCache() {}

    // Frames of symbols drawn into one bitmap through the player: the
    // export opened on the bitmap, each frame added at its matrix (twips),
    // then painted (a player that cannot leaves the bitmap as it was).
    virtual void BeginSpriteSheetExport(CBitBuffer* bitmap, SRGB& background, bool highQuality) {}
    virtual void AddFrameToSpriteSheet(CPicObj* object, unsigned long frame, const MATRIX& matrix) {}
    virtual void FinishSpriteSheetExport() {}
    // One object's frame drawn alone into the bitmap, the matrix (twips)
    // mapping the stage onto it as a view's scroll would: what the object
    // shows in 3D keeps the stage's perspective (a frame added to a sheet is
    // placed in the sheet before it is seen through it). A player that
    // cannot leaves the bitmap as it was.
    virtual void DrawObjectFrame(CPicObj* object, unsigned long frame, const MATRIX& matrix, CBitBuffer* bitmap,
                                 SRGB& background, bool highQuality) {}

    // A preview instance (a display object's script object) whose preview
    // object (a player value) is to be finished with the next batch of
    // instances the stage adds.
    virtual void addInstanceToFinish(long long displayObject, long long previewObject) {}

    // Inside the player's request for an object's geometry: the matrix from
    // the space of the shape being built to the device pixels it is painted
    // on, and how many device pixels a view pixel covers (for figures of a
    // fixed size on the screen). A shape that asks is built again when the
    // matrix changes. False outside a request, or when not known.
    virtual bool BuildingShapeToDevice(MATRIX& toDevice, double& pixelScale) { return false; }

    // The view entered or left a level edited in place (a symbol where it
    // stands, a group): the player's levels for the view follow it.
    virtual void InPlaceLevelsChanged(CStagePlayerView* view) {}
    // The view's preview mode went into or out of full quality: the levels
    // under the one it edits in place take their dimming again.
    virtual void UpdateInPlaceColorTransforms(CStagePlayerView* view) {}
    // The view went into or out of outlines: the levels under the one it
    // edits in place are drawn again (the view's own drawing draws that one).
    virtual void RedrawLevelsBelow(CStagePlayerView* view) {}
    // Whether the view shows the timeline on a level dimmed under the one
    // edited in place (whose motion paths it does not show).
    virtual bool DimsTimeline(CStagePlayerView* view, const CPicObj* timeline) { return false; }

    // A point of the 3D world (pixels) on the global stage (twips), not
    // rounded; a player that cannot tell gives the rounded point.
    virtual void World3DToScreenExact(double x, double y, double z, double& sx, double& sy) const
    {
        const SPOINT p = World3DToScreenGlobal(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        sx = p.x;
        sy = p.y;
    }
    // A point (twips, with its depth) of a space placed in the root's
    // through `toRoot`, where the stage shows it, back in that space
    // (twips): the stage projects in the root's space, so the vanishing
    // point stays where it is however the enclosing instances are placed.
    // A point at depth 0 stays where it is.
    void World3DToScreenWithin(const MATRIX& toRoot, double x, double y, double z, double& sx, double& sy) const
    {
        if (z == 0) {
            sx = x;
            sy = y;
            return;
        }
        const double a = toRoot.a / 65536.0, b = toRoot.b / 65536.0, c = toRoot.c / 65536.0,
                     d = toRoot.d / 65536.0;
        const double rx = x * a + y * c + toRoot.tx, ry = x * b + y * d + toRoot.ty;
        double px = 0, py = 0;
        World3DToScreenExact(rx / 20, ry / 20, z / 20, px, py);
        const double det = a * d - b * c;
        if (det == 0) {
            sx = px;
            sy = py;
            return;
        }
        const double ux = px - toRoot.tx, uy = py - toRoot.ty;
        sx = (ux * d - uy * c) / det;
        sy = (uy * a - ux * b) / det;
    }
};

class IStagePlayerManager
{
public:
    virtual ~IStagePlayerManager() = default;

    // Queues a changed object for the live stage's next update; false when
    // the live stage is not collecting changes.
    virtual bool CacheChangedObjects(CPicObj* object, bool force) = 0;
    // An object was added to a page.
    virtual void CacheObjectAdded(CPicObj* object) = 0;
    // An object's matrix changed.
    virtual void CacheUpdateTransform(CPicObj* object) = 0;
    // A layer's drawing state changed.
    virtual void CacheChangedLayer(CPicObj* layer) = 0;
    // Forgets an object that is being destroyed.
    virtual long DeleteObject(CPicObj* object) = 0;
    // The selection changed (null: the selection was dropped).
    virtual void SelectObject(CPicObj* object, bool selected) = 0;
    // The tab order mode the players follow.
    virtual void UpdateTabOrderMode(int mode) = 0;
    // Holds (false) or allows (true) refreshes; holds nest.
    virtual void AllowRefresh(bool allow, bool refreshNow, bool endTextTransaction) = 0;
    // The document's player without a view (made when `force` allows).
    virtual IStagePlayer* GetPlayer(bool force) = 0;
    // The player a view draws with, the view attached to it (null: the view
    // draws without one); releasing detaches the view.
    virtual IStagePlayer* GetPlayerForView(CStagePlayerView* view) = 0;
    virtual void ReleasePlayerForView(CStagePlayerView* view) = 0;
    // The page objects let go of the player's display objects and the
    // players go.
    virtual void ReleaseAllPlayers(bool all) = 0;
    // The stage's 3D view angle and movie size as the document sets them.
    virtual void SetStageFieldView(double angle) = 0;
    virtual void SetMovieBounds(int width, int height) = 0;
    // Script-class objects rebuilt on the live stage from their data.
    virtual void RefreshCPicASObj(const std::vector<CPicObj*>& objects) = 0;
    // The player there now, with or without views (none is made).
    virtual IStagePlayer* CurrentPlayer() { return nullptr; }
    // The connections of a script-backed object changed.
    virtual void CacheConnectionChanged(CPicObj* object) {}
    // The players answer the stage movie's data requests with bytes (on) or
    // as streams (off).
    virtual void EnableRequestURLBytes(bool enable) {}
};
