// The connection fix-up: which links of a group of objects that is deleted,
// copied, moved or regrouped stay, which are recorded for the page that
// receives copies, which go, and how a chain of paired links (a text flow)
// is closed again around members that left it.
#include "ObjectStore/ChangedConnectionTracker.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ObjectStore/Connection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"

ChangedConnectionTracker* ChangedConnectionTracker::s_outerMostChangedConnectionTracker = nullptr;

// The tracker built while none is registered becomes the outermost one; trackers nested inside it
// leave the pointer alone, so one operation runs a single fix-up.
ChangedConnectionTracker::ChangedConnectionTracker()
{
    if (!s_outerMostChangedConnectionTracker)
        s_outerMostChangedConnectionTracker = this;
}

ChangedConnectionTracker::~ChangedConnectionTracker()
{
    // Without commit the fix-up removes no live links and works on save lists, so each recorded
    // initiator is told to restore itself.
    if (!m_commit)
        for (auto& [initiator, flags] : m_initiators)
            initiator->RestoreConnections();
    // The snapshots come after RestoreConnections, so the state taken by SaveUndo has the last
    // word. A null snapshot marks an acceptor that had no initiator when it was visited.
    for (auto& [acceptor, snapshot] : m_savedStates)
        if (snapshot)
            snapshot->Apply();
    m_savedStates.clear();
    if (s_outerMostChangedConnectionTracker == this)
        s_outerMostChangedConnectionTracker = nullptr;
}

void ChangedConnectionTracker::Record(ConnectionInitiator* initiator, bool requestCustomFix)
{
    // try_emplace leaves an existing entry as it is: an initiator first recorded without the
    // request keeps flags 0 when it is recorded again with it, and one already marked done is not
    // reset.
    if (initiator)
        m_initiators.try_emplace(initiator, requestCustomFix ? kCustomFixRequested : 0);
}

// Snapshots everything that can be reached from the acceptor over links in either direction, since
// closing a chain may change members far from the object being edited. Call it before the links
// change.
void ChangedConnectionTracker::SaveUndo(ConnectionAcceptor* acceptor)
{
    // Breadth first over the links, so that long chains need no deep stack.
    std::vector<ConnectionAcceptor*> pending{acceptor};
    while (!pending.empty()) {
        ConnectionAcceptor* a = pending.back();
        pending.pop_back();
        // The entry in m_savedStates doubles as the visited mark, which ends the walk on rings and
        // on pairs that point at each other.
        if (!a || m_savedStates.count(a))
            continue;
        ConnectionInitiator* initiator = a->OwnerInitiator();
        m_savedStates.emplace(a, initiator ? std::make_unique<ConnectionInitiatorUndoItem>(initiator) : nullptr);
        if (initiator) {
            // The owner's initiator can be a different object from the acceptor reached, so it is
            // queued as well for its own incoming links to be followed.
            if (initiator != a && !m_savedStates.count(initiator))
                pending.push_back(initiator);
            for (const auto& link : initiator->Connections())
                pending.push_back(link.acceptor);
        }
        for (const auto& in : a->IncomingConnections())
            pending.push_back(in.initiator);
    }
}

// ---------------------------------------------------------------------------
// The fix-up of one group

class ConnectionFixup
{
public:
    // The set makes duplicates in the group harmless, and a null entry can't match because InGroup
    // stops before it looks up null.
    ConnectionFixup(TVectorOfPicObj* group, ChangedConnectionTracker* tracker) : m_tracker(*tracker)
    {
        if (group)
            for (CPicObj* object : *group)
                m_group.insert(object);
    }
    // FixBrokenLinks empties the list in a normal run; this frees what is left if the run ends
    // early.
    ~ConnectionFixup()
    {
        for (Broken* b = m_broken; b;) {
            Broken* next = b->next;
            delete b;
            b = next;
        }
    }
    ConnectionFixup(const ConnectionFixup&) = delete;
    ConnectionFixup& operator=(const ConnectionFixup&) = delete;

