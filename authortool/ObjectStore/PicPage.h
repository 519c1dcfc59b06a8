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

class CPicFrame;
class ConnectionAcceptor;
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

    // Whether hidden layers are drawn, exported and hit (the document's
    // publish setting; on without a document).
    bool ExportsHiddenLayers() const;

    // The scene or symbol that owns this page; not owned.
    CDocumentPage* GetOwner() const { return m_owner; }
    void SetOwner(CDocumentPage* owner) { m_owner = owner; }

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
