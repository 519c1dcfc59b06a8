// Groups and symbol instances edited in place: the levels of the in-place
// editing stack, entering and leaving symbols where they stand, showing
// another page while keeping the stack, and the edit context that undo and
// redo bring back.
#include "SketchView/SketchView.h"

#include <algorithm>
#include "SketchView/SketchViewMessages.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/standin/StageAlerts.h"
#include "SketchView/SymbolEditing.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "FrameMotion/FrameMotion.h"
#include "StageView/InPlaceObj.h"
#include "Utility/CStringZ.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace {

// The descriptors 38 and 39 name the undo steps. The two context kinds are saved with those steps
// and each matches its reverse action in UndoChangeEditContext: case 3 leaves a level and case 5
// enters one.
constexpr int kEnterEditMode = 38;
constexpr int kExitEditMode = 39;
constexpr int kEnterContext = 3;
constexpr int kExitContext = 5;
constexpr int kGroupKind = 5;
constexpr int kGraphicKind = 2;

// The document model's edit-context messages (recorded by page changes and
// by entering and leaving levels) go to the active view.
struct EditContextRouter : ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::UndoChangeEditContextMessage>
{
    // Registration happens in the constructor, so the one namespace-level instance below is enough
    // to receive the messages for the whole run; the broadcaster getter must therefore work during
    // static initialisation.
    EditContextRouter() { ListenTo(ksadocmodel::messaging::GetUndoChangeEditContextMessageBroadcaster()); }
    void ListenToMessage(const ksadocmodel::messaging::UndoChangeEditContextMessage& m) override
    {
        // With no active view the message is dropped, and nothing is kept for a view that becomes
        // active later.
        if (CSketchView* view = GetActiveSketchView())
            view->UndoChangeEditContext(static_cast<long>(m.contextKind), m.page, m.contextPage, m.symbol);
    }
};

EditContextRouter gEditContextRouter;

// A shape carrying a drawing-object kind that no longer holds only shapes.
bool InvalidDrawingObject(CPicObj* object)
{
    // An empty shape is not counted as invalid: the test needs a nonzero kind, at least one child
    // and a null GetMultiPicObj.
    return object && object->GetCPicShapePtr() && !object->IsPicFrame() && object->GetObjectBits() != 0 &&
           object->GetFirstChild() && !object->GetMultiPicObj();
}

// An instance inside a motion tween span takes its matrix at the current
// frame while its level is edited; the level keeps the matrix it had.
void EnterBetweenState(CInPlaceObj* level)
{
    CPicSymbol* instance = level ? level->GetSymbolInstance() : nullptr;
    CPicObj* parent = instance ? instance->GetParent() : nullptr;
    if (!parent || !parent->IsPicFrame() || !static_cast<CPicFrame*>(parent)->IsMotionObject())
        return;
    MATRIX between;
    // The tween matrix is fetched before anything is changed. If there is none, betweenState stays
    // false and LeaveBetweenState will leave the instance's matrix alone.
    if (!GetMotionTransform().GetAnimationXFormMatrix(instance, &between, 0, true))
        return;
    // The own matrix has to be saved before the next line overwrites it; it is the only copy
    // LeaveBetweenState can put back.
    instance->GetMatrix(&level->savedMatrix);
    instance->SetMatrix(&between);
    level->betweenState = true;
}

void LeaveBetweenState(CInPlaceObj* level)
{
    if (!level || !level->betweenState)
        return;
    // Clearing the flag first makes a second call harmless. That happens in practice:
    // PopInPlaceStackToGroup calls this for the innermost level, and PopInPlaceStack then calls it
    // again for the same level.
    level->betweenState = false;
    CPicSymbol* instance = level->GetSymbolInstance();
    if (!instance)
        return;
    instance->SetMatrix(&level->savedMatrix);
    // What was edited inside may have changed the instance: its span's
    // frames are worked out again.
    if (CPicObj* parent = instance->GetParent())
        if (CPicFrame* span = parent->GetCPicFramePtr(); span && span->IsMotionObject())
            kestopro::GetFrameMotion().RecalculateMotionObjectFrames(span);
}

} // namespace

// ---------------------------------------------------------------------------
// One level

