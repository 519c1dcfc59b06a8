/*
 * Turns a list of document sources into frames, lays the frames out in rows on one sheet, draws
 * the sheet and exports it with its data text. Pack rasterises each source frame, trims it, links
 * duplicates and assigns positions; Draw then composes those pixels, or repaints the symbols
 * through the live stage. GetPackedSpriteSheet runs the two in that order, because Draw relies on
 * the sheet size and frame positions that Pack leaves behind. Export walks the same frame list
 * through the chosen data format, looked up by identifier in the plugin manager. Geometry is in
 * twips, 20 to a pixel, while sheet positions and trim offsets are in pixels.
 */
#include "SpriteSheets/standin/TexturePacker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "ImportExport/Exporter.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/DocumentModel.h"
#include "Preferences/PemblyHelper.h"
#include "playerengine/BitBuffer.h"

// ----- Sources and frames.

CString SpriteSheetSpriteData::GetSpriteName() const
{
    // Library items are asked for their current name on each call, so a rename shows up at once.
    // Instances use the name given when they were added.
    switch (kind) {
    case kLibrarySymbol:
        return page ? page->GetName() : CString();
    case kLibraryBitmap: {
        CString label;
        if (bits)
            bits->GetNameForLibrary(label);
        return label;
    }
    default:
        return name;
    }
}

void SpriteSheetSpriteData::GetRegistrationPoint(const SRECT& bounds, double& x, double& y) const
{
    // The result is the registration point's distance in pixels from the top-left corner of the
    // bounds. A library symbol's own origin is that point, so bounds starting at xmin -200 give x
    // = 10. For an instance the point is its matrix translation: tx 400 with xmin 200 also gives
    // 10. Bitmaps keep 0, 0.
    x = y = 0;
    if (kind == kLibrarySymbol) {
        x = -bounds.xmin / 20.0;
        y = -bounds.ymin / 20.0;
    } else if (kind == kSymbolInstance && instance) {
        MATRIX m;
        MatrixIdentity(&m);
        instance->GetMatrix(&m);
        x = (m.tx - bounds.xmin) / 20.0;
        y = (m.ty - bounds.ymin) / 20.0;
    }
}

namespace {

// Counts the whole pixels that a twip span touches, rounding the low edge down and the high edge
// up. Integer division truncates towards zero, so negative values need their own branch. For -10
// to 30 the edges become -1 and 2, which gives 3 pixels.
int PixelsOutward(SCOORD low, SCOORD high)
{
    const auto floorDiv = [](int64_t v) { return v >= 0 ? v / 20 : -((-v + 19) / 20); };
    const auto ceilDiv = [](int64_t v) { return v >= 0 ? (v + 19) / 20 : -(-v / 20); };
    return static_cast<int>(ceilDiv(high) - floorDiv(low));
}

}  // namespace

// Gives the unrotated size. IsRotated compares the placed width against it, so both must be called
// with the same trimming choice the packing used.
void PackedFrame::GetRectForPacking(bool trimming, int& w, int& h) const
{
    const SRECT& r = trimming ? trimmed : full;
    w = PixelsOutward(r.xmin, r.xmax);
    h = PixelsOutward(r.ymin, r.ymax);
}

bool PackedFrame::IsRotated(bool trimming) const
{
    int w = 0, h = 0;
    GetRectForPacking(trimming, w, h);
    // No rotation flag is stored; a placed width that differs from the unrotated width is the only
    // sign. A square frame therefore reports false.
    return placedWidth != w;
}

bool PackedFrame::FrameAndPageBoundsDifferent() const
{
    return trimmed.xmin != full.xmin || trimmed.xmax != full.xmax || trimmed.ymin != full.ymin ||
           trimmed.ymax != full.ymax;
}

void SpriteSheetFrame::GetPackedLocation(int& px, int& py, int& w, int& h) const
{
    // The position is the trimmed rectangle's corner on the sheet. For a stacked frame it equals
    // the position of the frame it is stacked on, since Pack copies it over.
    px = x;
    py = y;
    w = packed.placedWidth;
    h = packed.placedHeight;
}

void SpriteSheetFrame::GetSourceOffset(bool trimming, int& ox, int& oy) const
{
    // The offset tells a reader of the data file how far the packed rectangle lies inside the
    // untrimmed picture; without trimming the two corners coincide.
    ox = trimming ? trimLeft : 0;
    oy = trimming ? trimTop : 0;
}

// ----- Data formats.

