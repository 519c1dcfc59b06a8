// The live stage player of a document: an embedded player instance on the
// stage core (the built-in player library "StageCore") that plays the stage
// movie, driven by explicit play steps. This holds the player and its
// connection to the stage movie (loading, the scripting table and its
// wrappers, the camera, the host callbacks with the dirty rectangles, the
// numbered callbacks of the stage movie, the abort), the identifiers of the
// memory manager, the change queues and the refresh suspensions.
// The object tree reaches the player through IStagePlayer
// (ObjectStore/StagePlayer.h).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Geometry/Envelope.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/StagePlayer.h"
#include "LiveStage/LiveStageIK.h"
#include "LiveStage/StagePreviewManager.h"
#include "TestMovie/PlayerInstance.h"
#include "mivrel/String.h"
#include "orrin/Timers.h"
#include "playerengine/Geometry.h"
#include "playerengine/QXScripting.h"

class CBitBuffer;
struct SHAPE_FILL;
struct SHAPE_LINE;
class CDocumentPage;
class CObList;
class FilterScriptPlayer;
class CPicObj;
class CPicShapeIter;
class CPicText;
class CPicVeldsparText;
class CStagePlayerView;
class DocumentStageMemory;
class PlayerManager;
class ViewStage;
class StageRequestServer;


// An ordered list without duplicates whose membership test, append and
// removal take constant time.
template <class T>
class InsertionSet {
public:
    // False (nothing changes) when already present.
    bool Add(T* item)
    {
        if (m_index.count(item))
            return false;
        m_items.push_back(item);
        m_index[item] = std::prev(m_items.end());
        return true;
    }
    bool Remove(T* item)
    {
        auto it = m_index.find(item);
        if (it == m_index.end())
            return false;
        m_items.erase(it->second);
        m_index.erase(it);
        return true;
    }
    bool Contains(T* item) const { return m_index.count(item) != 0; }
    bool Empty() const { return m_items.empty(); }
    std::size_t Size() const { return m_items.size(); }
    void Clear()
    {
        m_items.clear();
        m_index.clear();
    }
    typename std::list<T*>::const_iterator begin() const { return m_items.begin(); }
    typename std::list<T*>::const_iterator end() const { return m_items.end(); }
    // Takes the items out, in order.
    std::list<T*> Take()
    {
        m_index.clear();
        return std::move(m_items);
    }

private:
    std::list<T*> m_items;
    std::unordered_map<T*, typename std::list<T*>::iterator> m_index;
};

// Stage player identifiers: positive numbers up to 0xFFFFFF by which the
// stage movie names objects. T has GetStagePlayerId and SetStagePlayerId.
template <class T>
class StageIdMap {
public:
    static constexpr std::int64_t kLargest = 0xFFFFFF;

    // The object's identifier, assigned when it has none (or a stale one).
    std::int64_t IdFor(T* object)
    {
        Add(object);
        return object->GetStagePlayerId();
    }
    void Add(T* object)
    {
        const std::int64_t id = object->GetStagePlayerId();
        if (id > 0) {
            auto it = m_map.find(id);
            if (it != m_map.end() && it->second == object)
                return;
            object->SetStagePlayerId(-1);
        }
        std::int64_t next = m_map.empty() ? 1 : m_map.rbegin()->first + 1;
        if (next > kLargest) {
            // The smallest number not in use.
            next = 0;
            std::int64_t want = 1;
            for (const auto& [used, _] : m_map) {
                if (used != want)
                    break;
                ++want;
            }
            if (want <= kLargest)
                next = want;
        }
        if (next == 0)
            return;   // every identifier in use: the object keeps 0 or -1
        object->SetStagePlayerId(next);
        m_map[next] = object;
    }
    T* Find(std::int64_t id) const
    {
        auto it = m_map.find(id);
        return id != 0 && it != m_map.end() ? it->second : nullptr;
    }
    // Erases a positive identifier's entry; the object keeps its number.
    void Remove(T* object)
    {
        const std::int64_t id = object->GetStagePlayerId();
        if (id > 0) {
            auto it = m_map.find(id);
            if (it != m_map.end() && it->second == object)
                m_map.erase(it);
        }
    }
    // Every mapped object's identifier becomes -1; the map empties.
    void Shutdown()
    {
        for (auto& [_, object] : m_map)
            object->SetStagePlayerId(-1);
        m_map.clear();
    }
    std::size_t Size() const { return m_map.size(); }
    // For tests of exhaustion: enters an object under a given identifier.
    void Enter(std::int64_t id, T* object)
    {
        object->SetStagePlayerId(id);
        m_map[id] = object;
    }

private:
    std::map<std::int64_t, T*> m_map;
};

// What the live stage asks of its document.
class LiveStageDocument {
public:
    virtual ~LiveStageDocument() = default;
    // Twips.
    virtual SRECT PaperBounds() = 0;
    // 0 outlines, 1 fast, 2 anti-alias, 3 anti-alias text, 4 full preview.
    virtual int DrawMode() = 0;
    virtual double FieldOfView() = 0;
    virtual SPOINT VanishingPoint() = 0;
    virtual bool UndoModeIsDocLevel() = 0;
    // The publish profile's "ActionScriptVersion" of section "Vector".
    virtual int ActionScriptVersion() = 0;
    virtual void SetPlayerAborted(bool aborted) = 0;
};

class CStagePlayer;

// What the live stage asks of the document objects it mirrors.
class StageObjectTree {
public:
    virtual ~StageObjectTree() = default;
    virtual bool HasStagePresence(CPicObj* object) = 0;
    virtual CPicObj* Parent(CPicObj* object) = 0;
    virtual std::vector<CPicObj*> Children(CPicObj* object) = 0;
    virtual bool IsLayer(CPicObj* object) = 0;
    virtual CDocumentPage* OwnerPage(CPicObj* object) = 0;
    // The object's display objects are brought up to date; false: not yet
    // (it stays queued).
    virtual bool UpdateSelf(CPicObj* object, CStagePlayer* player) = 0;
    virtual void RedrawLayer(CPicObj* layer) = 0;
    virtual void RedrawSymbolInstances(CDocumentPage* symbol) = 0;
    // The memory manager forgets the object's identifier (it becomes -1).
    virtual void ForgetIdentifier(CPicObj* object) = 0;
    // Whether the object's display objects on the stage hold the point.
    virtual bool StageHitTest(CPicObj* object, const SPOINT& point) = 0;
};