CInPlaceObj::CInPlaceObj(CSketchView* view, CPicPage* parentPage, CPicObj* object, int frameNumber)
    : frame(frameNumber),
      m_objectLink(std::make_unique<CViewObserverLink>(view, false)),
      m_pageLink(std::make_unique<CViewObserverLink>(view, false))
{
    // The level reaches its object and parent page only through these links, so the getters below
    // can answer null and callers have to check them.
    m_objectLink->Set(object);
    m_pageLink->Set(parentPage);
}

CInPlaceObj::~CInPlaceObj()
{
    m_objectLink->Unlink();
    m_pageLink->Unlink();
}

CPicPage* CInPlaceObj::GetParentPage() const
{
    CPicObj* page = m_pageLink ? m_pageLink->Get() : nullptr;
    return page ? page->GetCPicPagePtr() : nullptr;
}

CPicSymbol* CInPlaceObj::GetSymbolInstance() const
{
    // Null for a group level as well as for a missing object. The rest of the code uses this
    // answer to tell a symbol level from a group level.
    CPicObj* object = GetObject();
    return object && object->IsPicSymbol() ? static_cast<CPicSymbol*>(object) : nullptr;
}

CPicShape* CInPlaceObj::GetShapeInstance() const
{
    CPicObj* object = GetObject();
    return object ? object->GetCPicShapePtr() : nullptr;
}

int CInPlaceObj::GetSymInstanceType(CPicSymbol* instance)
{
    if (!instance)
        return 0;
    // Behaviors 0, 1 and 2 become the kinds 2, 3 and 4; a null instance or another behavior gives
    // 0. Kind 2 is the one InternalEditSymbolInPlace treats as a graphic.
    switch (instance->GetBehavior()) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    default: return 0;
    }
}

MATRIX CInPlaceObj::GetInstanceMatrix() const
{
    // Entered between a classic tween's keyframes, the contents stay where
    // the tween shows the instance at the level's frame.
    return ClassicTweenMatrixAt(GetObject(), frame);
}

// ---------------------------------------------------------------------------
// The levels on the live stage

CPicObj* CSketchView::InPlaceRootPage()
{
    // The stack's last level is the outermost.
    if (!m_inPlaceStack.empty() && m_inPlaceStack.back())
        if (CPicPage* page = m_inPlaceStack.back()->GetParentPage())
            return page;
    // Reached when nothing is entered in place, and also when the outermost level no longer has
    // its parent page.
    return PageObj();
}

void CSketchView::InPlaceLevels(std::vector<StageInPlaceLevel>& out)
{
    // With symbol B entered inside symbol A, the stack holds B, A and the result is A, B. Group
    // levels on the stack are skipped; only the group now being edited is appended. Symbol levels
    // carry the frame stored when they were entered, the group the view's current frame.
    out.clear();
    // As the renderer draws them: the pages around each instance entered,
    // outermost first, then the group edited over the page it lies on (the
    // groups around it are part of that page).
    for (auto it = m_inPlaceStack.rbegin(); it != m_inPlaceStack.rend(); ++it)
        if (CInPlaceObj* level = *it; level && level->GetSymbolInstance())
            out.push_back(StageInPlaceLevel{level->GetSymbolInstance(), level->frame});
    if (CPicObj* group = m_groupLink.Get())
        out.push_back(StageInPlaceLevel{group, m_activeFrame});
}

bool CSketchView::InPlaceDrawsOnStage()
{
    if (m_inPlaceStack.empty() && !InGroup())
        return true;
    // Every level entered must be one the view still has (a level whose
    // object went stays with the renderer until it is left).
    for (CInPlaceObj* level : m_inPlaceStack)
        if (!level || !level->GetObject() || !level->GetParentPage())
            return false;
    return true;
}

bool CSketchView::DimsAroundSymbols()
{
    // At full quality the pages around a symbol are shown as they are.
    CSketchDoc* doc = GetDocument();
    // A view without a document counts as dimming.
    return !doc || doc->GetDrawMode() != kDrawFull;
}