    // Children are handled before their parent. The next sibling is read after the recursion, so
    // the fix-up may change links but must not take objects out of the tree.
    void FixTree(CPicObj* object)
    {
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            FixTree(child);
        FixConnectionsFor(object);
    }
    void FixBrokenLinks()
    {
        // The record is unlinked before it is handled, so the search in FixBrokenXn sees just the
        // records still waiting and can't match a loss with itself.
        while (m_broken) {
            Broken head = *m_broken;
            delete std::exchange(m_broken, head.next);
            FixBrokenXn(head);
        }
    }
    void RunFollowUps()
    {
        // Initiators recorded without a request are called too, and receive their flags so that
        // they can tell the cases apart. The done mark keeps a second run from calling them again.
        auto& initiators = m_tracker.m_initiators;
        for (auto it = initiators.begin(); it != initiators.end(); ++it) {
            if (it->second & ChangedConnectionTracker::kCustomFixDone)
                continue;
            it->first->CustomFixConnections(it->second, &m_tracker);
            it->second |= ChangedConnectionTracker::kCustomFixDone;
        }
    }

private:
    using XnInfo = ConnectionInitiator::XnInfo;

    // A link lost by `lost` to the object of `partner`, of `kind`.
    struct Broken
    {
        // The initiator whose link went. For a paired link there is a second record with lost and
        // partner swapped and the other kind, so that the gap can be found from both sides.
        ConnectionInitiator* lost;
        ConnectionInitiator* partner;
        int kind;
        Broken* next;
    };

    static int OtherKind(int kind) { return ConnectionInitiator::ReverseKind(kind); }
    // Kinds 0 and 1 are the two directions of a chain link. Links of other kinds are dropped
    // without an attempt to close the gap.
    static bool Paired(int kind) { return kind == 0 || kind == 1; }

    // An object belongs to the group when it or an ancestor is listed, so links between children
    // of listed objects count as internal. A null object counts as external.
    bool InGroup(const CPicObj* object) const
    {
        for (const CPicObj* node = object; node; node = node->GetParent())
            if (m_group.count(node))
                return true;
        return false;
    }
    bool AnyKeepOption() const
    {
        return m_tracker.m_keepExternalPage || m_tracker.m_keepExternalLayer || m_tracker.m_keepExternalFrame;
    }
    bool RequestFix() const { return !m_tracker.m_customFixOff; }

    void PushBroken(ConnectionInitiator* lost, ConnectionInitiator* partner, int kind)
    {
        m_broken = new Broken{lost, partner, kind, m_broken};
    }
    void PushBrokenPair(ConnectionInitiator* a, ConnectionInitiator* b, int kind)
    {
        // Callers pass initiators that may be null, because an acceptor need not have one; such a
        // loss has no chain to close.
        if (!Paired(kind) || !a || !b)
            return;
        PushBroken(a, b, kind);
        PushBroken(b, a, OtherKind(kind));
    }

    // Null when no page is being serialized. Register and RegisterLink then do nothing, while the
    // decision to keep or drop a link stays the same.
    static CPicPage* ReadingPage() { return CPicPage::s_currentlySerializingPicPage; }
    static void Register(ConnectionAcceptor* acceptor, unsigned char flags)
    {
        if (CPicPage* page = ReadingPage())
            page->AddUIDForConnectionAcceptor(acceptor, flags);
    }
    static void RegisterLink(ConnectionInitiator* initiator, int kind, ConnectionAcceptor* target, unsigned char flags)
    {
        if (CPicPage* page = ReadingPage())
            page->AddPicObjXn(initiator, initiator->GetUID(), kind, target->GetUID(), flags);
    }

    // The links an initiator holds for the fix-up: its save list when it
    // has one, else its live links.
    static const std::vector<XnInfo>& Links(ConnectionInitiator* initiator)
    {
        return initiator->m_serializeXns ? *initiator->m_serializeXns : initiator->m_xns;
    }
    static bool HoldsKind(ConnectionInitiator* initiator, int kind)
    {
        for (const XnInfo& link : Links(initiator))
            if (link.kind == kind)
                return true;
        return false;
    }

