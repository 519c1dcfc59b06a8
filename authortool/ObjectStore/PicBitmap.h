// CPicBitmap: a bitmap placed on a frame. It shows a bitmap item through its
// own matrix and holds one use of the item (none while the item lies in the
// library's trash). Every live instance is listed in s_BitmapObjects, which
// bitmap items walk to count, replace and delete their instances.
#pragma once

#include <cstdint>
#include <vector>

#include "ObjectStore/Connection.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicObjVector.h"

class CMediaBits;
class IStagePlayer;
class StageDisplayObject;
struct DrawContext;

class CPicBitmap : public CPicObj, public ConnectionAcceptor
{
    DECLARE_SERIAL(CPicBitmap)
public:
    // Bitmap fill kinds of the shapes a bitmap becomes.
    static constexpr uint8_t kFillRepeatSmoothed = 0x40;
    static constexpr uint8_t kFillClippedSmoothed = 0x41;
    static constexpr uint8_t kFillRepeat = 0x42;
    static constexpr uint8_t kFillClipped = 0x43;
    // The colour a hit on transparent black reports.
    static constexpr uint32_t kTransparentHitColour = 0x010101;

    CPicBitmap();
    // Gives back the item's use, leaves the live stage and the list.
    ~CPicBitmap() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicBitmap* GetCPicBitmapPtr() override { return this; }
    using IAcceptVisitor::GetCPicBitmapPtr;
    bool IsPicBitmap() const override { return true; }
    int GetPIID() override { return 1; }
    // The live stage's kind of the instance; a bitmap always has a path.
    int stageType() const { return 6; }
    bool stageHasEmptyPath() const override { return false; }

    void Serialize(CArchive& ar) override;
    void SetParent(CPicObj* parent) override;

    // The item (null when none or in the trash); SetBits saves undo, moves
    // the use from the old item to the new one.
    CMediaBits* GetBits() const;
    void SetBits(CMediaBits* item);
    // The item pointer as held, trash or not.
    CMediaBits* GetHeldBits() const { return m_bits; }

    void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true) override;
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override;
    bool HasFilterInside() override { return false; }
    void GetRawBounds(CPicBounds* bounds) override;
    // The item's bounds placed by the instance matrix, projected through
    // `matrix` when given.
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* corners) override;
    // The item's bitmap (its bounds as a path in outline view); nothing for
    // an item that is not loaded or lies in the trash.
    void Draw(CDraw* draw) override;
    // A placed bitmap class of the movie when the item is linked and the
    // movie is for scripts of version 3, else a shape of the item's bounds
    // filled with the clipped bitmap.
    void DrawMovie(IMovieBuilder* builder) override;
    void ClearHiddenLayerBitMap() override {}
    bool HasHiddenLayer() override { return false; }
    void Snap(SnapRecord* record) override;
    bool HitTest(CPicHitTest* probe) override;
    int PathCompare(PATH* path, int frame, bool flag) override;
    void Transform(MATRIX* matrix, bool a = false, bool b = false, bool c = false) override;
    void PreTransform(MATRIX* matrix) override;
    int BreakApart(int mode, ksadocmodel::IBreakApartManager* manager) override;
    void Clear() override;
    void CalcUpdateSelf() override;
    int GetMatrix(MATRIX* matrix) override;
    int SetMatrix(MATRIX* matrix) override;
    void Orphan() override;
    CLibraryItem* FindInLibrary() override;
    CPersistentData* GetPersistentData() const override { return m_persistentData; }
    void SetPersistentData(CPersistentData* data) override;
    bool ObjSupportsPersistentData() const override { return true; }
    bool CanHaveInstanceName() override { return false; }

    // The bitmap instance element: the item's library path, the flags and
    // connection identifier, the matrix, the transformation point and the
    // persistent data. Nothing for an instance without an item; any failure
    // ends the element with the answer false.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    bool WriteXKSInstance(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index);
    // The element's flags and identifier (after SetBits).
    bool ReadXKS(bool objectFlagBit1, bool selected, bool objectFlagBit2, bool, const char* uid);
    // In a paste, points the instance at the paste's copy of its item.
    bool SwapMedia(CDocumentModel* doc, bool flag) override;

    // ----- The live stage.
    // Builds the player's object of the instance: only its outline
    // rectangle for a negative mode, else the bitmap. False without a loaded
    // item outside the trash.
    bool BuildEdges(IStagePlayer* player, int mode, DrawContext* context);
    using CPicObj::BuildEdges;
    // A display leaf over a new external shape, kept in displayObjects;
    // selectable when the drawing carries a selection and none of the
    // context's flags 0x16 is set.
    StageDisplayObject* CreateDisplayObject(DrawContext* context) override;
    // Outline colour and the display's outline flag (or no colour change),
    // the item's bounds, then UpdateDisplayObject.
    void LoadDisplayObject(StageDisplayObject* display, DrawContext* context) override;
    // The display's transform becomes the instance matrix.
    using CPicObj::UpdateDisplayObject;
    void UpdateDisplayObject(StageDisplayObject* display);
    // The centre of rotation, when the instance has one.
    void DrawSelectionDecorators(StageDisplayObject* display, const SRECT& rect) override;
    // Every display object takes the item's bounds.
    bool UpdateSelf(IStagePlayer* player) override;
    // The item's pixels changed: every display object asks the stage to
    // build the bitmap (or its outline) again, at the item's bounds.
    void RebuildDisplays();
    // Drawn into the stage: the display object under the context's parent
    // (made once), placed at the context's index and loaded.
    StageDisplayObject* stageDrawImpl(DrawContext* ctx, bool withChildren) override;
    bool ClearStage(int64_t parentId, IStagePlayer* player) override;
    void ReleaseStagePlayerDisplayObjs(IStagePlayer* player) override;
    // The display objects of the instance, one per stage view; owned by the
    // live stage.
    std::vector<StageDisplayObject*> displayObjects;
    // The display flag of a display drawn in outlines.
    static constexpr uint32_t kDisplayOutlined = 0x80000000u;

    // Saves the matrix and the item once per undo transaction.
    void SaveUndo();
    using CPicObj::SaveUndo;

    // The item's bounds (twips) placed by the instance matrix.
    void GetPlacedBounds(SRECT* out) const;

    MATRIX matrix;
    static TVectorOfPicObj s_BitmapObjects;
    static const KsaSchemaTable verArray;

private:
    friend class CPicBitmapUndoItem;
    bool ItemInTrash() const;
    // The item's bounds (twips, untransformed; empty without an item).
    SRECT DisplayBounds() const;
    void SetDisplayBounds();
    // After a transform: queued for the live stage, its displays moved.
    void QueueMovedOnStage();
    static void MarkTransactionHoldsMedia();

    CMediaBits* m_bits = nullptr;
    int m_undoId = 0;
    CPersistentData* m_persistentData = nullptr;
};

// Makes `shape` the item's bounds filled with its bitmap (fill kind `kind`,
// the bitmap matrix mapping its pixels onto the bounds).
void FillBoundsWithBitmap(SHAPE* shape, CMediaBits* item, uint8_t kind);

// Restores an instance's matrix and item.
class CPicBitmapUndoItem : public CUndoItem
{
public:
    explicit CPicBitmapUndoItem(CPicBitmap* object);
    void Apply() override;

private:
    CPicBitmap* m_object;
    MATRIX m_matrix;
    CMediaBits* m_bits;
};
