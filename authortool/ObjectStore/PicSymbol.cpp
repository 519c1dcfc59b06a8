// CPicSymbol: construction, the library link, the frame rule and undo.
#include "ObjectStore/PicSymbol.h"

#include <algorithm>
#include <unordered_set>

#include "Components/ComponentDefinition.h"
#include "Components/SmartClipMovie.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicEffect.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/MotionEditUndo.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "mivrel/Collections.h"

// Ties a placed instance to the library symbol it shows, works out which symbol frame a parent
// frame shows, collects the stage area to repaint and saves undo state. Attach, Detach and the
// undo item's Apply change the link, and each updates the symbol's reference list and the property
// definition with it. Walks into the symbol's timeline go through WalkSymbol or test m_walkDepth
// themselves, so that damaged, self-containing input ends. Setters call SaveUndo before they
// change a field, because the undo item copies the fields as they stand at that moment.
IMPLEMENT_SERIAL(CPicSymbol, CPicObj, 1)

// In the shape object's media code.
void PackFoldersForCopy(CDocumentModel* doc, CLibraryItem* item, TVectorOfLibraryFolders* folders,
                        const TLibraryItemID& id);

CPicSymbol::CPicSymbol(bool recordUndo)
    : CPicObj(recordUndo), ThreeDInstance(this), GraphicEffectInstance(this), ConnectionAcceptor(this)
{
    // A graphic instance is not 3D-tweenable. The instance keeps every
    // effect setting its record carries (movie clips and buttons use them
    // all; a graphic instance draws with its colour effect only).
    m_3DTweenable = false;
    AddCapabilities(kSupportsColorEffect | kSupportsFilters | kSupportsBlendMode | kSupportsCacheAsBitmap |
                    kSupportsOpaqueBackground | kSupportsExportAsBitmap | kSupportsVisibility);
    // The instance is its own effect, 3D and connection part, so these three pointers lead back to
    // the object itself and own nothing. The destructor nulls them before the base destructor
    // runs.
    m_effects = this;
    m_threeD = this;
    m_acceptor = this;
}

CPicSymbol::~CPicSymbol()
{
    // Stage clean-up comes first, while the page link and the three self pointers still stand. The
    // symbol reference goes next, so that the page keeps no entry for a dead instance.
    CleanUpInStagePlayerForDestructor();
    if (m_page)
        m_page->RemoveSymbolRef(this);
    m_effects = nullptr;
    m_threeD = nullptr;
    m_acceptor = nullptr;
}

// Takes ownership of the effect and drops the one held before. Null is refused and leaves the
// current effect in place.
bool CPicSymbol::AddEffect(CPicEffect* effect)
{
    if (!effect)
        return false;
    m_timelineEffect.reset(effect);
    return true;
}

void CPicSymbol::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicSymbol(this);
}

void CPicSymbol::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicSymbol(this);
}

// ---------------------------------------------------------------------------
// Library link

namespace {

// A symbol's contents leave the contents of the instance's display objects
// on the stage (the instance shows another symbol, or none).
void ClearSymbolFromInstanceDisplays(CPicSymbol* instance, CDocumentPage* symbol)
{
    CPicPage* timeline = symbol ? symbol->GetContent() : nullptr;
    if (!timeline || !timeline->HasStagePresence())
        return;
    // The loop runs over its own copy of the list, so clearing a display cannot disturb the
    // iteration. The symbol's contents sit under each display's content id, not under the
    // instance's parent, which is why that id is passed on.
    const auto displays = instance->StageDisplays();
    for (const auto& [parent, display] : displays)
        if (display)
            timeline->ClearStage(display->content(), display->Player());
}

} // namespace

// Links the instance to a symbol without saving undo and without dropping an earlier link;
// SwapMedia calls Detach first for that reason. The property definition is read from m_page, not
// from the argument, and only after AddSymbolRef has run, so that order must stay. A null page
// leaves the link as it is but still refreshes the cached state and the stage.
void CPicSymbol::Attach(CDocumentPage* page)
{
    if (page) {
        page->AddRef();
        m_pageId = page->GetSymbolNumber();
        page->AddSymbolRef(this);
        page->Release();
    }
    m_propertyInstance.m_definition = m_page ? &m_page->GetPropertySymbol() : nullptr;
    m_firstFrameEmpty = -1;
    Invalidate(kInvalidateSelf);
    stageRedrawSymbolGuts();
}

