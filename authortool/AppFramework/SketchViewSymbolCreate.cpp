// New symbols from the stage: New Symbol (an empty symbol opened for
// editing), Convert to Symbol (the selection moves into a new symbol and an
// instance takes its place) and the conversion without a dialog. The
// objects travel into the symbol as a clipboard document in memory, so
// that the library items they use travel exactly as in copy and paste.
#include <cstdint>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "AppFramework/SymbolDialogs.h"
#include "AppFramework/standin/StageAlerts.h"
#include "AppFramework/SymbolEditing.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Utility/CStringZ.h"
#include "XKS/XKSClipboardUtilities.h"

namespace {

constexpr int kEditCreateEnterEditMode = 38;
constexpr int kEditCreateModifyDocument = 272;
constexpr int kEditCreateConvertToSymbol = 228;

CString SymbolText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// Undo recording off while it lives.
class NoUndoScope
{
public:
    NoUndoScope() : m_undo(CUndoTransaction::theUndo), m_disabled(CUndoTransaction::m_undoDisabled)
    {
        CUndoTransaction::theUndo = nullptr;
        CUndoTransaction::m_undoDisabled = true;
    }
    ~NoUndoScope()
    {
        CUndoTransaction::theUndo = m_undo;
        CUndoTransaction::m_undoDisabled = m_disabled;
    }
    NoUndoScope(const NoUndoScope&) = delete;
    NoUndoScope& operator=(const NoUndoScope&) = delete;

private:
    CUndoTransaction* m_undo;
    bool m_disabled;
};

// The point of `bounds` a registration point names; the centre for any
// other value.
SPOINT RegistrationPointOf(const SRECT& bounds, int regPoint)
{
    if (regPoint < 0 || regPoint > 8)
        regPoint = 4;
    const int column = regPoint % 3;
    const int row = regPoint / 3;
    SPOINT p;
    p.x = column == 0 ? bounds.xmin : column == 1 ? (bounds.xmin + bounds.xmax) / 2 : bounds.xmax;
    p.y = row == 0 ? bounds.ymin : row == 1 ? (bounds.ymin + bounds.ymax) / 2 : bounds.ymax;
    return p;
}

SymbolPageValues ValuesOf(CDocumentPage* page)
{
    SymbolPageValues values;
    values.symbolType = page->GetSymbolType();
    values.regPoint = page->GetCenter();
    values.scale9 = page->GetScale9();
    return values;
}

} // namespace

namespace {

TVectorOfLibraryItems LibraryItemsOf(CSketchDoc* doc)
{
    std::vector<CLibraryItem*> list;
    doc->BuildLibraryItemList(list, 31);
    TVectorOfLibraryItems items;
    items.assign(list.begin(), list.end());
    return items;
}

} // namespace

CString CSketchView::ProposeNewSymbolName(const TLibraryItemID& folder, int* number)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return CString();
    const TVectorOfLibraryItems items = LibraryItemsOf(doc);
    for (int n = 1;; ++n) {
        CString candidate = SymbolText("$$$/IDS_DOC_SYMBOL_S55=Symbol @0");
        candidate.Replace(u"@0", CString::FromUtf8(std::to_string(n)));
        if (TVectorOfLibraryItems::NewNameIsOK(candidate, folder, items, false, nullptr)) {
            if (number)
                *number = n;
            return candidate;
        }
    }
}

CDocumentPage* CSketchView::CreateNewSymbolNoDialog(int type, CString& name, int regPoint,
                                                    const TLibraryItemID& folder)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    if (name.IsEmpty()) {
        int n = 0;
        name = ProposeNewSymbolName(folder, &n);
        if (type == 4)
            m_lastAutoSymbolNumber = n;
    } else if (!TVectorOfLibraryItems::NewNameIsOK(name, folder, LibraryItemsOf(doc), false, nullptr)) {
        CString message = SymbolText("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.");
        message.Replace(u"^Q", u"\"");
        message.Replace(u"@0", name);
        stagealerts::GetAlerts().ShowCaution(message);
        return nullptr;
    }
    auto* page = new CDocumentPage(doc);
    page->Create(doc, true);
    page->SetCenter(regPoint);
    page->SetLabel(name.GetString());
    page->SetSymbolType(type);
    page->SetParentID(folder);
    doc->AddSymbol(page, nullptr, true);
    return page;
}

