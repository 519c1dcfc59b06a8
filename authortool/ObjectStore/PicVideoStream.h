// CPicVideoStream: an embedded video item placed on a frame. It shows the
// item's frame for the current timeline frame in its frame rectangle through
// its own matrix, and draws a box with its diagonals while no frame picture
// is at hand. The instance holds one use of its item; every live instance is
// listed in s_VideoStreamObjects, which video items walk to count, replace
// and delete their instances.
//
// CPicVideo is the linked-video instance of old documents: read and dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/Connection.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicObjVector.h"

#include "VideoPlayers/VideoPlayers.h"

class CMediaVideoStream;
class IStagePlayer;
class SharedQXBitmap;
class StageDisplayObject;
struct DrawContext;
struct SBitmap;

class CPicVideoStream : public CPicObj, public ConnectionAcceptor
{
    DECLARE_SERIAL(CPicVideoStream)
public:
    CPicVideoStream();
    ~CPicVideoStream() override;
    CPicVideoStream(const CPicVideoStream&) = delete;
    CPicVideoStream& operator=(const CPicVideoStream&) = delete;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicVideoStream* GetCPicVideoStreamPtr() override { return this; }
    using IAcceptVisitor::GetCPicVideoStreamPtr;
    bool IsPicVideoStream() const override { return true; }

    // ----- The item ------------------------------------------------------------
    // Saves undo and moves the use from the old item to the new one; the
    // frame rectangle follows the new item's size.
    void SetVideoStream(CMediaVideoStream* item);
    CMediaVideoStream* MediaVideoStream() const { return m_item; }
    // Sets the frame state up again when the item's content changed (or
    // always with `force`): the frame rectangle becomes the item's size.
    void PostInit(bool force);
    const SRECT& FrameRect() const { return m_frame; }
    void SetFrameRect(const SRECT& frame) { m_frame = frame; }
    SBitmap* GetBitmap() const { return m_bitmap.get(); }
    void SetBitmap(SBitmap* bitmap);
    CVideoPlayers::BasePlayer* GetPlayer() const { return m_player.get(); }
    void SetPlayer(CVideoPlayers::BasePlayer* player);
    // The video frame the instance shows at a frame of its timeline.
    int VideoFrameAt(int frame);

    // ----- Name --------------------------------------------------------------------
    void SetInstanceName(const char16_t* name);
    const CString& InstanceName() const { return m_name; }
    bool CanHaveInstanceName() override { return true; }
    void GetPIInstanceName(CString& name) override { name = m_name; }
    // Records undo and stores the name.
    void SetPIInstanceName(const CString& name) override { SetInstanceName(name.Str().c_str()); }

    // ----- Records --------------------------------------------------------------
    void Serialize(CArchive& ar) override;
    bool AllowSerialize(CArchive& ar) override;
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    // The element's values (after the reader found the item by its library
    // path; null when that is no video item).
    bool ReadXKS(CMediaVideoStream* item, const char* name, bool objectFlagBit1, bool selected, bool objectFlagBit2,
                 bool cacheAsBitmap, bool bind, int left, int top, int right, int bottom);
    bool SwapMedia(CDocumentModel* doc, bool flag) override;