    // Decides whether a link that crosses the group's edge may stay, and records it for the page
    // if so. A false result with `reported` set means more than a refusal: the external object
    // lies inside the given frame range, and the caller then strips its other links too when it
    // commits.
    bool MaybeKeepExternalXn(ConnectionInitiator* initiator, ConnectionAcceptor* acceptor, int kind,
        bool externalIsAcceptor, CPicObj** reported)
    {
        *reported = nullptr;
        // The requirement picks the one option that counts: 0 asks for the page option, 1 for the
        // layer option, anything else for the frame option.
        const int requirement = initiator->GetConnectionAncestryRequirement(acceptor, kind);
        const bool option = requirement == 0   ? m_tracker.m_keepExternalPage
                            : requirement == 1 ? m_tracker.m_keepExternalLayer
                                               : m_tracker.m_keepExternalFrame;
        if (!option)
            return false;
        if (const ChangedConnectionTracker::FrameRange* range = m_tracker.m_frameRange) {
            CPicObj* external = externalIsAcceptor ? acceptor->GetOwner() : initiator->GetOwner();
            CPicFrame* frame = nullptr;
            CPicLayer* layer = nullptr;
            // The search starts at the parent and keeps the nearest frame and the nearest layer.
            // Without both, the object can't be placed in the range and the link is refused.
            for (CPicObj* node = external ? external->GetParent() : nullptr; node; node = node->GetParent()) {
                if (!frame)
                    frame = node->GetCPicFramePtr();
                if (!layer)
                    layer = node->GetCPicLayerPtr();
            }
            if (!frame || !layer)
                return false;
            bool inRange = false;
            // The range names its first layer and a count; the rows after it are reached through
            // GetPrev.
            CPicObj* row = range->firstLayer;
            for (int i = 0; i < range->layerCount && row; ++i, row = row->GetPrev())
                if (row == layer)
                    inRange = true;
            if (inRange) {
                const int n = frame->FrameNum();
                const int start = range->startFrame;
                const int count = range->frameCount;
                // A motion object is tested by its frame number alone, another frame must fit with
                // its whole duration. With start 10 and count 5, a motion object at 14 is inside;
                // a plain frame at 12 is inside with duration 3 (12 + 3 = 15) and outside with
                // duration 4 (16 > 15).
                const bool outside = frame->IsMotionObject() ? (n < start || n > start + count - 1)
                                                             : (n < start || n + frame->GetDuration() > start + count);
                if (!outside) {
                    *reported = external;
                    return false;
                }
            }
        }
        // Flag 1 marks links that cross the group's edge; internal ones are recorded with 2. The
        // end outside the group is the one registered.
        Register(externalIsAcceptor ? acceptor : initiator, 1);
        RegisterLink(initiator, kind, acceptor, 1);
        return true;
    }

    // Removes every link of `object` but those with `partner` of `kind`
    // (sameKind) or of the pair's other kind.
    void RemoveAllXnsForFixConnections(CPicObj* object, CPicObj* partner, int kind, bool sameKind)
    {
        // FixIncoming passes sameKind true, which spares the link it is working on, so that it can
        // remove that link and push its broken pair itself.
        const int exempt = sameKind ? kind : (kind > 3 ? -2 : OtherKind(kind));
        ConnectionInitiator* own = object->GetConnectionInitiator();
        if (ConnectionAcceptor* acceptor = object->GetConnectionAcceptor()) {
            // A copy, because RemoveConnections changes the acceptor's list during the loop. The
            // same holds for the copy of m_xns below.
            const std::vector<ConnectionAcceptor::Incoming> incoming = acceptor->IncomingConnections();
            for (const auto& in : incoming) {
                if (in.initiator->GetOwner() == partner && in.kind == exempt)
                    continue;
                m_tracker.Record(in.initiator, RequestFix());
                in.initiator->RemoveConnections(acceptor, in.kind);
                PushBrokenPair(in.initiator, own, in.kind);
            }
        }
        if (own) {
            const std::vector<XnInfo> links = own->m_xns;
            for (const XnInfo& link : links) {
                if (link.acceptor->GetOwner() == partner && link.kind == exempt)
                    continue;
                m_tracker.Record(own, RequestFix());
                ConnectionInitiator* target = link.acceptor->OwnerInitiator();
                m_tracker.Record(target, RequestFix());
                own->RemoveConnections(link.acceptor, link.kind);
                PushBrokenPair(own, target, link.kind);
            }
        }
    }

    void FixConnectionsFor(CPicObj* object)
    {
        ConnectionInitiator* own = object->GetConnectionInitiator();
        // Incoming links belong to other initiators. A save must leave those untouched, so they
        // are handled in commit mode alone.
        if (m_tracker.m_commit)
            if (ConnectionAcceptor* acceptor = object->GetConnectionAcceptor())
                FixIncoming(object, acceptor, own);
        if (own)
            FixOutgoing(object, own);
    }

