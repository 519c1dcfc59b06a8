// CPicVeldsparText: identity, links of a flow, inline objects, undo, the
// live stage and the text-editing interface.
#include "ObjectStore/PicVeldsparText.h"

#include <algorithm>
#include <climits>
#include <set>

#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparFontString.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ksadocmodel/src/Visitor.h"
#include "Utility/CStringZ.h"

// The constructor hands four of these names and the library list to Init. The two TCM names are
// not part of that; GetStageClassname and GetRuntimeClassname choose them each time they are
// asked.
const CString CPicVeldsparText::TYPE_NAME(u"veldsparText");
const CString CPicVeldsparText::STAGE_CLASSNAME(u"ks.text.VeldsparTextField");
const CString CPicVeldsparText::TCMSTAGE_CLASSNAME(u"ks.text.TCMText");
const CString CPicVeldsparText::RUNTIME_CLASSNAME(u"ks.text.RuntimeManager");
const CString CPicVeldsparText::TCMRUNTIME_CLASSNAME(u"ks.text.TCMRuntimeManager");
const CString CPicVeldsparText::PREVIEW_CLASSNAME(u"ks.text.PreviewManager");
// The layout engine's component libraries: the layout library itself and
// its runtime.
const CString CPicVeldsparText::LIBRARY_PATHS[] = {CString(u"$(AppConfig)/VeldsparConversion/veldsparLayout.swc"),
                                                   CString(u"$(AppConfig)/VeldsparConversion/veldsparRuntime.swc")};
// Init takes the list and its length separately, so this must change together with LIBRARY_PATHS.
const int CPicVeldsparText::LIBRARY_PATHS_COUNT = 2;

CObject* CPicVeldsparText::CreateObject()
{
    return new CPicVeldsparText(nullptr, CString(), true);
}
MIVREL_IMPLEMENT_CLASS(CPicVeldsparText, CPicASObj, 1, &CPicVeldsparText::CreateObject)

namespace {

// The filter behind the flow code: a null end, an end without an owner and an owner of another
// type all answer null, so callers can walk mixed connections and simply skip what is no text
// container. The cast relies on the type test before it.
CPicVeldsparText* ContainerOf(ConnectionAcceptor* end)
{
    CPicObj* owner = end ? end->GetOwner() : nullptr;
    return owner && owner->IsPicVeldsparText() ? static_cast<CPicVeldsparText*>(owner) : nullptr;
}

// An empty rectangle comes back as it is; growing it would turn "nothing to redraw" into a real
// area of twice the margin a side.
SRECT Grown(SRECT r, int32_t margin)
{
    if (RectIsEmpty(&r))
        return r;
    r.xmin -= margin;
    r.ymin -= margin;
    r.xmax += margin;
    r.ymax += margin;
    return r;
}

// Restores the live-stage invalidation switch when it goes.
class InvalidateSwitchOff
{
public:
    // The switch is one static shared by every CPicObj. The former value is put back, not simply
    // true, so these guards can be nested.
    InvalidateSwitchOff() : m_saved(CPicObj::sInvalidateUpdatesZuzorArod) { CPicObj::sInvalidateUpdatesZuzorArod = false; }
    ~InvalidateSwitchOff() { CPicObj::sInvalidateUpdatesZuzorArod = m_saved; }
    InvalidateSwitchOff(const InvalidateSwitchOff&) = delete;
    InvalidateSwitchOff& operator=(const InvalidateSwitchOff&) = delete;

private:
    bool m_saved;
};

// A new instance of a library item, as a drop from the library makes it.
CPicObj* InstanceOf(CLibraryItem* item)
{
    // Null comes back for a missing item, for a page that is no symbol and for the kinds not
    // listed here, so the caller has to test the answer.
    if (!item)
        return nullptr;
    if (item->IsLibraryDocumentPage()) {
        auto* page = static_cast<CDocumentPage*>(item);
        return page->IsSymbol() ? page->MakeInstance() : nullptr;
    }
    if (auto* media = dynamic_cast<CMediaElem*>(item))
        return media->MakePicObj();
    if (item->IsLibraryFont())
        if (auto* font = dynamic_cast<CFontElem*>(item))
            return font->MakePicObj();
    return nullptr;
}

} // namespace

CPicVeldsparText::CPicVeldsparText(const SRECT* rect, const CString& text, bool recordUndo)
    : CPicASObj(rect, text, recordUndo)
{
    Init(&TYPE_NAME, &STAGE_CLASSNAME, &RUNTIME_CLASSNAME, &PREVIEW_CLASSNAME, LIBRARY_PATHS, LIBRARY_PATHS_COUNT);
}

CPicVeldsparText::~CPicVeldsparText()
{
    // The container owns its persistent data; SetPersistentData deletes a replaced one and this
    // deletes the last.
    delete m_persistentData;
    m_persistentData = nullptr;
}

void CPicVeldsparText::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicVeldsparText(this);
}

void CPicVeldsparText::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicVeldsparText(this);
}