// The order matters: undo must record the page while it is still linked, and the displays can be
// cleared only while m_page still leads to the old timeline. The id, the pointer and the property
// definition are then reset together, so none of them outlives the link.
void CPicSymbol::Detach()
{
    SaveUndo();
    Invalidate(kInvalidateSelf);
    ClearSymbolFromInstanceDisplays(this, m_page);
    if (m_page)
        m_page->RemoveSymbolRef(this);
    m_pageId = 0xFFFFFFFFu;
    m_page = nullptr;
    m_propertyInstance.m_definition = nullptr;
}

// The returned id is the same for every behaviour. For a movie clip the call also refreshes the
// component state of the property instance, so the answer comes with an up-to-date state.
int CPicSymbol::GetPIID()
{
    if (GetBehavior() == 2)
        m_propertyInstance.SetComponentPIState(IsComponent() ? CPropertyInstance::kPIStateComponent
                                                             : CPropertyInstance::kPIStatePlain);
    return kPIID;
}

// Both sides must agree: the instance has to behave as a movie clip and the library item has to be
// one. A component placed with graphic or button behaviour therefore does not count.
bool CPicSymbol::IsComponent() const
{
    return GetBehavior() == 2 && m_page && m_page->GetSymbolType() == CDocumentPage::kMovieClip &&
           m_page->GetPropertySymbol().IsSmart();
}

CPicPage* CPicSymbol::Symbol() const
{
    return m_page ? m_page->GetContent() : nullptr;
}

CPicObj* CPicSymbol::GetInPlaceEditObject()
{
    return Symbol();
}

CLibraryItem* CPicSymbol::FindInLibrary()
{
    return m_page;
}

// Finds the page that contains this instance, not the one it shows: the nearest ancestor that is a
// page gives its owner. An instance without a parent gets null.
CDocumentPage* CPicSymbol::RefPage() const
{
    for (CPicObj* o = GetParent(); o; o = o->GetParent())
        if (CPicPage* page = o->GetCPicPagePtr())
            return page->GetOwner();
    return nullptr;
}

bool CPicSymbol::IsIKContainer()
{
    return m_page && m_page->GetSymbolType() == kArmatureSymbolType;
}

bool CPicSymbol::InPlaceEditable()
{
    return !IsIKContainer();
}

void CPicSymbol::SetParent(CPicObj* parent)
{
    CPicObj::SetParent(parent);
    if (m_page && !g_processingXKSFile)
        m_page->BroadcastUsageChange();
}

void CPicSymbol::Orphan()
{
    // The parent is told while this is still its child; the usage broadcast waits until the link
    // is gone, so listeners see the instance as removed.
    if (CPicObj* parent = GetParent())
        parent->PreRemoveChild(this);
    CPicObj::Orphan();
    if (m_page)
        m_page->BroadcastUsageChange();
}

// With a document the deletion is only queued; without one the object dies here, so a caller must
// not touch it afterwards.
void CPicSymbol::OnDelete()
{
    if (CDocumentModel* doc = m_page ? m_page->GetDocModel() : nullptr)
        doc->GetPendingDeletions().Add(this);
    else
        delete this;
}

// Answers whether the page can be reached from this instance, either as its own symbol or anywhere
// below it. If A holds two instances of B, and B two of C, then B and C are walked once each
// instead of two and four times.
bool CPicSymbol::CheckCycle(CDocumentPage* page)
{
    if (page && page == m_page)
        return true;
    // One check walks each symbol's timeline once, however often it is
    // placed: symbols holding two instances of the next, forty deep, would
    // otherwise take 2^40 walks.
    static thread_local std::unordered_set<const CPicPage*>* walked = nullptr;
    std::unordered_set<const CPicPage*> own;
    // The outermost call owns the set on its stack and lends it to nested calls through the
    // thread-local pointer. Reset clears the pointer on every way out, early returns included;
    // otherwise the next check would use a set that no longer exists.
    const bool outermost = !walked;
    if (outermost)
        walked = &own;
    struct Reset {
        bool outermost;
        ~Reset()
        {
            if (outermost)
                walked = nullptr;
        }
    } reset{outermost};
    // A timeline already in the set can be skipped: its first walk either found the page, which
    // ends the whole check, or adds nothing by being repeated.
    if (CPicPage* symbol = WalkSymbol(); symbol && walked->insert(symbol).second) {
        ++m_walkDepth;
        const bool found = symbol->CheckCycle(page);
        --m_walkDepth;
        if (found)
            return true;
    }
    return CPicObj::CheckCycle(page);
}