void CSketchView::TellStageInPlaceLevels()
{
    // The objects entered or left were selected or deselected on a page
    // the view did not show: the next drawing on the stage hands each of
    // them to the player again (as keys: never looked at through these).
    std::vector<StageInPlaceLevel> levels;
    InPlaceLevels(levels);
    std::vector<const CPicObj*> now;
    for (const StageInPlaceLevel& level : levels)
        now.push_back(level.object);
    // Both lists are needed: the previous one covers the objects just left, the new one those just
    // entered. An object found in both still ends up with a single entry, because the second pass
    // finds the first one's.
    for (const std::vector<const CPicObj*>* list : {&m_stageLevelObjects, &now})
        for (const CPicObj* object : *list) {
            auto it = std::find_if(m_stageSelection.begin(), m_stageSelection.end(),
                                   [object](const auto& entry) { return entry.first == object; });
            // All bits set serves as a marker value that replaces whatever was remembered for the
            // object, so that the next comparison sees it as changed.
            if (it != m_stageSelection.end())
                it->second = ~std::uint64_t{0};
            else
                m_stageSelection.emplace_back(object, ~std::uint64_t{0});
        }
    // Kept for the next call, where these objects become the previous levels. The move has to
    // follow the loop, which still reads the list.
    m_stageLevelObjects = std::move(now);
    if (m_stagePlayer)
        m_stagePlayer->InPlaceLevelsChanged(this);
}

// ---------------------------------------------------------------------------
// The stack

void CSketchView::EndTextForLevelChange()
{
    // The pointer is taken first because it is still needed for the deselection after the view has
    // let go of the text.
    if (CPicObj* text = ActiveText()) {
        ActivateText(nullptr);
        text->Select(false, true);
    }
}

// Takes ownership of the level and sets the caller's pointer to null; PopInPlaceStack deletes it.
// A null level is ignored.
void CSketchView::PushInPlaceStack(CInPlaceObj** level)
{
    if (!level || !*level)
        return;
    EndTextForLevelChange();
    CInPlaceObj* pushed = *level;
    // Holds the page being left for as long as the level exists. PopInPlaceStack gives this
    // reference back, so the two must stay paired.
    if (CPicPage* parent = pushed->GetParentPage())
        if (CDocumentPage* owner = parent->GetOwner())
            owner->AddRef();
    EnterBetweenState(pushed);
    // New levels go to the front: front() is the innermost level and back() the outermost. The
    // loops and lookups in this file rely on that order.
    m_inPlaceStack.insert(m_inPlaceStack.begin(), pushed);
    *level = nullptr;
    TellStageInPlaceLevels();
}

// Removes the innermost level and returns the page it was entered from, or null if the stack is
// empty or that page is gone. The level's reference has been released by then, so the result
// carries none of its own.
CDocumentPage* CSketchView::PopInPlaceStack()
{
    if (m_inPlaceStack.empty())
        return nullptr;
    EndTextForLevelChange();
    CInPlaceObj* level = m_inPlaceStack.front();
    m_inPlaceStack.erase(m_inPlaceStack.begin());
    CDocumentPage* owner = nullptr;
    // Must come before the delete below, since the saved matrix and the link to the instance live
    // in the level.
    LeaveBetweenState(level);
    if (level) {
        if (CPicPage* parent = level->GetParentPage())
            owner = parent->GetOwner();
        if (owner)
            owner->Release();
    }
    delete level;
    TellStageInPlaceLevels();
    return owner;
}

// Pops from the inside outwards until the given group is innermost. With groups B and A open
// inside a symbol, asking for A removes only B. A null group removes levels until one without a
// shape instance is reached. A level whose object is gone stops the loop too; a group that is not
// on the stack otherwise empties it.
void CSketchView::PopInPlaceStackToGroup(CPicObj* group)
{
    if (m_inPlaceStack.empty())
        return;
    EndTextForLevelChange();
    LeaveBetweenState(m_inPlaceStack.front());
    while (!m_inPlaceStack.empty()) {
        CInPlaceObj* level = m_inPlaceStack.front();
        CPicObj* object = level ? level->GetObject() : nullptr;
        if (!object || object == group || (!group && !level->GetShapeInstance()))
            return;
        PopInPlaceStack();
    }
}

