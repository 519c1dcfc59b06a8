#include "ObjectStore/StagePreview.h"

#include "ObjectStore/DocumentModel.h"
#include "Geometry/ShapeXKS.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Geometry/Shape.h"
#include "Library/LibraryItem.h"

namespace {

// Symbols nest in symbols; a damaged document may hold a symbol inside
// itself, so the walk stops at this depth.
constexpr int kMaxDepth = 64;
int s_depth = 0;

struct Depth {
    Depth() { ++s_depth; }
    ~Depth() { --s_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

bool SymbolRequiresPreview(CPicSymbol* instance, int frame, bool deep)
{
    if (instance->GetCacheAsBitmap() && !instance->Get32BitsFlag())
        return true;
    CDocumentPage* page = instance->GetLibraryPage();
    if (!page)
        return false;
    if (page->GetPropertySymbol().m_compiledClipMovie.SwfExists())
        return true;
    const int shown = page->GetSymbolType() == CDocumentPage::kGraphic ? instance->CalcFrameNum(frame) : 0;
    return RequiresZuzorArodPreview(page->GetContent(), shown, deep);
}

// A masking shape with an edge stroked dotted or stippled: its silhouette
// needs the player's stroke expansion.
bool MaskNeedsPreview(CPicLayer* layer, int frame)
{
    MATRIX m;
    CPicObj* mask = layer->FindMaskObject(frame, m);
    if (!mask || !mask->IsPicShape())
        return false;
    SHAPE* shape = &static_cast<CPicShape*>(mask)->shape;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        const uint16_t line = edge->line & styleIndexMask;
        if (line < 1 || line > shape->nLines)
            continue;
        const uint8_t style = shape->lines[line - 1].style;
        if (style == SHAPE_LINE::lineDotted || style == SHAPE_LINE::lineStipple)
            return true;
    }
    return false;
}

// Holds a page's content loaded while it is looked at.
struct LoadedPage {
    explicit LoadedPage(CDocumentPage* page) : page(page) { page->AddRef(); }
    ~LoadedPage() { page->Release(); }
    LoadedPage(const LoadedPage&) = delete;
    LoadedPage& operator=(const LoadedPage&) = delete;
    CDocumentPage* page;
};

} // namespace

bool ObjectRequiresZuzorArodPreview(CPicObj* object, int frame, bool deep)
{
    if (!object || s_depth >= kMaxDepth)
        return false;
    const Depth depth;
    if (object->HasMatrix3D() || object->IsPicASObj() || object->IsPicSwf() || object->IsPicText())
        return true;
    if (deep) {
        if (object->IsPicShape()) {
            CDocumentModel* doc = object->OwnerModel();
            if (doc && doc->GetStagePlayer() && HasSpecialStroke(&static_cast<CPicShape*>(object)->shape))
                return true;
        }
        if (object->IsPicBitmap())
            return true;
    }
    if (auto* instance = dynamic_cast<CPicSymbol*>(object))
        return SymbolRequiresPreview(instance, frame, deep);
    if (CPicLayer* layer = object->GetCPicLayerPtr()) {
        if (deep && MaskNeedsPreview(layer, frame))
            return true;
        int offset = 0;
        CPicFrame* key = layer->FindFrame(frame, &offset);
        return key && ObjectRequiresZuzorArodPreview(key, offset, deep);
    }
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        if (ObjectRequiresZuzorArodPreview(child, frame, deep))
            return true;
    return false;
}

bool RequiresZuzorArodPreview(CPicPage* page, int frame, bool deep)
{
    if (!page || s_depth >= kMaxDepth)
        return false;
    const Depth depth;
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (layer && ObjectRequiresZuzorArodPreview(layer, frame, deep))
            return true;
    }
    return false;
}

bool RequiresZuzorArodPreview(CDocumentModel* doc)
{
    if (!doc)
        return false;
    for (CDocumentPage* first : {doc->GetFirstPage(), doc->GetFirstSymbol()}) {
        for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
            if (page->GetParentID() == kTrashFolderID)
                continue;
            const LoadedPage loaded(page);
            CPicPage* content = page->GetContent();
            const int frames = content ? content->GetNumFrames(true) : 0;
            for (int frame = 0; frame < frames; ++frame)
                if (RequiresZuzorArodPreview(content, frame, false))
                    return true;
        }
    }
    return false;
}
