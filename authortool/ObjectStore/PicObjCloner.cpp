/*
 * Copies stage objects together with their children. Clone dispatches on the concrete type through
 * Accept, the matching Visit method builds a new object, and the result travels back in m_result.
 * CopyPicObj, which the visitors use for the common state, calls Clone again for every child, so
 * m_result is overwritten during the recursion and a visitor may set its own result only once its
 * copy is complete. CopyPicObjDeep adds a fallback through an archive for objects Clone returns
 * null for, and AddFrameCopyToShape uses it to bring a frame's children into a shape.
 */
#include "ObjectStore/PicObjCloner.h"

#include <vector>

#include "Geometry/ShapeMerge.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PageClipboard_p.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicFrame.h"
#include "Utility/CSMemFile.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

namespace {

// The shape's own edges and fills, merged into the copy's fresh shape; the
// copy keeps its own change hook.
void CopyDrawing(CPicShape* source, CPicShape* copy)
{
    // Both fields live inside the struct that is freed and initialised again below, so they have
    // to be read first and written back after the merge.
    const auto proc = copy->shape.changeProc;
    void* const context = copy->shape.changeContext;
    ShapeFree(&copy->shape);
    ShapeInit(&copy->shape, nullptr);
    ShapeMerge(&source->shape, &copy->shape, 0);
    copy->shape.changeProc = proc;
    copy->shape.changeContext = context;
}

// The stroke and fill of a rectangle or oval primitive.
void CopyPrimitiveStyle(CPicShape* source, CPicShape* copy)
{
    // Only the style goes over here. The callers bring the geometry themselves and then call
    // UpdatePrimitiveShape, which needs both.
    SHAPE_LINE line;
    source->GetPrimitiveLine(&line);
    copy->SetPrimitiveLine(line);
    SHAPE_FILL fill;
    source->GetPrimitiveFill(&fill);
    copy->SetPrimitiveFill(fill);
}

} // namespace

// Null for a null source and for a kind that ends in VisitDefault. The caller owns the object
// returned.
CPicObj* PicObjCloner::Clone(CPicObj* source)
{
    m_result = nullptr;
    if (source)
        source->Accept(*this);
    return m_result;
}

// Expects a freshly made copy: children are appended to whatever it holds, and nothing is removed
// first. A child that Clone returns null for is left out, since the archive fallback is applied
// only to the object given to CopyPicObjDeep.
void PicObjCloner::CopyPicObj(CPicObj* source, CPicObj* copy)
{
    copy->SetFloater(source->IsFloater());
    copy->Select(source->IsSelected(), false);
    // The secondary lock is a separate state bit that IsLocked does not convey, so it is passed on
    // as its own argument.
    copy->Lock(source->IsLocked(), (source->GetStateBits() & CPicObj::kSecondaryLock) != 0);
    copy->SetObjectBits(source->GetObjectBits());
    // A source without a centre leaves the copy's centre setting untouched instead of storing a
    // computed point.
    if (source->HasCenter()) {
        SPOINT center;
        source->GetCenter(&center);
        copy->SetCenter(&center);
    }
    // Appending at the end keeps the sibling order: children A, B, C arrive as A, B, C.
    for (CPicObj* child = source->GetFirstChild(); child; child = child->GetNext()) {
        if (CPicObj* childCopy = Clone(child))
            copy->AddChild(childCopy, CPicObj::kLast);
    }
}

// Null is what sends CopyPicObjDeep on to its fallback.
void PicObjCloner::VisitDefault(ksadocmodel::IAcceptVisitor*)
{
    m_result = nullptr;
}

void PicObjCloner::VisitCPicShape(CPicShape* object)
{
    m_result = nullptr;
    auto* copy = new CPicShape(true);
    try {
        CopyPicObj(object, copy);
        copy->SetMatrix(&object->matrix);
        CopyDrawing(object, copy);
    } catch (...) {
        // Until m_result is assigned nothing else refers to the copy, so a failure in any step has
        // to delete it here before the exception goes on. The other visitors follow the same
        // pattern.
        delete copy;
        throw;
    }
    // Assigned last because cloning the children went through the same member and may have left a
    // child in it.
    m_result = copy;
}

