// CPicPage: the root of one timeline (a scene's or a symbol's content). Its
// children are the layers, bottom row first: the first child is the bottom
// row, the last child the top row (timeline index 0). The page caches the
// frame count of its longest layer and keeps the playhead.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicObj.h"

class CDraw;
class CPicFrame;
class TVectorOfPicObj;
class XKSClipboardFrameData;
class XKSClipboardLayerData;
class XKSCopyPasteLayerData;
class CPicLayer;
class CDocumentModel;
class CSketchDoc;
class ITextBehavior;
class ConnectionAcceptor;
struct SHAPE_LINE;
class ConnectionInitiator;

class CPicPage : public CPicObj
{
    DECLARE_SERIAL(CPicPage)
public:
    CPicPage();
    // Leaves the live stage first, then tells the owner that its content is
    // gone.
    ~CPicPage() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicPage* GetCPicPagePtr() override { return this; }
    using IAcceptVisitor::GetCPicPagePtr;
    bool IsPicPage() const override { return true; }

    void Invalidate(int kind) override;
    void CalcUpdateSelf() override;
    void ChildAdded(CPicObj* child) override;
    void ChildRemoved(CPicObj* child) override;
    bool GetObjectsInTree(CObArray* objects) override;
    bool HitTest(CPicHitTest* probe) override;
    void Snap(SnapRecord* record) override;
    void Draw(CDraw* draw) override;
    void DrawMovie(IMovieBuilder* builder) override;
    // The page drawn on the live stage as the contents of an instance of
    // its symbol: its display object as any object's, its layers from the
    // bottom up each drawn as a symbol's layer (PicLayerStage.cpp).
    void stageDrawSymbol(DrawContext* ctx) override;

    // Whether hidden layers are drawn, exported and hit (the document's
    // publish setting; on without a document).
    bool ExportsHiddenLayers() const;

    // The scene or symbol that owns this page; not owned.
    CDocumentPage* GetOwner() const { return m_owner; }
    // Takes the owner, then builds the scale-9 guides from its grid.
    void SetOwner(CDocumentPage* owner);

    // The frame count of the longest layer (allLayers) or of the longest
    // layer that is not a guide; 1 without layers.
    int GetNumFrames(bool allLayers = true);
    void InvalNumFrames();

    // The playhead, kept inside the timeline.
    int GetCurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(int frame);

    // The first current layer from the top, or null.
    CPicLayer* GetCurrentLayer() const;
    // The i-th layer from the top (screen layers are not counted), or null.
    CPicLayer* GetLayerFromIndex(int index) const;
    int GetNumLayers() const;

    // The 1-based first frame of the first keyframe (layers from the top,
    // keyframes in time order) whose name label equals `label` ignoring
    // case; -1 and a null keyframe when there is none.
    int FrameFromLabel(const char16_t* label, CPicFrame** keyframe);
    // True when no visible layer that is not a guide shows anything at the
    // frame.
    bool IsEmptyFrame(int frame);

    // The frames and layers selected in this page's timeline.
    CFrameSelectionList& GetFrameSelection() { return m_frameSelection; }

    int& NextLayerID() { return m_nextLayerID; }
    int& NextFolderID() { return m_nextFolderID; }

    // Connection ends met while the page is read or copied: the acceptor
    // that carries an identifier and a flags byte (0 just read or copied, 2
    // the source of a copy).
    struct UIDInfo
    {
        ConnectionAcceptor* acceptor;
        unsigned char flags;
    };
    // By identifier; several ends may share one.
    using UIDMap = std::multimap<std::string, UIDInfo>;