// A live stage player.
class CStagePlayer : public PlayerInstance, public IStagePlayer {
public:
    // The library the players are made on ("StageCore"; tests may name
    // another linked library).
    static void UseLibrary(const CString& id);
    static const CString& LibraryID();
    // Registers the stage core with the player manager.
    static void RegisterStageCore(PlayerManager& manager);

    CStagePlayer(CStagePlayerView* view, LiveStageDocument* doc, PlayerManager* manager = nullptr);
    ~CStagePlayer() override;

    // ---- loading and connecting
    void LoadStageMovie(LiveStageDocument* doc);
    void ConnectToASStagePlayer();
    bool IsMovieLoaded() const override { return mMovieLoaded; }
    // Whether the views draw their pages through this player: once its
    // movie loaded, unless it aborted or the switch is off.
    bool PagesOnStage() const override;
    // The switch: the preference "Draw Views On Stage" of section
    // "ZuzorArod" (kViewsOnStageByDefault when not written), read once;
    // tests and the console set it.
    static constexpr bool kViewsOnStageByDefault = true;
    static bool ViewsOnStage();
    static void SetViewsOnStage(bool on);
    // Whether views send selections of every kind and onion skins to the
    // stage (off: only the kinds it shows as the renderer does; the others
    // are drawn by the renderer). Tests and the console set it.
    static bool SelectionsOnStage();
    static void SetSelectionsOnStage(bool on);
    // Whether texts' glyph outlines are built for the stage at a sixteenth
    // of a twip (kGlyphUnits to the twip), as the renderer keeps them finer
    // than its quarter pixels; off, at whole twips (the reference, coarser
    // where the text is painted enlarged: scaled or on a plane in depth).
    static constexpr std::int32_t kGlyphUnits = 16;
    static bool FineGlyphEdges();
    static void SetFineGlyphEdges(bool on);
    // Whether a drawing paints the parts of the view's invalid area one by
    // one where they leave most of their bounds alone (a drag's moved object
    // and its guide lines across the view); off, their bounds whole (the
    // reference). PixelsPainted counts the pixels asked of the player's
    // paint since the process began.
    static bool DrawsDirtyParts();
    static void SetDrawsDirtyParts(bool on);
    // Whether a layer added to a timeline on the stage draws again only the
    // views' levels that show that timeline (on by default), or every level
    // of every view (the reference).
    static bool RedrawsOnlyNewLayersTimelines();
    static void SetRedrawsOnlyNewLayersTimelines(bool on);
    static std::uint64_t PixelsPainted();
    // Whether a text's glyph shape reaching past 2^15 of its units from its
    // origin is built at coarser units (the reference; off by default: only
    // where its points would leave the shape's coordinates). Tests set it.
    static bool CoarserGlyphUnitsFarOut();
    static void SetCoarserGlyphUnitsFarOut(bool on);
    // Whether a closed path of one stroke is given the way round the
    // renderer strokes that loop (on by default); off, in the order the edge
    // walk meets it, the other way round (tests compare the two).
    static bool StrokedLoopsAsTheRenderer();
    static void SetStrokedLoopsAsTheRenderer(bool on);
    // Whether a shape whose fill runs would end a stroke where the renderer
    // strokes on is given its fills without lines and its strokes apart, in
    // the renderer's chains (on by default); off, the strokes go with the
    // fill runs.
    static bool StrokesInTheRenderersChains();
    static void SetStrokesInTheRenderersChains(bool on);
    // Whether the edge walk takes its shortcuts (on by default): a turned
    // loop's styles swapped rather than asked for again, corners looked at
    // only when a line breaks at them; off, the reference (tests compare).
    static bool EdgeWalkShortcuts();
    static void SetEdgeWalkShortcuts(bool on);
    // The units to the twip the last text's glyph shape was built at.
    std::int32_t LastGlyphUnits() const { return mLastGlyphUnits; }
    bool DrawsEverySelection() const override { return SelectionsOnStage(); }
    // The views attached, in the order they came.
    const std::vector<CStagePlayerView*>& Views() const { return mViews; }
    const CString& MovieURL() const { return mMovieURL; }
    // The root's bound methods, by name (0 when not bound).
    QXAtom BoundRootMethod(const char* name) const;
    std::size_t BoundRootMethodCount() const { return mBoundRoot.size(); }
    // The armature methods, bound when the player connects to the movie.
    const IKTreeCollection& IKTrees() const { return mIKTrees; }
    const IKShape& IKShapes() const { return mIKShape; }

    // ---- views and camera
    // A view's stage root ("AddView"); appended to the views once.
    void AddView(CStagePlayerView* view);
    // The view becomes the active one when it says so or none is.
    void LoadView(CStagePlayerView* view);
    // "RemoveView" of its stage root; true when no view is left.
    bool RemoveView(CStagePlayerView* view);
    bool HasView(CStagePlayerView* view) const { return mViewRoots.count(view) != 0; }
    QXAtom ViewRoot(CStagePlayerView* view) const;
    // The view's part of the stage (its root, page and in-place levels);
    // null for a view not added.
    ViewStage* ViewStageOf(CStagePlayerView* view) const;
    CStagePlayerView* ActiveViewOf() const { return mActiveView; }
    void SetActiveView(CStagePlayerView* view) { mActiveView = view; }
    // The target buffer and its scale (buffer pixels per view pixel).
    void SetBuffer(CBitBuffer* buffer, double scale);
    // The view the stage movie draws for, and the buffer it draws into
    // (its scale the view's screen scale). False when the buffer is the
    // current one; without a buffer only the drawing view changes.
    bool SetViewAndBitmap(CStagePlayerView* view, CBitBuffer* buffer) override;
    void MakeActiveView(CStagePlayerView* view) override { ActiveView(view); }
    void DrawingView(CStagePlayerView* view);
    CStagePlayerView* DrawingViewOf() const { return mDrawingView; }
    // The player's bitmap description filled from the buffer (its pixels,
    // size, depth, a copy of its colours, whether it holds transparency)
    // and handed to the player library.
    virtual void SetupKestoBitmap(CBitBuffer* buffer);
    const QXBitmap& PlayerBitmap() const { return mPlayerBitmap; }
    // The scale of the buffer drawn into (1 without one).
    double GetScaleFactor() const override;
    CBitBuffer* Bitmap() const { return mBitBuffer; }

    // The view that edits; its page goes to the stage movie as the integer
    // of `pageId` ("ActiveView" with the view's stage root).
    void ActiveView(CStagePlayerView* view, std::int64_t pageId = 0);