void CSketchView::ClearInPlaceStack()
{
    // Active text is ended even when there is no level to pop, so callers can count on that in
    // either case.
    if (m_inPlaceStack.empty()) {
        EndTextForLevelChange();
        return;
    }
    // Levels go one at a time through PopInPlaceStack, so each instance gets its matrix back and
    // each parent page its reference released.
    while (!m_inPlaceStack.empty())
        PopInPlaceStack();
}

// Searches from the innermost level for the one entered from this page and gives the frame the
// page showed then. The answer -1 means no such level, and SetPageInPlace takes a negative frame
// as "leave the frame alone".
int CSketchView::FindInPlaceFrameNumberByPage(CDocumentPage* page)
{
    CPicPage* content = page ? page->GetContent() : nullptr;
    if (!content)
        return -1;
    for (CInPlaceObj* level : m_inPlaceStack)
        if (level && level->GetParentPage() == content)
            return level->frame;
    return -1;
}

MATRIX CSketchView::GetInPlaceMatrix()
{
    MATRIX m;
    SymbolToRoot(&m);
    return m;
}

// ---------------------------------------------------------------------------
// Groups

void CSketchView::PushGroupLevel(CPicShape* group)
{
    // A group that is already innermost is not pushed again, so entering it repeatedly still
    // leaves one level to pop.
    CInPlaceObj* innermost = m_inPlaceStack.empty() ? nullptr : m_inPlaceStack.front();
    if (innermost && innermost->GetObject() == group)
        return;
    auto* level = new CInPlaceObj(this, PageObj(), group, m_activeFrame);
    PushInPlaceStack(&level);
    // Sent after the push, so listeners that ask the view find the new level in place.
    m_pushPage.BroadcastMessage(PushPageMessage{this, group, kGroupKind});
}

void CSketchView::ExitGroupToParent()
{
    CPicObj* left = DestParent(false, false);
    if (!left || !InGroup())
        return;
    if (left->GetObjectBits() != 0 && !left->GetMultiPicObj()) {
        CStringZ title, text;
        title.LoadString("$$$/IDS_OBJECTSHAPE_TITLE=Warning");
        text.LoadString("$$$/IDS_WARNING_OBJECTSHAPE=Drawing Objects can only contain shapes. This object will be "
                        "automatically converted to a Group.");
        // Answer 2 keeps the group open and its kind unchanged. Any other answer clears the kind,
        // after which the object is an ordinary group, and then leaves it.
        if (stagealerts::GetAlerts().ShowWarning(title, text) == 2)
            return;
        left->SetObjectBits(0);
    }
    ExitGroup(true, false);
}

// ---------------------------------------------------------------------------
// Symbols

CPicSymbol* CSketchView::GetSingleSelectedSymbol()
{
    CPicObj* object = GetSingleSelectedObject(true);
    auto* symbol = object && object->IsPicSymbol() ? static_cast<CPicSymbol*>(object) : nullptr;
    // An instance that edits itself on a double click is no way into its
    // symbol.
    return symbol && !symbol->GetDoubleClickEdit() ? symbol : nullptr;
}

void CSketchView::EditSymbolInPlace(CPicSymbol* symbol)
{
    CDocumentPage* symbolPage = symbol ? symbol->GetLibraryPage() : nullptr;
    if (!symbolPage || !symbolPage->GetContent() || !m_page)
        return;
    // Entering changes m_page, so the page being left is remembered here: the step and its edit
    // context are recorded on that page, not on the symbol's.
    CDocumentPage* shown = m_page;
    const size_t depth = m_inPlaceStack.size();
    TransactionDescriptor descriptor(kEnterEditMode);
    descriptor.SetArguments(1, u"inPlace");
    try {
        RunAsUndoStep(shown, descriptor, [&] {
            // The selection is reduced to this one instance inside the step, before the level is
            // pushed and the page changes.
            SelectAll(false, false, true, nullptr, false);
            symbol->Select(true, false);
            InternalEditSymbolInPlace(symbol);
            shown->SaveUndoContext(symbolPage, symbol, kEnterContext);
        });
    } catch (...) {
        // The step was rolled back: so is the level it pushed.
        while (m_inPlaceStack.size() > depth)
            PopInPlaceStack();
        // Goes straight to the base class: SetPageInPlace would also store scene state, update the
        // timeline and broadcast a new active page.
        if (m_page != shown)
            CStageView::SetPage(shown);
        throw;
    }
}

