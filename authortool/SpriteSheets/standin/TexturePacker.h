// A sprite sheet packer that stands in for the sprite sheet engine: it
// keeps the sheet's settings and its sources (library symbols, symbol
// instances, library bitmaps, bitmap instances, each with a frame range),
// draws every frame of the sources through the renderer, trims frames to
// their opaque bounds, stacks frames of equal pixels, places the frames in
// rows (both algorithms) and writes the sheet through an image exporter and
// the data file through a data-format plug-in.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CBitBuffer;
class CDocumentModel;
class CDocumentPage;
class CImageExporter;
class CMediaBits;
class CPicBitmap;
class CPicObj;
class CPicSymbol;
class TexturePacker;
class SpriteSheetFrame;

// One source of frames.
class SpriteSheetSpriteData {
public:
    enum Kind { kLibrarySymbol, kSymbolInstance, kLibraryBitmap, kBitmapInstance };

    Kind kind = kLibrarySymbol;
    CDocumentPage* page = nullptr;        // library symbol; a symbol instance's symbol
    CPicSymbol* instance = nullptr;       // symbol instance
    CMediaBits* bits = nullptr;           // library bitmap; a bitmap instance's bitmap
    CPicBitmap* bitmapInstance = nullptr;  // bitmap instance
    CString name;                         // the name given to an instance
    int first = -1;
    int last = -1;

    // The item's library name, or the name given for an instance.
    CString GetSpriteName() const;
    // Symbols number their frames; a bitmap is one frame.
    bool FramesAreMeaningful() const { return kind == kLibrarySymbol || kind == kSymbolInstance; }
    // The registration point within the untrimmed frame of `bounds`
    // (twips), in pixels.
    void GetRegistrationPoint(const SRECT& bounds, double& x, double& y) const;
};

// Where a frame lies: its untrimmed and trimmed bounds (twips) and the size
// it takes on the sheet.
class PackedFrame {
public:
    SRECT full{0, 0, 0, 0};
    SRECT trimmed{0, 0, 0, 0};
    int placedWidth = 0;
    int placedHeight = 0;

    // Whole pixels of the trimmed or untrimmed bounds, edges rounded outward.
    void GetRectForPacking(bool trimming, int& w, int& h) const;
    bool IsRotated(bool trimming) const;
    bool FrameAndPageBoundsDifferent() const;
};

// A frame placed on the sheet.
class SpriteSheetFrame {
public:
    std::shared_ptr<SpriteSheetSpriteData> data;
    int frameNumber = 0;
    PackedFrame packed;
    int x = 0;
    int y = 0;
    // The frame this one stacks on (equal pixels); null for none.
    const SpriteSheetFrame* stackedOn = nullptr;

    CString GetSpriteName() const { return data ? data->GetSpriteName() : CString(); }
    void GetPackedLocation(int& px, int& py, int& w, int& h) const;
    // Pixels from the untrimmed frame's top-left corner to the trimmed
    // frame's; 0, 0 without trimming.
    void GetSourceOffset(bool trimming, int& ox, int& oy) const;

    // Premultiplied ARGB pixels of the untrimmed frame.
    std::vector<uint32_t> pixels;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The opaque part, in pixels of the untrimmed frame.
    int trimLeft = 0, trimTop = 0, trimWidth = 0, trimHeight = 0;
    // Whether the document's live stage drew it (else the renderer did).
    bool throughLiveStage = false;
};

namespace SpriteSheet {

extern const char16_t* const c_str_UTF16Encoding;
extern const char16_t* const c_str_UTF8Encoding;

// A data-format plug-in: the data file's encoding and extension, its id and
// name, what it allows, and the text it makes of a sheet.
class IExport {
public:
    virtual ~IExport() = default;
    CString encoding = CString(c_str_UTF16Encoding);
    CString extension;
    CString identifier;
    CString displayName;

    virtual bool FeatureIsSupported(const CString& name) = 0;
    // Each appends the text it produces to `text`.
    virtual bool StartExport(TexturePacker* packer, CString& text) = 0;
    virtual bool ExportFrame(const SpriteSheetFrame& frame, bool trimming, CString& text) = 0;
    virtual bool FinishExport(TexturePacker* packer, CString& text) = 0;
    virtual void Cleanup() = 0;
};

// The data formats by id, loaded on first use by the installed loader.
class DataLayoutPluginManager {
public:
    static DataLayoutPluginManager& GetInstance();
    // The loader fills the list of formats (kept by whoever made them).
    using Loader = std::function<void(std::vector<IExport*>& formats)>;
    static void SetLoader(Loader loader);
    IExport* GetPluginType(const CString& id);
    void GetPluginVector(std::vector<IExport*>& out);
    // Forgets the formats; the next use loads them again.
    void Reset();

private:
    void Load();
    bool m_loaded = false;
    std::map<std::u16string, IExport*> m_formats;
};

}  // namespace SpriteSheet