    // ---- 3D points: world twips to global stage twips (unscaled), and
    // screen points with depths back to world twips (truncated, times 20).
    void World3DtoScreenGlobal(const std::vector<SPOINT3D>& points, std::vector<SPOINT>& out);
    void ScreenGlobalToWorld3D(const std::vector<SPOINT3D>& points, std::vector<SPOINT3D>& out);

    // ---- the stage movie's undo of rich text operations
    void Undo(int operation) override;
    void Redo(int operation) override;
    void RetireOperation(int operation) override;
    std::int64_t GetUndoGeneration() override;

    // ---- external shapes: the builders' calls inside QXA_BuildEdges
    std::int32_t QXP_BeginShape(void* shape, std::int32_t fills, std::int32_t lines);
    std::int32_t QXP_AddSolidFill(void* shape, const QXColorRecord& colour);
    std::int32_t QXP_AddGradientFill(void* shape, const QXGradientRecord& gradient);
    std::int32_t QXP_AddBitmapFill(void* shape, const QXBitmapFillRecord& bitmap);
    std::int32_t QXP_AddSolidLine(void* shape, const QXLineRecord& line, const QXColorRecord& colour);
    std::int32_t QXP_AddGradientLine(void* shape, const QXLineRecord& line, const QXGradientRecord& gradient);
    std::int32_t QXP_AddBitmapLine(void* shape, const QXLineRecord& line, const QXBitmapFillRecord& bitmap);
    std::int32_t QXP_AddEdge(void* shape, bool newPath, const QXEdgePoint& start, const QXEdgePoint* control,
                             const QXEdgePoint& end, bool straight, std::int32_t fill0, std::int32_t fill1,
                             std::int32_t line);
    std::int32_t QXP_SetLastStylePattern(void* shape, bool line, std::int32_t pattern, std::int32_t lineFlags);
    std::int32_t QXP_SetShapeUnits(void* shape, std::int32_t units);
    std::int32_t QXP_SetEdgeMatrix(void* shape, const QXShapeMatrix* m);
    std::int32_t QXP_SetEdgeJoins(void* shape, std::int32_t joins);
    std::int32_t QXP_SetLastLineGradientKey(void* shape, std::int32_t key);
    std::int32_t QXP_JoinSection(void* shape);
    // A text's glyphs built into `out` for the shape being built by `build`
    // (given the units to the twip), at the units told to the player (1
    // when fine edges are off or not taken); false when nothing was built.
    bool BuildGlyphShape(SHAPE& out, const std::function<bool(SHAPE*, std::int32_t)>& build);
    void SetScrollMatrix(CStagePlayerView* view, const MATRIX* matrix, int drawMode) override;
    void SetStageVanishPoint(const SPOINT& point) override;
    void SetStageFieldView(double angle) override;
    // The document's view angle and vanishing point given to the stage where
    // they differ from what it last read of them (or, with `always`,
    // whatever it read). A perspective given to the stage alone, as a
    // preview, stays until the document's own changes.
    void FollowDocumentPerspective(bool always);
    bool ScrollChanged() const { return mScrollChanged; }
    int Quality() const { return mQuality; }

    // ---- value conversions
    QXAtom IntToAtom(std::int64_t value) override;
    std::int64_t AtomToInt(QXAtom atom) override;
    QXAtom DoubleToAtom(double value) override;
    double AtomToDouble(QXAtom atom) override;
    QXAtom BoolToAtom(bool value) override { return value ? mTrueAtom : mFalseAtom; }
    bool AtomIsTrue(QXAtom atom) override { return atom != 0 && atom == mTrueAtom; }
    QXAtom StringToAtom(const CString& text, bool intern) override;
    QXAtom StringToAtom(const char* text, bool intern);
    CString AtomToString(QXAtom atom) override;
    QXAtom ColorToAtom(const SRGB* color);
    QXAtom TransparencyToAtom(const SRGB* color);
    QXAtom RectToAtom(const SRECT& rect);
    QXAtom RectToAtom(double x, double y, double width, double height) override;
    QXAtom NullObjectAtom() override;
    QXAtom PicObjToAtom(CPicObj* object) override;
    CPicObj* AtomToPicObj(QXAtom atom) override;
    void LockAtom(QXAtom atom, bool lock) override;
    void Apply3DTransform(QXAtom object, const double elements[16]) override;
    bool ViewHidesEdges(CStagePlayerView* view) override;
    bool ViewShowsCurveHandles(CStagePlayerView* view) override;
    // Through the view's stage (the point unchanged for a view without one).
    SPOINT AdjustPointForInPlaceEditMatrix(CStagePlayerView* view, const SPOINT& point) override;
    QXAtom TrueAtom() const { return mTrueAtom; }
    QXAtom FalseAtom() const { return mFalseAtom; }

    // ---- script calls
    QXAtom CreateASObject(const char* className, long count, QXAtom* arguments) override;
    QXAtom HostObjectToAtom(void* object, const char* className) override;
    QXAtom InvokeMethod(QXAtom object, const char* name, long count, QXAtom* arguments) override;
    QXAtom GetProperty(QXAtom object, const char* name) override;
    std::int32_t SetProperty(QXAtom object, const char* name, QXAtom value) override;
    QXAtom InvokeSharedMember(int shared, const char* member, QXAtom receiver, long count,
                              QXAtom* arguments) override;
    QXAtom BindToMethod(QXAtom object, const char* name);
    QXAtom InvokeBoundMethod(QXAtom bound, long count, QXAtom* arguments);
    std::int32_t RegisterExtension(QXANamespaceExtension* extension);
    void FlushCache();
    QXAtom Root() const { return mStagePlayerObject; }

    // ---- display-object operations (the root's bound methods)
    void SetFlagsAndBounds(QXAtom object, long first, long second, const SRECT& bounds) override;
    void AddChildToParentAt(QXAtom child, QXAtom parent, long index) override;
    void RemoveFromParent(QXAtom object) override;
    void ApplyColorTransform(QXAtom object, const ColorTransform& cx) override;
    void ClearColorTransform(QXAtom object) override;
    void ApplyTransform(QXAtom object, const MATRIX& m);
    void ClearTransform(QXAtom object) override;
    // The script objects of the enabled filters (made by the caller); an
    // empty list clears. True when filters were applied.
    bool ApplyFilters(QXAtom object, const std::vector<QXAtom>& filters);
    // A filter list: its enabled filters' script objects applied, or (none
    // enabled, none given) the filters cleared.
    bool ApplyFilters(QXAtom object, const CObList* filters) override;
    // The player as the filters make their script objects with it.
    FilterScriptPlayer& FilterScripts();
    void ClearFilters(QXAtom object) override;
    // The blend mode of the document (0 and 1 normal) as the stage numbers it.
    static std::int64_t StageBlendMode(int documentMode) { return documentMode <= 1 ? 0 : documentMode - 1; }
    // The bounds a display shape passes to "SetBoundsDirect": exact with
    // area, grown by one twip on every side when flat.
    static void DisplayShapeBounds(const SRECT& bounds, double out[4]);