bool CSketchView::ReadTransferObjects(CDocumentPage* page, const std::vector<uint8_t>& bytes,
                                      TVectorOfPicObj& objects)
{
    CSketchDoc* doc = GetDocument();
    return doc && XKSClipboardUtilities::ReadObjectsFromClipboard(doc, page, kNoParentID, bytes, objects, false);
}

void CSketchView::FinishSymbolCreate(CDocumentPage* page, const TLibraryItemID& folder, bool convert, bool lockedToo,
                                     const std::vector<CPicObj*>* objects)
{
    if (ActiveText())
        ActivateText(nullptr);
    CSketchDoc* doc = GetDocument();
    if (!page || !doc || !m_page)
        return;
    if (folder == kNoParentID)
        if (CLibraryController* controller = doc->GetLibraryController())
            controller->Select(TVectorOfLibraryItems(page));

    if (!objects && !convert) {
        // New Symbol: the empty symbol opens for editing.
        TransactionDescriptor enter(kEditCreateEnterEditMode);
        enter.SetArguments(1, CString());
        RunAsUndoStep(m_page, enter, [&] { symbolediting::EditSymbol(page, false, 0, false, 0, this); });
        return;
    }

    TransactionDescriptor converted(kEditCreateConvertToSymbol);
    TransactionDescriptor::UpdateConvertToSymbolDescriptor(ValuesOf(page), converted);

    // The objects, their parent, their bounds and their clipboard document.
    if (convert)
        ExtractSelection(true, nullptr, false);
    std::vector<CPicObj*> gathered;
    CPicObj* parent = nullptr;
    if (objects && !convert) {
        gathered = *objects;
        parent = gathered.empty() ? nullptr : gathered.front()->GetParent();
    } else {
        CViewParentIter iter(this, lockedToo ? CViewParentIter::kVisibleLayers : 0);
        while (CPicShape* frame = iter.NextFrame()) {
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->IsSelected()) {
                    gathered.push_back(child);
                    parent = frame;
                }
        }
    }
    if (gathered.empty() || !parent)
        return;
    for (CPicObj* object : gathered)
        if (CPicShape* shape = object->GetCPicShapePtr())
            ShapeSelectAll(&shape->shape, false);

    SRECT bounds;
    RectSetEmpty(&bounds);
    if (objects) {
        for (CPicObj* object : *objects) {
            CPicBounds b;
            object->GetBounds(&b, false, true);
            RectUnion(&bounds, &b.m_rect, &bounds);
        }
    }
    if (convert)
        SelectionBounds(&bounds, lockedToo);

    // Read back first, with nothing recorded: a document that cannot be
    // written or read leaves the objects where they are.
    std::vector<uint8_t> bytes;
    TVectorOfPicObj copies;
    {
        TVectorOfPicObj list;
        for (CPicObj* object : gathered)
            list.AddFast(object);
        const char* data = nullptr;
        uint64_t count = 0;
        NoUndoScope quiet;
        if (XKSClipboardUtilities::CopyObjectsToClipboard(doc, list, data, count)) {
            bytes.assign(data, data + count);
            delete[] data;
        }
        if (bytes.empty() || !ReadTransferObjects(page, bytes, copies) || copies.empty()) {
            for (CPicObj* copy : copies)
                delete copy;
            return;
        }
    }

    // The stage step: the objects go, the instance comes.
    const SPOINT reg = RegistrationPointOf(bounds, page->GetCenter());
    MATRIX place;
    MatrixIdentity(&place);
    place.tx = reg.x;
    place.ty = reg.y;
    CPicSymbol* instance = nullptr;
    bool stageDone = false;
    {
        TransactionBlock block(m_page);
        block.BeginTransaction(256, TransactionDescriptor(kEditCreateModifyDocument));
        try {
            if (objects)
                for (CPicObj* object : *objects)
                    object->Select(true, true);
            DeleteSelection(lockedToo);
            // Types without an instance kind of their own (3 among them)
            // are placed as graphic instances, so that the objects do not
            // vanish from the stage.
            instance = new CPicSymbol;
            instance->Select(true, false);
            instance->Transform(&place, false, false, false);
            instance->Attach(page);
            // The instance is of the symbol's kind (movie clip, button or
            // graphic); other kinds stay graphic instances.
            instance->SetBehavior(page->GetSymbolType());
            parent->AddChild(instance, CPicObj::kLast);
            AddToUpdateSymbolBitmapList(instance);
            stageDone = true;
        } catch (...) {
            // The abort rolls the step back and raises the cancel again;
            // the objects stay where they were.
            try {
                block.AbortTransaction(nullptr);
            } catch (...) {
            }
        }
        if (stageDone)
            block.EndTransaction();
    }
    if (!stageDone) {
        for (CPicObj* copy : copies)
            delete copy;
        return;
    }

    // The symbol step: the objects inside, moved by the inverse placement.
    {
        TransactionBlock block(page);
        const bool open = m_page->GetTransactionDepth() > 0 || page->GetTransactionDepth() > 0;
        block.BeginTransaction(256, open ? TransactionDescriptor(kEditCreateModifyDocument) : converted);
        MATRIX inverse;
        MatrixInvert(&place, &inverse);
        CPicFrame* inside = page->DefaultLayer();
        for (CPicObj* copy : copies) {
            if (!inside) {
                delete copy;
                continue;
            }
            copy->SaveUndo(CPicObj::kUndoCreated, doc);
            copy->Transform(&inverse, true, false, false);
            inside->AddChild(copy, CPicObj::kLast);
        }
        if (inside)
            inside->MergeChildren(true);
        CPicBounds b;
        instance->GetBounds(&b, true, true);
        if (!RectIsEmpty(&b.m_rect)) {
            SPOINT centre;
            RectGetPoint(&b.m_rect, 8, &centre);
            instance->SetCenter(&centre);
        }
        block.EndTransaction();
    }
    // The instance was placed while its symbol was still empty.
    instance->SymbolChanged();
    page->UpdateInstancesOnStage(false);
    InvalidateDocRect(nullptr, false, false);
}