// Collects a warning for each feature that a save as `version` would lose and answers whether
// there was one. The tests build on each other by schema: at schema 3, for example, a blend mode
// passes, while a colour effect and links are still reported.
bool CPicVeldsparText::GetSerializeWarning(int version, CStringArray& warnings)
{
    bool added = GraphicEffectInstance::GetSerializeWarning(version, warnings);
    // The inline objects' own.
    added = CPicObj::GetSerializeWarning(version, warnings) || added;
    auto warn = [&](const char* key) {
        CKsaVersion::AddSerializeString(warnings, key);
        added = true;
    };
    // What the script-backed object's record of that version keeps: from
    // schema 2 filters, bitmap caching and 3D; from 3 the blend mode; from
    // 4 the colour effect; from 5 the links of the flow.
    const int schema = CKsaVersion::SchemaForVersion(CPicASObj::verArray, version);
    if (schema < 2) {
        if (const CObList* filters = GetFilters(); filters && !filters->IsEmpty())
            warn("$$$/IDS_ANIMCORE_FILTERS=Filters");
        if (GetBitmapMode() == 1)
            warn("$$$/IDS_EFFECT_CACHEASBITMAP=Runtime Bitmap Caching");
        else if (GetBitmapMode() == 2)
            warn("$$$/IDS_EXPORT_WARNING_RENDERBITMAP_SYMBOL=Render symbols as bitmaps");
        double x = 0, y = 0, z = 0;
        Get3DRotationAngle(x, y, z);
        if (HasMatrix3DImpl() || HasCenter3D() || x != 0 || y != 0 || z != 0)
            warn("$$$/IDS_EXPORT_WARNING_THREED=3D Transformation");
    }
    // Modes 0 and 1 both count as no blend mode here and give no warning.
    if (schema < 3 && GetBlendMode() > 1)
        warn("$$$/IDS_BLEND_MODE=Blend Mode");
    if (schema < 4 && ColorEffectForReading().m_kind != ColorTransformExtended::kNone)
        warn("$$$/IDS_VELDSPAR_KSA_WARN_COLOR=Color effect of Veldspar text");
    // Links are kept by the containers' identifiers, which the object
    // records of versions 8 and 9 do not hold.
    const bool identifiersKept = CKsaVersion::SchemaForVersion(CPicObj::verArray, version) >= 6;
    // A link may be recorded at either end: GetConnectedObject looks at the links coming in,
    // GetNextLinkedContainer at the container's own. Either one is enough for the warning.
    if ((schema < 5 || !identifiersKept) &&
        (GetConnectedObject(kPrevLink) || GetConnectedObject(kNextLink) || GetNextLinkedContainer()))
        warn("$$$/IDS_VELDSPAR_KSA_WARN_LINKS=Links between Veldspar text containers");
    // The container's binary record holds no persistent data (the versions
    // below 11 are saved only in it).
    if (version <= 10 && m_persistentData && !m_persistentData->IsEmpty())
        warn("$$$/IDS_VELDSPAR_KSA_WARN_DATA=Persistent data of Veldspar text");
    // Inline objects are found by their numbers, which only records that
    // keep the objects' identifiers hold.
    if (!identifiersKept) {
        // One numbered child is enough; the loop stops there so that the warning is added once,
        // however many graphics there are. A child without a number answers -1 and does not count.
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
            if (FindChildID(child) >= 0) {
                warn("$$$/IDS_VELDSPAR_KSA_WARN_INLINE=Inline graphics of Veldspar text");
                break;
            }
        }
    }
    return added;
}

// Takes ownership of `data` and deletes what was held before. Setting the same pointer again must
// return early, or the object would be deleted and then kept. Null clears the data.
void CPicVeldsparText::SetPersistentData(CPersistentData* data)
{
    if (data == m_persistentData)
        return;
    delete m_persistentData;
    m_persistentData = data;
}

// ---------------------------------------------------------------------------
// The flow

bool CPicVeldsparText::SetNextConnection(CPicVeldsparText* next)
{
    // Null removes the link and answers false, so false does not always mean a failure; true means
    // that AddConnection answered 1.
    if (!next) {
        RemoveConnections(nullptr, kNextLink);
        return false;
    }
    ConnectionAcceptor* end = next->GetConnectionAcceptor();
    return end && AddConnection(end, kNextLink) == 1;
}

bool CPicVeldsparText::SetPrevConnection(CPicVeldsparText* prev)
{
    if (!prev) {
        RemoveConnections(nullptr, kPrevLink);
        return false;
    }
    ConnectionAcceptor* end = prev->GetConnectionAcceptor();
    return end && AddConnection(end, kPrevLink) == 1;
}

CPicVeldsparText* CPicVeldsparText::GetConnectedObject(int which) const
{
    if (which != 0 && which != 1)
        return nullptr;
    // Which 0: whoever links here as its next (our previous); 1: whoever
    // links here as its previous (our next).
    const int kind = which == 0 ? kNextLink : kPrevLink;
    // Reads the links others made to this container. If A links to B as its next, B asked with 0
    // finds A through A's incoming kNextLink. Initiators that are no text containers are passed
    // over.
    for (const Incoming& in : IncomingConnections())
        if (in.kind == kind && in.initiator)
            if (CPicVeldsparText* other = ContainerOf(in.initiator))
                return other;
    return nullptr;
}

bool CPicVeldsparText::CanMakeConnection(ConnectionAcceptor* acceptor, int kind)
{
    // The two link kinds are 0 and 1, and only another object of this type can be the far end.
    return ContainerOf(acceptor) != nullptr && kind >= 0 && kind < 2;
}