    // ---- change queues and refreshes
    void SetObjectTree(StageObjectTree* tree) { mTree = tree; }
    void CacheChangedObjects(CPicObj* object) override;
    void ChangesWithin(CPicObj* object, const SRECT* area) override;
    const SRECT* ChangeAreaOf(const CPicObj* object) const override;
    void CacheChangedLayer(CPicObj* layer);
    // Appended unless present; something is queued.
    void CacheUpdateTransform(CPicObj* object);
    void CacheObjectAdded(CPicObj* object);
    void CacheConnectionChanged(CPicObj* object);
    void CacheDirtySymbol(CDocumentPage* page) override;
    void DeleteDocumentPage(CDocumentPage* page) { mDirtySymbols.Remove(page); }
    // Depth first: identifiers forgotten, the object and its children out
    // of every queue. 0.
    long DeleteObject(CPicObj* object);
    void SelectionChanged() { mSelectionChanged = true; }
    bool NothingQueued() const { return mNothingQueued; }
    const InsertionSet<CPicObj>& ChangedObjects() const { return mChangedObjects; }
    const InsertionSet<CPicObj>& TransformChanges() const { return mTransformChanges; }
    const InsertionSet<CPicObj>& ChangedLayers() const { return mChangedLayers; }
    const InsertionSet<CPicObj>& ChangedConnections() const { return mChangedConnections; }
    // The queued connection changes handed on and the queue emptied: the
    // text engine hears which rich text containers' links changed, rich
    // text being edited in the active view stops being edited, and when
    // two or more threads are touched every container of each is selected
    // (LiveStageVeldspar.cpp).
    void HandOnChangedConnections();
    const InsertionSet<CDocumentPage>& DirtySymbols() const { return mDirtySymbols; }
    bool ObjectsAdded() const { return mObjectsAdded; }
    // Holds (false) or releases (true) refreshes; holds nest. A release to
    // no hold with `refreshNow` refreshes.
    void AllowRefresh(bool allow, bool refreshNow, bool endTextTransaction) override;
    std::int64_t RefreshSuspendCount() const { return mRefreshSuspendCount; }
    // The refresh pass: queued changes applied in order, then play steps.
    void RefreshChangedObjects(bool run, CStagePlayerView* view, bool force) override;
    bool FirstRefreshPending() const override { return mFirstRefreshPending; }
    // Unless quick every changed object updates; a structural change
    // redraws everything; four play steps when something changed.
    void ForceRefresh(bool quick) override;
    int RefreshCount() const { return mRefreshes; }
    int PlaySteps() const { return mPlaySteps; }
    void InUndoRedoTransaction(bool begin) override;
    // A transform drag's kind (0 none): no refresh pass runs during one.
    void SetTransformDragType(int type) { mTransformDragType = type; }

    // ---- the stage movie's numbered callbacks (0 to 10)
    std::int32_t CallNative(QXAtom method, std::int32_t argc, QXAtom* argv, QXAtom* result);
    // Draws the view stage of the drawing in progress (the context's view,
    // or none for an export) when the stage movie calls back; unset, the
    // view's own view stage draws.
    std::function<void(DrawContext& context)> drawViewStage;
    // The drawing passes run only while the switch is on; enabling with a
    // view draws it and steps the player four times.
    void DisableDrawStage() { mDrawStageEnabled = false; }
    void EnableDrawStage(CStagePlayerView* view);
    // The context of the drawing in progress (null between passes).
    const DrawContext* CurrentDrawContext() const { return mDrawContext; }
    // Answers the stage's requests for geometry in place of the objects
    // (the builders may be called from it).
    std::function<void(std::int64_t id, std::uint32_t flags, void* shape)> buildEdgesHook;

    // ---- host callbacks
    void GetWindowSize(std::int32_t& width, std::int32_t& height) override;
    void BltToScreen(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    // Called as (top, left, bottom, right) in buffer pixels; answers 0, or 1
    // without an active view.
    void InvalidateRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) override;
    std::int32_t InvalidateRectResult(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right);
    // The view the player's reports are in the pixels of: the drawing view
    // while it holds the player's bitmap, else the active one.
    CStagePlayerView* ReportedView() const;
    // One play step into the drawing view's bitmap, its reports let through.
    void PlayIntoDrawingView();
    // The views other than `drawn` (the active one when null) showing its
    // page, whole.
    void InvalidateOtherViews(CStagePlayerView* drawn = nullptr);
    void FillBackground(std::int32_t, std::int32_t, std::int32_t) override {}
    void RequestResize(std::int32_t, std::int32_t) override {}
    void SetPlayerCursor(QXCursor) override {}
    void* GetWindowHandle() override { return nullptr; }
    void* GetBitmapHandle() override { return nullptr; }
    void Trace(const char* text) override;
    void SendError(QXPlayerError, const char*) override {}
    bool AskToKillScript() override { return true; }
    QXError QXA_LockBits(void** bits) override;
    void QXA_UnlockBits() override;
    void QXA_SendDebugInfo(const char*) override {}
    double QXA_SoundData(const void*, std::int32_t, std::int32_t, std::int32_t, double) override { return 0; }
    void QXA_BuildEdges(void* id, unsigned int flags, void* shape) override;
    std::int32_t QXA_PlayerIsAborting() override;
    bool Aborted() const { return mAborted; }
    // Run at the next idle time after an abort (the application installs it).
    static std::function<void(std::function<void()>)>& IdleTaskQueue();
    std::function<void()> onReload;   // what ReloadStagePlayer does for the document
    // The stage movie's data requests (LiveStageRequests.cpp): through the
    // byte path while it is on, else as a stream the player is written.
    void* QXA_RequestUrlBytes(const char* url, unsigned long& length) override;
    bool QXA_RequestUrl(const char* url, bool* handled, const char*, const char*, void* notifyData, unsigned long,
                        const char*) override;
    StageRequestServer& Requests();
    void EnableRequestURLBytes(bool enable);

