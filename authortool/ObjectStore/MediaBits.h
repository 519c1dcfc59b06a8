// CMediaBits: the library item of a bitmap. It holds the decoded pixels, the
// bytes of an imported JPEG file (kept so that publishing can use them
// unchanged) and the settings of publishing (compression kind, quality,
// deblocking) and drawing (smoothing).
//
// Content: without JPEG data the pixel record of SBitmap; with JPEG data the
// JPEG bytes followed by the bounds as four int32 (left, right, top,
// bottom in twips). The JPEG length comes from the item's record, or, when
// the record has none, from the content's size (size minus 16 for content
// that starts like a JPEG file).
//
// Limits: JPEG data is at most kMaxJpegBytes; decoded pixels obey the
// bitmap buffer's limits (a side of at most 32767 pixels and at most
// 256 MiB of pixel memory). Content that breaks them is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/MediaElem.h"
#include "playerengine/Bitmap.h"

class CPicObj;
class SharedQXBitmap;
class CXksIoFile;

class CMediaBits : public CMediaElem
{
    DECLARE_SERIAL(CMediaBits)
public:
    // Publish compression kinds.
    enum CompressionKind : int32_t {
        kPhotoImported = 0,  // the imported JPEG data when usable, else the document's quality
        kLossless = 1,
        kPhotoQuality = 2,   // JPEG at `quality`
    };
    static constexpr int32_t kMaxJpegBytes = 256 << 20;
    static constexpr int32_t kNoBound = INT32_MIN;

    CMediaBits();
    ~CMediaBits() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CMediaBits* GetCMediaBitsPtr() override { return this; }
    using IAcceptVisitor::GetCMediaBitsPtr;

