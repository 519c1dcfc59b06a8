// The sprite sheet packer: it holds the frame sources of one document
// (symbol pages, symbol instances, bitmap items, bitmap instances), expands
// them into frames, places frames that look the same only once, packs the
// rest onto one sheet in rows or by max-rects (five heuristics at once, four
// of them on worker threads), draws the sheet and writes it as an image
// file and a data file.
//
// Everything is lazy: a change only marks what is out of date and tells
// the change callbacks; the work is done when the sheet, the frame count,
// the frame geometry or an export is asked for. The packer is used from
// one thread; only the max-rects workers run beside it, reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "SpriteSheets/src/DataLayoutPluginManager.h"
#include "SpriteSheets/src/PackedFrame.h"
#include "ObjectStore/DocumentModel.h"
#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

class CBitBuffer;
class CDocumentModel;
class CDocumentPage;
class CImageExporter;
class CMediaBits;
class CPicBitmap;
class CPicSymbol;
class IStagePlayer;
class SpriteSheetSpriteData;

namespace nubraui::drawbot {
class BufferImage;
class DrawSupplier;
}

class TexturePacker : private orrin::messaging::Listener<const DocumentModelEndingMessage&> {
public:
    enum packingAlgorithm : int { kBasic = 0, kMaxRects = 1 };

    // How the last operation ended.
    enum ErrorState : int {
        kErrorNone = 0,
        kErrorCaptureBitmap = 1,     // the bitmap to compare a frame with could not be made
        kErrorCaptureMemory = 2,     // the copy of a compared frame could not be kept
        kErrorNoPackedFrame = 3,     // no packed frame was made for a frame
        kErrorDoesNotFit = 4,        // the frames do not fit on the sheet
        kErrorSourceNotCreated = 5,  // a source was refused
    };

    // What is out of date.
    enum : uint8_t { kDirtyFrames = 1, kDirtyPacking = 2, kDirtyImage = 4 };

    // The sheet sizes the automatic size tries, and the tile the drawing of
    // a larger sheet goes through.
    static constexpr uint64_t kMinSheetSide = 32;
    static constexpr uint64_t kMaxSheetSide = 8192;
    static constexpr int kTileSide = 2048;

    // The frame geometry the preview animates: the untrimmed picture's
    // corners onto which the packed rectangle's top-left, top-right and
    // bottom-left corners map, and the place on the sheet (all 0 when not
    // placed).
    struct visualFrame {
        float x0, y0, x1, y1, x2, y2;
        float packedX, packedY, packedWidth, packedHeight;
    };
    // A packed frame that several frames are drawn from.
    struct stackedFrame {
        int64_t count;
        float x, y, width, height;
    };

    // Max-rects records: one placed rectangle inside the padded bin, and the
    // result of one heuristic.
    struct TestRectPacking {
        PackedFrame* frame;
        int32_t x, y, width, height;
    };
    struct HeuristicPackJob {
        TexturePacker* packer = nullptr;
        std::list<TestRectPacking> results;
        int32_t usedWidth = 0;
        int32_t usedHeight = 0;
        bool failed = false;
        int32_t heuristic = 0;
    };

    explicit TexturePacker(CDocumentModel* document);
    ~TexturePacker() override;
    TexturePacker(const TexturePacker&) = delete;
    TexturePacker& operator=(const TexturePacker&) = delete;

    // Empties the sources and both frame lists and deletes the preview file;
    // settings, dirty bits and the sheet stay.
    void Cleanup();
    // The packer's document is going away: the sources go (before the
    // document's pages and items do) and the next source added adopts its
    // own document. The packer hears of every document that goes.
    void DocumentClosing(CDocumentModel* document);

    // ----- Settings (each change marks what it affects).
    void SetAutosize(bool on);
    // Ignored while the size is automatic.
    void SetSheetWidth(unsigned long width);
    void SetSheetHeight(unsigned long height);
    void SetPackingAlgorithm(packingAlgorithm algorithm);
    void SetShapePadding(unsigned long padding);
    void SetBorderPadding(unsigned long padding);
    void SetAllowRotate(bool on);
    void SetAllowTrimming(bool on);
    void SetStackDuplicateFrames(bool on);
    void SetImageExporter(std::shared_ptr<CImageExporter> exporter);
    // The image exporter's background colour (ARGB, alpha in the top
    // byte); 0 without an exporter.
    uint32_t GetImageBackground() const;