    // The dirty-rectangle state (view pixels: x, y, width, height).
    struct Rect {
        std::int32_t x = 0, y = 0, w = 0, h = 0;
        bool Empty() const { return w <= 0 || h <= 0; }
    };
    bool mInvalidated = false;
    bool mSuppressInvalidate = false;
    Rect mModeDirtyRect;
    Rect mPendingDirtyRect;
    // What the active view's editing mode draws over the stage, as the view
    // gives it: the selection's bounds (twips) with the matrix they are
    // mapped by and the transformation point; or the selected 3D object's
    // centre on the screen (view pixels). False: none.
    struct SelectionDecoration {
        SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
        MATRIX matrix{fixed1, 0, 0, fixed1, 0, 0};
        bool hasPoint = false;
        SPOINT point{0, 0};
    };
    std::function<bool(SelectionDecoration&)> selectionDecoration;
    std::function<bool(SPOINT&)> selected3DCenter;
    // The view pixels the mode's decorations cover (empty: none).
    Rect CalculateModeDirtyRect();
    // A drag of the selection starts or ends: refreshes are held meanwhile.
    void SetInDrag(bool inDrag) override;
    bool InDrag() const { return mInDrag; }
    void SetDragMatrix(const MATRIX& m) { mDragMatrix = m; }
    std::vector<std::string> traces;

    // ---- the object tree's calls (IStagePlayer) not covered above
    StageMemoryManager& GetMemoryManager() override;
    DocumentStageMemory& Memory() { return *mDisplayObjects; }
    void MarkShapeForUpdate(CPicObj* object) override { CacheChangedObjects(object); }
    void SetFlattenedShapeBounds(CPicObj* object, const SRECT& bounds) override;
    void RedrawStage() override;
    void ResetVeldsparFontMappings() override;
    // The player's rich text preview is made ready, once per player, when
    // the stage movie is loaded (LiveStageVeldspar.cpp).
    void InitializeVeldspar(bool load) override;
    // The root's "InitializeVeldspar" with the rich text type's information;
    // the stage movie names the preview back through callback 4.
    void InitializeVeldspar2(QXAtom base) override;
    bool VeldsparReady() const { return mVeldsparPreview.Initialized(); }
    // The player's one rich text preview: every container's text and what
    // is asked of the text engine as a whole go through it.
    StageVeldsparPreview* VeldsparPreview() override { return &mVeldsparPreview; }
    // A changed inline object of a rich text container, queued for the
    // next refresh pass; the pass measures its element again and lays its
    // flow out anew (LiveStageVeldspar.cpp).
    void CacheChangedInlineGraphics(CPicObj* object) override;
    const InsertionSet<CPicObj>& ChangedInlineGraphics() const { return mChangedInlineGraphics; }
    void RefreshChangedInlineGraphics();
    void VAZ_DoPlay() override { Step(1); }
    bool QXP_DoPlay() override { return PlayerInstance::QXP_DoPlay(); }
    void AddChild(CPicObj* parent, CPicObj* child, CPicObj* after) override;
    void ApplyOutlineColor(QXAtom object, unsigned long colour) override;
    void ValidateFrameCountForLayer(QXAtom contentSprite, long count) override;
    void ValidateFrameSprite(QXAtom frameSprite, CPicObj* keyframe) override;
    void ClearLayerFrames(QXAtom contentSprite) override;
    long ChildCount(QXAtom parent) override;
    bool ApplyFilters(QXAtom object, const GraphicEffectInstance* effects) override;
    bool ToolsAllowShapeHighlight() const override { return toolsAllowShapeHighlight; }
    CPicVeldsparText* GetActiveVeldsparTextSelection(CStagePlayerView* view, int& start, int& end) override;
    bool FloaterHighlight() const override { return floaterHighlight; }
    bool StrokeAllowance() const override { return strokeAllowance; }
    // The tools' and preferences' switches the shape objects read.
    bool toolsAllowShapeHighlight = true;
    bool floaterHighlight = true;
    bool strokeAllowance = false;