// Walks the previous links to the head of the flow. `seen` ends the walk in a ring: from A in a
// ring A, B, C it goes to C, then B, and answers B, because A was met already. kMaxChain bounds it
// as well.
CPicVeldsparText* CPicVeldsparText::GetParentLinkedContainer()
{
    CPicVeldsparText* at = this;
    std::set<CPicVeldsparText*> seen{this};
    for (int i = 0; i < kMaxChain; ++i) {
        const auto& links = at->Connections();
        // No links at all, or a next link alone, means there is nothing before this container, so
        // it is the head.
        if (links.empty() || (links.size() == 1 && links.front().kind == kNextLink))
            return at;
        CPicVeldsparText* prev = nullptr;
        for (const XnInfo& link : links)
            if (link.kind == kPrevLink)
                if ((prev = ContainerOf(link.acceptor)) != nullptr)
                    break;
        if (!prev || !seen.insert(prev).second)
            return at;
        at = prev;
    }
    return at;
}

// Reads the container's own links only; the first next link that leads to a text container counts.
CPicVeldsparText* CPicVeldsparText::GetNextLinkedContainer() const
{
    for (const XnInfo& link : Connections())
        if (link.kind == kNextLink)
            if (CPicVeldsparText* next = ContainerOf(link.acceptor))
                return next;
    return nullptr;
}

// Goes back to the head by previous links and then forward by next links. These are different
// records, so a container is in its own list only if the next links lead from the head to it. A
// ring or kMaxChain ends the list.
void CPicVeldsparText::GetOrderedLinkedContainerList(std::vector<CPicVeldsparText*>& out)
{
    out.clear();
    std::set<CPicVeldsparText*> seen;
    for (CPicVeldsparText* at = GetParentLinkedContainer(); at && seen.insert(at).second && out.size() < kMaxChain;
         at = at->GetNextLinkedContainer())
        out.push_back(at);
}

// A container does not count as being in a chain with itself, so the answer for `this` is false.
bool CPicVeldsparText::InChain(CPicVeldsparText* other)
{
    if (!other || other == this)
        return false;
    std::vector<CPicVeldsparText*> chain;
    GetOrderedLinkedContainerList(chain);
    return std::find(chain.begin(), chain.end(), other) != chain.end();
}

// ---------------------------------------------------------------------------
// Inline objects

void CPicVeldsparText::CreateUIDToChildIDMapEntry(const char* uid, int childId)
{
    if (uid)
        m_uidToChildIds[uid] = childId;
}

// Knows only the children numbered in this container; FindChildByID is the search over the whole
// flow. -1 means the child has no number here.
int CPicVeldsparText::FindChildID(CPicObj* child) const
{
    auto it = m_childIds.find(child);
    return it == m_childIds.end() ? -1 : it->second;
}

// Looks through the containers from the head on, so when copies in several containers share a
// number, the one in the earliest container is found.
CPicObj* CPicVeldsparText::FindChildByID(int id)
{
    std::vector<CPicVeldsparText*> chain;
    GetOrderedLinkedContainerList(chain);
    for (CPicVeldsparText* container : chain)
        for (const auto& [child, childId] : container->m_childIds)
            if (childId == id)
                return child;
    return nullptr;
}

// The undo step is saved before the flow changes, because with -1 it takes the player's generation
// at that moment. Without a live preview there is no flow to change and no step is saved.
void CPicVeldsparText::PreRemoveChild(CPicObj* child)
{
    if (StageVeldsparPreview* preview = getVeldsparPreviewManager()) {
        // The flow's change is a step of the stage's undo in the same
        // transaction, so that undoing the removal brings the graphic back.
        SaveVeldsparUndo(true, -1);
        preview->RemoveILGFromFlow(PreviewAtom(), FindChildID(child));
    }
}

// Goes straight to the player and not through getVeldsparPreviewManager, so the change is noted
// even while the preview is not ready.
void CPicVeldsparText::InlineGraphicChanged(CPicObj* child)
{
    if (IStagePlayer* player = m_preview.player)
        player->CacheChangedInlineGraphics(child);
}

// Gives each container that started a changed connection its own copy of the flow's inline objects
// it lacks, under the same numbers. If A holds graphic 5 and B has just been linked to it, B gets
// a new instance with the number 5. Without a tracker only the base class's step runs.
void CPicVeldsparText::CustomFixConnections(unsigned char flags, ChangedConnectionTracker* tracker)
{
    if (tracker) {
        for (const auto& [initiator, bits] : tracker->m_initiators) {
            CPicVeldsparText* container = ContainerOf(initiator);
            if (!container)
                continue;
            // Every inline object of the flow, by id (the first one met).
            std::map<int, CPicObj*> flowChildren;
            // The chain is read after the links have changed, so it is the new flow whose objects
            // are gathered here.
            std::vector<CPicVeldsparText*> chain;
            container->GetOrderedLinkedContainerList(chain);
            for (CPicVeldsparText* member : chain)
                for (CPicObj* child = member->GetFirstChild(); child; child = child->GetNext())
                    flowChildren.emplace(member->FindChildID(child), child);
            // The map was filled before any copy was added, so the copies made in this loop are
            // not themselves taken as sources.
            for (const auto& [id, source] : flowChildren) {
                bool held = false;
                for (CPicObj* child = container->GetFirstChild(); child && !held; child = child->GetNext())
                    held = container->FindChildID(child) == id;
                if (held)
                    continue;
                // The copy is a new instance of the library item and not a clone of the child; a
                // child whose item yields no instance is left out.
                CPicObj* copy = InstanceOf(source->FindInLibrary());
                if (!copy)
                    continue;
                container->AddChild(copy, CPicObj::kFirst);
                if (ConnectionAcceptor* end = copy->GetConnectionAcceptor()) {
                    // The UID is the key of the entry made below, so a copy with an empty one gets
                    // one first; a UID already there is kept.
                    if (!end->GetUID()[0])
                        end->GenerateUniqueID();
                    container->CreateUIDToChildIDMapEntry(end->GetUID(), id);
                }
                container->m_childIds[copy] = id;
            }
        }
    }
    CPicASObj::CustomFixConnections(flags, tracker);
}