    bool GetAutosize() const { return autosize; }
    // With an automatic size, the size of the last packing.
    unsigned long GetSheetWidth() const { return static_cast<unsigned long>(sheetWidth); }
    unsigned long GetSheetHeight() const { return static_cast<unsigned long>(sheetHeight); }
    packingAlgorithm GetPackingAlgorithm() const { return algorithm; }
    unsigned long GetShapePadding() const { return static_cast<unsigned long>(shapePadding); }
    unsigned long GetBorderPadding() const { return static_cast<unsigned long>(borderPadding); }
    bool GetAllowRotate() const { return allowRotate; }
    bool GetAllowTrimming() const { return allowTrimming; }
    bool GetStackDuplicateFrames() const { return stackDuplicateFrames; }
    uint8_t GetDirtyFlags() const { return dirtyFlags; }
    // The packing is out of date.
    bool IsOutOfDate() const { return (dirtyFlags & kDirtyPacking) != 0; }
    // How the last operation of this packer ended.
    int ErrorState() const { return errorState; }
    // The sheet's pixel format: 3 (8-bit), 7 (24-bit) or 8 (32-bit with
    // alpha), by the image exporter.
    int GetSheetFormat() const;

    // What the chosen data format allows (everything without one; rotation
    // only under max-rects with one).
    bool CanShapePad() const;
    bool CanBorderPad() const;
    bool CanRotate() const;
    bool CanTrim() const;
    bool CanStackDuplicateFrames() const;

    // An unknown id leaves no format. Features the new format lacks are
    // switched off.
    void SetLayoutFormat(const CString& identifier);
    CString GetLayoutFormat() const;
    // Unchanged when no format is chosen.
    void GetLayoutFormatName(CString& name) const;
    void GetPluginVector(std::vector<SpriteSheet::IExport*>& plugins) const;

    // ----- Sources (of the packer's document only).
    void AddSymbol(CDocumentPage* page, int beginFrame, int endFrame);
    void AddSymbol(CPicSymbol* instance, const CString& name, int beginFrame, int endFrame);
    void AddBitmap(CMediaBits* item);
    void AddBitmap(CPicBitmap* instance, const CString& name);
    void UpdateSymbolFrameRange(CDocumentPage* page, int beginFrame, int endFrame);
    void UpdateSymbolFrameRange(CPicSymbol* instance, int beginFrame, int endFrame);
    void RemoveSymbol(CDocumentPage* page);
    void RemoveSymbol(CPicSymbol* instance);
    void RemoveBitmap(CMediaBits* item);
    void RemoveBitmap(CPicBitmap* instance);
    // A source made elsewhere, under the object it stands for (the object
    // of its GetDatavisitor); a source already under that object is
    // replaced. Null is refused (error 5).
    void AddSpriteData(std::shared_ptr<SpriteSheetSpriteData> source);
    size_t SourceCount() const { return sources.size(); }

    // ----- Results.
    // Packs and draws what is out of date; never null.
    CBitBuffer* GetPackedSpriteSheet();
    // Packs when out of date; the number of frames.
    long TotalNumberOfFrames();
    const std::vector<SpriteSheetFrame>& Frames() const { return frames; }
    const std::vector<PackedFrame*>& PackedFrames() const { return packedFrames; }
    // The image's file name (no folder) while the data file is written.
    const CString& GetImageFileName() const { return imageFileName; }

    // The sheet as the image format encodes it, made by `supplier`; empty
    // without an exporter, without pixels or without a supplier.
    std::shared_ptr<nubraui::drawbot::BufferImage> GetDrawbotSpriteSheet(nubraui::drawbot::DrawSupplier* supplier);
    // The size in bytes of the encoded sheet (0 when it cannot be encoded).
    uint64_t GetExportedImageSize();
    // The encoded sheet itself (empty when it cannot be encoded).
    const std::vector<uint8_t>& GetEncodedSpriteSheet()
    {
        GetPackedSpriteSheet();
        EncodePreview();
        return previewBytes;
    }
    // The frames of one source (null: the first frame's source) for the
    // animation preview, with the untrimmed frame size.
    void CollectVisualFrameInfo(const void* source, int& width, int& height, std::vector<visualFrame>& info);
    // The packed frames several frames are drawn from; their number.
    long CollectStackedFrameInfo(std::vector<stackedFrame>* stacked);

