#include "services/importersdk/modules/ModuleSupport.h"

#include <algorithm>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicPage.h"

namespace importersdk {

namespace {

std::unordered_set<const CObject*>& Records()
{
    static std::unordered_set<const CObject*> records;
    return records;
}

std::unordered_map<const void*, int>& LiveRecords()
{
    static std::unordered_map<const void*, int> records;
    return records;
}

bool IsLibraryRecord(const void* handle)
{
    const CObArray& ids = ZNXLibraryIDs();
    for (int i = 0; i < ids.GetSize(); ++i)
        if (static_cast<const void*>(ids[i]) == handle)
            return true;
    return false;
}

// Whether `handle` is the page, or an object of the page's tree.
CObject* FindInPage(CDocumentPage* page, const void* handle)
{
    if (!page)
        return nullptr;
    if (HandleOf(page) == handle)
        return page;
    std::vector<CPicObj*> pending;
    if (CPicPage* content = page->GetContent())
        pending.push_back(content);
    while (!pending.empty()) {
        CPicObj* obj = pending.back();
        pending.pop_back();
        if (HandleOf(obj) == handle)
            return obj;
        for (CPicObj* child = obj->GetFirstChild(); child; child = child->GetNext())
            pending.push_back(child);
    }
    return nullptr;
}

CObject* FindInDocument(CSketchDoc* doc, const void* handle)
{
    if (!doc)
        return nullptr;
    for (CDocumentPage* list : {doc->GetFirstPage(), doc->GetFirstSymbol()})
        for (CDocumentPage* page = list; page; page = page->GetNextPage())
            if (CObject* found = FindInPage(page, handle))
                return found;
    if (CLibraryController* library = doc->GetLibraryController())
        for (CLibraryItem* item : library->GetItems())
            if (auto* object = dynamic_cast<CObject*>(item); object && HandleOf(object) == handle)
                return object;
    // Media items the library does not list yet (made during the import).
    for (CMediaElem* media = MediaDocument::GetFirstMedia(ModelOfDocument(doc)); media; media = media->nextMedia)
        if (HandleOf(media) == handle)
            return media;
    return nullptr;
}

} // namespace

CSketchDoc* ViewDocument()
{
    CSketchView* view = ZNXKestoApplication::GetInstance()->GetView();
    return view ? view->GetDocument() : nullptr;
}

CSketchDoc* PageDocument()
{
    CDocumentPage* page = ZNXKestoApplication::GetInstance()->GetDocPage();
    return page ? page->GetSketchDoc() : nullptr;
}

CObject* Resolve(const void* handle)
{
    if (!handle)
        return nullptr;
    if (IsLibraryRecord(handle))
        return static_cast<CObject*>(const_cast<void*>(handle));
    for (const CObject* record : Records())
        if (static_cast<const void*>(record) == handle)
            return const_cast<CObject*>(record);
    ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
    CSketchView* view = context->GetView();
    // The import's own page first (most handles are of it), then the pages
    // it reaches that may stand in no page list, then the documents.
    for (CDocumentPage* page : {context->GetDocPage(), context->GetFinalDocPage(), view ? view->GetPage() : nullptr})
        if (CObject* found = FindInPage(page, handle))
            return found;
    CSketchDoc* viewDoc = ViewDocument();
    CSketchDoc* pageDoc = PageDocument();
    if (CObject* found = FindInDocument(viewDoc, handle))
        return found;
    if (pageDoc != viewDoc)
        if (CObject* found = FindInDocument(pageDoc, handle))
            return found;
    return nullptr;
}

void RegisterRecord(CObject* record)
{
    Records().insert(record);
}

void UnregisterRecord(CObject* record)
{
    Records().erase(record);
}

bool IsLiveRecord(const void* record, int kind)
{
    const auto found = record ? LiveRecords().find(record) : LiveRecords().end();
    return found != LiveRecords().end() && found->second == kind;
}

void AddLiveRecord(const void* record, int kind)
{
    LiveRecords()[record] = kind;
}

void RemoveLiveRecord(const void* record)
{
    LiveRecords().erase(record);
}

int FrameOrGroup(const void* handle, CPicObj*& container)
{
    if (!handle)
        return kZNXNullArgument;
    CObject* object = Resolve(handle);
    if (auto* frame = DYNAMIC_DOWNCAST(CPicFrame, object))
        container = frame;
    else if (auto* group = DYNAMIC_DOWNCAST(CPicShape, object))
        container = group;
    else
        return kZNXWrongKind;
    return kZNXOk;
}

CMediaBits* BitmapItemOf(const void* handle)
{
    CObject* object = Resolve(handle);
    if (auto* instance = DYNAMIC_DOWNCAST(CPicBitmap, object))
        return instance->GetBits();
    return DYNAMIC_DOWNCAST(CMediaBits, object);
}

EditWrapping::EditWrapping(CDocumentPage* page)
{
    if (g_bImporting || !page)
        return;
    m_block = std::make_unique<TransactionBlock>(page);
    m_block->BeginTransaction(256, TransactionDescriptor(kModifyDocumentEdit));
}

EditWrapping::~EditWrapping()
{
    if (m_block)
        m_block->EndTransaction();
}

void CopyMatrix(MATRIX& out, const ZNXMatrix& in)
{
    out.a = Low32(in.a);
    out.b = Low32(in.b);
    out.c = Low32(in.c);
    out.d = Low32(in.d);
    out.tx = Low32(in.tx);
    out.ty = Low32(in.ty);
}

void CopyMatrix(ZNXMatrix& out, const MATRIX& in)
{
    out = ZNXMatrix{in.a, in.b, in.c, in.d, in.tx, in.ty};
}

void CopyRect(SRECT& out, const ZNXRect& in)
{
    out.xmin = Low32(in.left);
    out.xmax = Low32(in.right);
    out.ymin = Low32(in.top);
    out.ymax = Low32(in.bottom);
}

void CopyRect(ZNXRect& out, const SRECT& in)
{
    out = ZNXRect{in.xmin, in.ymin, in.xmax, in.ymax};
}

void CopyPoint(SPOINT& out, const ZNXPoint& in)
{
    out.x = Low32(in.x);
    out.y = Low32(in.y);
}

void CopyColor(SRGB& out, const ZNXColor& in)
{
    out.rgb.red = in.red;
    out.rgb.green = in.green;
    out.rgb.blue = in.blue;
    out.rgb.alpha = in.alpha;
}

CString TextOf(const char16_t* text)
{
    return text ? CString(text) : CString();
}

} // namespace importersdk
