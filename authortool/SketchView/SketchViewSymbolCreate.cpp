// New symbols from the stage: New Symbol (an empty symbol opened for
// editing), Convert to Symbol (the selection moves into a new symbol and an
// instance takes its place) and the conversion without a dialog. The
// objects travel into the symbol as a clipboard document in memory, so
// that the library items they use travel exactly as in copy and paste.
#include <cstdint>
#include <optional>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPlayers.h"
#include "SketchView/SketchView.h"
#include "SketchView/SymbolDialogs.h"
#include "SketchView/standin/StageAlerts.h"
#include "SketchView/SymbolEditing.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "Library/LinkageProps.h"
#include "Library/LibraryItemSourceInfo.h"
#include "SketchView/BezierCurveEdit.h"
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
#include "XKSBinding/XKSClipboardUtilities.h"

namespace {

constexpr int kEditCreateEnterEditMode = 38;
constexpr int kEditCreateModifyDocument = 272;
constexpr int kEditCreateConvertToSymbol = 228;
constexpr int kSymbolContextEnterEdit = 6;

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

CString CSketchView::ProposeNewSymbolName(const TLibraryItemID& folder, int* number)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return CString();
    const TVectorOfLibraryItems items = doc->LibraryItemList(31);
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
    } else if (!TVectorOfLibraryItems::NewNameIsOK(name, folder, doc->LibraryItemList(31), false, nullptr)) {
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

namespace {

// The new symbol's item is selected in the library when it lies in the
// root or in a folder that is open there.
bool ShowsInLibrary(CLibraryController* controller, const TLibraryItemID& folder)
{
    if (folder == kNoParentID)
        return true;
    TVectorOfLibraryItems* folders = controller ? controller->GetFolders() : nullptr;
    if (!folders)
        return false;
    for (CLibraryItem* item : *folders)
        if (item && item->GetID() == folder)
            return item->IsExpanded() != 0;
    return false;
}

} // namespace

void CSketchView::FinishSymbolCreate(CDocumentPage* page, const TLibraryItemID& folder, bool convert, bool lockedToo,
                                     const std::vector<CPicObj*>* objects)
{
    if (ActiveText())
        ActivateText(nullptr);
    CSketchDoc* doc = GetDocument();
    if (!page || !doc || !m_page)
        return;
    // A gradient picked for editing with the arrow is let go.
    if (GetMode() == 11)
        SetMode(0);
    CLibraryController* controller = doc->GetLibraryController();
    if (controller && ShowsInLibrary(controller, folder))
        controller->Select(TVectorOfLibraryItems(page));

    if (!objects && !convert) {
        // New Symbol: the empty symbol opens for editing, unless it is
        // updated from another document.
        CLinkageProps* linkage = page->GetLinkageProps();
        CLibraryItemSourceInfo* source = linkage ? linkage->GetSourceInfo() : nullptr;
        const CString sourcePath = source ? source->GetFilePath() : CString();
        if (!sourcePath.IsEmpty() && !(sourcePath == doc->GetPathName()))
            return;
        TransactionDescriptor enter(kEditCreateEnterEditMode);
        enter.SetArguments(1, CString());
        CDocumentPage* before = m_page;
        RunAsUndoStep(before, enter, [&] {
            symbolediting::EditSymbol(page, false, 0, false, 0, this);
            before->SaveUndoContext(GetPage(), page->GetFirstInstance(), kSymbolContextEnterEdit);
        });
        return;
    }

    TransactionDescriptor converted(kEditCreateConvertToSymbol);
    TransactionDescriptor::UpdateConvertToSymbolDescriptor(ValuesOf(page), converted);

    // The objects, their parent, their bounds and their clipboard document.
    if (InBezierCurveMode())
        if (SHAPE* dest = DestShape(false, false))
            CBezierCurveEdit::SyncSelectionOfBezierCurves(this, dest, false);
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
    std::vector<CPicObj*> scripted;
    for (CPicObj* object : gathered) {
        CPicObj::AddScriptBackedObjects(object, scripted);
        if (CPicShape* shape = object->GetCPicShapePtr())
            ShapeSelectAll(&shape->shape, false);
    }
    // Script-backed objects go with what the live stage holds of them.
    if (!scripted.empty())
        PlayersOf(*doc).GetStagePlayerManager().RefreshCPicASObj(scripted);
    TVectorOfPicObj list;
    for (CPicObj* object : gathered)
        list.AddFast(object);
    {
        ChangedConnectionTracker tracker;
        ConnectionInitiator::FixConnections(&list, &tracker);
    }

    // Objects of a motion tween span are converted at the span's first
    // frame; the view comes back to its frame afterwards.
    CPicFrame* span = parent->GetCPicFramePtr();
    if (span && !span->IsMotionObject(true))
        span = nullptr;
    const bool threeD = span && span->Has3DMotionProperties();
    const int shownFrame = ActiveFrame();
    const bool moved = span && shownFrame != span->FrameNum();
    if (moved)
        SetActiveFrame(span->FrameNum());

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
            if (span && ActiveFrame() != shownFrame)
                SetActiveFrame(shownFrame);
            return;
        }
    }
    // A single object of a 3D tween brings its own 3D centre along.
    SPOINT3D centre3D{};
    bool hasCentre3D = false;
    if (threeD && copies.size() == 1)
        if (ThreeDInstance* placement = copies.front()->GetThreeDInstance()) {
            placement->GetCenter3D(centre3D, false);
            hasCentre3D = true;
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
            if (span)
                span->SaveUndo();
            if (objects)
                for (CPicObj* object : *objects)
                    object->Select(true, true);
            DeleteSelection(lockedToo);
            // Types without an instance kind of their own (3 among them)
            // are placed as graphic instances, so that the objects do not
            // vanish from the stage.
            instance = new CPicSymbol;
            instance->Select(true, false);
            const SPOINT origin{0, 0};
            instance->SetCenter(&origin);
            if (threeD && instance->GetThreeDInstance()) {
                Matrix3D lifted;
                lifted.init(1.0f);
                lifted.move(static_cast<float>(place.tx), static_cast<float>(place.ty), 0.0f);
                instance->GetThreeDInstance()->Transform3D(lifted, EditMultiple(), true);
            } else {
                instance->Transform(&place, false, false, false);
            }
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
        if (span && ActiveFrame() != shownFrame)
            SetActiveFrame(shownFrame);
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
        if (CPicPage* content = page->GetContent())
            content->ResolvePicObjXns(true);
        // The transformation point: the symbol's own when it keeps one,
        // else the centre of the instance.
        if (page->HasXformPoint()) {
            const SPOINT offset = page->GetXformPoint();
            const SPOINT point{place.tx + offset.x, place.ty + offset.y};
            instance->SetCenter(&point);
        } else {
            CPicBounds b;
            instance->GetBounds(&b, true, true);
            if (!RectIsEmpty(&b.m_rect)) {
                SPOINT centre;
                RectGetPoint(&b.m_rect, 8, &centre);
                instance->SetCenter(&centre);
            }
        }
        if (threeD)
            if (ThreeDInstance* placement = instance->GetThreeDInstance()) {
                if (!hasCentre3D) {
                    CPicBounds b;
                    instance->GetBounds(&b, true, true);
                    SPOINT centre{0, 0};
                    if (!RectIsEmpty(&b.m_rect))
                        RectGetPoint(&b.m_rect, 8, &centre);
                    centre3D = SPOINT3D{centre.x, centre.y, 0};
                }
                placement->SetCenter3D(centre3D, true);
            }
        if (inside)
            inside->MergeChildren(true);
        if (span) {
            instance->SymbolChanged();
            if (moved) {
                SetActiveFrame(shownFrame);
                span->UpdateMotionObjectFromMotionPath(nullptr, false);
            }
            span->SaveUndo();
            const bool changed = span->NotifyMotionObjectOfTargetObjectChange(true);
            if (changed || gathered.size() >= 2)
                span->RecalculateMotionObjectFrames(true);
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
    // The live stage loads no request data while the objects move into the
    // symbol; it may again once the conversion is over, however it ends.
    struct RequestBytesOff {
        IStagePlayerManager* stage;
        ~RequestBytesOff()
        {
            if (stage)
                stage->EnableRequestURLBytes(true);
        }
    } bytesOff{nullptr};
    if (CSketchDoc* doc = GetDocument()) {
        bytesOff.stage = &PlayersOf(*doc).GetStagePlayerManager();
        bytesOff.stage->EnableRequestURLBytes(false);
    }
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
    // A conversion is one step: the dialog's symbol (with what its source
    // brought), the objects taken off the stage and put into it. The step
    // is named once the symbol is known; Cancel leaves it empty, and an
    // empty step is no step. A caller's open step holds them already.
    std::optional<TransactionBlock> step;
    if (convert && m_page && !CUndoTransaction::theUndo) {
        step.emplace(m_page);
        step->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditCreateConvertToSymbol));
    }
    CDocumentPage* page = tarvel::dialogs::DoCreateSymbolDialog(this, convert, folder);
    if (!page) {
        if (step)
            step->EndTransaction();
        if (!wasModified)
            doc->SetModifiedFlag(false, true);
        return nullptr;
    }
    FinishSymbolCreate(page, folder, convert, false, nullptr);
    if (step) {
        if (CUndoTransaction* open = CUndoTransaction::theUndo) {
            TransactionDescriptor converted(kEditCreateConvertToSymbol);
            TransactionDescriptor::UpdateConvertToSymbolDescriptor(ValuesOf(page), converted);
            open->m_descriptor = converted;
        }
        step->EndTransaction();
    }
    // A symbol made with 9-slice scaling gets its guides, and its instances
    // (with the symbols around them) show them.
    if (page->GetScale9())
        if (CPicPage* content = page->GetContent()) {
            content->InitScale9Guides();
            page->UpdateInstancesOnStage(true);
        }
    CString kind;
    page->GetKindForLibrary(kind, false);
    if (ViewTools* tools = GetViewTools())
        tools->LogUsage(CString(u"New or Convert to Symbol  ") + kind + u"  DoSymbolCreate");
    return page;
}

CDocumentPage* CSketchView::OnSymbolCreate()
{
    CDocumentPage* page = DoSymbolCreate(kNoParentID, false);
    // A view that fits the stage to its window shows the new symbol's stage
    // whole and goes on fitting.
    if (m_fit) {
        m_fit = false;
        ZoomShowPage();
        m_fit = true;
    }
    return page;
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