    // Writes the image (`basePath` "." the exporter's extension) and the data
    // file (`basePath` "." the format's extension); `text` collects the
    // data file's text. Without `keepDataFile` the data file goes again.
    // False when the sheet could not be drawn or a file not written; after
    // a failed image nothing more is written.
    bool ExportSpriteSheet(const CString& basePath, CString* text, bool keepDataFile);
    bool GenerateMetaDataFile(const CString& basePath, CString* text, bool keepDataFile);

    // The data file's order of frames.
    static bool forExport(const SpriteSheetFrame& a, const SpriteSheetFrame& b);

    // Change notification: called after every marking, in the order added.
    void AddChangedCallback(const std::shared_ptr<std::function<void()>>& callback);
    // Takes a callback out again (one that is not there: nothing happens).
    void RemoveChangedCallback(const std::shared_ptr<std::function<void()>>& callback);
    void DirtyThePacking(uint8_t bits);

    // The worker count of the max-rects packing (four by default); 0 runs
    // all five heuristics on the calling thread one after another.
    void SetPackingWorkers(int workers) { packingWorkers = workers; }
    // One heuristic's packing of the current frames.
    void PackMaxRectWithHeuristic(int heuristic, std::list<TestRectPacking>& results, int& usedWidth,
                                  int& usedHeight, bool& failed) const;

private:
    void ListenToMessage(const DocumentModelEndingMessage& message) override { DocumentClosing(message.document); }
    SpriteSheet::IExport* Plugin() const { return layoutPlugin; }
    bool Adopt(CDocumentModel* of);
    void StoreSource(const void* key, std::shared_ptr<SpriteSheetSpriteData> made);
    void UpdateRange(const void* key, int beginFrame, int endFrame);
    void RemoveSource(const void* key);
    void PackTheSpriteSheet();
    void CollectFrames();
    PackedFrame* FindUniqueFrame(const std::shared_ptr<SpriteSheetSpriteData>& source, const SRECT& pageBounds,
                                 int frame, bool& duplicate, IStagePlayer* player);
    void PackBasic();
    void PackMaxRects();
    void RunPacker();
    void DrawTheBitBuffer();
    void DrawWithDrawBits();
    void DrawWithZuzorArod();
    IStagePlayer* LiveStage() const;
    uint32_t Background(bool premultiplied) const;
    void DropPreview();
    // The sheet encoded by the exporter (in memory, or through a file of
    // the packer's own for an exporter that writes files only) into
    // previewBytes; false when it could not be.
    bool EncodePreview();

    CDocumentModel* document;
    std::shared_ptr<CImageExporter> imageExporter;
    std::unique_ptr<CBitBuffer> sheet;
    std::filesystem::path previewFolder;
    std::filesystem::path previewFile;
    std::shared_ptr<nubraui::drawbot::BufferImage> previewImage;
    // The sheet as the exporter encodes it, while the image is current.
    std::vector<uint8_t> previewBytes;
    bool previewEncoded = false;
    SpriteSheet::IExport* layoutPlugin = nullptr;
    bool autosize = true;
    uint64_t sheetWidth = 0;
    uint64_t sheetHeight = 0;
    packingAlgorithm algorithm = kBasic;
    uint64_t shapePadding = 0;
    uint64_t borderPadding = 0;
    bool allowRotate = false;
    bool allowTrimming = true;
    bool stackDuplicateFrames = true;
    bool needsZuzorArod = false;
    std::map<const void*, std::shared_ptr<SpriteSheetSpriteData>> sources;
    // The sources' keys in the order they were added: the order of their
    // frames on the sheet (the keys' addresses say nothing).
    std::vector<const void*> sourceOrder;
    std::vector<PackedFrame*> packedFrames;
    std::vector<SpriteSheetFrame> frames;
    uint64_t totalArea = 0;
    CString imageFileName;
    std::vector<std::shared_ptr<std::function<void()>>> changedCallbacks;
    uint8_t dirtyFlags = kDirtyFrames | kDirtyPacking | kDirtyImage;
    int errorState = kErrorNone;
    int packingWorkers = 4;
};