namespace SpriteSheet {

const char16_t* const c_str_UTF16Encoding = u"utf16";
const char16_t* const c_str_UTF8Encoding = u"utf8";

namespace {

DataLayoutPluginManager::Loader& TheLoader()
{
    // A function-local static is built on first use, so a loader may be installed during static
    // initialisation of another source file.
    static DataLayoutPluginManager::Loader loader;
    return loader;
}

}  // namespace

DataLayoutPluginManager& DataLayoutPluginManager::GetInstance()
{
    static DataLayoutPluginManager manager;
    return manager;
}

void DataLayoutPluginManager::SetLoader(Loader loader)
{
    TheLoader() = std::move(loader);
    // Formats from the previous loader are dropped, and the new loader runs at the next lookup
    // rather than here.
    GetInstance().Reset();
}

void DataLayoutPluginManager::Reset()
{
    m_formats.clear();
    m_loaded = false;
}

void DataLayoutPluginManager::Load()
{
    if (m_loaded)
        return;
    // Set before the loader runs, so a loader that asks the manager for a format does not start
    // loading again. It also means that a loader yielding nothing is not retried until Reset.
    m_loaded = true;
    std::vector<IExport*> formats;
    if (TheLoader())
        TheLoader()(formats);
    // Null entries are skipped, and of two formats with the same identifier the later one wins.
    // Only the pointer is stored, so the format objects must outlive their use through the
    // manager.
    for (IExport* format : formats)
        if (format)
            m_formats[format->identifier.Str()] = format;
}

IExport* DataLayoutPluginManager::GetPluginType(const CString& id)
{
    Load();
    const auto found = m_formats.find(id.Str());
    return found == m_formats.end() ? nullptr : found->second;
}

void DataLayoutPluginManager::GetPluginVector(std::vector<IExport*>& out)
{
    Load();
    // Appends to the caller's vector without clearing it, so whatever was in there stays in front.
    for (const auto& [id, format] : m_formats)
        out.push_back(format);
}

}  // namespace SpriteSheet

// ----- The packer.

int TexturePacker::sErrorState = TexturePacker::kErrorNone;

TexturePacker::TexturePacker(CDocumentModel* doc) : m_doc(doc) {}

TexturePacker::~TexturePacker() = default;

void TexturePacker::SetAutosize(bool on)
{
    if (on != m_autosize) {
        m_autosize = on;
        Changed();
    }
}

void TexturePacker::SetSheetWidth(int w)
{
    // Zero and negative sizes are ignored, as is any size while autosize is on, because Pack
    // computes the size itself then.
    if (!m_autosize && w != m_width && w > 0) {
        m_width = w;
        Changed();
    }
}

void TexturePacker::SetSheetHeight(int h)
{
    if (!m_autosize && h != m_height && h > 0) {
        m_height = h;
        Changed();
    }
}

void TexturePacker::SetPackingAlgorithm(int code)
{
    // Any code other than 1 counts as the basic algorithm, so m_algorithm holds only 0 or 1, which
    // CanRotate relies on.
    code = code == 1 ? 1 : 0;
    if (code != m_algorithm) {
        m_algorithm = code;
        Changed();
    }
}

void TexturePacker::SetShapePadding(int n)
{
    // A padding the current format cannot express is refused here, matching SetLayoutFormat, which
    // zeroes it when such a format is chosen.
    if (CanShapePad() && n >= 0 && n != m_shapePadding) {
        m_shapePadding = n;
        Changed();
    }
}

void TexturePacker::SetBorderPadding(int n)
{
    if (CanBorderPad() && n >= 0 && n != m_borderPadding) {
        m_borderPadding = n;
        Changed();
    }
}

void TexturePacker::SetAllowRotate(bool on)
{
    m_rotate = on;
    Changed();
}

void TexturePacker::SetAllowTrimming(bool on)
{
    m_trim = on;
    Changed();
}

void TexturePacker::SetStackDuplicateFrames(bool on)
{
    m_stack = on;
    Changed();
}

SpriteSheet::IExport* TexturePacker::Format() const
{
    // The format is looked up by identifier each time instead of keeping a pointer, so after the
    // manager is reset or given another loader no old pointer is used from here. An identifier
    // that is no longer known behaves like no format.
    return m_format.IsEmpty() ? nullptr : SpriteSheet::DataLayoutPluginManager::GetInstance().GetPluginType(m_format);
}

void TexturePacker::SetLayoutFormat(const CString& id)
{
    if (id == m_format)
        return;
    SpriteSheet::IExport* format = SpriteSheet::DataLayoutPluginManager::GetInstance().GetPluginType(id);
    // m_format has to be set before the checks below, because each Can method asks Format() about
    // the new format. An unknown id leaves it empty, every check then answers true, and no setting
    // is switched off.
    m_format = format ? id : CString();
    if (!CanShapePad())
        m_shapePadding = 0;
    if (!CanBorderPad())
        m_borderPadding = 0;
    if (!CanRotate())
        m_rotate = false;
    if (!CanTrim())
        m_trim = false;
    if (!CanStackDuplicateFrames())
        m_stack = false;
    Changed();
}

CString TexturePacker::GetLayoutFormat() const
{
    return m_format;
}

bool TexturePacker::CanShapePad() const
{
    SpriteSheet::IExport* format = Format();
    return !format || format->FeatureIsSupported(CString(u"canShapePad"));
}

bool TexturePacker::CanBorderPad() const
{
    SpriteSheet::IExport* format = Format();
    return !format || format->FeatureIsSupported(CString(u"canBorderPad"));
}

bool TexturePacker::CanRotate() const
{
    SpriteSheet::IExport* format = Format();
    // Without a format rotation is allowed under either algorithm; with one, the format must
    // support it and the algorithm must be 1.
    return !format || (format->FeatureIsSupported(CString(u"canRotate")) && m_algorithm == 1);
}

