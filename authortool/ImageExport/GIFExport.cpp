/*
 * Writes single frames as still GIFs and whole documents as animated ones. Frames are rendered at
 * width by height, reduced to 8-bit indices into a colour table and handed to a GifWriter, whose
 * output goes through a sibling file to outputPath. An animation settles its one table before the
 * first frame is encoded, sampling the frames beforehand if the palette is adaptive. The
 * background is appended as the last table entry, and that index doubles as the transparent one.
 * The options, the size and exportBounds must be set before an export call, because rendering
 * reads them directly.
 */
#include "ImageExport/GIFExport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"
#include "ImageExport/GifWriter.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "ColorReduction/BitBufferColorConversion.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

using kestoprocore::KSPreferences;

namespace {

constexpr const char16_t* kGifSection = u"GIF";

// Appends the background as an entry of the table; its index.
int AppendBackground(SColorTable& table, SRGB background)
{
    // The clamp keeps the new entry inside 256 slots: a table of 216 colours gets it at index 216,
    // while a full table of 256 loses its last colour to it at index 255.
    const int n = std::clamp(table.n, 0, 255);
    SRGB& c = table.colors[n];
    c.all = background.all;
    // Only the colour comes from the background; the entry itself is made opaque whatever alpha
    // the background carries.
    c.rgb.alpha = 255;
    table.n = n + 1;
    return n;
}

// A GIF file written through the writer into a sibling file of `path`.
bool WriteGif(const CString& path, const std::function<bool(GifWriter& writer)>& write)
{
    return exporterfiles::WriteReplacing(path, [&](const CString& partial) {
        // The writer refers to the stream and the stream to the file, so they are declared in this
        // order and destroyed in the reverse one.
        CFile file(partial.GetString(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        GifStreamFile stream(&file);
        GifWriter writer(&stream);
        if (!write(writer))
            return false;
        // The writer is asked after everything has been encoded, and the file is closed before
        // returning because WriteReplacing renames it next.
        const bool good = writer.Good();
        file.Close();
        return good;
    });
}

} // namespace

GIFExport::GIFExport() = default;

void GIFExport::LoadProfile()
{
    // A value above 0 selects the standard colours in the exports; 0 or less makes them derive a
    // palette from the rendered picture.
    paletteChoice = KSPreferences::GetProfileInt(kGifSection, u"Num Colors", 1);
    resolution = KSPreferences::GetProfileInt(kGifSection, u"DPI", 0x480000);
    size = KSPreferences::GetProfileInt(kGifSection, u"Size", 0);
    smooth = KSPreferences::GetProfileInt(kGifSection, u"Smooth", 1) != 0;
    interlace = KSPreferences::GetProfileInt(kGifSection, u"Interlace", 0) != 0;
    transparent = KSPreferences::GetProfileInt(kGifSection, u"Transparent", 0) != 0;
    dither = KSPreferences::GetProfileInt(kGifSection, u"Dither", 0);
    loopCount = KSPreferences::GetProfileInt(kGifSection, u"Loop", 0);
}

// The key names must stay the same as in LoadProfile, and the flags are stored as 0 or 1 to match
// its test against 0.
void GIFExport::WriteProfile()
{
    KSPreferences::WriteProfileInt(kGifSection, u"Num Colors", paletteChoice);
    KSPreferences::WriteProfileInt(kGifSection, u"DPI", resolution);
    KSPreferences::WriteProfileInt(kGifSection, u"Size", size);
    KSPreferences::WriteProfileInt(kGifSection, u"Smooth", smooth ? 1 : 0);
    KSPreferences::WriteProfileInt(kGifSection, u"Interlace", interlace ? 1 : 0);
    KSPreferences::WriteProfileInt(kGifSection, u"Transparent", transparent ? 1 : 0);
    KSPreferences::WriteProfileInt(kGifSection, u"Dither", dither);
    KSPreferences::WriteProfileInt(kGifSection, u"Loop", loopCount);
}

bool GIFExport::EditOptions()
{
    return kestoprocore::ui::GetMasterKestoDialogHandler()->DoExportGIFDialog(document, this);
}

int GIFExport::FrameDelay(int32_t frameRate)
{
    // GIF counts delays in hundredths of a second and the rate is 16.16: 24 frames per second is
    // 0x180000, which gives 4, the fraction being dropped. A rate of 0 or below gives 0 instead of
    // a division by zero.
    return frameRate > 0 ? static_cast<int>(int64_t{0x640000} / frameRate) : 0;
}

SRGB GIFExport::Background() const
{
    return exportrender::BackgroundOf(document);
}

void GIFExport::TouchPages() const
{
    for (CDocumentPage* page = document ? PagesOf(*document).GetFirstPage() : nullptr; page; page = page->GetNextPage()) {
        page->AddRef();
        page->Release();
    }
}

std::vector<CDocumentPage*> GIFExport::Pages() const
{
    std::vector<CDocumentPage*> pages;
    for (CDocumentPage* page = document ? PagesOf(*document).GetFirstPage() : nullptr; page; page = page->GetNextPage())
        if (!(page->GetParentID() == kTrashFolderID))
            pages.push_back(page);
    return pages;
}

void GIFExport::RenderFrame(CBitBuffer& buffer, CDocumentPage* page, int frame, SRGB fill, bool usePlayer)
{
    CPicPage* timeline = page ? page->GetContent() : nullptr;
    // The bits are created before the timeline is checked, so even a page without content leaves
    // the caller a buffer of the expected size. A width or height of 0 or less becomes 1.
    if (!buffer.CreateBits(std::max(width, 1), std::max(height, 1)))
        AfxThrowMemoryException();
    if (!timeline)
        return;
    // When there is no player, or the caller does not want one, the frame is drawn by
    // exportrender::Draw below. `smooth` reaches only that path, and `dither` only the player.
    IStagePlayer* player = usePlayer ? exportrender::PlayerOf(document) : nullptr;
    if (player) {
        // The player's matrix maps to 20 units per pixel, so a 100-pixel width spans 2000; the
        // direct drawing below maps straight to pixels. Each pair holds the low and high edge, x
        // first and then y.
        const SRECT pixels{0, buffer.width() * 20, 0, buffer.height() * 20};
        MATRIX matrix;
        MatrixMap(&exportBounds, &pixels, &matrix);
        player->DrawPage(timeline, &matrix, &buffer, fill, frame, dither != 0);
        return;
    }
    const SRECT pixels{0, buffer.width(), 0, buffer.height()};
    MATRIX matrix;
    MatrixMap(&exportBounds, &pixels, &matrix);
    exportrender::Draw(buffer, timeline, nullptr, frame, {&matrix}, fill, smooth);
}

void GIFExport::ReduceToTable(const CBitBuffer& frame, const SColorTable& table, int clearIndex, bool appended,
                              CBitBuffer& out)
{
    // The output carries the full table, including an appended entry, although the colour search
    // below may use fewer entries. The indices agree because only the last entry is left out.
    if (!out.CreateBits(frame.width(), frame.height(), 8, &table))
        AfxThrowMemoryException();
    // The nearest entry among the table's own colours, the background entry
    // left out when it was appended for transparency.
    SColorTable colours = table;
    // With 216 colours and the background at index 216, the search sees only 0 to 215. An opaque
    // pixel of exactly the background colour therefore cannot land on the transparent index.
    if (appended && colours.n > 0)
        --colours.n;
    const ColorInverseTable inverse(colours);
    const SRGB background = Background();
    for (int32_t y = 0; y < frame.height(); ++y) {
        const uint32_t* in = frame.Row(y);
        uint8_t* to = out.Row8(y);
        for (int32_t x = 0; x < frame.width(); ++x) {
            const uint32_t p = in[x];
            const uint32_t a = p >> 24;
            // Only pixels with alpha 0 take the clear index; partly covered ones are blended with
            // the background. With a negative clear index, empty pixels are blended as well and
            // get the entry nearest to the background.
            if (a == 0 && clearIndex >= 0) {
                to[x] = static_cast<uint8_t>(clearIndex);
                continue;
            }
            // Premultiplied colour over the background.
            auto over = [&](int shift, uint32_t b) {
                // The channel already contains its alpha, so only the background is weighted: 64
                // at alpha 128 over 255 gives 64 + 127 = 191. The clamp keeps the sum within a
                // byte.
                return std::min<uint32_t>(((p >> shift) & 0xFF) + b * (255 - a) / 255, 255);
            };
            SRGB c;
            c.rgb.red = static_cast<uint8_t>(over(16, background.rgb.red));
            c.rgb.green = static_cast<uint8_t>(over(8, background.rgb.green));
            c.rgb.blue = static_cast<uint8_t>(over(0, background.rgb.blue));
            c.rgb.alpha = 255;
            to[x] = inverse.Nearest(c);
        }
    }
}

// Builds the table and the indexed buffer first and opens the file only afterwards, so a failed
// conversion touches nothing on disk.
bool GIFExport::ExportImage(CDocumentPage* page, int frame, bool)
{
    if (!page || !page->GetContent())
        return false;
    const SRGB background = Background();
    CBitBuffer rendered;
    CBitBuffer indexed;
    int backgroundIndex = 0;
    // -1 means that no entry is transparent; ReduceToTable then blends clear pixels like the
    // others.
    int transparentIndex = -1;
    if (paletteChoice > 0) {
        SColorTable table{};
        SetStandardColors(&table);
        if (transparent) {
            transparentIndex = backgroundIndex = AppendBackground(table, background);
        } else {
            // Without transparency no entry is added; the standard colour closest to the
            // background serves as the background index.
            backgroundIndex = ColorInverseTable(table).Nearest(background);
            table.colors[backgroundIndex].rgb.alpha = 255;
        }
        SRGB clear;
        clear.all = 0;
        // A transparent export is rendered over zero so that untouched pixels keep alpha 0, which
        // is how ReduceToTable recognises them. Over the opaque background they could not be told
        // from drawn ones.
        RenderFrame(rendered, page, frame, transparent ? clear : background, true);
        ReduceToTable(rendered, table, transparent ? transparentIndex : -1, transparent, indexed);
    } else {
        // The adaptive path renders into the buffer that is then converted in place, so `rendered`
        // stays unused here.
        RenderFrame(indexed, page, frame, background, true);
        if (!BitBufferColorConversion::ConvertBitBuffer(indexed, 8, background, dither))
            return false;
        if (transparent) {
            SColorTable table = *indexed.ColorTable();
            transparentIndex = backgroundIndex = AppendBackground(table, background);
            indexed.SetColorTable(table);
        }
    }
    return WriteGif(outputPath, [&](GifWriter& writer) {
        if (!writer.EncodeHeader(&indexed, interlace, backgroundIndex, transparent))
            return false;
        // In a GIF the control block applies to the image that follows it, so it has to be written
        // before EncodeImage.
        if (transparent)
            writer.EncodeControl(transparentIndex, 0, 1);
        writer.EncodeImage(0, 0, indexed.width(), indexed.height());
        return writer.EncodeEnd();
    });
}

// ----- AnimatedGIFExport ------------------------------------------------------------------------

AnimatedGIFExport::AnimatedGIFExport()
{
    animated = true;
}

// Renders the frames of the exported pages once just to collect their colours, so that the whole
// movie can share one palette. The frames are rendered again when they are written.
bool AnimatedGIFExport::ExtractAdaptivePallete(SColorTable& out)
{
    const bool usePlayer = document && RequiresZuzorArodPreview(ModelOf(document));
    samplePaletteIndices = false;
    GCalcPalette palette;
    const SRGB background = Background();
    for (CDocumentPage* page : Pages()) {
        CPicPage* timeline = page->GetContent();
        const int n = timeline ? timeline->GetNumFrames(true) : 0;
        for (int i = 0; i < n; ++i) {
            CBitBuffer buffer;
            RenderFrame(buffer, page, i, background, usePlayer);
            const SRECT rect{0, buffer.width(), 0, buffer.height()};
            palette.AddPixels(&buffer, rect, false, nullptr);
        }
    }
    out = SColorTable{};
    // At most 255 colours are asked for, which leaves one of the 256 slots for the background
    // entry that ExportMovie appends.
    palette.CalcPalette(&out, 255);
    return true;
}

bool AnimatedGIFExport::ExportMovie(bool, bool*)
{
    if (!document)
        return false;
    const SRGB background = Background();
    SColorTable table{};
    int backgroundIndex = 0;
    int n = 0;
    if (paletteChoice > 0) {
        SetStandardColors(&table);
        // The nearest entry is looked up before the append, so backgroundIndex names a standard
        // colour while n names the extra entry. In the adaptive branch both are the same index.
        backgroundIndex = ColorInverseTable(table).Nearest(background);
        if (backgroundIndex < table.n)
            table.colors[backgroundIndex].rgb.alpha = 255;
        n = AppendBackground(table, background);
    } else {
        ExtractAdaptivePallete(table);
        n = backgroundIndex = AppendBackground(table, background);
    }
    const std::vector<CDocumentPage*> pages = Pages();
    TouchPages();
    kestoprocore::ui::GetMasterKestoDialogHandler()->DoMissingFontCheckAndShow(document);
    auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_GIF_MOVIE=Exporting Animated GIF", 55);
    progress->SetRange(0, 64 * static_cast<int>(pages.size()));
    // One delay is computed from the document's frame rate and used for the frames of every page.
    const int delay = FrameDelay(StageOf(*document).GetFrameRate());
    bool cancelled = false;
    const bool written = WriteGif(outputPath, [&](GifWriter& writer) {
        bool started = false;
        for (size_t p = 0; p < pages.size(); ++p) {
            CPicPage* timeline = pages[p]->GetContent();
            const int frames = timeline ? timeline->GetNumFrames(true) : 0;
            for (int i = 0; i < frames; ++i) {
                // Page index 1 at frame 3 of 12 gives 64 + 16 = 80.
                progress->SetPos(static_cast<int>(64 * p) + 64 * i / std::max(frames, 1));
                // Returning false makes WriteReplacing delete the sibling file, so a cancelled
                // export leaves an earlier file at outputPath as it was.
                if (progress->CheckCancelButton()) {
                    cancelled = true;
                    return false;
                }
                CBitBuffer rendered, indexed;
                SRGB clear;
                clear.all = 0;
                RenderFrame(rendered, pages[p], i, transparent ? clear : background, true);
                if (paletteChoice > 0) {
                    // The last entry is kept out of the colour search in both modes, so index n is
                    // reserved: only clear pixels receive it, and only in a transparent export.
                    ReduceToTable(rendered, table, transparent ? n : -1, true, indexed);
                } else {
                    // The shared table is attached before the conversion, which is meant to use
                    // these colours and not a palette of the frame's own.
                    rendered.SetColorTable(table);
                    if (!BitBufferColorConversion::ConvertBitBufferForPreciseColor(rendered, 8, background, 0))
                        return false;
                    if (transparent) {
                        // What the frame leaves clear shows the background entry.
                        CBitBuffer again;
                        // The conversion has replaced the 32-bit pixels by indices and their alpha
                        // is gone, so the frame is rendered a second time over zero just to find
                        // the clear pixels.
                        RenderFrame(again, pages[p], i, clear, true);
                        for (int32_t y = 0; y < again.height(); ++y)
                            for (int32_t x = 0; x < again.width(); ++x)
                                if ((again.Row(y)[x] >> 24) == 0)
                                    rendered.Row8(y)[x] = static_cast<uint8_t>(n);
                    }
                    // The indices are copied as they are into a buffer created with the movie's
                    // table, without another colour search.
                    if (!indexed.CreateBits(rendered.width(), rendered.height(), 8, &table))
                        AfxThrowMemoryException();
                    for (int32_t y = 0; y < rendered.height(); ++y)
                        std::copy(rendered.Row8(y), rendered.Row8(y) + rendered.width(), indexed.Row8(y));
                }
                // The header takes its size and table from the first indexed frame, so it waits
                // until one exists and is written once. The loop count follows it, ahead of any
                // image.
                if (!started) {
                    if (!writer.EncodeHeader(&indexed, interlace, backgroundIndex, true))
                        return false;
                    writer.transparentIndex = n;
                    writer.EncodeLoopCount(loopCount);
                    started = true;
                }
                if (transparent)
                    writer.WriteTransparentFrame(&indexed, delay);
                else
                    writer.WriteOpaqueFrame(&indexed, delay);
            }
        }
        // A document without a single frame never starts the file; the result is then false and no
        // GIF is produced.
        return started && writer.EncodeEnd();
    });
    return written && !cancelled;
}

// Makes the animated GIF from publishing options instead of paletteChoice: it settles the table,
// appends the background, then writes the frames. Progress goes to the indicator that is already
// running.
bool AnimatedGIFExport::BuildMovie(const GifPubOptions& options)
{
    if (!document)
        return false;
    const bool usePlayer = RequiresZuzorArodPreview(ModelOf(document));
    const SRGB background = Background();
    const std::vector<CDocumentPage*> pages = Pages();
    SColorTable table{};
    // Standard colours alone need no sampling. Otherwise a palette file takes precedence over the
    // adaptive choice, and in both cases the final table is calculated from the rendered frames.
    if (options.useStandardColors && !options.adaptive) {
        SetStandardColors(&table);
    } else {
        // The palette of a palette file, or sampled from the frames.
        SColorTable sampling{};
        // When set, each frame is first reduced to the `sampling` table and counted by index, so
        // the palette is calculated from the colours of that table and not from the raw pixels.
        bool sampleIndexed = false;
        bool sample = false;
        if (options.usePaletteFile) {
            std::FILE* file = options.paletteFile.IsEmpty() ? nullptr : std::fopen(options.paletteFile.ToUtf8().c_str(), "rb");
            // Room for 256 colours of three bytes each; anything further in the file is not read.
            uint8_t bytes[768] = {};
            const size_t got = file ? std::fread(bytes, 1, sizeof bytes, file) : 0;
            if (file)
                std::fclose(file);
            int count = 0;
            // Only whole triples are taken, so 10 bytes give three colours and the last byte is
            // ignored.
            for (size_t i = 0; i + 2 < got && count < 256; i += 3) {
                SRGB c;
                c.rgb.red = bytes[i];
                c.rgb.green = bytes[i + 1];
                c.rgb.blue = bytes[i + 2];
                c.rgb.alpha = 255;
                // Drops a colour only when it equals the one just stored: A A B A becomes A B A. A
                // run of identical padding at the end thus shrinks to one entry.
                if (count > 0 && sampling.colors[count - 1].all == c.all)
                    continue;
                sampling.colors[count++] = c;
            }
            sampling.n = std::min(count, 255);
            // A file that is missing, empty or holds just one colour leaves at most one entry, and
            // the standard colours take its place.
            if (sampling.n <= 1)
                SetStandardColors(&sampling);
            sampleIndexed = true;
            sample = true;
        } else if (options.adaptive) {
            // Adaptive together with standard colours means the frames are matched to the standard
            // table before counting; adaptive alone counts their full colours.
            sampleIndexed = options.useStandardColors;
            if (sampleIndexed)
                SetStandardColors(&sampling);
            sample = true;
        }
        samplePaletteIndices = sampleIndexed;
        GCalcPalette palette;
        if (sample)
            for (CDocumentPage* page : pages) {
                CPicPage* timeline = page->GetContent();
                const int n = timeline ? timeline->GetNumFrames(true) : 0;
                for (int i = 0; i < n; ++i) {
                    CBitBuffer rendered;
                    RenderFrame(rendered, page, i, background, usePlayer);
                    const SRECT rect{0, rendered.width(), 0, rendered.height()};
                    if (sampleIndexed) {
                        CBitBuffer indexed;
                        ReduceToTable(rendered, sampling, -1, false, indexed);
                        palette.AddPixels(&indexed, rect, true, &sampling);
                    } else {
                        palette.AddPixels(&rendered, rect, false, nullptr);
                    }
                }
            }
        // One colour of the allowance is kept for the background: 256 asks for 255 and 64 for 63.
        // Small allowances are raised to 3, so a maximum of 2 still asks for three colours.
        palette.CalcPalette(&table, std::max(3, std::min(255, options.maxColors - 1)));
        if (!sample)
            table = SColorTable{};
    }
    // Copied before the append, so the search for an opaque background index sees only the
    // palette's own colours and cannot return the reserved entry n.
    SColorTable colours = table;
    const int n = AppendBackground(table, background);
    const int backgroundIndex = transparent ? n : ColorInverseTable(colours).Nearest(background);
    TouchPages();
    kestoprocore::ui::GetMasterKestoDialogHandler()->DoMissingFontCheckAndShow(document);
    // Unlike ExportMovie, this creates no indicator of its own. There may be none, in which case
    // the export runs without progress and cannot be cancelled from here.
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> progress =
        kestoprocore::ui::ProgressIndicator::GetCurrentInstance();
    const int delay = FrameDelay(StageOf(*document).GetFrameRate());
    bool cancelled = false;
    const bool written = WriteGif(outputPath, [&](GifWriter& writer) {
        // An undrawn buffer supplies the size and the table for the header, so the header does not
        // depend on the first frame. A document without frames therefore still gets a header and
        // an end.
        CBitBuffer first;
        if (!first.CreateBits(std::max(width, 1), std::max(height, 1), 8, &table))
            AfxThrowMemoryException();
        if (!writer.EncodeHeader(&first, interlace, backgroundIndex, true))
            return false;
        writer.transparentIndex = n;
        writer.EncodeLoopCount(loopCount);
        for (size_t p = 0; p < pages.size(); ++p) {
            CPicPage* timeline = pages[p]->GetContent();
            const int frames = timeline ? timeline->GetNumFrames(true) : 0;
            for (int i = 0; i < frames; ++i) {
                if (progress) {
                    // The position is a fraction of the whole: page index 1 of 2 at frame 5 of 10
                    // gives (64 + 32) / 128 = 0.75.
                    progress->SetRelativePos((64.0 * static_cast<double>(p) + 64 * i / std::max(frames, 1)) /
                                             (64.0 * static_cast<double>(pages.size())));
                    if (progress->CheckCancelButton()) {
                        cancelled = true;
                        return false;
                    }
                }
                CBitBuffer rendered, indexed;
                SRGB clear;
                clear.all = 0;
                // Frames are rendered over zero even for an opaque movie, because the background
                // is added by ReduceToTable.
                RenderFrame(rendered, pages[p], i, clear, usePlayer);
                // Clear pixels become the reserved entry in a transparent movie and the nearest
                // palette colour to the background in an opaque one. Partly covered pixels are
                // blended and matched in both.
                ReduceToTable(rendered, table, transparent ? n : backgroundIndex, true, indexed);
                if (transparent)
                    writer.WriteTransparentFrame(&indexed, delay);
                else
                    writer.WriteOpaqueFrame(&indexed, delay);
            }
        }
        return writer.EncodeEnd();
    });
    return written && !cancelled;
}