    // The page being read, which collects the connection ends; null
    // otherwise. Whoever sets it restores the previous value afterwards.
    static CPicPage* s_currentlySerializingPicPage;
    // Records the acceptor under its current identifier (nothing for null).
    void AddUIDForConnectionAcceptor(ConnectionAcceptor* acceptor, unsigned char flags);
    // The recorded ends, null before the first.
    const UIDMap* GetUIDMap() const { return m_uidMap.get(); }
    // Forgets every recorded end.
    void ClearUIDMap() { m_uidMap.reset(); }
    // A link read or copied that waits for its target: the initiator, its
    // own identifier, the link's index (kind) and the target's identifier.
    // Nothing for a null initiator.
    void AddPicObjXn(ConnectionInitiator* initiator, const char* ownId, int index, const char* targetId,
        unsigned char flags);
    int CountPendingXns() const { return static_cast<int>(m_pendingXns.size()); }
    // Joins the links waiting by identifier; with newIds every end read or
    // copied (flags 0) takes a fresh identifier afterwards. Then frees the
    // bookkeeping.
    void ResolvePicObjXns(bool newIds);
    void CleanupSerializeXnInfo();
    // An end being destroyed leaves the bookkeeping.
    void ForgetConnectionEnd(const ConnectionAcceptor* end);
    // While set, ResolvePicObjXns keeps the bookkeeping for a later call.
    bool m_suppressXnResolve = false;

    // The binary record (after the node's record, which holds the layers).
    void Serialize(CArchive& ar) override;
    // Repairs the layer relations of the oldest records.
    void FixF3GuideMaskLayers();
    // The layers of the timeline element (property 20), top row first;
    // false when a layer failed or a writer call failed fatally.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    bool WriteXKSLayers(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index);
    // The timeline element's values: the current frame and the guides XML.
    bool ReadXKS(unsigned currentFrame, const char* guidesXml);
    // At the timeline element's end: the next layer and folder numbers,
    // and a current layer.
    bool ReadXKS2();
    void FixNextLayerID();
    void FixNextFolderID();

    // Ruler guides.
    VectorOfCGuideLine& GetGuides() { return m_guides; }

private:
    struct PicObjXnInfo
    {
        std::string ownId;
        std::string targetId;
        ConnectionInitiator* initiator;
        int32_t index;
        unsigned char flags;
    };
    void LoadRecord(CArchive& ar);
    void StoreRecord(CArchive& ar);
    // Joins a pending link whose target and own ends are both copies.
    void ResolveXnWithFlags(const PicObjXnInfo& pending, UIDMap::iterator entry);
    void CountFrames();

    int32_t m_numFrames = 1;
    int32_t m_numFramesNoGuides = 1;
    int32_t m_nextLayerID = 1;
    int32_t m_nextFolderID = 1;
    CDocumentPage* m_owner = nullptr;
    int32_t m_currentFrame = 0;
    CFrameSelectionList m_frameSelection;
    std::unique_ptr<UIDMap> m_uidMap;
    std::vector<PicObjXnInfo> m_pendingXns;  // newest last
    VectorOfCGuideLine m_guides;

public:
    // ----- Ruler guides and scale-9 guides (PicPageGuides.cpp). Locations
    // are twips.

    // Appends a copy of the guide, marked dirty; the page is marked changed.
    void AddGuide(CGuideLine& guide);
    // Removes the guide at that address (one FindGuide answered); any other
    // address changes nothing.
    void DeleteGuide(CGuideLine* guide);
    void ClearGuides();
    // The guide nearest to the point across its axis, closer than
    // `tolerance`; the first of equal distances; null when none.
    CGuideLine* FindGuide(SPOINT point, int tolerance);
    CGuideLine* FindGuide(SPOINT point, bool vertical, int tolerance);
    void DrawGuides(CDraw* draw, SHAPE_LINE* line);

