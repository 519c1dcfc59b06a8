// A recording live stage for tests: a player and a player manager that
// keep what the object tree told them (each call of the player also as one
// line of text in m_log) and answer as the test sets them up.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <set>

#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/SketchDocPlayers.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"

class FilterScriptPlayer;
class RecordingStagePlayer;

// The recording's memory manager: display objects (proxies on the
// recording player) and external shapes, with what was made and freed.
class RecordingStageMemory : public StageMemoryManager, public StageDisplayPool
{
public:
    explicit RecordingStageMemory(RecordingStagePlayer* player) : m_player(player) {}
    StageDisplayObject* CreateStageDisplayShape(CPicObj* object, bool selectable) override;
    StageDisplayObject* CreateStageDisplayLeaf(CPicObj* object, std::int64_t content, bool selectable) override;
    StageDisplayObject* CreateStageDisplayLayer(CPicObj* object) override;
    StageDisplayObject* CreateStageDisplayObject(CPicObj* object) override;
    std::int64_t CreateExternalShape(CPicObj* object) override;
    void FreeExternalShape(std::int64_t shape) override;
    std::int64_t GetStagePlayerIDForPicObj(CPicObj* object) override;
    CPicObj* GetPicObjForStagePlayerID(std::int64_t id) override;
    // Forgets the object's identifier when it has a positive one.
    void RemoveStagePlayerIDMappingForPicObj(CPicObj* object) override;
    void ReturnToPool(StageDisplayObject* display) override { m_returned.push_back(display); }

    struct Made
    {
        std::string kind;   // "shape", "leaf", "layer", "object"
        CPicObj* object;
        bool selectable;
    };
    std::vector<std::unique_ptr<StageDisplayObject>> m_displays;
    std::vector<Made> m_made;   // one per display, in order
    std::vector<std::int64_t> m_externalShapes;   // live
    std::vector<std::int64_t> m_freedShapes;
    std::vector<CPicObj*> m_forgotten;
    std::vector<StageDisplayObject*> m_returned;

private:
    StageDisplayObject* Make(const char* kind, CPicObj* object, bool selectable, std::int64_t content);
    RecordingStagePlayer* m_player;
    std::map<CPicObj*, std::int64_t> m_ids;
    std::int64_t m_nextId = 1;
};

class RecordingStagePlayer : public IStagePlayer
{
public:
    StageMemoryManager& GetMemoryManager() override { return m_memory; }
    // Marks a symbol page for redrawing in the live stage.
    void CacheDirtySymbol(CDocumentPage* page) override;
    // Forgets the rich text font mappings (a font symbol was renamed).
    void ResetVeldsparFontMappings() override { ++m_fontMappingResets; }

    std::vector<CDocumentPage*> m_dirtySymbols;
    int m_fontMappingResets = 0;
    // Advances the live stage one step (while the mouse is held on it).
    void VAZ_DoPlay() override { ++m_playSteps; }
    int m_playSteps = 0;

    // Counts nested undo and redo runs; the end of the outermost one
    // refreshes the changed objects.
    void InUndoRedoTransaction(bool begin) override
    {
        if (begin) {
            ++m_undoRedoDepth;
        } else if (m_undoRedoDepth > 0 && --m_undoRedoDepth == 0) {
            ++m_undoRedoRefreshes;
        }
    }
    int m_undoRedoDepth = 0;
    int m_undoRedoRefreshes = 0;

    // Document-level undo holds the player's refreshes while it runs and
    // refreshes the changed objects after; the 3D view of the stage.
    void AllowRefresh(bool allow, bool /*refresh*/, bool /*flush*/) override { m_refreshHolds += allow ? -1 : 1; }
    void RefreshChangedObjects(bool /*run*/, CStagePlayerView* /*view*/, bool /*force*/) override
    {
        ++m_changedRefreshes;
        m_firstRefreshPending = false;
    }
    // False unless the test makes the player fresh.
    bool FirstRefreshPending() const override { return m_firstRefreshPending; }
    bool m_firstRefreshPending = false;
    void SetStageFieldView(double angle) override;
    void SetStageVanishPoint(const SPOINT& point) override;
    int m_refreshHolds = 0;
    int m_changedRefreshes = 0;
    std::vector<double> m_fieldView;
    std::vector<SPOINT> m_vanishPoints;

