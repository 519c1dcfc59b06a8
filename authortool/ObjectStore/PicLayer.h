// CPicLayer: one row of a timeline. Its parent is a page, its children are
// keyframes in timeline order, each covering a span of frames; the spans are
// contiguous from frame 0. A layer has a kind (normal, guide, folder, mask),
// may belong to a parent layer (a guided layer to its guide, a masked layer
// to its mask, any layer to a folder), and carries the row's display state.
//
// The page keeps its layers bottom row first, so a layer's previous sibling
// is the row below it; a layer's descendants are always the rows directly
// below it.
//
// Every change first records the layer's attributes for undo (once between
// two collections of its update record), then posts change flags: 1 when the
// row changed, 2 when its frames changed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ObjectStore/PicObj.h"
#include "History/Undo.h"
#include "mivrel/String.h"

namespace wadr {
class CKSColor;
}

class CFrameSelection;
class CPicFrame;
class CPicPage;
class IStagePlayerManager;
class CStagePlayerView;
struct ColorTransform;
struct DrawContext;
class IStagePlayer;
class StageDisplayObject;

class CPicLayer : public CPicObj
{
    DECLARE_SERIAL(CPicLayer)
public:
    // Layer kinds (value 2 is not used in memory).
    enum LayerType : int32_t {
        normalType = 0,
        guideType = 1,
        folderType = 3,
        maskType = 4,
    };
    // User-facing types.
    enum LayerUIType : int {
        normalLayerIndex = 0,
        guideLayerIndex = 1,
        guidedLayerIndex = 2,
        maskLayerIndex = 3,
        maskedLayerIndex = 4,
        folderLayerIndex = 5,
    };
    // Change flags posted on the update record.
    static constexpr int kRowChanged = 1;
    static constexpr int kFramesChanged = 2;
    static constexpr uint32_t kDefaultColor = 0xFFFF0000;

    struct frameCache
    {
        int32_t start;  // first frame of the span
        int32_t end;    // one past the last frame
        CPicFrame* frame;
    };

    CPicLayer();
    ~CPicLayer() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicLayer* GetCPicLayerPtr() override { return this; }
    using IAcceptVisitor::GetCPicLayerPtr;
    bool IsPicLayer() const override { return true; }