// ---------------------------------------------------------------------------
// The stage

StageVeldsparPreview* CPicVeldsparText::getVeldsparPreviewManager()
{
    // Two things must be ready: the container's own preview with its host object, and the preview
    // object its player shares among all containers. Null is the normal answer without a live
    // stage, and callers then leave out the stage's part of their work.
    if (!m_preview.Initialized() || !m_preview.hostObject)
        return nullptr;
    StageVeldsparPreview* preview = m_preview.player->VeldsparPreview();
    return preview && preview->Initialized() ? preview : nullptr;
}

std::int64_t CPicVeldsparText::PreviewAtom() const
{
    // 0 stands for "no atom". The callers here first get a preview from getVeldsparPreviewManager,
    // which already ensures that the host object exists.
    return m_preview.Initialized() ? m_preview.hostObject : 0;
}

// True for text that is linked to no container, has no instance name and is neither editable nor a
// password field. The last two are known only to the live stage, so the object is rendered first;
// without a preview both questions answer false and the text counts as plain.
bool CPicVeldsparText::CanUseTCMText()
{
    IStagePlayer* player = nullptr;
    bool saved = false;
    if (CDocumentModel* doc = OwnerModel())
        player = doc->GetStagePlayerManager().GetPlayer(false);
    if (player) {
        // Rendered objects are kept until the questions below are answered; the former setting is
        // put back only after that, since the answers come from the rendered preview.
        saved = player->SetKeepAllRenderedCPicASObj(true);
        player->InitializeVeldspar(true);
        player->ForceRenderCPicASObj(this);
    }
    bool linked = false;
    for (const XnInfo& link : Connections())
        linked = linked || ((link.kind == kPrevLink || link.kind == kNextLink) && ContainerOf(link.acceptor));
    const bool answer = !linked && GetInstanceName().IsEmpty() && !VeldsparDozade::isEditable(this) &&
                        !VeldsparDozade::isPassword(this);
    if (player)
        player->SetKeepAllRenderedCPicASObj(saved);
    return answer;
}

// Const to the caller, yet the question may initialise the player and render the object, hence the
// cast. Neither class name is cached, so each follows the text's present state.
CString CPicVeldsparText::GetStageClassname() const
{
    return const_cast<CPicVeldsparText*>(this)->CanUseTCMText() ? TCMSTAGE_CLASSNAME : STAGE_CLASSNAME;
}

CString CPicVeldsparText::GetRuntimeClassname() const
{
    return const_cast<CPicVeldsparText*>(this)->CanUseTCMText() ? TCMRUNTIME_CLASSNAME : RUNTIME_CLASSNAME;
}

void CPicVeldsparText::CalcUpdateSelf()
{
    // Adds a container's bounds to the region of this object, not to that container's own, which
    // is how the whole flow gets redrawn from here.
    auto addExtents = [this](CPicVeldsparText* container) {
        CPicBounds bounds;
        container->GetBounds(&bounds, true, true);
        SRECT rect = Grown(bounds.m_rect, kUpdateMargin);
        m_update.Add(&rect);
    };
    // The text may reflow anywhere near its box: a wide margin.
    if (m_stateBits & kSelfChanged) {
        addExtents(this);
        // The bit is taken off before CPicObj::CalcUpdateSelf runs, so that step finds it already
        // cleared.
        m_stateBits &= static_cast<uint8_t>(~kSelfChanged);
    }
    // The inline objects' own regions.
    CPicObj::CalcUpdateSelf();
    // A change in one container redraws the whole flow.
    std::vector<CPicVeldsparText*> chain;
    GetOrderedLinkedContainerList(chain);
    for (CPicVeldsparText* other : chain)
        if (other != this)
            addExtents(other);
}

bool CPicVeldsparText::UpdateSelf(IStagePlayer*)
{
    // The order matters: the display objects are brought up to date, then the text is laid out in
    // them, then the inline objects are placed by that layout. The selection feedback comes last,
    // when all of this stands.
    for (const auto& [key, display] : DisplayObjects())
        UpdateDisplayObject(display, nullptr);
    // Its text may have changed, and with it what the chain shows.
    if (!DisplayObjects().empty()) {
        stageLayOut();
        stagePlaceInlines();
    }
    for (const auto& [key, display] : DisplayObjects())
        PrepareSelectionFeedback(display);
    return true;
}

StageDisplayObject* CPicVeldsparText::CreateDisplayObject(DrawContext* context)
{
    if (!context || !context->player)
        return nullptr;
    // Any of the bits 2, 4 and 16 in the flags makes the display object unselectable, as does a
    // context without a view.
    const bool selectable = context->view && !(context->flags & 0x16);
    StageDisplayObject* display = context->player->GetMemoryManager().CreateStageDisplayVeldsparText(this, selectable);
    if (display) {
        // There is one display object for each parent key. An older one under the same key is
        // destroyed before its slot is overwritten, because the map would lose track of it
        // otherwise.
        if (StageDisplayObject*& slot = m_displayObjects[context->parentKey]; slot && slot != display)
            slot->Destroy();
        m_displayObjects[context->parentKey] = display;
    }
    return display;
}

