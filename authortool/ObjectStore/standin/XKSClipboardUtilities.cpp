/*
 * Copies stage objects and takes layers and keyframes out of a clipboard document. CopyPicObj
 * tries the cloner first and falls back on storing the object in memory and reading it back;
 * AddFrameToShape uses it for each child of a keyframe. GetLayersFromClipboardDoc and
 * GetFramesFromLayer hand out the existing objects, not copies.
 */
#include "ObjectStore/standin/XKSClipboardUtilities.h"

#include "Geometry/ShapeMerge.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/PicShape.h"
#include "AppFramework/SketchDoc.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

namespace {

// The object written and read back through its binary record.
CPicObj* CopyThroughRecord(CPicObj* source)
{
    CSketchDoc* doc = source->OwnerDoc();
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        out.SetDocument(doc);
        out.WriteObject(source);
        // Closed before the file is rewound, so that the whole record is there when the second
        // archive starts to read.
        out.Close();
    }
    file.Seek(0, CFile::begin);
    CArchive in(&file, CArchive::load);
    in.SetDocument(doc);
    CObject* read = in.ReadObject(RUNTIME_CLASS(CPicObj));
    return static_cast<CPicObj*>(read);
}

} // namespace

namespace XKSClipboardUtilities {

CPicObj* CopyPicObj(CPicObj* object)
{
    if (!object)
        return nullptr;
    PicObjCloner cloner;
    if (CPicObj* copy = cloner.Clone(object))
        return copy;
    // Pages, layers and keyframes hold stage objects and are not stage objects themselves; they
    // get no record copy, and the caller receives null.
    if (object->IsPicPage() || object->IsPicLayer() || object->IsPicFrame())
        return nullptr;
    return CopyThroughRecord(object);
}

void AddFrameToShape(CPicFrame* frame, CPicShape* destination, int /*frameNumber*/)
{
    if (!frame || !destination)
        return;
    ShapeMerge(&frame->shape, &destination->shape, 0);
    // A child that yields no copy is left out, and the rest still follow in order.
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (CPicObj* copy = CopyPicObj(child))
            destination->AddChild(copy, CPicObj::kLast);
}

void GetLayersFromClipboardDoc(CSketchDoc* clipboard, std::vector<CPicLayer*>& layers)
{
    CDocumentPage* first = clipboard ? clipboard->GetFirstPage() : nullptr;
    if (!first || first->GetParentID() == kTrashFolderID || !first->GetContent())
        return;
    CPicPage* content = first->GetContent();
    // The top row is the last child, so the walk goes backwards; rows that are not layers are
    // skipped.
    for (CPicObj* row = content->GetLastChild(); row; row = row->GetPrev())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            layers.push_back(layer);
}

void GetFramesFromLayer(CSketchDoc* clipboard, CPicLayer* layer, std::vector<CPicFrame*>& frames)
{
    if (!clipboard || !layer)
        return;
    const size_t start = frames.size();
    for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
        if (CPicFrame* frame = child->GetCPicFramePtr())
            frames.push_back(frame);
    // Done in a second pass, because unlinking a keyframe during the walk would lose the way to
    // its next sibling. Entries already in the vector, below start, are left alone.
    for (size_t i = start; i < frames.size(); ++i)
        frames[i]->Orphan();
}

void GetFrameItemReferences(CSketchDoc* clipboard, CPicFrame* frame)
{
    if (clipboard && frame)
        frame->SwapMedia(clipboard, false);
}

} // namespace XKSClipboardUtilities