// The instance goes in before its symbol's contents. Nothing filters repeats, so the contents of a
// symbol placed twice are added twice.
bool CPicSymbol::GetObjectsInTree(CObArray* objects)
{
    objects->Add(this);
    if (CPicPage* symbol = WalkSymbol()) {
        ++m_walkDepth;
        symbol->GetObjectsInTree(objects);
        --m_walkDepth;
    }
    return true;
}

void CPicSymbol::SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                              const TLibraryItemID& id)
{
    if (!m_page || m_walkDepth > 0)
        return;
    // Selection doubles as the mark for an item already listed: a selected item is not pushed
    // again, though its timeline is still walked below.
    if (!m_page->IsSelected()) {
        m_page->Select(true);
        if (items)
            items->push_back(m_page);
        if (folders && m_page->GetSketchDoc())
            PackFoldersForCopy(m_page->GetDocModel(), m_page, folders, id);
    }
    // The walk holds its own reference through a local pointer, so the page stays alive until
    // Release even if m_page changes meanwhile.
    CDocumentPage* page = m_page;
    page->AddRef();
    if (CPicPage* symbol = page->GetContent()) {
        ++m_walkDepth;
        symbol->SelectLibraryItemsUsedInTree(items, folders, id);
        --m_walkDepth;
    }
    page->Release();
}

// Passes a change inside the symbol on to this placement. The cached first-frame answer is dropped
// before Invalidate, which would otherwise decide about the markers from a stale value.
void CPicSymbol::SymbolChanged(const CPicUpdate* changed)
{
    m_firstFrameEmpty = -1;
    m_perspectiveKeyValid = false;
    SetEffectBitmapDirty(true);
    SetBitmapObjectDirty(true);
    Invalidate(kInvalidateSelf);
    if (CPicObj* parent = GetParent())
        parent->InlineGraphicChanged(this);
    if (changed && !changed->IsEmpty()) {
        // The changed area is in the symbol's coordinates, so a copy is moved through the
        // instance's matrix before it is added. With a plain move of 200 to the right, a change
        // from x 0 to 40 marks 200 to 240.
        CPicUpdate placed;
        placed.Add(changed);
        MATRIX m;
        MatrixIdentity(&m);
        GetMatrix(&m);
        placed.Transform(&m);
        m_update.Add(&placed);
    }
    if (IsSelected())
        for (const auto& [parent, display] : m_displayObjects)
            if (display)
                PrepareSelectionFeedback(display);
}

// Callers raise m_walkDepth around their walk and lower it afterwards. Coming back to the same
// instance meanwhile gives null, which they treat as an instance without a symbol.
CPicPage* CPicSymbol::WalkSymbol()
{
    // A symbol that (through damage) contains itself would walk forever.
    if (m_walkDepth > 0)
        return nullptr;
    return Symbol();
}

// ---------------------------------------------------------------------------
// Frame and loop

void CPicSymbol::SetSymMode(int mode)
{
    if (mode == m_loopMode)
        return;
    Invalidate(kInvalidateSelf);
    SaveUndo();
    m_loopMode = mode;
    m_changed = 1;
}

bool CPicSymbol::InMotionTweenSpan()
{
    CPicFrame* frame = GetFrameFromPicObj();
    return frame && frame->GetSpanType() == CPicFrame::kMotionSpan;
}

// On an untweened frame the offset stops at the symbol's last frame: with 10 frames, 14 is stored
// as 9. In a motion span or classic tween 14 is kept. Negative values are not raised here;
// CalcFrameNum and NextChange read them as 0.
void CPicSymbol::SetFrameOffset(int first)
{
    if (CPicFrame* frame = GetFrameFromPicObj()) {
        if (CPicPage* symbol = Symbol()) {
            const int span = frame->GetSpanType();
            const bool tweened = span == CPicFrame::kMotionSpan || span == CPicFrame::kClassicTween;
            if (!tweened)
                first = std::min(first, symbol->GetNumFrames(true) - 1);
        }
    }
    if (first == m_firstFrame)
        return;
    Invalidate(kInvalidateSelf);
    SaveUndo();
    m_firstFrame = first;
    m_changed = 1;
}