void CPicVeldsparText::LoadDisplayObject(StageDisplayObject* display, DrawContext* context)
{
    CPicASObj::LoadDisplayObject(display, context);
    if (!display || !context)
        return;
    display->SymbolFrameNumber(stageSymbolFrame(context));
    // One layout serves the whole chain: a container the chain's layout
    // already reached is not laid out again for a display object of its
    // own (a long chain drawn container by container stays linear).
    if (!m_stageLaidOut)
        stageLayOut();
}

void CPicVeldsparText::Clear()
{
    RestoreConnections();
    CPicASObj::Clear();
}

void CPicVeldsparText::GetSnapTransform(bool compute, SPOINT* point, int* side, CPicBounds* bounds, MATRIX* matrix)
{
    // A side other than -1 gets an undo step and a redraw, even when `compute` is false and
    // nothing is worked out.
    if (side && *side != -1) {
        SaveUndo();
        Invalidate(kInvalidateSelf);
    }
    if (compute)
        CPicObj::GetSnapTransform(compute, point, side, bounds, matrix);
}

// ---------------------------------------------------------------------------
// Undo

void CPicVeldsparText::SaveUndo()
{
    // Saves the string id and the variable at most once in a transaction: the id of the last
    // transaction served is remembered, so a second setter adds nothing and the item keeps the
    // values from before the first change.
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (!open || CUndoTransaction::m_undoDisabled || m_lastVeldsparUndo == CUndoTransaction::theUndoId)
        return;
    m_lastVeldsparUndo = CUndoTransaction::theUndoId;
    open->AddItem(new CPicVeldsparTextUndoItem(this));
}

// Unlike SaveUndo this adds an item at each call, since each is a step of its own in the player. A
// generation of -1 means the player's present one. With no open transaction, or with undo
// disabled, it returns before anything is marked stale.
void CPicVeldsparText::SaveVeldsparUndo(bool isUndo, long generation)
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (!open || CUndoTransaction::m_undoDisabled)
        return;
    open->AddItem(new CVeldsparUndoItem(this, isUndo, generation));
    m_contentBoundsValid = false;
    m_stageTextStale = true;
    // Only the redraw request is made with the live-stage switch off; the guard puts the switch
    // back at the end of the method.
    InvalidateSwitchOff off;
    Invalidate(kInvalidateSelf);
}

void CPicVeldsparText::SetTextPropertyValue(const CString& name, const CString& value)
{
    // Must come before the change, so that the step holds the generation from before it. It is
    // saved even if there turns out to be no preview to change.
    SaveVeldsparUndo(true, -1);
    if (StageVeldsparPreview* preview = getVeldsparPreviewManager()) {
        preview->SetTextPropertyValue(PreviewAtom(), name, value);
        Invalidate(kInvalidateSelf);
        stageTextChanged();
    }
}

// Copies both values when it is made, so it has to be created before the setter assigns.
CPicVeldsparTextUndoItem::CPicVeldsparTextUndoItem(CPicVeldsparText* text)
    : m_text(text), m_stringId(text->m_stringId), m_variable(text->m_variable)
{
}

void CPicVeldsparTextUndoItem::Apply()
{
    // Clearing the mark lets SaveUndo record the present values as the opposite step even if it
    // already ran for this transaction. Going back from "b" to "a", for example, first stores "b".
    // The mark is then set again, so the two setters below add no further items.
    m_text->m_lastVeldsparUndo = -1;
    m_text->SaveUndo();
    m_text->Invalidate(CPicObj::kInvalidateSelf);
    m_text->SetStringId(m_stringId);
    m_text->SetVariable(m_variable);
    if (CDocumentModel* doc = m_text->OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(m_text);
}

CVeldsparUndoItem::CVeldsparUndoItem(CPicVeldsparText* text, bool isUndo, long generation)
    : m_text(text), m_isUndo(isUndo), m_generation(generation), m_player(text->GetPreview().player)
{
    // A negative generation is replaced by the player's present one. Without a player it stays -1,
    // and both Apply and the destructor then leave the player alone.
    if (m_generation < 0)
        m_generation = m_player ? static_cast<long>(m_player->GetUndoGeneration()) : -1;
}

IStagePlayer* CVeldsparUndoItem::LivePlayer() const
{
    // A player that went away reset the container's preview: the step has
    // nothing to undo, redo or retire in it any more.
    IStagePlayer* now = m_text->GetPreview().player;
    return now && now == m_player ? now : nullptr;
}

// An undo step dropped without having been applied can no longer be asked for, so the player is
// told to retire its operation. Redo steps and applied steps retire nothing.
CVeldsparUndoItem::~CVeldsparUndoItem()
{
    if (m_isUndo && !m_applied && m_generation >= 0)
        if (IStagePlayer* player = LivePlayer())
            player->RetireOperation(static_cast<int>(m_generation));
}

void CVeldsparUndoItem::Apply()
{
    // The opposite step is saved first, while the player's generation is still the one before this
    // undo or redo. If the player stands at 8 when a step of generation 7 is undone, the new redo
    // step holds 8 and then Undo(7) is called.
    m_text->SaveVeldsparUndo(!m_isUndo, -1);
    if (IStagePlayer* player = LivePlayer(); player && m_generation >= 0) {
        if (m_isUndo)
            player->Undo(static_cast<int>(m_generation));
        else
            player->Redo(static_cast<int>(m_generation));
    }
    // Comes after the player has moved, so the preview's undo manager and the text refresh below
    // both meet the restored state.
    if (StageVeldsparPreview* preview = m_text->getVeldsparPreviewManager())
        preview->UndoManagerCall(m_text->PreviewAtom());
    m_text->stageTextChanged();
    // Keeps the destructor from retiring an operation that has been used.
    m_applied = true;
}

// ---------------------------------------------------------------------------
// The text-editing interface

void CPicVeldsparText::GetText(CString& out, bool flag, int)
{
    out = VeldsparDozade::getTextInFlow(this, flag, true);
}

void CPicVeldsparText::ReplaceText(const CString& text, int start, int length)
{
    VeldsparDozade::replaceWord(this, text, start, length);
}

void CPicVeldsparText::ReplaceText(const CString& text, int para1, int index1, int para2, int index2)
{
    // Both positions are turned into raw ones first, and the length is their distance: raw
    // positions 12 and 20 replace 8 characters from 12. Without a preview both are -1 and nothing
    // is replaced.
    const int first = VeldsparDozade::getRawIndex(this, para1, index1);
    const int second = VeldsparDozade::getRawIndex(this, para2, index2);
    VeldsparDozade::replaceWord(this, text, first, second - first);
}

void CPicVeldsparText::DeleteText(int start, int length)
{
    VeldsparDozade::deleteWord(this, start, length);
}

int CPicVeldsparText::GetLength()
{
    return VeldsparDozade::getLength(this);
}

bool CPicVeldsparText::IsRange()
{
    return VeldsparDozade::isRange(this);
}

void CPicVeldsparText::GetRange(int& start, int& end, bool)
{
    start = VeldsparDozade::getStartSelection(this);
    end = VeldsparDozade::getEndSelection(this);
}

void CPicVeldsparText::Select(int start, int length, bool flag)
{
    // Takes a length, while the stage wants an end: start 4 with length 3 selects from 4 to 7.
    VeldsparDozade::setSelection(this, start, start + length, flag);
}

bool CPicVeldsparText::GetTextAfterParagraphPosition(int paragraph, int index, CString& out)
{
    // Each paragraph end becomes one blank, so "a\r\nb\rc" gives "a b c"; a line feed on its own
    // stays. A "\r\n" shrinks to one character, so positions in the result may differ from raw
    // ones. The answer is true even for an empty text.
    const std::u16string text = VeldsparDozade::getTextAfterParagraphPosition(this, paragraph, index).Str();
    std::u16string cleaned;
    cleaned.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            cleaned.push_back(u' ');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            cleaned.push_back(text[i]);
        }
    }
    out = CString(cleaned);
    return true;
}