    // ----- Bounds, hits and drawing ---------------------------------------------
    void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true) override;
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override;
    bool HasFilterInside() override { return false; }
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* corners) override;
    void ClearHiddenLayerBitMap() override {}
    bool HasHiddenLayer() override { return false; }
    void GetRawBounds(CPicBounds* bounds) override;
    void Draw(CDraw* draw) override;
    void DrawMovie(IMovieBuilder* builder) override;
    void Transform(MATRIX* matrix, bool a = false, bool b = false, bool c = false) override;
    void PreTransform(MATRIX* matrix) override;
    void GetCenter(SPOINT* point) override;
    int NextChange(int frame) override { return frame + 1; }
    bool HitTest(CPicHitTest* probe) override;
    void CalcUpdateSelf() override;
    int PathCompare(PATH* path, int frame, bool flag) override;
    int GetMatrix(MATRIX* matrix) override;
    int SetMatrix(MATRIX* matrix) override;
    CLibraryItem* FindInLibrary() override;
    int GetPIID() override { return 9; }

    // ----- Live stage ------------------------------------------------------------
    // The live stage's kind of object for video, and the last frame it plays.
    int stageType() const { return 7; }
    bool stageHasEmptyPath() const override { return false; }
    int stageEndPosition() const;
    // Prepares the shared picture of `frame` (none for frame -1 as a 16-bit
    // value) and has the player build its video object; true.
    bool BuildEdges(IStagePlayer* player, int frame);
    using CPicObj::BuildEdges;
    // Prepares the frame picture for `frame` and hands its pixels to the
    // shared picture (made and locked here when there is none yet).
    void PrepareSharedBitmap(int frame);
    SharedQXBitmap* SharedBitmap() const { return m_shared; }
    // The instance's display in the live stage: an external shape in a
    // display leaf, selectable when the context sits in a parent display
    // and asks for none of the flags 0x16.
    StageDisplayObject* CreateDisplayObject(DrawContext* ctx) override;
    // Loaded and updated at a frame of its own (below); the object's
    // two-argument forms stay the base's.
    using CPicObj::LoadDisplayObject;
    using CPicObj::UpdateDisplayObject;
    // Gives the display the video frame it shows at the context's `frame`
    // (-1 without an item or in outline colours), its outline colour and
    // the frame rectangle, and the instance matrix as its transform.
    void LoadDisplayObject(StageDisplayObject* display, DrawContext* ctx, int frame);
    // The display object shows the video's selection, or none: its frame,
    // and its centre of rotation unless a transform tool draws its own.
    bool PrepareSelectionFeedback(StageDisplayObject* display) override;
    // The display takes the instance matrix and shows the selection.
    void MoveDisplay(StageDisplayObject* display);
    void UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx, int frame)
    {
        LoadDisplayObject(display, ctx, frame);
    }
    // Every display of the instance takes the frame rectangle (empty
    // without an item) as its bounds, and the instance matrix.
    bool UpdateSelf(IStagePlayer* player) override;
    // Drawn on the live stage: one display per parent, showing the frame of
    // the clip at the context's frame; the displays forgotten as the stage
    // lets them go.
    StageDisplayObject* stageDrawImpl(DrawContext* ctx, bool withChildren) override;
    bool ClearStage(int64_t parentId, IStagePlayer* player) override;
    void ReleaseStagePlayerDisplayObjs(IStagePlayer* player) override;
    const std::vector<StageDisplayObject*>& DisplayObjects() const { return m_displays; }
    // Whether the last change of item was queued for the live stage.
    bool QueuedForLiveStage() const { return m_queued != 0; }

    // Saves matrix, name and item once per undo transaction.
    void SaveUndo();
    using CPicObj::SaveUndo;

    MATRIX matrix;
    int32_t exportFrame = 0;
    bool drawingSuppressed = false;
    static TVectorOfPicObj s_VideoStreamObjects;
    // Schemas (1, 5), (2, 6), (3, 6), (4, 7); texts are UTF-16 from 4.
    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 4;
    // The frame rectangle of an instance without an item (160 x 120 px).
    static constexpr SRECT kDefaultFrame{0, 3200, 0, 2400};

private:
    friend class CPicVideoStreamUndoItem;
    // The keyframe that holds this instance, found depth first from the top
    // of its tree; null when none.
    CPicObj* HoldingKeyframe();
    // Gives back the shared picture (unlocked and dropped).
    void DropSharedBitmap();
    // After a transform: queued for the live stage, its displays moved.
    void QueueMovedOnStage();

    CString m_name;
    int32_t m_seenRevision = 0;
    unsigned m_undoId = 0;
    SRECT m_frame = kDefaultFrame;
    std::unique_ptr<SBitmap> m_bitmap;
    std::unique_ptr<CVideoPlayers::BasePlayer> m_player;
    CMediaVideoStream* m_item = nullptr;
    int32_t m_queued = 0;
    SharedQXBitmap* m_shared = nullptr;
    std::vector<StageDisplayObject*> m_displays;
};

// Restores an instance's matrix, name and item.
class CPicVideoStreamUndoItem : public CUndoItem
{
public:
    explicit CPicVideoStreamUndoItem(CPicVideoStream* object);
    void Apply() override;

private:
    CPicVideoStream* m_object;
    MATRIX m_matrix;
    CString m_name;
    CMediaVideoStream* m_item;
};

// The linked-video instance of old documents.
class CPicVideo : public CPicObj
{
    DECLARE_SERIAL(CPicVideo)
public:
    // Reads the base record, a schema byte, a matrix and a media number, all
    // dropped; writes nothing.
    void Serialize(CArchive& ar) override;
    bool IsDeprecatedObject() const override { return true; }
};