    // Building the player's objects of document objects
    // (LiveStageBuilders.cpp): inside QXA_BuildEdges each builds the
    // external shape asked for; outside one they do nothing.
    void BuildShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    void BuildOutlineShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                           const SRECT& grid) override;
    void BuildShapeFill(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    void BuildOutlineShapeFill(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                               const SRECT& grid) override;
    void BuildShapeStroke(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                          const SRECT& grid) override;
    void BuildMaskShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid) override;
    void BuildBitmap(CPicBitmap* object, DrawContext* context) override;
    void BuildOutlineBitmap(CPicBitmap* object, int mode, DrawContext* context) override;
    void BuildVideo(CPicObj* object, SharedQXBitmap* picture) override;
    void BuildMorphShape(const CPicMorphShape* morph, int ratio) override;
    void BuildOutlineMorphShape(const CPicMorphShape* morph, int ratio) override;
    // One style of the section being built (the style's matrix followed by m).
    void BuildFill(const SHAPE_FILL& fill, const MATRIX* m, void* handle, bool opaque);
    // Styles added next go under `m` as the edges do (false when the core
    // takes no matrix for this shape: the host takes them through it).
    bool FillsUnder(void* handle, const MATRIX& m);
    void BuildStroke(const SHAPE_LINE& line, const MATRIX* m, void* handle, bool opaque);
    // The shape's fill or line as built (index from 0): the fill transform
    // drag's fill in place of the edited one of the dragged shape.
    SHAPE_FILL BuiltFill(CPicShape* object, SHAPE* shape, int index) const;
    SHAPE_LINE BuiltLine(CPicShape* object, SHAPE* shape, int index) const;
    bool IsDraggedGeometry(CPicShape* object, SHAPE* shape) const;
    // The external shape QXA_BuildEdges builds (null outside one).
    void* BuildingShape() const { return mBuildingShape; }
    void ForceRenderCPicASObj(CPicASObj* object) override;
    bool SetKeepAllRenderedCPicASObj(bool on) override;
    bool GetKeepAllRenderedCPicASObj() const override { return mKeepAllRendered; }
    void RenderScriptObjects(const TVectorOfPicObj& objects) override;
    void DrawObject(CPicObj* object, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background) override;
    void DrawPage(CPicPage* page, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background, int frame,
                  bool dither) override;
    // The objects of a walk (a selection) side by side through the matrix, at
    // the active view's frame (-1 without one).
    void DrawSelection(CPicShapeIter* iterator, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background);
    // Exports: each opens a view stage of its own under an extra view root
    // of the stage movie (null between exports); they nest. The painting
    // paints the export's bitmap through the matrix over the background.
    void BeginExport();
    void EndExport();
    ViewStage* ExportStage() const { return mOffscreenStage.get(); }
    std::size_t ExportDepth() const { return mExportStack.size(); }
    void DrawExportBits(MATRIX* matrix);
    // A movie's frames, one after another, through the matrix (the caller
    // shows the page before each); the export stays open until EndExport.
    void BeginMovieExport(MATRIX* matrix, CBitBuffer* bitmap, SRGB& background);
    void DrawFrame(int frame);
    // Frames of objects laid out in one bitmap, each at its matrix.
    void BeginSpriteSheetExport(CBitBuffer* bitmap, SRGB& background, bool highQuality) override;
    void AddFrameToSpriteSheet(CPicObj* object, unsigned long frame, const MATRIX& matrix) override;
    void FinishSpriteSheetExport() override;
    // One object's frame alone, the matrix the export's scroll.
    void DrawObjectFrame(CPicObj* object, unsigned long frame, const MATRIX& matrix, CBitBuffer* bitmap,
                         SRGB& background, bool highQuality) override;
    // Play steps until one neither repaints nor asks for data, or until the
    // time-out (the preference "Run Until Clean Timeout", read once; 1000 ms
    // when 0 or less).
    void RunUntilClean();
    int RunUntilCleanTimeout() const { return mRunUntilCleanTimeout; }
    // The time-out, read from the preferences on first use.
    int RunUntilCleanLimit() override;
    // The previews' manager, connected with the stage movie.
    StagePreviewManager& Previews() { return mPreviews; }
    std::int64_t LoadPreviewLibraries(CPicASObj* object) override { return mPreviews.LoadLibraries(object); }
    // The work bitmap the open export paints, and the bitmap it converts
    // into (null when it paints the caller's bitmap itself).
    CBitBuffer* ExportWorkBitmap() const { return mExportWork; }
    CBitBuffer* ExportTargetBitmap() const { return mExportTarget; }

    // What a stage view borrows of the player.
    CStagePlayerView* GetView() const override;
    CBitBuffer* GetBitmap() const override { return mBitBuffer; }
    MATRIX GetScrollMatrix() const override { return mScrollMatrix; }
    // The draw mode of the quality set with the scroll matrix (what a view
    // that borrowed the player gives back with it).
    int GetDrawMode() const override { return mQuality == 0 ? 1 : mQuality == 1 ? 2 : 4; }
    bool IsBusy() const override { return mBusy; }
    void SetBusy(bool busy) override { mBusy = busy; }
    void SuppressInvalidate(bool suppress) override { mSuppressInvalidate = suppress; }
    // Paints the dirty part of the drawing view into the current bitmap:
    // the view's under-layer, the stage over it, the view's over-layer.
    // The view's page is shown and drawn on its level first when it is not
    // (or not at the view's frame), and queued changes are applied.
    void DrawToBitmap() override;
    // Shows the view's page on its view stage and draws it when it is new
    // there or the view moved to another frame; true when drawn.
    bool ShowViewPage(CStagePlayerView* view);
    // The view's levels on the stage brought to those it edits in place:
    // levels it left are left (from the top), those it entered are entered,
    // each over the level below drawn at the frame it was entered from.
    // True when a level changed.
    bool FollowInPlaceLevels(CStagePlayerView* view);
    void InPlaceLevelsChanged(CStagePlayerView* view) override;
    void UpdateInPlaceColorTransforms(CStagePlayerView* view) override;
    void RedrawLevelsBelow(CStagePlayerView* view) override;
    bool DimsTimeline(CStagePlayerView* view, const CPicObj* timeline) override;
    // Every view's pages bring their tab-order labels up to date; then one
    // play step.
    void UpdateTabOrderMode();
    // Preview instances are added in batches: each added marks the batch
    // pending, and the refresh and drawing passes finish it once (the
    // previews' manager object is told "finishAddInstances").
    void SetInstancesPending() override { mInstancesPending = true; }
    bool InstancesPending() const { return mInstancesPending; }
    void SetPreviewManager(QXAtom manager) { mPreviewManager = manager; }
    void FinishAddInstances();
    // The preview manager finishes the instance with the next batch, which
    // is then pending.
    void addInstanceToFinish(long long displayObject, long long previewObject) override;
    // One drawing pass: "DrawStage" with a fresh token for a context with
    // flags 0x80 and the view (a frame of 0 or more: that frame, flag
    // 0x8000). The page argument is not used.
    void DrawStage(CStagePlayerView* view, int page, int frame) override;

    // 3D placement and hit tests.
    SPOINT World3DToScreenGlobal(float x, float y, float z) const override;
    void World3DToScreenExact(double x, double y, double z, double& sx, double& sy) const override;
    void World3DtoScreenGlobal(const SPOINT3D* points, SPOINT* out, int count) const override;
    void ScreenGlobalToWorld3D(const SPOINT* points, SPOINT3D* out, int count) const override;
    // The stage's hit test of the object at the point (the top-level symbol
    // at its point while one is set), answered by the object tree.
    bool HitTestObject(CPicObj* object, const SPOINT& point) override;
    bool SetTopLevelHitTestSymbol(CPicObj* symbol, const SPOINT& point) override;
    CPicObj* GetTopLevelHitTestSymbol() const override { return mTopLevelHitSymbol; }
    void SetDraw3DBounds(bool on) override { mDraw3DBounds = on; }
    void SetSelected3D(bool on) override { mSelected3D = on; }

    // Drags shown by the player.
    void SetInDrag(bool inDrag, const std::vector<CPicObj*>& objects) override;
    bool IsInDrag() const override { return mInDrag; }
    void SetInCentreDrag(bool on) override { mInCentreDrag = on && mInDrag; }
    bool IsInCentreDrag() const override { return mInCentreDrag; }
    int GetDrawingMode() const override { return 0; }
    void SetProxyBounds(const SRECT& bounds) override { mProxyBounds = bounds; }
    void SetMatrix(const MATRIX& m) override { SetDragMatrix(m); }
    void EnableDrawBounds(bool on) override { mDrawBounds = on; }
    bool CanDrawBounds() const override { return mDrawBounds; }
    SRECT GetProxyBounds() const override { return mProxyBounds; }
    MATRIX GetMatrix() const override { return mDragMatrix; }
    void UpdateTransform3D(CPicObj* object, const Matrix3D& matrix) override;
    void StartFillTransformDrag(CPicObj* object, int fillIndex, int lineIndex) override;
    void UpdateFillTransformDrag(const SHAPE_FILL& fill) override;
    void EndFillTransformDrag() override;
    void SetInTransformDrag(int kind, const std::vector<CPicObj*>& objects) override;
    int GetDragState() const override { return mTransformDragType; }
    void UpdateTransform(CPicObj* object, const MATRIX& m) override;
    void UpdateChildTransforms(CPicObj* object, const MATRIX& inverseStart, const MATRIX& m) override;
    void SetDistortMatrixAndBounds(const FMATRIX* m, const SRECT* bounds, CPicObj* single) override;
    void SetEnvelopePointsAndDomain(const SPOINT points[25], const SRECT* bounds, const SRECT* domain,
                                    CPicObj* single) override;
    void SetReshapeInProgress(bool on) override { mReshapeInProgress = on; }
    void DrawSnapPoint(const SPOINT* point, bool found) override;
    // The display object shows the text of "text:<identifier>".
    void LoadText(StageDisplayObject* display, CPicObj* text) override;
    // A text's glyph outlines into the shape being built.
    void BuildText(CPicText* text, std::uint32_t flags = 0);
    // Where a shape is painted into the copy of a filtered or cached
    // display object: that copy's quarter pixels for it (`scale`: a, b, c,
    // d) and how far the copy puts its origin from the view's chain, in
    // quarter pixels.
    struct CopyQuarters {
        bool given = false;
        MATRIX scale{};
        SPOINT shift{0, 0};
    };
    // The matrices of the shape being built (its display object's, then
    // its parents') and its space to device pixels, from the stage core;
    // false when it gives none.
    bool ShapeMatrices(void* shape, std::vector<MATRIX>& chain, MATRIX& device, SPOINT* quarter = nullptr,
                       CopyQuarters* copy = nullptr);
    bool BuildingShapeToDevice(MATRIX& toDevice, double& pixelScale) override;
    // The quarter pixels a text shape's glyphs are put on: every matrix of
    // `chain` (the shape's own first) on the view's `toDevice`, from the view
    // inwards as the renderer concatenates them; where the shape is painted
    // through a perspective (a parent placed in 3D), `device` as painted.
    // Painted flat into a filtered or cached copy (`copy` given), the
    // copy's quarter pixels, as the renderer's effect bitmap has them.
    static MATRIX TextGlyphGrid(const MATRIX& toDevice, const std::vector<MATRIX>& chain, const MATRIX& device,
                                const SPOINT* quarter = nullptr, const CopyQuarters* copy = nullptr);
    // The view's `toDevice` (twips to device twips) to the device's sub-pixels.
    static MATRIX ViewQuarterPixels(const MATRIX& toDevice);
    // A rich text container's display object: the glyph outlines of the
    // text its flow places in it (LiveStageVeldspar.cpp).
    void BuildVeldsparText(CPicVeldsparText* text);
    const std::vector<CPicObj*>& DragObjects() const { return mDragObjects; }
    // The shapes a running transform drag updates (they add themselves when
    // told of the drag), and the distortion of the drag so far.
    const std::list<CPicShape*>& TransformDragObjects() const { return mTransformDragObjects; }
    const FMATRIX& DistortMatrix() const { return mDistortMatrix; }
    // A fill transform drag: the shape, its edited fill and line (style
    // indices from 1, 0 none) and the fill shown in their place once the
    // drag has moved.
    struct FillDrag {
        CPicObj* object = nullptr;
        int fill = 0, line = 0;
        bool moved = false;
        SHAPE_FILL style{};
    };
    const FillDrag& FillTransformDrag() const { return mFillDrag; }
    // The sides of the envelope of a running envelope drag, made from its
    // points when first needed after they change.
    void PrepareEnvelopeSurfaces();
    // The selection hatch's pattern: 4 × 4 cells a side of the painting's
    // scale factor (the bit buffer's, else the active view's screen's),
    // those at (0, 1) and (2, 3) opaque black, the rest transparent; made
    // again when the size changes.
    void FillShadingBitmap();
    const CBitBuffer* ShadingBitmap() const { return mShadingBitmap.get(); }
    // A new shared bitmap of the pattern (no lock yet) for a hatch style.
    SharedQXBitmap* NewShadingBitmap();

    // What the document's objects ask of the view the player draws for
    // (LiveStageObjectQueries.cpp).
    bool ViewInTransformMode(CStagePlayerView* view) override;
    bool ViewIn3DTransformMode(CStagePlayerView* view) override;
    bool IsActiveText(const CPicObj* text) override;
    void FlushStageCache() override;