void PicObjCloner::VisitCPicOval(CPicOval* object)
{
    m_result = nullptr;
    auto* copy = new CPicOval;
    try {
        CopyPicObj(object, copy);
        copy->SetMatrix(&object->matrix);
        copy->rect = object->rect;
        copy->closePath = object->closePath;
        copy->startAngle = object->startAngle;
        copy->endAngle = object->endAngle;
        copy->innerRadius = object->innerRadius;
        CopyPrimitiveStyle(object, copy);
        // No edges are merged for a primitive as they are for a plain shape. The outline has to be
        // rebuilt from the rectangle, angles, radius and style set above, so this call stays after
        // all of them.
        copy->UpdatePrimitiveShape();
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

void PicObjCloner::VisitCPicRect(CPicRect* object)
{
    m_result = nullptr;
    auto* copy = new CPicRect;
    try {
        CopyPicObj(object, copy);
        copy->SetMatrix(&object->matrix);
        // The four radii are copied one by one whatever this flag says, so unequal corners keep
        // their own values.
        copy->lockFlag = object->lockFlag;
        copy->topLeftRadius = object->topLeftRadius;
        copy->bottomLeftRadius = object->bottomLeftRadius;
        copy->topRightRadius = object->topRightRadius;
        copy->bottomRightRadius = object->bottomRightRadius;
        copy->keyline = object->keyline;
        CopyPrimitiveStyle(object, copy);
        copy->UpdatePrimitiveShape();
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

void PicObjCloner::CopyGraphicEffectInstance(GraphicEffectInstance* source, GraphicEffectInstance* copy)
{
    copy->SetColorEffect(source->GetColorEffect());
    copy->SetBlendMode(source->GetBlendMode());
    copy->SetCacheAsBitmap(source->GetCacheAsBitmap());
    copy->Set32BitsFlag(source->Get32BitsFlag());
    copy->SetMatteColor(source->GetMatteColor());
    copy->SetBitmapMode(source->GetBitmapMode());
    copy->SetVisible(source->GetVisible());
    // Clones of the source's filters, or none.
    copy->SetGraphicEffectList(source->GetFilters(), -1, -1, false, 0);
}

namespace {

// Everything of a component record but its unique id and definition link,
// which follow the copy's own placement and symbol.
void CopyPropertyInstance(const CPropertyInstance& source, CPropertyInstance& copy)
{
    // Assigning the whole record also overwrites the definition link and the id. The link is set
    // aside and put back, and the id taken from the source is reset last, so that two instances do
    // not share one.
    CPropertySymbol* definition = copy.m_definition;
    copy = source;
    copy.m_definition = definition;
    copy.ResetUniqueId();
}

}  // namespace

void PicObjCloner::CopyPicSymbol(CPicSymbol* source, CPicSymbol* copy)
{
    CopyPicObj(source, copy);
    // The undo item serves as a carrier: it takes the 3D placement from the source, is pointed at
    // the copy and is then applied. Without the change of m_instance the placement would be
    // applied to the source again.
    ThreeDInstanceUndoItem placement;
    source->SaveUndoForThreeDInstance(placement);
    placement.m_instance = copy;
    placement.ApplyThreeDInstanceUndoItem();
    MATRIX m;
    source->GetMatrix(&m);
    copy->SetMatrix(&m);
    if (CDocumentPage* page = source->GetLibraryPage())
        copy->Attach(page);
    CopyGraphicEffectInstance(source, copy);
    copy->SetDoubleClickEdit(source->GetDoubleClickEdit());
    copy->SetFrameOffset(source->GetFrameOffset());
    copy->SetSymMode(source->GetSymMode());
    copy->SetBehavior(source->GetBehavior());
    copy->SetInstanceName(source->GetInstanceName());
    copy->SetTrackAsMenu(source->GetTrackAsMenu());
    // Has to follow Attach, because the record keeps the definition link the copy has at this
    // moment.
    CopyPropertyInstance(source->GetPropertyInstance(), copy->GetPropertyInstance());
    copy->SetDropTarget(source->IsDropTarget());
    copy->Actions().CopyActions(source->Actions());
    if (source->HasAccessibilityRecord())
        CopyAccessibleInfo(source->GetCAccessibleInfo(), copy->GetCAccessibleInfo());
}

void PicObjCloner::VisitCPicSymbol(CPicSymbol* object)
{
    m_result = nullptr;
    // Declared outside the try block, so undo is still suspended while the children are cloned and
    // while a failed copy is deleted.
    UndoSuspended suspended;
    auto* copy = new CPicSymbol(false);
    try {
        CopyPicSymbol(object, copy);
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

void PicObjCloner::VisitCPicBitmap(CPicBitmap* object)
{
    m_result = nullptr;
    UndoSuspended suspended;
    auto* copy = new CPicBitmap;
    try {
        CopyPicObj(object, copy);
        MATRIX m = object->matrix;
        copy->SetMatrix(&m);
        copy->SetBits(object->GetHeldBits());
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

void PicObjCloner::VisitCPicVideoStream(CPicVideoStream* object)
{
    m_result = nullptr;
    UndoSuspended suspended;
    auto* copy = new CPicVideoStream;
    try {
        CopyPicObj(object, copy);
        MATRIX m = object->matrix;
        copy->SetMatrix(&m);
        copy->SetVideoStream(object->MediaVideoStream());
        copy->SetFrameRect(object->FrameRect());
        copy->SetInstanceName(object->InstanceName().Str().c_str());
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

void PicObjCloner::VisitCPicSwf(CPicSwf* object)
{
    m_result = nullptr;
    UndoSuspended suspended;
    auto* copy = new CPicSwf;
    try {
        CopyPicObj(object, copy);
        MATRIX m = object->matrix;
        copy->SetMatrix(&m);
        // Comes before the property record is copied, for the same reason as with symbols: the
        // copy's own definition link is the one retained.
        copy->Attach(object->GetSwfPage());
        // The name and parameters (with their list flag) go; the copy is
        // a new instance and gets its own unique id when one is asked for.
        CopyPropertyInstance(object->GetPropertyInstance(), copy->GetPropertyInstance());
        copy->CopyActions(object->Actions());
        CopyAccessibleInfo(object, copy);
        CopyGraphicEffectInstance(object, copy);
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

void PicObjCloner::CopyAccessibleInfo(const CAccessibleInfo* source, CAccessibleInfo* copy)
{
    // An empty source actively clears the copy, so nothing the copy held before survives.
    if (!source->HasAccessibilityInfo(true)) {
        copy->ClearAccessibility();
        return;
    }
    copy->SetAccessibiltyInfoDirect(source->GetAccIsSilent(), source->GetAccName(), source->GetAccDescription(),
                                    source->GetAccShortcut(), source->GetAccRelativeTabIndex(),
                                    source->GetAccForceSimple(), source->GetAccNoAutoLabeling());
}

// The text is inserted again instead of copying the glyph array, because a glyph's styleIndex
// counts in its own object's style table and may mean another style in the copy.
void PicObjCloner::CopyPicText(CPicText* source, CPicText* copy)
{
    CopyPicObj(source, copy);
    CopyAccessibleInfo(source, copy);
    // Both sides must have an effect instance; otherwise the copy keeps its own state.
    if (source->GetGraphicEffect() && copy->GetGraphicEffect())
        CopyGraphicEffectInstance(source->GetGraphicEffect(), copy->GetGraphicEffect());
    MATRIX m = source->matrix;
    copy->SetMatrix(&m);
    copy->frameRect = source->frameRect;
    copy->autoExpand = source->autoExpand;
    copy->editFlags = source->editFlags;
    copy->maxLength = source->maxLength;
    copy->includedChars = source->includedChars;
    copy->embedVariantGlyphs = source->embedVariantGlyphs;
    // The characters before the closing return, in runs of one style and at
    // most 512 characters, each style looked up (or added) in the copy.
    constexpr int kBatch = 512;
    std::vector<char16_t> run;
    // Leaves out the closing return. With 0 or 1 glyphs this is -1 or 0 and the loop does not run.
    const int last = source->nGlyphs - 1;
    // The index advances only in the inner loop, which takes at least one glyph each time because
    // the style is read from glyph i itself. 1300 characters of one style go in as runs of 512,
    // 512 and 276.
    for (int i = 0; i < last;) {
        const int16_t style = source->glyphs[size_t(i)].styleIndex;
        run.clear();
        while (i < last && source->glyphs[size_t(i)].styleIndex == style && int(run.size()) < kBatch)
            run.push_back(char16_t(source->glyphs[size_t(i++)].ch));
        const int index = copy->FindStyle(&source->styles[size_t(style)]);
        // No position is passed, so the text order rests on inserting the runs in source order.
        copy->InsertValidWideChars(run.data(), int(run.size()), index);
    }
    copy->instanceName = source->instanceName;
    copy->scrollable = source->scrollable;
    copy->stringId = source->stringId;
    copy->uniGlyphRanges = source->uniGlyphRanges;
}

void PicObjCloner::VisitCPicText(CPicText* object)
{
    m_result = nullptr;
    UndoSuspended suspended;
    auto* copy = new CPicText(0);
    try {
        CopyPicText(object, copy);
    } catch (...) {
        delete copy;
        throw;
    }
    m_result = copy;
}

namespace {

// The object written and read back through its binary record.
CPicObj* CopyThroughBinaryRecord(CPicObj* source)
{
    // Writer and reader get the same document, or null when the object has no owner model.
    CDocumentModel* model = source->OwnerModel();
    CDocument* doc = model ? model->GetArchiveDocument() : nullptr;
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        out.SetDocument(doc);
        out.WriteObject(source);
        // Closing flushes what the archive still buffers into the memory file; reading before that
        // could find a truncated record.
        out.Close();
    }
    // Writing left the position at the end of the data.
    file.Seek(0, CFile::begin);
    CArchive in(&file, CArchive::load);
    in.SetDocument(doc);
    // Asking for the CPicObj class is what justifies the static_cast below.
    CObject* read = in.ReadObject(RUNTIME_CLASS(CPicObj));
    return static_cast<CPicObj*>(read);
}

}  // namespace

CPicObj* CopyPicObjDeep(CPicObj* object)
{
    if (!object)
        return nullptr;
    PicObjCloner cloner;
    if (CPicObj* copy = cloner.Clone(object))
        return copy;
    // Pages, layers and frames are never sent through the archive, so callers must be ready for
    // null.
    if (object->IsPicPage() || object->IsPicLayer() || object->IsPicFrame())
        return nullptr;
    return CopyThroughBinaryRecord(object);
}

void AddFrameCopyToShape(CPicFrame* frame, CPicShape* destination)
{
    if (!frame || !destination)
        return;
    // Adds to the drawing the destination already has, unlike CopyDrawing, which empties the shape
    // first. The children likewise go after the existing ones, and one that cannot be copied is
    // skipped.
    ShapeMerge(&frame->shape, &destination->shape, 0);
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (CPicObj* copy = CopyPicObjDeep(child))
            destination->AddChild(copy, CPicObj::kLast);
}