bool TexturePacker::CanTrim() const
{
    SpriteSheet::IExport* format = Format();
    return !format || format->FeatureIsSupported(CString(u"canTrim"));
}

bool TexturePacker::CanStackDuplicateFrames() const
{
    SpriteSheet::IExport* format = Format();
    return !format || format->FeatureIsSupported(CString(u"canStackDuplicateFrames"));
}

bool TexturePacker::Adopt(CDocumentModel* doc)
{
    if (!doc)
        return false;
    // The first source added fixes the document when none was given to the constructor. From then
    // on sources of another document are turned away, which lets the drawing code use a single
    // live stage for all frames.
    if (!m_doc)
        m_doc = doc;
    return doc == m_doc;
}

namespace {

// Returns the first match as a shared pointer, or null. The Add methods keep at most one source
// per object by calling this before they append.
template <class Match>
std::shared_ptr<SpriteSheetSpriteData> Find(std::vector<std::shared_ptr<SpriteSheetSpriteData>>& sources, Match match)
{
    for (auto& source : sources)
        if (match(*source))
            return source;
    return nullptr;
}

}  // namespace

void TexturePacker::AddSymbol(CDocumentPage* page, int first, int last)
{
    if (!page || !Adopt(page->GetDocModel()))
        return;
    // The kind has to be compared as well, because a symbol instance's source also stores its
    // library page. Without that test, adding the library symbol could overwrite the range of one
    // of its instances.
    if (auto found = Find(m_sources, [&](const SpriteSheetSpriteData& s) { return s.kind == SpriteSheetSpriteData::kLibrarySymbol && s.page == page; })) {
        // An existing source is changed in place, so its frames keep their position in the order
        // on the sheet.
        found->first = first;
        found->last = last;
    } else {
        auto data = std::make_shared<SpriteSheetSpriteData>();
        data->kind = SpriteSheetSpriteData::kLibrarySymbol;
        data->page = page;
        data->first = first;
        data->last = last;
        m_sources.push_back(data);
    }
    Changed();
}

void TexturePacker::AddSymbol(CPicSymbol* instance, const CString& name, int first, int last)
{
    // A null instance gives a null page and is refused here, so the comparison by instance below
    // never runs with null.
    CDocumentPage* page = instance ? instance->GetLibraryPage() : nullptr;
    if (!page || !Adopt(page->GetDocModel()))
        return;
    if (auto found = Find(m_sources, [&](const SpriteSheetSpriteData& s) { return s.instance == instance; })) {
        found->name = name;
        found->first = first;
        found->last = last;
    } else {
        auto data = std::make_shared<SpriteSheetSpriteData>();
        data->kind = SpriteSheetSpriteData::kSymbolInstance;
        data->instance = instance;
        // The library page supplies the content and frame count, while the instance supplies the
        // matrix. Pack needs both.
        data->page = page;
        data->name = name;
        data->first = first;
        data->last = last;
        m_sources.push_back(data);
    }
    Changed();
}

void TexturePacker::UpdateSymbolFrameRange(CDocumentPage* page, int first, int last)
{
    if (auto found = Find(m_sources, [&](const SpriteSheetSpriteData& s) { return s.kind == SpriteSheetSpriteData::kLibrarySymbol && s.page == page; })) {
        found->first = first;
        found->last = last;
        Changed();
    }
}

void TexturePacker::UpdateSymbolFrameRange(CPicSymbol* instance, int first, int last)
{
    // The null check matters because sources that are not symbol instances have no instance set; a
    // null argument would otherwise match one of them.
    if (auto found = Find(m_sources, [&](const SpriteSheetSpriteData& s) { return s.instance == instance && instance; })) {
        found->first = first;
        found->last = last;
        Changed();
    }
}

void TexturePacker::RemoveSymbol(CDocumentPage* page)
{
    std::erase_if(m_sources, [&](const auto& s) { return s->kind == SpriteSheetSpriteData::kLibrarySymbol && s->page == page; });
    Changed();
}

void TexturePacker::RemoveSymbol(CPicSymbol* instance)
{
    // Without the null check, a null argument would erase every source that has no instance,
    // library symbols and bitmaps included.
    std::erase_if(m_sources, [&](const auto& s) { return instance && s->instance == instance; });
    Changed();
}

void TexturePacker::AddBitmap(CMediaBits* bits)
{
    if (!bits || !Adopt(bits->GetDocModel()))
        return;
    // Bitmap instances also store their library bitmap in bits, so the kind tells the library
    // item's own source apart from them. A second add of the same item creates no duplicate.
    if (!Find(m_sources, [&](const SpriteSheetSpriteData& s) { return s.kind == SpriteSheetSpriteData::kLibraryBitmap && s.bits == bits; })) {
        auto data = std::make_shared<SpriteSheetSpriteData>();
        data->kind = SpriteSheetSpriteData::kLibraryBitmap;
        data->bits = bits;
        m_sources.push_back(data);
    }
    Changed();
}