// Does the entering without recording a step, which lets EditSymbolInPlace wrap it in one and
// UndoChangeEditContext replay it. A null symbol stands for the single selected one.
void CSketchView::InternalEditSymbolInPlace(CPicSymbol* symbol)
{
    EndTextForLevelChange();
    if (!symbol)
        symbol = GetSingleSelectedSymbol();
    CDocumentPage* symbolPage = symbol ? symbol->GetLibraryPage() : nullptr;
    if (!symbolPage || !symbolediting::CheckEditImportedAsset(symbolPage))
        return;
    // The page and frame must be taken now, before EditSymbol shows the symbol: they are what
    // InternalExitSymbolInPlace goes back to.
    auto* level = new CInPlaceObj(this, PageObj(), symbol, m_activeFrame);
    PushInPlaceStack(&level);
    const int kind = CInPlaceObj::GetSymInstanceType(symbol);
    // A graphic opens at the symbol's frame for the parent's frame: the
    // symbol's own edit frame says so while it opens (and is given back,
    // as the document keeps it with the symbol).
    const int savedEditFrame = symbolPage->GetEditFrame();
    if (kind == kGraphicKind) {
        // The frame is counted from the start of the keyframe that holds the instance. With a key
        // at 10 and the view at 14, CalcFrameNum gets 4; if it answers 4, the edit frame is set to
        // 5. Without a parent frame the count starts at 0.
        CPicFrame* key = symbol->GetParent() ? symbol->GetParent()->GetCPicFramePtr() : nullptr;
        const int start = key ? key->FrameNum() : 0;
        symbolPage->SetEditFrame(symbol->CalcFrameNum(m_activeFrame - start) + 1);
    }
    symbolediting::EditSymbol(symbolPage, false, 1, true, kind, this);
    if (kind == kGraphicKind)
        symbolPage->SetEditFrame(savedEditFrame);
    // A symbol page without content cannot be shown, so the level pushed above is taken off again.
    // EditSymbolInPlace rules this out beforehand, but a replay through UndoChangeEditContext does
    // not.
    if (!symbolPage->GetContent())
        PopInPlaceStack();
}

// Opens the symbol on its own: no level is pushed, so there is nothing for ExitSymbolInPlace to
// return through.
void CSketchView::InternalEditSymbol(CPicSymbol* symbol)
{
    if (!symbol)
        symbol = GetSingleSelectedSymbol();
    CDocumentPage* page = symbol ? symbol->GetLibraryPage() : nullptr;
    if (!page || !symbolediting::CheckEditImportedAsset(page) || !page->GetContent())
        return;
    symbolediting::EditSymbol(page, false, 1, false, 0, this);
    m_refresh = true;
}

bool CSketchView::ExitSymbolInPlace()
{
    EndTextForLevelChange();
    if (m_inPlaceStack.empty() || !m_page)
        return false;
    CInPlaceObj* innermost = m_inPlaceStack.front();
    CPicObj* group = innermost ? innermost->GetShapeInstance() : nullptr;
    // Remembered before the conversion below clears the kind, because the mode reset at the end
    // depends on what the group was on arrival.
    const bool flaggedGroup = group && group->GetObjectBits() != 0;
    if (flaggedGroup && InvalidDrawingObject(group)) {
        CStringZ title, text;
        title.LoadString("$$$/IDS_OBJECTSHAPE_TITLE=Warning");
        text.LoadString("$$$/IDS_WARNING_OBJECTSHAPE=Drawing Objects can only contain shapes. This object will be "
                        "automatically converted to a Group.");
        if (stagealerts::GetAlerts().ShowWarning(title, text) == 2)
            return false;
        group->SetObjectBits(0);
    }
    CSketchDoc* doc = GetDocument();
    // Read after the conversion above, so that a modified mark set by it is not taken back at the
    // end.
    const bool wasModified = doc && doc->IsModified();
    CDocumentPage* shown = m_page;
    // Has to be fetched before the step runs, as leaving deletes the level it is read from.
    CPicSymbol* instance = innermost ? innermost->GetSymbolInstance() : nullptr;
    if (!instance) {
        // A group level: the first instance of the page shown stands for it.
        if (CPicPage* content = shown->GetContent())
            for (CPicObj* row = content->GetFirstChild(); row && !instance; row = row->GetNext())
                for (CPicObj* key = row->GetFirstChild(); key && !instance; key = key->GetNext())
                    for (CPicObj* o = key->GetFirstChild(); o && !instance; o = o->GetNext())
                        if (o->IsPicSymbol())
                            instance = static_cast<CPicSymbol*>(o);
    }
    RunAsUndoStep(shown, TransactionDescriptor(kExitEditMode), [&] {
        CDocumentPage* newPage = InternalExitSymbolInPlace();
        shown->SaveUndoContext(newPage, instance, kExitContext);
    });
    // Changing the edit context alone does not count as an edit: the mark is removed only if the
    // document was unmodified before the step.
    if (doc && !wasModified)
        doc->SetModifiedFlag(false, true);
    m_refresh = true;
    if (!flaggedGroup && (m_handleMode == 3 || m_handleMode == 11))
        SetMode(0);
    return true;
}