// Maps a parent frame to the symbol frame to show. With 10 frames, first frame 3 and parent frame
// 9, the sum is 12: looping shows 2, playing once holds 9, and a single frame shows 3. For a
// button the state is limited to frames that exist, so state 2 of a two-frame symbol shows frame
// 1.
int CPicSymbol::CalcFrameNum(int f)
{
    CPicPage* symbol = Symbol();
    if (!symbol)
        return 0;
    const int n = std::max(1, symbol->GetNumFrames(true));
    // A movie clip plays its own timeline, so authoring shows its first
    // frame whatever the parent's.
    if (GetBehavior() == 2)
        return 0;
    // A button shows the frame of its state.
    if (GetBehavior() == 1)
        return std::clamp(m_buttonState, 0, std::min(2, n - 1));
    // A negative first frame (damaged input) counts from 0.
    const int64_t s = std::max(0, m_firstFrame);
    // The sum is made in 64 bits because two large ints could overflow.
    const int64_t shown = static_cast<int64_t>(f) + s;
    switch (m_loopMode) {
    case kLoop: {
        int64_t r = shown % n;
        // The remainder of a negative number is negative in C++: parent frame -5 with first frame
        // 3 gives -2 of 10 frames, which becomes 8.
        if (r < 0)
            r += n;
        return static_cast<int>(r);
    }
    case kPlayOnce:
        return static_cast<int>(std::clamp<int64_t>(shown, 0, n - 1));
    case kSingleFrame:
        return static_cast<int>(s);
    default:
        return 0;
    }
}

bool CPicSymbol::UpdateGathered() const
{
    return !m_update.IsEmpty() && !(m_stateBits & kChildrenChanged);
}

void CPicSymbol::Invalidate(int kind)
{
    CPicObj::Invalidate(kind);
    if (kind == kInvalidateAdded)
        m_markersDue.Clear();
    if (kind == kInvalidateSelf && CollectsUpdates()) {
        // Once the children's changes are gathered an area to repaint takes
        // the markers with it; an instance whose first frame shows nothing
        // has only its markers to show, so they go with every change of it.
        // Whether that frame is empty is known from the last time it was
        // asked; when not, the markers where the instance stands now wait
        // for the collection to ask (working it out walks the symbol).
        if (UpdateGathered() || (m_firstFrameEmpty != -1 && FirstFrameEmpty()))
            AddRegAndCenterTo(m_update);
        else if (m_firstFrameEmpty == -1)
            AddRegAndCenterTo(m_markersDue);
    }
    if (sInvalidateUpdatesZuzorArod)
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}

void CPicSymbol::CalcUpdateSelf()
{
    // The waiting markers are swapped out before any return, so they serve one collection only and
    // cannot reappear in a later one.
    CPicObj::CalcUpdateSelf();
    CPicUpdate due;
    std::swap(due, m_markersDue);
    if (!CollectsUpdates())
        return;
    const bool gathered = UpdateGathered();
    if (!gathered && !FirstFrameEmpty())
        return;
    // The markers are added where the instance stands now. Those held in due come from earlier
    // Invalidate calls, perhaps at another position, and count only if the first frame proves
    // empty.
    AddRegAndCenterTo(m_update);
    if (FirstFrameEmpty() && !due.IsEmpty())
        m_update.Add(&due.GetBounds());
}

void CPicSymbol::AddRegAndCenterToSelfUpdate()
{
    AddRegAndCenterTo(m_update);
}

void CPicSymbol::AddRegAndCenterTo(CPicUpdate& update)
{
    SPOINT registration{0, 0};
    GetRegistrationPt(&registration, false);
    // SRECT is filled here as left, right, top, bottom. A registration point at x 100 gives a mark
    // from 100 minus to 100 plus kRegistrationMark.
    SRECT mark{registration.x - kRegistrationMark, registration.x + kRegistrationMark,
               registration.y - kRegistrationMark, registration.y + kRegistrationMark};
    update.Add(&mark);
    if (HasCenter()) {
        SPOINT centre{0, 0};
        GetCenter(&centre);
        mark = SRECT{centre.x - kCenterMark, centre.x + kCenterMark, centre.y - kCenterMark, centre.y + kCenterMark};
        update.Add(&mark);
    }
}

// The answer is cached as -1 for unknown, 0 for not empty and 1 for empty. It is set to 0 before
// the walk, so a nested question gets an answer at once, and an instance without a symbol counts
// as not empty.
bool CPicSymbol::FirstFrameEmpty()
{
    if (m_firstFrameEmpty == -1) {
        m_firstFrameEmpty = 0;
        if (CPicPage* symbol = WalkSymbol()) {
            ++m_walkDepth;
            SRECT r;
            symbol->GetFrame(&r, 0);
            --m_walkDepth;
            m_firstFrameEmpty = RectIsEmpty(&r) ? 1 : 0;
        }
    }
    return m_firstFrameEmpty == 1;
}