    // Folded shapes: queues a shape object whose flattened shape must be
    // rebuilt; gives bounds to the object's flattened display shapes; sets
    // the flag words and bounds of an external (symbol-stage) shape.
    void MarkShapeForUpdate(CPicObj* object) override;
    void SetFlattenedShapeBounds(CPicObj* object, const SRECT& bounds) override;
    // Recorded in m_externalShapes and in m_log.
    void SetFlagsAndBounds(std::int64_t handle, long first, long second, const SRECT& bounds) override;
    struct FlattenedBounds
    {
        CPicObj* object;
        SRECT bounds;
    };
    struct ExternalShape
    {
        int64_t handle;
        uint32_t first;
        uint32_t second;
        SRECT bounds;
    };
    std::vector<CPicObj*> m_markedShapes;
    std::vector<FlattenedBounds> m_flattenedBounds;
    std::vector<ExternalShape> m_externalShapes;

    RecordingStageMemory m_memory{this};

    // ----- Calls into the stage movie. Each call of a method or a member
    // of the shared objects is kept under its receiver with its arguments;
    // properties set are kept and read back (a display object's "visible"
    // reads true until set). Scripted answers by method name.
    std::int64_t InvokeMethod(std::int64_t object, const char* name, long count, std::int64_t* arguments) override;
    std::int64_t GetProperty(std::int64_t object, const char* name) override;
    std::int32_t SetProperty(std::int64_t object, const char* name, std::int64_t value) override;
    std::int64_t InvokeSharedMember(int shared, const char* member, std::int64_t receiver, long count,
                                    std::int64_t* arguments) override;
    std::int64_t AtomToInt(std::int64_t atom) override;
    double AtomToDouble(std::int64_t atom) override;
    std::int64_t BoolToAtom(bool value) override { return value ? TrueAtom() : FalseAtom(); }
    bool AtomIsTrue(std::int64_t atom) override;
    std::int64_t NullObjectAtom() override { return Atom("null"); }
    std::int64_t StringToAtom(const CString& text, bool intern) override;
    // The text of a "string ..." value, empty for any other.
    CString AtomToString(std::int64_t atom) override
    {
        const std::string text = Text(atom);
        return text.rfind("string ", 0) == 0 ? CString::FromUtf8(text.substr(7)) : CString();
    }
    std::int64_t RectToAtom(double x, double y, double width, double height) override
    {
        return Atom("rectangle " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                    std::to_string(height));
    }
    std::int64_t PicObjToAtom(CPicObj* object) override { return IntToAtom(m_memory.GetStagePlayerIDForPicObj(object)); }
    CPicObj* AtomToPicObj(std::int64_t atom) override { return m_memory.GetPicObjForStagePlayerID(AtomToInt(atom)); }
    void LockAtom(std::int64_t atom, bool lock) override { m_locks[atom] += lock ? 1 : -1; }
    void Apply3DTransform(std::int64_t object, const double elements[16]) override;
    void ApplyColorTransform(std::int64_t object, const ColorTransform& transform) override;
    bool ViewHidesEdges(CStagePlayerView* view) override { return m_edgeHidingViews.count(view) != 0; }
    bool ViewShowsCurveHandles(CStagePlayerView* view) override { return m_curveHandleViews.count(view) != 0; }