void TexturePacker::AddBitmap(CPicBitmap* instance, const CString& name)
{
    CMediaBits* bits = instance ? instance->GetBits() : nullptr;
    if (!bits || !Adopt(bits->GetDocModel()))
        return;
    if (auto found = Find(m_sources, [&](const SpriteSheetSpriteData& s) { return s.bitmapInstance == instance; })) {
        found->name = name;
    } else {
        auto data = std::make_shared<SpriteSheetSpriteData>();
        data->kind = SpriteSheetSpriteData::kBitmapInstance;
        data->bitmapInstance = instance;
        data->bits = bits;
        data->name = name;
        m_sources.push_back(data);
    }
    Changed();
}

void TexturePacker::RemoveBitmap(CMediaBits* bits)
{
    std::erase_if(m_sources, [&](const auto& s) { return s->kind == SpriteSheetSpriteData::kLibraryBitmap && s->bits == bits; });
    Changed();
}

void TexturePacker::RemoveBitmap(CPicBitmap* instance)
{
    std::erase_if(m_sources, [&](const auto& s) { return instance && s->bitmapInstance == instance; });
    Changed();
}

void TexturePacker::SetImageExporter(std::shared_ptr<CImageExporter> exporter)
{
    m_exporter = std::move(exporter);
    // Only the drawing goes out of date: the exporter decides pixel format and background, while
    // frame positions do not depend on it.
    m_drawn = false;
}

int TexturePacker::TotalNumberOfFrames()
{
    Pack();
    // Stacked duplicates are counted too, since each stays in m_frames as a frame of its own.
    return static_cast<int>(m_frames.size());
}