// Translates the symbol's next change into parent frames. A single-frame instance, or a symbol of
// one frame, has none and gives kLastFrame.
int CPicSymbol::NextChange(int f)
{
    CPicPage* symbol = WalkSymbol();
    if (!symbol)
        return kLastFrame;
    const int n = symbol->GetNumFrames(true);
    if (n <= 1)
        return kLastFrame;
    const int first = std::max(0, m_firstFrame);
    ++m_walkDepth;
    int result = kLastFrame;
    if (m_loopMode == kPlayOnce) {
        // Past its last frame the symbol holds that frame.
        const int next = symbol->NextChange(f + first);
        // With first frame 3 and parent frame 2 the symbol is asked from frame 5; an answer of 7
        // becomes parent frame 4.
        result = next >= n ? kLastFrame : next - first;
    } else if (m_loopMode == kLoop) {
        const int e = static_cast<int>(((static_cast<int64_t>(f) + first) % n + n) % n);
        const int g = symbol->NextChange(e);
        // With 10 frames, first frame 3 and parent frame 9, e is 2. A change at 5 gives parent
        // frame 12. With none before the end, min picks 10 and the result is 17, where the loop
        // starts again at frame 0.
        result = f + std::min(n, g) - e;
    }
    --m_walkDepth;
    return result;
}

// ---------------------------------------------------------------------------
// Effects, matrices and persistent data

void CPicSymbol::SetPersistentData(CPersistentData* data)
{
    m_persistentData.reset(data);
}

int CPicSymbol::GetMatrix(MATRIX* matrix)
{
    *matrix = m_matrix;
    return 1;
}

int CPicSymbol::SetMatrix(MATRIX* matrix)
{
    if (!matrix)
        return 0;
    // The first Invalidate marks the place being left, the second the place taken. Undo must be
    // saved between them, before the matrix is overwritten.
    Invalidate(kInvalidateSelf);
    SaveUndo();
    m_matrix = *matrix;
    Invalidate(kInvalidateSelf);
    return 1;
}

void CPicSymbol::Transform(MATRIX* matrix, bool a, bool b, bool c)
{
    if (!matrix)
        return;
    // The target of a motion tween span takes a stage edit into its motion.
    if (CPicFrame* span = GetParent() ? GetParent()->GetCPicFramePtr() : nullptr; span && span->IsMotionObject()) {
        // While the motion is applying its own transform to the span, the call skips this block
        // and changes the plain matrix below, so the edit does not enter the motion again.
        MotionTransform& motion = GetMotionTransform();
        if (!motion.IsApplyingMotionObjectTransform(span)) {
            // A 3D edit of a 3D placement: a move goes into the motion's 3D
            // position, anything else turns it.
            if (a && HasMatrix3D() && span->IsMotionObject(true) && span->GetKeyObject() == this) {
                // The motion is saved whole before it may be given 3D.
                const MotionEditUndo undo(span);
                if (!motion.Has3DMotionProperties(span))
                    span->ConvertMotionObject2Dto3D(true);
                if (HasMatrix3D()) {
                    // Unit scale and no skew mean that the edit is a pure move; every other matrix
                    // is handed on as a change of angle.
                    if (matrix->a == fixed1 && matrix->b == 0 && matrix->c == 0 && matrix->d == fixed1) {
                        Matrix3D identity;
                        identity.init(1.0f);
                        Matrix3D move;
                        Matrix3D::mulInPlace(move, identity, Matrix3D(*matrix));
                        span->ApplyTransform3DToMotionObject(move, b, false, false, true, -1, true);
                    } else {
                        ApplyMotion3DAngleChange(this, 0, 0, 0, matrix, b);
                    }
                    return;
                }
            }
            if (motion.ApplyTransformToMotionObject(span, this, matrix, false))
                return;
        }
    }
    Invalidate(kInvalidateSelf);
    SaveUndo();
    MATRIX placed;
    MatrixConcat(&m_matrix, matrix, &placed);
    m_matrix = placed;
    CPicObj::Transform(matrix, a, b, c);
    Invalidate(kInvalidateSelf);
}

void CPicSymbol::SetMatrix3D(const Matrix3D& matrix, bool markCentre)
{
    SetMatrix3DImpl(matrix, markCentre);
    m_perspectiveKeyValid = false;
}

