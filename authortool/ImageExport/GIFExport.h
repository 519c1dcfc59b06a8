// GIF files written from a document: GIFExport writes one frame as a single
// GIF image (Export Image, image sequences through the exporter base, the
// static GIF of publishing), AnimatedGIFExport every frame of every scene
// as one animated GIF (Export Movie, the animated GIF of publishing).
// Frames are drawn as 32-bit images and reduced to the palette: the
// standard colours (the nearest entry of each colour), or a palette
// computed from the frames' pixels. With transparency the background gets
// one more entry, the transparent index, which the empty stage takes.
//
// Settings live in the preference section "GIF". Files are written beside
// the target and moved over it only when complete: a cancelled export
// leaves what was at the output path.
#pragma once

#include "ImageExport/Exporter.h"
#include <vector>

#include "playerengine/BitBuffer.h"

class GifWriter;

// The options of the publishing path.
struct GifPubOptions {
    bool flag1 = true;
    bool flag2 = true;
    int value128 = 128;
    int maxColors = 64;
    bool usePaletteFile = false;
    bool adaptive = false;
    bool useStandardColors = true;
    int value1 = 1;
    CString paletteFile;
};

class GIFExport : public CExporter {
public:
    GIFExport();

    void LoadProfile() override;
    void WriteProfile() override;
    bool EditOptions() override;
    // One GIF image of the frame; the flag is not used.
    bool ExportImage(CDocumentPage* page, int frame, bool flag) override;

    // The frame delay of an animation at the document's frame rate:
    // 0x640000 / rate (16.16), hundredths of a second.
    static int FrameDelay(int32_t frameRate);

    // Positive: the standard colours; 0 or less: a palette computed from
    // the pixels.
    int paletteChoice = 1;
    int32_t resolution = 0;
    int width = 1;
    int height = 1;
    int size = 0;
    bool smooth = true;
    bool interlace = false;
    bool transparent = true;
    int dither = 1;
    // 1 plays once, 0 forever, n plays n times.
    int loopCount = 0;
    bool animated = false;
    bool samplePaletteIndices = true;

protected:
    // Draws frame `frame` of the page into a 32-bit buffer of the export's
    // size (the player's when the document has one and `usePlayer`), over
    // `fill`.
    void RenderFrame(CBitBuffer& buffer, CDocumentPage* page, int frame, SRGB fill, bool usePlayer);
    // Reduces a 32-bit frame to the 8-bit `out` with `table`: pixels the
    // frame leaves clear take `clearIndex` (when not negative), the others
    // (over the background) the nearest entry, the last entry left out when
    // it is the `appended` background.
    void ReduceToTable(const CBitBuffer& frame, const SColorTable& table, int clearIndex, bool appended,
                       CBitBuffer& out);
    // The pages of the export: the document's pages outside the trash.
    std::vector<CDocumentPage*> Pages() const;
    // Takes and drops a use of every page (each is loaded once).
    void TouchPages() const;
    SRGB Background() const;
};

class AnimatedGIFExport : public GIFExport {
public:
    AnimatedGIFExport();

    // The animated GIF of the whole document; false on cancel.
    bool ExportMovie(bool showProgress, bool* cancelled) override;
    // The adaptive palette of every frame of every page (at most 255
    // colours).
    bool ExtractAdaptivePallete(SColorTable& out);
    // The animated GIF of publishing; false on cancel.
    bool BuildMovie(const GifPubOptions& options);
};

// The image map of HTML publishing: there is none.
class CGifBuilder {
public:
    int maxColors = 64;
    int value128 = 128;
    CString paletteFile;
    CString BuildImageMap(bool, CString&, CString&) { return CString(); }
};