    struct ScriptCall
    {
        std::string name;
        std::vector<std::int64_t> arguments;
    };
    // The calls made on a receiver, in order; the last one of a name (null
    // when none); the number of calls of a name.
    const std::vector<ScriptCall>& CallsOn(std::int64_t receiver) { return m_scriptCalls[receiver]; }
    const ScriptCall* LastCall(std::int64_t receiver, const std::string& name);
    int CallCount(std::int64_t receiver, const std::string& name);
    // The text of a value ("number 2", "true", "null", "string x" ...).
    std::string Text(std::int64_t atom) const;
    // The numbers of a call's arguments (booleans 1 and 0).
    std::vector<double> Numbers(const ScriptCall* call) const;
    // A property's value as set (0: never set).
    std::int64_t Property(std::int64_t object, const std::string& name) const;
    // What a display object's shape was last told: the flag words, the
    // bounds in twips (the later of "SetFlagsAndBounds", read back without
    // its one-twip margin, and "SetBoundsDirect"), the highlight, the value
    // and the sizing mode; whether the highlight is shown.
    struct ShapeState
    {
        bool flagsSet = false;
        long first = 0;
        long second = 0;
        SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
        bool highlight = false;
        long value = 0;
        int sizingMode = 0;
        bool showingHighlight = false;
    };
    ShapeState ShapeOf(StageDisplayObject* display);
    // The same of a shape object of its own (an external shape).
    ShapeState ShapeOf(std::int64_t shape);
    // What a display object was last told: its 2D transform (identity after
    // "ClearTransform"), whether the selection sprite shows, the drag-copy
    // state, the circles and centres of rotation drawn (twips), and whether
    // it is visible.
    struct DisplayState
    {
        MATRIX transform{fixed1, 0, 0, fixed1, 0, 0};
        bool transformCleared = false;
        bool selectionSprite = false;
        bool inDragCopy = false;
        std::vector<SPOINT> circles;
        std::vector<SPOINT> centersOfRotation;
        bool visible = true;
    };
    DisplayState DisplayOf(StageDisplayObject* display);
    std::map<std::int64_t, std::vector<ScriptCall>> m_scriptCalls;
    std::map<std::pair<std::int64_t, std::string>, std::int64_t> m_properties;
    std::map<std::string, std::int64_t> m_answers;
    // When set, answers every method call first (0 falls back to
    // m_answers).
    std::function<std::int64_t(std::int64_t object, const ScriptCall& call)> m_onInvoke;
    std::map<std::int64_t, int> m_locks;
    std::set<CStagePlayerView*> m_edgeHidingViews;
    std::set<CStagePlayerView*> m_curveHandleViews;

public:
    // ----- What the shape objects tell the live stage and read of it. Every
    // call is recorded in m_log as one line of text.