    // Object-tree operations that act through the keyframes.
    bool GetObjectsInTree(CObArray* objects) override;
    bool HasFilterInside() override;
    bool HasHiddenLayer() override;
    void ClearHiddenLayerBitMap() override;
    void Transform(MATRIX* matrix, bool a = false, bool b = false, bool c = false) override;
    int NextChange(int frame) override;
    void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true) override;
    void GetRawBounds(CPicBounds* bounds) override;
    bool HitTest(CPicHitTest* probe) override;
    int PathCompare(PATH* path, int frame, bool flag) override;
    void Snap(SnapRecord* record) override;
    void Draw(CDraw* draw) override;
    void DrawMovie(IMovieBuilder* builder) override;
    void CalcUpdateSelf() override;
    void ChildAdded(CPicObj* child) override;
    void ChildRemoved(CPicObj* child) override;
    void Clear() override;
    bool UpdateSelf(IStagePlayer*) override { return true; }

    // Queries.
    CPicPage* Page() const;
    const CString& GetName() const { return m_name; }
    bool IsAutoNamed() const { return m_autoNamed; }
    int GetLayerType() const { return m_layerType; }
    bool IsClipper() const { return m_layerType == maskType; }
    bool IsFolder() const { return m_layerType == folderType; }
    bool IsGuide() const { return m_layerType == guideType; }
    bool IsContainer() const { return IsClipper() || IsFolder() || IsGuide(); }
    bool IsTweenLayer() const { return m_animationType == 1; }
    bool IsPoseLayer() const { return m_animationType == 2; }
    int GetAnimationType() const { return m_animationType; }
    bool IsScreenLayer() const { return false; }
    bool IsCurrent() const { return m_current; }
    bool IsHidden() const { return m_hidden; }
    bool IsLayerLocked() const { return m_locked; }
    CPicLayer* GetParentLayer() const { return m_parentLayer; }
    CPicLayer* GetGuide() const;
    CPicLayer* GetParentFolder() const;
    CPicLayer* ClippedBy() const;
    bool IsAttachedToGuide() const { return GetGuide() != nullptr; }
    bool IsAttachedToMask() const { return ClippedBy() != nullptr; }
    bool IsMotionGuide() const;
    bool IsFolderOpen() const;
    bool InOpenFolder() const;
    bool IsAncestor(const CPicLayer* layer) const;
    bool IsDescendent(const CPicLayer* layer) const;
    int CountParents() const;
    int GetLayerUIType() const;
    uint32_t GetLayerColor() const { return m_layerColor; }
    int OutlineViewMode() const { return m_outlineView & 0xFF; }
    int GetHeightMultiplier() const;
    int GetRawHeightMultiplier() const { return m_heightMultiplier; }
    int GetHeight() const;
    const std::vector<int32_t>& GetPoseList() const { return m_poseList; }
    void SetPoseList(std::vector<int32_t> list) { m_poseList = std::move(list); }

    // State changes, each recorded for undo.
    void SetName(const CString& text, bool autoNamed);
    void SetLayerColor(uint32_t color);
    void SetHeight(int height);
    // The row height the timeline chose for the layer, remembered with the
    // page but kept out of the undo history and the modified flag (showing a
    // page is no edit).
    void SetViewHeight(int height) { m_height = height; }
    void SetHeightMultiplier(int multiplier);
    void SetOutlineViewMode(bool on);
    void SetHidden(bool hide, bool record);
    void SetLocked(bool lock, bool record);
    void SetCurrent();
    void SetActive();
    void SetFolderOpen(bool open);
    void OnStateChange();
    void SaveUndo();
    // Forgets that the layer has recorded itself in this transaction: the
    // next SaveUndo records a fresh item.
    void ClearUndoSaved() { m_undoSaved = false; }

    // Kinds and parents.
    void SetClipLayer(bool on);
    void SetClipper(bool on, bool maskBelow);
    bool SetGuide(bool on);
    void AttachGuide(CPicLayer* guide);
    void AttachMask(CPicLayer* mask);
    void Detach();
    void DetachGuide();
    void DetachMask();
    void DetachChildren();
    void ClearAttachedGuides();
    void ClearAttachedMasks();
    void SetNormal();
    void SetFolder();
    // Changes the user-facing type (the layer-properties dialog and scripts);
    // with `ask`, turning a layer with content into a folder asks first.
    void SetLayerUIType(int type, bool ask);
    void MotionObjectRemovedNotify(CPicFrame* frame);
    void SetParentFolder(CPicLayer* folder);
    bool CanHaveParent(const CPicLayer* candidate) const;
    CPicLayer* FindOpenAncestor();
    // Whether the layer can take motion-tween spans beside its keyframes
    // (`frame` is passed over).
    bool CanBecomTweenLayer(const CPicFrame* frame) const;
    void SetToTweenLayer();
    void SetAnimationType(int type);
    // Appends one new empty keyframe.
    CPicFrame* Create();

    // The binary record (after the node's record).
    void Serialize(CArchive& ar) override;
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    // A keyframe without frames was read into the layer: such keyframes are
    // removed once the layer has been read.
    void SetRepairSpans() { m_repairSpans = true; }
    // Removes the keyframes without frames (last first) when marked; `ar`,
    // during a binary read, forgets them.
    void RepairSpans(CArchive* ar = nullptr);
    // Whether `candidate` is a layer that a layer record named as its parent
    // before the layer's own place in the page came (and has none yet):
    // the page may then take it. Compares the address before anything else.
    static bool TakeParentReference(const CPicObj* candidate);
    // After a page was read: drops every parent link that is not a
    // container above the layer enclosing the rows between them (a link to
    // itself, a cycle, a layer elsewhere); such layers stay at top level.
    static void CheckParentsAfterRead(CPicPage* page);
    static void ForgetParentReference(const CPicObj* layer);

    // The layer element of the document folder with all keyframes, or with
    // the keyframes of a frame selection; false when a keyframe failed.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    bool WriteXKSLayer(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int argument);
    bool WriteXKSForFrameSelection(wadr::IXKSHandler* handler, wadr::CXKSFile* file,
        const CFrameSelection* selection);
    bool WriteXKSHelper(wadr::IXKSHandler* handler, wadr::CXKSFile* file, const CFrameSelection* selection,
        int argument);
    // The layer element's values, in the writer's order.
    bool ReadXKS(const char* name, const wadr::CKSColor& color, int parentIndex, bool autoNamed,
        int layerType, int animationType, bool visible, bool locked, bool outline, bool current,
        double heightMultiplier, double height, bool open, const char* poseText, bool current2, bool outline2);
    // At the element's end: the parent by index, then the span repair.
    bool ReadXKS2();
    int GetPendingParentIndex() const { return m_pendingParentIndex; }

    // Frames.
    int GetNumFrames();
    void UpdateFrames();
    void InvalFrames();
    CPicFrame* FindFrame(int frame, int* offset = nullptr);
    // On a mask layer: the object that masks at `frame` (FindMaskingObject
    // on the keyframe there) with its matrix from the layer's space in `m`;
    // null on other layers and where nothing masks.
    CPicObj* FindMaskObject(int frame, MATRIX& m);
    // The first object below `object` (itself included) with something to
    // mask with at `frame`: a shape with edges, a bitmap, a video or a
    // text, looked for through groups, keyframes (the one at the frame of
    // a layer) and the pages of symbol instances. `m` accumulates the
    // matrices of the instances passed through. Null when there is none.
    static CPicObj* FindMaskingObject(CPicObj* object, int frame, MATRIX& m);
    void InsertFrames(int at, int count);
    void InsertFrameAt(CPicFrame* frame, int at);
    bool SeparateFrame(int at, bool makeKey, bool splitEase);
    void RemoveFrames(int at, int count);
    void DeleteFrames(int at, int count, bool removeIfBlank);
    void FrameChanged();
    void GuideChanged(int first, int last);
    const std::vector<frameCache>& GetFrameCache() const { return m_frameCache; }

    // Whether the layer's colour shows on the live stage: its outline view
    // is on, or a display object draws outlines (flag 0x8 or 0x4000) or a
    // range of frames with onion skins as outlines.
    bool StageShowsLayerColor() const;
    // The layer's answers to the live stage (PicLayerStage.cpp): its kind
    // (1), outline view, colour without alpha, lock, and a mask layer caching
    // as bitmap.
    int stageType() const { return 1; }
    bool stageOutlineMode() const { return m_outlineView != 0; }
    uint32_t stageOutlineColor() const { return m_layerColor & 0xFFFFFF; }
    bool stageLocked() const { return m_locked; }
    bool stageCacheAsBitmap() const { return IsClipper(); }
    // Whether the layer shows: for export, guides and masks never and hidden
    // layers per the publish profile's "Invisible Layer" (default shown);
    // otherwise an unhidden layer of a page, except a locked mask over
    // locked layers only (it masks instead of being drawn; a mask over no
    // layer is drawn).
    bool stageIsVisible(bool forExport);
    // The keyframe covering `frame`; null for folders, while a document is
    // read or files are imported into one (CDocumentModel::s_isImporting),
    // and where none.
    CPicFrame* stageFrameForFrameNumber(int frame);
    // The mask layer that masks this layer on the stage: only when both are
    // locked and the mask shown (unless `force`), and, for a frame of 0 or
    // more, only when the mask's keyframe there has children or a drawing.
    CPicLayer* stageMaskLayer(bool force, int frame);

    // Drawing into the live stage (through the object's `stageDraw`): one
    // layer display object per parent display object, kept with every
    // object's, holding a frame sprite per frame of the context's range (the
    // current frame alone for a locked layer), onion-skin frames faded; a
    // mask over the layer drawn into its mask sprite. The frames drawn, the
    // onion mode and the view are recorded on the display object.
    StageDisplayObject* stageDrawImpl(DrawContext* ctx, bool withChildren) override;
    // The layer drawn in a symbol's timeline shown inside an instance: a
    // mask only into a mask, a layer hidden for export cleared, a masked
    // layer masked whenever the drawing is not for editing (or both layers
    // are locked), any other the ordinary way.
    void stageDrawSymbol(DrawContext* ctx) override;
    // Draws every display object again from what was recorded on it
    // (`force`: as dirty).
    void stageRedraw(bool force);
    void DrawFrame(DrawContext* ctx, CPicFrame* keyframe, long current);
    // The display object under the parent goes (false when there is none).
    bool ClearStage(int64_t parentId, IStagePlayer* player) override;
    // Every display object leaves the stage (its frames cleared first).
    void RemoveFromStage();
    // A shown layer's display object under the context's parent becomes the
    // active one, and the keyframes of the frames it shows (the current one
    // alone within a range) mark theirs.
    void stageSetActiveObjects(DrawContext* ctx) override;
    // The tab labels of the keyframes whose spans meet frames first..last;
    // without a range, those of the frames each of the layer's display
    // objects shows (the current one alone for a locked layer).
    void stageUpdateTabOrderMode(int first, int last, std::vector<CPicObj*>& seen);
    void stageUpdateTabOrderMode(std::vector<CPicObj*>& seen) override;

    // Every motion tween span drops its motion path shape, which is drawn
    // in the layer colour.
    void ClearMotionPathShapes();