// Returns false for a point behind the eye, but still writes the flat translation to the point.
// Matrix3D values are in pixels and stage units are twenty to the pixel, so 12.5 becomes 250.
// Perspective is applied only when z is not 0 and a player exists.
bool CPicSymbol::GetRegistrationPt(SPOINT* point, bool)
{
    if (HasMatrix3D()) {
        Matrix3D m;
        GetAdjustedMatrix3DImpl(m, false);
        float x, y, z;
        m.apply(0.0f, 0.0f, 0.0f, &x, &y, &z);
        IStagePlayer* player = GetStagePlayer();
        // At or behind the eye it has no place on the stage: it keeps its
        // flat translation, and nothing marks it there.
        const SPOINT3D at{static_cast<SCOORD>(std::lround(x * 20.0f)), static_cast<SCOORD>(std::lround(y * 20.0f)),
                          static_cast<SCOORD>(std::lround(z * 20.0f))};
        if (z != 0.0f && ThreeDInstance::PointBehindTheEye(player, at)) {
            *point = SPOINT{m_matrix.tx, m_matrix.ty};
            return false;
        }
        if (z != 0.0f && player) {
            *point = player->World3DToScreenGlobal(x, y, z);
        } else {
            // The translation of the adjusted matrix is in pixels.
            *point = SPOINT{static_cast<SCOORD>(std::lround(x * 20.0f)), static_cast<SCOORD>(std::lround(y * 20.0f))};
        }
        return true;
    }
    *point = SPOINT{m_matrix.tx, m_matrix.ty};
    return true;
}

// ---------------------------------------------------------------------------
// Undo

void CPicSymbol::SaveUndo()
{
    // Each transaction gets one item per instance: once m_undoId matches the current id, later
    // calls add nothing. The first call must therefore come before the first change, or the
    // changed state would be saved as the old one.
    if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled && m_undoId != CUndoTransaction::theUndoId) {
        auto* item = new CPicSymbolUndoItem(this);
        SaveUndoForThreeDInstance(*item);
        CUndoTransaction::theUndo->AddItem(item);
        m_undoId = CUndoTransaction::theUndoId;
    }
    // This is outside the test because callers are about to change the instance whether or not
    // undo is recorded.
    m_perspectiveKeyValid = false;
}

// The page's scale-9 preview setting counts only for a movie clip that is neither rotated nor
// skewed. An enabled live preview with a compiled movie rules out in-place editing, and so does a
// 3D placement, whatever the behaviour.
bool CPicSymbol::CanEditScale9InPlace()
{
    bool inPlace = true;
    if (GetBehavior() == 2) {
        CDocumentPage* page = GetLibraryPage();
        MATRIX m;
        GetMatrix(&m);
        if (page && m.b == 0 && m.c == 0)
            inPlace = !page->ShouldUseScale9Preview();
        const CDocumentModel* doc = OwnerModel();
        if (page && page->GetPropertySymbol().m_livePreviewMovie.SwfExists() && doc && doc->GetLivePreviewEnabled())
            inPlace = false;
    }
    return inPlace && !HasMatrix3D();
}

void CPicSymbol::SetBehavior(int behavior)
{
    if (behavior < 0 || behavior > 2 || behavior == m_behavior)
        return;
    // Undo is saved before the name and actions are emptied, since a change to graphic (0)
    // discards both and only the undo item can bring them back.
    SaveUndo();
    m_behavior = behavior;
    if (behavior == 0) {
        m_instanceName.Empty();
        m_actions.ReplaceActionText(CString(), false);
    }
    if (behavior != 1)
        m_trackAsMenu = false;
}

void CPicSymbol::SetTrackAsMenu(bool on)
{
    if (GetBehavior() != 1 || on == m_trackAsMenu)
        return;
    SaveUndo();
    m_trackAsMenu = on;
}

namespace {

// An instance's record answers for the instance: what it publishes carries
// the instance's name and behaviour as they are when the movie is written.
class InstanceAccessibleInfo final : public CAccessibleInfo
{
public:
    // The overrides hand the call to the instance, which adds its name and then calls
    // DumpAccessibilityInfo or GetScriptText on this record. The instance owns the record, so the
    // plain pointer back stays valid.
    explicit InstanceAccessibleInfo(CPicSymbol* instance) : CAccessibleInfo(instance), m_instance(instance) {}

    void PublishAccessibilityInfo(IAccessibilityMovieOutput* output) override
    {
        m_instance->PublishAccessibilityInfo(output);
    }
    CString GetAccessibilityScript(int scriptVersion) override
    {
        return m_instance->GetAccessibilityScript(scriptVersion);
    }

private:
    CPicSymbol* m_instance;
};

} // namespace

