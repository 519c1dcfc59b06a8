/*
 * Runs numbered image sequences for the exporters and supplies the drawing, pixel and file helpers
 * they share. ExportMovie splits the output path once, gathers the pages and hands each to
 * ExportDocumentPage, which puts the name of each frame into outputPath and calls the virtual
 * ExportImage. One counter is passed by reference through the whole run, so numbering continues
 * from page to page. Setup supplies the path, document and bounds that the later calls read.
 */
#include "ImageExport/Exporter.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDocStage.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "Renderer/Draw.h"
#include "Utility/CStringZ.h"
#include "Utility/DialogHandler.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/BitBuffer.h"

// Overwrites exportBounds when there is a document, so a caller that wants its own area must set
// it after this call. Without a document both bounds keep their previous values.
void CExporter::Setup(const CString& path, CSketchDoc* doc, bool f)
{
    outputPath = path;
    document = doc;
    flag = f;
    if (doc) {
        StageOf(*doc).GetPaperBounds(&stageBounds);
        exportBounds = stageBounds;
    }
}

namespace {

// The document's pages outside the trash, in list order.
std::vector<CDocumentPage*> ExportedPages(CSketchDoc* doc)
{
    // Stays empty for a null document. The pointers carry no reference of their own;
    // ExportDocumentPage takes one while it works on a page.
    std::vector<CDocumentPage*> pages;
    for (CDocumentPage* page = doc ? PagesOf(*doc).GetFirstPage() : nullptr; page; page = page->GetNextPage())
        if (!(page->GetParentID() == kTrashFolderID))
            pages.push_back(page);
    return pages;
}

// Holds a reference to a page for the length of a scope, so each early return gives it back. The
// page must not be null, and copying is disabled because a copy would release the same reference
// twice.
struct PageUse {
    CDocumentPage* page;
    explicit PageUse(CDocumentPage* p) : page(p) { page->AddRef(); }
    ~PageUse() { page->Release(); }
    PageUse(const PageUse&) = delete;
    PageUse& operator=(const PageUse&) = delete;
};

} // namespace

bool CExporter::ExportMovie(bool, bool*)
{
    // The base path is the text before the last full stop of the whole path
    // (when that is not its first character), the extension that stop and
    // what follows.
    const int dot = outputPath.ReverseFind(u'.');
    // The split has to happen before any frame is written, since ExportDocumentPage overwrites
    // outputPath. "seq.png" gives "seq" and ".png"; "seq" stays whole with an empty extension.
    const CString basePath = dot >= 1 ? outputPath.Left(dot) : outputPath;
    const CString extension = dot >= 1 ? outputPath.Mid(dot) : CString();
    if (!document && !singlePage)
        return false;
    std::vector<CDocumentPage*> pages;
    if (document) {
        for (CDocumentPage* page = PagesOf(*document).GetFirstPage(); page; page = page->GetNextPage()) {
            page->AddRef();
            page->Release();
        }
        kestoprocore::ui::GetMasterKestoDialogHandler()->DoMissingFontCheckAndShow(document);
        if (!singlePage)
            pages = ExportedPages(document);
    }
    auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_EXPORT_SEQUENCE=Exporting Image Sequence", 55);
    // Each page takes 64 steps of the range, however many frames it has.
    progress->SetRange(0, singlePage ? 64 : 64 * static_cast<int>(pages.size()));
    // File numbers are one above the zero-based frame: firstFrame 0 starts at 1 and 10 starts at
    // 11, while a negative value also starts at 1. Two pages of three frames each are numbered
    // 0001 to 0003 and 0004 to 0006.
    int counter = firstFrame < 0 ? 1 : firstFrame + 1;
    if (singlePage)
        return ExportDocumentPage(singlePage, progress, basePath, extension, 0, counter);
    for (size_t i = 0; i < pages.size(); ++i)
        if (!ExportDocumentPage(pages[i], progress, basePath, extension, static_cast<int>(i), counter))
            return false;
    return true;
}

bool CExporter::ExportDocumentPage(CDocumentPage* page,
                                   const std::shared_ptr<kestoprocore::ui::ProgressIndicator>& progress,
                                   CString basePath, CString extension, int pagePosition, int& counter)
{
    if (!page)
        return false;
    PageUse use(page);
    CPicPage* timeline = page->GetContent();
    if (!timeline)
        return false;
    const int n = timeline->GetNumFrames(true);
    const int last = std::min(endFrame, n);
    // The range excludes its end: firstFrame 2 and endFrame 5 on a page of ten frames export
    // frames 2, 3 and 4. A start at or past the end writes nothing and still succeeds.
    for (int i = std::max(firstFrame, 0); i < last; ++i) {
        if (progress) {
            // For the second page at frame 5 of 10 this gives 64 + 32 = 96.
            progress->SetPos(64 * pagePosition + (64 * i) / std::max(n, 1));
            if (progress->CheckCancelButton())
                return false;
        }
        if (singlePage && timeline->IsEmptyFrame(i)) {
            // The number advances for a skipped frame too, so names keep matching frame positions:
            // with the second of three frames empty, the files are 0001 and 0003.
            ++counter;
            continue;
        }
        CStringZ name;
        if (n < 2)
            name.ReplaceInString("$$$/IDS_IMPORTEXPORT_FILEPATH_1=@0@1", basePath, extension);
        else {
            CString number;
            number.Format(u"%04d", counter);
            name.ReplaceInString("$$$/IDS_IMPORTEXPORT_FILEPATH=@0@1@2", basePath, number, extension);
        }
        // ExportImage has no path parameter; this member is how the concrete exporter learns which
        // file to write.
        outputPath = name;
        if (!ExportImage(page, i, false))
            return false;
        ++counter;
    }
    return true;
}