int CPicVeldsparText::GetRawIndex(int paragraph, int index)
{
    return VeldsparDozade::getRawIndex(this, paragraph, index);
}

void CPicVeldsparText::SetSelection(int para1, int index1, int para2, int index2, bool flag)
{
    const int first = VeldsparDozade::getRawIndex(this, para1, index1);
    const int second = VeldsparDozade::getRawIndex(this, para2, index2);
    VeldsparDozade::setSelection(this, first, second, flag);
}

// -1 in either output means the raw position has no place in a paragraph, and the answer is false.
bool CPicVeldsparText::GetLineAndIndexForRawIndex(int raw, int& paragraph, int& index)
{
    VeldsparDozade::getParagraphAndIndex(this, raw, &paragraph, &index);
    return paragraph != -1 && index != -1;
}

void CPicVeldsparText::SetInstanceName(const CString& name)
{
    SetPIInstanceName(name);
}

void CPicVeldsparText::SetStringId(const CString& id)
{
    // Before the assignment, so that the undo item copies the old value.
    SaveUndo();
    m_stringId = id;
}

void CPicVeldsparText::SetVariable(const CString& variable)
{
    SaveUndo();
    m_variable = variable;
}

void CPicVeldsparText::SetText(const CString& text)
{
    ReplaceText(text, 0, GetLength());
}

void CPicVeldsparText::InsertChars(const CString& chars)
{
    int start = 0, end = 0;
    GetRange(start, end, false);
    // An empty selection is a plain insertion, a replacement of length 0 at that point. A
    // selection whose end lies before its start is ignored.
    if (end >= start)
        ReplaceText(chars, start, end - start);
}

void CPicVeldsparText::ClearSelection()
{
    int start = 0, end = 0;
    GetRange(start, end, false);
    // A caret has nothing to delete, so start must lie strictly before end.
    if (start < end)
        DeleteText(start, end - start);
}

CString CPicVeldsparText::GetFontString(int start, int end)
{
    const CString fonts = VeldsparDozade::getFontString(this, start, end);
    if (fonts.IsEmpty())
        return CString();
    CString out;
    VeldsparFontStringParser parser(fonts);
    VeldsparFontItem item;
    FontaroFontManagerBase* manager = FontaroFontManagerBase::PeekInstance();
    while (parser.GetNext(item)) {
        // Without a font manager the name from the font string is used as it stands. An item
        // "0,5,Foo,1,0,12" then adds ", (Foo, 12 pts)" in the default wording, so the result
        // begins with the separator.
        const CString psName = manager ? manager->GetPSName(item.name, item.bold, item.italic, true) : item.name;
        CStringZ part;
        part.ReplaceInString("$$$/IDS_MOVIEBROWSER_SYMBOL2=, (@0, @1 pts)", psName, item.size);
        out += part;
    }
    return out;
}

// Blanks and paragraph ends alone count as empty; a tab or a line feed does not. A text of no
// characters is empty too, and so is every container without a preview, whose text is answered as
// empty.
bool CPicVeldsparText::Empty()
{
    const std::u16string text = VeldsparDozade::getTextInFlow(this, false, true).Str();
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\r'; });
}