namespace {

// The document's live stage player, when it has one (none for a document
// of an older script version or with the live stage off).
IStagePlayer* LiveStageOf(CDocumentPage* page)
{
    CDocumentModel* doc = page ? page->GetDocModel() : nullptr;
    return doc ? doc->GetStagePlayerManager().GetPlayer(false) : nullptr;
}

// Draws frame `frame` of the symbol (placed by `matrix`) into the frame's
// pixels; false when it has no content there. A frame holding what only
// the live stage draws faithfully (movies, texts, script objects, 3D) is
// drawn through the document's live stage when there is one, else by the
// renderer.
bool DrawSymbolFrame(CDocumentPage* page, const MATRIX& matrix, int frame, SpriteSheetFrame& out)
{
    CPicPage* content = page->GetContent();
    if (!content)
        return false;
    CPicBounds bounds;
    bounds.m_includeCenters = true;
    bounds.m_extra = true;
    bounds.m_matrix = matrix;
    // Narrowing the window to the single frame gives each frame its own box, so frames of one
    // symbol can differ in size.
    bounds.m_windowFirst = bounds.m_windowLast = frame;
    content->GetBounds(&bounds, false, true);
    SRECT full = bounds.m_rect;
    // An empty frame is given a box of 20 by 20 twips, one pixel, so that it still takes part as a
    // frame and keeps the numbering intact.
    if (RectIsEmpty(&full))
        full = SRECT{0, 20, 0, 20};
    // The box is widened to whole pixels so that trimming and placement can work in integers. An x
    // range of -10 to 30 becomes -20 to 40, which is 3 pixels wide. Negative values need separate
    // branches because division truncates towards zero.
    const auto down = [](SCOORD v) { return static_cast<SCOORD>(v >= 0 ? v / 20 * 20 : -((-v + 19) / 20) * 20); };
    const auto up = [](SCOORD v) { return static_cast<SCOORD>(v >= 0 ? (v + 19) / 20 * 20 : -(-v / 20) * 20); };
    full = SRECT{down(full.xmin), up(full.xmax), down(full.ymin), up(full.ymax)};
    const int w = std::max(1, (full.xmax - full.xmin) / 20);
    const int h = std::max(1, (full.ymax - full.ymin) / 20);
    CBitBuffer buffer;
    if (!buffer.CreateBits(w, h))
        return false;
    const SRECT pixels{0, static_cast<SCOORD>(w), 0, static_cast<SCOORD>(h)};
    MATRIX toPixels;
    // This matrix combines the shift to the bitmap's corner with the change from twips to pixels
    // for the renderer. The live stage branch applies only the shift, as its placement stays in
    // twips.
    MatrixMap(&full, &pixels, &toPixels);
    SRGB clear;
    clear.all = 0;
    IStagePlayer* player = LiveStageOf(page);
    if (player && player->IsMovieLoaded() && RequiresZuzorArodPreview(content, frame, false)) {
        // The frame's pixel box at the bitmap's corner, in twips.
        MATRIX placed = matrix;
        placed.tx -= full.xmin;
        placed.ty -= full.ymin;
        buffer.LockBits();
        for (int y = 0; y < h; ++y)
            std::fill(buffer.Row(y), buffer.Row(y) + w, 0u);
        buffer.UnlockBits();
        player->BeginSpriteSheetExport(&buffer, clear, true);
        player->AddFrameToSpriteSheet(content, static_cast<unsigned long>(std::max(0, frame)), placed);
        player->FinishSpriteSheetExport();
        // A single frame marked this way makes DrawSymbolsOnStage repaint the symbol frames of the
        // whole sheet on the stage.
        out.throughLiveStage = true;
    } else {
        exportrender::Draw(buffer, content, nullptr, frame, {&toPixels, &matrix}, clear, true);
    }
    out.packed.full = full;
    out.pixelWidth = w;
    out.pixelHeight = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    buffer.LockBits();
    // Rows are copied one at a time into a tightly packed array, so later code can index a pixel
    // as y * pixelWidth + x whatever the buffer's row layout is.
    for (int y = 0; y < h; ++y)
        std::copy(buffer.Row(y), buffer.Row(y) + w, out.pixels.begin() + static_cast<ptrdiff_t>(y) * w);
    buffer.UnlockBits();
    return true;
}

bool DrawBitmap(CMediaBits* bits, SpriteSheetFrame& out)
{
    // The reference is held while the pixels are read, so both ways out of the function must
    // release it.
    bits->AddRef();
    const SBitmap& source = bits->bitmap;
    const int w = source.bits ? source.width : 0;
    // Height may be negative in the bitmap record, so its absolute value is used; a bitmap without
    // pixels counts as 0 by 0 and fails.
    const int h = source.bits ? std::abs(source.height) : 0;
    if (w <= 0 || h <= 0) {
        bits->Release();
        return false;
    }
    out.pixelWidth = w;
    out.pixelHeight = h;
    // Bitmaps have no place of their own, so the full box starts at 0, 0, with 20 twips for each
    // pixel.
    out.packed.full = SRECT{0, static_cast<SCOORD>(w * 20), 0, static_cast<SCOORD>(h * 20)};
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.pixels[static_cast<size_t>(y) * w + x] = source.GetRGBPixel(x, y);
    bits->Release();
    return true;
}

void Trim(SpriteSheetFrame& frame)
{
    // The limits start inverted, so the first visible pixel sets all four, and right stays -1 when
    // there is none.
    int left = frame.pixelWidth, top = frame.pixelHeight, right = -1, bottom = -1;
    for (int y = 0; y < frame.pixelHeight; ++y)
        for (int x = 0; x < frame.pixelWidth; ++x)
            if (frame.pixels[static_cast<size_t>(y) * frame.pixelWidth + x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A fully transparent frame is reduced to its top-left pixel instead of to nothing, so trimmed
    // sizes are at least 1 by 1.
    if (right < 0) {
        left = top = right = bottom = 0;
    }
    frame.trimLeft = left;
    frame.trimTop = top;
    // Right and bottom are inclusive, hence the + 1. With visible columns 3 to 6 the trimmed width
    // is 4, and the trimmed box runs from full.xmin + 60 to full.xmin + 140 twips.
    frame.trimWidth = right - left + 1;
    frame.trimHeight = bottom - top + 1;
    const SRECT& full = frame.packed.full;
    frame.packed.trimmed = SRECT{static_cast<SCOORD>(full.xmin + left * 20), static_cast<SCOORD>(full.xmin + (right + 1) * 20),
                                 static_cast<SCOORD>(full.ymin + top * 20), static_cast<SCOORD>(full.ymin + (bottom + 1) * 20)};
}

// The matrix (twips) that draws a symbol frame at its place on the sheet:
// its trimmed box's corner on the frame's pixel, moved by (-dx, -dy) pixels.
MATRIX SheetMatrix(const SpriteSheetFrame& frame, int dx, int dy)
{
    MATRIX m;
    MatrixIdentity(&m);
    // The frame's box was measured with the instance's matrix applied, so the same matrix must be
    // the starting point here. Library symbols start from identity.
    if (frame.data && frame.data->instance)
        frame.data->instance->GetMatrix(&m);
    const SRECT& full = frame.packed.full;
    // With frame.x 100, dx 0, full.xmin -200 and trimLeft 3, tx grows by 2000 + 200 - 60 = 2140.
    // The trimmed edge at -140 twips then lands on 2000, which is pixel 100.
    m.tx += (frame.x - dx) * 20 - full.xmin - frame.trimLeft * 20;
    m.ty += (frame.y - dy) * 20 - full.ymin - frame.trimTop * 20;
    return m;
}

// Whether a frame placed at (x, y) on the sheet touches the tile of the
// given size at (tx, ty), edges included.
bool InTile(const SpriteSheetFrame& frame, int tx, int ty, int size)
{
    return tx + size >= frame.x && ty + size >= frame.y && frame.x + frame.packed.placedWidth >= tx &&
           frame.y + frame.packed.placedHeight >= ty;
}

bool SamePixels(const SpriteSheetFrame& a, const SpriteSheetFrame& b)
{
    // Sizes and trim values are compared first, so the costly pixel comparison runs only for
    // likely matches. The whole untrimmed picture must agree, but the position of its box in the
    // symbol is not compared.
    return a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight && a.trimLeft == b.trimLeft &&
           a.trimTop == b.trimTop && a.trimWidth == b.trimWidth && a.trimHeight == b.trimHeight && a.pixels == b.pixels;
}

}  // namespace

void TexturePacker::Pack()
{
    if (!m_outOfDate)
        return;
    // Both flags drop together: new positions make the drawn sheet stale, so the next Draw has to
    // start over.
    m_outOfDate = false;
    m_drawn = false;
    // The stackedOn pointers point into this vector, so clearing it ends them along with any frame
    // pointer a caller has kept.
    m_frames.clear();
    // The error state is static and thus shared by all packers; it describes the last packing done
    // by whichever packer ran.
    sErrorState = kErrorNone;
    for (const auto& source : m_sources) {
        if (source->FramesAreMeaningful()) {
            CDocumentPage* page = source->page;
            page->AddRef();
            CPicPage* content = page->GetContent();
            const int count = content ? std::max(1, content->GetNumFrames()) : 0;
            // A negative first means the first frame and a negative last means the final one. With
            // 10 frames, a range of 4 to 2 becomes 4 to 4, because last is clamped from below by
            // first. First must be clamped beforehand, or the bounds of the second clamp could be
            // reversed.
            const int first = std::clamp(source->first < 0 ? 0 : source->first, 0, std::max(0, count - 1));
            const int last = std::clamp(source->last < 0 ? count - 1 : source->last, first, std::max(0, count - 1));
            MATRIX matrix;
            MatrixIdentity(&matrix);
            if (source->instance)
                source->instance->GetMatrix(&matrix);
            for (int f = first; content && f <= last; ++f) {
                SpriteSheetFrame frame;
                frame.data = source;
                frame.frameNumber = f;
                // A frame that cannot be drawn is left out and recorded as an error, while the
                // remaining frames are still packed.
                if (DrawSymbolFrame(page, matrix, f, frame))
                    m_frames.push_back(std::move(frame));
                else
                    sErrorState = kErrorUnreadable;
            }
            page->Release();
        } else {
            SpriteSheetFrame frame;
            frame.data = source;
            if (source->bits && DrawBitmap(source->bits, frame))
                m_frames.push_back(std::move(frame));
            else
                sErrorState = kErrorUnreadable;
        }
    }
    // Every frame gets trim values and a trimmed box even with trimming off, so duplicate
    // detection and drawing need no separate case.
    for (SpriteSheetFrame& frame : m_frames) {
        if (m_trim) {
            Trim(frame);
        } else {
            frame.trimLeft = frame.trimTop = 0;
            frame.trimWidth = frame.pixelWidth;
            frame.trimHeight = frame.pixelHeight;
            frame.packed.trimmed = frame.packed.full;
        }
        frame.packed.placedWidth = frame.trimWidth;
        frame.packed.placedHeight = frame.trimHeight;
    }
    // Each frame is linked to the earliest equal frame that is not stacked itself, so links are
    // one step deep and always point backwards. They are addresses inside m_frames, so the vector
    // must not grow or be reordered after this.
    if (m_stack)
        for (size_t i = 0; i < m_frames.size(); ++i)
            for (size_t j = 0; j < i && !m_frames[i].stackedOn; ++j)
                if (!m_frames[j].stackedOn && SamePixels(m_frames[i], m_frames[j]))
                    m_frames[i].stackedOn = &m_frames[j];
    // Rows, left to right, as wide as the sheet (auto size: about square).
    const int pad = m_shapePadding, border = m_borderPadding;
    int widest = 0;
    int64_t area = 0;
    for (const SpriteSheetFrame& frame : m_frames)
        if (!frame.stackedOn) {
            widest = std::max(widest, frame.packed.placedWidth);
            // Padding is included so the estimate leaves room for the gaps, and the product is
            // taken in 64 bits to avoid int overflow.
            area += int64_t{frame.packed.placedWidth + pad} * (frame.packed.placedHeight + pad);
        }
    // Three 100 by 50 frames with shape padding 2 and border 4 give an area of 3 * 102 * 52 =
    // 15912, whose root rounds up to 127, so rows may be 135 wide. The widest frame is the lower
    // limit, so no frame overruns the border.
    const int width = m_autosize ? std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))))) + 2 * border
                                 : m_width;
    int x = border, y = border, rowHeight = 0, right = 0;
    for (SpriteSheetFrame& frame : m_frames) {
        if (frame.stackedOn)
            continue;
        // The first test keeps the very first frame in the top row even when it is wider than a
        // fixed sheet. In the example above, the second frame would end at 106 + 100 + 4 = 210,
        // past 135, so it wraps to y = 4 + 50 + 2 = 56.
        if (x > border && x + frame.packed.placedWidth + border > width) {
            x = border;
            y += rowHeight + pad;
            rowHeight = 0;
        }
        frame.x = x;
        frame.y = y;
        right = std::max(right, x + frame.packed.placedWidth);
        x += frame.packed.placedWidth + pad;
        rowHeight = std::max(rowHeight, frame.packed.placedHeight);
    }
    // Positions are copied only after every unstacked frame has been placed, so a duplicate shares
    // the sheet area of its original.
    for (SpriteSheetFrame& frame : m_frames)
        if (frame.stackedOn) {
            frame.x = frame.stackedOn->x;
            frame.y = frame.stackedOn->y;
        }
    const int bottom = y + rowHeight + border;
    if (m_autosize) {
        // The row width was only an estimate, so the sheet shrinks to what was used: the three
        // frames above end up on 108 by 162. The lower limit of 1 covers an empty list without a
        // border.
        m_width = std::max(1, right + border);
        m_height = std::max(1, bottom);
    } else if (right + border > m_width || bottom > m_height) {
        // The frames keep their positions even when they run over a fixed size; Draw leaves out
        // the pixels that fall outside.
        sErrorState = kErrorOverflow;
    }
}