    // The scale-9 guides: none, or four in the order left (vertical), top
    // (horizontal), right (vertical), bottom (horizontal).
    const VectorOfCGuideLine& GetScale9Guides() const { return m_scale9Guides; }
    VectorOfCGuideLine& GetScale9Guides() { return m_scale9Guides; }
    // Rebuilds the four guides from the owner's grid, or from the content at
    // frame 0 inset by a quarter on each side, or around the origin; none
    // unless the owner has scale-9 on.
    void InitScale9Guides();
    // Marks the cached effect bitmap of every object with graphic effects,
    // on every keyframe of every layer but guides, to be made again.
    void DirtyAllEffectBitmaps();
    // The four guides of the rectangle, whatever the owner's setting.
    void SetScale9Rect(const SRECT& rect);
    // The rectangle the guides mark, normalised, when the owner has scale-9
    // on and the four guides exist; else an empty rectangle and false.
    bool GetScale9Rect(SRECT& rect);
    // The rectangle SWF export used (once it stored one), else the guides';
    // empty and false unless the owner has scale-9 on.
    bool GetClampedScale9Rect(SRECT& rect);
    void SetClampedScale9Rect(const SRECT& rect) { m_clampedScale9Rect = rect; }
    // The grid kept at least one twip inside the bounds of the shape drawn.
    static SRECT ClampScale9Rect(const SRECT& grid, const SRECT& bounds);
    void ClearScale9Guides();
    CGuideLine* FindScale9Guide(SPOINT point, int tolerance);
    // Whether a scale-9 guide has the guide's orientation and location.
    bool IsScale9Guide(const CGuideLine* guide) const;
    // Draws the scale-9 guides without an owner or when it has scale-9 on.
    void DrawScale9Guides(CDraw* draw, SHAPE_LINE* line);

    // ----- Frame and keyframe editing across the layers of a frame
    // selection (PicPageEditFrames.cpp). Each runs as one transaction on
    // the owning document page; an exception rolls it back. A count of 0
    // frames counts as 1.

    // Lengthens the selected layers (or, for an item without layer, every
    // layer long enough) by frames; answers the last frame inserted, or
    // `frame`. An item with the extend mark grows by one frame (and
    // `*selectionChanged` becomes true).
    int InsertFrames(CFrameSelectionList* list, int frame, bool extendSelection, bool* selectionChanged);
    // Converts the selected frames to keyframes (insert false) or inserts
    // one keyframe (insert true), showing the content shown there (blank
    // false) or empty; copies of connected objects are connected again.
    // Answers the frame the operation ended on.
    int InsertKeyFrames(CFrameSelectionList* list, int frame, bool insert, bool blank);
    // One item of InsertKeyFrames (an inner transaction).
    int MakeNewKeyFrame(CFrameSelection* selection, int frame, bool insert, bool blank);
    // Removes (later frames move up) or clears the selected frames of every
    // layer that is no folder; an item without layer takes one frame at
    // `frame` on every layer. Answers the frame used for the last item.
    int DeleteAllSelectedFrames(CFrameSelectionList* list, int frame, bool remove);
    int RemoveFrames(CFrameSelectionList* list, int frame) { return DeleteAllSelectedFrames(list, frame, true); }
    int ClearFrames(CFrameSelectionList* list, int frame) { return DeleteAllSelectedFrames(list, frame, false); }
    // Removes the keyframes that start in the selection, their frames going
    // to the keyframe before (to the one after for a layer's first).
    void ClearKeyFrames(CFrameSelectionList* list);
    // Reverses the order of the selected keyframes (with tweens, the spans
    // between them too).
    void ReverseFrames(CFrameSelectionList* list);
    // Connects the copies of connected objects made for new keyframes to
    // each other, keyframe by keyframe, and gives them new identifiers.
    void ResolvePicObjXnsForNewKeyFrames();

    // ----- Layer editing (PicPageEditLayers.cpp).