void CPicVeldsparText::GetExtent(SRECT* out)
{
    if (!out)
        return;
    CPicBounds bounds;
    GetBounds(&bounds, true, true);
    *out = bounds.m_rect;
}

void CPicVeldsparText::SetHeight(int height)
{
    // The base class's step is called by name because this class's own SaveUndo keeps only the
    // string id and the variable, not the box. Both this and the redraw request come before the
    // change, so they see the old height.
    CPicASObj::SaveUndo();
    Invalidate(kInvalidateSelf);
    // The top edge stays and the bottom moves; heights below kMinHeight, negative ones included,
    // are raised to it.
    m_box.ymax = m_box.ymin + std::max(height, static_cast<int>(kMinHeight));
    m_contentBoundsValid = false;
}

bool CPicVeldsparText::IsVertical()
{
    return VeldsparDozade::isVertical(this);
}

bool CPicVeldsparText::IsVeldsparPointText()
{
    return VeldsparDozade::IsVeldsparPointText(this);
}

// ---------------------------------------------------------------------------
// A point text's box

SRECT CPicVeldsparText::PointTextBox() const
{
    SRECT none;
    RectSetEmpty(&none);
    CPicText* text = m_stageText.get();
    const veldspar2classic::BuildResult::BoxLook& look = m_stageLook;
    // Its lines as they stand now.
    if (look.pointText && text)
        text->Compose(false);
    if (!look.pointText || !text || text->nLines <= 0 || look.padded.xmin > look.padded.xmax ||
        look.padded.ymin > look.padded.ymax)
        return none;
    // Along its lines (across its columns for vertical text: down them) the
    // box is as long as its longest line: the advances of its characters up
    // to its paragraph end as they were measured (not as a line placed on
    // the pixels spaces them), blanks included, and a left-aligned line's
    // indent; the text area is at least 120 twips long. Across them it
    // holds every line where the layout put it, from its ascent to its
    // descent (a column's width) and its ink wherever that reaches further.
    const bool vertical = text->IsVertical();
    const int64_t alongStart = vertical ? text->frameRect.ymin : text->frameRect.xmin;
    // The limits start reversed, so the first line sets both of them.
    int64_t longest = 0, low = INT64_MAX, high = INT64_MIN;
    for (int i = 0; i < text->nLines; ++i) {
        const CTextLine& line = text->lines[size_t(i)];
        int64_t run = 0;
        // The line's range is cut to the text at both ends, which keeps the glyph index valid.
        const int end = std::min<int>(line.firstChar + line.charCount, text->GetLength());
        for (int c = std::max(0, line.firstChar); c < end; ++c) {
            const CTextChar& g = text->glyphs[size_t(c)];
            if (g.ch != u'\r')
                run += g.advance;
        }
        const int64_t start = vertical ? line.y : line.x;
        if (line.alignment == 0 || line.alignment == 3)
            run += std::max<int64_t>(0, start - alongStart);
        longest = std::max(longest, run);
        // For a horizontal line at y 500 with ascent 200 and descent 50 this gives 300 to 550; ink
        // that starts at 280 moves the upper limit to 280.
        int64_t from = vertical ? int64_t(line.x) - line.columnWidth / 2 : int64_t(line.y) - line.ascent;
        int64_t to = vertical ? int64_t(line.x) + line.columnWidth / 2 : int64_t(line.y) + line.descent;
        if (!RectIsEmpty(&line.bounds)) {
            from = std::min<int64_t>(from, vertical ? line.bounds.xmin : line.bounds.ymin);
            to = std::max<int64_t>(to, vertical ? line.bounds.xmax : line.bounds.ymax);
        }
        low = std::min(low, from);
        high = std::max(high, to);
    }
    if (low > high)
        return none;
    constexpr int64_t kLeast = 120;
    longest = std::max(longest, kLeast);
    // In the box's space the text lies in by the gutter, which stands on
    // both sides of the text area inside the paddings; the paddings are what
    // the description left of the box around that area.
    constexpr int64_t kGutter = 40;
    const SRECT box = BoxAtOrigin();
    // A description that reaches beyond the box would give negative paddings, hence the lower
    // limit of 0. With a box 3000 wide and the padded area from 100 to 2900, left and right are
    // 100 each.
    const int64_t padLeft = std::max<int64_t>(0, look.padded.xmin);
    const int64_t padTop = std::max<int64_t>(0, look.padded.ymin);
    const int64_t padRight = std::max<int64_t>(0, int64_t(box.xmax) - look.padded.xmax);
    const int64_t padBottom = std::max<int64_t>(0, int64_t(box.ymax) - look.padded.ymax);
    // Across, the lines' place in the text (whose point x lies at x +
    // gutter in the box) gives the box's edges.
    const int64_t acrossLow = low - (vertical ? padLeft : padTop);
    // The low edge takes no gutter: the text's offset of one gutter and the gutter before it
    // cancel out. At the high end both add up. With low 0, high 600 and no paddings the box runs
    // from 0 to 680.
    const int64_t acrossHigh = high + 2 * kGutter + (vertical ? padRight : padBottom);
    // Along, the box's aligned edge stays where it is: a left-aligned box
    // grows and shrinks at its end, a right-aligned one at its start, a
    // centred one at both.
    const int64_t was = vertical ? box.ymax : box.xmax;
    const int64_t length = longest + 2 * kGutter + (vertical ? padTop + padBottom : padLeft + padRight);
    const uint8_t alignment = text->lines[0].alignment;
    // The first line's alignment decides for the whole box. If the box was 3000 long and now needs
    // 2000, it starts at 1000 for alignment 1, at 500 for 2 and at 0 otherwise.
    const int64_t alongLow = alignment == 1 ? was - length : alignment == 2 ? (was - length) / 2 : 0;
    const int64_t alongHigh = alongLow + length;
    auto clamp = [](int64_t v) {
        return static_cast<SCOORD>(std::clamp<int64_t>(v, -CPicASObj::kMaxBoxSide, CPicASObj::kMaxBoxSide));
    };
    // The order is xmin, xmax, ymin, ymax. In vertical text the lines run along y, so the across
    // limits go to x and the along limits to y.
    return vertical ? SRECT{clamp(acrossLow), clamp(acrossHigh), clamp(alongLow), clamp(alongHigh)}
                    : SRECT{clamp(alongLow), clamp(alongHigh), clamp(acrossLow), clamp(acrossHigh)};
}