// Leaves one level and shows what the next one out was editing. It returns the page the popped
// level was entered from, in each branch after the pop; null from an empty stack tells
// UndoChangeEditContext to show a page directly instead. It records no step itself.
CDocumentPage* CSketchView::InternalExitSymbolInPlace()
{
    if (m_inPlaceStack.empty())
        return nullptr;
    // Read before the pop deletes the level. This is the frame the outer page showed on entry, and
    // it is handed to SetPageInPlace to restore it.
    const int frame = m_inPlaceStack.front() ? m_inPlaceStack.front()->frame : -1;
    CDocumentPage* parent = PopInPlaceStack();
    PopPageMessage popped{this, nullptr};
    m_popPage.BroadcastMessage(popped);
    if (m_inPlaceStack.empty()) {
        ExitGroup(false, true);
        SetPageInPlace(parent, 3, 0, frame);
        return parent;
    }
    // Levels remain, so the new innermost one decides what is shown. Leaving B inside A shows A's
    // library page with A's kind; if the remaining level is a group, the page around it is shown
    // and the group is entered again.
    CInPlaceObj* innermost = m_inPlaceStack.front();
    CDocumentPage* page = nullptr;
    int kind = 0;
    CPicShape* group = nullptr;
    if (CPicSymbol* instance = innermost->GetSymbolInstance()) {
        page = instance->GetLibraryPage();
        kind = CInPlaceObj::GetSymInstanceType(instance);
    } else {
        group = innermost->GetShapeInstance();
        CPicPage* around = innermost->GetParentPage();
        page = around ? around->GetOwner() : nullptr;
        if (!page) {
            if (group)
                EditGroup(group, false);
            return parent;
        }
    }
    ExitGroup(false, true);
    SetPageInPlace(page, 3, kind, frame);
    if (group)
        EditGroup(group, false);
    return parent;
}

void CSketchView::SetPageInPlace(CDocumentPage* page, int pathAction, int pathValue, int frame)
{
    // Happens when a group level is left or entered on the page already shown. The frame is not
    // touched in that case, and callers re-enter a group themselves afterwards.
    if (page == m_page)
        return;
    // Stored only when a page that is not a symbol is left. Going from symbol to symbol therefore
    // keeps the scene's state, and EditSymbols(false) can still find the scene by its name.
    if (m_page && !m_page->IsSymbol()) {
        if (!m_savedSceneState)
            m_savedSceneState = std::make_unique<SavedViewState>();
        m_savedSceneState->valid = true;
        m_savedSceneState->pageName = m_page->GetName();
        m_savedSceneState->pasteboardMode = GetPasteboardMode();
        m_savedSceneState->zoom = ZoomMatrix();
        m_savedSceneState->scroll = GetScrolledOffset();
        m_savedSceneState->activeFrame = m_activeFrame;
    }
    // Text, group and pressed button belong to the old page, so they are ended while m_page still
    // points to it.
    EndTextForLevelChange();
    ExitGroup(false, true);
    ClearButton();
    CStageView::SetPage(page);
    SetSymbolMode(page && page->IsSymbol());
    // Only a page that is not a symbol becomes the document's current page; while a symbol is
    // edited the document keeps its last scene.
    if (page && !page->IsSymbol())
        if (CSketchDoc* doc = GetDocument())
            doc->SetCurrentPage(page);
    // Set after the page change, since the number refers to the new page.
    if (frame >= 0)
        SetActiveFrame(frame);
    InvalidateDocRect(nullptr, false, false);
    SetStatusPage(page, pathAction, pathValue);
    // The Timeline shows the page entered or gone back to.
    UpdateLayers();
    UpdateTracks(0, 0);
    if (!IsThumbnailPreview())
        kestopro::messaging::GetNewActivePageBroadcaster().BroadcastMessage(
            kestopro::messaging::NewActivePageMessage{this, page});
}