int TexturePacker::GetSheetFormat() const
{
    if (!m_exporter)
        return 8;
    // An 8-bit depth is decided before alpha, so such a sheet is never drawn with alpha, whatever
    // the exporter says about its alpha channel.
    if (m_exporter->ColorDepth() == 8)
        return 3;
    return m_exporter->UseAlphaChannel() ? 8 : 7;
}

void TexturePacker::Draw()
{
    if (m_drawn && m_sheet)
        return;
    m_drawn = true;
    m_sheetOnStage = false;
    m_sheet = std::make_unique<CBitBuffer>();
    if (!m_sheet->CreateBits(std::max(1, m_width), std::max(1, m_height)))
        return;
    const bool alpha = GetSheetFormat() == 8;
    SRGB background;
    background.all = 0xFFFFFFFFu;
    if (m_exporter)
        background = m_exporter->BackgroundColor();
    // A sheet with alpha starts fully transparent. Otherwise the background is forced opaque, so
    // an exporter colour with low alpha still fills solidly.
    const uint32_t fill = alpha ? 0u : (background.all | 0xFF000000u);
    m_sheet->LockBits();
    for (int y = 0; y < m_sheet->height(); ++y)
        std::fill(m_sheet->Row(y), m_sheet->Row(y) + m_sheet->width(), fill);
    m_sheet->UnlockBits();
    // A sheet holding a frame that only the live stage draws faithfully
    // has its symbol frames painted there, all at their places at once;
    // bitmaps are laid on as they are.
    m_sheetOnStage = DrawSymbolsOnStage(fill);
    m_sheet->LockBits();
    for (const SpriteSheetFrame& frame : m_frames) {
        if (frame.stackedOn || (m_sheetOnStage && frame.data && frame.data->FramesAreMeaningful()))
            continue;
        for (int y = 0; y < frame.trimHeight; ++y) {
            const int sy = frame.y + y;
            if (sy < 0 || sy >= m_sheet->height())
                continue;
            uint32_t* row = m_sheet->Row(sy);
            for (int x = 0; x < frame.trimWidth; ++x) {
                const int sx = frame.x + x;
                if (sx < 0 || sx >= m_sheet->width())
                    continue;
                const uint32_t p = frame.pixels[static_cast<size_t>(frame.trimTop + y) * frame.pixelWidth + frame.trimLeft + x];
                if (alpha) {
                    // Pixels are stored unblended, transparent ones included, which is enough
                    // because the row layout gives unstacked frames separate areas.
                    row[sx] = p;
                    continue;
                }
                // Premultiplied colour over the background.
                const uint32_t a = p >> 24;
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t c = (p >> shift) & 0xFF, b = (fill >> shift) & 0xFF;
                    // With alpha 128, a premultiplied channel of 100 over a background of 255
                    // gives 100 + 255 * 127 / 255 = 227. The colour is not multiplied by alpha
                    // again, and the limit of 255 keeps one channel from spilling into the next.
                    out |= std::min<uint32_t>(255, c + b * (255 - a) / 255) << shift;
                }
                row[sx] = out;
            }
        }
    }
    m_sheet->UnlockBits();
    m_sheet->SetHasAlpha(alpha);
}