    void FixIncoming(CPicObj* object, ConnectionAcceptor* acceptor, ConnectionInitiator* own)
    {
        // The next entry is taken before the current one may go.
        const std::vector<ConnectionAcceptor::Incoming> incoming = acceptor->IncomingConnections();
        // Removing one link, or stripping a reported object, can take further entries of the copy
        // with it. An entry that is no longer live is skipped, so its loss isn't pushed twice.
        for (const auto& in : incoming) {
            const auto& now = acceptor->IncomingConnections();
            if (std::find_if(now.begin(), now.end(), [&](const auto& e) {
                    return e.initiator == in.initiator && e.kind == in.kind;
                }) == now.end())
                continue;
            CPicObj* external = in.initiator->GetOwner();
            if (InGroup(external))
                continue;
            if (AnyKeepOption()) {
                CPicObj* reported = nullptr;
                if (MaybeKeepExternalXn(in.initiator, acceptor, in.kind, false, &reported))
                    continue;
                if (reported)
                    RemoveAllXnsForFixConnections(reported, object, in.kind, true);
            }
            m_tracker.Record(in.initiator, RequestFix());
            in.initiator->RemoveConnections(acceptor, in.kind);
            PushBrokenPair(in.initiator, own, in.kind);
        }
    }

    void FixOutgoing(CPicObj* object, ConnectionInitiator* own)
    {
        // Null as long as no link has been dropped. Links kept until then need no list, because
        // Links falls back to m_xns.
        std::vector<XnInfo>* saveList = own->m_serializeXns.get();
        for (size_t i = 0; i < own->m_xns.size();) {
            // Copied by value: the removal below changes m_xns, and a reference into it would no
            // longer be valid.
            const XnInfo link = own->m_xns[i];
            CPicObj* target = link.acceptor->GetOwner();
            if (InGroup(target)) {
                if (m_tracker.m_recordInternal) {
                    Register(own, 2);
                    Register(link.acceptor, 2);
                    RegisterLink(own, link.kind, link.acceptor, 2);
                }
                if (saveList)
                    saveList->push_back(link);
                ++i;
                continue;
            }
            CPicObj* reported = nullptr;
            const bool keep = AnyKeepOption() && MaybeKeepExternalXn(own, link.acceptor, link.kind, true, &reported);
            if (keep) {
                if (saveList)
                    saveList->push_back(link);
                ++i;
                continue;
            }
            // Fetched before the removal, since the broken pair needs both ends.
            ConnectionInitiator* targetInitiator = link.acceptor->OwnerInitiator();
            // Recording `own` is also what gets its links restored when a tracker without commit
            // is destroyed.
            m_tracker.Record(own, m_tracker.m_frameRange && RequestFix());
            PushBrokenPair(own, targetInitiator, link.kind);
            if (m_tracker.m_commit) {
                if (reported)
                    RemoveAllXnsForFixConnections(reported, object, link.kind, false);
                if (link.kind >= 0 && link.kind <= 3)
                    m_tracker.Record(targetInitiator, RequestFix());
                // The index stays put after a removal; advancing it would skip the link that moved
                // into this place.
                own->RemoveConnections(link.acceptor, link.kind);
                // The same position holds the next link now.
                continue;
            }
            // The first dropped link creates the save list from the links before it, all of which
            // were kept. With links A, B, C and B external, the list starts as A at i = 1 and
            // gains C at i = 2, while m_xns still holds all three.
            if (!saveList) {
                own->m_serializeXns = std::make_unique<std::vector<XnInfo>>(own->m_xns.begin(),
                    own->m_xns.begin() + static_cast<long>(i));
                saveList = own->m_serializeXns.get();
            }
            ++i;
        }
    }

    // Joins two members across a gap. On commit the live link is made, and it is recorded for the
    // page if exactly one end is in the group.
    void Link(ConnectionInitiator* a, ConnectionInitiator* b, int kind)
    {
        if (m_tracker.m_commit) {
            if (a->AddConnection(b, kind) == 1) {
                const bool aIn = InGroup(a->GetOwner());
                const bool bIn = InGroup(b->GetOwner());
                if (aIn != bIn) {
                    Register(aIn ? static_cast<ConnectionAcceptor*>(b) : a, 1);
                    RegisterLink(a, kind, b, 1);
                }
            }
            return;
        }
        // A save joins two members that both have a save list, writing both directions. A member
        // without one lost nothing in the save and keeps its live links.
        if (a->m_serializeXns && b->m_serializeXns) {
            a->m_serializeXns->push_back(XnInfo{b, kind});
            b->m_serializeXns->push_back(XnInfo{a, OtherKind(kind)});
        }
    }