// The record is made on first request and stays owned by the instance. Until then the pointer is
// null, and the two methods below publish nothing.
CAccessibleInfo* CPicSymbol::GetCAccessibleInfo()
{
    if (!m_accessibility)
        m_accessibility = std::make_unique<InstanceAccessibleInfo>(this);
    return m_accessibility.get();
}

void CPicSymbol::PublishAccessibilityInfo(IAccessibilityMovieOutput* output)
{
    if (m_accessibility && GetBehavior() != 0 && !m_instanceName.IsEmpty())
        m_accessibility->DumpAccessibilityInfo(output, m_instanceName);
}

CString CPicSymbol::GetAccessibilityScript(int scriptVersion) const
{
    CString script;
    if (m_accessibility && GetBehavior() != 0 && !m_instanceName.IsEmpty() &&
        m_accessibility->HasAccessibilityInfo(false))
        m_accessibility->GetScriptText(&m_instanceName, script, scriptVersion);
    return script;
}

void CPicSymbol::SetInstanceName(const CString& name)
{
    if (GetBehavior() == 0 || name == m_instanceName)
        return;
    SaveUndo();
    m_instanceName = name;
}

CPicSymbolUndoItem::CPicSymbolUndoItem(CPicSymbol* symbol)
    : m_symbol(symbol), m_firstFrame(symbol->m_firstFrame), m_loopMode(symbol->m_loopMode),
      m_pageId(symbol->m_pageId), m_page(symbol->m_page), m_behavior(symbol->m_behavior),
      m_instanceName(symbol->m_instanceName), m_trackAsMenu(symbol->m_trackAsMenu),
      m_propertyInstance(symbol->m_propertyInstance), m_actionText(symbol->m_actions.GetActionText())
{
    // Effect settings are saved here, but the 3D state is added by SaveUndo once the item is
    // built, so an item made elsewhere would need that second step too.
    symbol->SaveUndoForGraphicEffectInstance(this);
}

void CPicSymbolUndoItem::Apply()
{
    CPicSymbol* s = m_symbol;
    // Saving the present state first puts it into the running transaction, which is what lets the
    // restored change be reversed again.
    s->SaveUndo();
    s->Invalidate(CPicObj::kInvalidateSelf);
    // Another symbol: the stage draws the instance's contents again once the
    // instance shows it.
    const bool otherSymbol = m_page != s->m_page && m_page;
    // The link is moved by hand instead of through Detach and Attach: displays are cleared and the
    // old reference dropped while the old page is still set. A saved null page leaves the instance
    // unlinked.
    if (m_page != s->m_page) {
        ClearSymbolFromInstanceDisplays(s, s->m_page);
        if (s->m_page)
            s->m_page->RemoveSymbolRef(s);
        if (m_page)
            m_page->AddSymbolRef(s);
    }
    s->m_pageId = m_pageId;
    s->m_page = m_page;
    s->m_firstFrameEmpty = -1;
    s->m_behavior = m_behavior;
    s->m_instanceName = m_instanceName;
    s->m_trackAsMenu = m_trackAsMenu;
    s->m_propertyInstance = m_propertyInstance;
    s->m_propertyInstance.m_definition = m_page ? &m_page->GetPropertySymbol() : nullptr;
    if (m_actionText != s->m_actions.GetActionText())
        s->m_actions.ReplaceActionText(m_actionText, false);
    ApplyGraphicEffectInstanceUndoItem();
    ApplyThreeDInstanceUndoItem();
    if (m_loopMode != s->m_loopMode) {
        s->Invalidate(CPicObj::kInvalidateSelf);
        s->SaveUndo();
        s->m_loopMode = m_loopMode;
        s->m_changed = 1;
    }
    // The offset comes after the page because SetFrameOffset limits it by the symbol now linked.
    // Restoring offset 8 while a five-frame symbol was still attached would store 4 on an
    // untweened frame.
    s->SetFrameOffset(m_firstFrame);
    if (otherSymbol)
        s->stageRedrawSymbolGuts();
    if (CDocumentModel* doc = s->OwnerModel())
        doc->GetStagePlayerManager().CacheChangedObjects(s, true);
}

// ---------------------------------------------------------------------------
// Clipboard