    void Serialize(CArchive& ar) override;
    void SerializeContent(CArchive& ar) override;
    bool ReadXKSContent(CXksIoFile& file) override;
    bool WriteXKSContent(CXksIoFile& file) override;
    void PrepareToSerializeXKSContent(CXksIoFile& file) override;
    // The bitmap item element: the content file and the source copy are
    // brought up to date first (a program-made bitmap exports its pixels as
    // the source copy); false when the element could not be written.
    bool WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file) override;
    // The element's bounds (left, top, right, bottom in twips): the pixels'
    // frame once the content was made or read, whether or not the pixels are
    // in memory now; else the bounds the element was read with; else zeros.
    void GetXKSBounds(int32_t bounds[4]) const;
    // The element's values as the reader hands them over.
    bool ReadXKS(const wadr::CXKSDOMMediaItem& record, const char* libraryHref, bool allowSmoothing,
                 bool useDeblocking, int quality, bool useImportedJPEGData, int compressionType,
                 int importedCompressionType, int left, int top, int right, int bottom, bool hasJpeg);
    // The length of JPEG data of a content of `size` bytes that begins with
    // `head` (at least `headBytes` of it, 4 in a content file, 5 in a media
    // stream): size minus 16 when it starts like a JPEG file (FF D8 FF) and
    // holds more than the 16 bounds bytes; 0 otherwise. A pixel record never
    // starts with FF, so any JPEG marker after FF D8 is taken.
    static int32_t JpegLengthOfContent(const uint8_t* head, size_t headBytes, uint64_t size, bool binary);

    bool IsMediaBits() const override { return true; }
    void FreeContents() override;
    bool Loaded() const override { return bitmap.bits != nullptr; }
    bool Equal(CMediaElem* other) override;
    void SaveUndo() override;
    using CMediaElem::SaveUndo;
    int GetBitmapIndexForLibrary() override { return 2; }
    void GetKindForLibrary(CString& kind, bool english) override;
    bool IsPlayable() override { return false; }
    bool IsPreviewable() override { return true; }
    bool AllowASExport() override { return true; }
    void GetSourceFileFormat(CString& text);

    // ----- Instances and fills ------------------------------------------
    // Live instances showing the item on a page with an owner page, outside
    // the trash.
    int GetUsageForLibrary() const override;
    bool IsUsedForFillOrStroke() override;
    // Points the fills and instances that use this item at `other` (a
    // bitmap item); one undoable step per instance.
    void ReplaceInstances(CLibraryItem* other) override;
    // Removes the instances (undoable: one step per instance).
    void DeleteInstances(bool undoable) override;
    // Flag 1: fills become opaque red and instances drop the item; flag 2:
    // fills take the smoothing setting; flag 4: instances take the content.
    void UpdateObj(CPicObj* object, int flags) override;
    void Update(int flags) override;
    // While one lives, the content updates of bitmaps leave the stage's
    // redraw to its end: each stage is redrawn once, whatever the number of
    // bitmaps updated. They nest.
    class StageRedrawBatch
    {
    public:
        StageRedrawBatch();
        ~StageRedrawBatch();
        StageRedrawBatch(const StageRedrawBatch&) = delete;
        StageRedrawBatch& operator=(const StageRedrawBatch&) = delete;
    };
    void Delete() override;
    CPicObj* MakePicObj() override;
    // The player's shared bitmap: made on first use with the bitmap's size,
    // locked, owned by the item and given the preview of its pixels.
    SharedQXBitmap* GetSharedBitmap();
    // Clears the owner, unlocks and forgets the shared bitmap.
    void ReleaseSharedBitmap();

    // Registers the item (Create), names it "Bitmap <number>" when it has no
    // name, and takes a copy of `pixels` when given.
    void CreateBits(CDocumentModel* doc, const SBitmapCore* pixels, bool addToDocument);
    // Makes the bitmap again from `pixels` (format, size, colours, pixels;
    // the frame in twips).
    void SetBits(const SBitmapCore* pixels);
    // Decodes jpegData into the bitmap (32-bit pixels). A JPEG that cannot
    // be decoded leaves what was decoded; memory failures raise the memory
    // exception.
    void ParseJPEG();
    // Pixel operations on a 32-bit bitmap with pixels.
    void ApplyGrayRamp(const uint8_t ramp[256]);
    void Colorize(SRGB colour);
    void Cutoff(uint8_t threshold);

    // ----- Fields ---------------------------------------------------------
    SBitmap bitmap;
    bool allowSmoothing = true;
    int32_t jpegDataLength = 0;
    std::unique_ptr<uint8_t[]> jpegData;
    bool jpegUsable = false;
    uint16_t jpegColorSpace = 2;
    uint8_t densityUnit = 1;
    uint16_t xDensity = 72;
    uint16_t yDensity = 72;
    int32_t compressionKind = kPhotoImported;
    int32_t quality = 50;
    bool useDeblocking = false;
    bool tempImageLink = false;
    bool exportSourceOnSave = false;
    // The live stage player's bitmap of the item, locked while held.
    SharedQXBitmap* sharedBitmap = nullptr;
    // Bounds read from the XKS element (left, right, top, bottom), used
    // while the pixels' frame is not known; kNoBound when none.
    int32_t xksFrame[4] = {kNoBound, kNoBound, kNoBound, kNoBound};
    uint8_t xksHasJpeg = 0;
    // The item was read from an element: its bounds and JPEG mark stand for
    // the content until the content is read.
    bool xksElementRead = false;

    // Schemas (3, 5), (4, 10).
    static const KsaSchemaTable verArray;

private:
    // Reads `length` bytes of JPEG data through `read` (which answers the
    // bytes it got), growing the buffer only as data arrives.
    template <class Reader>
    bool ReadJpegData(int32_t length, Reader read);
    void SetFrameFromBounds(const int32_t bounds[4]);
    void GetBoundsFromFrame(int32_t bounds[4]) const;

    int m_bitsUndoId = 0;
};

// Restores a bitmap item's publish and smoothing settings.
class CMediaBitsUndoItem : public CUndoItem
{
public:
    explicit CMediaBitsUndoItem(CMediaBits* item);
    void Apply() override;

private:
    CMediaBits* m_item;
    int32_t m_compressionKind;
    int32_t m_quality;
    bool m_useDeblocking;
    bool m_allowSmoothing;
};

// The first bitmap item outside the trash with this media number; null for
// number 0 or no document.
CMediaBits* FindBits(CDocumentModel* doc, uint16_t mediaNumber);

// Gives the shape geometry its media hooks: bitmap fills hold a use of their
// item, store it by media number in binary records (FindBits on reading)
// and by library path in the document folder.
void InstallShapeMediaHooks();