private:
    // "DrawStage" with a token; the drawing in progress answers to it.
    std::int32_t DrawStageWithToken(std::int64_t token);
    void Step(int count);
    void BindRoot();

    PlayerManager* mManager;
    LiveStageDocument* mDocument;
    CStagePlayerView* mActiveView;
    CStagePlayerView* mViewAtLoad;
    CBitBuffer* mBitBuffer = nullptr;
    QXBitmap mPlayerBitmap{};
    // The copy of the bound buffer's colours that mPlayerBitmap points at.
    std::vector<std::uint32_t> mPlayerColors;
    // The null view: the drawing view before any was set.
    CStagePlayerView* mDrawingView = reinterpret_cast<CStagePlayerView*>(&mDrawingView);
    double mBufferScale = 1.0;
    std::int32_t mPixelWidth = 0, mPixelHeight = 0;
    bool mMovieLoaded = false;
    bool mAborted = false;
    CString mMovieURL;
    QXScriptingFuncs mScripting{};
    QXANamespaceExtension mCallbackExtension{};
    // The host class of script-backed objects ("ZuzorArod.PicASObj").
    QXANamespaceExtension mScriptObjectExtension{};
    QXAtom mCallbackObject = 0;
    QXAtom mTrueAtom = 0, mFalseAtom = 0;
    QXAtom mStagePlayerObject = 0;
    std::map<std::string, QXAtom> mBoundRoot;
    std::vector<CStagePlayerView*> mViews;
    std::map<CStagePlayerView*, QXAtom> mViewRoots;
    std::map<CStagePlayerView*, std::unique_ptr<ViewStage>> mViewStages;
    std::map<std::string, QXAtom> mBoundSprite;
    std::map<std::string, QXAtom> mBoundShape;
    QXAtom mSelectContainer = 0, mDrawSnapPointMethod = 0;
    IKTreeCollection mIKTrees;
    IKShape mIKShape;
    MATRIX mScrollMatrix{0, 0, 0, 0, 0, 0};
    bool mScrollSet = false;
    bool mScrollChanged = false;
    // The document's perspective as the stage last read it.
    bool mPerspectiveRead = false;
    double mReadFieldOfView = 0;
    SPOINT mReadVanishPoint{0, 0};
    int mQuality = 4;
    std::int64_t mRefreshSuspendCount = 0;
    StageObjectTree* mTree = nullptr;
    std::unique_ptr<FilterScriptPlayer> mFilterScripts;
    InsertionSet<CPicObj> mChangedObjects, mTransformChanges, mChangedLayers, mChangedConnections;
    // The areas shape objects' displays change within (ChangesWithin).
    std::vector<std::pair<const CPicObj*, SRECT>> mChangeAreas;
    InsertionSet<CPicObj> mChangedInlineGraphics;
    InsertionSet<CDocumentPage> mDirtySymbols;
    // The timelines on the stage that gained a layer since the last refresh.
    InsertionSet<CPicObj> mTimelinesWithNewLayers;
    bool mObjectsAdded = false;
    bool mNothingQueued = true;
    bool mSelectionChanged = false;
    bool mRefreshAll = false;
    bool mRefreshing = false;
    int mTransformDragType = 0;
    bool mInDrag = false;
    bool mInCentreDrag = false;
    bool mDrawBounds = false;
    MATRIX mDragMatrix{fixed1, 0, 0, fixed1, 0, 0};
    int mPlaySteps = 0;
    int mUndoRedoDepth = 0;
    int mRefreshes = 0;
    bool mFirstRefreshPending = true;
    std::int64_t mDrawToken = 0;
    std::int64_t mNextDrawToken = 0;
    DrawContext* mDrawContext = nullptr;
    bool mDrawStageEnabled = true;
    std::unique_ptr<DocumentStageMemory> mDisplayObjects;
    bool mKeepAllRendered = false;
    bool mBusy = false;
    CPicObj* mTopLevelHitSymbol = nullptr;
    SPOINT mTopLevelHitPoint{0, 0};
    bool mDraw3DBounds = false;
    bool mSelected3D = false;
    bool mReshapeInProgress = false;
    SRECT mProxyBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    std::vector<CPicObj*> mDragObjects;
    std::list<CPicShape*> mTransformDragObjects;
    FMATRIX mDistortMatrix{};
    void* mBuildingShape = nullptr;
    std::int32_t mLastGlyphUnits = 0;
    FillDrag mFillDrag;
    // The envelope drag's points, the untouched envelope's bounds and the
    // points' domain (twips); its four sides and whether they are ready.
    SPOINT mEnvelopePoints[25]{};
    SRECT mEnvelopeBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    SRECT mEnvelopeDomain{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    EnvelopeSurface mEnvelopeSurfaces[4];
    bool mHasEnvelope = false;
    bool mEnvelopeReady = false;
    std::unique_ptr<CBitBuffer> mShadingBitmap;
    // While a shape cut at scale-9 guides is built: the cut copy and the
    // geometry it was cut from.
    SHAPE* mCutShape = nullptr;
    SHAPE* mCutFrom = nullptr;
    // Exports (LiveStageExport.cpp): the export's view stage, background,
    // dither flag, the bitmap painted, quality and frame; the outer
    // exports' states.
    struct ExportState {
        std::unique_ptr<ViewStage> stage;
        SRGB background;
        bool dither;
        CBitBuffer* work;
        CBitBuffer* target;
        bool highQuality;
        int frame;
        std::size_t shapesMark;
    };
    // The display objects of a shape an export draws (and of each child
    // shape) as they were, given back when the export ends.
    struct ShapeDisplays {
        CPicShape* shape;
        std::vector<StageDisplayObject*> displays;
        bool hadActive;
    };
    std::vector<ShapeDisplays> mExportedShapes;
    void NoteExportedShape(CPicObj* object);
    std::unique_ptr<ViewStage> mOffscreenStage;
    bool mInstancesPending = false;
    QXAtom mPreviewManager = 0;
    StagePreviewManager mPreviews;
    StageVeldsparPreview mVeldsparPreview;
    SRGB mExportBackground{};
    bool mExportDither = false;
    CBitBuffer* mExportWork = nullptr;
    CBitBuffer* mExportTarget = nullptr;   // the caller's bitmap when not painted itself
    bool BindExportBitmap(CBitBuffer* bitmap);
    bool mHighQuality = true;
    int mExportFrame = 0;
    int mRunUntilCleanTimeout = 0;
    MATRIX mMovieMatrix{fixed1, 0, 0, fixed1, 0, 0};
    std::vector<ExportState> mExportStack;
    // The point moved by the in-between matrix of the object's tween (the
    // point itself for an object of no tween).
    SPOINT TweenMapped(CPicObj* object, const SPOINT& point);
    struct EdgeRun;
    std::shared_ptr<StageRequestServer> mRequests;

public:
    // ---- movies that play on the stage: while a movie that a view shows
    // plays (a preview movie of more than one picture), a timer of the shell
    // steps the player when its next frame is due, so the views it changed
    // are redrawn; it stops when nothing plays or the views draw through
    // the renderer. Checked after every play step.
    void KeepMoviesPlaying();
    bool MoviesPlaying() const { return mMovieTimer && mMovieTimer->IsRunning(); }
    int MovieFrameSteps() const { return mMovieFrameSteps; }
    static constexpr std::uint32_t kMovieWaitMs = 50;

private:
    // The timer's step: one play step, unless a refresh or an export is
    // under way (then it looks again kMovieWaitMs later).
    void PlayDueMovieFrame();
    std::unique_ptr<orrin::uisupport::Timer> mMovieTimer;
    // The views other than the one drawn whose movies changed picture at
    // the last play steps are told to repaint where those movies lay.
    void RepaintViewsChanged();
    int mMovieFrameSteps = 0;
    bool mCheckingMovies = false;
};

// The scripting table whose every entry answers 3 (no player).
QXScriptingFuncs NoopScripting(std::int32_t version);