    // The eight layer colours, in the order new layers take them.
    static const uint32_t gLayerColor[8];
    // The colour of the next new layer or folder: entry
    // (next layer number + next folder number - 1) mod 8.
    uint32_t NextLayerColor() const;
    // A new automatically named layer as the bottom row, with one keyframe
    // as long as the page.
    CPicLayer* AddLayer(bool isSymbol, bool makeCurrent);
    // A new folder as the bottom row, current.
    CPicLayer* AddFolder();
    // The next layer number, then advances it.
    int GetNextLayerID() { return m_nextLayerID++; }
    // A new layer or folder next to `ref`, named (or automatically named
    // when `name` is empty) and current, as one undoable edit.
    CPicLayer* AddNewLayer(CPicLayer* ref, bool above, bool folder, const CString& name);
    // A guide layer above `layer`, guiding it; null when `layer` cannot
    // take one.
    CPicLayer* AddMotionGuide(CPicLayer* layer);
    // Moves `layer` (with its rows when it holds any) next to `ref` and
    // gives it a parent; answers the last row moved.
    CPicLayer* MoveLayer(CPicLayer* layer, CPicLayer* ref, bool below, bool keepParent, CPicLayer* parent);
    // Lets a row leave its guide or mask group, or joins it to the group
    // above, so that groups stay contiguous.
    void RemoveLayerFromGroup(CPicLayer* layer);
    // Opens or closes the folder (or the folder holding the row), with
    // `all` every folder inside it (every folder without a layer).
    void ExpandLayer(CPicLayer* layer, bool open, bool all);
    // Deletes the selected whole layers and the current layer; the last
    // layer of the page gives way to a fresh "Layer 1".
    bool DeleteLayers(CFrameSelectionList* selection);
    // Locks the mask of `layer` and the layers it masks, the mask's
    // drawing objects merged; false without a mask.
    bool ShowLayerMasking(CPicLayer* layer);

    // ----- Tweens on a page (PicPageEditTweens.cpp).

    // Makes shape tweens of the selected keyframes that can take one.
    bool CreateShapeTween(CFrameSelectionList* list);
    // Makes classic tweens of the selected keyframes; content that is not
    // one instance, text or tweenable script object becomes a graphic
    // symbol first.
    bool CreateMotionTween(CFrameSelectionList* list);
    // Makes the selected keyframes static, with sync and snap set.
    bool RemoveTween(CFrameSelectionList* list);
    // Takes the motion of the selected motion tween spans.
    bool RemoveMotionObject(CFrameSelectionList* list);
    // The names a classic tween gives the graphic symbols it makes.
    static CString TweenSymbolName(CDocumentModel* doc);
    // Makes (or applies the described) motion tweens on the selected
    // keyframes, from the last keyframe of each layer's range back, and
    // tells the user what could not be tweened; answers whether the last
    // keyframe handled got a motion. `newSpan` receives the span a single
    // keyframe grew to.
    bool CreateNewMotionObject(CFrameSelectionList* list, const char16_t* name, int& frames,
        CFrameSelection& newSpan, ITextBehavior* activeText);
    // `keepPosition`: a span that is a motion tween already keeps its target
    // where it stands at the playhead.
    bool ApplyMotionObject(CFrameSelectionList* list, const char16_t* motionXml, int& frames,
        CFrameSelection& newSpan, ITextBehavior* activeText, bool keepPosition = false);

    // ----- The frame and layer clipboards (PicPageClipboard.cpp). The
    // program keeps one of each; documents travel through the clipboard
    // document services (PageClipboard.h).

