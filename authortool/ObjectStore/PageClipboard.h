// The timeline's clipboards: a rectangle of frames or whole layers copied
// from a page travels as a clipboard document (a small document in the
// folder format holding the copied layers and the library content they
// use), together with a record per copied layer of how the copy cut its
// keyframe spans and how the layers were grouped.
//
// Writing and reading clipboard documents is the drawing document's work;
// the page reaches it through ClipboardDocumentServices, which the document
// binding installs. Without them copying and pasting layers or frames
// answers false and changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "ObjectStore/FrameSelection.h"

class CDocumentModel;
class CDocumentPage;
class CPicFrame;
class CPicLayer;
class CSketchDoc;

// The copied frames: the selection they came from and the clipboard
// document (an array owned by the record).
class XKSClipboardFrameData
{
public:
    XKSClipboardFrameData() = default;
    explicit XKSClipboardFrameData(const CFrameSelection& selection) : m_selection(selection) {}
    ~XKSClipboardFrameData() { Clear(); }
    XKSClipboardFrameData(const XKSClipboardFrameData&) = delete;
    XKSClipboardFrameData& operator=(const XKSClipboardFrameData&) = delete;

    // Frees the document and clears the selection.
    void Clear();
    // Takes the document (an array made with new[]), freeing the previous.
    void SetDocument(const char* data, uint64_t length);

    CFrameSelection m_selection;
    const char* m_data = nullptr;
    uint64_t m_length = 0;
};

// One copied layer: where its guide, mask and folder lie among the copied
// layers (1-based, 0 when not copied) and, per copied keyframe, the frames
// copied and how far into a motion tween span the copy started.
class XKSClipboardLayerData
{
public:
    void Clear()
    {
        m_guideOffset = 0;
        m_maskOffset = 0;
        m_folderOffset = 0;
        m_motionOffsets.clear();
        m_durations.clear();
        m_reserved.clear();
    }

    uint16_t m_guideOffset = 0;
    uint16_t m_maskOffset = 0;
    int16_t m_folderOffset = 0;
    std::vector<int32_t> m_motionOffsets;
    std::vector<int32_t> m_durations;
    std::vector<int32_t> m_reserved;
};

// The layer clipboard: the document, what kinds of layers it holds and, per
// copied layer in the order written, the index of its parent layer among
// the copied ones (-1 for none).
class XKSCopyPasteLayerData
{
public:
    XKSCopyPasteLayerData() = default;
    ~XKSCopyPasteLayerData() { Clear(); }
    XKSCopyPasteLayerData(const XKSCopyPasteLayerData&) = delete;
    XKSCopyPasteLayerData& operator=(const XKSCopyPasteLayerData&) = delete;

    void Clear();

    const char* m_data = nullptr;
    uint64_t m_length = 0;
    bool m_hasFolder = false;
    bool m_hasGuide = false;
    bool m_hasMask = false;
    std::vector<int32_t> m_parentIndexes;
};

// What the page asks of the drawing document. The document binding fills
// these; a null entry makes the step fail.
struct ClipboardDocumentServices
{
    // Writes the layers (only the keyframes of `selection` when given, from
    // the one holding its first frame to the one holding its last) with the
    // library folders and items they use as a clipboard document: `data`
    // receives a new[] array the caller frees, `length` its size.
    bool (*writeLayersDocument)(CDocumentModel* doc, const std::vector<CPicLayer*>& layers,
        const CFrameSelection* selection, const char*& data, uint64_t& length) = nullptr;
    // Writes the scene's timeline with the library folders and items it
    // uses as a page document (in memory), as writeLayersDocument does.
    bool (*writePageDocument)(CDocumentModel* doc, CDocumentPage* page, const char*& data, uint64_t& length) = nullptr;
    // Reads a clipboard document (transport form `fileType`) into a
    // temporary document.
    bool (*readClipboardDocument)(int fileType, CDocumentModel* into, const char* data, uint64_t length) = nullptr;
};

// The application's scratch documents, which clipboard documents are read
// into: `make` answers a new invisible document, `close` empties, closes and
// deletes it. The drawing document installs them when it is first made.
using MakeScratchDocumentProc = CDocumentModel* (*)();
using CloseScratchDocumentProc = void (*)(CDocumentModel* doc);
void SetScratchDocumentProcs(MakeScratchDocumentProc make, CloseScratchDocumentProc close);

namespace pageclipboard {

// The scratch document a clipboard document is read into. It never shows,
// computes no update regions while it is filled, and is emptied and closed
// unmodified at the end. The application makes and closes it
// (SetScratchDocumentProcs); without them there is none (Get answers null)
// and nothing can be read.
class ScratchDocument
{
public:
    ScratchDocument();
    ~ScratchDocument();
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
    CDocumentModel* Get() { return m_doc; }
    // The application's document of the scratch document (null without one).
    CSketchDoc* App();

private:
    CDocumentModel* m_doc = nullptr;
    bool m_savedImmediate = true;
};

} // namespace pageclipboard

// Installs the services (the previous ones are replaced) and answers them.
void SetClipboardDocumentServices(const ClipboardDocumentServices& services);
const ClipboardDocumentServices& GetClipboardDocumentServices();

// The transport form of an in-memory clipboard document.
constexpr int kClipboardInMemoryPackage = 2;