void CSketchView::GotoPageInPlace(CPicPage* pageObject, CPicShape* group)
{
    CDocumentPage* target = pageObject ? pageObject->GetOwner() : nullptr;
    if (!target || target == m_page) {
        InvalidateDocRect(nullptr, false, false);
        return;
    }
    // Looked up before the pops below delete the levels. Say the scene was left at frame 3 for A,
    // and A at frame 7 for B: going back to A finds 7, going back to the scene finds 3.
    const int frame = FindInPlaceFrameNumberByPage(target);
    EndTextForLevelChange();
    InvalidateDocRect(nullptr, false, false);
    if (InSymbolInPlace()) {
        // The levels inside the one clicked in the edit path go.
        while (!m_inPlaceStack.empty()) {
            CInPlaceObj* level = m_inPlaceStack.front();
            // A group is matched by the object itself, a symbol by its library page. If nothing
            // matches, as when the target is the scene at the root, the stack is emptied.
            const bool match = group ? level->GetObject() == group
                                     : (level->GetSymbolInstance() &&
                                        level->GetSymbolInstance()->GetLibraryPage() == target);
            if (match)
                break;
            PopInPlaceStack();
        }
        SetPageInPlace(target, 3, 0, frame);
        // The group is entered again only if its level survived the pops.
        if (group && !m_inPlaceStack.empty())
            EditGroup(group, false);
    } else {
        SetPage(target, 3, 0, -1);
    }
    // Two empty lists make Invalidate3DChildren search the view's frames itself.
    std::vector<CPicObj*> none2D, none3D;
    Invalidate3DChildren(none2D, none3D, false, true);
    Select3DMovieClips(false, true, false);
    m_refresh = true;
}

void CSketchView::Invalidate3DChildren(std::vector<CPicObj*>& objects2D, std::vector<CPicObj*>& objects3D,
                                       bool selectedOnly, bool deep)
{
    if (!GetStagePlayer(false))
        return;
    // An object with 3D inside is redrawn whole: its drawing places its 3D
    // children again.
    bool any = false;
    if (objects2D.empty() && objects3D.empty()) {
        // Objects are collected first and invalidated afterwards, so no invalidation runs while
        // the iterator is still walking the frames.
        std::vector<CPicObj*> found;
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                if ((!selectedOnly || object->IsSelected()) && object->Has3DInside(deep, false))
                    found.push_back(object);
        for (CPicObj* object : found)
            object->Invalidate(CPicObj::kInvalidateSelf);
        any = !found.empty();
    } else {
        // Objects given as 3D are redrawn untested, those given as 2D only if they hold something
        // 3D. The selectedOnly argument has no effect on lists passed in.
        for (CPicObj* object : objects3D) {
            object->Invalidate(CPicObj::kInvalidateSelf);
            any = true;
        }
        for (CPicObj* object : objects2D)
            if (object->Has3DInside(deep, false)) {
                object->Invalidate(CPicObj::kInvalidateSelf);
                any = true;
            }
    }
    if (any)
        ClearSelProxy();
}