    // Copies the selected rectangle of frames to the frame clipboard;
    // `viewRect` is the visible stage, remembered when this is a scene.
    void CopyFrames(CFrameSelectionList* list, SRECT* viewRect);
    // Copies, then clears the frames (one transaction); answers the frame
    // the clearing ended on.
    int CutFrames(CFrameSelectionList* list, int frame, SRECT* viewRect);
    // Pastes the frame clipboard onto the selected rectangle (one
    // transaction): a target of several frames or layers is cleared first;
    // frames copied in a scene and pasted into a symbol move by minus half
    // the stage rectangle of the copy.
    int PasteFrames(CFrameSelectionList* list, int frame, SRECT* viewRect);
    static bool CanPasteFrames();
    static void ClearClipboardData();
    static XKSClipboardFrameData& FrameClipboardData();
    static std::vector<XKSClipboardLayerData>& FrameClipboardLayerData();
    // Writes the frames of the data's selection into the data, with a record
    // per layer; `target` (a drop of the frames) decides which links leave
    // the copy. Answers whether the document was written.
    bool DoCopyFrames(XKSClipboardFrameData& data, std::vector<XKSClipboardLayerData>& layerData,
        const CFrameSelection* target);
    // Places the copied frames over the target, one copied layer per row
    // from the target's first row down (new layers past the last row), the
    // keyframes after the target moving by the difference in length. A
    // paste that cannot be made (layer counts differ, the document cannot
    // be read, the paste context refuses) empties the data.
    void DoPasteFrames(XKSClipboardFrameData& data, std::vector<XKSClipboardLayerData>& layerData,
        CFrameSelection target, MATRIX* offset);

    // Copies the selected layers (a folder with its rows) to the layer
    // clipboard, or into `document` and `parentIndexes` for a duplicate.
    bool CopyLayers(CFrameSelectionList* list, bool toLayerClipboard, const char*& document,
        unsigned long& length, std::vector<int>& parentIndexes);
    // Pastes the layer clipboard (or the given document, as a duplicate with
    // unique names) above `target`, or inside it when it is a folder and
    // the layers come from the clipboard; `pasted` receives the layers.
    bool PasteLayers(TVectorOfPicObj& pasted, CPicLayer* target, bool fromLayerClipboard, const char* document,
        unsigned long* length, std::vector<int>* parentIndexes);
    static XKSCopyPasteLayerData& LayerClipboardData();
    static bool LayersExistOnLayerClipboard();
    // Layers copied with a folder, guide layer or mask are not pasted into
    // a guide or mask group.
    static bool CanPasteLayers(CFrameSelectionList* list);
    bool CanDuplicateLayers(CFrameSelectionList* list);
    // "name copy", or "name copy n" with n past every copy of the name on
    // this page; a name that is itself a copy counts from its base.
    void GenerateUniqueLayerName(const char16_t* name, CString& out);

    // Page-wide motion tweens (PicPageMotionRate.cpp): every motion tween
    // span of every motion tween layer takes a new document frame rate
    // (16.16), or recalculates its frames when it has 3D properties and
    // `recalc3D` is set, or has none and `recalc2D` is set.
    void NotifyMotionObjectsOfNewFrameRate(int oldRate, int newRate);
    void ForceRecalcOnAllMotionObjects(bool recalc3D, bool recalc2D);
    // Whether a motion tween span of the page has 3D properties; turning
    // them all into 2D ones (layers from the top; each span's frames
    // recalculated, its target and keyframe queued for the live stage when
    // the page has a document). True when anything was converted.
    bool Contains3DMotionObjects();
    bool ConvertAll3DMotionObjectsTo2D();

private:
    bool OwnerHasScale9() const;
    bool Create_Apply_MotionObjectHelper(CFrameSelectionList* list, bool create, const char16_t* text, int& frames,
        CFrameSelection& newSpan, ITextBehavior* activeText, bool keepPosition = false);

    VectorOfCGuideLine m_scale9Guides;
    SRECT m_clampedScale9Rect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

// The layers masked by one mask, from the top row down.
class CMaskedLayerIter
{
public:
    CMaskedLayerIter(CPicPage* page, CPicLayer* mask);
    CPicLayer* Next();

private:
    CPicObj* m_row;
    CPicLayer* m_mask;
};

// The layers guided by one guide, from the top row down.
class CGuidedLayerIter
{
public:
    CGuidedLayerIter(CPicPage* page, CPicLayer* guide);
    CPicLayer* Next();

private:
    CPicObj* m_row;
    CPicLayer* m_guide;
};