// Paints the symbol frames onto the sheet, which must already be created and filled with this
// background. Returns false when no frame requires the stage, no loaded player is found or the
// tile buffer cannot be made; no symbol has been painted at that point.
bool TexturePacker::DrawSymbolsOnStage(std::uint32_t background)
{
    const auto symbolFrame = [](const SpriteSheetFrame& f) {
        return !f.stackedOn && f.data && f.data->FramesAreMeaningful() && f.data->page && f.data->page->GetContent();
    };
    const bool needed = std::any_of(m_frames.begin(), m_frames.end(),
                                    [](const SpriteSheetFrame& f) { return f.throughLiveStage; });
    // A true value of needed proves that m_frames is not empty, so front() may be called.
    IStagePlayer* player = needed ? LiveStageOf(m_frames.front().data ? m_frames.front().data->page : nullptr) : nullptr;
    if (!player || !player->IsMovieLoaded())
        return false;
    SRGB clear;
    clear.all = background;
    const auto add = [&](const SpriteSheetFrame& f, int dx, int dy) {
        f.data->page->AddRef();
        // The offset is the tile's corner on the sheet, or 0, 0 when the sheet is painted in one
        // go; SheetMatrix subtracts it from the frame's position.
        player->AddFrameToSpriteSheet(f.data->page->GetContent(), static_cast<unsigned long>(std::max(0, f.frameNumber)),
                                      SheetMatrix(f, dx, dy));
        f.data->page->Release();
    };
    // Up to this many pixels a side the sheet is painted at once; a larger
    // one tile by tile.
    constexpr int kTile = 2048;
    const int width = m_sheet->width(), height = m_sheet->height();
    if (width <= kTile && height <= kTile) {
        player->BeginSpriteSheetExport(m_sheet.get(), clear, true);
        for (const SpriteSheetFrame& f : m_frames)
            if (symbolFrame(f))
                add(f, 0, 0);
        player->FinishSpriteSheetExport();
        return true;
    }
    CBitBuffer tile;
    if (!tile.CreateBits(kTile, kTile))
        return false;
    // A 3000 by 2500 sheet takes tiles at 0 and 2048 in both directions. A frame crossing a tile
    // edge is added to each tile it touches, and each tile receives its own part.
    for (int tx = 0; tx < width; tx += kTile)
        for (int ty = 0; ty < height; ty += kTile) {
            bool begun = false;
            for (const SpriteSheetFrame& f : m_frames) {
                if (!symbolFrame(f) || !InTile(f, tx, ty, kTile))
                    continue;
                // The export begins only when a tile has its first frame. Empty tiles are skipped,
                // and their area keeps the fill that Draw put there.
                if (!begun) {
                    tile.LockBits();
                    // One buffer serves all tiles, so the previous tile's pixels must be wiped
                    // first.
                    for (int y = 0; y < kTile; ++y)
                        std::fill(tile.Row(y), tile.Row(y) + kTile, background);
                    tile.UnlockBits();
                    player->BeginSpriteSheetExport(&tile, clear, true);
                    begun = true;
                }
                add(f, tx, ty);
            }
            if (!begun)
                continue;
            // The export is closed before the tile is read, and once for each begin, so the next
            // tile starts a new one.
            player->FinishSpriteSheetExport();
            tile.LockBits();
            m_sheet->LockBits();
            // Tiles on the right and bottom edges are cut to the sheet; in the 3000 by 2500 case
            // the last one copies 952 by 452 pixels.
            const int w = std::min(kTile, width - tx), h = std::min(kTile, height - ty);
            for (int y = 0; y < h; ++y)
                std::copy(tile.Row(y), tile.Row(y) + w, m_sheet->Row(ty + y) + tx);
            m_sheet->UnlockBits();
            tile.UnlockBits();
        }
    return true;
}