void CSketchView::EditSymbols(bool on)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    if (on) {
        // Candidates in order: a selected instance that does not edit itself on a double click,
        // then the first symbol outside the trash with an editable instance, then simply the first
        // symbol.
        CDocumentPage* page = nullptr;
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* o = frame->GetFirstChild(); o && !page; o = o->GetNext())
                if (o->IsSelected() && o->IsPicSymbol() && !static_cast<CPicSymbol*>(o)->GetDoubleClickEdit())
                    page = static_cast<CPicSymbol*>(o)->GetLibraryPage();
        for (CDocumentPage* p = doc->GetFirstSymbol(); p && !page; p = p->GetNextPage())
            if (!CSketchDoc::IsInTrash(p) && HasEditableInstance(p))
                page = p;
        if (!page)
            page = doc->GetFirstSymbol();
        // The last fallback was not tested for the trash, so the check is made here for whichever
        // page was picked. If it fails, the view stays where it is.
        if (page && !CSketchDoc::IsInTrash(page) && symbolediting::CheckEditImportedAsset(page))
            SetPage(page, 0, 0, -1);
        return;
    }
    // The scene is found by its stored name, not by a pointer. If no page has that name any more,
    // the first page is shown.
    CDocumentPage* scene = nullptr;
    if (m_savedSceneState && m_savedSceneState->valid)
        for (CDocumentPage* p = doc->GetFirstPage(); p && !scene; p = p->GetNextPage())
            if (p->GetName() == m_savedSceneState->pageName)
                scene = p;
    if (!scene)
        scene = doc->GetFirstPage();
    if (scene && !CSketchDoc::IsInTrash(scene))
        SetPage(scene, 0, 0, -1);
}

void CSketchView::DoEditDocumentPage(CDocumentPage* page)
{
    if (!m_page || !page || !page->GetContent())
        return;
    constexpr int kEditLibraryItem = 242;
    constexpr int kLibraryItemContext = 10;
    // Kept because EditSymbol may change the page shown, while the step belongs to the page being
    // left.
    CDocumentPage* shown = m_page;
    RunAsUndoStep(shown, TransactionDescriptor(kEditLibraryItem), [&] {
        symbolediting::EditSymbol(page, false, 0, false, 0, this);
        CString name;
        page->GetNameForLibrary(name);
        shown->SaveLibItemUndoContext(page, name, kLibraryItemContext);
    });
    m_refresh = true;
}

void CSketchView::EditInNewWindow(CDocumentPage* page, CPicSymbol* symbol)
{
    if (!page)
        return;
    // Without an opener or a document, or if the opener returns this same view, the page is shown
    // here instead, and only then is the message at the end broadcast.
    CSketchView* other = openNewWindow && GetDocument() ? openNewWindow(GetDocument()) : nullptr;
    if (other && other != this) {
        other->SetPage(page, 0, 0, -1);
        return;
    }
    SetPage(page, 0, 0, -1);
    const int kind = symbol ? CInPlaceObj::GetSymInstanceType(symbol) : 0;
    symbolediting::EditSymbol(page, false, 0, true, kind, this);
    m_editNewWindow.BroadcastMessage(EditNewWindowMessage{this});
}

void CSketchView::UndoChangeEditContext(long code, CDocumentPage* page, CDocumentPage* page2, CPicSymbol* symbol)
{
    // The second page is required for each code, including those that do not use it.
    if (!page2 || code == 0)
        return;
    // The cases use the Internal variants and plain page changes where they exist, not
    // EditSymbolInPlace or ExitSymbolInPlace, which would record new steps during an undo or redo.
    switch (code) {
    // Switches between the two pages: if page2 is already shown, the other one is opened, so the
    // same message serves both directions.
    case 1: SetPage(page2 == m_page ? page : page2, 0, 0, -1); break;
    case 2: SetPage(page, 0, 0, -1); break;
    case 3:
        // No level was left to leave, so the recorded page is shown directly.
        if (!InternalExitSymbolInPlace() && page)
            SetPage(page, 0, 0, -1);
        break;
    case 4: InternalEditSymbol(symbol); break;
    case 5: InternalEditSymbolInPlace(symbol); break;
    case 6: EditSymbols(!IsSymbolMode()); break;
    case 7:
        if (page && !CSketchDoc::IsInTrash(page))
            EditSymbols(!IsSymbolMode());
        else
            SetPage(page, 0, 0, -1);
        break;
    case 8:
    case 10: EditSymbols(false); break;
    case 9: EditInNewWindow(symbol ? symbol->GetLibraryPage() : page, symbol); break;
    case 11: symbolediting::EditSymbol(page2, false, 0, false, 0, this); break;
    default: break;
    }
}