class TexturePacker {
public:
    // The last packing: 0 well, 4 the frames did not fit, 5 a source that
    // cannot be read.
    static int sErrorState;
    enum : int { kErrorNone = 0, kErrorOverflow = 4, kErrorUnreadable = 5 };

    explicit TexturePacker(CDocumentModel* doc);
    ~TexturePacker();
    TexturePacker(const TexturePacker&) = delete;
    TexturePacker& operator=(const TexturePacker&) = delete;

    void SetAutosize(bool on);
    bool GetAutosize() const { return m_autosize; }
    void SetSheetWidth(int w);
    void SetSheetHeight(int h);
    int GetSheetWidth() const { return m_width; }
    int GetSheetHeight() const { return m_height; }
    void SetPackingAlgorithm(int code);
    int GetPackingAlgorithm() const { return m_algorithm; }
    void SetShapePadding(int n);
    void SetBorderPadding(int n);
    int GetShapePadding() const { return m_shapePadding; }
    int GetBorderPadding() const { return m_borderPadding; }
    void SetAllowRotate(bool on);
    void SetAllowTrimming(bool on);
    void SetStackDuplicateFrames(bool on);
    bool GetAllowRotate() const { return m_rotate; }
    bool GetAllowTrimming() const { return m_trim; }
    bool GetStackDuplicateFrames() const { return m_stack; }
    void SetLayoutFormat(const CString& id);
    CString GetLayoutFormat() const;
    bool CanShapePad() const;
    bool CanBorderPad() const;
    bool CanRotate() const;
    bool CanTrim() const;
    bool CanStackDuplicateFrames() const;
    bool IsOutOfDate() const { return m_outOfDate; }

    void AddSymbol(CDocumentPage* page, int first, int last);
    void AddSymbol(CPicSymbol* instance, const CString& name, int first, int last);
    void UpdateSymbolFrameRange(CDocumentPage* page, int first, int last);
    void UpdateSymbolFrameRange(CPicSymbol* instance, int first, int last);
    void RemoveSymbol(CDocumentPage* page);
    void RemoveSymbol(CPicSymbol* instance);
    void AddBitmap(CMediaBits* bits);
    void AddBitmap(CPicBitmap* instance, const CString& name);
    void RemoveBitmap(CMediaBits* bits);
    void RemoveBitmap(CPicBitmap* instance);

    void SetImageExporter(std::shared_ptr<CImageExporter> exporter);
    // Packs when needed; the number of placed frames.
    int TotalNumberOfFrames();
    // Packs and draws when needed: the sheet's pixels.
    CBitBuffer* GetPackedSpriteSheet();
    // The sheet's pixel format: 3 (8-bit), 7 (24-bit) or 8 (32-bit with
    // alpha), by the image exporter.
    int GetSheetFormat() const;
    const std::vector<SpriteSheetFrame>& Frames() const { return m_frames; }
    // The file name of the image while the data file is written, else "".
    const CString& GetImageFileName() const { return m_imageFileName; }
    // Whether the sheet last drawn went through the document's live stage
    // whole (one of its frames only the stage draws faithfully).
    bool SheetDrawnThroughLiveStage() const { return m_sheetOnStage; }

    // Writes the image (base path "." the exporter's extension) and the
    // data file (base path "." the format's extension); the text the format
    // made goes into `dataText`. Without writeDataFile the data file goes
    // again. False when a file could not be written.
    bool ExportSpriteSheet(const CString& basePath, CString& dataText, bool writeDataFile);

private:
    void Changed() { m_outOfDate = true; }
    SpriteSheet::IExport* Format() const;
    bool Adopt(CDocumentModel* doc);
    void Pack();
    void Draw();
    bool DrawSymbolsOnStage(std::uint32_t background);

    CDocumentModel* m_doc = nullptr;
    bool m_autosize = true;
    int m_width = 1024;
    int m_height = 1024;
    int m_algorithm = 0;
    int m_shapePadding = 0;
    int m_borderPadding = 0;
    bool m_rotate = false;
    bool m_trim = false;
    bool m_stack = true;
    CString m_format;
    std::vector<std::shared_ptr<SpriteSheetSpriteData>> m_sources;
    std::vector<SpriteSheetFrame> m_frames;
    std::shared_ptr<CImageExporter> m_exporter;
    std::unique_ptr<CBitBuffer> m_sheet;
    bool m_outOfDate = true;
    bool m_drawn = false;
    CString m_imageFileName;
    bool m_sheetOnStage = false;
};