    void AddChild(CPicObj* parent, CPicObj* child, CPicObj* after) override;
    void CacheChangedObjects(CPicObj* object) override;
    // Recorded in m_changedInline.
    void CacheChangedInlineGraphics(CPicObj* object) override { m_changedInline.push_back(object); }
    // False while the subselection tool or a tool that blocks highlighting
    // is active.
    bool ToolsAllowShapeHighlight() const override { return m_toolsAllowHighlight; }
    void AddChildToParentAt(std::int64_t child, std::int64_t parent, long index) override;
    void RemoveFromParent(std::int64_t handle) override;
    void ClearTransform(std::int64_t handle) override;
    void ClearColorTransform(std::int64_t handle) override;
    void ApplyOutlineColor(std::int64_t handle, unsigned long colour) override;
    // Frame sprites are kept as the content sprite's children ("frame N of
    // <content>"); what each was last validated with (0: nothing).
    void ValidateFrameCountForLayer(std::int64_t contentSprite, long count) override;
    void ValidateFrameSprite(std::int64_t frameSprite, CPicObj* keyframe) override;
    void ClearLayerFrames(std::int64_t contentSprite) override;
    std::map<std::int64_t, CPicObj*> m_frameSpriteKeys;
    // The colour transforms applied and not cleared, by receiver.
    std::map<std::int64_t, ColorTransform> m_colorTransforms;
    // Builds the player's shapes for a document shape with a matrix and
    // request bits.
    void BuildShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    void BuildOutlineShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    void BuildShapeFill(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    void BuildOutlineShapeFill(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    void BuildShapeStroke(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    void BuildMaskShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    // Logged as "BuildMorphShape <morph> ratio=<ratio>" (and
    // "BuildOutlineMorphShape ...").
    void BuildMorphShape(const CPicMorphShape* morph, int ratio) override;
    void BuildOutlineMorphShape(const CPicMorphShape* morph, int ratio) override;
    // Builds the player's object of a bitmap instance: its item's shared
    // bitmap, locked while the player shows it; or only its outline
    // rectangle. The player gives its locks back in ReleaseBitmaps (and
    // when it goes).
    void BuildBitmap(CPicBitmap* object, DrawContext* context) override;
    void BuildOutlineBitmap(CPicBitmap* object, int mode, DrawContext* context) override;
    void ReleaseBitmaps();
    std::vector<SharedQXBitmap*> m_heldBitmaps;
    // A point in 3D pixels to global stage coordinates (twips); the test
    // gives the projection, otherwise x and y are kept.
    SPOINT World3DToScreenGlobal(float x, float y, float z) const override;

    // Settings read by the shape objects.
    bool StrokeAllowance() const override { return m_strokeAllowance; }
    bool FloaterHighlight() const override { return m_floaterHighlight; }
    long ChildCount(std::int64_t parent) override { return static_cast<long>(m_children[parent].size()); }
    // A video object's picture, logged as "BuildVideo <object> <w>x<h>" (or "none").
    void BuildVideo(CPicObj* object, SharedQXBitmap* picture) override;
    bool m_strokeAllowance = false;
    bool m_floaterHighlight = true;
    bool m_toolsAllowHighlight = true;
    std::function<SPOINT(float, float, float)> m_projection;

    std::vector<std::string> m_log;
    std::vector<CPicObj*> m_changed;
    std::vector<CPicObj*> m_changedInline;
    // The children of parent handles.
    std::map<long long, std::vector<long long>> m_children;

    // ----- What 3D placement and symbol instances ask of the live stage.
    // Points between 3D world space and global stage space, without unit
    // conversion; the test gives the projection (m_projection, and
    // m_unprojection for the way back), otherwise x and y are kept (and z
    // becomes 0 on the way back).
    void World3DtoScreenGlobal(const SPOINT3D* points, SPOINT* out, int count) const override;
    void ScreenGlobalToWorld3D(const SPOINT* points, SPOINT3D* out, int count) const override;
    // The live stage's own hit test of an object with a 3D matrix; the test
    // gives the answer (m_hitTestAnswer) and reads the calls.
    bool HitTestObject(CPicObj* object, const SPOINT& point) override;
    // The symbol instance being hit-tested at the top level, or null.
    // The first symbol set holds until cleared, as on the live stage.
    bool SetTopLevelHitTestSymbol(CPicObj* symbol, const SPOINT&) override
    {
        if (symbol && m_topLevelHitSymbol)
            return false;
        m_topLevelHitSymbol = symbol;
        if (symbol)
            m_topLevelHitSymbols.push_back(symbol);
        return true;
    }
    std::vector<CPicObj*> m_topLevelHitSymbols;
    CPicObj* GetTopLevelHitTestSymbol() const override { return m_topLevelHitSymbol; }
    // Asks the stage to draw the 3D bounds.
    void SetDraw3DBounds(bool on) override { m_draw3DBounds = on; }
    bool GetDraw3DBounds() const { return m_draw3DBounds; }
    // Marks that the view's selection holds 3D content.
    void SetSelected3D(bool on) override { m_selected3D = on; }
    bool GetSelected3D() const { return m_selected3D; }

    std::function<SPOINT3D(const SPOINT&)> m_unprojection;
    bool m_hitTestAnswer = false;
    std::vector<CPicObj*> m_hitTested;
    // The top-level symbol at each HitTestObject call and each time it is set.
    std::vector<CPicObj*> m_topLevelHistory;
    CPicObj* m_topLevelHitSymbol = nullptr;
    bool m_draw3DBounds = false;
    bool m_selected3D = false;

    // ----- What the timeline edits tell the live stage.

    // While set, script objects stay rendered after they leave the stage
    // (a connection fix-up needs them); the group's script objects are
    // rendered at its start.
    bool m_keepAllRenderedScriptObjects = false;
    void RenderScriptObjects(const TVectorOfPicObj&) override { ++m_scriptRenders; }
    // Redraws everything now (or at the next idle time).
    void ForceRefresh(bool /*now*/) override { ++m_forcedRefreshes; }
    // The document's stage is drawn again after a structural edit.
    void RedrawStage() override { ++m_stageRedraws; }
    int m_scriptRenders = 0;
    int m_forcedRefreshes = 0;
    int m_stageRedraws = 0;

    // ----- What a stage view borrows of the player to draw through it. The
    // document gives views no player yet; tests hand one to a view and read
    // the log ("SetViewAndBitmap", "SetScrollMatrix", "DrawToBitmap",
    // "DrawStage"), each entry noting whether the busy flag was up.
    CStagePlayerView* GetView() const override { return m_view; }
    CBitBuffer* GetBitmap() const override { return m_bitmap; }
    MATRIX GetScrollMatrix() const override { return m_scrollMatrix; }
    int GetDrawMode() const override { return m_drawMode; }
    bool IsBusy() const override { return m_busy; }
    void SetBusy(bool busy) override { m_busy = busy; }
    void SuppressInvalidate(bool) override {}
    bool IsMovieLoaded() const override { return m_movieLoaded; }
    bool PagesOnStage() const override { return m_pagesOnStage; }
    bool m_pagesOnStage = true;
    bool SetViewAndBitmap(CStagePlayerView* view, CBitBuffer* bitmap) override;
    void SetScrollMatrix(CStagePlayerView* view, const MATRIX* matrix, int drawMode) override;
    void MakeActiveView(CStagePlayerView* view) override;
    CStagePlayerView* m_activeView = nullptr;
    void DrawToBitmap() override;
    void DrawStage(CStagePlayerView* view, int, int) override;
    // A drag on the live stage is under way; the player's drawing mode (0
    // draws the stage for editing).
    void SetInDrag(bool inDrag) override { m_inDrag = inDrag; }
    bool IsInDrag() const override { return m_inDrag; }
    // While in a drag: the object's new 3D matrix, shown at once. The
    // recording keeps the last one of each object and counts the updates.
    void UpdateTransform3D(CPicObj* object, const Matrix3D& matrix) override;
    std::map<CPicObj*, Matrix3D> m_transforms3D;
    int m_transform3DUpdates = 0;
    // A fill transform drag shown by the player alone: the edited fill (or
    // stroke) of the object, each new fill, the end. The document changes
    // once, when the drag ends.
    void StartFillTransformDrag(CPicObj* object, int fillIndex, int lineIndex) override;
    void UpdateFillTransformDrag(const SHAPE_FILL& fill) override;
    void EndFillTransformDrag() override
    {
        m_inFillDrag = false;
        ++m_fillDragEnds;
    }
    CPicObj* m_fillDragObject = nullptr;
    int m_fillDragFill = 0;
    int m_fillDragLine = 0;
    bool m_inFillDrag = false;
    int m_fillDragEnds = 0;
    std::vector<SHAPE_FILL> m_fillDragUpdates;
    int GetDrawingMode() const override { return m_drawingMode; }
    bool m_inDrag = false;
    int m_drawingMode = 0;
    CStagePlayerView* m_view = nullptr;
    CBitBuffer* m_bitmap = nullptr;
    MATRIX m_scrollMatrix{fixed1, 0, 0, fixed1, 0, 0};
    int m_drawMode = 0;
    bool m_busy = false;
    bool m_movieLoaded = false;

    // ----- Script objects of the player instance (the filters' mirrors).
    // A script value is an index into m_atoms, which records what each one
    // stands for ("number 4", "true", "object 2" ...); an object is recorded
    // in m_asObjects with its class and arguments (the values after the
    // leading empty slot).
    std::int64_t CreateASObject(const char* className, long count, std::int64_t* arguments) override;
    // A host object is recorded in m_hostObjects with its pointer and class;
    // its value reads "host <class> <index>".
    std::int64_t HostObjectToAtom(void* host, const char* className) override;
    std::vector<std::pair<void*, std::string>> m_hostObjects;
    int64_t DoubleToAtom(double value) override;
    int64_t IntToAtom(long value) override;
    int64_t ColorToAtom(SRGB* color);
    int64_t TransparencyToAtom(SRGB* color);
    int64_t StringToAtom(const char* text, bool intern);
    int64_t TrueAtom();
    int64_t FalseAtom();
    struct ASObject
    {
        std::string className;
        std::vector<long long> arguments;
    };
    std::vector<ASObject> m_asObjects;
    std::vector<std::string> m_atoms;
    // This player as the filters see it.
    FilterScriptPlayer& FilterScripts();

    // ----- Filters of display objects. Applying a list makes an "Array" of
    // the script objects of its enabled filters and logs "ApplyFilters
    // <object> <array>"; a list that is missing, empty or has no enabled
    // filter clears them instead ("ClearFilters <object>"). True when
    // filters were applied. An instance gives its own list (none: cleared).
    bool ApplyFilters(std::int64_t object, const CObList* filters) override;
    bool ApplyFilters(std::int64_t object, const GraphicEffectInstance* effects) override;
    void ClearFilters(std::int64_t object) override;

    // ----- Rendering into a bitmap through the player (objects and pages
    // that only the live stage draws faithfully). The recording fills the
    // bitmap with the background colour and logs "DrawObject" or "DrawPage
    // <frame>"; the matrices given are kept in m_drawMatrices.
    void DrawObject(CPicObj* object, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background) override;
    void DrawPage(CPicPage* page, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background, int frame, bool dither) override;
    std::vector<MATRIX> m_drawMatrices;

    // ----- A reshape drag on the live stage: the flag while it lasts, and
    // the snap marker the player draws at once (null hides it).
    void SetReshapeInProgress(bool on) override { m_reshapeInProgress = on; }
    void DrawSnapPoint(const SPOINT* point, bool found) override
    {
        m_snapPointShown = point != nullptr;
        m_snapPointFound = point && found;
        if (point)
            m_snapPoint = *point;
    }
    // Logged as "LoadText <display> <the text's identifier>".
    void LoadText(StageDisplayObject* display, CPicObj* text) override;
    bool m_reshapeInProgress = false;
    bool m_snapPointShown = false;
    bool m_snapPointFound = false;
    SPOINT m_snapPoint{0, 0};

    RecordingStagePlayer();
    ~RecordingStagePlayer() override;

    // The value of a text, the same for the same text.
    int64_t Atom(std::string text);

private:
    std::map<std::string, int64_t> m_atomOfText;
    std::unique_ptr<FilterScriptPlayer> m_filterScripts;

public:
    // ----- A move of the selection on the live stage: the objects in the
    // drag (none once it ends), the proxy outline the player draws over
    // them (bounds, and the matrix of the move so far) and whether it draws
    // the object's bounds.
    void SetInDrag(bool inDrag, const std::vector<CPicObj*>& objects) override;
    void SetProxyBounds(const SRECT& bounds) override { m_proxyBounds = bounds; }
    void SetMatrix(const MATRIX& m) override
    {
        m_dragMatrix = m;
        ++m_dragMatrixUpdates;
    }
    void EnableDrawBounds(bool on) override { m_drawBounds = on; }
    bool CanDrawBounds() const override { return m_drawBounds; }
    SRECT GetProxyBounds() const override { return m_proxyBounds; }
    MATRIX GetMatrix() const override { return m_dragMatrix; }
    std::vector<CPicObj*> m_dragObjects;
    SRECT m_proxyBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    MATRIX m_dragMatrix{fixed1, 0, 0, fixed1, 0, 0};
    int m_dragMatrixUpdates = 0;
    bool m_drawBounds = false;

    // ----- Transform drags of the free transform tool on the live stage.
    // The player shows the drag alone; the document changes at the release.
    // The recording keeps what it was given and counts the play steps.
    // Enters a transform drag of the objects (1 scale, skew or rotation, 2
    // distort, 4 envelope) or leaves it (0); kinds 2 and 4 start without
    // a distortion shown, 0 hides the snap marker.
    void SetInTransformDrag(int kind, const std::vector<CPicObj*>& objects) override;
    // The kind of transform drag under way (0 none).
    int GetDragState() const override { return m_transformDragKind; }
    // A dragged object's matrix, and its children's, shown at once.
    void UpdateTransform(CPicObj* object, const MATRIX& m) override;
    void UpdateChildTransforms(CPicObj* object, const MATRIX& inverseStart, const MATRIX& m) override;
    // The distortion of the drag so far (the selection's own coordinates)
    // and the bounds of its corners, for the dragged objects.
    void SetDistortMatrixAndBounds(const FMATRIX* m, const SRECT* bounds, CPicObj* single) override;
    // The envelope points of the drag so far (the envelope's coordinates),
    // the untouched envelope's bounds and the points' domain.
    void SetEnvelopePointsAndDomain(const SPOINT points[25], const SRECT* bounds, const SRECT* domain,
                                    CPicObj* single) override;
    // One step of the player instance; the test may look at the state
    // of that moment (m_onPlayStep).
    bool QXP_DoPlay() override;
    std::function<void()> m_onPlayStep;

    int m_transformDragKind = 0;
    std::vector<int> m_transformDragKinds;   // every kind given, in order
    std::vector<CPicObj*> m_transformDragObjects;
    std::map<CPicObj*, MATRIX> m_transforms;
    struct ChildTransforms
    {
        CPicObj* object;
        MATRIX inverseStart;
        MATRIX matrix;
    };
    std::vector<ChildTransforms> m_childTransforms;
    bool m_hasDistortion = false;
    FMATRIX m_distortion{};
    SRECT m_distortBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    CPicObj* m_distortObject = nullptr;
    int m_distortUpdates = 0;
    bool m_hasEnvelope = false;
    SPOINT m_envelopePoints[25]{};
    SRECT m_envelopeBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    SRECT m_envelopeDomain{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    CPicObj* m_envelopeObject = nullptr;
    int m_envelopeUpdates = 0;
    int m_qxpPlaySteps = 0;
    // ----- Script-backed objects rendered at once (a break-apart has them
    // rendered before their pieces are taken). The keep-all-rendered
    // setting is the one the timeline edits read; the setter answers the
    // previous value. The recording counts the rich text initialisations
    // and keeps the objects it was asked to render, in order.
    bool SetKeepAllRenderedCPicASObj(bool on) override
    {
        const bool previous = m_keepAllRenderedScriptObjects;
        m_keepAllRenderedScriptObjects = on;
        return previous;
    }
    bool GetKeepAllRenderedCPicASObj() const override { return m_keepAllRenderedScriptObjects; }
    // The rich text preview is made ready as the live stage makes it; the
    // information handed to the stage movie for a type without a preview
    // object is kept (the test names the base back, as the stage movie
    // would).
    void InitializeVeldspar(bool /*load*/) override
    {
        ++m_veldsparInitializations;
        m_veldsparPreview.InitializeVeldspar(this);
    }
    void InitializeVeldspar2(std::int64_t base) override { m_veldsparInfos.push_back(base); }
    StageVeldsparPreview* VeldsparPreview() override { return &m_veldsparPreview; }
    StageVeldsparPreview m_veldsparPreview;
    std::vector<std::int64_t> m_veldsparInfos;
    // The stage movie's rich text undo: the generation answered, and each
    // undo, redo and retire as "undo 7", "redo 7", "retire 7".
    std::int64_t GetUndoGeneration() override { return m_undoGeneration; }
    void Undo(int generation) override { m_undoCalls.push_back("undo " + std::to_string(generation)); }
    void Redo(int generation) override { m_undoCalls.push_back("redo " + std::to_string(generation)); }
    void RetireOperation(int generation) override { m_undoCalls.push_back("retire " + std::to_string(generation)); }
    std::int64_t m_undoGeneration = -1;
    std::vector<std::string> m_undoCalls;
    void ForceRenderCPicASObj(CPicASObj* object) override;
    int m_veldsparInitializations = 0;
    std::vector<CPicASObj*> m_forceRendered;
    // Preview instances handed on to be finished with the next batch: the
    // display object's script object and the preview object, in order.
    void addInstanceToFinish(long long displayObject, long long previewObject) override
    {
        m_instancesToFinish.emplace_back(displayObject, previewObject);
    }
    std::vector<std::pair<long long, long long>> m_instancesToFinish;
    // The stage movie's preview libraries: one information object per type
    // name (the same string), nothing left to download, with one preview
    // object for the kind when it names a preview class; the null object
    // for an object without a kind or a preview class.
    std::int64_t LoadPreviewLibraries(CPicASObj* object) override;
    std::map<const void*, std::int64_t> m_libraryInfos;
    // The view's transform modes and edited text as the test sets them (a
    // transform mode for every view, or for the views named); the drawings'
    // cache flushes counted.
    bool ViewInTransformMode(CStagePlayerView* view) override
    {
        return m_transformMode || m_transformingViews.count(view) != 0;
    }
    std::set<CStagePlayerView*> m_transformingViews;
    bool ViewIn3DTransformMode(CStagePlayerView*) override { return m_3DTransformMode; }
    bool IsActiveText(const CPicObj* text) override { return text && text == m_activeText; }
    void FlushStageCache() override { ++m_cacheFlushes; }
    bool m_transformMode = false;
    bool m_3DTransformMode = false;
    const CPicObj* m_activeText = nullptr;
    int m_cacheFlushes = 0;
};

// Test geometry for objects turned in depth.
namespace turnedtest {

// A perspective of 528.4 px focal length towards (275, 200) px: world
// pixels in, global twips out (for RecordingStagePlayer::m_projection).
inline SPOINT Perspective528(float x, float y, float z)
{
    const float k = 528.4f / (528.4f + z);
    return SPOINT{static_cast<SCOORD>(std::lround((275 + (x - 275) * k) * 20)),
                  static_cast<SCOORD>(std::lround((200 + (y - 200) * k) * 20))};
}

// A turn of `degrees` about x (axis 0) or y (1) round (cx, cy) twips, as
// the 3D Rotation tool turns an object round its centre.
inline Matrix3D TurnedRound(int axis, float degrees, float cx, float cy)
{
    Matrix3D about;
    about.move(-cx, -cy, 0);
    about.rotateAxis(axis, degrees * 3.14159265f / 180);
    about.move(cx, cy, 0);
    return about;
}

// Where the stage shows the corners of `box` placed at (dx, dy) twips and
// turned by `about`: the rectangle round their projections through the
// player's m_projection.
inline SRECT ShownCorners(const RecordingStagePlayer& player, const Matrix3D& about, const SRECT& box,
                          SCOORD dx, SCOORD dy)
{
    SRECT shown;
    RectSetEmpty(&shown);
    for (const SPOINT corner : {SPOINT{box.xmin, box.ymin}, SPOINT{box.xmax, box.ymin},
                                SPOINT{box.xmin, box.ymax}, SPOINT{box.xmax, box.ymax}}) {
        float x, y, z;
        about.apply(float(corner.x + dx), float(corner.y + dy), 0, &x, &y, &z);
        const SPOINT p = player.m_projection(x / 20, y / 20, z / 20);
        RectUnionPoint(&p, &shown);
    }
    return shown;
}

} // namespace turnedtest

class RecordingStagePlayerManager : public IStagePlayerManager
{
public:
    // Queues a changed object for the live stage's next update; false when
    // the live stage is not collecting changes.
    bool CacheChangedObjects(CPicObj* object, bool changed) override;
    // Records the owner page of an object that was added.
    void CacheObjectAdded(CPicObj* object) override;
    // Queues an object whose matrix changed for the live stage.
    void CacheUpdateTransform(CPicObj* object) override;
    // Forgets an object that is being destroyed.
    long DeleteObject(CPicObj* object) override;
    // Marks the selection as changed (null: the selection was dropped).
    void SelectObject(CPicObj* object, bool selected) override;
    // Queues a layer whose drawing state changed.
    void CacheChangedLayer(CPicObj* layer) override;
    // The tab order mode the live stage's players follow.
    void UpdateTabOrderMode(int mode) override { m_tabOrderMode = mode; }
    int m_tabOrderMode = 1;
    // Holds (false) or allows (true) the live stage's refreshes; holds nest.
    void AllowRefresh(bool allow, bool /*refresh*/, bool /*flush*/) override { m_refreshHolds += allow ? -1 : 1; }
    // The live stage's player (none is made here: `create` has no effect).
    IStagePlayer* GetPlayer(bool /*force*/) override { return m_player; }
    void SetPlayer(IStagePlayer* player) { m_player = player; }
    // The player given to views (the recording's own); the views attached
    // and released are kept in order.
    IStagePlayer* GetPlayerForView(CStagePlayerView* view) override
    {
        m_viewsAttached.push_back(view);
        return m_player;
    }
    void ReleasePlayerForView(CStagePlayerView* view) override { m_viewsReleased.push_back(view); }
    std::vector<CStagePlayerView*> m_viewsAttached;
    std::vector<CStagePlayerView*> m_viewsReleased;
    // Detaches the page objects from the live stage's display objects and
    // lets the stage player go; nothing without one. The recording owns no
    // player: it forgets it and counts the releases.
    void ReleaseAllPlayers(bool /*all*/) override
    {
        if (!m_player)
            return;
        m_player = nullptr;
        ++m_playerReleases;
    }
    int m_playerReleases = 0;
    // The stage's 3D view angle and movie size as the document sets them.
    void SetStageFieldView(double angle) override;
    void SetMovieBounds(int width, int height) override;
    IStagePlayer* m_player = nullptr;
    std::vector<double> m_fieldView;
    std::vector<std::pair<int32_t, int32_t>> m_movieBounds;

    std::vector<CPicObj*> m_changed;
    std::vector<CPicObj*> m_added;
    std::vector<CPicObj*> m_deleted;
    std::vector<CPicObj*> m_transformed;
    std::vector<CPicObj*> m_selected;
    std::vector<CPicObj*> m_changedLayers;
    int m_refreshHolds = 0;

    // ----- Script-class objects: rebuilt on the live stage from their
    // data (each call's objects are kept).
    void RefreshCPicASObj(const std::vector<CPicObj*>& objects) override;
    std::vector<std::vector<CPicObj*>> m_scriptObjectRefreshes;
    // Script-backed objects whose connections changed, in order.
    void CacheConnectionChanged(CPicObj* object) override { m_connectionsChanged.push_back(object); }
    std::vector<CPicObj*> m_connectionsChanged;
    // The byte path for data requests turned on or off, in order, each with
    // the number of objects added before it.
    void EnableRequestURLBytes(bool enable) override { m_requestURLBytes.emplace_back(enable, m_added.size()); }
    std::vector<std::pair<bool, std::size_t>> m_requestURLBytes;
};

// The document's recording manager, given to the document by the first call
// (what was collected before it is not seen).
RecordingStagePlayerManager& RecordStage(CSketchDocPlayers& players);