namespace exportrender {

SRGB BackgroundOf(CSketchDoc* doc)
{
    if (doc)
        return StageOf(*doc).GetBackgroundColor();
    SRGB white;
    white.all = 0xFFFFFFFF;
    return white;
}

IStagePlayer* PlayerOf(CSketchDoc* doc)
{
    return doc ? PlayersOf(*doc).GetStagePlayer() : nullptr;
}

// A given object takes precedence over the timeline. With neither, the buffer is only filled with
// the background.
void Draw(CBitBuffer& buffer, CPicPage* timeline, CPicObj* object, int frame,
          std::initializer_list<const MATRIX*> matrices, SRGB background, bool smooth)
{
    CDrawBits draw(&buffer, smooth, true);
    draw.viewOptions.fullQuality = true;
    for (const MATRIX* m : matrices)
        if (m)
            draw.Concat(m);
    draw.SetFrame(frame);
    draw.FillBackground(background);
    if (object)
        object->Draw(&draw);
    else if (timeline)
        timeline->Draw(&draw);
    draw.DrawFlush();
}

namespace {

// 16.16 alpha / 255, rounded.
uint32_t AlphaFactor(uint32_t alpha)
{
    // Doubling before the division, then adding 1 and halving, rounds to nearest without
    // fractions: alpha 128 gives 32897 (exactly 32896.5). The largest product, for alpha 255,
    // still fits 32 bits.
    return (alpha * 65536 * 2 / 255 + 1) / 2;
}

template <class Fn>
void ForEachPixel(CBitBuffer& buffer, Fn fn)
{
    // A buffer without valid bits or with another depth is left unchanged, and the caller gets no
    // sign of it.
    if (!buffer.BitsValid() || buffer.depth() != 32)
        return;
    buffer.LockBits();
    for (int32_t y = 0; y < buffer.height(); ++y) {
        uint32_t* row = buffer.Row(y);
        for (int32_t x = 0; x < buffer.width(); ++x)
            row[x] = fn(row[x]);
    }
    buffer.UnlockBits();
}

} // namespace

void Unpremultiply(CBitBuffer& buffer)
{
    ForEachPixel(buffer, [](uint32_t p) -> uint32_t {
        const uint32_t a = p >> 24;
        if (a == 255)
            return p;
        if (a == 0)
            return 0;
        const uint32_t f = AlphaFactor(a);
        // Channel 64 at alpha 128 becomes 127. The clamp matters when a channel is larger than its
        // alpha: the quotient would pass 255 and spill into the neighbouring channel.
        auto straight = [f](uint32_t c) { return std::min<uint32_t>((c * 65536 * 2 / f + 1) / 2, 255); };
        return a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 | straight(p & 0xFF);
    });
}

void Premultiply(CBitBuffer& buffer)
{
    ForEachPixel(buffer, [](uint32_t p) -> uint32_t {
        const uint32_t a = p >> 24;
        if (a == 255)
            return p;
        if (a == 0)
            return 0;
        const uint32_t f = AlphaFactor(a);
        // Adding 0x8000 before the shift rounds to nearest: channel 127 at alpha 128 gives 64
        // again.
        auto times = [f](uint32_t c) { return (c * f + 0x8000) >> 16; };
        return a << 24 | times((p >> 16) & 0xFF) << 16 | times((p >> 8) & 0xFF) << 8 | times(p & 0xFF);
    });
}

} // namespace exportrender

namespace exporterfiles {

bool WriteReplacing(const CString& path, const std::function<bool(const CString& partial)>& write)
{
    if (path.IsEmpty())
        return false;
    // The sibling lies in the same directory as the target, so the rename does not have to cross
    // file systems.
    const CString partial = path + u".~part";
    const std::string partialUtf8 = partial.ToUtf8();
    bool written = false;
    try {
        written = write(partial);
    } catch (...) {
        std::remove(partialUtf8.c_str());
        throw;
    }
    // The rename is tried only after a successful write, so until then an existing target is
    // untouched. `write` must have closed its file by the time it returns.
    if (!written || std::rename(partialUtf8.c_str(), path.ToUtf8().c_str()) != 0) {
        std::remove(partialUtf8.c_str());
        return false;
    }
    return true;
}

void ShowBitmapTooLarge()
{
    SketchUtilities::DisplayMessageBox("$$$/IDS_BITMAP_TOO_LARGE=The bitmap is too large. The largest bitmap that can be "
                                       "created is 8000x8000 pixels.",
                                       0, false);
}

} // namespace exporterfiles