    // Closes the gap behind one lost link. Take the chain A, B1, B2, C with kind 0 leading forward
    // and B1, B2 deleted: A lost kind 0 to B1. No record names B1 with kind 1, so the walk follows
    // B1's internal link to B2, finds that C lost kind 1 to B2, and links A to C.
    void FixBrokenXn(const Broken& broken)
    {
        ConnectionInitiator* a = broken.lost;
        ConnectionInitiator* x = broken.partner;
        const int kind = broken.kind;
        // A member that already has a link of this kind was joined through the opposite record or
        // still has its neighbour; a second link would fork the chain.
        if (!a || !x || HoldsKind(a, kind))
            return;
        // Walk along the chain from x until a member that lost the other
        // kind of link to the current one.
        std::unordered_set<ConnectionInitiator*> seen;
        // `seen` ends the walk when the chain is a ring.
        while (x && seen.insert(x).second) {
            for (Broken* b = m_broken; b; b = b->next) {
                if (b->partner != x || b->kind != OtherKind(kind))
                    continue;
                if (b->lost && !HoldsKind(b->lost, OtherKind(kind)))
                    Link(a, b->lost, kind);
                // The first match ends the search even if no link was made, since the walk must
                // not pass the far edge of the gap.
                return;
            }
            ConnectionInitiator* next = nullptr;
            for (const XnInfo& link : Links(x))
                if (link.kind == kind) {
                    next = link.acceptor->OwnerInitiator();
                    break;
                }
            x = next;
        }
    }

    ChangedConnectionTracker& m_tracker;
    std::unordered_set<const CPicObj*> m_group;
    Broken* m_broken = nullptr;
};

// ---------------------------------------------------------------------------

namespace {

// Keeps the live stage rendering every script object while the fix-up runs.
class KeepRenderedScope
{
public:
    explicit KeepRenderedScope(TVectorOfPicObj* group)
    {
        // The document is taken from the first object, so the group is expected to belong to one
        // document. Without a player the scope does nothing.
        CDocumentModel* doc = group && !group->empty() && group->front() ? group->front()->OwnerModel() : nullptr;
        m_player = doc ? doc->GetStagePlayer() : nullptr;
        if (!m_player)
            return;
        // The previous setting is kept and put back, so a scope inside another one doesn't switch
        // it off early.
        m_saved = m_player->SetKeepAllRenderedCPicASObj(true);
        m_player->RenderScriptObjects(*group);
    }
    ~KeepRenderedScope()
    {
        if (m_player)
            m_player->SetKeepAllRenderedCPicASObj(m_saved);
    }
    KeepRenderedScope(const KeepRenderedScope&) = delete;
    KeepRenderedScope& operator=(const KeepRenderedScope&) = delete;

private:
    IStagePlayer* m_player = nullptr;
    bool m_saved = false;
};

// Records an object and its outgoing links with flag 2 for the page being serialized, and goes
// into the children of shapes only. No link is changed.
void AddStale(CPicPage* page, CPicObj* object)
{
    if (ConnectionAcceptor* acceptor = object->GetConnectionAcceptor())
        page->AddUIDForConnectionAcceptor(acceptor, 2);
    if (ConnectionInitiator* initiator = object->GetConnectionInitiator())
        for (const auto& link : initiator->Connections()) {
            page->AddUIDForConnectionAcceptor(link.acceptor, 2);
            page->AddPicObjXn(initiator, initiator->GetUID(), link.kind, link.acceptor->GetUID(), 2);
        }
    if (object->IsPicShape())
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            AddStale(page, child);
}

} // namespace

// Entry point of the fix-up. The phases must run in this order: all trees first, because a gap can
// be closed only when the losses on both sides are recorded, then the chains, then the custom
// fixes, which see the closed chains.
void ConnectionInitiator::FixConnections(TVectorOfPicObj* group, ChangedConnectionTracker* tracker)
{
    if (!tracker || !tracker->IsOutermost())
        return;
    // Declared before the fix-up object, so it is destroyed after it and rendering is held for the
    // whole run.
    KeepRenderedScope keep(group);
    ConnectionFixup fixup(group, tracker);
    if (group)
        for (CPicObj* object : *group)
            if (object)
                fixup.FixTree(object);
    fixup.FixBrokenLinks();
    fixup.RunFollowUps();
}

void ConnectionInitiator::AddStaleXnsToPicPage(TVectorOfPicObj* objects)
{
    CPicPage* page = CPicPage::s_currentlySerializingPicPage;
    if (!page || !objects)
        return;
    for (CPicObj* object : *objects)
        if (object)
            AddStale(page, object);
}