bool CPicSymbol::SwapMedia(CDocumentModel* doc, bool flag)
{
    CDocumentPage* old = m_page;
    if (!old)
        return CPicObj::SwapMedia(doc, false);
    // This reference keeps the old page, and oldSymbol with it, usable after Detach has dropped
    // the instance's link.
    old->AddRef();
    CPicPage* oldSymbol = old->GetContent();
    bool done = false;
    if (theClipContext) {
        if (CDocumentPage* brought = theClipContext->GetSymbol(old)) {
            Detach();
            Attach(brought);
            done = true;
        } else {
            // If the page cannot be read from the clipboard either, the instance stays detached.
            Detach();
            if (CDocumentPage* read = theClipContext->ReadSymbol(old))
                Attach(read);
        }
    }
    // The symbol's own contents are swapped only when the instance still shows the same timeline,
    // as it does without a clip context.
    if (!done && oldSymbol && Symbol() == oldSymbol)
        oldSymbol->SwapMedia(doc, flag);
    old->Release();
    return CPicObj::SwapMedia(doc, false);
}

// Needs an instance with a parent and a different replacement that has none yet; otherwise it
// returns false with nothing changed.
bool CPicSymbol::ReplaceWith(CPicSymbol* replacement)
{
    CPicObj* parent = GetParent();
    if (!parent || !replacement || replacement == this || replacement->GetParent())
        return false;
    MATRIX matrix = m_matrix;
    replacement->SetMatrix(&matrix);
    if (HasMatrix3D())
        replacement->SetMatrix3D(GetMatrix3DImpl(), false);
    // The transformation point goes over as it is, unset included: an unset
    // point follows the instance's origin, and a point the replacement came
    // with would pin it where the old instance never had one (a classic
    // tween between such points stops moving).
    const SPOINT centre = GetStoredCenter();
    replacement->SetCenter(HasCenter() ? &centre : nullptr);
    if (Supports(kSupportsBlendMode) && replacement->Supports(kSupportsBlendMode))
        replacement->SetBlendMode(GetBlendMode());
    if (Supports(kSupportsFilters) && replacement->Supports(kSupportsFilters) && GetFilters())
        replacement->ChangeGraphicEffectsList(GetFilters(), false, false, -1, -1);
    if (replacement->Supports(kSupportsColorEffect))
        replacement->SetColorEffect(GetColorEffect());
    replacement->SetCacheAsBitmap(GetCacheAsBitmap());
    replacement->Set32BitsFlag(Get32BitsFlag());
    replacement->SetMatteColor(GetMatteColor());
    if (GetExportAsBitmap() && replacement->SupportsExportAsBitmap())
        replacement->SetBitmapMode(GetBitmapMode());
    if (m_page)
        replacement->Attach(m_page);
    const bool selected = IsSelected();
    // This instance must still be in the parent here, because the replacement is inserted relative
    // to it. Clear comes last, after the selection has passed over.
    parent->AddChild(replacement, kAfterSibling, this);
    if (selected) {
        Select(false, true);
        replacement->Select(true, false);
    }
    Clear();
    return true;
}

// ---------------------------------------------------------------------------
// Tween helpers

bool IsPlainSymbolInstance(const CPicObj* object)
{
    // The runtime class must match exactly, so an instance of a derived class is not plain; null
    // gives false.
    return object && object->GetRuntimeClass() == RUNTIME_CLASS(CPicSymbol);
}

// Shifts the first frame of plain instances among the object's children and inside nested shapes,
// but not inside the symbols' own timelines. With 10 frames, first frame 8 and offset 4, playing
// once stops at 9 and looping wraps to 2; first frame 1 with offset -3 loops to 8. Single-frame
// instances and symbols of one frame or none are left alone.
void OffsetSymbols(CPicObj* object, int offset)
{
    if (!object)
        return;
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext()) {
        if (IsPlainSymbolInstance(child)) {
            auto* s = static_cast<CPicSymbol*>(child);
            CPicPage* symbol = s->Symbol();
            const int frames = symbol ? symbol->GetNumFrames(true) : 0;
            if (frames <= 1)
                continue;
            const int64_t moved = static_cast<int64_t>(s->GetFrameOffset()) + offset;
            if (s->GetSymMode() == CPicSymbol::kPlayOnce)
                s->SetFrameOffset(static_cast<int>(std::min<int64_t>(frames - 1, moved)));
            else if (s->GetSymMode() == CPicSymbol::kLoop)
                s->SetFrameOffset(static_cast<int>(((moved % frames) + frames) % frames));
        } else if (child->GetRuntimeClass() == RUNTIME_CLASS(CPicShape)) {
            OffsetSymbols(child, offset);
        }
    }
}