private:
    friend class CPicLayerUndoItem;

    // The layer's document's live-stage manager, or null.
    IStagePlayerManager* StageManager() const;
    void TellStage(int which);
    // A layer that became or stopped being the current one draws again on
    // the stage when it holds a motion span (whose path shows on the
    // current layer).
    void TellStageCurrentChanged();
    void LoadRecord(CArchive& ar);
    void StoreRecord(CArchive& ar);
    void ApplyToDescendants(int which, bool value, bool record);
    bool SetStateValue(int which, bool value, bool record);
    void InvalidateBetweenAll();
    void InvalFramesOfAncestors();
    // Takes `by` frames from `frame`, starting at frame `at` (a motion
    // tween span keeps its motion in step).
    void ShortenFrame(CPicFrame* frame, int by, int at);
    CPicFrame* NewBlankFrame(int duration);

    CString m_name;
    bool m_current = false;
    bool m_hidden = false;
    bool m_locked = false;
    bool m_open = true;
    bool m_autoNamed = false;
    uint32_t m_layerColor = kDefaultColor;
    int32_t m_outlineView = 0;
    int32_t m_height = -1;
    int32_t m_heightMultiplier = 1;
    int32_t m_lastFrameAsked = -2;
    CPicFrame* m_lastFrameFound = nullptr;
    int32_t m_lastFrameOffset = 0;
    std::vector<frameCache> m_frameCache;
    int32_t m_layerType = normalType;
    CPicLayer* m_parentLayer = nullptr;
    int32_t m_numFrames = 0;
    std::vector<int32_t> m_poseList;
    bool m_undoSaved = false;
    int32_t m_pendingParentIndex = -1;
    bool m_repairSpans = false;
    int32_t m_animationType = 0;
    void stageDrawImpl2(DrawContext* ctx, StageDisplayObject* display);
    // The frames `display` shows: those it was last drawn with, the current
    // one alone for a locked layer.
    std::pair<int, int> DrawnRange(const StageDisplayObject* display) const;
    // Whether `mask`, this layer's mask, masks it in the drawing `ctx` at
    // `frame`.
    bool MaskActsOnStage(CPicLayer* mask, const DrawContext& ctx, long frame) const;
    // The keyframes but `kept` clear what they drew into a symbol's contents
    // under `parentId`.
    void ClearKeyframeSymbolStages(int64_t parentId, IStagePlayer* player, const CPicObj* kept);
    // The parent named by the binary record, until the page has checked it.
    CPicLayer* m_readParent = nullptr;
};

// The undo record of a layer's attributes (not its frames, its current flag
// or its pose list).
// The fading of an onion-skin frame: its place p in the range of n frames
// gives the level 64 + round(130 p / n); outlines fade their colour toward
// white by that level, fills take half of it as their alpha multiplier.
void GetOnionColorTransform(const DrawContext& ctx, bool outline, ColorTransform& t);

class CPicLayerUndoItem : public CUndoItem
{
public:
    explicit CPicLayerUndoItem(CPicLayer* layer);
    void Apply() override;

private:
    CPicLayer* m_layer;
    CString m_name;
    uint32_t m_layerColor;
    int32_t m_height;
    int32_t m_heightMultiplier;
    int32_t m_layerType;
    CPicLayer* m_parentLayer;
    bool m_open;
    uint8_t m_outlineView;
    bool m_locked;
    bool m_hidden;
    bool m_autoNamed;
    int32_t m_animationType;
};