CDocumentPage* CSketchView::DoConvertToSymbol(int type, CString& name, int regPoint, const TLibraryItemID& folder,
                                              bool lockedToo, const std::vector<CPicObj*>* objects)
{
    if (SelectionHasNullInstance())
        return nullptr;
    CDocumentPage* page = CreateNewSymbolNoDialog(type, name, regPoint, folder);
    if (page)
        FinishSymbolCreate(page, folder, objects == nullptr, lockedToo, objects);
    return page;
}

bool CSketchView::SelectionHasNullInstance()
{
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                if (CPicSymbol* symbol = child->GetCPicSymbolPtr(); symbol && !symbol->GetLibraryPage())
                    return true;
    return false;
}

CDocumentPage* CSketchView::DoSymbolCreate(TLibraryItemID folder, bool convert)
{
    if (ActiveText())
        ActivateText(nullptr);
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    const bool wasModified = doc->IsModified();
    CDocumentPage* page = tarvel::dialogs::DoCreateSymbolDialog(this, convert, folder);
    if (!page) {
        if (!wasModified)
            doc->SetModifiedFlag(false, true);
        return nullptr;
    }
    FinishSymbolCreate(page, folder, convert, false, nullptr);
    return page;
}

CDocumentPage* CSketchView::OnSymbolCreate()
{
    return DoSymbolCreate(kNoParentID, false);
}

void CSketchView::OnConvertToSymbol()
{
    if (SelectionHasNullInstance()) {
        stagealerts::GetAlerts().ShowCaution(
            SymbolText("$$$/IDS_NO_SYMBOL_WITH_NULL_INSTANCE=You cannot create a symbol that contains a null instance."));
        return;
    }
    DoSymbolCreate(kNoParentID, true);
    if (ActiveText())
        return;
    // The drawings the parts were taken from keep no stale answer about
    // their selected parts.
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        ShapeDropSelectionAnswer(&frame->shape);
}

bool CSketchView::CanConvertToSymbol()
{
    if (ActiveText())
        return false;
    if (!HasSelection(kSelShapeOrDrawing | kSelObject, false)) {
        SHAPE* dest = InBezierCurveMode() ? DestShape(false, false) : nullptr;
        if (!dest || !ShapeBezierHasSelection(dest))
            return false;
    }
    // A selected motion path goes with its tween, never into a symbol.
    return !HasSelection(kSelMotionPath, false);
}