CBitBuffer* TexturePacker::GetPackedSpriteSheet()
{
    // Pack goes first because it may change the sheet size and clears m_drawn, which makes Draw
    // rebuild. With nothing out of date both return at once and the same buffer is handed back.
    Pack();
    Draw();
    return m_sheet.get();
}

namespace {

bool WriteText(const std::filesystem::path& path, const CString& text, const CString& encoding)
{
    // Binary mode prevents newline translation, which would insert single bytes into two-byte text
    // on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    CString lower = encoding;
    lower.MakeLower();
    // The encoding name is compared without regard to case. UTF-8 text gets a byte order mark; any
    // other name leads to little-endian UTF-16, with a mark only when the name is utf16.
    if (lower == CString(SpriteSheet::c_str_UTF8Encoding)) {
        const std::string utf8 = text.ToUtf8();
        out << "\xEF\xBB\xBF" << utf8;
    } else {
        if (lower == CString(SpriteSheet::c_str_UTF16Encoding))
            out << "\xFF\xFE";
        for (char16_t unit : text.Str()) {
            // The low byte goes first on any platform, so the unit 0x20AC is written as AC 20.
            out.put(static_cast<char>(unit & 0xFF));
            out.put(static_cast<char>(unit >> 8));
        }
    }
    // Flushing before the check makes a failed write, such as on a full disk, show in the result
    // instead of going unnoticed when the stream closes.
    return static_cast<bool>(out.flush());
}

}  // namespace

bool TexturePacker::ExportSpriteSheet(const CString& basePath, CString& dataText, bool writeDataFile)
{
    dataText.Empty();
    CBitBuffer* sheet = GetPackedSpriteSheet();
    bool written = true;
    if (m_exporter && sheet) {
        const CString imagePath = basePath + CString(u".") + m_exporter->FileExtension();
        written = m_exporter->ExportFromBitBuffer(sheet, imagePath);
        // The name is set before the data format runs, so the format can read it from the packer,
        // and it is cleared again at the end. An image path of out/hero.png gives hero.png.
        m_imageFileName = CString::FromUtf8(std::filesystem::path(imagePath.ToUtf8()).filename().string());
    }
    if (SpriteSheet::IExport* format = Format()) {
        CString text;
        format->StartExport(this, text);
        // Stacked frames are exported as well, each with the position of its original, so the data
        // lists every frame even though the sheet holds the picture once.
        for (const SpriteSheetFrame& frame : m_frames)
            format->ExportFrame(frame, m_trim, text);
        format->FinishExport(this, text);
        format->Cleanup();
        // The caller receives the text whether or not the file can be written or is kept.
        dataText = text;
        const std::filesystem::path dataPath((basePath + CString(u".") + format->extension).ToUtf8());
        // WriteText stands on the left so that a failed image export does not short-circuit it
        // away; the result is true only if both succeeded.
        written = WriteText(dataPath, text, format->encoding) && written;
        if (!writeDataFile) {
            // The error code overload keeps a failed removal from throwing, and such a failure
            // does not affect the result.
            std::error_code error;
            std::filesystem::remove(dataPath, error);
        }
    }
    m_imageFileName.Empty();
    const CString options = CString::FromUtf8(std::to_string(m_width) + "x" + std::to_string(m_height));
    PemblyHelper::LogPemblyEvent(u"Sketch Command", u"Publish Sprite Sheet", options.GetString(), nullptr);
    return written;
}
