// The exporter base: every export of a drawing document to an image, an
// image sequence, an animated GIF, a movie or a sound file runs through an
// exporter object. A caller constructs the exporter it needs, calls Setup,
// optionally sets the export bounds, the single page, the frame range, the
// object or the extra matrix, calls LoadProfile (and, interactively,
// EditOptions and WriteProfile), then one of ExportImage, ExportMovie,
// ExportFromLibrary or ExportFromBitBuffer, and destroys it.
//
// Rectangles are in twips; an empty rectangle has every edge 0x80000000.
// The base ExportMovie writes a numbered image sequence through the
// concrete exporter's ExportImage.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

#include <initializer_list>

class CBitBuffer;
class CDocumentPage;
class CPicObj;
class CPicPage;
class CSketchDoc;
class IStagePlayer;

namespace kestoprocore::ui {
class ProgressIndicator;
}

class CExporter {
public:
    CExporter() = default;
    virtual ~CExporter() = default;
    CExporter(const CExporter&) = delete;
    CExporter& operator=(const CExporter&) = delete;

    // Stores the path, the document and the flag; with a document, its
    // stage becomes both the stage bounds and the export bounds.
    virtual void Setup(const CString& path, CSketchDoc* doc, bool flag);
    virtual void LoadProfile() {}
    virtual void WriteProfile() {}
    // An exporter without options always proceeds.
    virtual bool EditOptions() { return true; }
    // The image sequence: one file per frame of every page (or of the single
    // page, its empty frames skipped), numbered from the first frame plus 1
    // with at least four digits before the output path's extension; a page
    // of fewer than two frames keeps the plain name. False on cancel or when
    // a frame fails (the files written stay).
    virtual bool ExportMovie(bool showProgress, bool* cancelled);
    // One image of frame `frame` (zero-based) of `page`.
    virtual bool ExportImage(CDocumentPage* page, int frame, bool flag) { return false; }
    // A library item, drawn through its stage object.
    virtual bool ExportFromLibrary(CPicObj* object) { return false; }
    virtual bool SetOptionsFromFile(const CString& path, int width, int height) { return false; }

    // One page of a sequence: its frames within the range, named from
    // `basePath`, the counter and `extension`; true when every frame was
    // written.
    bool ExportDocumentPage(CDocumentPage* page, const std::shared_ptr<kestoprocore::ui::ProgressIndicator>& progress,
                            CString basePath, CString extension, int pagePosition, int& counter);

    CSketchDoc* document = nullptr;
    // The file to write, or the pattern of a sequence's names (after a
    // sequence, the last name made).
    CString outputPath;
    bool flag = false;
    SRECT stageBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    // The area mapped onto the whole image.
    SRECT exportBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    // Set: a sequence covers only this page and skips its empty frames.
    CDocumentPage* singlePage = nullptr;
    // The object a PNG export draws (a symbol instance), not owned.
    CPicObj* object = nullptr;
    int firstFrame = 0;
    // Sequences cover the frames below min(endFrame, the page's frames).
    int endFrame = 99999;
    // A matrix a PNG export applies after the export matrix, not owned.
    MATRIX* extraMatrix = nullptr;
};

// The interface of the bitmap exporters, through which the sprite sheet
// writes its images.
class CImageExporter : public CExporter {
public:
    // Writes an already rendered buffer to `path`.
    virtual bool ExportFromBitBuffer(CBitBuffer* buffer, const CString& path) = 0;
    // The bytes ExportFromBitBuffer would write, into memory; false when
    // the buffer cannot be encoded or the exporter writes files only.
    virtual bool EncodeBitBuffer(CBitBuffer*, std::vector<uint8_t>& out)
    {
        out.clear();
        return false;
    }
    // Without the full stop.
    virtual CString FileExtension() = 0;
    // 8 or 32.
    virtual int ColorDepth() = 0;
    virtual SRGB BackgroundColor() = 0;
    virtual bool UseAlphaChannel() = 0;
};

namespace exportrender {

// The document's background colour; opaque white without a document.
SRGB BackgroundOf(CSketchDoc* doc);
// The stage player that draws the document's frames, or null.
IStagePlayer* PlayerOf(CSketchDoc* doc);
// Draws frame `frame` of `timeline` (or the object, when given, with its
// own matrix) into a 32-bit buffer through a drawing context: the matrices
// are concatenated in the order given (nulls skipped), the whole buffer is
// filled with `background` first. `smooth` antialiases.
void Draw(CBitBuffer& buffer, CPicPage* timeline, CPicObj* object, int frame,
          std::initializer_list<const MATRIX*> matrices, SRGB background, bool smooth);
// The 32-bit buffer's premultiplied pixels as straight colour: alpha 255
// stays, alpha 0 makes the pixel 0, otherwise each channel is divided by
// alpha / 255 (16.16, rounded) and clamped.
void Unpremultiply(CBitBuffer& buffer);
// The reverse, after writing: each channel is multiplied by alpha / 255
// (16.16, rounded).
void Premultiply(CBitBuffer& buffer);

} // namespace exportrender

namespace exporterfiles {

// Writes a file through a sibling file that replaces `path` only when it is
// complete: `write` gets the sibling's path and answers success. Nothing is
// left beside the target when it fails or throws.
bool WriteReplacing(const CString& path, const std::function<bool(const CString& partial)>& write);

// "The bitmap is too large. ..." (at most 8000 by 8000 pixels).
void ShowBitmapTooLarge();

} // namespace exporterfiles