// True only when the corner moved and the matrix with it; a box that merely changed its size is
// updated too but answers false.
bool CPicVeldsparText::FollowPointText()
{
    const SRECT own = PointTextBox();
    if (RectIsEmpty(&own))
        return false;
    // The box keeps its corner; a move of the corner is the matrix's, so
    // that the box stays where the object's own space has it.
    const SRECT box{m_box.xmin, static_cast<SCOORD>(int64_t(m_box.xmin) + own.xmax - own.xmin), m_box.ymin,
                    static_cast<SCOORD>(int64_t(m_box.ymin) + own.ymax - own.ymin)};
    const bool moved = own.xmin != 0 || own.ymin != 0;
    // Nothing to do when the corner and both sides agree; returning here avoids a needless redraw.
    if (!moved && box.xmax == m_box.xmax && box.ymax == m_box.ymax)
        return false;
    // The box is the text's: it changes with the text and goes back with
    // it, so it records no step of its own.
    Invalidate(kInvalidateSelf);
    SetBoxForUndo(box);
    if (moved) {
        // The corner's shift is measured in the object's own space, so it goes through the matrix
        // before it is added to the translation. At a scale of 2, a corner at (-100, 0) moves tx
        // by -200.
        MATRIX placed;
        GetMatrix(&placed);
        const SPOINT corner{own.xmin, own.ymin};
        SPOINT by;
        MatrixDeltaTransformPoint(&placed, &corner, &by);
        placed.tx += by.x;
        placed.ty += by.y;
        SetMatrix(&placed);
        // The display objects stand at the box's corner.
        for (const auto& [key, display] : DisplayObjects())
            if (display)
                UpdateDisplayObject(display, nullptr);
    }
    // The second request covers the new box and place; the one before the change covered the old.
    Invalidate(kInvalidateSelf);
    return moved;
}

// ---------------------------------------------------------------------------
// Break-apart records of the host object

int CPicVeldsparText::BreakApartMethod(IStagePlayer* player, CPicASObj* object, int method,
                                       const std::int64_t* a)
{
    // Handles the records numbered 7, 8 and 9 and ignores other methods; the answer is 0 in every
    // case. The arguments start at a[1], and `a` must reach index 5 for method 7, 16 for method 8
    // and 7 for method 9.
    auto* text = mivrel::DynamicDowncast<CPicVeldsparText>(object);
    if (!player || !text || !a)
        return 0;
    auto integer = [&](int i) {
        // Values outside the 32-bit range are held at its ends and do not wrap.
        return static_cast<int32_t>(std::clamp<std::int64_t>(player->AtomToInt(a[i]), INT32_MIN, INT32_MAX));
    };
    auto colour = [&](int i) {
        // The colour is packed as 0xRRGGBB: 0x336699 gives red 51, green 102 and blue 153. Bits
        // above these are dropped and alpha is always 255.
        const auto rgb = static_cast<uint32_t>(player->AtomToInt(a[i]));
        SRGB c{};
        c.rgb.red = static_cast<uint8_t>(rgb >> 16);
        c.rgb.green = static_cast<uint8_t>(rgb >> 8);
        c.rgb.blue = static_cast<uint8_t>(rgb);
        c.rgb.alpha = 255;
        return c;
    };
    auto number = [&](int i) { return player->AtomToDouble(a[i]); };
    auto flag = [&](int i) { return player->AtomIsTrue(a[i]); };
    switch (method) {
    case 7: {
        VeldsparFrameBreakApart r;
        r.first = integer(1);
        r.firstColour = colour(2);
        r.second = integer(3);
        r.secondColour = colour(4);
        r.number = number(5);
        text->ProcessFrameBreakApart(r);
        break;
    }
    case 8: {
        VeldsparGlyphBreakApart r;
        r.number = number(1);
        r.flag = flag(2);
        r.text = player->AtomToString(a[3]);
        r.secondNumber = number(4);
        r.secondFlag = flag(5);
        r.thirdFlag = flag(6);
        r.integer = integer(7);
        for (int i = 0; i < 5; ++i)
            r.numbers[i] = number(8 + i);
        for (int i = 0; i < 4; ++i)
            r.integers[i] = integer(13 + i);
        text->ProcessGlyphIDForBreakApart(r);
        break;
    }
    case 9: {
        VeldsparInlineGraphicBreakApart r;
        // The number is looked up over the whole flow, so the child may belong to another
        // container; it is null when no container holds that number.
        r.child = text->FindChildByID(integer(1));
        for (int i = 0; i < 6; ++i)
            r.numbers[i] = number(2 + i);
        text->ProcessInlineGraphicBreakApart(r);
        break;
    }
    default:
        break;
    }
    return 0;
}
